#pragma once

#include <QItemSelection>
#include <QMainWindow>
#include <QModelIndex>
#include <QString>
#include <memory>

#include "ModPlatformTypes.h"
#include "content/ResourceFolderModel.h"
#include "pages/BasePage.h"

class BaseInstance;
class Setting;
class QMenu;

namespace Ui {
class ExternalResourcesPage;
}

// The common base of every page over one content folder of an instance: the folder's rows in a
// filtered, sortable tree with an information panel, and the actions to add, remove, enable and
// disable resources, open homepages and folders. Concrete pages give the identity and add their
// own actions.
class ExternalResourcesPage : public QMainWindow, public BasePage {
    Q_OBJECT
public:
    ExternalResourcesPage(BaseInstance* instance, ResourceFolderModel* model, QWidget* parent = nullptr);
    ~ExternalResourcesPage() override;

    QString displayName() const override = 0;
    QIcon icon() const override = 0;
    QString id() const override = 0;
    QString helpPage() const override = 0;
    bool shouldDisplay() const override = 0;

    void openedImpl() override;
    void closedImpl() override;
    void retranslate() override;

    // A file dialog name filter with "%1" for the page's display name; empty offers every file.
    void setFilter(const QString& filter) { m_fileSelectorFilter = filter; }

    bool eventFilter(QObject* obj, QEvent* ev) override;
    QMenu* createPopupMenu() override;

    // Picks the files to add; a test replaces it to stand in for the file dialog.
    std::function<QStringList(const QString& caption, const QString& filter, const QString& folder)> chooseFiles;

public Q_SLOTS:
    virtual void updateActions();
    virtual void updateFrame(const QModelIndex& current, const QModelIndex& previous);

protected Q_SLOTS:
    void itemActivated(const QModelIndex& index);
    void filterTextChanged(const QString& newContents);

    virtual void addItem();
    void removeItem();
    virtual void removeItems(const QItemSelection& selection);
    virtual void enableItem();
    virtual void disableItem();
    virtual void viewHomepage();
    virtual void viewFolder();
    virtual void viewConfigs();

    void ShowContextMenu(const QPoint& pos);
    void ShowHeaderContextMenu(const QPoint& pos);

protected:
    // The tree's selection in folder-model rows.
    QItemSelection selection() const;
    // Asks in a selectable warning box with Yes and No, No preselected; true only for Yes.
    bool confirm(const QString& title, const QString& text);
    // Whether the page belongs to a game instance, which the platform actions need.
    bool isGameInstance() const;
    // Platform updates need the metadata records; with them switched off the refusal is shown.
    bool metadataAllowed(const QString& refusal);

    // What the update check tells when it ends without updates to review.
    struct UpdateCheckTexts {
        QString aborted;           // the check was aborted
        QString allUpToDate;       // several resources, all of the folder
        QString selectedUpToDate;  // several resources, a selection
    };
    // Checks the selected resources (all when none is selected) for updates, lets the user review
    // them and runs the kept downloads. The resources are shared so that a rescan while the user
    // answers frees none of them.
    void runUpdateCheck(QList<Resource::Ptr> candidates,
                        bool includeDeps,
                        QList<ModPlatform::ModLoaderType> loaders,
                        const UpdateCheckTexts& texts);
    // Called when the downloads of an update check have all succeeded.
    virtual void updatesInstalled() {}
    void updateHeaderNote();
    // Gathers what one drop or one choice of files could not add into one notice.
    void installFailed(const QString& path, const QString& reason);
    void showInstallFailures();
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);

    BaseInstance* m_instance = nullptr;
    Ui::ExternalResourcesPage* ui = nullptr;
    ResourceFolderModel* m_model;
    QStringList m_installFailures;
    ResourceFolderModel::ProxyModel* m_filterModel = nullptr;
    QString m_fileSelectorFilter;
    QString m_viewFilter;
    std::shared_ptr<Setting> m_wide_bar_setting;
};
