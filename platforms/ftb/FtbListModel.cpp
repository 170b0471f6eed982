#include "FtbListModel.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QUrl>

#include "ApplicationServices.h"
#include "Download.h"
#include "FileSystem.h"
#include "HttpMetaCache.h"
#include "Json.h"
#include "NetUtils.h"
#include "SizeLimitValidator.h"
#include "StringUtils.h"
#include "modplatform/SortCaptions.h"

namespace Ftb {

namespace {

// The list and a pack document are a few kilobytes; nothing near this is an answer.
constexpr qint64 kAnswerLimit = 16 * 1024 * 1024;

QString logoRelativePath(const QString& logo)
{
    return QStringLiteral("logos/%1").arg(logo);
}

}  // namespace

ListModel::ListModel(QObject* parent) : QAbstractListModel(parent)
{
}

ListModel::~ListModel() = default;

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
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= m_modpacks.size())
        return QStringLiteral("INVALID INDEX %1").arg(row);
    const FTB::Modpack& pack = m_modpacks.at(row);
    switch (role) {
        case Qt::DisplayRole:
            return pack.name;
        case Qt::ToolTipRole:
            return StringUtils::plainToolTip(pack.synopsis);  // the service's own words
        case Qt::UserRole:
            return QVariant::fromValue(pack);
        case Qt::DecorationRole: {
            const QIcon placeholder = QIcon::fromTheme(QStringLiteral("screenshot-placeholder"));
            const auto it = m_logos.constFind(pack.logoFileName);
            if (it != m_logos.constEnd())
                return it->icon.isNull() ? placeholder : it->icon;
            auto* self = const_cast<ListModel*>(this);
            for (const FTB::Art& art : pack.art) {
                if (art.type == QStringLiteral("square"))
                    self->requestLogo(pack.logoFileName, art.url);
            }
            return placeholder;
        }
        default:
            return {};
    }
}

void ListModel::startJob(const QString& name,
                         const QString& address,
                         void (ListModel::*onBody)(QByteArray*),
                         void (ListModel::*onFailure)(QString))
{
    auto* services = Tarvel::services();
    auto job = makeShared<NetJob>(name, services ? services->network() : nullptr);
    auto [download, response] = Net::Download::makeByteArray(QUrl(address), Net::Resend::Safe);
    download->addValidator(new Net::SizeLimitValidator(kAnswerLimit, tr("The answer of the FTB modpacks service is too large.")));
    job->addNetAction(download);
    NetJob* raw = job.get();
    // The buffer belongs to the request, which the job holds; answers of a job that is no longer
    // the running one are stale and dropped.
    connect(raw, &NetJob::succeeded, this, [this, raw, onBody, response = response] {
        if (m_job.get() == raw)
            (this->*onBody)(response.get());
    });
    connect(raw, &NetJob::failed, this, [this, raw, onFailure](QString reason) {
        if (m_job.get() == raw)
            (this->*onFailure)(reason);
    });
    m_job = job;
    job->start();
}

void ListModel::request()
{
    m_aborted = false;
    m_failed = false;
    beginResetModel();
    m_modpacks.clear();
    endResetModel();
    m_pendingPackIds.clear();
    const QString base = Tarvel::services() ? Tarvel::services()->ftbApiBaseUrl() : QString();
    startJob(QStringLiteral("Ftb::Request"), base + QStringLiteral("/modpack/all"), &ListModel::requestFinished, &ListModel::requestFailed);
}

void ListModel::abortLoading()
{
    if (!m_job)
        return;
    m_aborted = m_job->abort();
    m_job.reset();
}

void ListModel::requestFinished(QByteArray* responsePtr)
{
    const QByteArray body = std::move(*responsePtr);
    m_job.reset();
    m_pendingPackIds.clear();

    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning() << "Error while parsing JSON response from FTB at " << parseError.offset << " reason: " << parseError.errorString();
        qWarning() << body;
        m_failed = true;
        Q_EMIT listFailed(tr("The FTB pack list could not be read: %1").arg(parseError.errorString()));
        return;
    }
    const QJsonArray packs = document.object().value(QStringLiteral("packs")).toArray();
    for (const QJsonValue& id : packs)
        m_pendingPackIds.append(id.toInt());
    requestNextPack();
}

void ListModel::requestFailed(QString reason)
{
    m_job.reset();
    m_pendingPackIds.clear();
    m_failed = true;
    Q_EMIT listFailed(reason);
}

void ListModel::requestNextPack()
{
    if (m_pendingPackIds.isEmpty())
        return;
    m_currentPackId = m_pendingPackIds.first();
    requestPack();
}

void ListModel::requestPack()
{
    const QString base = Tarvel::services() ? Tarvel::services()->ftbApiBaseUrl() : QString();
    startJob(QStringLiteral("Ftb::Search"), base + QStringLiteral("/modpack/%1").arg(m_currentPackId), &ListModel::packRequestFinished,
             &ListModel::packRequestFailed);
}

