/*
 * Keeps the list of interface languages, loads the translators for the selected one and downloads
 * the index and single translations. The list is merged from the index, the bundled languages and
 * the files in the translations folder, and rebuilt when the index arrives or the folder changes.
 * Selecting installs whatever is available at that moment; updating may start a download, and its
 * success selects the language again if it is still the chosen one. At most one translation is
 * fetched at a time, with one further request waiting. Rows move when the list is sorted, so
 * languages are looked up by key.
 */
#include "translations/TranslationsModel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>
#include <algorithm>
#include <map>

#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "ChecksumValidator.h"
#include "Download.h"
#include "FileSystem.h"
#include "HttpMetaCache.h"
#include "Json.h"
#include "NetJob.h"
#include "settings/SettingsObject.h"
#include "translations/POTranslator.h"

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands outside the anonymous
// one below.
static void registerTranslationsBundle()
{
    Q_INIT_RESOURCE(translations);
}

// The language of the source texts. It needs no file, is put into the list on each reload and is
// the fallback for an unknown key.
const QString g_defaultLangCode = QStringLiteral("en_US");

// Languages whose files come with the program. In reloadLocalFiles they replace index entries with
// the same key and count as updated, so updateLanguage does not download them.
const QStringList g_bundledLanguages{
    "pt_BR", "pt_PT", "es", "ja",    "af",       "ar",        "az",     "be",    "bg",    "bn",    "ca",    "ceb",        "ckb",
    "cs",    "da",    "de", "de_CH", "el",       "en@pirate", "en@uwu", "en_AU", "en_CA", "en_GB", "en_NZ", "eo",         "es_UY",
    "et",    "eu",    "fa", "fi",    "fil",      "fr",        "fr_CA",  "fur",   "ga",    "gl",    "he",    "hi",         "hr",
    "hu",    "id",    "is", "it",    "ja_KANJI", "ka",        "kk",     "ko",    "lo",    "lt",    "lv",    "mk",         "mn",
    "ms",    "nan",   "nb", "nl",    "nn",       "pl",        "pt",     "ro",    "ru",    "sk",    "sl",    "sq",         "sr",
    "sv",    "szl",   "ta", "th",    "tok",      "tr",        "tt",     "uk",    "uz",    "vi",    "zh",    "zh_Hant_HK", "zh_TW"};

