#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

#include "BaseInstance.h"
#include "instancewindow/InstanceWindow.h"
#include "modplatform/ModIndex.h"
#include "pages/BasePage.h"

class InstanceTask;

namespace Ui {
class ManagedPackPage;
}

// The page of an instance installed from a modpack: which pack and version it came from, the
// pack's other versions with their changelogs, and the update to one of them or to a pack
// file. Every update imports the pack over this very instance through a staging folder. The
// platform kinds fill in the version list; the instance is borrowed.
class ManagedPackPage : public QWidget, public BasePage {
    Q_OBJECT
public:
    ManagedPackPage(BaseInstance* instance, InstanceWindow* instanceWindow = nullptr, QWidget* parent = nullptr);
    ~ManagedPackPage() override;

    QString displayName() const override;
    QIcon icon() const override;
    QString helpPage() const override;
    QString id() const override { return QStringLiteral("managed_pack"); }
    bool shouldDisplay() const override;
    void openedImpl() override;
    bool apply() override { return true; }
    void retranslate() override;

    // The window to close after a successful update when no completion callback is set.
    void setInstanceWindow(InstanceWindow* window) { m_instanceWindow = window; }
    InstanceWindow* instanceWindow() const { return m_instanceWindow; }

    // Starts loading the pack's versions.
    virtual void parseManagedPack() {}
    // The pack's web page.
    virtual QString url() const { return QString(); }

    // Updates the instance from the pack at the source and returns when the update has ended;
    // the version id and name are those of the chosen platform version, empty for a file or URL.
    void updatePack(const QUrl& source, QString versionId = {}, QString versionName = {});
    // Runs a prepared update task and reports how it ended; takes the task.
    void runUpdateTask(InstanceTask* task);

    // The instance's name with the current pack version name replaced by the new one.
    static QString renamedForVersion(const QString& instanceName, const QString& oldVersion, const QString& newVersion);

    // Called after a successful update instead of closing the instance window; the main window
    // sets it while it shows the page embedded.
    std::function<void()> completionCallback;

public Q_SLOTS:
    virtual void suggestVersion();
    virtual void update() {}
    virtual void updateFromFile() {}
    void setFailState();

protected:
    QString setting(const char* key) const;
    // Fills the version list, newest first, marking the installed version, and suggests the
    // first one.
    void fillVersionList(const QList<ModPlatform::IndexedVersion>& versions,
                         const std::function<bool(const ModPlatform::IndexedVersion&)>& isInstalled);
    // Asks for a pack file and updates from it; the filter names the platform's formats.
    void chooseUpdateFile(const QString& filter);
    // Updates to the version; one without a download link is refused before anything starts.
    void updateToVersion(const ModPlatform::IndexedVersion& version, const QString& versionName);
    // Updates from the typed local-pack URL when the pack has no platform project; false when
    // the page is in platform mode or no URL is set.
    bool updateFromLocalUrl();
    // Opens a changelog link in the browser when it leads to a web page.
    static void openChangelogLink(const QUrl& link);

    QPointer<InstanceWindow> m_instanceWindow;
    Ui::ManagedPackPage* ui;
    BaseInstance* m_inst;
    bool m_loaded = false;

private:
    void reload();
    // The pack version of the instance the update left behind: the list's instance of this id,
    // else the page's own while it lives.
    QString installedVersionName() const;
    static QString updateFailedText(const QString& targetVersion, const QString& reason);

    QString m_instanceId;
    QPointer<BaseInstance> m_instGuard;
};
