#include "ResourceModel.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QMessageBox>
#include <QPixmapCache>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "Download.h"
#include "FileSystem.h"
#include "HttpMetaCache.h"
#include "NetJob.h"
#include "SizeLimitValidator.h"
#include "StringUtils.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "modplatform/PackText.h"
#include "settings/SettingsObject.h"

namespace ResourceDownload {

namespace {

constexpr int kPageSize = 25;
constexpr int kAnnounceIntervalMs = 25;

// A critical box without parent that does not wait: the caller goes on, and the box deletes itself.
void showError(const QString& text)
{
    QMessageBox* box = CustomMessageBox::selectable(nullptr, ResourceModel::tr("Error"), text, QMessageBox::Critical);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    DialogRunner::open(box);
}

// A logo file read by content into an image: the cache file has no suffix, and an icon made from
// the path would look its type up in the MIME database. An image with alpha is brought to the
// format a pixmap keeps it in, so making the pixmap later neither converts nor copies it. Safe on
// any thread.
QImage logoImage(const QString& path)
{
    QImage image(path);
    if (image.hasAlphaChannel() && image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

// A fetched logo as a pixmap within 64 by 64.
QPixmap logoPixmap(QImage image)
{
    if (image.isNull())
        return {};
    const QIcon icon(QPixmap::fromImage(std::move(image)));
    return icon.pixmap(icon.actualSize(QSize(64, 64)));
}

}  // namespace

ResourceModel::ResourceModel(ResourceAPI* api) : m_api(api), m_info_job(new ConcurrentTask(QString(), 6))
{
    // Rows are put in place by subclasses too; every change of them is announced by one of these.
    const auto rowsChanged = [this] { m_rows_by_logo_valid = false; };
    connect(this, &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(this, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    connect(this, &QAbstractItemModel::rowsMoved, this, rowsChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, rowsChanged);
    m_announce_timer.setSingleShot(true);
    connect(&m_announce_timer, &QTimer::timeout, this, &ResourceModel::announceArrivedLogos);
    if (auto* services = Tarvel::services()) {
        if (auto settings = services->settings()) {
            const int limit = settings->get(QStringLiteral("NumberOfConcurrentDownloads")).toInt();
            if (limit > 0)
                m_info_job->setMaxConcurrent(limit);
        }
    }
}

ResourceModel::~ResourceModel() = default;

Task::Ptr ResourceModel::holdingTheApi(Task::Ptr job) const
{
    // A connection's functor lives as long as the connection, which ends with its sender.
    if (job)
        connect(job.get(), &QObject::destroyed, [api = m_api] {});
    return job;
}

int ResourceModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_packs.size());
}

int ResourceModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

Qt::ItemFlags ResourceModel::flags(const QModelIndex& index) const
{
    return QAbstractListModel::flags(index);
}

QHash<int, QByteArray> ResourceModel::roleNames() const
{
    return {{Qt::DecorationRole, "decoration"}, {Qt::ToolTipRole, "toolTip"},      {Qt::SizeHintRole, "sizeHint"}, {Qt::UserRole, "pack"},
            {Qt::UserRole + 1, "title"},        {Qt::UserRole + 2, "description"}, {Qt::UserRole + 3, "installed"}};
}

QVariant ResourceModel::data(const QModelIndex& index, int role) const
{
    const int row = index.isValid() ? index.row() : -1;
    if (row < 0 || row >= m_packs.size())
        return QStringLiteral("INVALID INDEX %1").arg(row);
    const ModPlatform::IndexedPack::Ptr& pack = m_packs.at(row);
    switch (role) {
        case Qt::ToolTipRole:
            // The platform's summary, shown as the row draws it: as written, not as rich text.
            return StringUtils::plainToolTip(ModPlatform::shortenedDescription(pack->description));
        case Qt::DecorationRole: {
            if (!Tarvel::services())
                return {};
            if (auto icon = const_cast<ResourceModel*>(this)->getIcon(index, QUrl(pack->logoUrl)))
                return *icon;
            return QIcon::fromTheme(QStringLiteral("screenshot-placeholder"));
        }
        case Qt::CheckStateRole: {
            if (!pack->versionsLoaded)
                return Qt::Unchecked;
            for (const auto& version : pack->versions)
                if (version.selected)
                    return Qt::Checked;
            return Qt::Unchecked;
        }
        case Qt::SizeHintRole:
            return QSize(0, 58);
        case Qt::UserRole:
            return QVariant::fromValue(pack);
        case Qt::UserRole + 1:
            return pack->name;
        case Qt::UserRole + 2:
            return pack->description;
        case Qt::UserRole + 3:
            return isPackInstalled(pack);
        default:
            return {};
    }
}

bool ResourceModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    const int row = index.isValid() ? index.row() : -1;
    if (row < 0 || row >= m_packs.size())
        return false;
    m_packs[row] = value.value<ModPlatform::IndexedPack::Ptr>();
    m_rows_by_logo_valid = false;
    Q_EMIT dataChanged(index, index);
    return true;
}

bool ResourceModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_search_state == SearchState::CanFetchMore;
}

void ResourceModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || m_search_state == SearchState::Finished)
        return;
    search();
}

