#include "Index.h"

#include <QEventLoop>

#include "ApplicationServices.h"
#include "BaseEntityLoadTask.h"
#include "Json.h"
#include "JsonFormat.h"
#include "ParseException.h"
#include "SequentialTask.h"
#include "settings/SettingsObject.h"

namespace Meta {

Index::Index(QObject* parent) : QAbstractListModel(parent)
{
}

Index::Index(const QList<VersionList::Ptr>& lists, QObject* parent) : QAbstractListModel(parent), m_lists(lists)
{
    for (int i = 0; i < m_lists.size(); ++i) {
        m_uids.insert(m_lists.at(i)->uid(), m_lists.at(i));
        connectVersionList(i, m_lists.at(i));
    }
}

Index::~Index() = default;

QVariant Index::data(const QModelIndex& index, int role) const
{
    if (index.parent().isValid() || index.row() < 0 || index.row() >= m_lists.size())
        return QVariant();
    const VersionList::Ptr& list = m_lists.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
            if (index.column() != 0)
                return QVariant();
            return list->name().isEmpty() ? list->uid() : list->name();
        case UidRole:
            return list->uid();
        case NameRole:
            return list->name();
        case ListPtrRole:
            return QVariant::fromValue(list);
        default:
            return QVariant();
    }
}

int Index::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lists.size());
}

int Index::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant Index::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return tr("Name");
    return QVariant();
}

void Index::parse(const QJsonObject& obj)
{
    if (parseFormatVersion(obj, true) == -1)
        throw ParseException(QObject::tr("Unknown format version!"));
    merge(parseIndexInternal(obj));
}

VersionList::Ptr Index::get(const QString& uid)
{
    if (VersionList::Ptr existing = m_uids.value(uid))
        return existing;
    auto list = std::make_shared<VersionList>(uid);
    const int row = int(m_lists.size());
    beginInsertRows(QModelIndex(), row, row);
    connectVersionList(row, list);
    m_lists.append(list);
    m_uids.insert(uid, list);
    endInsertRows();
    return list;
}

Version::Ptr Index::get(const QString& uid, const QString& version)
{
    return get(uid)->getVersion(version);
}

Task::Ptr Index::loadVersion(const QString& uid, const QString& version, Net::Mode mode, bool force)
{
    bool refresh = true;
    if (auto* services = Tarvel::services(); services && services->settings()) {
        const QVariant setting = services->settings()->get(QStringLiteral("MetaRefreshOnLaunch"));
        if (setting.isValid())
            refresh = setting.toBool();
    }
    if (mode == Net::Mode::Online && refresh) {
        auto task =
            makeShared<SequentialTask>(tr("Load meta for %1:%2", "This is for the task name that loads the meta index.").arg(uid, version));
        if (status() != LoadStatus::Remote)
            task->addTask(loadTask(mode, false));
        task->addTask(get(uid)->loadTask(mode, force));
        task->addTask(get(uid, version)->loadTask(mode, force));
        return task;
    }
    return get(uid, version)->loadTask(mode, force);
}

Version::Ptr Index::getLoadedVersion(const QString& uid, const QString& version)
{
    const Task::Ptr task = loadVersion(uid, version, Net::Mode::Online);
    QEventLoop loop;
    connect(task.get(), &Task::finished, &loop, &QEventLoop::quit);
    task->start();
    if (!task->isFinished())
        loop.exec();
    return get(uid, version);
}

void Index::merge(const std::shared_ptr<Index>& other)
{
    if (m_lists.isEmpty()) {
        beginResetModel();
        m_lists = other->m_lists;
        for (int i = 0; i < m_lists.size(); ++i) {
            m_uids.insert(m_lists.at(i)->uid(), m_lists.at(i));
            connectVersionList(i, m_lists.at(i));
        }
        endResetModel();
        return;
    }
    for (const VersionList::Ptr& list : std::as_const(other->m_lists)) {
        if (VersionList::Ptr existing = m_uids.value(list->uid())) {
            if (existing->name() != list->name())
                existing->setName(list->name());
            if (!list->getSha256().isEmpty())
                existing->setSha256(list->getSha256());
            continue;
        }
        const int row = int(m_lists.size());
        beginInsertRows(QModelIndex(), row, row);
        connectVersionList(row, list);
        m_lists.append(list);
        m_uids.insert(list->uid(), list);
        endInsertRows();
    }
}

void Index::connectVersionList(int row, const VersionList::Ptr& list)
{
    connect(list.get(), &VersionList::nameChanged, this, [this, row] { Q_EMIT dataChanged(index(row), index(row), {Qt::DisplayRole}); });
}

std::shared_ptr<Index> parseIndexInternal(const QJsonObject& obj)
{
    QList<VersionList::Ptr> lists;
    for (const QJsonObject& package : Json::requireIsArrayOf<QJsonObject>(obj, QStringLiteral("packages"))) {
        auto list = std::make_shared<VersionList>(Json::requireIsType<QString>(package, QStringLiteral("uid")));
        list->setName(package.value(QStringLiteral("name")).toString());
        list->setSha256(package.value(QStringLiteral("sha256")).toString());
        lists.append(list);
    }
    return std::make_shared<Index>(lists);
}

}  // namespace Meta
