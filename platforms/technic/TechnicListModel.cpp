/*
 * Searches the Technic platform and serves the found packs as rows with lazily loaded logos.
 * startSearch stores the term, performSearch turns it into an address and a search mode, and
 * searchRequestFinished reads the answer by that mode. A new term during a running search sets
 * ResetRequested and aborts the job, and the failure handler then clears the rows and searches
 * again. Logos take their own path: data() asks for one when a row is drawn, and logoLoaded or
 * logoFailed records the outcome, so that each logo name is requested once.
 */
#include "TechnicListModel.h"

#include <QDebug>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSize>
#include <QUrl>

#include "ApiDownload.h"
#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "FileSystem.h"
#include "HttpMetaCache.h"
#include "Json.h"
#include "SizeLimitValidator.h"
#include "modplatform/PackText.h"
#include "settings/SettingsObject.h"

namespace Technic {

namespace {

// Stands for a missing logo in both the name and the address of a pack; requestLogo returns at
// once for it.
const QString g_noLogo = QStringLiteral("null");
// Answers are read into memory: a larger one is refused.
constexpr qint64 kAnswerLimit = 16 * 1024 * 1024;

// The result ends in a slash, so callers append "search" or "modpack/" directly. Without the
// application's services the built-in address is used.
QString apiBase()
{
    const auto* services = Tarvel::services();
    QString base = services ? services->technicApiBaseUrl() : BuildConfig.technicApiBaseUrl;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

// The API's pack address without its scheme: the host (and the base's path) then "modpack/".
QString packLocation()
{
    const QString base = apiBase();
    const qsizetype schemeEnd = base.indexOf(QStringLiteral("://"));
    return (schemeEnd < 0 ? base : base.mid(schemeEnd + 3)) + QStringLiteral("modpack/");
}

QNetworkAccessManager* network()
{
    auto* services = Tarvel::services();
    return services ? services->network() : nullptr;
}

// Makes text fit for one query value or path segment: "a&b" becomes "a%26b" and cannot begin a
// parameter of its own.
QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The logo's cache name, slug '.' suffix; "null" unless that is a plain file name, so that a
// slug from the server never names a path in the cache or among the icons.
QString logoNameFor(const QString& slug, const QString& logoUrl)
{
    // Slug "foo" with an address ending in "icon.png" gives "foo.png". Only the suffix comes from
    // the address; the rest of its file name is dropped.
    const QString fileName = QUrl(logoUrl).fileName(QUrl::FullyDecoded);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString name = slug + QLatin1Char('.') + (dot < 0 ? QString() : fileName.mid(dot + 1));
    // The name is compared with its cleaned form and rejected if they differ, rather than
    // repaired, so two slugs never collapse into one cache name through cleaning.
    if (slug.isEmpty() || slug.startsWith(QLatin1Char('.')) || FS::RemoveInvalidFilenameChars(name) != name)
        return g_noLogo;
    return name;
}

// Needs pack.slug to be set already, because the cache name is built from it. A name that is
// refused also resets the address, so the two fields agree on there being no logo.
void setLogo(Modpack& pack, const QString& logoUrl)
{
    pack.logoUrl = logoUrl;
    pack.logoName = logoUrl == g_noLogo ? g_noLogo : logoNameFor(pack.slug, logoUrl);
    if (pack.logoName == g_noLogo)
        pack.logoUrl = g_noLogo;
}

}  // namespace

ListModel::ListModel(QObject* parent) : QAbstractListModel(parent)
{
}

ListModel::~ListModel()
{
    const QList<NetJob::Ptr> jobs = m_logoJobs;
    for (const NetJob::Ptr& job : jobs) {
        // Disconnected before the abort, whose signals would otherwise run handlers that change
        // the lists of a model being destroyed.
        job->disconnect(this);
        job->abort();
    }
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_modpacks.size());
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    const int pos = index.row();
    if (pos < 0 || pos >= m_modpacks.size())
        return QStringLiteral("INVALID INDEX %1").arg(pos);
    const Modpack& pack = m_modpacks.at(pos);
    // Qt::UserRole hands out the whole record; the roles above it give the name (+1), the
    // description (+2) and a constant false (+3).
    switch (role) {
        case Qt::DisplayRole:
        case Qt::UserRole + 1:
            return pack.name;
        case Qt::DecorationRole: {
            if (m_logoMap.contains(pack.logoName))
                return m_logoMap.value(pack.logoName);
            // Drawing a row is what starts its logo's download, and data() is const, hence the
            // cast. The placeholder stays until logoLoaded emits dataChanged for the row.
            const_cast<ListModel*>(this)->requestLogo(pack.logoName, pack.logoUrl);
            return QIcon::fromTheme(QStringLiteral("screenshot-placeholder"));
        }
        case Qt::ToolTipRole:
            return ModPlatform::shortenedDescription(pack.description);
        case Qt::UserRole + 2:
            return pack.description;
        case Qt::UserRole + 3:
            return false;
        case Qt::SizeHintRole:
            return QSize(0, 58);
        case Qt::UserRole:
            return QVariant::fromValue(pack);
        default:
            return {};
    }
}

void ListModel::startSearch(const QString& typed)
{
    // An empty field is a term of its own (the trending list), unlike no search at all.
    const QString term = typed.isNull() ? QStringLiteral("") : typed;
    // A null QString equals an empty one in Qt, so the isNull test is what lets the first empty
    // search through, and also an empty search repeated after a failure, when failSearch has set
    // the term to null.
    if (term == m_currentSearchTerm && !m_currentSearchTerm.isNull())
        return;
    m_currentSearchTerm = term;
    if (m_jobPtr && m_jobPtr->isRunning()) {
        m_searchState = SearchState::ResetRequested;
        // The abort may end the job before it returns; the failure handler then searches anew.
        const NetJob::Ptr running = m_jobPtr;
        // The term and the state are stored before this call because the failure handler reads
        // both. The local pointer keeps the job alive while that handler resets m_jobPtr and may
        // put a new job there.
        running->abort();
        return;
    }
    beginResetModel();
    m_modpacks.clear();
    endResetModel();
    m_searchState = SearchState::None;
    performSearch();
}

NetJob::Ptr ListModel::runningSearchJob() const
{
    return m_jobPtr && m_jobPtr->isRunning() ? m_jobPtr : nullptr;
}

// Builds the request from m_currentSearchTerm and leaves the rows alone; callers empty the model
// first, since results are appended.
void ListModel::performSearch()
{
    if (m_jobPtr && m_jobPtr->isRunning())
        return;
    NetJob::Ptr job(new NetJob(QStringLiteral("Technic::Search"), network()));

    const QString base = apiBase();
    const QString build = encoded(BuildConfig.technicApiBuild);
    const QString location = packLocation();
    const QString& term = m_currentSearchTerm;
    QString address;
    if (term.isEmpty()) {
        address = QStringLiteral("%1trending?build=%2").arg(base, build);
        m_searchMode = SearchMode::List;
    } else if (term.startsWith(QStringLiteral("http://") + location)) {
        address = QStringLiteral("https://%1?build=%2").arg(term.mid(7), build);
        m_searchMode = SearchMode::Single;
    } else if (term.startsWith(QStringLiteral("https://") + location)) {
        address = QStringLiteral("%1?build=%2").arg(term, build);
        m_searchMode = SearchMode::Single;
    } else if (term.startsWith(QLatin1Char('#'))) {
        // "#foo" asks for the pack with the slug "foo", at the same location as a pasted address.
        address = QStringLiteral("https://%1%2?build=%3").arg(location, encoded(term.mid(1)), build);
        m_searchMode = SearchMode::Single;
    } else {
        // All values go into one arg call, which substitutes in a single pass. With chained calls,
        // the "%20" of an encoded space could be taken for a place marker.
        address = QStringLiteral("%1search?build=%2&q=%3").arg(base, build, encoded(term));
        m_searchMode = SearchMode::List;
    }
    auto* services = Tarvel::services();
    const auto settings = services ? services->settings() : nullptr;
    const QString clientId = settings ? settings->get(QStringLiteral("TechnicClientID")).toString() : QString();
    // Each address above already has its "?build=", so the client id can follow with "&".
    if (!clientId.isEmpty())
        address += QStringLiteral("&cid=") + encoded(clientId);

    auto [download, response] = Net::ApiDownload::makeByteArray(QUrl(address, QUrl::TolerantMode), Net::Resend::Safe);
    download->addValidator(new Net::SizeLimitValidator(kAnswerLimit, tr("The answer of the Technic platform is too large.")));
    job->addNetAction(download);
    // Stored before the start, so that runningSearchJob and the handlers see this job from its
    // first signal.
    m_jobPtr = job;
    QByteArray* buffer = response.get();
    connect(job.get(), &NetJob::succeeded, this, [this, buffer] { searchRequestFinished(buffer); });
    connect(job.get(), &NetJob::failed, this, &ListModel::searchRequestFailed);
    // An abort shares the failure handler and is told apart there by its empty reason.
    connect(job.get(), &NetJob::aborted, this, [this] { searchRequestFailed(QString()); });
    job->start();
}

void ListModel::searchRequestFinished(QByteArray* responsePtr)
{
    // The body is moved out before the job is reset, since the buffer belongs to the request and
    // may go with it.
    const QByteArray body = std::move(*responsePtr);
    m_jobPtr.reset();

    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning() << "Error while parsing JSON response from Technic at" << parseError.offset << "reason:" << parseError.errorString();
        failSearch(tr("The answer of the Technic platform could not be read."));
        return;
    }

