/*
 * Loads the FTB pack list into a Qt list model and sorts and filters it through a proxy. request()
 * starts one job with the list alone; listArrived adds a request per pack to that running job, and
 * packArrived turns each answer into a row and then retunes how many requests run at once. m_job
 * marks the current load: answers and endings of any other job are ignored, and an empty m_job
 * means nothing is loading. Logos take a separate path, asked for when a view wants a decoration,
 * with a job of their own and a repaint once they end.
 */
#include "FtbListModel.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QUrl>
#include <algorithm>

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

// The place inside the "FTBPacks" cache: "skypack2.png" gives "logos/skypack2.png".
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
    // The list is flat: only the invalid root index has rows, and a row has no children.
    return parent.isValid() ? 0 : int(m_modpacks.size());
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    // An invalid index has row -1, so the test comes before at(), which must not be given a row
    // out of range.
    if (!index.isValid() || row < 0 || row >= m_modpacks.size())
        return QStringLiteral("INVALID INDEX %1").arg(row);
    const FTB::Modpack& pack = m_modpacks.at(row);
    switch (role) {
        case Qt::DisplayRole:
            return pack.name;
        case Qt::ToolTipRole:
            return StringUtils::plainToolTip(pack.synopsis);  // the service's own words
        case Qt::UserRole:
            // Hands out the whole record; FilterModel reads names and counts through this role.
            return QVariant::fromValue(pack);
        case Qt::DecorationRole: {
            const QIcon placeholder = QIcon::fromTheme(QStringLiteral("screenshot-placeholder"));
            const auto it = m_logos.constFind(pack.logoFileName);
            // An entry exists from the first request on, so a null icon means still loading or
            // without a usable picture. Either way the placeholder is shown and no new download
            // starts.
            if (it != m_logos.constEnd())
                return it->icon.isNull() ? placeholder : it->icon;
            // data() is const, but painting a row is what sets off its logo's download, which
            // changes m_logos.
            auto* self = const_cast<ListModel*>(this);
            for (const FTB::Art& art : pack.art) {
                // Only the first square art counts: requestLogo makes an entry even for an address
                // it refuses, so a second call for the same name returns at once.
                if (art.type == QStringLiteral("square"))
                    self->requestLogo(pack.logoFileName, art.url);
            }
            return placeholder;
        }
        default:
            return {};
    }
}

// Call it only once m_job is the job the request will belong to, since that pointer is captured
// here and compared when the answer comes.
Net::NetRequest::Ptr ListModel::makeRequest(const QString& address, std::function<void(QByteArray body)> onBody)
{
    auto [download, response] = Net::Download::makeByteArray(QUrl(address), Net::Resend::Safe);
    download->addValidator(new Net::SizeLimitValidator(kAnswerLimit, tr("The answer of the FTB modpacks service is too large.")));
    // Answers of a job that is no longer the running one are stale and dropped.
    NetJob* job = m_job.get();
    connect(download.get(), &Task::succeeded, this, [this, job, onBody, response = response] {
        // Takes the bytes out of the shared response first, so that they are not held there as
        // well, even when the answer turns out to be stale.
        QByteArray body = std::exchange(*response, QByteArray());
        if (m_job.get() == job && !m_aborted)
            onBody(std::move(body));
    });
    return download;
}

