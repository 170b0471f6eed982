#include "content/ResourceFolderModel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QJsonDocument>
#include <QMimeData>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>
#include <QUuid>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <vector>

#include "ApplicationServices.h"
#include "BaseInstance.h"
#include "FileSystem.h"
#include "FileSystemCopy.h"
#include "FileSystemLinks.h"
#include "InstanceFactory.h"
#include "Json.h"
#include "PackGuard.h"
#include "SequentialTask.h"
#include "StringUtils.h"
#include "content/LocalResourceUpdateTask.h"
#include "content/ResourceFolderLoadTask.h"
#include "content/UserPrompt.h"
#include "content/modplatform/FlameProjectLookup.h"
#include "modplatform/ModIndex.h"
#include "settings/SettingsObject.h"

namespace {

// Guards the check for a running scan and the start of a new one, across all models.
QMutex s_update_mutex;

const QLatin1String s_disabledSuffix(".disabled");

std::shared_ptr<SettingsObject> globalSettings()
{
    auto* services = Tarvel::services();
    return services ? services->settings() : nullptr;
}

bool globalFlag(const char* key)
{
    auto settings = globalSettings();
    return settings && settings->get(QString::fromLatin1(key)).toBool();
}

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The same file or folder, by identity: a link or another spelling of the path counts.
bool sameEntry(const QString& a, const QString& b)
{
    std::error_code error;
    return std::filesystem::equivalent(fsPath(a), fsPath(b), error) && !error;
}

// A name for a copy in progress beside its target, left out of scans (hidden).
QString temporarySibling(const QDir& folder, const QString& name)
{
    return folder.absoluteFilePath(QStringLiteral(".%1.%2.part").arg(name, QUuid::createUuid().toString(QUuid::WithoutBraces)));
}

}  // namespace

struct ResourceFolderModel::ParseJobs {
    std::mutex mutex;
    std::deque<std::pair<int, ParseJob>> queued;
    std::vector<std::pair<int, ParseAnswer>> answers;
    int runners = 0;
    int maxRunners = 6;
    // Cleared, under the mutex, when the model stops taking answers; no answer is posted after.
    ResourceFolderModel* receiver = nullptr;
};

struct ResourceFolderModel::PoolWork {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
};

ResourceFolderModel::ResourceFolderModel(const QDir& dir, BaseInstance* instance, bool is_indexed, bool create_dir, QObject* parent)
    : QAbstractListModel(parent),
      m_dir(dir),
      m_instance(instance),
      m_watcher(this),
      m_is_indexed(is_indexed),
      m_helper_thread_task(QString(), 6),
      m_parse_jobs(std::make_shared<ParseJobs>()),
      m_pool_work(std::make_shared<PoolWork>())
{
    m_parse_jobs->receiver = this;
    // name, header tool tip, sort key, cells
    setColumns({
        {QT_TR_NOOP("Enable"), QT_TR_NOOP("Is the resource enabled?"), SortType::ENABLED, Cell::Enable},
        {QT_TR_NOOP("Name"), QT_TR_NOOP("The name of the resource."), SortType::NAME, Cell::Name},
        {QT_TR_NOOP("Last Modified"), QT_TR_NOOP("The date and time this resource was last changed (or added)."), SortType::DATE,
         Cell::Date},
        {QT_TR_NOOP("Provider"), QT_TR_NOOP("The source provider of the resource."), SortType::PROVIDER, Cell::Provider},
        {QT_TR_NOOP("Size"), QT_TR_NOOP("The size of the resource."), SortType::SIZE, Cell::Size},
        {QT_TR_NOOP("File Name"), QT_TR_NOOP("The file name of the resource."), SortType::FILE_NAME, Cell::FileName},
    });

    if (create_dir)
        FS::ensureFolderPathExists(m_dir.absolutePath());

    m_dir.setFilter(QDir::Readable | QDir::NoDotAndDotDot | QDir::Files | QDir::Dirs);
    m_dir.setSorting(QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);

    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &ResourceFolderModel::directoryChanged);
    // Direct: the runner ends on this thread, so no task can be queued between its end and
    // its emptying.
    connect(&m_helper_thread_task, &ConcurrentTask::finished, this, [this] {
        m_helper_thread_task.clear();
        m_helper_thread_started = false;
    });
    if (auto settings = globalSettings()) {
        const QVariant tasks = settings->get(QStringLiteral("NumberOfConcurrentTasks"));
        if (tasks.isValid()) {
            m_helper_thread_task.setMaxConcurrent(tasks.toInt());
            m_parse_jobs->maxRunners = m_helper_thread_task.maxConcurrent();
        }
    }
}

ResourceFolderModel::~ResourceFolderModel()
{
    shutDown();
}

void ResourceFolderModel::stopForInstance()
{
    if (m_shutting_down)
        return;
    m_shutting_down = true;
    // A sequence still in its first steps would start the scan later, on this thread, into
    // whatever is left of the model; a scan not yet taken from the pool would still call it.
    if (m_update_sequence) {
        disconnect(m_update_sequence.data(), nullptr, this, nullptr);
        m_update_sequence->abort();
    }
    if (m_current_update_task) {
        disconnect(m_current_update_task.get(), nullptr, this, nullptr);
        m_current_update_task->abort();
    }
    if (m_is_watching)
        m_watcher.removePaths(m_watcher.directories());
    m_is_watching = false;
    if (m_helper_thread_task.isRunning())
        m_helper_thread_task.abort();
    else
        m_helper_thread_task.clear();
    {
        // The jobs running finish on their own; none is started and no answer is posted after.
        const std::lock_guard lock(m_parse_jobs->mutex);
        m_parse_jobs->queued.clear();
        m_parse_jobs->answers.clear();
        m_parse_jobs->receiver = nullptr;
    }
    m_active_parse_jobs.clear();
    for (const auto& job : std::as_const(m_pending_metadata_jobs))
        job->disconnect(this);
    m_instance = nullptr;
}

