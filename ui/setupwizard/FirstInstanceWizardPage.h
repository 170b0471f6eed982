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
    // Tells the user, before the wizard closes, that no first instance was made and why.
    void tellNotMade(const QString& reason);

    Ui::FirstInstanceWizardPage* ui;
};
