#include "InstanceStaging.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QUuid>
#include <QWaitCondition>
#include <QtConcurrent>
#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

#include "BaseInstance.h"
#include "Exception.h"
#include "FileSystem.h"
#include "FileSystemCopy.h"
#include "InstanceCreationTask.h"
#include "InstanceList.h"
#include "PSaveFile.h"
#include "PackGuard.h"
#include "settings/INISettingsObject.h"

namespace {

std::function<bool()> commitProbe;
std::function<void(InstanceStaging::CommitStep)> commitStepProbe;

void reached(InstanceStaging::CommitStep step)
{
    if (commitStepProbe)
        commitStepProbe(step);
}

// What a commit over an instance sets aside lies in the instance's folder (the same disk, so that
// setting aside is a rename), in a folder named after the commit's staging folder, below "files" at
// their own paths. Its record lies where nothing from outside is put: beside the staging folders,
// in a folder of the program's own that no staging folder, import or instance can be named after.
// Earlier versions kept the record in the instance's folder, as "journal.json" in the kept folder.
const QLatin1String keptPrefix(".replaced-");
const QLatin1String recordName("journal.json");
const QLatin1String setAsideName("files");
const QLatin1String recordsName(".commits");
const QLatin1String recordSuffix(".json");

// A record lists every file and folder a commit moves: some 300 bytes each for a commit of tens
// of thousands of files, and the settings file twice. A larger one is not read, nor written.
constexpr qint64 maxRecordSize = qint64(16) << 20;

QString stagingRootOf(const QString& instancesFolder)
{
    return FS::PathCombine(instancesFolder, QStringLiteral(".tmp"));
}

QString recordsFolderOf(const QString& instancesFolder)
{
    return FS::PathCombine(stagingRootOf(instancesFolder), recordsName);
}

// Where the commit that stages in that folder keeps its record.
QString recordPathOf(const QString& stagingPath)
{
    const QFileInfo staging(stagingPath);
    return FS::PathCombine(staging.path(), recordsName, staging.fileName() + recordSuffix);
}

// The names of an instance's folder that the program keeps for its own commits, which no road
// from outside brings: what a commit sets aside, and the staging folders' parent.
bool isReservedName(const QString& name)
{
    return name.startsWith(keptPrefix) || name == QLatin1String(".tmp") || name == recordsName;
}

// A name that stands for one entry of a folder, as a record's staging folder and instance do.
bool isPlainEntryName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/')) &&
           !name.contains(QChar(0));
}

bool existsOrLinks(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool isRealFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

// The locks every copy of the program over an instances folder respects lie beside the staging
// folders: one per staging folder, held by its task, and one per instance, held by a commit over it.
const QLatin1String stagingLockSuffix(".staging.lock");
const QLatin1String instanceLockSuffix(".instance.lock");

QString instanceLockOf(const QString& instancesFolder, const QString& id)
{
    return FS::PathCombine(stagingRootOf(instancesFolder), id + instanceLockSuffix);
}

struct TakenLock {
    std::unique_ptr<QLockFile> lock;
    // Who holds it, when a live process does (this one included).
    QString heldBy;
};

// A lock that a process left when it ended is taken over; one a live process holds never is,
// however long it has been held.
TakenLock takeLock(const QString& path)
{
    TakenLock taken;
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    if (QDir().mkpath(QFileInfo(path).path()) && lock->tryLock(0)) {
        taken.lock = std::move(lock);
        return taken;
    }
    if (lock->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString application;
        taken.heldBy = lock->getLockInfo(&pid, &host, &application)
                           ? InstanceStaging::tr("the program running as process %1 (%2)").arg(pid).arg(application)
                           : InstanceStaging::tr("another copy of the program");
    }
    return taken;
}

QJsonArray toJson(const QStringList& list)
{
    QJsonArray array;
    for (const QString& entry : list)
        array.append(entry);
    return array;
}

// The paths of a record, each inside the folder as text; nothing when one is not.
std::optional<QStringList> pathsInside(const QString& folder, const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList paths;
    for (const QJsonValue& entry : value.toArray()) {
        const QString path = entry.toString();
        if (!entry.isString() || path.contains(QChar(0)) || FS::PathCombineSafe(folder, path).isEmpty())
            return std::nullopt;
        paths.append(QDir::cleanPath(path));
    }
    return paths;
}

// Whether the path below root is reached through real folders only, none of them a link, so that
// what is moved or put back there stays in root on disk. A folder on the way that does not exist
// holds no link.
bool reachedWithoutLinks(const QString& root, const QString& relative)
{
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = root;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        path = FS::PathCombine(path, parts.at(i));
        const QFileInfo info(path);
        if (info.isSymLink())
            return false;
        if (!info.exists())
            return true;
    }
    return true;
}

// Whether writing the settings file as written would change, against the one at path, no setting
// that reaches what the launcher starts: what a start puts back or finishes never turns on what
// the pack's rules keep switched off, whoever wrote its record.
bool settingsPassGuard(const QByteArray& written, const QString& path)
{
    INIFile next;
    INIFile current;
    if (!next.loadData(written, path))
        return false;
    if (QFileInfo(path).isFile())
        current.loadFile(path);
    QSet<QString> keys(next.keyBegin(), next.keyEnd());
    keys.unite(QSet<QString>(current.keyBegin(), current.keyEnd()));
    return std::all_of(keys.cbegin(), keys.cend(), [&](const QString& key) {
        return next.value(key) == current.value(key) || PackGuard::reachOf(key) == PackGuard::Reach::None;
    });
}

QString systemMessage(std::errc code)
{
    return QString::fromLocal8Bit(std::make_error_code(code).message().c_str());
}

// Paths for a message: the first few and how many more.
QString listed(const QStringList& paths)
{
    const int shown = 5;
    QString list = paths.mid(0, shown).join(InstanceStaging::tr(", "));
    if (paths.size() > shown)
        list = InstanceStaging::tr("%1 and %n more", nullptr, int(paths.size() - shown)).arg(list);
    return list;
}

// Where a commit stopped, for its message.
QString named(const FS::MoveFailure& failure)
{
    return QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(failure.path), failure.reason);
}

// What a commit over an instance does, recorded before it moves anything: undone when the commit
// fails and, after a kill or a power loss, finished or undone at the next start from the record.
class CommitJournal {
public:
    CommitJournal(QString staging, const QString& destination, QString kept)
        : m_staging(std::move(staging)),
          m_destination(QFileInfo(destination).absoluteFilePath()),
          m_kept(std::move(kept)),
          m_record(recordPathOf(m_staging))
    {
        // Links are entries of their own, never walked into.
        QDirIterator it(m_staging, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QString relative = QDir(m_staging).relativeFilePath(it.filePath());
            if (it.fileInfo().isDir() && !it.fileInfo().isSymLink()) {
                m_folders.append(relative);
                if (QFileInfo(FS::PathCombine(m_destination, relative)).isDir())
                    m_existingFolders.insert(relative);
            } else {
                m_files.append(relative);
            }
        }
    }