void ListModel::packRequestFinished(QByteArray* responsePtr)
{
    if (!m_job || m_aborted)
        return;
    const QByteArray body = std::move(*responsePtr);
    m_job.reset();
    m_pendingPackIds.removeOne(m_currentPackId);

    // One broken pack costs only its own row: the packs after it are still asked for.
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning() << "Error while parsing JSON response from FTB at " << parseError.offset << " reason: " << parseError.errorString();
        qWarning() << body;
        requestNextPack();
        return;
    }
    FTB::Modpack pack;
    try {
        QJsonObject object = Json::requireObject(document, QStringLiteral("Document"));
        FTB::loadModpack(pack, object);
    } catch (const Json::JsonException& e) {
        qDebug() << QString::fromUtf8(body);
        qWarning() << "Error while reading pack manifest from FTB: " << e.cause();
        requestNextPack();
        return;
    }
    if (pack.versions.isEmpty()) {
        qWarning() << "FTB Pack " << pack.id << " ignored. reason: lacking any versions";
    } else {
        beginInsertRows(QModelIndex(), int(m_modpacks.size()), int(m_modpacks.size()));
        m_modpacks.append(std::move(pack));
        endInsertRows();
    }
    requestNextPack();
}

void ListModel::packRequestFailed(QString reason)
{
    qWarning() << "Could not load FTB pack" << m_currentPackId << ":" << reason;
    m_job.reset();
    m_pendingPackIds.removeOne(m_currentPackId);
    requestNextPack();
}

void ListModel::requestLogo(const QString& logo, const QString& url)
{
    if (m_logos.contains(logo))
        return;
    Logo& entry = m_logos[logo];
    auto* services = Tarvel::services();
    const auto cache = services ? services->metacache() : nullptr;
    const MetaEntry::Ptr cached = cache ? cache->resolveEntry(QStringLiteral("FTBPacks"), logoRelativePath(logo)) : nullptr;
    // A logo with no place in the cache or no web address is never asked for.
    if (!cached || cached->getFullPath().isEmpty() || !Net::isWebAddress(QUrl(url, QUrl::StrictMode))) {
        entry.failed = true;
        return;
    }
    entry.filePath = cached->getFullPath();

    auto job = makeShared<NetJob>(QStringLiteral("FTB Icon Download %1").arg(logo), services->network());
    job->setAskRetry(false);
    auto download = Net::Download::makeCached(QUrl(url, QUrl::StrictMode), cached, Net::Resend::Safe);
    download->addValidator(Net::SizeLimitValidator::of(Net::SizeLimitValidator::Kind::Logo));
    job->addNetAction(download);
    connect(job.get(), &NetJob::failed, this, [this, logo] { logoFailed(logo); });
    connect(job.get(), &NetJob::finished, this, [this, logo] { logoLoaded(logo); });
    entry.job = job;
    job->start();
}

void ListModel::lookupLogo(const QString& logo, const QString& url, const LogoCallback& callback)
{
    const auto it = m_logos.constFind(logo);
    if (it == m_logos.constEnd()) {
        requestLogo(logo, url);
        return;
    }
    if (!it->icon.isNull() && callback)
        callback(it->filePath);
}

void ListModel::logoFailed(QString logo)
{
    Logo& entry = m_logos[logo];
    entry.failed = true;
    entry.job.reset();
}

void ListModel::logoLoaded(QString logo)
{
    Logo& entry = m_logos[logo];
    entry.job.reset();
    // Read as a picture, so that a file that is none leaves the placeholder.
    const QPixmap picture(entry.filePath);
    entry.icon = picture.isNull() ? QIcon() : QIcon(picture);
    for (int row = 0; row < m_modpacks.size(); ++row) {
        if (m_modpacks.at(row).logoFileName == logo)
            Q_EMIT dataChanged(index(row), index(row), {Qt::DecorationRole});
    }
}

FilterModel::FilterModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    m_sortings.insert(tr("Sort by Plays"), ByPlays);
    m_sortings.insert(tr("Sort by Installs"), ByInstalls);
    m_sortings.insert(tr("Sort by Name"), ByName);
}

QString FilterModel::currentSortingCaption() const
{
    return ModPlatform::sortCaption(m_sortings, m_currentSorting);
}

void FilterModel::setSorting(Sorting sorting)
{
    m_currentSorting = sorting;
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
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const FTB::Modpack pack = sourceModel()->data(index, Qt::UserRole).value<FTB::Modpack>();
    return pack.name.contains(m_searchTerm, Qt::CaseInsensitive);
}

bool FilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const FTB::Modpack leftPack = sourceModel()->data(left, Qt::UserRole).value<FTB::Modpack>();
    const FTB::Modpack rightPack = sourceModel()->data(right, Qt::UserRole).value<FTB::Modpack>();
    switch (m_currentSorting) {
        case ByPlays:
            return leftPack.plays < rightPack.plays;
        case ByInstalls:
            return leftPack.installs < rightPack.installs;
        case ByName:
            // Strict, as a sort needs: equal names are not less than each other.
            return StringUtils::naturalCompare(leftPack.name, rightPack.name, Qt::CaseSensitive) > 0;
    }
    qWarning() << "Invalid sorting set!";
    return false;
}

}  // namespace Ftb
