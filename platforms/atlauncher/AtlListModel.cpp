/*
 * Downloads the pack index as JSON, turns it into list rows and puts a searching and sorting proxy
 * on top. request() empties the rows and starts the job; requestFinished() parses the answer and
 * appends the packs that pass its checks, while a failed download or unreadable JSON ends in
 * listFailed. Logos take a second path: data() starts a download when a view asks for an icon that
 * is not there yet, and logoLoaded() makes the rows using that file repaint. The proxy reads whole
 * packs through Qt::UserRole, so that role has to keep returning an IndexedPack.
 */
#include "AtlListModel.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSize>

#include "ApiDownload.h"
#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "FileSystem.h"
#include "HttpMetaCache.h"
#include "Json.h"
#include "SizeLimitValidator.h"
#include "StringUtils.h"
#include "Version.h"
#include "modplatform/PackText.h"
#include "modplatform/SortCaptions.h"

namespace Atl {

namespace {

QString downloadServer()
{
    const auto* services = Tarvel::services();
    return services ? services->atlDownloadServerUrl() : BuildConfig.atlCdnBaseUrl;
}

QNetworkAccessManager* network()
{
    auto* services = Tarvel::services();
    return services ? services->network() : nullptr;
}

}  // namespace

ListModel::ListModel(QObject* parent) : QAbstractListModel(parent)
{
}

ListModel::~ListModel()
{
    // Signals are cut before the abort: a job that reports its end while being aborted would
    // otherwise run the handlers, which change the maps and emit signals of a model that is being
    // destroyed.
    QList<NetJob::Ptr> jobs = m_logoJobs.values();
    if (m_jobPtr)
        jobs.append(m_jobPtr);
    for (const NetJob::Ptr& job : std::as_const(jobs)) {
        disconnect(job.get(), nullptr, this, nullptr);
        if (job->isRunning())
            job->abort();
    }
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    // In a flat list only the invisible root has children, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_modpacks.size());
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    const int pos = index.row();
    if (!index.isValid() || pos < 0 || pos >= m_modpacks.size())
        return QStringLiteral("INVALID INDEX %1").arg(pos);
    const ATLauncher::IndexedPack& pack = m_modpacks.at(pos);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::UserRole + 1:
            return pack.name;
        case Qt::DecorationRole: {
            // A view asks for this role on painting, so logos load only for rows that are shown.
            // Until the icon arrives, and for good if its download failed, the placeholder is
            // returned.
            if (m_logoMap.contains(pack.logoFileName))
                return m_logoMap.value(pack.logoFileName);
            // data() is const by Qt's interface, but starting a download records the file and its
            // job in the model.
            auto* self = const_cast<ListModel*>(this);
            self->requestLogo(pack.logoFileName, downloadServer() + QStringLiteral("launcher/images/%1").arg(pack.logoFileName));
            return QIcon::fromTheme(QStringLiteral("atlauncher-placeholder"));
        }
        case Qt::ToolTipRole:
            return StringUtils::plainToolTip(ModPlatform::shortenedDescription(pack.description));  // the service's own words
        case Qt::UserRole + 2:
            return pack.description;
        case Qt::SizeHintRole:
            return QSize(0, 58);
        case Qt::UserRole:
            return QVariant::fromValue(pack);
        case Qt::UserRole + 3:
            return false;
        default:
            return {};
    }
}

void ListModel::request()
{
    m_failed = false;
    beginResetModel();
    m_modpacks.clear();
    endResetModel();

    NetJob::Ptr job(new NetJob(QStringLiteral("Atl::Request"), network()));
    auto [download, response] =
        Net::ApiDownload::makeByteArray(QUrl(downloadServer() + QStringLiteral("launcher/json/packsnew.json")), Net::Resend::Safe);
    // Read into memory: a larger index is refused.
    download->addValidator(new Net::SizeLimitValidator(16 * 1024 * 1024, tr("The ATLauncher pack list is too large.")));
    job->addNetAction(download);
    m_response = response;
    m_jobPtr = job;
    // The handler gets a bare pointer, so m_response must hold the buffer until requestFinished()
    // has taken the bytes out.
    QByteArray* buffer = response.get();
    connect(job.get(), &NetJob::succeeded, this, [this, buffer] { requestFinished(buffer); });
    connect(job.get(), &NetJob::failed, this, &ListModel::requestFailed);
    job->start();
}

void ListModel::requestFinished(QByteArray* response)
{
    // The bytes are moved out first, because resetting m_response below can free the buffer that
    // response points to.
    const QByteArray body = std::move(*response);
    m_jobPtr.reset();
    m_response.reset();

    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning() << "Error while parsing JSON response from ATL at" << parseError.offset << "reason:" << parseError.errorString();
        qWarning() << body;
        m_failed = true;
        Q_EMIT listFailed(tr("The ATLauncher pack list could not be read: %1").arg(parseError.errorString()));
        return;
    }

    // One entry the reader does not understand is left out instead of hiding the whole index.
    QList<ATLauncher::IndexedPack> kept;
    bool bodyLogged = false;
    for (const QJsonValue& value : document.array()) {
        ATLauncher::IndexedPack pack;
        try {
            ATLauncher::loadIndexedPack(pack, value.toObject());
        } catch (const Json::JsonException& e) {
            if (!bodyLogged)
                qDebug() << QString::fromUtf8(body);
            bodyLogged = true;
            qWarning() << "Error while reading pack manifest from ATLauncher:" << e.cause();
            continue;
        }
        // Packs without versions, private packs and system packs get no row. The remaining ones
        // have at least one version for the proxy to sort by.
        if (pack.versions.isEmpty() || pack.type == ATLauncher::PackType::Private || pack.system)
            continue;
        kept.append(pack);
    }
    // beginInsertRows() needs a last row that is not before the first. With no rows yet and three
    // kept packs the range is 0 to 2; with none kept it would be 0 to -1, hence the early return.
    if (kept.isEmpty())
        return;
    beginInsertRows({}, int(m_modpacks.size()), int(m_modpacks.size() + kept.size() - 1));
    m_modpacks.append(kept);
    endInsertRows();
}