void ResourceFolderModel::shutDown()
{
    if (m_shut_down)
        return;
    m_shut_down = true;
    stopForInstance();

    // The scans call createResource of this object from the pool and the helper task reads its
    // resources: wait for them while the whole object still exists. Results that come meanwhile
    // are ignored. Waiting for the whole pool instead would hold this thread for other work (a
    // download's hashing, another model's reading) and end every thread of the pool.
    std::unique_lock lock(m_pool_work->mutex);
    while (!m_pool_work->idle.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_pool_work->running == 0; })) {
        lock.unlock();
        QCoreApplication::processEvents();
        lock.lock();
    }
}

void ResourceFolderModel::startOnPool(QRunnable* runnable)
{
    {
        const std::lock_guard lock(m_pool_work->mutex);
        ++m_pool_work->running;
    }
    // The count is shared: the model may be gone the moment it reaches zero.
    QThreadPool::globalInstance()->start([work = m_pool_work, runnable] {
        runnable->run();
        const std::lock_guard lock(work->mutex);
        if (--work->running == 0)
            work->idle.notify_all();
    });
}

int ResourceFolderModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_resources.size());
}

int ResourceFolderModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_column_names.size());
}

void ResourceFolderModel::setColumns(const QList<Column>& columns)
{
    // Called from the kinds' constructors, where metaObject() is already the kind's own.
    const char* context = metaObject()->className();
    m_column_names.clear();
    m_column_names_translated.clear();
    m_column_tool_tips.clear();
    m_column_sort_keys.clear();
    m_column_resize_modes.clear();
    m_columns_hideable.clear();
    m_column_cells.clear();
    m_header_size_hints.clear();
    for (const Column& column : columns) {
        m_column_names.append(QString::fromUtf8(column.name));
        m_column_names_translated.append(QCoreApplication::translate(context, column.name));
        m_column_tool_tips.append(column.toolTip ? QCoreApplication::translate(context, column.toolTip) : QString());
        m_column_sort_keys.append(column.sortKey);
        // The check box and the name are always shown, and the name takes the spare width.
        m_column_resize_modes.append(column.cell == Cell::Name ? Stretch : Interactive);
        m_columns_hideable.append(column.cell != Cell::Enable && column.cell != Cell::Name);
        m_column_cells.append(column.cell);
        m_header_size_hints.append(column.headerSizeHint);
    }
}

bool ResourceFolderModel::startWatching(const QStringList& paths)
{
    m_first_folder_load = true;
    if (m_is_watching)
        return false;

    for (const QString& path : paths) {
        if (m_watcher.addPath(path))
            qDebug() << "Started watching" << path;
        else
            qDebug() << "Failed to start watching" << path;
    }
    update();
    m_is_watching = true;
    return true;
}

bool ResourceFolderModel::stopWatching(const QStringList& paths)
{
    if (!m_is_watching)
        return false;
    for (const QString& path : paths) {
        if (m_watcher.removePath(path))
            qDebug() << "Stopped watching" << path;
        else
            qDebug() << "Failed to stop watching" << path;
    }
    m_is_watching = false;
    return true;
}

void ResourceFolderModel::directoryChanged(QString)
{
    update();
}

Task* ResourceFolderModel::createUpdateTask()
{
    return new ResourceFolderLoadTask(m_dir, indexDir(), m_is_indexed, m_first_folder_load,
                                      [this](const QFileInfo& file) { return createResource(file); });
}

bool ResourceFolderModel::update()
{
    QMutexLocker lock(&s_update_mutex);
    if (m_shutting_down)
        return false;
    if (m_current_update_task) {
        m_scheduled_update = true;
        return false;
    }

    m_current_update_task.reset(createUpdateTask());
    m_first_folder_load = false;
    Task* scan = m_current_update_task.get();
    connect(scan, &Task::succeeded, this, &ResourceFolderModel::onUpdateSucceeded, Qt::QueuedConnection);
    connect(scan, &Task::failed, this, &ResourceFolderModel::onUpdateFailed, Qt::QueuedConnection);
    connect(
        scan, &Task::finished, this, [this] { onUpdateFinished(); }, Qt::QueuedConnection);

    if (Task* pre = createPreUpdateTask()) {
        auto* sequence = new SequentialTask(QStringLiteral("ResourceFolderModel::update"));
        m_update_sequence = sequence;
        sequence->addTask(Task::Ptr(pre));
        sequence->addTask(m_current_update_task);
        connect(sequence, &Task::finished, sequence, &QObject::deleteLater);
        // A step before the scan that fails must not leave the model waiting for a scan that
        // the sequence will never start: run the scan on its own.
        const std::weak_ptr<Task> weakScan = m_current_update_task;
        // The reason is read while the sequence emits: by the time a queued call runs, its
        // deleteLater may already have destroyed it.
        connect(
            sequence, &Task::finished, this,
            [this, weakScan, sequence] {
                const QString reason = sequence->failReason();
                QMetaObject::invokeMethod(
                    this,
                    [this, weakScan, reason] {
                        auto pending = weakScan.lock();
                        if (!pending || pending->getState() != Task::State::Inactive || m_shutting_down)
                            return;
                        qWarning() << "Scanning" << m_dir.absolutePath() << "after a failed step before it:" << reason;
                        startOnPool(pending.get());
                    },
                    Qt::QueuedConnection);
            },
            Qt::DirectConnection);
        // Started here, not as a pool job: the sequence lives on this thread, runs its steps from
        // its queued calls, and is deleted here once finished, which a pool job still starting it
        // could outlive.
        sequence->start();
    } else {
        startOnPool(scan);
    }
    return true;
}

