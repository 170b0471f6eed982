/*
 * Installs a Java runtime from a JSON manifest of folders, links and files. executeTask fetches
 * the manifest and checks its checksum, downloadJava makes the folders and links and downloads the
 * files, and checkRuntime probes the result before the task succeeds. Each stage starts from the
 * success signal of the one before, and m_task holds the current one so that abort can reach it.
 * Manifest paths are resolved on the disk and compared with the canonical runtime folder; entries
 * that lead elsewhere are skipped and logged.
 */
#include "ManifestDownloadTask.h"

#include <unistd.h>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QJsonParseError>
#include <filesystem>

#include "ApplicationServices.h"
#include "ChecksumValidator.h"
#include "Download.h"
#include "FileSystem.h"
#include "NetJob.h"
#include "RuntimeProbe.h"

namespace Java {

namespace {

// The target of a symbolic link exactly as stored; null when the path is no link.
QString readLink(const QString& path)
{
    QByteArray buffer(4096, Qt::Uninitialized);
    // readlink adds no terminating zero and cuts a long target without an error, so a completely
    // filled buffer is not accepted as a target.
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer.data(), buffer.size());
    if (length < 0 || length >= buffer.size())
        return QString();
    return QFile::decodeName(buffer.left(length));
}

QString parentOf(const QString& path)
{
    // "/a/b" gives "/a", while "/a" and "/" both give "/", so going up from the root stays at the
    // root.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Where an absolute path leads on the disk, every link on the way followed the way the system
// follows it (".." after a link goes up from the link's target), also where the end of the path
// does not exist yet. Empty when links loop.
QString physicalPath(const QString& absolute, int links = 0)
{
    // Each link followed adds one to the count. Linux gives up after 40 as well, and without a
    // limit two links pointing at each other would recurse forever.
    if (links > 40)
        return {};
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = QStringLiteral("/");
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // The path so far holds no links any more, so cutting its last part gives the real
            // parent. With /a/l linking to /x/y, "/a/l/.." becomes /x and not /a.
            current = parentOf(current);
            continue;
        }
        const QString next = current == QLatin1String("/") ? QString(current + part) : QString(current + QLatin1Char('/') + part);
        const QString target = readLink(next);
        if (!target.isNull()) {
            // The link is replaced by its target, the parts not yet walked are put behind it, and
            // the walk starts again from the root. With /r/jre linking to ../v/17, "/r/jre/bin"
            // turns into "/r/../v/17/bin" and ends as /v/17/bin.
            QString rest = target.startsWith(QLatin1Char('/')) ? target : QString(current + QLatin1Char('/') + target);
            for (qsizetype j = i + 1; j < parts.size(); ++j)
                rest += QLatin1Char('/') + parts[j];
            return physicalPath(rest, links + 1);
        }
        // A part that is missing on the disk is no link either, so it is simply appended. That is
        // how paths not yet made get resolved.
        current = next;
    }
    return current;
}

// Whether a resolved path is inside the root; rootItself decides whether the root counts too. The
// added slash matters: /opt/jre-old starts with /opt/jre but not with /opt/jre/. An empty path,
// the result for looping links, is never inside.
bool lies(const QString& path, const QString& root, bool rootItself)
{
    if (path.isEmpty())
        return false;
    if (path == root)
        return rootItself;
    return path.startsWith(root + QLatin1Char('/'));
}

// Where a new entry at the path would be made: its folder resolved on the disk, its own name not
// (a link is made, not followed).
QString physicalEntryPath(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = physicalPath(info.absolutePath());
    return folder.isEmpty() ? QString() : FS::PathCombine(folder, info.fileName());
}

}  // namespace

ManifestDownloadTask::ManifestDownloadTask(const QString& url, QString finalPath, QString checksumType, QString checksumHash)
    : m_url(url, QUrl::TolerantMode),
      m_finalPath(std::move(finalPath)),
      m_checksumType(std::move(checksumType)),
      m_checksumHash(std::move(checksumHash))
{
}