    // The record at that path: one that the program's commits keep beside the staging folders
    // (legacy false), or one an earlier version kept in an instance's folder. Nothing, with the
    // reason, when it is larger than any commit writes, cannot be read or is no record of a commit.
    static std::optional<CommitJournal> read(const QString& recordPath, const QString& instancesFolder, bool legacy, QString& why)
    {
        const QFileInfo info(recordPath);
        if (info.isSymLink() || !info.isFile()) {
            why = QStringLiteral("it is not a plain file");
            return std::nullopt;
        }
        if (info.size() > maxRecordSize) {
            why = QStringLiteral("it is larger (%1 bytes) than any record of a commit").arg(info.size());
            return std::nullopt;
        }
        QFile file(recordPath);
        if (!file.open(QIODevice::ReadOnly)) {
            why = file.errorString();
            return std::nullopt;
        }
        // It may have grown since.
        const QByteArray bytes = file.read(maxRecordSize + 1);
        if (bytes.size() > maxRecordSize) {
            why = QStringLiteral("it is larger than any record of a commit");
            return std::nullopt;
        }
        QJsonParseError error{};
        const QJsonObject record = QJsonDocument::fromJson(bytes, &error).object();
        if (error.error != QJsonParseError::NoError) {
            why = error.errorString();
            return std::nullopt;
        }
        const QString staging = record.value("staging").toString();
        const QString instance = legacy ? QFileInfo(info.path()).dir().dirName() : record.value("instance").toString();
        const QString state = record.value("state").toString();
        const bool named = legacy ? info.fileName() == recordName && info.dir().dirName() == keptPrefix + staging
                                  : info.fileName() == staging + recordSuffix;
        if (record.value("format").toInt() != (legacy ? 1 : 2) || !isPlainEntryName(staging) || !isPlainEntryName(instance) ||
            instance == QLatin1String(".tmp") || !named || (state != "setting aside" && state != "moving in" && state != "committed")) {
            why = QStringLiteral("not a record of this program's commits");
            return std::nullopt;
        }
        CommitJournal journal;
        journal.m_recovering = true;
        journal.m_record = recordPath;
        journal.m_destination = legacy ? QFileInfo(info.path()).absolutePath() : FS::PathCombine(instancesFolder, instance);
        journal.m_kept = FS::PathCombine(journal.m_destination, keptPrefix + staging);
        const auto files = pathsInside(journal.m_destination, record.value("files"));
        const auto folders = pathsInside(journal.m_destination, record.value("folders"));
        const auto existing = pathsInside(journal.m_destination, record.value("existingFolders"));
        if (!files || !folders || !existing) {
            why = QStringLiteral("not a record of this program's commits");
            return std::nullopt;
        }
        journal.m_staging = FS::PathCombine(stagingRootOf(instancesFolder), staging);
        journal.m_movingIn = state != "setting aside";
        journal.m_committed = state == "committed";
        journal.m_files = *files;
        journal.m_folders = *folders;
        journal.m_existingFolders = QSet<QString>(existing->cbegin(), existing->cend());
        if (record.contains("settings")) {
            const QJsonObject settings = record.value("settings").toObject();
            // A commit records the instance's own settings file, and no other.
            if (settings.value("path").toString() != QLatin1String("instance.cfg")) {
                why = QStringLiteral("the settings file it records is not the instance's");
                return std::nullopt;
            }
            journal.m_settingsPath = FS::PathCombine(journal.m_destination, QStringLiteral("instance.cfg"));
            const auto decode = [&settings](const char* key, QByteArray& bytes) {
                if (!settings.contains(key))
                    return true;
                const auto decoded =
                    QByteArray::fromBase64Encoding(settings.value(key).toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                bytes = *decoded;
                return settings.value(key).isString() && decoded;
            };
            journal.m_hadSettings = settings.contains("before");
            journal.m_hasSettingsAfter = settings.contains("after");
            if (!decode("before", journal.m_settings) || !decode("after", journal.m_settingsAfter)) {
                why = QStringLiteral("the settings it records cannot be read");
                return std::nullopt;
            }
        }
        return journal;
    }

    // Why the start may not act on the record: what it would write, move or put back lies behind a
    // link or outside the instance, or the settings it would write turn on what the pack's rules
    // keep off. Empty when it may; nothing is changed to tell.
    QString refusal(bool legacy) const
    {
        if (!QFileInfo(m_destination).isDir())
            return InstanceStaging::tr("the instance's folder %1 is not there.").arg(m_destination);
        if (!isRealFolder(m_kept) && existsOrLinks(m_kept))
            return InstanceStaging::tr("%1 is not a folder.").arg(m_kept);
        const QString setAside = FS::PathCombine(m_kept, setAsideName);
        if (!isRealFolder(setAside) && existsOrLinks(setAside))
            return InstanceStaging::tr("%1 is not a folder.").arg(setAside);
        const QString stagingRoot = QFileInfo(m_staging).path();
        if ((existsOrLinks(stagingRoot) && !isRealFolder(stagingRoot)) || (existsOrLinks(m_staging) && !isRealFolder(m_staging)))
            return InstanceStaging::tr("the staging folder %1 is not a folder.").arg(m_staging);
        // An earlier version's record lies where an import may have put it: one that would take
        // files of the instance out to its staging folder is followed only while the start kept
        // that folder for it, which no import can name ahead.
        if (legacy && !m_committed && !isRealFolder(m_staging))
            return InstanceStaging::tr("its staging folder %1 is gone, so it is not known to be the program's.").arg(m_staging);

        QStringList behindLinks;
        const auto check = [&behindLinks](const QString& root, const QString& relative) {
            if (!reachedWithoutLinks(root, relative))
                behindLinks.append(FS::PathCombine(root, relative));
        };
        for (const QString& relative : m_movingIn && !m_committed ? m_files : QStringList()) {
            check(m_destination, relative);
            check(m_staging, relative);
        }
        for (const QString& relative : m_committed ? QStringList() : m_folders) {
            check(m_destination, relative);
            check(m_staging, relative);
        }
        if (!m_committed && isRealFolder(setAside)) {
            QDirIterator it(setAside, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                // Never a link put into the instance: what one leads to is no file of the instance.
                if (it.fileInfo().isSymLink())
                    behindLinks.append(it.filePath());
                else
                    check(m_destination, QDir(setAside).relativeFilePath(it.filePath()));
            }
        }
        if (!behindLinks.isEmpty())
            return InstanceStaging::tr("it would move files through links or put links into the instance (%1).").arg(listed(behindLinks));

        if (!m_settingsPath.isEmpty()) {
            if (QFileInfo(m_settingsPath).isSymLink())
                return InstanceStaging::tr("the instance's settings file %1 is a link.").arg(m_settingsPath);
            const bool writes = m_committed ? m_hasSettingsAfter : m_hadSettings;
            if (writes && !settingsPassGuard(m_committed ? m_settingsAfter : m_settings, m_settingsPath))
                return InstanceStaging::tr("the settings it would write into %1 would turn on what runs a program at launch.")
                    .arg(m_settingsPath);
        }
        return {};
    }

    // Records the commit before anything moves, so that a start after a cut-off finds it.
    bool begin()
    {
        // Never into what another commit kept.
        const QString records = QFileInfo(m_record).path();
        if (existsOrLinks(m_kept) || existsOrLinks(m_record) || (existsOrLinks(records) && !isRealFolder(records)) ||
            !QDir().mkpath(records) || !QDir().mkpath(m_kept))
            return false;
        FS::syncPaths({}, {m_destination});
        if (!write()) {
            FS::deletePath(m_kept);
            return false;
        }
        FS::syncPaths({}, {records});
        return true;
    }

    // Moves a file of the instance out of the way, into the folder of what the commit replaced, at
    // its own path there.
    bool setAside(const QString& path, FS::MoveFailure* failure = nullptr)
    {
        const QString relative = FS::PathCombineSafe(QString(), QDir(m_destination).relativeFilePath(path));
        const QString kept = relative.isEmpty() ? QString() : FS::PathCombine(m_kept, setAsideName, relative);
        if (kept.isEmpty()) {
            qWarning() << "Could not set" << path << "aside: it lies outside the instance";
            return false;
        }
        bool moved = false;
        FS::MoveFailure why;
        if (!existsOrLinks(kept)) {
            moved = FS::move(path, kept, &why);
            // What a failed move copied is a second copy of a file still in its place.
            if (!moved && existsOrLinks(path))
                FS::deletePath(kept);
        } else if (isRealFolder(kept) && isRealFolder(path)) {
            moved = FS::moveOver(path, kept, &why);
        } else {
            // Never over something kept already: a rename would replace it.
            why = {kept, systemMessage(std::errc::file_exists)};
        }
        if (!moved) {
            if (why.path.isEmpty())
                why = {path, InstanceStaging::tr("it could not be moved into %1").arg(QDir::toNativeSeparators(m_kept))};
            qWarning() << "Could not set" << path << "aside:" << why.reason;
            if (failure)
                *failure = why;
            return false;
        }
        reached(InstanceStaging::CommitStep::SetAside);
        return true;
    }

    // Sets aside every file of the instance that a staged file of the same path would replace.
    bool setAsideReplaced(FS::MoveFailure* failure)
    {
        for (const QString& relative : std::as_const(m_files)) {
            const QString target = FS::PathCombine(m_destination, relative);
            const QFileInfo info(target);
            // A folder in a file's place blocks the move itself, which then fails.
            if (info.isDir() && !info.isSymLink())
                continue;
            if (existsOrLinks(target) && !setAside(target, failure))
                return false;
        }
        return true;
    }

    // The instance's settings file as it was, to put back; called before the commit begins.
    void keepSettings(const QString& path)
    {
        m_settingsPath = path;
        QFile file(path);
        m_hadSettings = file.open(QIODevice::ReadOnly);
        if (m_hadSettings)
            m_settings = file.readAll();
    }

    void settingsChanging() { m_settingsTouched = true; }

    // Whether the record is still the one this commit last wrote: one taken away or replaced meanwhile
    // means that something else acts on the instance, and this commit must not claim it.
    bool recordStands() const
    {
        QFile file(m_record);
        return file.size() == m_written.size() && file.open(QIODevice::ReadOnly) && file.readAll() == m_written;
    }

    bool recordLost() const { return m_recordLost; }
    qsizetype stagedFiles() const { return m_files.size(); }

    // Records that every file of the instance in the way is set aside: from here on a file at the
    // path of a staged one is the staged one, which the staging folder then need not hold to tell.
    bool recordMovingIn()
    {
        m_movingIn = true;
        if (!write()) {
            m_movingIn = false;
            return false;
        }
        return true;
    }

    // The instance's settings object as it was, in memory and on disk.
    bool restoreSettings(SettingsObject* settings)
    {
        if (m_settingsPath.isEmpty())
            return true;
        const auto writeBack = [this] {
            try {
                // A failed write left the file as it was.
                QFile current(m_settingsPath);
                if (m_hadSettings && current.open(QIODevice::ReadOnly) && current.readAll() == m_settings)
                    return true;
                if (m_hadSettings)
                    FS::write(m_settingsPath, m_settings);
                else if (existsOrLinks(m_settingsPath))
                    return FS::deletePath(m_settingsPath);
                return true;
            } catch (const Exception& e) {
                qCritical() << "Could not put back" << m_settingsPath << ":" << e.cause();
                return false;
            }
        };
        if (!writeBack())
            return false;
        if (settings && m_settingsTouched) {
            // Read again from the file put back; the write this makes is replaced by its exact bytes once more.
            settings->suspendSave();
            settings->reload();
            settings->resumeSave();
            return writeBack();
        }
        return true;
    }

    // Records that every file moved and the settings were written: from here on the commit stands,
    // and a start after a cut-off finishes it.
    bool recordCommitted()
    {
        if (!m_settingsPath.isEmpty()) {
            QFile file(m_settingsPath);
            m_hasSettingsAfter = file.open(QIODevice::ReadOnly);
            m_settingsAfter = m_hasSettingsAfter ? file.readAll() : QByteArray();
        }
        // The new version's files and settings reach the disk before the record that says they stand.
        syncCommitted();
        m_committed = true;
        if (!write()) {
            m_committed = false;
            return false;
        }
        FS::syncPaths({}, {QFileInfo(m_record).path()});
        reached(InstanceStaging::CommitStep::Recorded);
        return true;
    }

    bool committed() const { return m_committed; }

    // Syncs only what the commit wrote: the moved files and settings, and every folder an entry
    // was moved or renamed into, here and where the replaced files were set aside.
    void syncCommitted() const
    {
        QStringList files;
        files.reserve(m_files.size() + 1);
        for (const QString& relative : m_files)
            files.append(FS::PathCombine(m_destination, relative));
        if (m_hasSettingsAfter)
            files.append(m_settingsPath);
        QStringList folders{m_destination, m_kept};
        for (const QString& relative : m_folders)
            folders.append(FS::PathCombine(m_destination, relative));
        const QString setAside = FS::PathCombine(m_kept, setAsideName);
        if (isRealFolder(setAside)) {
            folders.append(setAside);
            QDirIterator it(setAside, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext())
                folders.append(it.next());
        }
        FS::syncPaths(files, folders);
    }

    // The files of the new version that are not in the instance.
    QStringList missingFromInstance() const
    {
        QStringList missing;
        for (const QString& relative : m_files) {
            if (!existsOrLinks(FS::PathCombine(m_destination, relative)))
                missing.append(relative);
        }
        return missing;
    }

    // The settings the commit recorded as the new version's, written again where they are not.
    bool settle() const
    {
        if (m_settingsPath.isEmpty() || !m_hasSettingsAfter)
            return true;
        QFile current(m_settingsPath);
        if (current.open(QIODevice::ReadOnly) && current.readAll() == m_settingsAfter)
            return true;
        try {
            FS::write(m_settingsPath, m_settingsAfter);
            return true;
        } catch (const Exception& e) {
            qCritical() << "Could not write" << m_settingsPath << ":" << e.cause();
            return false;
        }
    }

    // The paths of the instance that hold something where a set-aside file would be put back, which
    // no step of the rollback moves away.
    QStringList inTheWayOfPutBack() const
    {
        const QSet<QString> staged(m_files.cbegin(), m_files.cend());
        const QString setAside = FS::PathCombine(m_kept, setAsideName);
        QStringList blocked;
        QDirIterator it(setAside, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QString relative = QDir(setAside).relativeFilePath(it.filePath());
            const QString original = FS::PathCombine(m_destination, relative);
            if (!existsOrLinks(original))
                continue;
            // A folder merges into the folder there, a file of the new version there goes back out first.
            if ((isRealFolder(it.filePath()) && isRealFolder(original)) ||
                (m_movingIn && staged.contains(relative) && !existsOrLinks(FS::PathCombine(m_staging, relative)) &&
                 !isRealFolder(original)))
                continue;
            blocked.append(relative);
        }
        return blocked;
    }

    // Puts back everything moved so far: the staged files into the staging folder, the
    // instance's own to where they were. False when something could not be put back.
    bool rollBack()
    {
        bool restored = FS::ensureFolderPathExists(m_staging);
        // Before every file in the way was set aside nothing was moved in; a folder is never a staged file.
        for (const QString& relative : m_movingIn ? m_files : QStringList()) {
            const QString staged = FS::PathCombine(m_staging, relative);
            const QString moved = FS::PathCombine(m_destination, relative);
            if (existsOrLinks(staged) || !existsOrLinks(moved) || isRealFolder(moved))
                continue;
            if (!FS::move(moved, staged)) {
                qCritical() << "Could not take" << moved << "back out of the instance";
                restored = false;
            }
        }
        for (const QString& relative : std::as_const(m_folders))
            FS::ensureFolderPathExists(FS::PathCombine(m_staging, relative));
        // The folders the move made, deepest first: only empty ones, never one of the instance's own.
        QStringList made;
        for (const QString& relative : std::as_const(m_folders)) {
            if (!m_existingFolders.contains(relative))
                made.append(relative);
        }
        std::sort(made.begin(), made.end(), [](const QString& a, const QString& b) { return a.count('/') > b.count('/'); });
        for (const QString& relative : std::as_const(made)) {
            const QString folder = FS::PathCombine(m_destination, relative);
            if (QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink())
                QDir().rmdir(folder);
        }
        const QString setAside = FS::PathCombine(m_kept, setAsideName);
        if (isRealFolder(setAside) && !putBack(setAside, m_destination))
            restored = false;
        return restored;
    }

    // Lets go of what the commit replaced: the set-aside files first and the record last, so that
    // a start after a cut-off in between lets go of the rest. Below the kept folder no link is
    // followed.
    void letGo()
    {
        const QString setAside = FS::PathCombine(m_kept, setAsideName);
        QStringList files;
        QDirIterator it(setAside, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (!isRealFolder(it.filePath()))
                files.append(it.filePath());
        }
        for (const QString& file : std::as_const(files)) {
            QFile::remove(file);
            reached(InstanceStaging::CommitStep::LetGo);
        }
        if (!FS::deletePath(setAside) || !FS::deletePath(m_kept)) {
            qWarning() << "Could not remove" << m_kept << "; its record stays for the next start";
            return;
        }
        QFile::remove(m_record);
    }

    QString kept() const { return m_kept; }
    QString record() const { return m_record; }
    QString destination() const { return m_destination; }
    QString staging() const { return m_staging; }

private:
    CommitJournal() = default;

    // The record, replacing the last one whole; never one this commit did not write.
    bool write()
    {
        if (!m_written.isEmpty() && !recordStands()) {
            qCritical() << "The record" << m_record << "of the commit in" << m_kept << "was taken away while the commit ran";
            m_recordLost = true;
            return false;
        }
        QJsonObject record{{"format", 2},
                           {"instance", QFileInfo(m_destination).fileName()},
                           {"state", m_committed  ? "committed"
                                     : m_movingIn ? "moving in"
                                                  : "setting aside"},
                           {"staging", QFileInfo(m_staging).fileName()},
                           {"files", toJson(m_files)},
                           {"folders", toJson(m_folders)},
                           {"existingFolders", toJson(QStringList(m_existingFolders.cbegin(), m_existingFolders.cend()))}};
        if (!m_settingsPath.isEmpty()) {
            QJsonObject settings{{"path", QDir(m_destination).relativeFilePath(m_settingsPath)}};
            if (m_hadSettings)
                settings.insert("before", QString::fromLatin1(m_settings.toBase64()));
            if (m_committed && m_hasSettingsAfter)
                settings.insert("after", QString::fromLatin1(m_settingsAfter.toBase64()));
            record.insert("settings", settings);
        }
        const QByteArray bytes = QJsonDocument(record).toJson(QJsonDocument::Compact);
        // What the start would not read stands for no record.
        if (bytes.size() > maxRecordSize) {
            qCritical() << "The commit in" << m_destination << "has too many files for its record:" << bytes.size() << "bytes";
            return false;
        }
        try {
            // The folder stays while the program runs, but a user may have cleared it.
            FS::ensureFolderPathExists(QFileInfo(m_record).path());
            FS::write(m_record, bytes);
            m_written = bytes;
            return true;
        } catch (const Exception& e) {
            qCritical() << "Could not record the commit in" << m_kept << ":" << e.cause();
            return false;
        }
    }

    // Moves what lies below the kept folder back to the same paths below the instance's folder,
    // merging folders into those there, never into a link; nothing is moved over what is there. At
    // a start no link is put into the instance.
    bool putBack(const QString& kept, const QString& original) const
    {
        bool restored = true;
        const QFileInfoList entries = QDir(kept).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            const QString target = FS::PathCombine(original, entry.fileName());
            // The commit that runs puts back into a linked folder of the user's what it took from there.
            if (entry.isDir() && !entry.isSymLink() && (m_recovering ? isRealFolder(target) : QFileInfo(target).isDir())) {
                restored = putBack(entry.filePath(), target) && restored;
                continue;
            }
            if (m_recovering && entry.isSymLink()) {
                qCritical() << "Not putting the link" << entry.filePath() << "into the instance";
                restored = false;
                continue;
            }
            if (existsOrLinks(target) || !FS::move(entry.filePath(), target)) {
                qCritical() << "Could not put" << target << "back; it is kept in" << entry.filePath();
                restored = false;
            }
        }
        return restored;
    }

