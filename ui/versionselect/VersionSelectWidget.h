#pragma once

#include <QWidget>

#include "BaseVersionList.h"
#include "Filters.h"
#include "Task.h"

class QLineEdit;
class QProgressBar;
class QVBoxLayout;
class VersionListView;
class VersionProxyModel;

// The one chooser for a version of any version list: loads the list when needed, searches,
// filters, preselects the current or the recommended version and reports the selection.
class VersionSelectWidget : public QWidget {
    Q_OBJECT
public:
    explicit VersionSelectWidget(QWidget* parent = nullptr);
    ~VersionSelectWidget() override;

    // The list is borrowed; its owner keeps it alive.
    void initialize(BaseVersionList* list, bool forceLoad = false);
    void loadList(bool forceReload = false);
    void selectCurrent();
    void selectRecommended();
    BaseVersion::Ptr selectedVersion() const;
    void setCurrentVersion(const QString& version);
    void setFilter(BaseVersionList::ModelRoles role, Filters::Filter filter);
    void setExactFilter(BaseVersionList::ModelRoles role, const QString& value);
    void setExactIfPresentFilter(BaseVersionList::ModelRoles role, const QString& value);
    void setEmptyString(const QString& text);
    void setEmptyErrorString(const QString& text);
    void setResizeOn(int column);

    VersionListView* view() const { return m_view; }
    QLineEdit* searchField() const { return m_search; }
    VersionProxyModel* proxy() const { return m_proxy; }
    bool isLoading() const { return m_loadTask != nullptr; }

Q_SIGNALS:
    void selectedVersionChanged(BaseVersion::Ptr version);
    void loadFailed(const QString& reason);

public Q_SLOTS:
    void onTaskSucceeded();
    void onTaskFailed(const QString& reason);
    void changeProgress(qint64 current, qint64 total);
    void currentRowChanged(const QModelIndex& current, const QModelIndex& previous);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What follows every load, whether it worked or failed.
    void finishLoad();
    void searchEdited(const QString& text);
    void preselect();
    void selectRow(const QModelIndex& index, bool centre);

    QVBoxLayout* m_layout;
    VersionListView* m_view;
    QLineEdit* m_search;
    QProgressBar* m_progress;
    VersionProxyModel* m_proxy;
    BaseVersionList* m_list = nullptr;
    QString m_currentVersion;
    int m_resizeOn = 0;
    Task::Ptr m_loadTask;
    bool m_preselected = false;
};