    // Packs are gathered here first, so an answer that fails halfway leaves the model's rows
    // untouched.
    QList<Modpack> newList;
    try {
        const QJsonObject root = Json::requireObject(document, QStringLiteral("Document"));
        if (m_searchMode == SearchMode::List) {
            const QJsonArray packs = Json::requireIsType<QJsonArray>(root, QStringLiteral("modpacks"));
            // One element the reader does not understand is left out, not the whole answer.
            for (const QJsonValue& value : packs) {
                Modpack pack;
                try {
                    const QJsonObject object = Json::requireIsType<QJsonObject>(value, QStringLiteral("Value"));
                    pack.name = Json::requireIsType<QString>(object, QStringLiteral("name"));
                    pack.slug = Json::requireIsType<QString>(object, QStringLiteral("slug"));
                    const QJsonValue icon = object.value(QStringLiteral("iconUrl"));
                    // An icon that is not a string counts as no logo and does not cost the pack
                    // its place in the list. The slug has to be read before this call.
                    setLogo(pack, icon.isString() ? icon.toString() : g_noLogo);
                } catch (const Json::JsonException& e) {
                    qWarning() << "Couldn't parse technic search result:" << e.cause();
                    continue;
                }
                // This slug is filtered from lists only; the single-pack branch accepts it.
                if (pack.slug == QLatin1String("vanilla"))
                    continue;
                pack.incomplete = false;
                newList.append(pack);
            }
        } else if (!root.contains(QStringLiteral("error"))) {
            // An answer with an "error" key skips this branch: the search ends as Finished with no
            // rows, and searchFailed is not emitted.
            Modpack pack;
            pack.name = Json::requireIsType<QString>(root, QStringLiteral("displayName"));
            // Here "name" holds the slug and "displayName" the title, whereas list entries use
            // "slug" and "name".
            pack.slug = Json::requireIsType<QString>(root, QStringLiteral("name"));
            // The API writes null for a pack without an icon, as it does for its other absent addresses.
            const QJsonValue icon = root.value(QStringLiteral("icon"));
            if (icon.isUndefined() || icon.isNull()) {
                setLogo(pack, g_noLogo);
            } else {
                const QJsonObject iconObject = Json::requireIsType<QJsonObject>(icon, QStringLiteral("'icon'"));
                setLogo(pack, Json::requireIsType<QString>(iconObject, QStringLiteral("url")));
            }
            pack.incomplete = false;
            newList.append(pack);
        }
    } catch (const Json::JsonException& e) {
        qCritical() << "Couldn't parse technic search results:" << e.cause();
        failSearch(tr("The answer of the Technic platform could not be read."));
        return;
    }

