#pragma once

#include <QFileInfo>
#include <QMap>
#include <QString>
#include <functional>

#include "Task.h"

class MinecraftInstance;

// What the export dialog hands the CurseForge export.
struct FlamePackExportOptions {
    QString packName;
    QString packVersion;
    QString packAuthor;
    bool disabledAsOptional = false;
    MinecraftInstance* gameInstance = nullptr;
    QString outputPath;
    std::function<bool(const QFileInfo&)> fileFilter;
    int recommendedRAM = 0;
};

// Writes a game instance as a CurseForge pack: "manifest.json" lists the files CurseForge hosts
// (known from their metadata records or by their fingerprints), "modlist.html" lists the mods,
// and everything else goes into "overrides/".
class FlamePackExportTask : public Task {
    Q_OBJECT
public:
    explicit FlamePackExportTask(const FlamePackExportOptions& options);

public Q_SLOTS:
    bool abort() override;

protected:
    void executeTask() override;

private:
    struct HashInfo {
        QString name;
        QString path;
        bool enabled = true;
        bool isMod = true;
    };
    struct ResolvedFile {
        int addonId = 0;
        int version = 0;
        bool enabled = true;
        bool isMod = true;
        QString name;
        QString slug;
        QString authors;
    };

    void collectHashes();
    void makeApiRequest();
    void readMatches(const QByteArray& response);
    void getProjectsInfo();
    void readProjects(const QByteArray& response, bool single);
    void buildZip();
    QByteArray generateIndex() const;
    QByteArray generateModList() const;
    void runStep(const Task::Ptr& task, std::function<void()> onSuccess, bool failureFails);

    FlamePackExportOptions m_options;
    QString m_gameRoot;
    QFileInfoList m_files;
    QMap<QString, HashInfo> m_pendingHashes;
    QMap<QString, ResolvedFile> m_resolved;
    Task::Ptr m_runningSubtask;
};
