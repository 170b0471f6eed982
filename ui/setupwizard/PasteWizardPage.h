#pragma once

#include "setupwizard/BaseWizardPage.h"

namespace Ui {
class PasteWizardPage;
}

// Moves an old single paste location: keep it as the user's own service, or take the new default.
class PasteWizardPage : public BaseWizardPage {
    Q_OBJECT
public:
    // The default base of the paste table's first entry, which an old location may equal.
    explicit PasteWizardPage(const QString& firstServiceDefaultBase, QWidget* parent = nullptr);
    ~PasteWizardPage() override;

    bool validatePage() override;

protected:
    void retranslate() override;

private:
    Ui::PasteWizardPage* ui;
    QString m_firstServiceDefaultBase;
};
