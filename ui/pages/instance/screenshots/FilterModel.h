#pragma once

#include <QFileSystemWatcher>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QImage>
#include <QSet>
#include <QThreadPool>
#include <memory>

#include "ThumbnailRunnable.h"

// The screenshots folder as the page shows it: names without ".png", square thumbnails made on
// a pool of at most four threads, a fresh thumbnail for every changed file, and renames that
// keep the ".png".
class FilterModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit FilterModel(QObject* parent = nullptr);
    ~FilterModel() override;

    QVariant data(const QModelIndex& proxyIndex, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Starts a thumbnail job for the path unless one is on its way.
    void thumbnailImage(const QString& path) const;

    // What tests look at: the pool, whether a fresh icon exists, whether a file is watched.
    QThreadPool* pool() const { return &m_thumbnailingPool; }
    bool hasFreshThumbnail(const QString& path) const { return !m_thumbnailCache->stale(path); }
    bool isWatched(const QString& path) const { return m_watcher.files().contains(path); }
    int jobsStarted() const { return m_jobsStarted; }

private Q_SLOTS:
    void thumbnailReady(const QString& path, const QImage& image);
    void thumbnailFailed(const QString& path);
    void thumbnailSkipped(const QString& path);
    void fileChanged(const QString& filepath);

private:
    std::shared_ptr<SharedIconCache> m_thumbnailCache;
    mutable QSet<QString> m_failedPaths;
    mutable QSet<QString> m_watchedPaths;
    mutable QSet<QString> m_inFlight;
    mutable QFileSystemWatcher m_watcher;
    mutable int m_jobsStarted = 0;
    // Last, so it is torn down first: its jobs report to this model.
    mutable QThreadPool m_thumbnailingPool;
};