namespace {

// Keys from the index become cache file names: only plain locale-style keys are taken.
const QRegularExpression validIndexKey(QStringLiteral("^[A-Za-z0-9]+([_@][A-Za-z0-9]+)*$"));

std::shared_ptr<SettingsObject> settings()
{
    Tarvel::ApplicationServices* services = Tarvel::services();
    return services ? services->settings() : nullptr;
}

QVariant setting(const QString& key)
{
    const auto store = settings();
    return store ? store->get(key) : QVariant();
}

// Gives 0 for anything that is not a whole number fitting 32 bits: an absent member, text, -1,
// 12.5 or 4294967296. A bad count therefore does not spoil the entry.
quint32 statistic(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (number < 0 || number != std::floor(number) || number > 4294967295.0)
        return 0;
    return quint32(number);
}

// Fills the map while it parses, so a false result can still leave the entries read before the
// failure. Exceptions are caught and logged here and do not reach the caller.
bool readIndex(const QString& path, std::map<QString, Language>& languages)
{
    QByteArray data;
    try {
        data = FS::read(path);
    } catch (const Exception&) {
        qCritical() << "Translations Download Failed: index file not readable";
        return false;
    }
    try {
        const QJsonObject root = Json::requireObject(Json::requireDocument(data, QStringLiteral("Translations index")));
        const QString fileType = Json::requireIsType<QString>(root, QStringLiteral("file_type"), QStringLiteral("__placeholder__"));
        if (fileType != QLatin1String("ZVT-TRANSLATION-INDEX")) {
            qCritical() << "Translations Download Failed: index file is of unknown file type" << fileType;
            return false;
        }
        const int version = Json::requireIsType<int>(root, QStringLiteral("version"), QStringLiteral("__placeholder__"));
        // Older versions pass as well; only a number above 2 is turned down.
        if (version > 2) {
            qCritical() << "Translations Download Failed: index file is of unknown format version" << version;
            return false;
        }
        const QJsonObject list = Json::requireIsType<QJsonObject>(root, QStringLiteral("languages"), QStringLiteral("__placeholder__"));
        for (auto member = list.constBegin(); member != list.constEnd(); ++member) {
            // A bad key costs only its own entry, while a member of the wrong type throws and ends
            // the whole loop.
            if (!validIndexKey.match(member.key()).hasMatch()) {
                qWarning() << "Skipping translation index entry with an unusable key" << member.key();
                continue;
            }
            const QJsonObject entry = Json::requireIsType<QJsonObject>(member.value(), QStringLiteral("Language"));
            Language language(member.key());
            language.file_name = Json::requireIsType<QString>(entry, QStringLiteral("file"), QStringLiteral("__placeholder__"));
            language.file_sha1 = Json::requireIsType<QString>(entry, QStringLiteral("sha1"), QStringLiteral("__placeholder__"));
            language.file_size = Json::requireIsType<int>(entry, QStringLiteral("size"), QStringLiteral("__placeholder__"));
            language.translated = statistic(entry, QStringLiteral("translated"));
            language.fuzzy = statistic(entry, QStringLiteral("fuzzy"));
            // Fuzzy strings count towards the total but not as translated: 80 translated, 15
            // untranslated and 5 fuzzy make 100, shown as 80.0%.
            language.total = language.translated + statistic(entry, QStringLiteral("untranslated")) + language.fuzzy;
            languages[language.key] = language;
        }
    } catch (const Exception&) {
        qCritical() << "Translations Download Failed: index file could not be parsed as json";
        return false;
    }
    return true;
}

}  // namespace

// Only the default language starts as updated, since there is nothing to fetch for it;
// reloadLocalFiles sets the flag for the bundled ones.
Language::Language(const QString& key) : key(key), locale(key), updated(key == g_defaultLangCode)
{
}

// Fixed names cover keys for which the one from QLocale is not used as it stands. A key QLocale
// does not know gives the C locale, and then the key itself is the name, so the result is empty
// only for an empty key.
QString Language::languageName() const
{
    QString name;
    if (key == QLatin1String("ja_KANJI"))
        name = locale.nativeLanguageName() + QStringLiteral(" (\u6F22\u5B57)");
    else if (key == QLatin1String("es_UY"))
        name = QStringLiteral("Espa\u00F1ol de Latinoam\u00E9rica");
    else if (key == QLatin1String("en_NZ"))
        name = QStringLiteral("New Zealand English");
    else if (key == QLatin1String("en@pirate"))
        name = QStringLiteral("Tongue of the High Seas");
    else if (key == QLatin1String("en@uwu"))
        name = QStringLiteral("Cute Engwish");
    else if (key == QLatin1String("tok"))
        name = QStringLiteral("toki pona");
    else if (key == QLatin1String("nan"))
        name = QStringLiteral("\u95A9\u5357\u8A9E");
    else if (key == QLatin1String("pt_BR"))
        name = QStringLiteral("Portugu\u00EAs (Brasil)");
    else if (key == QLatin1String("pt_PT"))
        name = QStringLiteral("Portugu\u00EAs (Portugal)");
    else if (locale.language() != QLocale::C)
        name = locale.nativeLanguageName();
    return name.isEmpty() ? key : name;
}

// Decides whether a row needs a dataChanged. The locale is left out because it follows from the
// key, and the updated flag takes no part.
bool Language::sameContentAs(const Language& other) const
{
    return key == other.key && file_name == other.file_name && file_size == other.file_size && file_sha1 == other.file_sha1 &&
           translated == other.translated && fuzzy == other.fuzzy && total == other.total && localFileType == other.localFileType;
}

