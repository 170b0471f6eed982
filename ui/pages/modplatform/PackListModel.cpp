/*
 * Keeps the rows of one search and grows them page by page: searchFor starts a search,
 * performPaginatedSearch sends one request, and the callbacks append rows or end in
 * searchRequestFailed. m_searchState tells the view whether it may ask for another page, and an
 * answered page sets it before its rows go in. Each request takes a new number from
 * m_requestSerial, and a callback holding an older number does nothing, so a replaced search
 * cannot add rows. Logos take their own path: data asks requestLogo, logoLoaded stores the icon
 * and reports the rows that use it, and the view then reads data again.
 */
#include "PackListModel.h"

#include <QDebug>
#include <QPointer>
#include <QRegularExpression>

#include "ApiDownload.h"
#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "FileSystem.h"
#include "HttpMetaCache.h"
#include "MetaEntry.h"
#include "NetJob.h"
#include "SizeLimitValidator.h"
#include "StringUtils.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "modplatform/PackText.h"

namespace {

// A logo name keys a file below the cache's "logos" folder, so only a plain file name may pass.
bool plainLogoName(const QString& name)
{
    // Dots are compared as whole names only: "a..b" passes, while "../b" fails for its slash. The
    // backslash counts as well, since it separates folders on Windows.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\'));
}

}  // namespace

PackListModel::PackListModel(QObject* parent) : QAbstractListModel(parent)
{
}

// The running request only loses its reference; its callbacks check that the model still lives.
PackListModel::~PackListModel() = default;

int PackListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is one of the rows, and a row has no children.
    return parent.isValid() ? 0 : int(m_packs.size());
}

int PackListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

Qt::ItemFlags PackListModel::flags(const QModelIndex& index) const
{
    return QAbstractListModel::flags(index);
}

QVariant PackListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    // An invalid index has row -1, so the text then reads "INVALID INDEX -1". The upper bound
    // catches an index kept from before a reset emptied the list.
    if (!index.isValid() || row < 0 || row >= m_packs.size())
        return QStringLiteral("INVALID INDEX %1").arg(row);

    const ModPlatform::IndexedPack::Ptr& pack = m_packs.at(row);
    switch (role) {
        case Qt::DecorationRole: {
            if (m_logos.contains(pack->logoName))
                return m_logos.value(pack->logoName);
            // Asking for a logo changes no row; the answer comes back through logoLoaded.
            const_cast<PackListModel*>(this)->requestLogo(pack->logoName, pack->logoUrl);
            // Also what a failed logo keeps showing. Repainting costs no new download, because
            // requestLogo returns early for a name in flight or already failed.
            return QIcon::fromTheme(QStringLiteral("screenshot-placeholder"));
        }
        case Qt::ToolTipRole:
            // The platform's summary, shown as the row draws it: as written, not as rich text.
            return StringUtils::plainToolTip(ModPlatform::shortenedDescription(pack->description));
        case Qt::SizeHintRole:
            return QSize(0, 58);
        case Qt::UserRole:
            return QVariant::fromValue(pack);
        case Qt::UserRole + 1:
            return pack->name;
        case Qt::UserRole + 2:
            return pack->description;
        case Qt::UserRole + 3:
            return false;
        default:
            return {};
    }
}

bool PackListModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    const int row = index.row();
    // The role is ignored; what counts is that the value holds a pack pointer, since data
    // dereferences the stored entry.
    if (!index.isValid() || row < 0 || row >= m_packs.size() || !value.canConvert<ModPlatform::IndexedPack::Ptr>())
        return false;
    m_packs[row] = value.value<ModPlatform::IndexedPack::Ptr>();
    return true;
}

bool PackListModel::canFetchMore(const QModelIndex& parent) const
{
    // Idle, ResetPending and Done all keep the view from fetching. A lookup that starts from Idle
    // leaves the state there, so nothing is paged after its single row.
    return !parent.isValid() && m_searchState == MoreAvailable;
}

void PackListModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    // The offset leaves 0 only when a full page has come, so 0 means there is no page to continue
    // from. First pages go straight to performPaginatedSearch.
    if (m_nextOffset == 0) {
        qWarning() << "fetchMore with 0 offset is wrong...";
        return;
    }
    performPaginatedSearch();
}

Task::Ptr PackListModel::runningSearchJob() const
{
    // A job that has ended may still be referenced, so the pointer alone does not tell that a
    // request is running.
    return m_searchJob && m_searchJob->isRunning() ? m_searchJob : Task::Ptr();
}

void PackListModel::searchFor(const QString& term, int sortIndex, std::shared_ptr<ModFilterWidget::Filter> filter, bool filterChanged)
{
    // A sort choice the platform does not know leaves the current search and its rows untouched.
    if (!sorting(sortIndex))
        return;
    // The model starts with no term, which differs from an empty one.
    if (m_searched && term == m_searchTerm && term.isNull() == m_searchTerm.isNull() && sortIndex == m_sortIndex && !filterChanged) {
        searchAgain();
        return;
    }
    m_searched = true;
    m_searchTerm = term;
    m_sortIndex = sortIndex;
    // The filter is never compared with the last one; the caller's filterChanged alone decides
    // whether it counts as different.
    m_filter = std::move(filter);
    restartSearch();
}

void PackListModel::searchAgain()
{
    if (!m_failed || runningSearchJob())
        return;
    m_failed = false;
    // The offset moves on only with a page that came, so the failed page is asked for again.
    m_searchState = m_packs.isEmpty() ? Idle : MoreAvailable;
    // With 50 rows shown and the third page failed, the offset is still 50, so the same page is
    // requested and the 50 rows stay.
    performPaginatedSearch();
}

void PackListModel::restartSearch()
{
    m_failed = false;
    if (runningSearchJob()) {
        // Whatever the replaced request still reports, now or later, belongs to no search shown.
        m_searchState = ResetPending;
        ++m_requestSerial;
        Task::Ptr job = std::move(m_searchJob);
        // The local reference keeps the task alive until abort returns. An abort callback that
        // runs inside this call is dropped, because the serial has already moved on.
        job->abort();
        // As after a failure while a reset waits: the new search runs as a text search.
        searchRequestFailed(QStringLiteral("Aborted"), 0);
        return;
    }
    beginResetModel();
    m_packs.clear();
    endResetModel();
    m_nextOffset = 0;
    m_searchState = Idle;
    performPaginatedSearch();
}

void PackListModel::performPaginatedSearch()
{
    // One request at a time: a view that asks again while a page loads gets that page once.
    if (runningSearchJob())
        return;

    // The callbacks carry this number and compare it through current(). If request 7 is replaced,
    // restartSearch moves the serial to 8 and the new request gets 9, so a late answer to 7 is
    // ignored.
    const quint64 request = ++m_requestSerial;
    QPointer<PackListModel> self(this);
    const auto onAbort = [self, request] {
        if (!self || !self->current(request))
            return;
        qCritical() << "Search task aborted by an unknown reason!";
        self->searchRequestFailed(QStringLiteral("Aborted"), 0);
    };

    // A pending reset skips the lookup. Otherwise a term whose project does not exist would be
    // looked up again after its 404 instead of being searched as text.
    if (m_searchState != ResetPending) {
        if (const auto id = lookupId(m_searchTerm)) {
            auto pack = std::make_shared<ModPlatform::IndexedPack>();
            pack->addonId = *id;
            ResourceAPI::Callback<ModPlatform::IndexedPack::Ptr> callbacks;
            callbacks.on_succeed = [self, request](ModPlatform::IndexedPack::Ptr& found) {
                if (self && self->current(request))
                    self->searchRequestForOneSucceeded(found);
            };
            callbacks.on_fail = [self, request](const QString& reason, int code) {
                if (!self || !self->current(request))
                    return;
                // No such project: marking the reset first makes searchRequestFailed clear the
                // list and search for the same term as text, without a message.
                if (code == 404)
                    self->m_searchState = ResetPending;
                self->searchRequestFailed(reason, code);
            };
            callbacks.on_abort = onAbort;
            ResourceAPI::ProjectInfoArgs args{pack};
            if (Task::Ptr job = api().getProjectInfo(std::move(args), std::move(callbacks), false)) {
                // Stored before start, because a callback that runs during start resets
                // m_searchJob, and assigning afterwards would bring the ended job back.
                m_searchJob = job;
                job->start();
            }
            return;
        }
    }

    ResourceAPI::SearchArgs args;
    args.type = ModPlatform::ResourceType::Modpack;
    args.offset = m_nextOffset;
    args.search = m_searchTerm;
    args.sorting = sorting(m_sortIndex);
    if (m_filter) {
        args.loaders = m_filter->loaders;
        args.versions = m_filter->versions;
        args.categoryIds = m_filter->categoryIds;
        args.openSource = m_filter->openSource;
    }
    ResourceAPI::Callback<QList<ModPlatform::IndexedPack::Ptr>> callbacks;
    callbacks.on_succeed = [self, request](QList<ModPlatform::IndexedPack::Ptr>& packs) {
        if (self && self->current(request))
            self->searchRequestFinished(packs);
    };
    callbacks.on_fail = [self, request](const QString& reason, int code) {
        if (self && self->current(request))
            self->searchRequestFailed(reason, code);
    };
    callbacks.on_abort = onAbort;
    if (Task::Ptr job = api().searchProjects(std::move(args), std::move(callbacks))) {
        m_searchJob = job;
        job->start();
    }
}

