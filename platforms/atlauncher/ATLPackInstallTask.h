#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QMap>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>

#include "ATLPackManifest.h"
#include "ATLUserInteractionSupport.h"
#include "InstanceTask.h"
#include "NetJob.h"
#include "versionfile/GradleSpecifier.h"

class PackProfile;

namespace Meta {
class Version;
}

namespace ATLauncher {

enum class InstallMode { Install, Reinstall, Update };

// Installs one version of an ATLauncher pack into the staging folder: its configuration, the
// configuration archive, the mods (with the optional ones the user picks), then the instance with
// its components.
class PackInstallTask : public InstanceTask {
    Q_OBJECT

public:
    // One archive to unpack, or to take a single file from, into the game folder.
    struct ArchiveWork {
        QString archive;
        VersionMod mod;
    };

    // Takes ownership of support.
    explicit PackInstallTask(UserInteractionSupport* support,
                             QString packName,
                             QString version,
                             InstallMode installMode = InstallMode::Install);
    ~PackInstallTask() override;

    // Abortable while it waits on the network (the pack's configuration, its game version, its
    // archive, the mods) and while archives are unpacked; the questions and the assembly are not.
    bool abort() override;

    // The most bytes the archives of one install may unpack to.
    void setMaxExtractedSize(qint64 bytes) { m_maxExtractedSize = bytes; }

    static constexpr qint64 kDefaultMaxExtractedSize = qint64(2048) * 1024 * 1024;

protected:
    void executeTask() override;

private Q_SLOTS:
    void onDownloadSucceeded(const std::shared_ptr<QByteArray>& responsePtr);
    void onDownloadFailed(QString reason);
    void onDownloadAborted();
    void onModsDownloaded();
    void onModsExtracted();

private:
    void onGameVersionLoaded(bool resetDirectory);
    void installConfigs();
    void extractConfigs();
    void deleteExistingFiles();
    void downloadMods();
    // Queues the mod's file into the job and records where it goes; false when the task failed.
    bool queueMod(const VersionMod& mod, const QString& address);
    // Whether the mod's file goes anywhere: unpacked, or into a folder.
    bool isPlaced(const VersionMod& mod) const;
    // Fails the task unless the mod's file name is one plain name.
    bool hasPlainFileName(const VersionMod& mod);
    // Records where a mod file goes once it is local; false when the task failed.
    bool placeMod(const VersionMod& mod, const QString& localPath);
    // One library of the pack that goes into its libraries component.
    struct PackLibrary {
        VersionLibrary library;
        GradleSpecifier name;
        QString address;
    };
    // The pack's libraries for its libraries component: none the game, the loader or a component to
    // install has at the same or a newer version, and no LiteLoader (a component of its own).
    // Nothing, with the task failed, when one of them cannot be used.
    std::optional<QList<PackLibrary>> includedLibraries();
    // Fetches those of them with a digest into the shared libraries folder; false when the task failed.
    bool queueLibraries();
    void install();
    QString getVersionForLoader(const QString& uid);
    // Settles the loader the pack names, before its libraries are compared with the pack's; false
    // when the task failed or was aborted.
    bool chooseLoader();
    bool createLibrariesComponent(const QString& instanceRoot, PackProfile* profile);
    QString getDirForModType(ModType type, const QString& raw) const;
    QString gameFolder() const;

    // The worker: unpacks, takes and copies; an empty answer means everything was done.
    static QString extractMods(const QMap<QString, ArchiveWork>& toExtract,
                               const QMap<QString, ArchiveWork>& toDecomp,
                               const QMap<QString, QString>& toCopy,
                               const QString& gameFolder,
                               qint64 maxSize,
                               std::shared_ptr<std::atomic_bool> cancelled);

    std::unique_ptr<UserInteractionSupport> support;
    NetJob::Ptr job;
    Task::Ptr m_gameVersionLoad;  // the metadata load of the pack's game version, while it runs
    InstallMode installMode;
    QString packName;
    QString packSafeName;
    QString versionName;
    PackVersion version;
    // Keyed by target, so that one download may serve several places.
    QMap<QString, ArchiveWork> modsToExtract;
    QMap<QString, ArchiveWork> modsToDecomp;
    QMap<QString, QString> modsToCopy;  // target path to source path
    QString archivePath;
    QStringList jarmods;
    std::shared_ptr<Meta::Version> minecraftVersion;
    QMap<QString, std::shared_ptr<Meta::Version>> componentsToInstall;
    // The loader the pack names, once chosen; empty when it names none.
    QString loaderUid;
    QString loaderVersion;
    // The names of the mods this install places, for the "depends" of main class and arguments.
    QStringList installedMods;

    QFuture<QString> extractFuture;
    QFutureWatcher<QString> extractWatcher;
    QFuture<QString> modExtractFuture;
    QFutureWatcher<QString> modExtractWatcher;
    bool m_extracting = false;  // a worker unpacks, and an abort is its to report
    std::shared_ptr<std::atomic_bool> m_cancelled = std::make_shared<std::atomic_bool>(false);
    // Files the archives put where a page lists them under a name no page shows, removed by the
    // extraction workers and named in the warnings at the end; read once the workers are done.
    std::shared_ptr<QStringList> m_refusedFiles = std::make_shared<QStringList>();
    qint64 m_maxExtractedSize = kDefaultMaxExtractedSize;
};

}  // namespace ATLauncher