void ResourceFolderModel::onUpdateFinished()
{
    // The scan counts as running until its last rows are in: a new scan waits for them.
    if (!m_pending_additions.isEmpty() && !m_shutting_down) {
        m_finish_after_additions = true;
        return;
    }
    m_current_update_task.reset();
    if (m_shutting_down)
        return;
    if (m_scheduled_update) {
        m_scheduled_update = false;
        update();
    } else {
        Q_EMIT updateFinished();
    }
}

void ResourceFolderModel::onUpdateSucceeded()
{
    if (m_shutting_down)
        return;
    auto* task = qobject_cast<ResourceFolderLoadTask*>(m_current_update_task.get());
    if (!task)
        return;
    auto result = task->result();
    auto& new_resources = result->resources;

    const QStringList currentIds = m_resources_index.keys();
    QSet<QString> current_set(currentIds.begin(), currentIds.end());
    const QStringList newIds = new_resources.keys();
    QSet<QString> new_set(newIds.begin(), newIds.end());
    applyUpdates(current_set, new_set, new_resources);
}

namespace {
// Whether the pairing with a metadata file differs between two scans of the same file.
bool metadataDiffers(const Resource& a, const Resource& b)
{
    if (a.status() != b.status())
        return true;
    const auto ma = a.metadata();
    const auto mb = b.metadata();
    if (!ma || !mb)
        return bool(ma) != bool(mb);
    return ma->slug != mb->slug || ma->fileId != mb->fileId || ma->projectId != mb->projectId || ma->name != mb->name ||
           ma->mcVersions != mb->mcVersions;
}
}  // namespace

void ResourceFolderModel::applyUpdates(QSet<QString>& current_set, QSet<QString>& new_set, QMap<QString, Resource::Ptr>& new_resources)
{
    const auto gameVersion = instanceGameVersion();
    // The folder itself may have been linked or moved since the last scan.
    m_real_folder.reset();

    // Kept ids.
    for (const QString& kept : current_set& new_set) {
        const int row = m_resources_index[kept];
        Resource::Ptr current = m_resources[row];
        Resource::Ptr incoming = new_resources[kept];
        if (current->dateTimeChanged() == incoming->dateTimeChanged()) {
            const bool hadIssues = !current->issues().isEmpty();
            // A metadata file added or removed for an unchanged file still reaches the row.
            const bool pairingChanged = metadataDiffers(*current, *incoming);
            if (pairingChanged) {
                current->setMetadata(incoming->metadata() ? std::make_shared<Packwiz::V1::Mod>(*incoming->metadata())
                                                          : std::shared_ptr<Packwiz::V1::Mod>());
                current->setStatus(incoming->status());
            }
            current->updateIssues(gameVersion);
            // A link made or removed beside an unchanged file shows from the next paint on.
            current->forgetLinks();
            if (pairingChanged || hadIssues != !current->issues().isEmpty())
                emitRowChanged(row);
            continue;
        }
        abortParse(*current);
        m_parse_failed.remove(current.get());
        m_resources[row] = incoming;
        incoming->updateIssues(gameVersion);
        resolveResource(incoming);
        emitRowChanged(row);
    }

    // Removed ids, from the highest row down so that the rows taken first stay right.
    QList<int> removedRows;
    for (const QString& removed : current_set - new_set)
        removedRows.append(m_resources_index[removed]);
    std::sort(removedRows.begin(), removedRows.end(), std::greater<int>());
    for (int row : std::as_const(removedRows)) {
        Resource::Ptr resource = m_resources[row];
        abortParse(*resource);
        m_parse_failed.remove(resource.get());
        beginRemoveRows({}, row, row);
        m_resources.removeAt(row);
        endRemoveRows();
    }

    rebuildIndex();

    // Added ids, at the end in slices (the views sort through the proxy): a folder of thousands
    // would otherwise hold the GUI thread for the whole batch. They come in file name order, near
    // the order of a view sorted by name before the names are read: the top of the list is
    // parsed first, and each parsed row lies next to the one before instead of anywhere.
    m_pending_additions.reserve(m_pending_additions.size() + new_resources.size());
    for (auto it = new_resources.cbegin(); it != new_resources.cend(); ++it) {
        if (!current_set.contains(it.key()))
            m_pending_additions.append(it.value());
    }
    if (!m_pending_additions.isEmpty())
        addPendingSlice();
}

void ResourceFolderModel::addPendingSlice()
{
    if (m_shutting_down) {
        m_pending_additions.clear();
        return;
    }
    // A few milliseconds of rows each time, so the window keeps drawing between slices.
    constexpr qint64 sliceBudgetNs = 4'000'000;
    const auto gameVersion = instanceGameVersion();
    QElapsedTimer timer;
    timer.start();
    qsizetype taken = 0;
    while (taken < m_pending_additions.size() && (taken == 0 || timer.nsecsElapsed() < sliceBudgetNs)) {
        const Resource::Ptr& resource = m_pending_additions.at(taken++);
        resource->updateIssues(gameVersion);
        // Parse results arrive queued, after this slice has added the row.
        resolveResource(resource);
    }
    const int first = static_cast<int>(m_resources.size());
    beginInsertRows({}, first, first + static_cast<int>(taken) - 1);
    for (qsizetype i = 0; i < taken; ++i) {
        m_resources_index.insert(m_pending_additions.at(i)->internal_id(), first + static_cast<int>(i));
        m_resources.append(m_pending_additions.at(i));
    }
    m_pending_additions.remove(0, taken);
    endInsertRows();

    if (!m_pending_additions.isEmpty()) {
        QMetaObject::invokeMethod(this, &ResourceFolderModel::addPendingSlice, Qt::QueuedConnection);
    } else if (m_finish_after_additions) {
        m_finish_after_additions = false;
        onUpdateFinished();
    }
}

