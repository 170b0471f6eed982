#include "LanguageWizardPage.h"

#include <QVBoxLayout>

#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "translations/LanguageSelectionWidget.h"
#include "settings/SettingsObject.h"

LanguageWizardPage::LanguageWizardPage(std::function<void()> downloadIndex, QWidget* parent)
    : BaseWizardPage(parent), m_downloadIndex(std::move(downloadIndex))
{
    setObjectName(QStringLiteral("languagePage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_selector = new LanguageSelectionWidget(this);
    layout->addWidget(m_selector);
    retranslate();
}

void LanguageWizardPage::refresh()
{
    if (m_downloadIndex)
        m_downloadIndex();
}

bool LanguageWizardPage::validatePage()
{
    Tarvel::services()->settings()->set(QStringLiteral("Language"), m_selector->getSelectedLanguageKey());
    return true;
}

void LanguageWizardPage::retranslate()
{
    setTitle(tr("Language"));
    setSubTitle(tr("Select the language to use in %1").arg(BuildConfig.displayName));
    m_selector->retranslate();
}
