#include "VersionSelectWidget.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QVBoxLayout>

#include "VersionListView.h"
#include "VersionProxyModel.h"
#include "dialogs/CustomMessageBox.h"

VersionSelectWidget::VersionSelectWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VersionSelectWidget"));
    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("verticalLayout"));
    m_layout->setContentsMargins(0, 0, 0, 0);

    m_proxy = new VersionProxyModel(this);

    m_view = new VersionListView(this);
    m_view->setObjectName(QStringLiteral("listView"));
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setAlternatingRowColors(true);
    m_view->setRootIsDecorated(false);
    m_view->setItemsExpandable(false);
    m_view->setWordWrap(true);
    m_view->header()->setCascadingSectionResizes(true);
    m_view->header()->setStretchLastSection(false);
    m_view->setModel(m_proxy);
    m_layout->addWidget(m_view);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(tr("Search"));
    m_search->setClearButtonEnabled(true);
    m_search->installEventFilter(this);
    m_layout->addWidget(m_search);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("sneakyProgressBar"));
    m_progress->setFormat(QStringLiteral("%p%"));
    m_progress->setVisible(false);
    m_layout->addWidget(m_progress);

    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &VersionSelectWidget::currentRowChanged);
    connect(m_search, &QLineEdit::textEdited, this, &VersionSelectWidget::searchEdited);
}

VersionSelectWidget::~VersionSelectWidget() = default;

void VersionSelectWidget::initialize(BaseVersionList* list, bool forceLoad)
{
    m_list = list;
    m_proxy->setSourceModel(list);
    QHeaderView* header = m_view->header();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (m_resizeOn >= 0 && m_resizeOn < header->count())
        header->setSectionResizeMode(m_resizeOn, QHeaderView::Stretch);
    if (!list)
        return;
    if (!list->isLoaded() || forceLoad) {
        loadList(false);
        return;
    }
    if (m_proxy->rowCount() == 0)
        m_view->updateEmptyViewPort();
    preselect();
}

void VersionSelectWidget::loadList(bool forceReload)
{
    if (!m_list)
        return;
    Task::Ptr task = m_list->getLoadTask(forceReload);
    if (m_loadTask)
        disconnect(m_loadTask.get(), nullptr, this, nullptr);
    m_loadTask = task;
    if (!task)
        return;
    connect(task.get(), &Task::succeeded, this, &VersionSelectWidget::onTaskSucceeded);
    connect(task.get(), &Task::failed, this, &VersionSelectWidget::onTaskFailed);
    connect(task.get(), &Task::progress, this, &VersionSelectWidget::changeProgress);
    m_progress->setVisible(true);
    if (!task->isRunning())
        task->start();
}

void VersionSelectWidget::changeProgress(qint64 current, qint64 total)
{
    m_progress->setMaximum(int(total));
    m_progress->setValue(int(current));
}

void VersionSelectWidget::onTaskSucceeded()
{
    m_view->setLoadFailed(false);
    finishLoad();
}

void VersionSelectWidget::finishLoad()
{
    if (m_proxy->rowCount() == 0)
        m_view->updateEmptyViewPort();
    m_progress->setVisible(false);
    preselect();
    if (m_loadTask)
        disconnect(m_loadTask.get(), nullptr, this, nullptr);
    m_loadTask.reset();
}

void VersionSelectWidget::onTaskFailed(const QString& reason)
{
    QMessageBox* box = CustomMessageBox::selectable(this, tr("Error"), tr("List update failed:\n%1").arg(reason), QMessageBox::Warning);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("listUpdateFailedBox"));
    box->show();
    m_view->setLoadFailed(true);
    finishLoad();
    Q_EMIT loadFailed(reason);
}

void VersionSelectWidget::preselect()
{
    if (m_preselected)
        return;
    if (!m_currentVersion.isEmpty())
        selectCurrent();
    if (!m_preselected)
        selectRecommended();
}