    QString m_staging;
    QString m_destination;
    QString m_kept;
    QString m_record;
    // Read from a record at a start, rather than made by the commit that runs.
    bool m_recovering = false;
    QStringList m_files;
    QStringList m_folders;
    QSet<QString> m_existingFolders;
    QString m_settingsPath;
    QByteArray m_settings;
    bool m_hadSettings = false;
    bool m_settingsTouched = false;
    QByteArray m_settingsAfter;
    bool m_hasSettingsAfter = false;
    bool m_movingIn = false;
    bool m_committed = false;
    // The record as this commit last wrote it.
    QByteArray m_written;
    bool m_recordLost = false;
};

}  // namespace

InstanceStaging::InstanceStaging(InstanceList* parent, InstanceTask* child, SettingsObjectPtr settings)
    : m_instanceList(parent), m_backoff{1, 1, 16, 2}, m_child(child)
{
    const QString base = stagingRootOf(m_instanceList->instanceDir());
    for (int attempt = 0; attempt < 256; ++attempt) {
        const QString name = QUuid::createUuid().toString(QUuid::Id128).left(6);
        const QString candidate = FS::PathCombine(base, name);
        if (existsOrLinks(candidate))
            continue;
        // Locked before it exists: a start of another copy of the program never clears it away.
        TakenLock taken = takeLock(FS::PathCombine(base, name + stagingLockSuffix));
        if (!taken.lock) {
            if (taken.heldBy.isEmpty())
                break;
            continue;
        }
        if (existsOrLinks(candidate))
            continue;
        if (QDir().mkpath(candidate)) {
            m_stagingPath = candidate;
            m_stagingLock = std::move(taken.lock);
        }
        break;
    }
    m_guiSteps = std::make_shared<GuiSteps>();

    m_child->setStagingPath(m_stagingPath);
    m_child->setGlobalSettings(std::move(settings));

    connect(m_child.get(), &Task::succeeded, this, &InstanceStaging::childSucceeded);
    connect(m_child.get(), &Task::failed, this, &InstanceStaging::childFailed);
    connect(m_child.get(), &Task::aborted, this, &InstanceStaging::childAborted);
    connect(m_child.get(), &Task::abortStatusChanged, this, [this](bool canAbort) {
        if (m_phase == Phase::Task)
            setAbortable(canAbort);
    });
    connect(m_child.get(), &Task::abortButtonTextChanged, this, [this](const QString& text) {
        m_childChangedButtonText = true;
        setAbortButtonText(text);
    });
    connect(m_child.get(), &Task::status, this, &Task::setStatus);
    connect(m_child.get(), &Task::details, this, &Task::setDetails);
    connect(m_child.get(), &Task::progress, this, &Task::setProgress);
    connect(m_child.get(), &Task::stepProgress, this, &InstanceStaging::propagateStepProgress);
    m_backoffTimer.setSingleShot(true);
    connect(&m_backoffTimer, &QTimer::timeout, this, &InstanceStaging::childSucceeded);
}

