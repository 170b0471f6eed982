/*
 * Declares the page widget for legacy FTB packs, which keeps a separate list model, filter model,
 * tree view and description pane for the public, third-party and private lists. Three further
 * pointers, to a filter model, a view and a description pane, stand for the current set. Fetch
 * results come in through private slots, with separate ones for success and failure, and so do
 * selections in the pack lists and the version box. The selected pack and version stay in members
 * between those calls.
 */
#pragma once

#include <QModelIndex>
#include <QWidget>

#include "legacy_ftb/PackHelpers.h"
#include "legacy_ftb/PrivatePackManager.h"
#include "pages/modplatform/ModpackProviderBasePage.h"

// This header uses these types at most through pointers, so declaring them is enough. Modpack and
// PrivatePackManager are members by value and need complete types from the includes above.
class NewInstanceDialog;
class ProjectDescriptionPage;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace LegacyFTB {

class FilterModel;
class ListModel;
class PackFetchTask;

// The legacy FTB pack lists in three tabs (public, third party and the user's private codes);
// the chosen pack and version become the dialog's suggested install.
class Page : public QWidget, public ModpackProviderBasePage {
    Q_OBJECT

public:
    explicit Page(NewInstanceDialog* dialog, QWidget* parent = nullptr);
    ~Page() override;

    QString displayName() const override { return QStringLiteral("FTB Legacy"); }
    QIcon icon() const override;
    QString id() const override { return QStringLiteral("legacy_ftb"); }
    QString helpPage() const override { return QStringLiteral("FTB-legacy"); }
    bool shouldDisplay() const override { return true; }
    void openedImpl() override;
    void retranslate() override;
    void setSearchTerm(QString term) override;
    // The spelling is that of the base's virtual function; because of override, renaming it here
    // alone would not compile.
    QString getSerachTerm() const override;

private Q_SLOTS:
    void ftbPackDataDownloadSuccessfully(LegacyFTB::ModpackList publicPacks, LegacyFTB::ModpackList thirdPartyPacks);
    void ftbPackDataDownloadFailed(QString reason);
    void ftbPackDataDownloadAborted();
    void ftbPrivatePackDataDownloadSuccessfully(LegacyFTB::Modpack pack);
    // The pack code comes with the reason, so the handler can tell which private code failed.
    void ftbPrivatePackDataDownloadFailed(QString reason, QString packCode);
    void onSortingSelectionChanged(QString data);
    void onVersionSelectionItemChanged(QString data);
    void onPublicPackSelectionChanged(QModelIndex first, QModelIndex second);
    void onThirdPartyPackSelectionChanged(QModelIndex first, QModelIndex second);
    void onPrivatePackSelectionChanged(QModelIndex first, QModelIndex second);
    void onTabChanged(int tab);
    void onAddPackClicked();
    void onRemovePackClicked();
    void triggerSearch();

private:
    void suggestCurrent();
    // Null, also the default, stands for no pack, so the body must not dereference the pointer
    // unchecked.
    void onPackSelectionChanged(const Modpack* pack = nullptr);
    void selectionChangedIn(FilterModel* filterModel, const QModelIndex& current);
    QTreeView* makePackList(const QString& objectName, QWidget* parent);
    ProjectDescriptionPage* makeDescription(const QString& objectName, QWidget* parent);
    void setUpList(QTreeView* view, ListModel* listModel, FilterModel* filterModel);

    FilterModel* m_currentFilterModel = nullptr;
    QTreeView* m_currentPackList = nullptr;
    ProjectDescriptionPage* m_currentDescription = nullptr;
    bool m_listsRequested = false;
    bool m_listsFailed = false;  // the lists did not come: opening the page asks for them again
    // The page's own copy, not a pointer into a model, so it stays valid when a list is refilled
    // or loses the pack.
    Modpack m_selectedPack;
    QString m_selectedVersion;
    ListModel* m_publicListModel = nullptr;
    FilterModel* m_publicFilterModel = nullptr;
    ListModel* m_thirdPartyListModel = nullptr;
    FilterModel* m_thirdPartyFilterModel = nullptr;
    ListModel* m_privateListModel = nullptr;
    FilterModel* m_privateFilterModel = nullptr;
    PackFetchTask* m_packFetchTask = nullptr;
    PrivatePackManager m_privatePackManager;
    NewInstanceDialog* m_dialog = nullptr;

    // These pointers delete nothing: Qt deletes child widgets with their parent, in the QWidget
    // destructor, when the members of this class are already gone.
    QLineEdit* m_searchEdit = nullptr;
    QTabWidget* m_tabWidget = nullptr;
    QTreeView* m_publicPackList = nullptr;
    QTreeView* m_thirdPartyPackList = nullptr;
    QTreeView* m_privatePackList = nullptr;
    ProjectDescriptionPage* m_publicPackDescription = nullptr;
    ProjectDescriptionPage* m_thirdPartyPackDescription = nullptr;
    ProjectDescriptionPage* m_privatePackDescription = nullptr;
    QPushButton* m_addPackBtn = nullptr;
    QPushButton* m_removePackBtn = nullptr;
    QComboBox* m_sortByBox = nullptr;
    QLabel* m_label = nullptr;
    QComboBox* m_versionSelectionBox = nullptr;
};

}  // namespace LegacyFTB