struct TranslationsModel::Private {
    QDir m_dir;
    QString m_filesBaseUrl;
    // Starts with the default row, so the first reload keeps that row and inserts the others after
    // it.
    QList<Language> m_languages{Language(g_defaultLangCode)};
    QString m_selectedLanguage = g_defaultLangCode;
    // The application does not own installed translators. These pointers do, and they must live
    // for as long as the translator is installed.
    std::unique_ptr<QTranslator> m_qt_translator;
    std::unique_ptr<QTranslator> m_app_translator;
    NetJob::Ptr m_index_job;
    NetJob::Ptr m_dl_job;
    // Key of the running download; dlGood needs it because the job's success signal carries none.
    QString m_downloadingTranslation;
    // A single waiting slot: a later request replaces the one in it.
    QString m_nextDownload;
    QFileSystemWatcher* watcher = nullptr;
    // Set when an empty language is selected, as on a first start, and cleared once indexReceived
    // has picked one from the system locale.
    bool no_language_set = false;
};

TranslationsModel::TranslationsModel(const QString& path, QObject* parent)
    : TranslationsModel(path, BuildConfig.translationsBaseUrl, parent)
{
}

// The order matters: the folder must exist before it is listed and watched, and the list must be
// filled before selectLanguage, which falls back to the default for any key without a row.
TranslationsModel::TranslationsModel(const QString& path, const QString& filesBaseUrl, QObject* parent)
    : QAbstractListModel(parent), d(std::make_unique<Private>())
{
    registerTranslationsBundle();
    d->m_dir.setPath(path);
    d->m_filesBaseUrl = filesBaseUrl;
    d->m_selectedLanguage = setting(QStringLiteral("Language")).toString();
    FS::ensureFolderPathExists(path);
    reloadLocalFiles();
    selectLanguage(d->m_selectedLanguage);

    d->watcher = new QFileSystemWatcher(this);
    connect(d->watcher, &QFileSystemWatcher::directoryChanged, this, &TranslationsModel::translationDirChanged);
    // canonicalPath is empty for a folder that does not exist, which is one more reason to create
    // it first.
    d->watcher->addPath(d->m_dir.canonicalPath());
}

TranslationsModel::~TranslationsModel()
{
    if (s_application == this)
        s_application = nullptr;
    // Translators leave the application as they go; the jobs must not call back.
    if (d->m_index_job)
        d->m_index_job->disconnect(this);
    if (d->m_dl_job)
        d->m_dl_job->disconnect(this);
}

// The part before the underscore: "pt_BR" gives "pt".
QString TranslationsModel::getSystemLanguage()
{
    const QString name = QLocale::system().name();
    return name.section(QLatin1Char('_'), 0, 0);
}

