#include "AutoJavaWizardPage.h"

#include "ApplicationServices.h"
#include "settings/SettingsObject.h"
#include "ui_AutoJavaWizardPage.h"

AutoJavaWizardPage::AutoJavaWizardPage(QWidget* parent) : BaseWizardPage(parent), ui(new Ui::AutoJavaWizardPage)
{
    setObjectName(QStringLiteral("AutoJavaWizardPage"));
    ui->setupUi(this);
}

AutoJavaWizardPage::~AutoJavaWizardPage()
{
    delete ui;
}

void AutoJavaWizardPage::retranslate()
{
    ui->retranslateUi(this);
}

bool AutoJavaWizardPage::validatePage()
{
    auto settings = Tarvel::services()->settings();
    if (ui->previousSettingsRadioButton->isChecked()) {
        settings->set(QStringLiteral("ManageJavaAutomatically"), false);
    } else {
        settings->set(QStringLiteral("AutomaticJavaSwitch"), true);
        settings->set(QStringLiteral("AutomaticJavaDownload"), true);
        settings->set(QStringLiteral("ManageJavaAutomatically"), true);
    }
    settings->set(QStringLiteral("UserAskedAboutAutomaticJavaDownload"), true);
    return true;
}
