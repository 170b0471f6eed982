#pragma once

#include <QCheckBox>
#include <QMessageBox>
#include <QVariant>

#include "AccountList.h"
#include "ApplicationServices.h"
#include "InstanceList.h"
#include "ShellServices.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "settings/SettingsObject.h"

// Small helpers shared by the main window's source files.
namespace MainWindowSupport {

inline SettingsObjectPtr globalSettings()
{
    auto* services = Tarvel::services();
    return services ? services->settings() : nullptr;
}

inline QVariant setting(const QString& key, const QVariant& fallback = QVariant())
{
    const SettingsObjectPtr settings = globalSettings();
    return settings && settings->getSetting(key) ? settings->get(key) : fallback;
}

inline void storeSetting(const QString& key, const QVariant& value)
{
    if (const SettingsObjectPtr settings = globalSettings(); settings && settings->getSetting(key) && settings->get(key) != value)
        settings->set(key, value);
}

inline InstanceList* instanceList()
{
    auto* shell = Tarvel::shellServices();
    return shell ? shell->instanceList() : nullptr;
}

// Whether the instance is still the list's own: a dialog's event loop may have let a rescan drop it,
// and moved the selection on to another one.
inline bool isListed(const BaseInstance::Ptr& instance)
{
    InstanceList* instances = instanceList();
    return instance && instances && instances->getInstanceById(instance->id()) == instance;
}

// A dialog on an instance works on it through a plain pointer; a rescan that drops the instance from
// the list while the dialog is open must not free it under the dialog.
inline void holdWhileOpen(QObject* dialog, const BaseInstance::Ptr& instance)
{
    QObject::connect(dialog, &QObject::destroyed, [held = instance] {});
}

inline AccountList* accountList()
{
    auto* services = Tarvel::services();
    return services ? services->accounts() : nullptr;
}

inline int runBox(QWidget* parent,
                  const QString& title,
                  const QString& text,
                  QMessageBox::Icon icon,
                  QMessageBox::StandardButtons buttons,
                  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                  QCheckBox* checkBox = nullptr,
                  Qt::TextFormat format = Qt::PlainText)
{
    QMessageBox* box = CustomMessageBox::selectable(parent, title, text, icon, buttons, defaultButton, checkBox);
    box->setTextFormat(format);
    const int answer = DialogRunner::exec(box);
    box->deleteLater();
    return answer;
}

inline void showNotice(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon)
{
    QMessageBox* box = CustomMessageBox::selectable(parent, title, text, icon);
    box->setAttribute(Qt::WA_DeleteOnClose);
    DialogRunner::open(box);
}

}  // namespace MainWindowSupport