// Rows and flags start afresh, but m_logos is kept, so logos already tried are not fetched again.
void ListModel::request()
{
    m_aborted = false;
    m_failed = false;
    m_listArrived = false;
    m_largestPack = 0;
    beginResetModel();
    m_modpacks.clear();
    m_rowPositions.clear();
    endResetModel();

    auto* services = Tarvel::services();
    const QString base = services ? services->ftbApiBaseUrl() : QString();
    // The list, then its first pack, alone: nothing tells yet how large a pack's answer is.
    auto job = makeShared<NetJob>(QStringLiteral("Ftb::Request"), services ? services->network() : nullptr);
    // Read before the next line lowers it to 1; askForPacksAtOnce later uses it as the upper end.
    m_packsAtOnce = job->maxConcurrent();
    job->setMaxConcurrent(1);
    job->setAskRetry(false);
    job->setTooLargeReason(tr("The FTB pack list is too large: it names more packs, or larger ones, than can be held."));
    // Has to precede makeRequest, which ties the answer to the job found in m_job.
    m_job = job;
    job->addNetAction(makeRequest(base + QStringLiteral("/modpack/all"), [this](QByteArray body) { listArrived(std::move(body)); }));
    // The lambdas capture a plain pointer: a shared one would make the job hold itself through its
    // own connections. It is only compared, never followed.
    NetJob* raw = job.get();
    connect(raw, &NetJob::failed, this, [this, raw](QString reason) {
        if (m_job.get() == raw)
            jobFailed(reason);
    });
    connect(raw, &NetJob::succeeded, this, [this, raw] {
        if (m_job.get() == raw)
            m_job.reset();
    });
    job->start();
}

void ListModel::abortLoading()
{
    if (!m_job)
        return;
    // The result is kept because a job may refuse to stop. Dropping m_job then still makes its
    // later answers stale.
    m_aborted = m_job->abort();
    m_job.reset();
}

void ListModel::listArrived(QByteArray body)
{
    // Set even when the list turns out unreadable: from here on jobFailed stays silent unless the
    // job went past its bound, so the parse failure below is not reported twice.
    m_listArrived = true;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning() << "Error while parsing JSON response from FTB at " << parseError.offset << " reason: " << parseError.errorString();
        // The log gets at most the first 64 KiB of the answer.
        qWarning() << body.left(64 * 1024);
        m_failed = true;
        Q_EMIT listFailed(tr("The FTB pack list could not be read: %1").arg(parseError.errorString()));
        return;
    }
    // Frees the list's bytes before the pack requests are made; the parsed document no longer
    // needs them.
    body = QByteArray();
    const QString base = Tarvel::services() ? Tarvel::services()->ftbApiBaseUrl() : QString();
    // A missing or mistyped "packs" gives an empty array, so the load ends with no rows and no
    // failure.
    const QJsonArray packs = document.object().value(QStringLiteral("packs")).toArray();
    for (int position = 0; position < packs.size(); ++position) {
        const int id = packs.at(position).toInt();
        // The position travels with the request, as the answers may come in another order than
        // they were asked for.
        auto pack = makeRequest(base + QStringLiteral("/modpack/%1").arg(id),
                                [this, position](QByteArray answer) { packArrived(std::move(answer), position); });
        connect(pack.get(), &Task::failed, this, [id](QString reason) { qWarning() << "Could not load FTB pack" << id << ":" << reason; });
        // Past the job's count the list fails as too large, with nothing of it asked for.
        if (!m_job->addNetAction(pack))
            break;
    }
}

void ListModel::packArrived(QByteArray body, int position)
{
    // Measured before the body is moved away. insertPack runs before the retuning, so that the
    // room left already counts the new row.
    m_largestPack = qMax(m_largestPack, qint64(body.size()));
    insertPack(std::move(body), position);
    askForPacksAtOnce();
}

// Run after each pack, so the number of requests can rise or fall as the room shrinks and larger
// answers turn up.
void ListModel::askForPacksAtOnce()
{
    // Also keeps the division below from dividing by zero when only empty answers have come.
    if (!m_job || m_largestPack <= 0)
        return;
    // A pack costs its answer while it arrives and its row, twice that, once kept.
    const Net::SharedSizeLimit& bound = m_job->heldAnswers();
    const qint64 room = bound.limit() - bound.held();
    // One part for the arriving answer and two for the row make three. With 60 MiB of room and a
    // largest pack of 2 MiB, 60 / 6 allows 10 at once, cut to m_packsAtOnce if that is less; with
    // 5 MiB of room the result is 0 and is raised to 1, so loading goes on.
    const qint64 fitting = room / (3 * m_largestPack);
    m_job->setMaxConcurrent(int(std::clamp<qint64>(fitting, 1, m_packsAtOnce)));
}