// Builds the wanted state in a map, later sources overriding earlier ones, then brings the rows in
// line by removing, updating and inserting. Views keep their selection because the model is not
// reset.
void TranslationsModel::reloadLocalFiles()
{
    std::map<QString, Language> languages;
    languages.emplace(g_defaultLangCode, Language(g_defaultLangCode));

    const QString indexPath = d->m_dir.absoluteFilePath(QStringLiteral("index_v2.json"));
    if (QFileInfo::exists(indexPath)) {
        std::map<QString, Language> indexed;
        const bool read = readIndex(indexPath, indexed);
        // A broken member keeps those read before it; a wrong type or version keeps none.
        Q_UNUSED(read)
        for (auto& [key, language] : indexed)
            languages[key] = language;
    } else {
        // The reload goes on without an index; when the download succeeds, indexReceived runs it
        // again.
        downloadIndex();
    }

    for (const QString& key : g_bundledLanguages) {
        Language language(key);
        language.updated = true;
        language.localFileType = Language::FileType::QM;
        languages[key] = language;
    }

    d->m_dir.refresh();
    const QFileInfoList files =
        d->m_dir.entryInfoList({QStringLiteral("zvt_*.qm"), QStringLiteral("*.po")}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& file : files) {
        // The complete suffix starts at the first dot, so "zvt_de.old.qm" has the suffix "old.qm"
        // and is skipped.
        const QString suffix = file.completeSuffix();
        QString key;
        Language::FileType kind;
        if (suffix == QLatin1String("qm")) {
            // Drops the four characters of "zvt_": "zvt_pt_BR.qm" gives "pt_BR".
            key = file.baseName().mid(4);
            kind = Language::FileType::QM;
        } else if (suffix == QLatin1String("po")) {
            key = file.baseName();
            kind = Language::FileType::PO;
        } else {
            continue;
        }
        // A known language takes the greater of the two file types, whatever order the files are
        // listed in. An unknown key gets a row only from a ".po" file; a lone ".qm" file adds
        // none.
        auto found = languages.find(key);
        if (found != languages.end()) {
            if (kind > found->second.localFileType)
                found->second.localFileType = kind;
        } else if (kind == Language::FileType::PO) {
            Language language(key);
            language.localFileType = Language::FileType::PO;
            languages.emplace(key, language);
        }
    }

    // The row advances only when it is kept, because after a removal the next language has moved
    // into the same row.
    for (int row = 0; row < d->m_languages.size();) {
        Language& current = d->m_languages[row];
        auto found = languages.find(current.key);
        if (found == languages.end()) {
            beginRemoveRows(QModelIndex(), row, row);
            d->m_languages.removeAt(row);
            endRemoveRows();
            continue;
        }
        if (!current.sameContentAs(found->second)) {
            const Language& fresh = found->second;
            current.file_name = fresh.file_name;
            current.file_size = fresh.file_size;
            current.file_sha1 = fresh.file_sha1;
            current.translated = fresh.translated;
            current.fuzzy = fresh.fuzzy;
            current.total = fresh.total;
            current.localFileType = fresh.localFileType;
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
        // Whatever is left in the map after the loop has no row yet and is inserted below.
        languages.erase(found);
        ++row;
    }
    // Without new languages the rows are still in order, as the sort uses only keys, the names
    // made from them and the system locale.
    if (languages.empty())
        return;

    const int first = d->m_languages.size();
    // Qt wants the first and last new row, both included: with 1 row present and 3 to add, these
    // are 1 and 3.
    beginInsertRows(QModelIndex(), first, first + int(languages.size()) - 1);
    for (auto& [key, language] : languages)
        d->m_languages.append(language);
    endInsertRows();

    Q_EMIT layoutAboutToBeChanged();
    // Persistent indexes, such as a view's current row, hold row numbers. Their keys are noted
    // before the sort so that each can be pointed at the same language afterwards.
    const QModelIndexList persistent = persistentIndexList();
    QList<QPair<QString, int>> persistentKeys;
    for (const QModelIndex& index : persistent)
        persistentKeys.append({d->m_languages.at(index.row()).key, index.column()});

    const QString systemName = QLocale::system().name();
    const QString systemLanguage = getSystemLanguage();
    // Matches both the full name and the bare language: on a "de_CH" system, "de" and "de_CH" both
    // go to the top, in that order.
    auto isSystem = [&](const Language& language) { return language.key == systemName || language.key == systemLanguage; };
    std::sort(d->m_languages.begin(), d->m_languages.end(), [&](const Language& a, const Language& b) {
        const bool aSystem = isSystem(a);
        const bool bSystem = isSystem(b);
        if (aSystem != bSystem)
            return aSystem;
        if (aSystem)
            return a.key < b.key;
        const QString aName = a.languageName().toLower();
        const QString bName = b.languageName().toLower();
        if (aName != bName)
            return aName < bName;
        // Two languages can share a name; the key settles the tie, so the order is the same on
        // each run.
        return a.key < b.key;
    });

    QModelIndexList moved;
    // Looked up after the sort, so these are the new rows, in the same order as the old indexes,
    // as changePersistentIndexList requires.
    for (const auto& [key, column] : persistentKeys)
        moved.append(index(findLanguage(key), column));
    changePersistentIndexList(persistent, moved);
    Q_EMIT layoutChanged();
}

int TranslationsModel::findLanguage(const QString& key) const
{
    for (int row = 0; row < d->m_languages.size(); ++row) {
        if (d->m_languages.at(row).key == key)
            return row;
    }
    return -1;
}

// Null for an unknown key. The pointer goes into the list itself, so it must not be kept across a
// reload.
const Language* TranslationsModel::language(const QString& key) const
{
    const int row = findLanguage(key);
    return row < 0 ? nullptr : &d->m_languages.at(row);
}

QModelIndex TranslationsModel::selectedIndex() const
{
    const int row = findLanguage(d->m_selectedLanguage);
    return row < 0 ? QModelIndex() : index(row, 0);
}

QString TranslationsModel::selectedLanguage() const
{
    return d->m_selectedLanguage;
}

// Replaces the installed translators and the default locale. It neither stores the setting nor
// starts a download; the callers do that. An empty or unknown key ends as the default language,
// which runs without translators.
void TranslationsModel::selectLanguage(const QString& requested)
{
    if (requested.isEmpty())
        d->no_language_set = true;
    QString key = requested;
    int row = findLanguage(key);
    if (row < 0) {
        qWarning() << "Selected invalid language" << key << ", defaulting to" << g_defaultLangCode;
        key = g_defaultLangCode;
        row = findLanguage(key);
    }

    // The old translators go first, even when the new language turns out to have no file;
    // otherwise its texts would show in the former language.
    if (d->m_app_translator) {
        QCoreApplication::removeTranslator(d->m_app_translator.get());
        d->m_app_translator.reset();
    }
    if (d->m_qt_translator) {
        QCoreApplication::removeTranslator(d->m_qt_translator.get());
        d->m_qt_translator.reset();
    }

    const Language* language = row < 0 ? nullptr : &d->m_languages.at(row);
    const QLocale locale = language ? language->locale : QLocale(key);
    // With "UseSystemLocale" on, only the formats follow the system; the translators below still
    // use the key.
    QLocale::setDefault(setting(QStringLiteral("UseSystemLocale")).toBool() ? QLocale::system() : locale);

    if (key != g_defaultLangCode && language) {
        auto qtTranslator = std::make_unique<QTranslator>();
        // QTranslator also tries shorter names, so "qt_de_CH" can settle for "qt_de". Having no Qt
        // file is not an error: the application's own texts are loaded all the same.
        if (qtTranslator->load(QStringLiteral("qt_") + key, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            qDebug() << "Loading Qt Language File for" << key << "...";
            // Kept only when installed; otherwise the local pointer deletes it. Qt searches the
            // latest installed translator first, so the application's, installed below, comes
            // before this one.
            if (QCoreApplication::installTranslator(qtTranslator.get()))
                d->m_qt_translator = std::move(qtTranslator);
            else
                qCritical() << "Loading Qt Language File failed.";
        }

        if (language->localFileType == Language::FileType::PO) {
            qDebug() << "Loading Application Language File for" << key << "...";
            auto poTranslator = std::make_unique<POTranslator>(FS::PathCombine(d->m_dir.path(), key + QStringLiteral(".po")));
            if (poTranslator->isEmpty()) {
                qCritical() << "Loading Application Language File failed.";
            } else if (QCoreApplication::installTranslator(poTranslator.get())) {
                d->m_app_translator = std::move(poTranslator);
            } else {
                qCritical() << "Installing Application Language File failed.";
            }
        } else if (language->localFileType == Language::FileType::QM) {
            auto translator = std::make_unique<QTranslator>();
            const QString name = QStringLiteral("zvt_") + key;
            // The folder is tried before the bundled resource, so a downloaded or user-supplied
            // file wins over the one in the program.
            if (translator->load(name, d->m_dir.path()) || translator->load(name, QStringLiteral(":/translations"))) {
                qDebug() << "Loading Application Language File for" << key << "...";
                if (QCoreApplication::installTranslator(translator.get()))
                    d->m_app_translator = std::move(translator);
                else
                    qCritical() << "Installing Application Language File failed.";
            }
        }
    }
    // Holds the key really used: after an unknown request this is the default, not the text asked
    // for.
    d->m_selectedLanguage = key;
}

int TranslationsModel::rowCount(const QModelIndex&) const
{
    return d->m_languages.size();
}

int TranslationsModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant TranslationsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= d->m_languages.size())
        return {};
    const Language& language = d->m_languages.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
            if (index.column() == 0)
                return language.languageName();
            if (index.column() == 1) {
                // The source texts are complete by definition; any other language without counts
                // (a built-in or a user's own file) has no known completeness, and claims none.
                if (language.total == 0)
                    return language.key == g_defaultLangCode ? QStringLiteral("100.0%") : QString();
                // Translated strings over the total: 45 of 60 give "75.0%". The check above keeps
                // the divisor from being 0.
                const float completeness = float(language.translated) * 100.0f / float(language.total);
                return QStringLiteral("%1%").arg(completeness, 3, 'f', 1);
            }
            return {};
        case Qt::ToolTipRole:
            return tr("%1:\n%2 translated\n%3 fuzzy\n%4 total")
                .arg(language.key)
                .arg(language.translated)
                .arg(language.fuzzy)
                .arg(language.total);
        // The key, which the selection widget reads back from the current row.
        case Qt::UserRole:
            return language.key;
        default:
            return {};
    }
}

