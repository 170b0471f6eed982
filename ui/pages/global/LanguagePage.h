#pragma once

#include <QIcon>
#include <QWidget>

#include "pages/BasePage.h"

class LanguageSelectionWidget;

// The global settings page for the interface language. The widget switches the language as
// soon as a row is chosen; the page stores the choice in "Language" on apply.
class LanguagePage : public QWidget, public BasePage {
    Q_OBJECT
public:
    explicit LanguagePage(QWidget* parent = nullptr);

    QString id() const override { return QStringLiteral("language-settings"); }
    QString displayName() const override { return tr("Language"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("language")); }
    QString helpPage() const override { return QStringLiteral("Language-settings"); }
    bool apply() override;
    void reloadSettings() override;
    void retranslate() override;

    void applySettings();

private:
    LanguageSelectionWidget* m_languageWidget;
};