// Forwards only what the user sees. Success and failure are left out, because each stage leads on
// to something different and connects them itself.
void ManifestDownloadTask::follow(const Task::Ptr& task)
{
    connect(task.get(), &Task::progress, this, &Task::setProgress);
    connect(task.get(), &Task::stepProgress, this, &ManifestDownloadTask::propagateStepProgress);
    connect(task.get(), &Task::status, this, &Task::setStatus);
    connect(task.get(), &Task::details, this, &Task::setDetails);
}

void ManifestDownloadTask::executeTask()
{
    setStatus(tr("Downloading Java"));

    QString error;
    // A checksum that cannot be used fails the task before anything is requested.
    const auto checksum = DownloadChecksum::fromMetadata(m_checksumType, m_checksumHash, &error);
    if (!checksum) {
        emitFailed(error);
        return;
    }

    auto job = makeShared<NetJob>(QStringLiteral("JRE::DownloadJava"), Tarvel::services()->network());
    auto [download, body] = Net::Download::makeByteArray(m_url, Net::Resend::Safe);
    download->addValidator(new Net::ChecksumValidator(checksum->algorithm, checksum->digest));
    job->addNetAction(download);

    connect(job.get(), &Task::failed, this, &ManifestDownloadTask::emitFailed);
    follow(job);
    connect(job.get(), &Task::succeeded, this, [this, body = body] {
        // The task may have been aborted before this signal arrives, and nothing more may be
        // started then.
        if (!isRunning())
            return;
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(*body, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            qWarning() << "Error while parsing JSON response at" << parseError.offset << "reason:" << parseError.errorString();
            qWarning() << *body;
            emitFailed(parseError.errorString());
            return;
        }
        downloadJava(doc);
    });
    m_task = job;
    job->start();
}