QVariant TranslationsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole) {
        if (section == 0)
            return tr("Language");
        if (section == 1)
            return tr("Completeness");
    } else if (role == Qt::ToolTipRole) {
        if (section == 0)
            return tr("The native language name.");
        if (section == 1)
            return tr("Completeness is the percentage of fully translated strings, not counting automatically guessed ones.");
    }
    return QAbstractListModel::headerData(section, orientation, role);
}

// While no language is set the list is left for indexReceived to rebuild. Selecting the same
// language again reloads its translators, so a changed file takes effect without a restart.
void TranslationsModel::translationDirChanged(const QString& path)
{
    qDebug() << "Dir changed:" << path;
    if (!d->no_language_set)
        reloadLocalFiles();
    selectLanguage(d->m_selectedLanguage);
}

void TranslationsModel::downloadIndex()
{
    // Reloads can ask for the index repeatedly, so a request made while either job exists is
    // dropped, not queued.
    if (d->m_index_job || d->m_dl_job)
        return;
    if (d->m_filesBaseUrl.isEmpty()) {
        qDebug() << "Skipping translations index download: no translation files URL configured.";
        return;
    }
    Tarvel::ApplicationServices* services = Tarvel::services();
    if (!services || !services->metacache())
        return;
    qDebug() << "Downloading Translations Index...";
    d->m_index_job = makeShared<NetJob>(QStringLiteral("Translations Index"), services->network());
    MetaEntry::Ptr entry = services->metacache()->resolveEntry(QStringLiteral("translations"), QStringLiteral("index_v2.json"));
    entry->setStale(true);
    d->m_index_job->addNetAction(
        Net::Download::makeCached(QUrl(d->m_filesBaseUrl + QStringLiteral("index_v2.json")), entry, Net::Resend::Safe));
    d->m_index_job->setAskRetry(false);
    // Connected before start, so that no result can be missed.
    connect(d->m_index_job.get(), &NetJob::failed, this, &TranslationsModel::indexFailed);
    connect(d->m_index_job.get(), &NetJob::succeeded, this, &TranslationsModel::indexReceived);
    d->m_index_job->start();
}

