/*
 * Declares the language step of the setup wizard, which asks for the Refresh button and keeps a
 * selection widget beside a callback.
 */
#pragma once

#include <functional>

#include "setupwizard/BaseWizardPage.h"

class LanguageSelectionWidget;

// Chooses the interface language; Refresh downloads the translation index again.
class LanguageWizardPage : public BaseWizardPage {
    Q_OBJECT
public:
    explicit LanguageWizardPage(std::function<void()> downloadIndex = {}, QWidget* parent = nullptr);

    bool wantsRefreshButton() override { return true; }
    void refresh() override;
    bool validatePage() override;
    LanguageSelectionWidget* selector() const { return m_selector; }

protected:
    void retranslate() override;

private:
    LanguageSelectionWidget* m_selector;
    // Empty unless the creator passes one, and calling an empty std::function throws.
    std::function<void()> m_downloadIndex;
};
