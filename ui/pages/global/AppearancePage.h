#pragma once

#include <QIcon>
#include <QLayout>

#include "AppearanceWidget.h"
#include "pages/BasePage.h"

// The global settings page around the whole appearance form.
class AppearancePage : public AppearanceWidget, public BasePage {
    Q_OBJECT
public:
    explicit AppearancePage(QWidget* parent = nullptr) : AppearanceWidget(false, parent)
    {
        if (layout())
            layout()->setContentsMargins(0, 0, 6, 0);
    }

    QString id() const override { return QStringLiteral("appearance-settings"); }
    QString displayName() const override { return tr("Appearance"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("appearance")); }
    QString helpPage() const override { return QStringLiteral("Launcher-settings"); }
    bool apply() override
    {
        applySettings();
        return true;
    }
    void reloadSettings() override
    {
        loadSettings();
        loadThemeSettings();
        updateConsolePreview();
        updateCatPreview();
    }
    void retranslate() override { retranslateUi(); }
};