void TranslationsModel::indexReceived()
{
    qDebug() << "Got translations index!";
    // Cleared before the reload, because downloadIndex refuses to start while this pointer is set.
    d->m_index_job.reset();
    reloadLocalFiles();
    if (d->no_language_set) {
        const QString systemName = QLocale::system().name();
        // The full name is preferred, then the bare language: "sr_RS" without a row becomes "sr".
        // If that has no row either, selectLanguage falls back to the default, and the result is
        // what gets stored.
        selectLanguage(findLanguage(systemName) >= 0 ? systemName : getSystemLanguage());
        if (const auto store = settings())
            store->set(QStringLiteral("Language"), d->m_selectedLanguage);
        d->no_language_set = false;
    }
    if (d->m_selectedLanguage == g_defaultLangCode)
        return;
    updateLanguage(d->m_selectedLanguage);
}

void TranslationsModel::indexFailed(const QString& reason)
{
    qCritical() << "Translations Index Download Failed:" << reason;
    // Lets a later reload try again. An unset language stays unset, so the choice from the system
    // locale waits for an index that does arrive.
    d->m_index_job.reset();
}

// Downloads only languages not marked as updated; the default and unknown keys end in a warning.
void TranslationsModel::updateLanguage(const QString& key)
{
    if (key == g_defaultLangCode) {
        qWarning() << "Cannot update builtin language" << key;
        return;
    }
    const Language* found = language(key);
    if (!found) {
        qWarning() << "Cannot update invalid language" << key;
        return;
    }
    if (!found->updated)
        downloadTranslation(key);
}

