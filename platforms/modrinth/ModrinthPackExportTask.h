#pragma once

#include <QFileInfo>
#include <QFuture>
#include <QMap>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>

#include "BaseInstance.h"
#include "ModPlatformTypes.h"
#include "Task.h"

class MinecraftInstance;

// Writes an instance's game folder as a Modrinth pack: files Modrinth hosts (known from their
// metadata records or by their SHA-512) are listed in "modrinth.index.json" with where to get
// them, everything else goes into "overrides/". Files are hashed on the thread pool.
class ModrinthPackExportTask : public Task {
    Q_OBJECT
public:
    ModrinthPackExportTask(const QString& name,
                           const QString& version,
                           const QString& summary,
                           bool optionalFiles,
                           BaseInstance* instance,
                           const QString& output,
                           std::function<bool(const QFileInfo&)> filter);

public Q_SLOTS:
    bool abort() override;

protected:
    void executeTask() override;

private:
    struct ResolvedFile {
        QString sha1;
        QString sha512;
        QString url;
        qint64 size = 0;
        ModPlatform::Side side = ModPlatform::Side::None;
    };
    struct Hashed {
        QString path;
        QString sha1;
        QString sha512;
        bool ok = false;
    };

    void collectHashes();
    void hashesReady(const QList<Hashed>& hashed);
    void makeApiRequest();
    void parseApiResponse(const QByteArray& response);
    void buildZip();
    QByteArray generateIndex() const;

    QString m_name;
    QString m_version;
    QString m_summary;
    bool m_optionalFiles;
    BaseInstance* m_instance;
    MinecraftInstance* m_gameInstance;
    QString m_gameRoot;
    QString m_output;
    std::function<bool(const QFileInfo&)> m_filter;

    QFileInfoList m_files;
    QMap<QString, QString> m_pendingHashes;
    QMap<QString, ResolvedFile> m_resolved;
    Task::Ptr m_runningSubtask;
    bool m_aborted = false;
    // Set on abort: the hashing starts no further file and stops the ones it is reading.
    std::shared_ptr<std::atomic_bool> m_cancelHashing = std::make_shared<std::atomic_bool>(false);
    QFuture<Hashed> m_hashing;
    // Last, so that it is destroyed first: its destruction waits for the hashing jobs.
    QThreadPool m_hashPool;
};