void ResourceFolderModel::rebuildIndex()
{
    m_resources_index.clear();
    for (int row = 0; row < m_resources.size(); ++row)
        m_resources_index.insert(m_resources[row]->internal_id(), row);
}

void ResourceFolderModel::emitRowChanged(int row)
{
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount({}) - 1));
}

void ResourceFolderModel::abortParse(const Resource& resource)
{
    if (!resource.isResolving())
        return;
    if (auto task = m_active_parse_tasks.value(resource.resolutionTicket()))
        task->abort();
    if (auto job = m_active_parse_jobs.find(resource.resolutionTicket()); job != m_active_parse_jobs.end())
        job->clear();
}

void ResourceFolderModel::resolveResource(Resource::Ptr res)
{
    if (res->isResolving() || res->isResolved())
        return;
    if (ParseJob job = createParseJob(*res)) {
        if (m_shutting_down)
            return;
        const int ticket = m_next_resolution_ticket.fetch_add(1);
        res->setResolving(true, ticket);
        m_active_parse_jobs.insert(ticket, res->internal_id());
        queueParseJob(ticket, std::move(job));
        return;
    }
    Task::Ptr task(createParseTask(*res));
    if (!task)
        return;

    const int ticket = m_next_resolution_ticket.fetch_add(1);
    res->setResolving(true, ticket);
    m_active_parse_tasks.insert(ticket, task);

    const QString id = res->internal_id();
    connect(
        task.get(), &Task::succeeded, this, [this, ticket, id] { onParseSucceeded(ticket, id); }, Qt::QueuedConnection);
    connect(
        task.get(), &Task::failed, this, [this, ticket, id] { onParseFailed(ticket, id); }, Qt::QueuedConnection);
    connect(
        task.get(), &Task::finished, this,
        [this, ticket] {
            m_active_parse_tasks.remove(ticket);
            if (!m_shutting_down)
                Q_EMIT parseFinished();
        },
        Qt::QueuedConnection);

    m_helper_thread_task.addTask(task);
    if (!m_helper_thread_started) {
        m_helper_thread_started = true;
        startOnPool(&m_helper_thread_task);
    }
}

void ResourceFolderModel::queueParseJob(int ticket, ParseJob job)
{
    const std::lock_guard lock(m_parse_jobs->mutex);
    if (!m_parse_jobs->receiver)
        return;
    m_parse_jobs->queued.emplace_back(ticket, std::move(job));
    if (m_parse_jobs->runners < m_parse_jobs->maxRunners) {
        ++m_parse_jobs->runners;
        QThreadPool::globalInstance()->start([jobs = m_parse_jobs] { runParseJobs(jobs); });
    }
}

void ResourceFolderModel::runParseJobs(const std::shared_ptr<ParseJobs>& jobs)
{
    std::unique_lock lock(jobs->mutex);
    while (jobs->receiver && !jobs->queued.empty()) {
        auto [ticket, job] = std::move(jobs->queued.front());
        jobs->queued.pop_front();
        lock.unlock();
        ParseAnswer answer;
        try {
            answer = job();
        } catch (...) {
            // Marked as unreadable, like a task that failed, instead of ending the program.
            answer = nullptr;
        }
        job = nullptr;
        lock.lock();
        if (!jobs->receiver)
            break;
        // One call takes all the answers that came meanwhile.
        if (jobs->answers.empty())
            QMetaObject::invokeMethod(jobs->receiver, &ResourceFolderModel::takeParseAnswers, Qt::QueuedConnection);
        jobs->answers.emplace_back(ticket, std::move(answer));
    }
    --jobs->runners;
}

void ResourceFolderModel::takeParseAnswers()
{
    std::vector<std::pair<int, ParseAnswer>> answers;
    {
        const std::lock_guard lock(m_parse_jobs->mutex);
        answers.swap(m_parse_jobs->answers);
    }
    if (m_shutting_down)
        return;
    bool ended = false;
    for (auto& [ticket, answer] : answers) {
        const auto job = m_active_parse_jobs.constFind(ticket);
        if (job == m_active_parse_jobs.constEnd())
            continue;
        const QString id = *job;
        m_active_parse_jobs.erase(job);
        ended = true;
        const int row = id.isEmpty() ? -1 : parsedRow(ticket, id);
        if (row < 0)
            continue;
        Resource& resource = *m_resources[row];
        if (answer)
            answer(resource);
        else
            m_parse_failed.insert(&resource);
        emitRowChanged(row);
    }
    if (ended)
        Q_EMIT parseFinished();
}

void ResourceFolderModel::onParseSucceeded(int ticket, QString resource_id)
{
    if (m_shutting_down || !m_active_parse_tasks.contains(ticket))
        return;
    const int row = parsedRow(ticket, resource_id);
    if (row >= 0)
        emitRowChanged(row);
}

void ResourceFolderModel::onParseFailed(int ticket, QString resource_id)
{
    if (m_shutting_down || !m_active_parse_tasks.contains(ticket))
        return;
    const int row = parsedRow(ticket, resource_id);
    if (row < 0)
        return;
    // The file stays listed, marked as unreadable, instead of vanishing until the next scan.
    m_parse_failed.insert(m_resources[row].get());
    emitRowChanged(row);
}

int ResourceFolderModel::parsedRow(int ticket, const QString& resource_id) const
{
    // A replaced row holds another object, whose own parse is still to come.
    const auto row = m_resources_index.constFind(resource_id);
    if (row == m_resources_index.constEnd() || m_resources[*row]->resolutionTicket() != ticket)
        return -1;
    return *row;
}

bool ResourceFolderModel::parseFailed(int row) const
{
    return row >= 0 && row < m_resources.size() && m_parse_failed.contains(m_resources[row].get());
}