void ListModel::requestFailed(const QString& reason)
{
    m_jobPtr.reset();
    m_response.reset();
    m_failed = true;
    Q_EMIT listFailed(reason);
}

void ListModel::requestLogo(const QString& file, const QString& url)
{
    // Painting asks again and again, so a file that is already loading is not requested twice.
    // Failed files stay on their list for the life of the model, and request() does not clear it.
    if (m_failedLogos.contains(file) || m_loadingLogos.contains(file))
        return;
    auto* services = Tarvel::services();
    const auto cache = services ? services->metacache() : nullptr;
    if (!cache)
        return;
    const MetaEntry::Ptr entry = cache->resolveEntry(QStringLiteral("ATLauncherPacks"), QStringLiteral("logos/%1").arg(file));
    if (!entry)
        return;
    // The path is taken now and copied into the success handler, which builds the icon from the
    // cached file.
    const QString fullPath = entry->getFullPath();

    NetJob::Ptr job(new NetJob(QStringLiteral("ATLauncher Icon Download %1").arg(file), network()));
    job->setAskRetry(false);
    auto download = Net::ApiDownload::makeCached(QUrl(url), entry, Net::Resend::Safe);
    download->addValidator(Net::SizeLimitValidator::of(Net::SizeLimitValidator::Kind::Logo));
    job->addNetAction(download);
    // Released from the map, the job is deleted later, after its signal is delivered.
    connect(job.get(), &NetJob::succeeded, this, [this, file, fullPath] {
        m_logoJobs.remove(file);
        logoLoaded(file, QIcon(fullPath));
    });
    connect(job.get(), &NetJob::failed, this, [this, file] {
        m_logoJobs.remove(file);
        logoFailed(file);
    });
    // Both records are made before the start, so a job that ends at once finds the entries its
    // handlers remove.
    m_logoJobs.insert(file, job);
    m_loadingLogos.append(file);
    job->start();
}

void ListModel::logoFailed(const QString& logo)
{
    m_failedLogos.append(logo);
    m_loadingLogos.removeAll(logo);
}

void ListModel::logoLoaded(const QString& logo, const QIcon& out)
{
    m_loadingLogos.removeAll(logo);
    m_logoMap.insert(logo, out);
    // Several packs may name the same logo file, so the search goes on after the first match.
    // Naming only the decoration role tells views that the other data is unchanged.
    for (int row = 0; row < m_modpacks.size(); ++row) {
        if (m_modpacks.at(row).logoFileName == logo)
            Q_EMIT dataChanged(createIndex(row, 0), createIndex(row, 0), {Qt::DecorationRole});
    }
}

FilterModel::FilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    m_sortings.insert(tr("Sort by Popularity"), Popularity);
    m_sortings.insert(tr("Sort by Name"), Name);
    m_sortings.insert(tr("Sort by Game Version"), GameVersion);
}

QString FilterModel::translateCurrentSorting() const
{
    return ModPlatform::sortCaption(m_sortings, m_currentSorting);
}

void FilterModel::setSorting(Sorting sorting)
{
    m_currentSorting = sorting;
    // Drops the proxy's sorted and filtered mapping, so that lessThan() runs again with the new
    // criterion.
    invalidate();
}

void FilterModel::setSearchTerm(const QString& term)
{
    m_searchTerm = term;
    invalidate();
}

bool FilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_searchTerm.isEmpty())
        return true;
    const auto pack = sourceModel()->index(sourceRow, 0, sourceParent).data(Qt::UserRole).value<ATLauncher::IndexedPack>();
    // A leading # searches by id and must match in full: "#12" finds the pack with id 12 but not
    // 123, and "#" alone finds none.
    if (m_searchTerm.startsWith(QLatin1Char('#')))
        return QString::number(pack.id) == m_searchTerm.mid(1);
    return pack.name.contains(m_searchTerm, Qt::CaseInsensitive);
}

// Popularity and name are compared the wrong way round on purpose of the order: under a descending
// sort, position 1 comes before position 5, names run from A to Z and the highest game version
// comes first. An ascending sort turns all three around.
bool FilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const auto leftPack = left.data(Qt::UserRole).value<ATLauncher::IndexedPack>();
    const auto rightPack = right.data(Qt::UserRole).value<ATLauncher::IndexedPack>();
    switch (m_currentSorting) {
        case Popularity:
            return leftPack.position > rightPack.position;
        case GameVersion: {
            // Only the first listed version counts. Version does the comparing because as plain
            // text "1.10" would come before "1.9".
            const QString leftVersion = leftPack.versions.isEmpty() ? QString() : leftPack.versions.first().minecraft;
            const QString rightVersion = rightPack.versions.isEmpty() ? QString() : rightPack.versions.first().minecraft;
            return Version(leftVersion) < Version(rightVersion);
        }
        case Name:
            return StringUtils::naturalCompare(leftPack.name, rightPack.name, Qt::CaseSensitive) > 0;
    }
    return false;
}

}  // namespace Atl
