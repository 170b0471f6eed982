#pragma once

#include "setupwizard/BaseWizardPage.h"

namespace Ui {
class LoginWizardPage;
}

// Adds the first account: a Microsoft account, or an offline one with just a nickname.
class LoginWizardPage : public BaseWizardPage {
    Q_OBJECT
public:
    explicit LoginWizardPage(QWidget* parent = nullptr);
    ~LoginWizardPage() override;

    void initializePage() override {}
    bool validatePage() override { return true; }

protected:
    void retranslate() override;

private Q_SLOTS:
    void on_pushButton_clicked();
    void on_offlinePushButton_clicked();
    void on_offlineNameEdit_textEdited(const QString& text);

private:
    void moveOn();

    Ui::LoginWizardPage* ui;
};
