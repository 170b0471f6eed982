#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <QUrl>
#include <optional>

#include "DownloadChecksum.h"
#include "QObjectPtr.h"
#include "Task.h"

namespace Java {

// Installs a Java runtime file by file: downloads its manifest (checked against its checksum),
// creates the folders and links it lists and downloads every file into place against its own
// SHA-1, marking executables. Nothing is made outside the target folder, judged on the disk as
// links resolve there. The caller removes the target folder when the task fails.
class ManifestDownloadTask : public Task {
    Q_OBJECT
public:
    // One file of the runtime to download.
    struct File {
        QString path;  // absolute destination
        QString url;
        QByteArray hash;  // raw SHA-1
        bool isExec = false;
    };

    ManifestDownloadTask(const QString& url, QString finalPath, QString checksumType, QString checksumHash);

    bool canAbort() const override { return true; }

public Q_SLOTS:
    bool abort() override;

protected:
    void executeTask() override;

private Q_SLOTS:
    void downloadJava(const QJsonDocument& doc);

private:
    void follow(const Task::Ptr& task);
    void checkRuntime();

    QUrl m_url;
    QString m_finalPath;
    QString m_checksumType;
    QString m_checksumHash;
    Task::Ptr m_task;
};

}  // namespace Java