// How the commit's worker has a step done on the GUI thread; gone once the task is.
struct InstanceStaging::GuiSteps {
    QMutex mutex;
    QWaitCondition ran;
    bool gone = false;
};

InstanceStaging::~InstanceStaging()
{
    // The rules work in the staging folder, which goes with this task's end.
    m_rulesWatcher.disconnect(this);
    m_stopWalk->store(true);
    m_rules.waitForFinished();
    // A commit cut off here is finished or undone by the next start, from its record.
    {
        QMutexLocker locker(&m_guiSteps->mutex);
        m_guiSteps->gone = true;
        m_guiSteps->ran.wakeAll();
    }
    m_commitWatcher.disconnect(this);
    m_commit.waitForFinished();
    unmarkUpdating();
}

bool InstanceStaging::onGuiThread(const std::function<void()>& step)
{
    if (QThread::currentThread() == thread()) {
        step();
        return true;
    }
    const std::shared_ptr<GuiSteps> steps = m_guiSteps;
    const auto done = std::make_shared<bool>(false);
    QMutexLocker locker(&steps->mutex);
    if (steps->gone)
        return false;
    QMetaObject::invokeMethod(
        this,
        [steps, done, &step] {
            QMutexLocker locker(&steps->mutex);
            if (steps->gone)
                return;
            step();
            *done = true;
            steps->ran.wakeAll();
        },
        Qt::QueuedConnection);
    while (!*done && !steps->gone)
        steps->ran.wait(&steps->mutex);
    return *done;
}

void InstanceStaging::releaseStagingLock()
{
    m_stagingLock.reset();
}

void InstanceStaging::emitSucceeded()
{
    releaseStagingLock();
    Task::emitSucceeded();
}

void InstanceStaging::emitFailed(QString reason)
{
    releaseStagingLock();
    Task::emitFailed(std::move(reason));
}

void InstanceStaging::emitAborted()
{
    releaseStagingLock();
    Task::emitAborted();
}

void InstanceStaging::setCommitProbeForTesting(std::function<bool()> probe)
{
    commitProbe = std::move(probe);
}

void InstanceStaging::setCommitStepProbeForTesting(std::function<void(CommitStep)> probe)
{
    commitStepProbe = std::move(probe);
}

bool InstanceStaging::canAbort() const
{
    switch (m_phase) {
        case Phase::Task:
            return m_child && m_child->canAbort();
        case Phase::Walk:
            return isRunning();
        case Phase::Commit:
            break;
    }
    return false;
}

bool InstanceStaging::abort()
{
    if (!canAbort())
        return false;
    if (m_phase == Phase::Walk) {
        // The walk stops at its next step; its end then throws the staging folder away.
        m_stopWalk->store(true);
        return true;
    }
    return m_child->abort();
}

QStringList InstanceStaging::warnings() const
{
    return (m_child ? m_child->warnings() : QStringList()) + m_warnings;
}

void InstanceStaging::executeTask()
{
    if (m_stagingPath.isEmpty()) {
        emitFailed(tr("Could not create staging folder"));
        return;
    }
    m_child->start();
}

