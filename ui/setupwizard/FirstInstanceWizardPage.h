#pragma once

#include "setupwizard/BaseWizardPage.h"

namespace Ui {
class FirstInstanceWizardPage;
}

// Creates a first game instance from the recommended game version when the wizard ends, and can
// have it started once the main window is up.
class FirstInstanceWizardPage : public BaseWizardPage {
    Q_OBJECT
public:
    explicit FirstInstanceWizardPage(QWidget* parent = nullptr);
    ~FirstInstanceWizardPage() override;

    void initializePage() override;
    bool validatePage() override;

protected:
    void retranslate() override;

private:
    Ui::FirstInstanceWizardPage* ui;
};