void ListModel::insertPack(QByteArray body, int position)
{
    // One broken pack costs only its own row: the packs after it are still asked for.
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning() << "Error while parsing JSON response from FTB at " << parseError.offset << " reason: " << parseError.errorString();
        qWarning() << body.left(64 * 1024);
        return;
    }
    FTB::Modpack pack;
    try {
        // A document that is no object throws as a bad key does, and both are caught below.
        QJsonObject object = Json::requireObject(document, QStringLiteral("Document"));
        FTB::loadModpack(pack, object);
    } catch (const Json::JsonException& e) {
        qDebug() << QString::fromUtf8(body.left(64 * 1024));
        qWarning() << "Error while reading pack manifest from FTB: " << e.cause();
        return;
    }
    if (pack.versions.isEmpty()) {
        qWarning() << "FTB Pack " << pack.id << " ignored. reason: lacking any versions";
        return;
    }
    // The row holds the answer's texts, as characters twice its bytes: together the rows stay under
    // the job's bound.
    if (!m_job->heldAnswers().keep(2 * qint64(body.size())))
        return;
    // Packs arrive in any order: each row takes its place in the list's order.
    const int row = int(std::upper_bound(m_rowPositions.cbegin(), m_rowPositions.cend(), position) - m_rowPositions.cbegin());
    beginInsertRows(QModelIndex(), row, row);
    // Both lists are changed at the same row between begin and end, as they are read side by side
    // by row number.
    m_modpacks.insert(row, std::move(pack));
    m_rowPositions.insert(row, position);
    endInsertRows();
}

void ListModel::jobFailed(const QString& reason)
{
    // Asked before the reset, which may destroy the job.
    const bool tooLarge = m_job->failedAsTooLarge();
    m_job.reset();
    // A pack that could not be fetched costs only its row; the list fails when it did not come or
    // went past what the job holds, and says so once.
    if (m_listArrived && !tooLarge)
        return;
    m_failed = true;
    Q_EMIT listFailed(reason);
}

void ListModel::requestLogo(const QString& logo, const QString& url)
{
    // One try per name: the entry made below stays even after a failure, so nothing is asked for
    // twice.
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
    // The entry keeps the job alive, and is filled before the start so that an early end finds
    // everything in place.
    entry.job = job;
    job->start();
}

// While a logo is still loading, or after it failed, nothing happens and the callback is not kept;
// ask again after dataChanged.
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

// Does not look at the failed mark: whether the cached file reads as a picture decides. The name
// is taken by value because dropping the job can destroy the lambda it came from, and the loop
// below still needs it.
void ListModel::logoLoaded(QString logo)
{
    Logo& entry = m_logos[logo];
    entry.job.reset();
    // Read as a picture, so that a file that is none leaves the placeholder.
    const QPixmap picture(entry.filePath);
    entry.icon = picture.isNull() ? QIcon() : QIcon(picture);
    // Several packs may share a logo name, and rows may have been replaced since the request, so
    // all present rows are searched.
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
    // Sorts and filters all rows again, as the proxy cannot notice a change of its own members.
    invalidate();
}

void FilterModel::setSearchTerm(const QString& term)
{
    m_searchTerm = term;
    invalidate();
}

bool FilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // Skips copying a whole pack per row when there is nothing to search for.
    if (m_searchTerm.isEmpty())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const FTB::Modpack pack = sourceModel()->data(index, Qt::UserRole).value<FTB::Modpack>();
    return pack.name.contains(m_searchTerm, Qt::CaseInsensitive);
}

// Written for a descending view: 500 plays are less than 900, so the 900 come first. Names are
// compared the other way round, so that the same view lists them from A to Z.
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
    // Reached only with a value outside the enum; all rows then count as equal.
    qWarning() << "Invalid sorting set!";
    return false;
}

}  // namespace Ftb