void InstanceStaging::childSucceeded()
{
    if (!isRunning() || m_commit.isRunning())
        return;
    if (!m_rulesApplied) {
        startPackRules();
        return;
    }
    m_attempt = m_backoff();

    const QString group = m_child->group();
    const bool replace = m_child->shouldOverride();
    const QString instancesFolder = m_instanceList->instanceDir();
    const QString id = replace ? m_child->originalInstanceId() : FS::DirNameFromString(m_child->modifiedName(), instancesFolder);

    // An empty or climbing id would commit into the instances folder itself, or beside it.
    const QString destination = FS::PathCombineSafe(instancesFolder, id);
    if (id.isEmpty() || destination.isEmpty() || QFileInfo(destination).path() != instancesFolder) {
        m_backoffTimer.stop();
        FS::deletePath(m_stagingPath);
        emitFailed(replace ? tr("Could not commit the instance: the instance to update is not known.")
                           : tr("Could not commit the instance: no free folder name was found for it."));
        return;
    }

    // Moving an update over the folder of a game that runs would change its files under it.
    if (replace) {
        const auto existing = m_instanceList->getInstanceById(id);
        if (existing && existing->isRunning()) {
            m_backoffTimer.stop();
            FS::deletePath(m_stagingPath);
            emitFailed(tr("Could not update the instance while its game is running. Close the game and update again."));
            return;
        }
        startCommitOver(id, destination);
        return;
    }
    FS::MoveFailure stopped;
    if (m_instanceList->commitStagedInstance(m_stagingPath, id, group, replace, &stopped)) {
        m_backoffTimer.stop();
        for (const QString& path : m_child->filesToRemoveOnceCommitted())
            FS::deletePath(path);
        emitSucceeded();
        return;
    }
    m_blockedBy = stopped.path.isEmpty() ? QString() : named(stopped);
    retryLater();
}

void InstanceStaging::retryLater()
{
    if (m_attempt == m_maxBackoff) {
        m_backoffTimer.stop();
        FS::deletePath(m_stagingPath);
        emitFailed(
            m_blockedBy.isEmpty()
                ? tr("Failed to commit instance, even after multiple retries. It is being blocked by something.")
                : tr("Failed to commit instance, even after multiple retries. It is being blocked by something: %1.").arg(m_blockedBy));
        return;
    }
    qDebug() << "Failed to commit instance" << m_child->name() << "Initiating backoff:" << m_attempt;
    m_backoffTimer.start(static_cast<int>(m_attempt) * 500);
}

void InstanceStaging::startCommitOver(const QString& id, const QString& destination)
{
    m_commitId = id;
    m_commitDestination = destination;
    const BaseInstance::Ptr replaced = m_instanceList->getInstanceById(id);
    // Marked in the same turn of the GUI thread as the check that its game is not running: a
    // launch that came before stops the commit, one that comes after is refused.
    if (replaced) {
        replaced->setUpdating(true);
        m_markedUpdating = replaced;
    }
    setStatus(tr("Moving the update into the instance"));
    // Thousands of files moved and a flush of the disk are no work for the GUI thread.
    m_commit = QtConcurrent::run(QThreadPool::globalInstance(), [this, replaced, id, destination] {
        QString failure;
        const CommitOutcome outcome = commitOver(replaced, id, destination, failure);
        m_commitFailure = failure;
        m_commitOutcome = outcome;
    });
    connect(&m_commitWatcher, &QFutureWatcherBase::finished, this, &InstanceStaging::commitOverFinished, Qt::UniqueConnection);
    m_commitWatcher.setFuture(m_commit);
}

void InstanceStaging::unmarkUpdating()
{
    if (const BaseInstance::Ptr marked = std::exchange(m_markedUpdating, nullptr))
        marked->setUpdating(false);
}

void InstanceStaging::commitOverFinished()
{
    unmarkUpdating();
    if (!isRunning())
        return;
    switch (m_commitOutcome) {
        case CommitOutcome::Committed:
            m_backoffTimer.stop();
            setProgress(m_commitFiles, m_commitFiles);
            m_instanceList->stagedMovedOver(m_commitId);
            for (const QString& path : m_child->filesToRemoveOnceCommitted())
                FS::deletePath(path);
            emitSucceeded();
            return;
        case CommitOutcome::Failed:
            m_backoffTimer.stop();
            // What could not be put back stays for the next start, which needs the staged files as they are.
            if (!QFileInfo::exists(recordPathOf(m_stagingPath)))
                FS::deletePath(m_stagingPath);
            emitFailed(m_commitFailure);
            return;
        case CommitOutcome::Blocked:
            setStatus(tr("Waiting to commit the instance: %1.").arg(m_blockedBy));
            break;
    }
    retryLater();
}

InstanceStaging::CommitOutcome InstanceStaging::commitOver(const BaseInstance::Ptr& replaced,
                                                           const QString& id,
                                                           const QString& destination,
                                                           QString& failure)
{
    // One commit over an instance at a time, whichever copy of the program runs it; a start's
    // recovery leaves the instance alone meanwhile.
    const TakenLock instanceLock = takeLock(instanceLockOf(QFileInfo(destination).path(), id));
    if (!instanceLock.lock && !instanceLock.heldBy.isEmpty()) {
        m_blockedBy = tr("another update of the instance is being committed by %1").arg(instanceLock.heldBy);
        failure = tr("Failed to commit instance. It is being blocked by something: %1.").arg(m_blockedBy);
        return CommitOutcome::Blocked;
    }
    // Set aside in the instance's own folder: the same disk, so setting aside is a rename, and never
    // in ".tmp", which the next start clears but for the staging folders that a record names.
    CommitJournal journal(m_stagingPath, destination, FS::PathCombine(destination, keptPrefix + QFileInfo(m_stagingPath).fileName()));
    const InstanceTask::SettingsChange& change = m_child->replacedSettingsChange();
    if (replaced && change)
        journal.keepSettings(FS::PathCombine(replaced->instanceRoot(), QStringLiteral("instance.cfg")));
    if (!journal.begin()) {
        failure = tr("Could not commit the instance: the record of the commit could not be written in %1.").arg(journal.record());
        return CommitOutcome::Failed;
    }
    // Says what the instance holds once put back: as it was only when all of it went back.
    const auto putBack = [this, &journal, &replaced](const QString& reason, bool leftAsItWas = false) -> QString {
        // The settings object lives on the GUI thread; its file is one small write.
        bool settingsBack = false;
        onGuiThread([&] { settingsBack = journal.restoreSettings(replaced ? replaced->settings().get() : nullptr); });
        const bool filesBack = journal.rollBack();
        if (settingsBack && filesBack) {
            journal.letGo();
            return leftAsItWas ? reason + QLatin1Char(' ') + tr("The instance was left as it was.") : reason;
        }
        if (filesBack)
            return reason + QLatin1Char('\n') +
                   tr("The instance's files are those of the old version again, but its settings could not be put back: they name "
                      "the new version until the program, at its next start, puts them back.");
        return reason + QLatin1Char('\n') +
               tr("Not everything could be put back: what is missing from the instance is kept in %1.").arg(journal.kept());
    };
    const auto recordTakenAway = [&journal] {
        return tr("Could not commit the instance: its record %1 was taken away while the commit ran, by another program or by "
                  "hand, so the instance was not updated.")
            .arg(journal.record());
    };
    const auto recordNotWritten = [&journal, &putBack, &recordTakenAway] {
        if (journal.recordLost())
            return putBack(recordTakenAway());
        return putBack(tr("Could not commit the instance: the record of the commit could not be written in %1.").arg(journal.record()),
                       true);
    };

    // The old version's files go first: a file of the new one may take the same place.
    FS::MoveFailure stopped;
    for (const InstanceTask::Removal& removal : m_child->removalsAtCommit()) {
        const QFileInfo info(removal.path);
        if (!info.exists() && !info.isSymLink())
            continue;
        // What the old version installed is a plain file: a folder or a link at its name (a twin
        // of a ".disabled" name, a name read back wrong) is the user's.
        if (!info.isFile() || info.isSymLink()) {
            qWarning() << "Not removing" << removal.path << ": it is no plain file the old version installed";
            continue;
        }
        if (!InstanceCreationTask::liesInsideOnDisk(removal.folder, removal.path)) {
            qWarning() << "Not removing" << removal.path << ": a linked folder takes it outside the instance";
            continue;
        }
        if (!m_child->savesMayGo() && InstanceCreationTask::liesInSavesOnDisk(removal.folder, removal.path)) {
            qWarning() << "Not removing" << removal.path << ": the user did not agree to remove saves";
            continue;
        }
        if (!journal.setAside(removal.path, &stopped)) {
            failure = putBack(tr("Failed to remove old conflicting files: %1 could not be set aside (%2).")
                                  .arg(QDir::toNativeSeparators(removal.path), stopped.reason));
            return CommitOutcome::Failed;
        }
    }
    if (!journal.setAsideReplaced(&stopped)) {
        failure =
            putBack(tr("Could not commit the instance: a file of the instance to update could not be replaced: %1.").arg(named(stopped)));
        return CommitOutcome::Failed;
    }
    if (!journal.recordMovingIn()) {
        failure = recordNotWritten();
        return CommitOutcome::Failed;
    }

    // Shown as it goes, a few times a second at most: every file would flood the GUI thread.
    const qint64 total = journal.stagedFiles();
    m_commitFiles = total;
    qint64 moved = 0;
    QElapsedTimer shown;
    const auto movedOne = [this, &moved, &shown, total] {
        ++moved;
        if (!shown.isValid() || shown.elapsed() >= 100) {
            shown.restart();
            QMetaObject::invokeMethod(
                this, [this, moved, total] { setProgress(std::min(moved, total), total); }, Qt::QueuedConnection);
        }
        reached(CommitStep::MovedIn);
    };
    if (!InstanceList::moveStagedOver(m_stagingPath, destination, &stopped, movedOne)) {
        // Tried again later only from where it started.
        m_blockedBy = named(stopped);
        const QString reason = tr("Failed to commit instance. It is being blocked by something: %1.").arg(m_blockedBy);
        failure = putBack(reason);
        return failure == reason ? CommitOutcome::Blocked : CommitOutcome::Failed;
    }
    // Nor does it claim the new version once something else took its record.
    if (!journal.recordStands()) {
        qCritical() << "The record" << journal.record() << "of the commit in" << journal.kept() << "was taken away while the commit ran";
        failure = putBack(recordTakenAway());
        return CommitOutcome::Failed;
    }

    // Last, the instance takes the new version's settings: the claim that it holds the new version.
    // Its settings object is the GUI thread's, and this is one small file.
    bool saved = false;
    onGuiThread([&] {
        saved = true;
        if (replaced && change) {
            const SettingsObjectPtr settings = replaced->settings();
            journal.settingsChanging();
            settings->suspendSave();
            change(*replaced);
            settings->resumeSave();
            if (auto* file = dynamic_cast<INISettingsObject*>(settings.get()))
                saved = !file->hasUnsavedChanges();
        }
        saved = saved && (!commitProbe || commitProbe());
    });
    if (!saved) {
        failure = putBack(tr("Could not commit the instance: the settings of the instance to update could not be saved."), true);
        return CommitOutcome::Failed;
    }
    if (!journal.recordCommitted()) {
        failure = recordNotWritten();
        return CommitOutcome::Failed;
    }
    journal.letGo();
    return CommitOutcome::Committed;
}