void VersionSelectWidget::selectRow(const QModelIndex& index, bool centre)
{
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (centre)
        m_view->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void VersionSelectWidget::selectCurrent()
{
    if (m_currentVersion.isEmpty())
        return;
    QModelIndex found;
    for (int row = 0; row < m_proxy->rowCount(); row++) {
        const QModelIndex index = m_proxy->index(row, 0);
        if (m_proxy->data(index, BaseVersionList::VersionRole).toString() == m_currentVersion)
            found = index;
    }
    if (!found.isValid())
        return;
    m_preselected = true;
    selectRow(found, true);
}

void VersionSelectWidget::selectRecommended()
{
    const QModelIndex index = m_proxy->getRecommended();
    if (!index.isValid())
        return;
    m_preselected = true;
    selectRow(index, true);
}

BaseVersion::Ptr VersionSelectWidget::selectedVersion() const
{
    const QModelIndex current = m_view->selectionModel()->currentIndex();
    if (!current.isValid())
        return nullptr;
    return m_proxy->data(m_proxy->index(current.row(), 0), BaseVersionList::VersionItemRole).value<BaseVersion::Ptr>();
}

void VersionSelectWidget::setCurrentVersion(const QString& version)
{
    m_currentVersion = version;
    m_proxy->setCurrentVersion(version);
}

void VersionSelectWidget::setFilter(BaseVersionList::ModelRoles role, Filters::Filter filter)
{
    m_proxy->setFilter(role, std::move(filter));
}

void VersionSelectWidget::setExactFilter(BaseVersionList::ModelRoles role, const QString& value)
{
    m_proxy->setFilter(role, Filters::equals(value));
}

void VersionSelectWidget::setExactIfPresentFilter(BaseVersionList::ModelRoles role, const QString& value)
{
    m_proxy->setFilter(role, Filters::equalsOrEmpty(value));
}

void VersionSelectWidget::setEmptyString(const QString& text)
{
    m_view->setEmptyString(text);
}

void VersionSelectWidget::setEmptyErrorString(const QString& text)
{
    m_view->setEmptyErrorString(text);
}

void VersionSelectWidget::setResizeOn(int column)
{
    QHeaderView* header = m_view->header();
    if (m_resizeOn >= 0 && m_resizeOn < header->count())
        header->setSectionResizeMode(m_resizeOn, QHeaderView::ResizeToContents);
    m_resizeOn = column;
    if (column >= 0 && column < header->count())
        header->setSectionResizeMode(column, QHeaderView::Stretch);
}

void VersionSelectWidget::currentRowChanged(const QModelIndex& current, const QModelIndex&)
{
    BaseVersion::Ptr version;
    if (current.isValid())
        version = m_proxy->data(m_proxy->index(current.row(), 0), BaseVersionList::VersionItemRole).value<BaseVersion::Ptr>();
    Q_EMIT selectedVersionChanged(version);
}

void VersionSelectWidget::searchEdited(const QString& text)
{
    const bool hadCurrent = m_view->selectionModel()->currentIndex().isValid();
    m_proxy->setSearch(text);
    if (!text.isEmpty() || !m_view->selectionModel()->hasSelection()) {
        const QModelIndex first = m_proxy->index(0, 0);
        if (first.isValid())
            m_view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view->scrollToTop();
    } else {
        m_view->scrollTo(m_view->selectionModel()->currentIndex(), QAbstractItemView::PositionAtCenter);
    }
    // A search that leaves no row takes the current one with it, silently in a layout change.
    if (hadCurrent && !m_view->selectionModel()->currentIndex().isValid())
        Q_EMIT selectedVersionChanged(nullptr);
}

bool VersionSelectWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            const QModelIndex current = m_view->selectionModel()->currentIndex();
            int target = current.isValid() ? current.row() + (key == Qt::Key_Down ? 1 : -1) : (key == Qt::Key_Down ? 0 : -1);
            const QModelIndex index = m_proxy->index(target, 0);
            if (index.isValid()) {
                m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
