#pragma once

#include <QAbstractListModel>
#include <QLocale>
#include <QStringList>
#include <memory>

class Setting;

// One interface language: its key in locale style and what the index and the folder say of it.
struct Language {
    enum class FileType { NONE = 0, QM = 1, PO = 2 };

    Language() = default;
    explicit Language(const QString& key);

    QString languageName() const;
    bool sameContentAs(const Language& other) const;

    QString key;
    QLocale locale;
    bool updated = false;
    QString file_name;
    qint64 file_size = 0;
    QString file_sha1;
    quint32 translated = 0;
    quint32 fuzzy = 0;
    quint32 total = 0;
    FileType localFileType = FileType::NONE;
};

// The language of the program's source texts; it never has a translator.
extern const QString g_defaultLangCode;
// The languages whose compiled files are built in under ":/translations".
extern const QStringList g_bundledLanguages;

// The interface languages (default, index, built-in and folder files) as a two-column list, and
// the switch of the running program between them. One per run, owned by the application; the
// language widgets and the setup wizard borrow it. The index and extra files come from the
// translation server at filesBaseUrl, when one is configured.
class TranslationsModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TranslationsModel(const QString& path, QObject* parent = nullptr);
    TranslationsModel(const QString& path, const QString& filesBaseUrl, QObject* parent = nullptr);
    ~TranslationsModel() override;

    void reloadLocalFiles();
    void selectLanguage(const QString& key);
    int findLanguage(const QString& key) const;
    QModelIndex selectedIndex() const;
    QString selectedLanguage() const;
    const Language* language(const QString& key) const;

    void updateLanguage(const QString& key);
    void downloadIndex();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QString getSystemLanguage();
    // The model the application made for the run, which the language widgets show by default.
    static TranslationsModel* application() { return s_application; }
    static void setApplication(TranslationsModel* model) { s_application = model; }

private Q_SLOTS:
    void indexReceived();
    void indexFailed(const QString& reason);
    void dlFailed(const QString& reason);
    void dlGood();
    void translationDirChanged(const QString& path);

private:
    struct Private;

    void downloadTranslation(const QString& key);
    void finishTranslationJob();

    std::unique_ptr<Private> d;
    static inline TranslationsModel* s_application = nullptr;
};