void InstanceStaging::startPackRules()
{
    m_rulesApplied = true;
    m_phase = Phase::Walk;
    // The task has ended: Abort now stops the walk, and says so whatever the task called it.
    if (m_childChangedButtonText)
        setAbortButtonText(tr("Abort"));
    setAbortable(true);
    QString replacedSettings;
    if (m_child->shouldOverride() && !m_child->originalInstanceId().isEmpty()) {
        const QString replaced = FS::PathCombineSafe(m_instanceList->instanceDir(), m_child->originalInstanceId());
        if (!replaced.isEmpty())
            replacedSettings = FS::PathCombine(replaced, QStringLiteral("instance.cfg"));
    }
    // The walk over every staged file is no work for the GUI thread.
    const QString staging = m_stagingPath;
    const bool outside = m_child->bringsOutsideFiles();
    const std::shared_ptr<std::atomic_bool> stop = m_stopWalk;
    // The user who kept their saves keeps every file of their worlds.
    const QString keepWorldsOf = replacedSettings.isEmpty() || m_child->savesMayGo() ? QString() : QFileInfo(replacedSettings).path();
    m_rules = QtConcurrent::run(QThreadPool::globalInstance(), [staging, outside, replacedSettings, keepWorldsOf, stop] {
        return applyPackRules(staging, outside, replacedSettings, keepWorldsOf, *stop);
    });
    connect(&m_rulesWatcher, &QFutureWatcherBase::finished, this, &InstanceStaging::packRulesFinished, Qt::UniqueConnection);
    m_rulesWatcher.setFuture(m_rules);
}

void InstanceStaging::packRulesFinished()
{
    if (!isRunning())
        return;
    if (m_stopWalk->load()) {
        FS::deletePath(m_stagingPath);
        emitAborted();
        return;
    }
    m_phase = Phase::Commit;
    setAbortable(false);
    const PackRulesOutcome outcome = m_rules.result();
    for (const QString& warning : outcome.warnings)
        logWarning(warning);
    if (!outcome.refusal.isEmpty()) {
        FS::deletePath(m_stagingPath);
        emitFailed(outcome.refusal);
        return;
    }
    childSucceeded();
}

