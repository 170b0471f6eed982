#pragma once

#include <QComboBox>
#include <QVBoxLayout>
#include <QWidget>

// Stands in for the language selection widget until the translations land: the languages
// offered, each with its key in the user role of the current row.
class LanguageSelectionWidget : public QWidget {
public:
    explicit LanguageSelectionWidget(QWidget* parent = nullptr) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_languages = new QComboBox(this);
        m_languages->setObjectName(QStringLiteral("languageView"));
        m_languages->addItem(QStringLiteral("English (United States)"), QStringLiteral("en_US"));
        layout->addWidget(m_languages);
    }
    // The key of the selected language, empty without a selection.
    QString getSelectedLanguageKey() const { return m_languages->currentData().toString(); }
    void retranslate() {}
    QComboBox* languages() const { return m_languages; }

private:
    QComboBox* m_languages;
};
