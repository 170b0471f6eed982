#pragma once

#include <QMap>
#include <QString>
#include <QUrl>

#include "InstanceTask.h"
#include "archive/ExtractZipTask.h"

class QWidget;

// Turns a pack archive, a local file or one downloaded into the HTTP cache, into an instance
// in the staging folder. The kind of pack is told by its marker file: an instance folder of
// the launcher family's own format, a Technic pack, or a CurseForge or Modrinth pack, which go
// to the platform installers (ModpackInstallers). Archive entries never land outside the
// staging folder: an archive that tries is refused.
class InstanceImportTask : public InstanceTask {
    Q_OBJECT
public:
    enum class ModpackType { Unknown = 0, Quorvik = 1, Technic = 2, Flame = 3, Modrinth = 4 };

    // The same bound as for the other archives from outside (Java runtimes).
    static constexpr qint64 kDefaultMaxExtractedSize = ZVTZip::ExtractZipTask::kDefaultMaxUncompressedSize;

    InstanceImportTask(const QUrl& sourceUrl, QWidget* parent = nullptr, QMap<QString, QString>&& extraInfo = {});
    ~InstanceImportTask() override;

    ModpackType modpackType() const { return m_modpackType; }
    QUrl sourceUrl() const { return m_sourceUrl; }
    QMap<QString, QString> extraInfo() const { return m_extra_info; }

    // Most bytes the pack may unpack to, before the start; a pack from anywhere may be a bomb.
    void setMaxExtractedSize(qint64 bytes) { m_maxExtractedSize = bytes; }

    // Installs the pack's icon found in the folder into the icon store under the key, or, when the
    // store has that key already, under the first free one after it. The key given, or empty.
    static QString installIcon(const QString& folder, const QString& iconKey);

public Q_SLOTS:
    bool abort() override;

protected:
    void executeTask() override;

private Q_SLOTS:
    void processZipPack();
    void extractFinished();

private:
    void processQuorvik();
    void processTechnic();
    void processFlame();
    void processModrinth();
    void runPackTask(class InstanceCreationTask* task, const QString& iconKeyPattern);
    void packTaskSucceeded();
    // The user's words for why the extraction refused the archive.
    QString refusalReason(const ZVTZip::ExtractZipTask& extraction, const QString& reason) const;

    QUrl m_sourceUrl;
    QString m_archivePath;
    Task::Ptr m_task;
    ModpackType m_modpackType = ModpackType::Unknown;
    QMap<QString, QString> m_extra_info;
    QWidget* m_parent = nullptr;
    QString m_extractTarget;
    QString m_extractRoot;
    qint64 m_maxExtractedSize = kDefaultMaxExtractedSize;
    bool m_limitedBySpace = false;
};
