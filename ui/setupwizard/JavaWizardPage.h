#pragma once

#include "setupwizard/BaseWizardPage.h"

class JavaWizardWidget;

// Chooses and checks a Java runtime and the memory limits.
class JavaWizardPage : public BaseWizardPage {
    Q_OBJECT
public:
    explicit JavaWizardPage(QWidget* parent = nullptr);

    bool wantsRefreshButton() override { return true; }
    void refresh() override;
    void initializePage() override;
    bool validatePage() override;

    JavaWizardWidget* javaWidget() const { return m_widget; }

protected:
    void retranslate() override;

private:
    JavaWizardWidget* m_widget;
};