InstanceStaging::PackRulesOutcome InstanceStaging::applyPackRules(const QString& staging,
                                                                  bool outside,
                                                                  const QString& replacedSettings,
                                                                  const QString& keepWorldsOf,
                                                                  const std::atomic_bool& stop)
{
    PackRulesOutcome outcome;
    if (stop.load())
        return outcome;
    if (!keepWorldsOf.isEmpty()) {
        const QStringList kept = leaveOutWorldFiles(staging, keepWorldsOf);
        if (!kept.isEmpty())
            outcome.warnings.append(tr("You chose to keep your saves, so the update's files %1 were not installed: they would have "
                                       "replaced files of your worlds.")
                                        .arg(listed(kept)));
    }
    // An update keeps the user's own settings file: what it changes there (the pack's version, a
    // new name) its installer wrote into that file already; the staged one would replace the rest.
    const QString stagedSettings = FS::PathCombine(staging, QStringLiteral("instance.cfg"));
    if (!replacedSettings.isEmpty() && QFileInfo(replacedSettings).isFile() && QFileInfo(stagedSettings).isFile() &&
        !QFile::remove(stagedSettings)) {
        outcome.refusal = tr("Could not commit the instance: the settings of the instance to update would be replaced.");
        return outcome;
    }
    // What the program keeps in an instance's folder of its own commits comes from none of them.
    for (const QString& entry : QDir(staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!isReservedName(entry))
            continue;
        if (!FS::deletePath(FS::PathCombine(staging, entry))) {
            outcome.refusal =
                tr("The folder %1 of the instance could not be removed: its name is kept for the program's own updates.").arg(entry);
            return outcome;
        }
        outcome.warnings.append(tr("The folder %1 was not installed: its name is kept for the program's own updates.").arg(entry));
    }
    if (!outside)
        return outcome;

    for (const QString& path : PackGuard::repairModes(staging))
        outcome.warnings.append(tr("Could not fix permissions for %1").arg(path));
    if (stop.load())
        return outcome;

    // Either folder may be the game folder of the staged instance; one that is a link goes, as every
    // link on the way to a page's folder does. Their modes were repaired with the rest above.
    for (const QString& name : {QStringLiteral("minecraft"), QStringLiteral(".minecraft")}) {
        if (stop.load())
            return outcome;
        const QString game = FS::PathCombine(staging, name);
        const QFileInfo info(game);
        if (!info.isSymLink() && !info.isDir())
            continue;
        const PackGuard::HeldContent held = PackGuard::holdToRules(game, QString());
        // The game folder itself is named as the instance's folder holds it.
        const auto named = [&name](const QString& path) { return path.isEmpty() ? name : path; };
        for (const QString& path : held.links.removed)
            outcome.warnings.append(
                tr("The link %1 of the pack was not installed: a page would not show what it leads to.").arg(named(path)));
        for (const QString& path : held.files.removed)
            outcome.warnings.append(
                tr("The file %1 of the pack was not installed: \"%2\" is not a plain file name.").arg(path, QFileInfo(path).fileName()));
        if (!held.links.kept.isEmpty()) {
            outcome.refusal = tr("The link %1 of the pack could not be removed: a page would not show what it leads to.")
                                  .arg(named(held.links.kept.first()));
            return outcome;
        }
        if (!held.files.kept.isEmpty()) {
            outcome.refusal = tr("The file %1 of the pack could not be removed: \"%2\" is not a plain file name, so no page would show it.")
                                  .arg(held.files.kept.first(), QFileInfo(held.files.kept.first()).fileName());
            return outcome;
        }
    }

    if (stop.load())
        return outcome;
    // What would run on the first launch of a pack from anywhere waits until the user says so.
    const std::optional<QStringList> switchedOff = PackGuard::switchOffRunSettings(stagedSettings);
    if (!switchedOff) {
        outcome.refusal = tr("Could not save the settings of the new instance.");
        return outcome;
    }
    if (!switchedOff->isEmpty())
        outcome.warnings.append(tr("The imported instance brought its own %1. They are kept but switched off, so that nothing of the pack "
                                   "runs unasked: turn them on again in the instance's settings once you trust the pack.")
                                    .arg(switchedOff->join(tr(", "))));

    // So would a profiler started beside the game at every launch.
    const std::optional<QString> profiler = PackGuard::switchOffProfiler(stagedSettings);
    if (!profiler) {
        outcome.refusal = tr("Could not save the settings of the new instance.");
        return outcome;
    }
    if (!profiler->isEmpty())
        outcome.warnings.append(tr("The imported instance would start the profiler \"%1\" with every launch. It was switched off, so "
                                   "that nothing of the pack runs unasked: choose it again in the menu \"Launch\" once you trust "
                                   "the pack.")
                                    .arg(*profiler));

    // A component's own Java arguments would run as those settings would, unseen.
    const PackGuard::ComponentArguments arguments = PackGuard::holdComponentJvmArgs(staging);
    if (!arguments.saved) {
        outcome.refusal = tr("Could not save the components of the new instance.");
        return outcome;
    }
    if (!arguments.components.isEmpty())
        outcome.warnings.append(
            arguments.kept
                ? tr("The components %1 of the imported instance brought Java arguments of their own. They were moved to the "
                     "instance's Java arguments (tab \"Java\") and switched off there, so that nothing of the pack runs unasked: "
                     "turn them on again in the instance's settings once you trust the pack.")
                      .arg(arguments.components.join(tr(", ")))
                : tr("The components %1 of the pack brought Java arguments of their own. They were left out, so that nothing "
                     "of the pack runs unasked.")
                      .arg(arguments.components.join(tr(", "))));

    // Nor may a launch profile the pack brought turn back on what was switched off above.
    const std::optional<QStringList> inProfiles = PackGuard::switchOffProfileRunSettings(stagedSettings);
    if (!inProfiles) {
        outcome.refusal = tr("Could not save the settings of the new instance.");
        return outcome;
    }
    if (!inProfiles->isEmpty())
        outcome.warnings.append(tr("The imported instance's launch profiles would turn on its own %1. They are kept but switched off "
                                   "there too, so that choosing a profile runs nothing of the pack unasked: turn them on again in the "
                                   "instance's settings once you trust the pack.")
                                    .arg(inProfiles->join(tr(", "))));

    // A folder whose files the Data packs page would list and delete stays inside the instance.
    const std::optional<QString> dataPacks = PackGuard::switchOffOutsideDataPacks(stagedSettings);
    if (!dataPacks) {
        outcome.refusal = tr("Could not save the settings of the new instance.");
        return outcome;
    }
    if (!dataPacks->isEmpty())
        outcome.warnings.append(tr("The imported instance brought %1. It is kept but switched off, so that the instance's pages never "
                                   "act on files outside of it: turn it on again in the instance's settings if you want it.")
                                    .arg(*dataPacks));
    return outcome;
}

QStringList InstanceStaging::leaveOutWorldFiles(const QString& staging, const QString& root)
{
    QStringList leftOut;
    QDirIterator it(staging, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString relative = QDir(staging).relativeFilePath(it.filePath());
        const QString gameName = relative.section(QLatin1Char('/'), 0, 0);
        if (gameName != QLatin1String("minecraft") && gameName != QLatin1String(".minecraft"))
            continue;
        const QString game = FS::PathCombine(root, gameName);
        const QString path = FS::PathCombine(root, relative);
        // The file itself, or a world folder of the user's that holds it: the saves folder alone is no world.
        bool users = false;
        for (QString at = path; !users && InstanceCreationTask::liesInSavesOnDisk(game, at) &&
                                InstanceCreationTask::liesInSavesOnDisk(game, QFileInfo(at).path());
             at = QFileInfo(at).path())
            users = existsOrLinks(at);
        if (users && QFile::remove(it.filePath()))
            leftOut.append(relative);
    }
    leftOut.sort();
    return leftOut;
}

void InstanceStaging::childFailed(const QString& reason)
{
    m_backoffTimer.stop();
    FS::deletePath(m_stagingPath);
    emitFailed(reason);
}

void InstanceStaging::childAborted()
{
    m_backoffTimer.stop();
    FS::deletePath(m_stagingPath);
    emitAborted();
}