void TranslationsModel::downloadTranslation(const QString& key)
{
    if (d->m_dl_job) {
        // If A is downloading and B and then C are asked for, only C follows A, as the last choice
        // is the one that matters.
        d->m_nextDownload = key;
        return;
    }
    const Language* found = language(key);
    if (!found) {
        qWarning() << "Will not download an unknown translation" << key;
        return;
    }
    Tarvel::ApplicationServices* services = Tarvel::services();
    if (!services || !services->metacache()) {
        // Goes through dlFailed so that the failure is logged and the waiting slot is handled as
        // after a real job.
        dlFailed(QStringLiteral("no download cache"));
        return;
    }
    // Keys of ".po" files come from file names; a cache path must stay inside the folder.
    if (!validIndexKey.match(key).hasMatch()) {
        qWarning() << "Will not download an unknown translation" << key;
        return;
    }
    d->m_downloadingTranslation = key;
    // Stored as "zvt_<key>.qm" whatever the index calls the file, the name that reloadLocalFiles
    // and selectLanguage look for.
    MetaEntry::Ptr entry =
        services->metacache()->resolveEntry(QStringLiteral("translations"), QStringLiteral("zvt_") + key + QStringLiteral(".qm"));
    entry->setStale(true);
    auto download = Net::Download::makeCached(QUrl(d->m_filesBaseUrl + found->file_name), entry, Net::Resend::Safe);
    // The download is checked against the SHA-1 given in the index.
    download->addValidator(new Net::ChecksumValidator(QCryptographicHash::Sha1, found->file_sha1));
    d->m_dl_job = makeShared<NetJob>(QStringLiteral("Translation for ") + key, services->network());
    d->m_dl_job->addNetAction(download);
    d->m_dl_job->setAskRetry(false);
    connect(d->m_dl_job.get(), &NetJob::succeeded, this, &TranslationsModel::dlGood);
    connect(d->m_dl_job.get(), &NetJob::failed, this, &TranslationsModel::dlFailed);
    d->m_dl_job->start();
}

void TranslationsModel::dlGood()
{
    qDebug() << "Got translation:" << d->m_downloadingTranslation;
    // The user may have moved on during the download, so only a language still selected is loaded
    // again. This comes before finishing the job, since the next download overwrites the key.
    if (d->m_downloadingTranslation == d->m_selectedLanguage)
        selectLanguage(d->m_selectedLanguage);
    finishTranslationJob();
}

void TranslationsModel::dlFailed(const QString& reason)
{
    qCritical() << "Translations Download Failed:" << reason;
    finishTranslationJob();
}

// Shared end of success and failure, so a failed download does not hold up the waiting one. The
// job is cleared first, or downloadTranslation would only queue the request again.
void TranslationsModel::finishTranslationJob()
{
    d->m_dl_job.reset();
    if (!d->m_nextDownload.isEmpty()) {
        // Emptied before the call, so each waiting request is started once.
        const QString next = std::exchange(d->m_nextDownload, QString());
        downloadTranslation(next);
    }
}