QList<Resource*> ResourceFolderModel::allResources()
{
    QList<Resource*> result;
    result.reserve(m_resources.size());
    for (const auto& resource : std::as_const(m_resources))
        result.append(resource.get());
    return result;
}

QList<Resource*> ResourceFolderModel::selectedResources(const QModelIndexList& indexes)
{
    QList<Resource*> result;
    for (const QModelIndex& index : indexes) {
        if (index.column() != 0 || index.row() < 0 || index.row() >= m_resources.size())
            continue;
        result.append(m_resources[index.row()].get());
    }
    return result;
}

QList<Resource::Ptr> ResourceFolderModel::selectedSharedResources(const QModelIndexList& indexes) const
{
    QList<Resource::Ptr> result;
    for (const QModelIndex& index : indexes) {
        if (index.column() != 0 || index.row() < 0 || index.row() >= m_resources.size())
            continue;
        result.append(m_resources.at(index.row()));
    }
    return result;
}

Resource::Ptr ResourceFolderModel::find(const QString& id)
{
    for (const auto& resource : std::as_const(m_resources)) {
        if (resource->internal_id() == id)
            return resource;
    }
    return nullptr;
}

QString ResourceFolderModel::instDirPath() const
{
    return m_instance ? QFileInfo(m_instance->instanceRoot()).absoluteFilePath() : QString();
}

std::optional<QString> ResourceFolderModel::instanceGameVersion() const
{
    auto* factory = InstanceFactory::installed();
    if (!m_instance || !factory)
        return std::nullopt;
    return factory->componentVersion(*m_instance, QStringLiteral("net.minecraft"));
}

QString ResourceFolderModel::translatedIssue(const char* issue) const
{
    return QCoreApplication::translate("Resource", issue);
}

// ---- installing and removing ----

bool ResourceFolderModel::installResource(QString original_path)
{
    original_path = FS::NormalizePath(original_path);
    const QFileInfo file_info(original_path);
    const auto refuse = [this, &original_path](const QString& reason) {
        Q_EMIT installFailed(original_path, reason);
        return false;
    };
    if (!file_info.exists() || !file_info.isReadable()) {
        qWarning() << "Caught attempt to install non-existing file or file-like object:" << original_path;
        return refuse(tr("it cannot be read."));
    }
    qDebug() << "Installing:" << file_info.absoluteFilePath();

    Resource resource(file_info);
    if (!resource.valid()) {
        qWarning() << original_path << "is not a valid resource. Ignoring it.";
        return refuse(tr("it is not something this page holds."));
    }

    // The rule every installer keeps: a name the page would not list is not stored.
    if (ModPlatform::storedFileName(file_info.fileName()).isEmpty()) {
        qWarning() << "Not installing" << original_path << ": its name is not a plain file name, the page would not list it";
        return refuse(tr("\"%1\" is not a plain file name, so the page would not show it.").arg(file_info.fileName()));
    }
    // The page's folder, named as its kind's folder below a game folder, for the rules of what
    // comes from outside.
    const QString inGame = m_dir.dirName() + QLatin1Char('/') + file_info.fileName();

    const QString new_path = FS::NormalizePath(m_dir.filePath(file_info.fileName()));
    if (original_path == new_path || sameEntry(original_path, new_path)) {
        qWarning() << "Overwriting the mod (" << original_path << ") with itself makes no sense...";
        return refuse(tr("it is in this folder already."));
    }

    switch (resource.type()) {
        case ResourceType::FOLDER: {
            const QFileInfo target(new_path);
            if (target.exists() || target.isSymLink()) {
                qDebug() << "Ignoring folder '" << original_path << "', it would merge with" << new_path;
                return refuse(tr("something of that name is in this folder already."));
            }
            const QString source = file_info.canonicalFilePath();
            const QString destination = QFileInfo(m_dir.absolutePath()).canonicalFilePath();
            if (destination == source || destination.startsWith(source + QLatin1Char('/'))) {
                qWarning() << "Refusing to copy the folder" << original_path << "into itself";
                return refuse(tr("a folder cannot be copied into itself."));
            }
            // Copied beside the target first: a failed copy leaves nothing half-made behind.
            const QString temporary = temporarySibling(m_dir, file_info.fileName());
            FS::copy copy(original_path, temporary);
            const auto held = [&temporary, &inGame] {
                const PackGuard::HeldContent rules = PackGuard::holdToRules(temporary, inGame);
                return rules.links.kept.isEmpty() && rules.files.kept.isEmpty();
            };
            if (!QDir().mkpath(temporary) || !copy() || !held() || !QDir().rename(temporary, new_path)) {
                qWarning() << "Copy of folder from" << original_path << "to" << new_path << "has (potentially partially) failed.";
                FS::deletePath(temporary);
                return refuse(tr("it could not be copied into the folder."));
            }
            break;
        }
        case ResourceType::ZIPFILE:
        case ResourceType::SINGLEFILE:
        case ResourceType::LITEMOD: {
            // Copied beside the target and renamed over it: a failed copy keeps the old file. The
            // copy shows when it was added, not when the source was made.
            if (!FS::replaceWithCopy(original_path, new_path, temporarySibling(m_dir, file_info.fileName()), true)) {
                qCritical() << "Copy from" << original_path << "to" << new_path << "has failed.";
                return refuse(tr("it could not be copied into the folder."));
            }
            // The copy took the source's mode, which may let others write to it.
            PackGuard::holdToRules(new_path, inGame);
            break;
        }
        case ResourceType::UNKNOWN:
            return refuse(tr("it is not something this page holds."));
    }

    // The copy is in place: a scan already running only means the next one picks it up.
    if (!m_is_watching)
        update();
    return true;
}