    m_searchState = SearchState::Finished;
    // beginInsertRows needs a last row that is not before the first. Adding 25 packs to an empty
    // model announces rows 0 to 24; adding none would announce 0 to -1.
    if (newList.isEmpty())
        return;
    beginInsertRows({}, int(m_modpacks.size()), int(m_modpacks.size() + newList.size() - 1));
    m_modpacks.append(newList);
    endInsertRows();
}

void ListModel::searchRequestFailed(const QString& reason)
{
    m_jobPtr.reset();
    // The old job ended because startSearch wanted another term, so its reason is ignored and the
    // stored term is searched.
    if (m_searchState == SearchState::ResetRequested) {
        beginResetModel();
        m_modpacks.clear();
        endResetModel();
        m_searchState = SearchState::None;
        performSearch();
        return;
    }
    // An abort from elsewhere ends the search without telling anything.
    if (reason.isEmpty()) {
        m_searchState = SearchState::Finished;
        return;
    }
    failSearch(reason);
}

void ListModel::failSearch(const QString& reason)
{
    m_searchState = SearchState::Finished;
    // The list did not come: the same term asks for it again.
    m_currentSearchTerm = QString();
    // Emitted last, with the job already released by the callers and the term cleared, so a
    // receiver may call startSearch directly.
    Q_EMIT searchFailed(reason);
}

