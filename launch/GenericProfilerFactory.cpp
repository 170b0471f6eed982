/*
 * Offers a profiler without a program or settings, so check has nothing to refuse and leaves error
 * untouched.
 */
#include "GenericProfilerFactory.h"

#include <QCoreApplication>

#include "BaseProfiler.h"

QString GenericProfilerFactory::name() const
{
    return QCoreApplication::translate("GenericProfilerFactory", "Generic Profiler");
}

void GenericProfilerFactory::registerSettings(SettingsObjectPtr settings)
{
    BaseProfilerFactory::registerSettings(std::move(settings));
}

bool GenericProfilerFactory::check(QString* error)
{
    Q_UNUSED(error)
    return true;
}

BaseProfiler* GenericProfilerFactory::createProfiler(BaseInstance* instance, QObject* parent)
{
    // The empty program makes BaseProfiler report the process id and start nothing.
    Q_UNUSED(instance)
    return new BaseProfiler(name(), QString(), {}, parent);
}
