#pragma once

#include "setupwizard/BaseWizardPage.h"

namespace Ui {
class AutoJavaWizardPage;
}

// Asks once whether the launcher should download the right Java for each game version.
class AutoJavaWizardPage : public BaseWizardPage {
    Q_OBJECT
public:
    explicit AutoJavaWizardPage(QWidget* parent = nullptr);
    ~AutoJavaWizardPage() override;

    bool validatePage() override;

protected:
    void retranslate() override;

private:
    Ui::AutoJavaWizardPage* ui;
};