void ResourceFolderModel::installResourceWithFlameMetadata(QString path, ModPlatform::IndexedVersion& vers)
{
    auto* lookup = FlameProjectLookup::installed();
    if (!vers.addonId.isValid() || !lookup) {
        installResource(path);
        return;
    }

    // Named, not a structured binding: the lambda below captures the answer.
    auto lookedUp = lookup->getProject(vers.addonId.toString());
    auto job = std::move(lookedUp.first);
    auto response = std::move(lookedUp.second);
    if (!job) {
        installResource(path);
        return;
    }
    m_pending_metadata_jobs.append(job);
    const ModPlatform::IndexedVersion version = vers;
    Task* raw = job.get();
    auto install = [this, path] { installResource(path); };
    connect(raw, &Task::failed, this, install);
    connect(raw, &Task::aborted, this, install);
    connect(raw, &Task::succeeded, this, [this, path, response, version] { installAfterMetadata(path, response, version); });
    connect(raw, &Task::finished, this, [this, raw] {
        for (qsizetype i = 0; i < m_pending_metadata_jobs.size(); ++i) {
            // Released through deleteLater, after the job's own signal handling.
            if (m_pending_metadata_jobs[i].get() == raw) {
                m_pending_metadata_jobs.removeAt(i);
                break;
            }
        }
    });
    job->start();
}

void ResourceFolderModel::installAfterMetadata(const QString& path,
                                               std::shared_ptr<QByteArray> response,
                                               ModPlatform::IndexedVersion version)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(response ? *response : QByteArray(), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning() << "Error while parsing JSON response for mod info at" << error.offset << "reason:" << error.errorString();
        qDebug() << (response ? *response : QByteArray());
        // The download itself is fine: it is installed, only without metadata.
        installResource(path);
        return;
    }

    ModPlatform::IndexedPack pack;
    pack.addonId = version.addonId;
    pack.provider = ModPlatform::ResourceProvider::Flame;
    try {
        const QJsonObject data = Json::requireIsType<QJsonObject>(Json::requireObject(document), QStringLiteral("data"));
        if (auto* lookup = FlameProjectLookup::installed())
            lookup->loadIndexedPack(pack, data);
    } catch (const Json::JsonException& e) {
        qDebug() << document;
        qWarning() << "Error while reading mod info:" << e.cause();
    }

    LocalResourceUpdateTask update_metadata(indexDir(), pack, version);
    connect(&update_metadata, &Task::finished, this, [this, path] { installResource(path); });
    update_metadata.start();
}

bool ResourceFolderModel::uninstallResource(const QString& file_name, bool preserve_metadata)
{
    for (const auto& resource : std::as_const(m_resources)) {
        QString name = resource->fileinfo().fileName();
        if (!resource->enabled() && name.endsWith(s_disabledSuffix))
            name.chop(s_disabledSuffix.size());
        if (name == file_name) {
            const bool removed = resource->destroy(indexDir(), preserve_metadata, false);
            update();
            return removed;
        }
    }
    return false;
}

bool ResourceFolderModel::deleteResources(const QModelIndexList& indexes)
{
    if (indexes.isEmpty())
        return true;
    bool all = true;
    for (const QModelIndex& index : indexes) {
        if (index.column() != 0 || index.row() < 0 || index.row() >= m_resources.size())
            continue;
        Resource::Ptr resource = m_resources[index.row()];
        if (!resource->destroy(indexDir(), false, true)) {
            qWarning() << "Failed to delete" << resource->fileinfo().absoluteFilePath();
            all = false;
        }
    }
    update();
    return all;
}

void ResourceFolderModel::deleteMetadata(const QModelIndexList& indexes)
{
    if (indexes.isEmpty())
        return;
    for (const QModelIndex& index : indexes) {
        if (index.column() != 0 || index.row() < 0 || index.row() >= m_resources.size())
            continue;
        m_resources[index.row()]->destroyMetadata(indexDir());
    }
    update();
}

bool ResourceFolderModel::setResourceEnabled(const QModelIndexList& indexes, EnableAction action)
{
    // Nothing to change asks nothing.
    if (indexes.isEmpty())
        return true;

    // The rows may change while the question waits in a modal box (a rescan merges its result):
    // the resources are known by internal id and looked up again after the answer.
    QStringList ids;
    for (const QModelIndex& index : indexes) {
        if (!index.isValid() || index.row() < 0 || index.row() >= m_resources.size() || index.column() != 0)
            continue;
        ids.append(m_resources[index.row()]->internal_id());
    }

    if (m_instance && m_instance->isRunning()) {
        UserPrompt::Question question;
        question.title = tr("Confirm toggle");
        question.text =
            tr("If you enable/disable this resource while the game is running it may crash your game.\n"
               "Are you sure you want to do this?");
        if (UserPrompt::askUser(question) != UserPrompt::Answer::Yes)
            return false;
    }

    bool succeeded = true;
    QStringList refused;
    for (const QString& old_id : std::as_const(ids)) {
        const int row = m_resources_index.value(old_id, -1);
        // Gone from the folder meanwhile: nothing left to change.
        if (row < 0 || row >= m_resources.size())
            continue;
        Resource::Ptr resource = m_resources[row];

        // An enabled twin already there: refuse, rather than let the next scan turn this file
        // into a ".duplicate".
        const bool enabling = action == EnableAction::ENABLE || (action == EnableAction::TOGGLE && !resource->enabled());
        if (enabling && !resource->enabled()) {
            const QString path = resource->fileinfo().absoluteFilePath();
            if (path.endsWith(s_disabledSuffix)) {
                const QFileInfo twin(path.chopped(s_disabledSuffix.size()));
                if (twin.exists() || twin.isSymLink()) {
                    refused.append(tr("%1 cannot be enabled: %2 is already in the folder.").arg(old_id, twin.fileName()));
                    succeeded = false;
                    continue;
                }
            }
        }

        if (!resource->enable(action)) {
            succeeded = false;
            continue;
        }
        m_resources_index.remove(old_id);
        m_resources_index.insert(resource->internal_id(), row);
        emitRowChanged(row);
    }
    if (!refused.isEmpty())
        UserPrompt::informUser(tr("Cannot enable"), refused.join(QLatin1Char('\n')));
    return succeeded;
}