std::optional<ResourceAPI::SortingMethod> ResourceModel::getCurrentSortingMethodByIndex() const
{
    for (const auto& method : m_api->getSortingMethods())
        if (method.index == m_sort_index)
            return method;
    return std::nullopt;
}

void ResourceModel::clearRows()
{
    beginResetModel();
    m_packs.clear();
    endResetModel();
    m_next_search_offset = 0;
    ++m_search_generation;
}

void ResourceModel::search()
{
    if (searching())
        return;
    m_search_waiting = true;
    const int generation = m_search_generation;
    QPointer<ResourceModel> self(this);
    prepareSearch([self, generation] {
        if (!self || generation != self->m_search_generation || !self->m_search_waiting)
            return;
        self->m_search_waiting = false;
        self->startSearch();
    });
}

void ResourceModel::startSearch()
{
    QPointer<ResourceModel> self(this);
    if (m_search_state != SearchState::ResetRequested && m_search_term.startsWith(QLatin1Char('#')) && m_search_term.size() > 1 &&
        m_search_term != m_text_fallback_term) {
        auto pack = std::make_shared<ModPlatform::IndexedPack>();
        pack->addonId = m_search_term.mid(1);
        ResourceAPI::Callback<ModPlatform::IndexedPack::Ptr> callbacks;
        callbacks.on_succeed = [self](ModPlatform::IndexedPack::Ptr& found) {
            if (!self)
                return;
            self->m_search_state = SearchState::Finished;
            const int row = self->rowCount();
            self->beginInsertRows({}, row, row);
            self->m_packs.append(found);
            self->endInsertRows();
            Q_EMIT self->searchFinished();
        };
        callbacks.on_fail = [self, term = m_search_term](const QString& reason, int code) {
            if (!self)
                return;
            if (code == 404) {
                self->m_search_state = SearchState::ResetRequested;
                self->m_text_fallback_term = term;
            }
            self->searchRequestFailed(reason, code);
        };
        callbacks.on_abort = [self] {
            if (self)
                self->searchRequestAborted();
        };
        if (auto job = holdingTheApi(m_api->getProjectInfo({pack}, std::move(callbacks), false))) {
            m_search_job = job;
            job->start();
        }
        return;
    }

    ResourceAPI::Callback<QList<ModPlatform::IndexedPack::Ptr>> callbacks;
    callbacks.on_succeed = [self](QList<ModPlatform::IndexedPack::Ptr>& received) {
        if (!self)
            return;
        QList<ModPlatform::IndexedPack::Ptr> taken;
        for (ModPlatform::IndexedPack::Ptr pack : received) {
            for (const auto& chosen : self->m_selected) {
                const auto& chosenPack = chosen->getPack();
                if (chosenPack->provider == pack->provider && ModPlatform::sameId(chosenPack->addonId, pack->addonId)) {
                    pack = chosenPack;
                    break;
                }
            }
            if (self->checkFilters(pack))
                taken.append(pack);
        }
        if (received.size() >= kPageSize) {
            self->m_next_search_offset += kPageSize;
            self->m_search_state = SearchState::CanFetchMore;
        } else {
            self->m_search_state = SearchState::Finished;
        }
        if (!taken.isEmpty()) {
            const int row = self->rowCount();
            self->beginInsertRows({}, row, row + int(taken.size()) - 1);
            self->m_packs.append(taken);
            self->endInsertRows();
        }
        Q_EMIT self->searchFinished();
    };
    callbacks.on_fail = [self](const QString& reason, int code) {
        if (self)
            self->searchRequestFailed(reason, code);
    };
    callbacks.on_abort = [self] {
        if (self)
            self->searchRequestAborted();
    };
    if (auto job = holdingTheApi(m_api->searchProjects(createSearchArguments(), std::move(callbacks)))) {
        m_search_job = job;
        job->start();
    }
}