void PackListModel::searchRequestFinished(QList<ModPlatform::IndexedPack::Ptr>& packs)
{
    // Dropped before rows are inserted: a view may ask for the next page in response, and a job
    // still counted as running would make performPaginatedSearch refuse.
    m_searchJob.reset();
    // A full page means there may be more. With exactly 50 hits the offset goes 0, 25, 50, and the
    // third answer is empty and sets Done.
    if (packs.size() >= kPageSize) {
        m_nextOffset += kPageSize;
        m_searchState = MoreAvailable;
    } else {
        m_searchState = Done;
    }
    // beginInsertRows needs a last row no smaller than the first, which an empty page cannot give.
    if (packs.isEmpty())
        return;
    const int first = int(m_packs.size());
    // The range is inclusive: 25 rows shown and 10 new ones give rows 25 to 34.
    beginInsertRows(QModelIndex(), first, first + int(packs.size()) - 1);
    m_packs.append(packs);
    endInsertRows();
}

void PackListModel::searchRequestForOneSucceeded(ModPlatform::IndexedPack::Ptr pack)
{
    m_searchJob.reset();
    const int row = int(m_packs.size());
    beginInsertRows(QModelIndex(), row, row);
    m_packs.append(pack);
    endInsertRows();
}

void PackListModel::showFailure(const QString& reason, int code) const
{
    QString text;
    if (code == -1) {
        text = tr("A network error occurred. Could not load modpacks.");
    } else if (code == 401 || code == 403) {
        // The reason is filled in last, so a percent sequence in the server's text is not taken
        // for a placeholder.
        text = tr("The mod provider rejected the request (HTTP %1).\nYour API key is likely missing or invalid — check it in Settings ▸ "
                  "APIs.\n\nServer response: %2")
                   .arg(code)
                   .arg(reason.isEmpty() ? tr("(empty)") : reason);
    } else if (code == 409) {
        text = QStringLiteral("%1 %2").arg(ownerName(), tr("API version too old!\nPlease update %1!").arg(BuildConfig.displayName));
    } else {
        // Other codes open no box, among them the 0 passed for aborts and the 404 of a lookup.
        return;
    }
    QMessageBox* box = CustomMessageBox::selectable(nullptr, tr("Error"), text, QMessageBox::Critical, QMessageBox::Ok);
    DialogRunner::exec(box);
    // The box has no parent to delete it. After the dialog closes only this local pointer is used,
    // no member, as the model may be gone by then.
    box->deleteLater();
}