void ManifestDownloadTask::downloadJava(const QJsonDocument& doc)
{
    if (!isRunning())
        return;
    const QJsonObject files = doc.object().value(QStringLiteral("files")).toObject();
    const QStringList keys = files.keys();

    // Every file must carry a digest before anything is made: an unchecked file is never run.
    for (const QString& key : keys) {
        const QJsonObject entry = files.value(key).toObject();
        if (entry.value(QStringLiteral("type")).toString() != QLatin1String("file"))
            continue;
        const QJsonObject raw = entry.value(QStringLiteral("downloads")).toObject().value(QStringLiteral("raw")).toObject();
        const QString url = raw.value(QStringLiteral("url")).toString();
        // An entry without a usable URL is never downloaded and needs no digest. The loop below
        // skips it by the same test.
        if (url.isEmpty() || !QUrl(url).isValid())
            continue;
        if (!DownloadChecksum::sha1(raw.value(QStringLiteral("sha1")).toString())) {
            emitFailed(
                tr("The file %1 of the Java runtime has no valid SHA-1 checksum, so it cannot be checked. The runtime was not installed.")
                    .arg(key));
            return;
        }
    }

    if (!FS::ensureFolderPathExists(m_finalPath)) {
        emitFailed(tr("Could not create the folder %1.").arg(m_finalPath));
        return;
    }
    // Taken only now because the canonical path of a missing folder is empty. It has to be free of
    // links, as physicalPath gives paths without links and the two are compared as text.
    const QString root = QFileInfo(m_finalPath).canonicalFilePath();

    QList<File> toDownload;
    // QJsonObject gives its keys sorted, so a folder "lib" is handled before "lib/server".
    for (const QString& key : keys) {
        const QJsonObject entry = files.value(key).toObject();
        const QString type = entry.value(QStringLiteral("type")).toString();
        const QString path = FS::PathCombineSafe(m_finalPath, key);
        if (path.isEmpty()) {
            qWarning() << "Skipping the Java runtime entry" << key << "outside of its folder";
            continue;
        }
        if (type == QLatin1String("directory")) {
            // Resolved on the disk because a link made earlier in this loop may sit on the way.
            // The root itself does not count, as an entry has to be something below it.
            if (!lies(physicalPath(QFileInfo(path).absoluteFilePath()), root, false)) {
                qWarning() << "Skipping the Java runtime folder" << key << "leading outside of its folder";
                continue;
            }
            FS::ensureFolderPathExists(path);
        } else if (type == QLatin1String("link")) {
            const QString target = entry.value(QStringLiteral("target")).toString();
            if (target.isEmpty())
                continue;
            // The link's own place and its target are judged separately. A relative target counts
            // from the folder that holds the link: under /r, "lib/a" with the target "../bin/b"
            // resolves to /r/bin/b. The target may be the root itself, the link's place may not.
            const QString location = physicalEntryPath(path);
            const QString resolvedTarget =
                physicalPath(target.startsWith(QLatin1Char('/')) ? target : QString(parentOf(location) + QLatin1Char('/') + target));
            if (!lies(location, root, false) || !lies(resolvedTarget, root, true)) {
                qWarning() << "Skipping the Java runtime link" << key << "leading outside of its folder";
                continue;
            }
            std::error_code ec;
            // The target is stored as the manifest gives it, so a relative link stays relative.
            // Errors go into ec instead of being thrown, so a link that exists already does not
            // end the installation.
            std::filesystem::create_symlink(QFile::encodeName(target).toStdString(), QFile::encodeName(path).toStdString(), ec);
        } else if (type == QLatin1String("file")) {
            const QJsonObject raw = entry.value(QStringLiteral("downloads")).toObject().value(QStringLiteral("raw")).toObject();
            const QString url = raw.value(QStringLiteral("url")).toString();
            if (url.isEmpty() || !QUrl(url).isValid())
                continue;
            // Using the digest without a test relies on the first loop, which has failed the task
            // for every file with a usable URL but no valid SHA-1. The conditions of both loops
            // must stay in step.
            toDownload.append({path, url, DownloadChecksum::sha1(raw.value(QStringLiteral("sha1")).toString())->digest,
                               entry.value(QStringLiteral("executable")).toBool(false)});
        }
    }

    auto job = makeShared<NetJob>(QStringLiteral("JRE::FileDownload"), Tarvel::services()->network());
    for (const File& file : std::as_const(toDownload)) {
        // Judged once every link is in place: the file is written wherever its path leads then.
        if (!lies(physicalPath(QFileInfo(file.path).absoluteFilePath()), root, false)) {
            qWarning() << "Skipping the Java runtime file" << file.path << "leading outside of its folder";
            continue;
        }
        auto download = Net::Download::makeFile(QUrl(file.url), file.path, Net::Resend::Safe);
        download->addValidator(new Net::ChecksumValidator(QCryptographicHash::Sha1, file.hash));
        if (file.isExec) {
            // The execute bits for owner, user, group and others are added to the permissions the
            // file has, once its own download has succeeded. The path is copied into the lambda
            // because the list it comes from is gone by then.
            connect(download.get(), &Task::succeeded, this,
                    [path = file.path] { QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::Permissions(0x1111)); });
        }
        job->addNetAction(download);
    }

    connect(job.get(), &Task::failed, this, &ManifestDownloadTask::emitFailed);
    connect(job.get(), &Task::succeeded, this, &ManifestDownloadTask::checkRuntime);
    follow(job);
    m_task = job;
    job->start();
}

void ManifestDownloadTask::checkRuntime()
{
    if (!isRunning())
        return;
    setStatus(tr("Checking Java"));
    // An empty text means that the probe succeeded; otherwise it becomes the task's failure
    // reason. The callback can come after an abort, hence the second isRunning test.
    m_task = probeRuntime(m_finalPath, this, [this](const QString& failure) {
        if (!isRunning())
            return;
        if (failure.isEmpty())
            emitSucceeded();
        else
            emitFailed(failure);
    });
}

bool ManifestDownloadTask::abort()
{
    // The running stage is stopped first, then this task counts as aborted whatever the stage
    // answered. The caller gets the stage's answer, or true when no stage was set yet.
    bool result = true;
    if (m_task)
        result = m_task->abort();
    emitAborted();
    return result;
}

}  // namespace Java
