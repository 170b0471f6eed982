#pragma once

#include <QWizard>

class BaseWizardPage;

// The first-run wizard: pages that each settle one global setting. Closing it ends it like
// Finish; start-up goes on either way.
class SetupWizard : public QWizard {
    Q_OBJECT
public:
    explicit SetupWizard(QWidget* parent = nullptr);
    ~SetupWizard() override = default;

    void changeEvent(QEvent* event) override;
    BaseWizardPage* getBasePage(int id);
    BaseWizardPage* getCurrentBasePage();

private Q_SLOTS:
    void pageChanged(int id);

private:
    void retranslate();
};
