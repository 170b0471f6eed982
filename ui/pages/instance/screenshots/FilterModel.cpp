/*
 * Serves thumbnails on demand for a file-system source model. When a view asks for a row's
 * decoration, the file is put under watch and the answer comes at once from the icon cache, or as
 * a placeholder, while a pool job makes what is absent or stale. The job's signal returns here,
 * where the icon is stored and the views are told to ask again. The in-flight and failed sets keep
 * repeated paints from starting the same work over.
 */
#include "FilterModel.h"

#include <QDebug>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QPixmap>
#include <QRegularExpression>

FilterModel::FilterModel(QObject* parent) : QIdentityProxyModel(parent), m_thumbnailCache(std::make_shared<SharedIconCache>())
{
    m_thumbnailingPool.setMaxThreadCount(4);
    m_thumbnailCache->add(QStringLiteral("placeholder"), QIcon::fromTheme(QStringLiteral("screenshot-placeholder")));
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FilterModel::fileChanged);
}

FilterModel::~FilterModel()
{
    // Drops the jobs still queued, so the waits below concern only those already running.
    m_thumbnailingPool.clear();
    if (!m_thumbnailingPool.waitForDone(500))
        qDebug() << "Thumbnail pool took longer than 500ms to finish";
    // The running jobs report to this model; none may outlive it.
    m_thumbnailingPool.waitForDone();
}

QVariant FilterModel::data(const QModelIndex& proxyIndex, int role) const
{
    auto* model = qobject_cast<QFileSystemModel*>(sourceModel());
    if (!model)
        return {};
    const QModelIndex source = mapToSource(proxyIndex);
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // Only an ending is cut: "a.png.png" shows as "a.png". The edit role is cut too, because
        // setData() adds the suffix again.
        static const QRegularExpression pngSuffix(QStringLiteral("\\.png$"));
        return model->data(source, role).toString().remove(pngSuffix);
    }
    if (role == Qt::DecorationRole) {
        const QString path = model->filePath(source);
        if (!m_watchedPaths.contains(path)) {
            m_watcher.addPath(path);
            m_watchedPaths.insert(path);
        }
        QIcon icon;
        if (m_thumbnailCache->get(path, icon)) {
            // An out-of-date icon is shown until its fresh one is made.
            if (m_thumbnailCache->stale(path) && !m_failedPaths.contains(path))
                thumbnailImage(path);
            return icon;
        }
        if (!m_failedPaths.contains(path))
            thumbnailImage(path);
        m_thumbnailCache->get(QStringLiteral("placeholder"), icon);
        return icon;
    }
    return model->data(source, role);
}

bool FilterModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    auto* model = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role != Qt::EditRole || !model)
        return false;
    // Switching the option refreshes the source's filtering.
    model->setNameFilterDisables(true);
    model->setNameFilterDisables(false);
    return model->setData(mapToSource(index), QString(value.toString() + QStringLiteral(".png")), Qt::EditRole);
}

void FilterModel::thumbnailImage(const QString& path) const
{
    // Without this check each repaint during a slow load would queue another job for the same
    // file.
    if (m_inFlight.contains(path))
        return;
    m_inFlight.insert(path);
    m_jobsStarted++;
    auto* job = new ThumbnailRunnable(path, m_thumbnailCache);
    // Connected before the start, since the pool may run the job at once.
    connect(&job->m_resultEmitter, &ThumbnailingResult::resultsReady, this, &FilterModel::thumbnailReady);
    connect(&job->m_resultEmitter, &ThumbnailingResult::resultsFailed, this, &FilterModel::thumbnailFailed);
    connect(&job->m_resultEmitter, &ThumbnailingResult::resultsSkipped, this, &FilterModel::thumbnailSkipped);
    m_thumbnailingPool.start(job, 0);
}

void FilterModel::thumbnailReady(const QString& path, const QImage& image)
{
    m_inFlight.remove(path);
    m_thumbnailCache->add(path, QIcon(QPixmap::fromImage(image)));
    // The job knows a path, not an index, so the whole layout is announced rather than one row.
    Q_EMIT layoutChanged();
}

void FilterModel::thumbnailFailed(const QString& path)
{
    m_inFlight.remove(path);
    // Keeps data() from retrying an unreadable picture at each paint; fileChanged() lifts the bar.
    m_failedPaths.insert(path);
}

void FilterModel::thumbnailSkipped(const QString& path)
{
    m_inFlight.remove(path);
}

void FilterModel::fileChanged(const QString& filepath)
{
    // Must precede the new job, which skips a path whose icon is still fresh.
    m_thumbnailCache->setStale(filepath);
    // The watcher can lose a file that was replaced on disk, so the path is taken out and added
    // anew.
    m_watcher.removePath(filepath);
    if (QFileInfo::exists(filepath)) {
        m_watcher.addPath(filepath);
        m_failedPaths.remove(filepath);
        thumbnailImage(filepath);
    } else {
        // A file made again under this name is watched once it is shown again.
        m_watchedPaths.remove(filepath);
    }
}