namespace {

// The name the instance in that folder goes by, for messages.
QString instanceNameIn(const QString& root)
{
    INIFile settings;
    if (settings.loadFile(FS::PathCombine(root, QStringLiteral("instance.cfg")))) {
        const QString name = settings.get(QStringLiteral("name"), QString()).toString();
        if (!name.isEmpty())
            return name;
    }
    return QFileInfo(root).fileName();
}

// The folders that commits over the instances keep, each with a record of its commit or without.
QStringList keptFolders(const QString& instancesFolder)
{
    QStringList kept;
    const QDir instances(instancesFolder);
    for (const QString& id : instances.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (id == QLatin1String(".tmp"))
            continue;
        const QDir root(instances.filePath(id));
        for (const QString& name : root.entryList({keptPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks))
            kept.append(root.filePath(name));
    }
    return kept;
}

// The records of the program's commits, beside the staging folders; nothing when their folder is
// not the program's own (a link).
QStringList commitRecords(const QString& instancesFolder)
{
    const QString records = recordsFolderOf(instancesFolder);
    if (!isRealFolder(records) || !isRealFolder(stagingRootOf(instancesFolder)))
        return {};
    QStringList found;
    for (const QString& name : QDir(records).entryList({QLatin1Char('*') + recordSuffix}, QDir::AllEntries | QDir::Hidden | QDir::System))
        found.append(FS::PathCombine(records, name));
    return found;
}

QString stagingNameOfRecord(const QString& record)
{
    return QFileInfo(record).fileName().chopped(recordSuffix.size());
}

// The staging names of the commits whose records lie beside the staging folders.
QSet<QString> recordedStagings(const QString& instancesFolder)
{
    QSet<QString> names;
    for (const QString& record : commitRecords(instancesFolder))
        names.insert(stagingNameOfRecord(record));
    return names;
}

// Where the user finds what a commit kept once its record is set aside: a folder of the instance
// that no start acts on.
const QLatin1String setAsidePrefix("update-set-aside-");

}  // namespace

QString InstanceStaging::listedPaths(const QStringList& paths)
{
    return listed(paths);
}

QString InstanceStaging::recoverCommit(const QString& instancesFolder, const QString& path, bool legacy)
{
    if (legacy && !QFileInfo(FS::PathCombine(path, recordName)).isFile() && !QFileInfo(FS::PathCombine(path, recordName)).isSymLink()) {
        const QString name = instanceNameIn(QFileInfo(path).path());
        // Cut off before its record stood, the commit had set nothing aside yet.
        const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (std::all_of(entries.cbegin(), entries.cend(),
                        [](const QString& entry) { return PSaveFile::isStagedCopyName(recordName, entry); })) {
            FS::deletePath(path);
            return {};
        }
        return tr("The update of the instance “%1” was interrupted and needs repair: the files it had set aside are kept in %2, with no "
                  "record of where they belong. Nothing of them was deleted.")
            .arg(name, path);
    }
    const QString recordPath = legacy ? FS::PathCombine(path, recordName) : path;
    QString why;
    // A record beside the staging folders names its instance, whose commit may be under way in a
    // copy of the program that runs: that one is left whole. (The caller holds the lock of an
    // instance whose folder keeps the record.) Read again under the lock, as that commit may have
    // ended meanwhile.
    TakenLock instanceLock;
    if (!legacy) {
        if (const std::optional<CommitJournal> named = CommitJournal::read(recordPath, instancesFolder, legacy, why)) {
            instanceLock = takeLock(instanceLockOf(instancesFolder, QFileInfo(named->destination()).fileName()));
            if (!instanceLock.lock && !instanceLock.heldBy.isEmpty()) {
                qInfo() << "Left alone the update of" << named->destination() << "that is being committed by" << instanceLock.heldBy;
                return {};
            }
        }
    }
    std::optional<CommitJournal> journal = CommitJournal::read(recordPath, instancesFolder, legacy, why);
    // A record that went meanwhile was that of a commit that ended.
    if (!journal && !legacy && !existsOrLinks(recordPath))
        return {};
    if (!journal) {
        qCritical() << "Cannot read the record" << recordPath << ":" << why;
        if (legacy)
            return tr("The update of the instance “%1” was interrupted and needs repair: its record %2 cannot be read (%3). Nothing was "
                      "deleted: the files the update had set aside are kept in %4.")
                .arg(instanceNameIn(QFileInfo(path).path()), recordPath, why, path);
        return tr("An update was interrupted and its record %1 cannot be read (%2). Nothing was changed.").arg(recordPath, why);
    }
    const QString root = journal->destination();
    const QString name = instanceNameIn(root);
    const QString refused = journal->refusal(legacy);
    if (!refused.isEmpty()) {
        qCritical() << "Not following the record" << recordPath << ":" << refused;
        return tr("The update of the instance “%1” was interrupted, and its record %2 is not followed: %3\nNothing was changed: the "
                  "files the update had set aside are kept in %4.")
            .arg(name, recordPath, refused, journal->kept());
    }
    const auto needsRepair = [&](const QString& cause) {
        qCritical() << "The interrupted update of" << root << "can be neither finished nor undone:" << cause;
        return tr("The update of the instance “%1” was interrupted and could be neither finished nor undone, so the instance needs "
                  "repair: %2\nNothing was deleted: the files of the old version that the update had set aside are kept in %3, and "
                  "those of the new version that it had not moved in are kept in %4.")
            .arg(name, cause, journal->kept(), journal->staging());
    };
    if (journal->committed()) {
        const QStringList missing = journal->missingFromInstance();
        if (!missing.isEmpty())
            return needsRepair(tr("files of the new version are missing from it (%1).").arg(listedPaths(missing)));
        if (!journal->settle())
            return needsRepair(tr("the settings of the new version could not be written."));
        journal->letGo();
        FS::deletePath(journal->staging());
        qInfo() << "Finished the interrupted update of" << root;
        return {};
    }
    const QStringList blocked = journal->inTheWayOfPutBack();
    if (!blocked.isEmpty())
        return needsRepair(tr("something stands where files of the old version would be put back (%1).").arg(listedPaths(blocked)));
    bool restored = journal->restoreSettings(nullptr);
    restored = journal->rollBack() && restored;
    if (!restored)
        return needsRepair(tr("not every file of the old version could be put back."));
    journal->letGo();
    FS::deletePath(journal->staging());
    qInfo() << "Undid the interrupted update of" << root;
    return {};
}

QStringList InstanceStaging::recoverInterruptedCommits(const QString& instancesFolder, QStringList* records)
{
    QStringList told;
    const auto tell = [&](const QString& message, const QString& record) {
        if (message.isEmpty())
            return;
        told.append(message);
        if (records)
            records->append(record);
    };
    for (const QString& record : commitRecords(instancesFolder))
        tell(recoverCommit(instancesFolder, record, false), record);
    // What earlier versions kept in the instance's folder, but for the commits recorded above.
    const QSet<QString> recorded = recordedStagings(instancesFolder);
    for (const QString& kept : keptFolders(instancesFolder)) {
        // A commit under way in a copy of the program that runs is not cut off: it is left whole.
        const QString root = QFileInfo(kept).path();
        const TakenLock instanceLock = takeLock(instanceLockOf(instancesFolder, QFileInfo(root).fileName()));
        if (!instanceLock.lock && !instanceLock.heldBy.isEmpty()) {
            qInfo() << "Left alone the update of" << root << "that is being committed by" << instanceLock.heldBy;
            continue;
        }
        // Looked for again under the lock: a commit that began since keeps its record there too.
        const QString staging = QFileInfo(kept).fileName().mid(keptPrefix.size());
        if (!recorded.contains(staging) && !existsOrLinks(recordPathOf(FS::PathCombine(stagingRootOf(instancesFolder), staging))))
            tell(recoverCommit(instancesFolder, kept, true), kept);
    }
    // Their folder goes with the last record; not while a commit may run, which would find it gone.
    QDir().rmdir(recordsFolderOf(instancesFolder));
    return told;
}

QString InstanceStaging::setAsideInterruptedCommit(const QString& instancesFolder, const QString& record)
{
    const QString records = recordsFolderOf(instancesFolder);
    const bool legacy = QFileInfo(record).path() != records;
    const QString staging = legacy ? QFileInfo(record).fileName().mid(keptPrefix.size()) : stagingNameOfRecord(record);
    QStringList kept;
    for (const QString& folder : keptFolders(instancesFolder)) {
        if (legacy ? folder == record : QFileInfo(folder).fileName() == keptPrefix + staging)
            kept.append(folder);
    }
    if ((legacy && kept.isEmpty()) || (!legacy && QFileInfo(record).path() != records) || !isPlainEntryName(staging)) {
        qWarning() << "Not setting aside" << record << ": it is no interrupted update's";
        return {};
    }
    QString where;
    if (kept.size() == 1) {
        where = FS::PathCombine(QFileInfo(kept.first()).path(), setAsidePrefix + staging);
        if (existsOrLinks(where) || !QDir().rename(kept.first(), where)) {
            qWarning() << "Could not set" << kept.first() << "aside as" << where;
            return {};
        }
    }
    if (!legacy) {
        // The record goes with what it kept, read by no start; one that kept nothing is of no use.
        if (where.isEmpty() ? !QFile::remove(record) : !QFile::rename(record, FS::PathCombine(where, QStringLiteral("record.json")))) {
            qWarning() << "Could not set the record" << record << "aside";
            return {};
        }
        QDir().rmdir(records);
    }
    qInfo() << "Set aside the interrupted update of" << record << (where.isEmpty() ? QString() : "into " + where);
    return where.isEmpty() ? tr("The record %1 was removed: it kept no files.").arg(record)
                           : tr("The update's record and the files it had set aside are now kept in %1. No start acts on them.").arg(where);
}

void InstanceStaging::clearStagingFolder(const QString& instancesFolder)
{
    const QString staging = stagingRootOf(instancesFolder);
    // The staging folder of a commit stays as long as its record does.
    QSet<QString> needed = recordedStagings(instancesFolder);
    for (const QString& kept : keptFolders(instancesFolder)) {
        if (existsOrLinks(FS::PathCombine(kept, recordName)))
            needed.insert(QFileInfo(kept).fileName().mid(keptPrefix.size()));
    }
    if (!isRealFolder(staging)) {
        if (needed.isEmpty())
            FS::deletePath(staging);
        return;
    }
    needed.insert(recordsName);
    const QStringList entries = QDir(staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // What a task or a commit of a copy of the program that runs holds stays; the locks of one
    // that ended are taken over and held until what they kept is gone.
    std::vector<std::unique_ptr<QLockFile>> taken;
    QSet<QString> held;
    const auto isLock = [](const QString& entry) {
        return entry.endsWith(QLatin1String(".lock")) || entry.endsWith(QLatin1String(".rmlock"));
    };
    for (const QString& entry : entries) {
        const QString path = FS::PathCombine(staging, entry);
        if (!isLock(entry) || !QFileInfo(path).isFile() || QFileInfo(path).isSymLink())
            continue;
        TakenLock lock = takeLock(path);
        if (lock.lock)
            taken.push_back(std::move(lock.lock));
        else if (!lock.heldBy.isEmpty())
            held.insert(entry);
    }
    for (const QString& entry : entries) {
        if (needed.contains(entry) || held.contains(entry) || held.contains(entry + stagingLockSuffix))
            continue;
        const QString path = FS::PathCombine(staging, entry);
        if (isLock(entry) && QFileInfo(path).isFile() && !QFileInfo(path).isSymLink())
            continue;
        FS::deletePath(path);
    }
    // Released, each lock file taken over goes.
    taken.clear();
}
