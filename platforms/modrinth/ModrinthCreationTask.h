#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QHash>
#include <QList>
#include <QQueue>
#include <QString>
#include <QUrl>
#include <memory>
#include <vector>

#include "BaseInstance.h"
#include "Download.h"
#include "InstanceCreationTask.h"

class InstanceList;
class MinecraftInstance;
class Resource;
class QWidget;

// Turns an extracted Modrinth pack ("modrinth.index.json" with "overrides" and
// "client-overrides" in the staging folder) into an instance, or into the new version of an
// instance installed from the same pack. Every file is downloaded and checked against its
// SHA-512; nothing is fetched before every path of the pack has been found safe.
class ModrinthCreationTask final : public InstanceCreationTask {
    Q_OBJECT
public:
    struct File {
        QString path;
        QCryptographicHash::Algorithm hashAlgorithm = QCryptographicHash::Sha512;
        QByteArray hash;
        QQueue<QUrl> downloads;
        bool required = true;
        // The size the index declares; -1 when it declares none.
        qint64 size = -1;
    };

    // instances: where the installed instance of the same pack is looked for; null means none.
    ModrinthCreationTask(const QString& stagingPath,
                         SettingsObjectPtr globalSettings,
                         QWidget* parent,
                         const QString& id,
                         const QString& versionId = {},
                         const QString& originalInstanceId = {},
                         InstanceList* instances = nullptr);
    ~ModrinthCreationTask() override;

    // Reads the index at indexPath, appending its files. With setInternalData the pack's name,
    // version id and component versions are taken too; with showOptionalDialog the user chooses
    // which optional files to enable, else all of them are taken disabled. False when the index
    // was not understood (error message set) or the user cancelled (the task ended as aborted).
    bool parseManifest(const QString& indexPath, std::vector<File>& files, bool setInternalData = true, bool showOptionalDialog = true);

public Q_SLOTS:
    bool abort() override;

protected:
    bool updateInstance() override;
    std::unique_ptr<BaseInstance> createInstance() override;

private:
    // The target of each file below the game folder; false (error set) when one is refused.
    bool checkTargets(const QString& gameFolder);
    void startDownloadRound();
    void downloadRoundFinished();
    void startMetadata();
    void finishInstance();
    void fail(const QString& error);

    QWidget* m_parent = nullptr;
    InstanceList* m_instances = nullptr;

    QString m_minecraftVersion;
    QString m_fabricVersion;
    QString m_quiltVersion;
    QString m_forgeVersion;
    QString m_neoForgeVersion;
    QString m_managedId;
    QString m_managedVersionId;
    QString m_managedName;

    std::vector<File> m_files;
    bool m_filesRead = false;
    bool m_readFailed = false;
    BaseInstance::Ptr m_instanceToUpdate;
    QString m_rootFolderName = QStringLiteral("minecraft");

    // The instance being built, with what the downloads need of it.
    std::unique_ptr<MinecraftInstance> m_building;
    QString m_gameFolder;
    QString m_loader;
    QStringList m_targets;
    // The download of each file that has not succeeded yet, by its index in m_files.
    QHash<int, Net::Download::Ptr> m_pending;
    QString m_lastDownloadError;
    std::vector<std::unique_ptr<Resource>> m_mods;
    QHash<QString, Resource*> m_modsByHash;
    Task::Ptr m_runningSubtask;
};