void PackListModel::searchRequestFailed(const QString& reason, int code)
{
    // The message can keep a dialog open while the rest of the program goes on, so the model may
    // be destroyed before showFailure returns.
    QPointer<PackListModel> self(this);
    showFailure(reason, code);
    if (!self)
        return;
    m_searchJob.reset();
    if (m_searchState == ResetPending) {
        beginResetModel();
        m_packs.clear();
        endResetModel();
        m_nextOffset = 0;
        performPaginatedSearch();
        return;
    }
    // Done stops the view from repeating the failed request on each scroll; m_failed is what lets
    // searchAgain through. Both are set before the signal, so a slot may call searchAgain
    // directly.
    m_searchState = Done;
    m_failed = true;
    Q_EMIT searchFailed(reason);
}

QString PackListModel::logoPath(const QString& logo) const
{
    auto* services = Tarvel::services();
    if (!services || !services->metacache())
        return {};
    const MetaEntry::Ptr entry = services->metacache()->resolveEntry(cacheBase(), QStringLiteral("logos/") + logo);
    return entry->getFullPath();
}

void PackListModel::requestLogo(const QString& logo, const QString& url)
{
    if (m_logosInFlight.contains(logo) || m_logoFailures.contains(logo))
        return;
    auto* services = Tarvel::services();
    if (url.isEmpty() || !plainLogoName(logo) || !services || !services->metacache()) {
        // A logo that cannot be requested is noted as failed, so later paints stop at the first
        // check.
        m_logoFailures.append(logo);
        return;
    }
    const MetaEntry::Ptr entry = services->metacache()->resolveEntry(cacheBase(), QStringLiteral("logos/") + logo);
    auto job = makeShared<NetJob>(logoJobName(logo), services->network());
    job->setAskRetry(false);
    auto download = Net::ApiDownload::makeCached(QUrl(url), entry, Net::Resend::Safe);
    download->addValidator(Net::SizeLimitValidator::of(Net::SizeLimitValidator::Kind::Logo));
    job->addNetAction(download);
    const QString path = entry->getFullPath();
    // The job holds itself until it ends; the handlers stop with the model.
    auto holder = std::make_shared<Task::Ptr>(job);
    // The connection owns the lambda, the lambda owns the holder and the holder owns the job.
    // Clearing the holder breaks that circle; without it the job would not be freed while the
    // model lives.
    connect(job.get(), &Task::succeeded, this, [this, logo, path, holder] {
        holder->reset();
        logoLoaded(logo, QIcon(path));
    });
    connect(job.get(), &Task::failed, this, [this, logo, holder] {
        holder->reset();
        logoFailed(logo);
    });
    connect(job.get(), &Task::aborted, this, [this, logo, holder] {
        holder->reset();
        logoFailed(logo);
    });
    // Noted before start: if the job ended during start, the name would be removed first and then
    // added, and would count as in flight from then on.
    m_logosInFlight.append(logo);
    job->start();
}

void PackListModel::logoLoaded(const QString& logo, const QIcon& out)
{
    m_logosInFlight.removeAll(logo);
    m_logos.insert(logo, out);
    for (int row = 0; row < m_packs.size(); ++row) {
        // Several packs may share one logo name, so the loop goes on after the first match.
        if (m_packs.at(row)->logoName == logo)
            Q_EMIT dataChanged(index(row), index(row), {Qt::DecorationRole});
    }
}

void PackListModel::logoFailed(const QString& logo)
{
    // Names are never taken off this list, so a failed logo is not tried again by this model.
    m_logoFailures.append(logo);
    m_logosInFlight.removeAll(logo);
}

void PackListModel::fetchLogo(const QString& logoName, const QString& logoUrl, std::function<void(QString)> callback)
{
    if (m_logos.contains(logoName)) {
        if (callback)
            callback(logoPath(logoName));
        return;
    }
    // The callback is not kept for later; a caller that wants the path has to ask again once the
    // logo is loaded.
    requestLogo(logoName, logoUrl);
}
