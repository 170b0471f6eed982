#pragma once

#include <QIcon>

#include "ShellServices.h"
#include "pages/BasePage.h"
#include "widgets/MinecraftSettingsWidget.h"

// An instance's game settings page. Its edits are stored before the global settings open over
// it, and it shows fresh values once they were applied.
class InstanceSettingsPage : public MinecraftSettingsWidget, public BasePage {
    Q_OBJECT
public:
    explicit InstanceSettingsPage(MinecraftInstance* instance, QWidget* parent = nullptr) : MinecraftSettingsWidget(instance, parent)
    {
        if (auto* shell = Tarvel::shellServices()) {
            Tarvel::ShellEvents* events = shell->shellEvents();
            connect(events, &Tarvel::ShellEvents::globalSettingsAboutToOpen, this, &MinecraftSettingsWidget::saveSettings);
            connect(events, &Tarvel::ShellEvents::globalSettingsApplied, this, &MinecraftSettingsWidget::loadSettings);
        }
    }

    QString id() const override { return QStringLiteral("settings"); }
    QString displayName() const override { return tr("Settings"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("instance-settings")); }
    QString helpPage() const override { return QStringLiteral("Instance-settings"); }
    bool apply() override
    {
        saveSettings();
        return true;
    }
};
