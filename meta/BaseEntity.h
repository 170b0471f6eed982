#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include "Mode.h"
#include "QObjectPtr.h"

namespace Meta {

class BaseEntityLoadTask;

// What the metadata index, the version lists and the versions have in common: one file in the
// local copy ("meta" folder) and below the metadata server, the SHA-256 its parent announced for
// it, and how far it has been loaded.
class BaseEntity {
public:
    enum class LoadStatus : int { NotLoaded = 0, Local = 1, Remote = 2 };

    virtual ~BaseEntity();

    // Relative to the "meta" folder and to the server's base URL.
    virtual QString localFilename() const = 0;
    virtual QUrl url() const;
    // Reads a whole file's top-level object; throws Exception on any error.
    virtual void parse(const QJsonObject& obj) = 0;
    // Whether the ids that make up localFilename() are safe to use as path segments. They come
    // from downloaded files, so one holding "/", "\" or ".." must not reach the file system.
    virtual bool hasSafeFilename() const { return true; }

    // The running load task, or a new one (not started) for this mode.
    shared_qobject_ptr<BaseEntityLoadTask> loadTask(Net::Mode mode = Net::Mode::Online, bool force = false);

    // With no expected SHA-256: loaded from the server during this run. With one: the loaded file
    // has that SHA-256.
    bool isLoaded() const;
    // The same for work in the given mode: offline, a local copy that an offline load accepted
    // also counts, since no server could be asked. Online work never takes that acceptance, so
    // the copy is still checked against the server once per run.
    bool isLoadedFor(Net::Mode mode) const;

    LoadStatus status() const { return m_loadStatus; }
    QString getSha256() const { return m_sha256; }
    void setSha256(const QString& sha256) { m_sha256 = sha256; }
    QString getFileSha256() const { return m_fileSha256; }

    // An id usable as one path segment: not empty, without "/", "\" and "..".
    static bool isSafeId(const QString& id);

protected:
    friend class BaseEntityLoadTask;

    QString m_sha256;
    QString m_fileSha256;
    LoadStatus m_loadStatus = LoadStatus::NotLoaded;
    shared_qobject_ptr<BaseEntityLoadTask> m_task;
    bool m_acceptedOffline = false;
};

}  // namespace Meta
