/*
 * Reads the list of graphics cards from a system bus service and copies the environment of the
 * first discrete one into the game's. The overload with a time-out makes the bus call,
 * gpusFromReply() turns the answer into plain maps, and the other overload chooses the card
 * without needing a bus. On false the environment is left as it was.
 */
#include "GpuSwitching.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDebug>
#include <QStringList>

namespace GpuSwitching {

namespace {

const QString serviceName = QStringLiteral("net.hadess.SwitcherooControl");

QList<QVariantMap> gpusFromReply(const QVariant& value)
{
    QList<QVariantMap> gpus;
    QVariant inner = value;
    if (inner.canConvert<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();

    // An array that QtDBus has not converted arrives as a raw QDBusArgument, which has to be read
    // in sequence between beginArray() and endArray(). Already converted values take the list path
    // below.
    if (inner.canConvert<QDBusArgument>()) {
        const QDBusArgument argument = inner.value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            QVariantMap gpu;
            argument >> gpu;
            gpus.append(gpu);
        }
        argument.endArray();
        return gpus;
    }
    const QVariantList list = inner.toList();
    for (const QVariant& gpu : list)
        gpus.append(gpu.toMap());
    return gpus;
}

}  // namespace

bool applyDiscreteGpuEnvironment(const QList<QVariantMap>& gpus, QProcessEnvironment& environment)
{
    for (const QVariantMap& gpu : gpus) {
        const bool isDefault = gpu.value(QStringLiteral("Default"), false).toBool();
        const bool isDiscrete = gpu.contains(QStringLiteral("Discrete")) ? gpu.value(QStringLiteral("Discrete")).toBool() : !isDefault;
        if (!isDiscrete)
            continue;
        const QStringList pairs = gpu.value(QStringLiteral("Environment")).toStringList();
        // The list alternates names and values. With five entries two pairs are set and the fifth
        // is ignored.
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
            environment.insert(pairs.at(i), pairs.at(i + 1));
        // Also true when the card's list is empty: a discrete card was found, so the caller adds
        // no variables of its own.
        return true;
    }
    return false;
}

bool applyDiscreteGpuEnvironment(QProcessEnvironment& environment, int timeoutMs)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;

    // One plain property read with a short time-out: a service that hangs (or the introspection a
    // QDBusInterface would make first) must not freeze the GUI thread. Without an answer by then
    // the game starts without a GPU switch.
    QDBusMessage get = QDBusMessage::createMethodCall(serviceName, QStringLiteral("/net/hadess/SwitcherooControl"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << serviceName << QStringLiteral("GPUs");
    const QDBusReply<QVariant> reply = bus.call(get, QDBus::Block, timeoutMs);
    if (!reply.isValid()) {
        qDebug() << "The GPU switching service did not answer:" << reply.error().message();
        return false;
    }
    return applyDiscreteGpuEnvironment(gpusFromReply(reply.value()), environment);
}

}  // namespace GpuSwitching