void ResourceModel::searchRequestFailed(const QString& reason, int code)
{
    if (code == 401 || code == 403) {
        showError(tr("The mod provider rejected the request (HTTP %1).\nYour API key is likely missing or invalid — check it in "
                     "Settings ▸ APIs.\n\nServer response: %2")
                      .arg(code)
                      .arg(reason.isEmpty() ? QStringLiteral("(empty)") : reason));
    } else if (code == 409) {
        showError(tr("API version too old!\nPlease update %1!").arg(BuildConfig.displayName));
    } else if (code != 404) {
        showError(tr("A network error occurred. Could not load mods."));
    }
    if (m_search_state == SearchState::ResetRequested) {
        clearRows();
        m_search_job.reset();
        search();
        return;
    }
    m_search_state = SearchState::Finished;
    Q_EMIT searchFinished();
}

void ResourceModel::searchRequestAborted()
{
    if (m_search_state != SearchState::ResetRequested)
        qCritical() << "Search task in" << debugName() << "aborted by an unknown reason!";
    clearRows();
    m_search_job.reset();
    search();
}

void ResourceModel::refresh()
{
    if (m_info_job->isRunning())
        m_info_job->abort();
    if (m_search_job && m_search_job->isRunning()) {
        m_search_state = SearchState::ResetRequested;
        m_search_job->abort();
        return;
    }
    // Also when only the info job ran: the rows go and the term is searched again at once.
    m_search_waiting = false;
    clearRows();
    m_search_state = SearchState::None;
    search();
}

void ResourceModel::runInfoJob(Task::Ptr task)
{
    if (!m_info_job->isRunning())
        m_info_job->clear();
    m_info_job->addTask(task);
    if (!m_info_job->isRunning())
        m_info_job->start();
}

