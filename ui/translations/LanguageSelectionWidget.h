#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QModelIndex;
class QTreeView;
class QVBoxLayout;
class Setting;
class TranslationsModel;

// Where the user picks the interface language: the translations model as a list, switching the
// program as soon as a row becomes current. It never writes the "Language" setting; the page
// that embeds it does, with getSelectedLanguageKey.
class LanguageSelectionWidget : public QWidget {
    Q_OBJECT
public:
    // A null model means the application's.
    explicit LanguageSelectionWidget(QWidget* parent = nullptr, TranslationsModel* model = nullptr);
    ~LanguageSelectionWidget() override;

    void retranslate();
    // Shows the stored "UseSystemLocale" again, for when something else wrote it (a restore).
    void reloadSettings();
    QString getSelectedLanguageKey() const;

public Q_SLOTS:
    void languageRowChanged(const QModelIndex& current, const QModelIndex& previous);
    void languageSettingChanged(const Setting& setting, const QVariant& value);

private:
    void followFormats(bool useSystemLocale);

    TranslationsModel* m_model = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QTreeView* languageView = nullptr;
    QLabel* helpUsLabel = nullptr;
    QCheckBox* formatCheckbox = nullptr;
    QString m_selectedKey;
    bool m_switchPending = false;
};
