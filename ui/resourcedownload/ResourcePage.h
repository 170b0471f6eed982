#pragma once

#include <QMap>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "ResourceModel.h"
#include "pages/BasePage.h"
#include "widgets/ProgressWidget.h"

class BaseInstance;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSplitter;
class QVBoxLayout;
class ProjectDescriptionPage;

namespace ResourceDownload {

class ResourceDownloadDialog;

// The search page a download dialog shows once per platform: a search field, the result list, the
// project's description, its versions and the button that marks one for download. Marking goes
// through the dialog, which keeps one choice per project name across its pages.
class ResourcePage : public QWidget, public BasePage {
    Q_OBJECT
public:
    ResourcePage(ResourceDownloadDialog* parent, BaseInstance& instance);
    ~ResourcePage() override;

    virtual QString metaEntryBase() const = 0;
    virtual QString debugName() const = 0;
    virtual QString resourcesString() const { return tr("resources"); }
    virtual QString resourceString() const { return tr("resource"); }
    virtual bool supportsFiltering() const = 0;

    void retranslate() override;
    void openedImpl() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    ModPlatform::IndexedPack::Ptr getCurrentPack() const;
    void addSortings();
    ResourceModel* model() const { return m_model; }

    QLineEdit* searchEdit() const { return m_searchEdit; }
    QListView* packView() const { return m_packView; }
    ProjectDescriptionPage* packDescription() const { return m_packDescription; }
    QComboBox* versionSelectionBox() const { return m_versionSelectionBox; }
    QPushButton* resourceSelectionButton() const { return m_resourceSelectionButton; }
    QComboBox* sortByBox() const { return m_sortByBox; }

public Q_SLOTS:
    virtual void updateUi(const QModelIndex& index);
    virtual void updateSelectionButton();
    virtual void versionListUpdated(const QModelIndex& index);

    void addResourceToDialog(ModPlatform::IndexedPack::Ptr pack, ModPlatform::IndexedVersion& version);
    void removeResourceFromDialog(const QString& packName);
    virtual void removeResourceFromPage(const QString& name);
    virtual void addResourceToPage(ModPlatform::IndexedPack::Ptr pack,
                                   ModPlatform::IndexedVersion& version,
                                   ResourceFolderModel* folder,
                                   QString downloadReason = QStringLiteral("standalone"));
    virtual void modelReset();

    QList<DownloadTaskPtr> selectedPacks() const { return m_model ? m_model->selectedPacks() : QList<DownloadTaskPtr>(); }
    bool hasSelectedPacks() const { return !selectedPacks().isEmpty(); }

    virtual void openProject(const QVariant& projectID);
    void setSuppressInitialSearch(bool suppress) { m_suppress_initial_search = suppress; }

    virtual void triggerSearch() = 0;

    void onSelectionChanged(const QModelIndex& curr, const QModelIndex& prev);
    void onVersionSelectionChanged(int index);
    void onResourceSelected();
    void onResourceToggle(const QModelIndex& index);

    virtual QMap<QString, QString> urlHandlers() const = 0;
    virtual void openUrl(const QUrl& url);

protected:
    // Sets the model and makes the connections every platform page makes.
    void setModel(ResourceModel* model);
    // Clears the current row, the description and the version box before a search.
    void clearCurrent(bool resetCurrentItem = true);
    // The kinds' shared trigger: searches only when the term, the sorting or force changed.
    void searchIfChanged(bool force);
    // Runs step once the model's search ended (at once when none runs).
    void afterSearch(std::function<void()> step);

    ResourceDownloadDialog* m_parent_dialog;
    BaseInstance& m_base_instance;
    ResourceModel* m_model = nullptr;
    int m_selected_version_index = -1;
    ProgressWidget m_fetch_progress;
    QTimer m_search_timer;
    bool m_do_not_jump_to_project = false;
    QSet<int> m_pending_toggles;
    bool m_suppress_initial_search = false;

    QVBoxLayout* m_verticalLayout = nullptr;
    QPushButton* m_resourceFilterButton = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    QSplitter* m_splitter = nullptr;
    QWidget* m_filterWidget = nullptr;
    QListView* m_packView = nullptr;
    ProjectDescriptionPage* m_packDescription = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    QLabel* m_label = nullptr;
    QComboBox* m_sortByBox = nullptr;
    QComboBox* m_versionSelectionBox = nullptr;
    QPushButton* m_resourceSelectionButton = nullptr;
};

}  // namespace ResourceDownload