void ResourceModel::loadEntry(const QModelIndex& entry)
{
    const ModPlatform::IndexedPack::Ptr pack = m_packs.value(entry.row());
    if (!pack)
        return;
    if (!m_info_job->isRunning())
        m_info_job->clear();
    QPointer<ResourceModel> self(this);
    const int row = entry.row();

    if (!pack->versionsLoaded) {
        ResourceAPI::Callback<QList<ModPlatform::IndexedVersion>> callbacks;
        const QVariant id = pack->addonId;
        callbacks.on_succeed = [self, row, id](QList<ModPlatform::IndexedVersion>& versions) {
            if (!self)
                return;
            auto current = self->m_packs.value(row);
            if (!current || !ModPlatform::sameId(current->addonId, id))
                return;
            current->versions = versions;
            current->versionsLoaded = true;
            const QModelIndex at = self->index(row, 0);
            if (self->setData(at, QVariant::fromValue(current), Qt::UserRole))
                Q_EMIT self->versionListUpdated(at);
            else
                qWarning() << "Failed to cache resource versions!";
        };
        callbacks.on_fail = [self](const QString& reason, int) {
            // Dies with its model: a late failure of a closed page shows nothing.
            if (self)
                showError(tr("A network error occurred. Could not load project versions: %1").arg(reason));
        };
        if (auto job = holdingTheApi(m_api->getProjectVersions(createVersionsArguments(entry), std::move(callbacks))))
            runInfoJob(job);
    }

    if (!pack->extraDataLoaded) {
        ResourceAPI::Callback<ModPlatform::IndexedPack::Ptr> callbacks;
        const QVariant id = pack->addonId;
        callbacks.on_succeed = [self, row, id](ModPlatform::IndexedPack::Ptr& delivered) {
            if (!self)
                return;
            auto current = self->m_packs.value(row);
            if (!current || !ModPlatform::sameId(current->addonId, id))
                return;
            // The versions already fetched for this row stay with it.
            if (current->versionsLoaded && !delivered->versionsLoaded) {
                delivered->versions = current->versions;
                delivered->versionsLoaded = true;
            }
            const QModelIndex at = self->index(row, 0);
            if (self->setData(at, QVariant::fromValue(delivered), Qt::UserRole))
                Q_EMIT self->projectInfoUpdated(at);
            else
                qWarning() << "Failed to cache resource info!";
        };
        callbacks.on_fail = [self](const QString& reason, int) {
            if (self)
                showError(tr("A network error occurred. Could not load project info: %1").arg(reason));
        };
        callbacks.on_abort = [self] {
            if (self)
                qCritical() << "The request was aborted for an unknown reason";
        };
        if (auto job = holdingTheApi(m_api->getProjectInfo(createInfoArguments(entry), std::move(callbacks), true)))
            runInfoJob(job);
    }
}

std::optional<QIcon> ResourceModel::getIcon(const QModelIndex& index, const QUrl& url)
{
    const QString key = url.toString();
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return QIcon(pixmap);
    if (const auto file = m_icon_files.constFind(url); file != m_icon_files.cend()) {
        const QPixmap loaded = logoPixmap(logoImage(*file));
        if (!loaded.isNull()) {
            QPixmapCache::insert(key, loaded);
            return QIcon(loaded);
        }
        m_icon_files.erase(file);
    }
    // Logos come from anywhere a project names: only plain web downloads, never through the API
    // header proxy, which would hand the platform's key to whatever host the address names.
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        return std::nullopt;
    if (m_failed_icons.contains(url))
        return std::nullopt;
    auto* services = Tarvel::services();
    if (!services || !services->metacache())
        return std::nullopt;
    auto& texts = m_icon_texts[url];
    texts.insert(key);
    if (const auto pack = index.isValid() ? m_packs.value(index.row()) : nullptr)
        texts.insert(pack->logoUrl);
    if (m_icons_in_flight.contains(url))
        return std::nullopt;

    const QString hash = QString::fromLatin1(QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha1).toHex());
    MetaEntry::Ptr entry = services->metacache()->resolveEntry(metaEntryBase(), QStringLiteral("logos/%1").arg(hash));
    if (!entry) {
        m_icon_texts.remove(url);
        return std::nullopt;
    }
    if (!m_icon_job) {
        m_icon_job.reset(new NetJob(QStringLiteral("IconJob"), services->network()));
        m_icon_job->setAskRetry(false);
        // A finished run forgets its downloads, so a later run neither holds nor retries them and
        // does not fail for an earlier logo.
        connect(m_icon_job.get(), &Task::finished, this, [this] { m_icon_job->clear(); });
    }
    auto download = Net::Download::makeCached(url, entry, Net::Resend::Safe);
    download->addValidator(Net::SizeLimitValidator::of(Net::SizeLimitValidator::Kind::Logo));
    const QString path = FS::PathCombine(entry->getBasePath(), entry->getRelativeFilePath());
    m_icons_in_flight.insert(url);
    // Each download has its own handlers, so a failure marks only its own address. The rows are
    // found again by their address's text when the logo arrives, since rows may have moved meanwhile.
    connect(download.get(), &Task::succeeded, this, [this, url, path] {
        // Decoded on the pool: a page of logos arriving together would otherwise stall scrolling.
        // The address stays in flight until the image is in, so it is not fetched twice.
        // The image is taken out of the future, so that it is not shared when it becomes a pixmap.
        QtConcurrent::run([path] { return logoImage(path); }).then(this, [this, url, path](QFuture<QImage> decoded) {
            logoDecoded(url, path, decoded.takeResult());
        });
    });
    // The rows' texts are kept: the job's retry round may still bring the logo.
    connect(download.get(), &Task::failed, this, [this, url] {
        m_icons_in_flight.remove(url);
        m_failed_icons.insert(url);
    });
    connect(download.get(), &Task::aborted, this, [this, url] {
        m_icons_in_flight.remove(url);
        m_icon_texts.remove(url);
    });
    m_icon_job->addNetAction(download);
    if (!m_icon_job->isRunning())
        QMetaObject::invokeMethod(m_icon_job.get(), &Task::start);
    return std::nullopt;
}