// ---- drops ----

QStringList ResourceFolderModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

Qt::DropActions ResourceFolderModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

bool ResourceFolderModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int, const QModelIndex&)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (!data || !(action & supportedDropActions()))
        return false;
    if (!data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        installResource(url.toLocalFile());
    }
    return true;
}

Qt::ItemFlags ResourceFolderModel::flags(const QModelIndex& index) const
{
    if (index.isValid())
        return rowFlags();
    return QAbstractListModel::flags(index) | Qt::ItemIsDropEnabled;
}

Qt::ItemFlags ResourceFolderModel::rowFlags() const
{
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren | Qt::ItemIsDropEnabled | Qt::ItemIsUserCheckable;
}

// ---- cells ----

QBrush ResourceFolderModel::rowBackground(int row) const
{
    // The setting is looked up only for a row with issues: this runs for every cell of every paint.
    if (row >= 0 && row < m_resources.size() && !m_resources[row]->issues().isEmpty() && globalFlag("ShowModIncompat"))
        return QBrush(QColor(255, 0, 0, 40));
    return QBrush();
}

QVariant ResourceFolderModel::data(const QModelIndex& index, int role) const
{
    const Resource* resource = resourceAt(index);
    if (!resource)
        return {};
    const int row = index.row();
    const int column = index.column();
    if (role == Qt::BackgroundRole)
        return rowBackground(row);

    switch (const Cell cell = m_column_cells.value(column, Cell::Own)) {
        case Cell::Image:
            if (role == Qt::DecorationRole)
                return cellImage(*resource, QSize(32, 32));
            if (role == Qt::SizeHintRole)
                return QSize(32, 32);
            return {};
        case Cell::OwnWithExplanation:
            if (role == Qt::ToolTipRole)
                return m_column_tool_tips.value(column);
            return cellData(*resource, column, role);
        case Cell::Own:
            return cellData(*resource, column, role);
        default:
            return commonCell(row, *resource, cell, role);
    }
}

const Resource* ResourceFolderModel::resourceAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_resources.size())
        return nullptr;
    return m_resources[index.row()].get();
}

QVariant ResourceFolderModel::commonCell(int row, const Resource& resource, Cell cell, int role) const
{
    switch (role) {
        case Qt::DisplayRole:
            switch (cell) {
                case Cell::Name:
                    return resource.name();
                case Cell::Date:
                    return resource.dateTimeChanged();
                case Cell::Provider:
                    return resource.provider();
                case Cell::Size:
                    return resource.sizeStr();
                case Cell::FileName:
                    return resource.fileinfo().fileName();
                default:
                    return {};
            }
        case Qt::DecorationRole: {
            if (cell != Cell::Name)
                return {};
            if ((!resource.issues().isEmpty() && globalFlag("ShowModIncompat")) || parseFailed(row))
                return QIcon::fromTheme(QStringLiteral("status-bad"));
            const Resource::Links links = linksOf(resource);
            if (links.symbolic || links.hard)
                return QIcon::fromTheme(QStringLiteral("status-yellow"));
            return {};
        }
        case Qt::ToolTipRole: {
            // The file name starts the tip, and a pack or a download chooses it.
            QString tip = resource.internal_id();
            if (cell != Cell::Name)
                return StringUtils::plainToolTip(tip);
            if (globalFlag("ShowModIncompat")) {
                for (const char* issue : resource.issues())
                    tip += QLatin1Char('\n') + translatedIssue(issue);
            }
            if (parseFailed(row))
                tip += tr("\nThis file could not be read: it may be damaged or of another kind.");
            const Resource::Links links = linksOf(resource);
            if (links.symbolic)
                tip += tr("\nWarning: This resource is symbolically linked from elsewhere. Editing it will also change the original."
                          "\nCanonical Path: %1")
                           .arg(resource.fileinfo().canonicalFilePath());
            if (links.hard)
                tip += tr("\nWarning: This resource is hard linked elsewhere. Editing it will also change the original.");
            return StringUtils::plainToolTip(tip);
        }
        case Qt::CheckStateRole:
            if (cell == Cell::Enable)
                return int(resource.enabled() ? Qt::Checked : Qt::Unchecked);
            return {};
        default:
            return {};
    }
}

Resource::Links ResourceFolderModel::linksOf(const Resource& resource) const
{
    if (const auto known = resource.knownLinks())
        return *known;
    // Resolving every row's whole path cost a score of system calls a row at its first paint; the
    // folder's real path is resolved once for all the files directly in it.
    const QFileInfo& file = resource.fileinfo();
    if (!m_real_folder)
        m_real_folder.emplace(QFileInfo(m_dir.absolutePath()).canonicalFilePath());
    const QString realFolder = file.absolutePath() == m_dir.absolutePath() ? *m_real_folder : QString();
    const Resource::Links links{resource.isSymLinkUnder(instDirPath(), realFolder), FS::hardLinkCount(file.absoluteFilePath()) > 1};
    resource.setKnownLinks(links);
    return links;
}

bool ResourceFolderModel::setData(const QModelIndex& index, const QVariant&, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount(index.parent()) || role != Qt::CheckStateRole)
        return false;
    return setResourceEnabled({index}, EnableAction::TOGGLE);
}

