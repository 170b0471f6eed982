#pragma once

#include <QDialog>
#include <QFileSystemWatcher>
#include <QList>
#include <QSet>
#include <QTimer>
#include <QString>

#include "ConcurrentTask.h"
#include "modplatform/BlockedMod.h"

class QLabel;
class QPushButton;
class QTextBrowser;
class QDialogButtonBox;
class QDragEnterEvent;
class QDropEvent;

// Lists the pack files a platform does not let launchers download, watches the downloads folder,
// the global mods folder and any folder the user adds, and recognises each file by its exact name
// or its digest. It edits the caller's records in place and never copies or moves a file itself.
class BlockedModsDialog : public QDialog {
    Q_OBJECT
public:
    BlockedModsDialog(QWidget* parent,
                      const QString& title,
                      const QString& text,
                      QList<BlockedMod>& mods,
                      QString hashType = QStringLiteral("sha1"));
    ~BlockedModsDialog() override;

    // For tests and callers: the watched folders, as the watcher holds them.
    QStringList watchedFolders() const { return m_watcher.directories(); }

public Q_SLOTS:
    void done(int result) override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setupWatch();
    void watchPath(const QString& path, bool watchRecursive = false);
    void scanPaths();
    void scanPath(const QString& path, bool startHashing);
    void addDownloadFolder();
    void addHashTask(const QString& path);
    void buildHashTask(const QString& path);
    void directoryChanged(const QString& path);
    void update();
    void updateListing();
    bool listingNeedsMarkup() const;
    QString listingMarkup() const;
    void drawListing();
    void redrawHashLine(qsizetype index);
    void scheduleUpdate();
    void runHashTask();
    void hashTaskFinished();
    void openMissing();
    // Sets the record's place and whether the caller should move the file out of the downloads folder.
    void markFound(BlockedMod& mod, const QString& path) const;

    QList<BlockedMod>& m_mods;
    QString m_hashType;
    QFileSystemWatcher m_watcher;
    shared_qobject_ptr<ConcurrentTask> m_hashingTask;
    QSet<QString> m_pendingHashPaths;
    // Gathers the listing updates while digests come in.
    QTimer m_updateTimer;
    // The listing is drawn straight into its document, and later only the entries whose record
    // changed are drawn again. A translated listing, or one with values holding characters that start
    // blocks of their own, is set as markup instead, and set again whole.
    struct ShownEntry {
        QString name;
        QString websiteUrl;
        QString hash;
        bool matched = false;
        QString localPath;
    };
    QList<ShownEntry> m_shownEntries;
    bool m_listingDrawn = false;
    QString m_shownListing;
    QString m_shownWatched;
    bool m_rehashPending = false;
    bool m_watchLimitLogged = false;

    QLabel* m_labelDescription = nullptr;
    QTextBrowser* m_modsListing = nullptr;
    QTextBrowser* m_watchedListing = nullptr;
    QPushButton* m_openMissingButton = nullptr;
    QPushButton* m_downloadFolderButton = nullptr;
    QLabel* m_labelModsFound = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};
