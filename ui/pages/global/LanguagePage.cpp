/*
 * Fills the page with one language selector and forwards reload and retranslation calls to it.
 * apply() reads the selector's current key, writes it to the shared settings object and returns
 * true in every case.
 */
#include "LanguagePage.h"

#include <QVBoxLayout>

#include "ApplicationServices.h"
#include "settings/SettingsObject.h"
#include "translations/LanguageSelectionWidget.h"

LanguagePage::LanguagePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("languagePage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Qt parenting gives the page ownership, so nothing here deletes it.
    m_languageWidget = new LanguageSelectionWidget(this);
    layout->addWidget(m_languageWidget);
    m_languageWidget->retranslate();
}

bool LanguagePage::apply()
{
    applySettings();
    return true;
}

void LanguagePage::reloadSettings()
{
    // The language row follows the "Language" setting by itself.
    m_languageWidget->reloadSettings();
}

void LanguagePage::retranslate()
{
    m_languageWidget->retranslate();
}

void LanguagePage::applySettings()
{
    Tarvel::services()->settings()->set(QStringLiteral("Language"), m_languageWidget->getSelectedLanguageKey());
}
