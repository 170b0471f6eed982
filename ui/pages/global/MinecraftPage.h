#pragma once

#include <QIcon>

#include "pages/BasePage.h"
#include "widgets/MinecraftSettingsWidget.h"

// The global game settings page.
class MinecraftPage : public MinecraftSettingsWidget, public BasePage {
    Q_OBJECT
public:
    explicit MinecraftPage(QWidget* parent = nullptr) : MinecraftSettingsWidget(nullptr, parent) {}

    QString id() const override { return QStringLiteral("minecraft-settings"); }
    QString displayName() const override { return tr("Minecraft"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("minecraft")); }
    QString helpPage() const override { return QStringLiteral("Minecraft-settings"); }
    bool apply() override
    {
        saveSettings();
        return true;
    }
    void reloadSettings() override { loadSettings(); }
};
