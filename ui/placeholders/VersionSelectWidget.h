/*
 * Shows a version list in a tree view and turns the view's current row into a version object.
 * Binding a list through initialize connects the selection and starts a load if one is needed;
 * later row changes are sent out as selectedVersionChanged. The list is borrowed, not owned, and
 * view rows are used directly as list positions.
 */
#pragma once

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

#include "BaseVersionList.h"

// Stands in for the version chooser of the instance dialogs until it lands: a plain view over
// the bound list that loads it and reports the selected item.
class VersionSelectWidget : public QWidget {
    Q_OBJECT
public:
    explicit VersionSelectWidget(QWidget* parent = nullptr) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new QTreeView(this);
        m_view->setObjectName(QStringLiteral("listView"));
        m_view->setRootIsDecorated(false);
        m_view->header()->setStretchLastSection(true);
        layout->addWidget(m_view);
    }

    void initialize(BaseVersionList* list, bool forceLoad = false)
    {
        // Binding the same list again skips this block, so the signal is not connected twice. The
        // connection must follow setModel, which gives the view a new selection model.
        if (m_list != list) {
            m_list = list;
            m_view->setModel(list);
            connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    [this](const QModelIndex& current) { Q_EMIT selectedVersionChanged(versionAt(current.row())); });
        }
        if (list && (forceLoad || !list->isLoaded()))
            loadList(forceLoad);
    }
    void loadList(bool forceRefresh = false)
    {
        if (!m_list)
            return;
        Task::Ptr task = m_list->getLoadTask(forceRefresh);
        // A task that is already running or finished is left alone rather than started a second
        // time.
        if (task && !task->isRunning() && !task->isFinished())
            task->start();
    }
    BaseVersion::Ptr selectedVersion() const { return versionAt(m_view->currentIndex().row()); }
    void setEmptyString(const QString& text) { m_view->setToolTip(text); }

    QTreeView* view() const { return m_view; }

Q_SIGNALS:
    void selectedVersionChanged(BaseVersion::Ptr version);

private:
    // No current row arrives here as -1 and gives null, so receivers of the signal must accept a
    // null version.
    BaseVersion::Ptr versionAt(int row) const
    {
        if (!m_list || row < 0 || row >= m_list->count())
            return nullptr;
        return m_list->at(row);
    }

    QTreeView* m_view;
    BaseVersionList* m_list = nullptr;
};
