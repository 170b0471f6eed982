#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "Task.h"
#include "modplatform/ModIndex.h"
#include "modplatform/ResourceAPI.h"
#include "pages/modplatform/ModpackProviderBasePage.h"
#include "widgets/ModFilterWidget.h"

class ListFailureNotice;
class NewInstanceDialog;
class PackListModel;
class ProgressWidget;
class ProjectDescriptionPage;
class QComboBox;
class QLineEdit;
class QListView;
class QPushButton;
class QSplitter;
class QVBoxLayout;

// What the CurseForge and Modrinth modpack pages share: typing searches after a pause and
// Return at once, the filter panel, the pack list with its description and version box, and
// the suggestion of the chosen version's import to the dialog. The platform pages supply their
// form, model and requests.
class PackBrowsePage : public QWidget, public ModpackProviderBasePage {
    Q_OBJECT
public:
    explicit PackBrowsePage(NewInstanceDialog* dialog, QWidget* parent = nullptr);
    ~PackBrowsePage() override;

    void openedImpl() override;
    void setSearchTerm(QString term) override;
    QString getSerachTerm() const override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    PackListModel* listModel() const { return m_listModel; }
    ModFilterWidget* filterPanel() const { return m_filterPanel; }

public Q_SLOTS:
    void triggerSearch();
    void onSelectionChanged(const QModelIndex& first, const QModelIndex& second);
    void onVersionSelectionChanged(int index);
    void createFilterWidget();

protected:
    struct Form {
        QVBoxLayout* layout = nullptr;
        int progressPosition = 1;
        QPushButton* filterButton = nullptr;
        QLineEdit* searchEdit = nullptr;
        QSplitter* splitter = nullptr;
        QListView* packView = nullptr;
        ProjectDescriptionPage* packDescription = nullptr;
        QComboBox* sortByBox = nullptr;
        QComboBox* versionSelectionBox = nullptr;
    };
    // Called by the platform page's constructor once its form exists.
    void setUp(const Form& form, PackListModel* model, const QStringList& sortCaptions, const QString& cacheBase);

    virtual const ResourceAPI& api() const = 0;
    virtual bool extendedFilter() const = 0;
    virtual ResourceAPI::JobAndBuffer categoriesRequest() const = 0;
    virtual QList<ModPlatform::Category> readCategories(const QByteArray& answer) const = 0;
    // Asks for what the pack lacks for its description and shows it; called for each selection.
    virtual void loadDetails(const ModPlatform::IndexedPack::Ptr& pack, const QModelIndex& row) = 0;
    // The label of a version listed from the stored list.
    virtual QString storedLabel(const ModPlatform::IndexedVersion& version) const = 0;
    // The platform's part of the description between the authors and the rule.
    virtual QString extraDescription(const ModPlatform::IndexedPack& pack) const = 0;
    // The pack's long description as HTML.
    virtual QString bodyHtml(const ModPlatform::IndexedPack& pack) const = 0;
    virtual void suggest(const ModPlatform::IndexedPack& pack, const ModPlatform::IndexedVersion& version, class InstanceTask* task) = 0;
    virtual QString iconPrefix() const = 0;
    virtual QString logName() const = 0;

    // One line of a platform's external links from its translated "<a href=%1>%1</a>" pattern:
    // the address quoted and encoded whole, its text escaped; empty without an address.
    static QString externalLinkLine(const QString& pattern, const QString& url);

    // Builds the description of the shown pack.
    void updateUI();
    void suggestCurrent();
    void showError(const QString& reason);
    // Stores the filled pack into its row; false when the row is gone.
    bool storePack(const QModelIndex& row);
    bool isShown(const QVariant& packId) const;

    NewInstanceDialog* m_dialog;
    PackListModel* m_listModel = nullptr;
    ModPlatform::IndexedPack::Ptr m_shownPack;
    QString m_chosenVersionId;
    ProgressWidget* m_progress = nullptr;
    QTimer m_typingTimer;
    ModFilterWidget* m_filterPanel = nullptr;
    ListFailureNotice* m_listFailure = nullptr;
    Task::Ptr m_categoriesJob;
    Task::Ptr m_infoJob;
    Task::Ptr m_versionsJob;
    Form m_form;

private:
    void addVersions(const QList<ModPlatform::IndexedVersion>& versions, bool stored);
    bool accepted(const ModPlatform::IndexedVersion& version, const std::shared_ptr<ModFilterWidget::Filter>& filter) const;
};
