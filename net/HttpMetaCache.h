#pragma once

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include "MetaEntry.h"

// The on-disk HTTP cache: a record per downloaded file in named folders ("bases"), kept in one JSON
// index that is read on first use and written back 30 seconds after the last change (and when the
// cache is destroyed). Owned by the application; used on the GUI thread only.
class HttpMetaCache : public QObject {
    Q_OBJECT
public:
    explicit HttpMetaCache(const QString& indexFile = QString());
    ~HttpMetaCache() override;

    // The record of a file, never null: stale when the cache has no usable one (unknown, missing or
    // changed file, another ETag than expected, or too old).
    MetaEntry::Ptr resolveEntry(QString base, const QString& relativePath, const QString& expectedETag = QString());
    // Stores a record a download has refreshed; refuses stale records and unknown bases.
    bool updateEntry(MetaEntry::Ptr entry);
    // Marks every record stale, forgets them and empties every base folder. False when something could
    // not be deleted.
    bool evictAll();
    // The same for the downloaded metadata ("meta") and the bases in the general cache folder only: the
    // shared libraries, asset indexes, loader libraries and translation files stay. False when something
    // could not be deleted.
    bool evictMetadata();

    // The first registration of a name wins. Bases must be registered before the index is first read.
    void addBase(const QString& base, const QString& baseRoot);
    // Registers the program's own bases with their folders below the given data folder.
    void addLauncherBases(const QString& dataFolder);
    // The folder of a base, or empty for an unknown one.
    QString getBasePath(const QString& base) const;
    // A new stale record, not stored.
    MetaEntry::Ptr staleEntry(const QString& base, const QString& relativePath) const;

    // Reads the index once; later calls do nothing.
    void Load();

public Q_SLOTS:
    void SaveEventually();
    // Writes the index; false (and a later retry) when it cannot be written.
    bool SaveNow();

private:
    struct EntryMap {
        QString basePath;
        QMap<QString, MetaEntry::Ptr> entries;
    };

    MetaEntry::Ptr getEntry(const QString& base, const QString& relativePath);
    bool evictBase(const QString& base, EntryMap& map);

    QMap<QString, EntryMap> m_entries;
    // Bases with entries recorded since the last save: their files go to disk before the index.
    QSet<QString> m_unsyncedBases;
    QString m_indexFile;
    QTimer m_saveTimer;
    bool m_loaded = false;
};
