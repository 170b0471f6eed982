/*
 * Turns the old PastebinURL setting into the pair of type and custom base when the user chooses to
 * keep it, and resets the old setting in both cases.
 */
#include "PasteWizardPage.h"

#include "ApplicationServices.h"
#include "settings/SettingsObject.h"
#include "ui_PasteWizardPage.h"

PasteWizardPage::PasteWizardPage(const QString& firstServiceDefaultBase, QWidget* parent)
    : BaseWizardPage(parent), ui(new Ui::PasteWizardPage), m_firstServiceDefaultBase(firstServiceDefaultBase)
{
    setObjectName(QStringLiteral("PasteWizardPage"));
    ui->setupUi(this);
}

PasteWizardPage::~PasteWizardPage()
{
    delete ui;
}

void PasteWizardPage::retranslate()
{
    ui->retranslateUi(this);
}

bool PasteWizardPage::validatePage()
{
    auto settings = Tarvel::services()->settings();
    // Read before the reset below, which would lose the stored address.
    const QString previous = settings->get(QStringLiteral("PastebinURL")).toString();
    settings->reset(QStringLiteral("PastebinURL"));
    if (ui->previousSettingsRadioButton->isChecked()) {
        settings->set(QStringLiteral("PastebinType"), 0);
        // An address equal to the first service's default needs no custom base.
        if (previous != m_firstServiceDefaultBase)
            settings->set(QStringLiteral("PastebinCustomAPIBase"), previous);
    }
    return true;
}