void ResourceModel::logoDecoded(const QUrl& url, const QString& path, QImage image)
{
    const QPixmap loaded = logoPixmap(std::move(image));
    m_icons_in_flight.remove(url);
    const QSet<QString> texts = m_icon_texts.take(url);
    if (loaded.isNull()) {
        m_failed_icons.insert(url);
        return;
    }
    m_failed_icons.remove(url);
    QPixmapCache::insert(url.toString(), loaded);
    m_icon_files.insert(url, path);
    m_arrived_texts.unite(texts);
    if (m_announce_timer.isActive())
        return;
    // The first arrival after a quiet spell is announced at once; the ones close behind it wait
    // for the rest of the frame.
    const qint64 since = m_last_announce.isValid() ? m_last_announce.elapsed() : kAnnounceIntervalMs;
    if (since >= kAnnounceIntervalMs)
        announceArrivedLogos();
    else
        m_announce_timer.start(int(kAnnounceIntervalMs - since));
}

void ResourceModel::announceArrivedLogos()
{
    m_last_announce.start();
    const QSet<QString> texts = std::exchange(m_arrived_texts, {});
    if (texts.isEmpty())
        return;
    if (!m_rows_by_logo_valid) {
        m_rows_by_logo.clear();
        for (int i = 0; i < m_packs.size(); ++i)
            m_rows_by_logo[m_packs.at(i)->logoUrl].append(i);
        m_rows_by_logo_valid = true;
    }
    // Each row has one text, so no row is announced twice; one whose pack changed its logo in
    // place since it was indexed is left out.
    for (const QString& text : texts) {
        for (int row : m_rows_by_logo.value(text)) {
            if (row < m_packs.size() && m_packs.at(row)->logoUrl == text)
                Q_EMIT dataChanged(this->index(row, 0), this->index(row, 0), {Qt::DecorationRole});
        }
    }
}

void ResourceModel::addPack(ModPlatform::IndexedPack::Ptr pack,
                            ModPlatform::IndexedVersion& version,
                            ResourceFolderModel* packs,
                            bool isIndexed,
                            QString downloadReason)
{
    version.selected = true;
    m_selected.append(DownloadTaskPtr(new ResourceDownloadTask(pack, version, packs, isIndexed, downloadReason)));
}

void ResourceModel::removePack(const QString& rem)
{
    m_selected.removeIf([&rem](const DownloadTaskPtr& task) { return task->getName() == rem; });
    for (const auto& pack : m_packs) {
        if (pack->name != rem)
            continue;
        if (pack->versionsLoaded)
            for (auto& version : pack->versions)
                version.selected = false;
        break;
    }
}

}  // namespace ResourceDownload