// Empty when the services or the cache are not available.
QString ListModel::logoPath(const QString& logo) const
{
    auto* services = Tarvel::services();
    const auto cache = services ? services->metacache() : nullptr;
    const MetaEntry::Ptr entry =
        cache ? cache->resolveEntry(QStringLiteral("TechnicPacks"), QStringLiteral("logos/%1").arg(logo)) : nullptr;
    return entry ? entry->getFullPath() : QString();
}

void ListModel::requestLogo(const QString& logo, const QString& url)
{
    // Views ask for the same row again and again, so a logo that is loading is not requested
    // twice. One that failed is not tried again by this model.
    if (m_loadingLogos.contains(logo) || m_failedLogos.contains(logo) || logo == g_noLogo)
        return;
    auto* services = Tarvel::services();
    const auto cache = services ? services->metacache() : nullptr;
    const MetaEntry::Ptr entry =
        cache ? cache->resolveEntry(QStringLiteral("TechnicPacks"), QStringLiteral("logos/%1").arg(logo)) : nullptr;
    const QUrl address(url);
    // Logos come from the platform's answers: only web addresses are fetched.
    if (!entry || entry->getFullPath().isEmpty() ||
        (address.scheme() != QLatin1String("https") && address.scheme() != QLatin1String("http"))) {
        logoFailed(logo);
        return;
    }
    const QString fullPath = entry->getFullPath();

    // Held by the model, so that its downloads stop with it.
    auto job = makeShared<NetJob>(QStringLiteral("Technic Icon Download %1").arg(logo), network());
    job->setRetryPrompt(false);
    auto download = Net::ApiDownload::makeCached(address, entry, Net::Resend::Safe);
    download->addValidator(Net::SizeLimitValidator::of(Net::SizeLimitValidator::Kind::Logo));
    job->addNetAction(download);
    // The handlers capture the bare pointer; a counted one inside the job's own connection would
    // keep the job alive through itself.
    NetJob* raw = job.get();
    connect(raw, &NetJob::succeeded, this, [this, logo, fullPath] { logoLoaded(logo, fullPath); });
    connect(raw, &NetJob::failed, this, [this, logo] { logoFailed(logo); });
    connect(raw, &NetJob::finished, this,
            [this, raw] { m_logoJobs.removeIf([raw](const NetJob::Ptr& held) { return held.get() == raw; }); });
    // Both lists are filled before the start. If the job ended inside it, the handlers would find
    // nothing to remove and the entries would stay behind.
    m_logoJobs.append(job);
    m_loadingLogos.append(logo);
    raw->start();
}

void ListModel::lookupLogo(const QString& logo, const QString& url, const std::function<void(const QString&)>& callback)
{
    if (m_logoMap.contains(logo)) {
        callback(logoPath(logo));
        return;
    }
    requestLogo(logo, url);
}

void ListModel::logoFailed(QString logo)
{
    m_failedLogos.append(logo);
    m_loadingLogos.removeAll(logo);
}

void ListModel::logoLoaded(QString logo, QString out)
{
    // A file that is no picture counts as a failed logo: rows keep the placeholder.
    const QImage image(out);
    if (image.isNull()) {
        logoFailed(logo);
        return;
    }
    m_loadingLogos.removeAll(logo);
    // Stored before the rows are announced, because dataChanged makes the view ask data() again
    // and that call must find the icon.
    m_logoMap.insert(logo, QIcon(out));
    // The whole list is scanned, as several rows may carry the same logo name while its file is
    // fetched once.
    for (int row = 0; row < m_modpacks.size(); ++row) {
        if (m_modpacks.at(row).logoName == logo)
            Q_EMIT dataChanged(createIndex(row, 0), createIndex(row, 0), {Qt::DecorationRole});
    }
}

}  // namespace Technic