QVariant ResourceFolderModel::headerData(int section, Qt::Orientation, int role) const
{
    if (section < 0 || section >= columnCount())
        return {};
    switch (role) {
        case Qt::DisplayRole:
            return m_column_names_translated.value(section);
        case Qt::ToolTipRole: {
            const QString tip = m_column_tool_tips.value(section);
            return tip.isEmpty() ? QVariant() : QVariant(tip);
        }
        case Qt::SizeHintRole: {
            const QSize hint = m_header_size_hints.value(section);
            return hint.isValid() ? QVariant(hint) : QVariant();
        }
        default:
            return {};
    }
}

// ---- stored view state ----

QString ResourceFolderModel::settingKey(const char* suffix) const
{
    return QStringLiteral("UI/%1_Page/%2").arg(id(), QLatin1String(suffix));
}

namespace {
QString defaultVisibility()
{
    return Json::fromMap({{"Image", true}, {"Version", true}, {"Last Modified", true}, {"Provider", true}, {"Pack Format", true}});
}
}  // namespace

QByteArray ResourceFolderModel::savedHeaderState()
{
    if (!m_instance)
        return {};
    const QString text = m_instance->settings()->getOrRegisterSetting(settingKey("Columns"), QString())->get().toString();
    return QByteArray::fromBase64(text.toUtf8());
}

void ResourceFolderModel::saveHeaderState(const QByteArray& state)
{
    if (!m_instance)
        return;
    // The header reports every resize, many of them while a page is laid out, and each setting
    // written saves the settings file: only a state that differs is written.
    auto setting = m_instance->settings()->getOrRegisterSetting(settingKey("Columns"), QString());
    const QString text = QString::fromLatin1(state.toBase64());
    if (setting->get().toString() != text)
        setting->set(text);
}

bool ResourceFolderModel::columnsOverride()
{
    if (!m_instance)
        return false;
    return m_instance->settings()->getOrRegisterSetting(settingKey("ColumnsOverride"), false)->get().toBool();
}

void ResourceFolderModel::setColumnsOverride(bool override)
{
    if (m_instance)
        m_instance->settings()->getOrRegisterSetting(settingKey("ColumnsOverride"), false)->set(override);
}

std::shared_ptr<SettingsObject> ResourceFolderModel::visibilitySettings()
{
    auto global = globalSettings();
    if (m_instance && (columnsOverride() || !global))
        return m_instance->settings();
    return global;
}

QList<bool> ResourceFolderModel::columnsShown()
{
    QVariantMap visibility;
    if (auto settings = visibilitySettings())
        visibility = Json::toMap(settings->getOrRegisterSetting(settingKey("ColumnsVisibility"), defaultVisibility())->get().toString());
    else
        visibility = Json::toMap(defaultVisibility());
    QList<bool> shown;
    for (int column = 0; column < m_column_names.size(); ++column) {
        const bool hideable = m_columns_hideable.value(column, false);
        const QVariant stored = visibility.value(m_column_names[column]);
        shown.append(!hideable || (stored.typeId() == QMetaType::Bool && stored.toBool()));
    }
    return shown;
}

void ResourceFolderModel::saveColumnsShown(const QList<bool>& shown)
{
    auto settings = visibilitySettings();
    if (!settings)
        return;
    auto setting = settings->getOrRegisterSetting(settingKey("ColumnsVisibility"), defaultVisibility());
    QVariantMap visibility = Json::toMap(setting->get().toString());
    for (int column = 0; column < m_column_names.size() && column < shown.size(); ++column) {
        if (m_columns_hideable.value(column, false))
            visibility.insert(m_column_names[column], shown[column]);
    }
    const QString text = Json::fromMap(visibility);
    if (setting->get().toString() != text)
        setting->set(text);
}

QMetaObject::Connection ResourceFolderModel::connectColumnVisibilityChanged(QObject* context, std::function<void()> handler)
{
    auto global = globalSettings();
    if (!global)
        return {};
    auto setting = global->getOrRegisterSetting(settingKey("ColumnsVisibility"), defaultVisibility());
    QPointer<ResourceFolderModel> self(this);
    return connect(setting.get(), &Setting::SettingChanged, context, [self, handler] {
        if (self && !self->columnsOverride())
            handler();
    });
}

// ---- proxy ----

void ResourceFolderModel::ProxyModel::setSourceModel(QAbstractItemModel* model)
{
    m_folder = qobject_cast<ResourceFolderModel*>(model);
    QSortFilterProxyModel::setSourceModel(model);
}

bool ResourceFolderModel::ProxyModel::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const
{
    const ResourceFolderModel* model = m_folder;
    if (!model)
        return true;
    if (source_parent.isValid() || source_row < 0 || source_row >= model->size())
        return false;
    const QRegularExpression expression = filterRegularExpression();
    // No search: every row, as the expression would answer, without gathering any row's texts.
    if (expression.pattern().isEmpty())
        return true;
    if (!m_filter || m_filter->expression() != expression)
        m_filter.emplace(expression);
    return model->at(source_row).applyFilter(*m_filter);
}

Qt::ItemFlags ResourceFolderModel::ProxyModel::flags(const QModelIndex& index) const
{
    const ResourceFolderModel* model = m_folder;
    if (model && index.isValid() && index.model() == this)
        return model->rowFlags();
    return QSortFilterProxyModel::flags(index);
}

bool ResourceFolderModel::ProxyModel::lessThan(const QModelIndex& source_left, const QModelIndex& source_right) const
{
    const ResourceFolderModel* model = m_folder;
    if (!model || !source_left.isValid() || !source_right.isValid() || source_left.column() != source_right.column())
        return QSortFilterProxyModel::lessThan(source_left, source_right);

    const auto& keys = model->columnSortKeys();
    const int column = source_left.column();
    if (column < 0 || column >= keys.size())
        return QSortFilterProxyModel::lessThan(source_left, source_right);
    const int compared = model->at(source_left.row()).compare(model->at(source_right.row()), keys[column]);
    if (compared != 0)
        return compared < 0;
    return QSortFilterProxyModel::lessThan(source_left, source_right);
}
