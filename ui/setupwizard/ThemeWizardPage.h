#pragma once

#include "setupwizard/BaseWizardPage.h"

class AppearanceWidget;

// Chooses the widget theme and icons; the appearance widget applies a choice at once.
class ThemeWizardPage : public BaseWizardPage {
    Q_OBJECT
public:
    explicit ThemeWizardPage(QWidget* parent = nullptr);

    bool validatePage() override { return true; }

protected:
    void retranslate() override;

private:
    AppearanceWidget* m_widget;
};
