/*
 * Keeps the paths the user unticked in a file tree and turns them into check boxes, an export
 * filter and a saved list. relativeOf gives the root-relative form in which the block and ignore
 * sets are asked. A tick goes from setData to setFilterState, which edits m_blocked and announces
 * the changed rows; data then reads the state back from m_blocked. Ignored entries are hidden,
 * while blocked ones stay visible so they can be ticked again.
 */
#include "FileIgnoreProxy.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QStack>
#include <QStringTokenizer>

#include "FileSystem.h"
#include "StringUtils.h"

FileIgnoreProxy::FileIgnoreProxy(const QString& root, QObject* parent)
    : QSortFilterProxyModel(parent), m_root(root), m_rootPrefix(QDir(root).absolutePath() + QLatin1Char('/'))
{
}

namespace {

// Whether a path below the root is written as QDir would give it back: no empty, "." or ".."
// part, no slash at either end.
bool isPlainRelative(QStringView path)
{
    if (path.isEmpty() || path.startsWith(u'/') || path.endsWith(u'/') || path.contains(u"//"))
        return false;
    for (const QStringView part : QStringTokenizer(path, u'/')) {
        if (part == u"." || part == u"..")
            return false;
    }
    return true;
}

}  // namespace

// With root "/inst", "/inst/mods/a.jar" becomes "mods/a.jar" by cutting the prefix. "/inst/x/../a"
// has the prefix too, but its ".." part sends it to QDir, which gives "a". The prefix ends in a
// slash, so "/inst2/a" is not taken as below the root.
QString FileIgnoreProxy::relativeOf(const QString& absolutePath) const
{
    // The paths the file model and the export's walk give lie below the root: no QDir for those.
    if (absolutePath.startsWith(m_rootPrefix)) {
        const QStringView below = QStringView(absolutePath).sliced(m_rootPrefix.size());
        if (isPlainRelative(below))
            return below.toString();
    }
    return QDir::fromNativeSeparators(QDir(m_root).relativeFilePath(absolutePath));
}

QString FileIgnoreProxy::relativePath(const QModelIndex& index) const
{
    auto* fsm = qobject_cast<QFileSystemModel*>(sourceModel());
    if (!fsm)
        return {};
    // The index may belong to this proxy or directly to the file model.
    const QModelIndex source = index.model() == this ? mapToSource(index) : index;
    return relativeOf(fsm->filePath(source));
}

Qt::ItemFlags FileIgnoreProxy::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = QSortFilterProxyModel::flags(index);
    // Boxes belong to the name column. Folders are auto-tristate, not user-tristate, so a click on
    // a partly checked one asks for Checked instead of stepping through the partial state.
    if (index.column() == 0) {
        result |= Qt::ItemIsUserCheckable;
        if (sourceModel() && sourceModel()->hasChildren(mapToSource(index)))
            result |= Qt::ItemIsAutoTristate;
    }
    return result;
}

QVariant FileIgnoreProxy::data(const QModelIndex& index, int role) const
{
    if (index.column() == 0 && role == Qt::CheckStateRole) {
        const QString path = relativePath(index);
        // Blocked itself or below a blocked folder means unchecked; merely having blocked entries
        // below means partial. Where both tests hold, this one has to win.
        if (m_blocked.covers(path))
            return int(Qt::Unchecked);
        if (m_blocked.exists(path))
            return int(Qt::PartiallyChecked);
        return int(Qt::Checked);
    }
    return QSortFilterProxyModel::data(index, role);
}

bool FileIgnoreProxy::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (index.column() == 0 && role == Qt::CheckStateRole)
        return setFilterState(index, Qt::CheckState(value.toInt()));
    return QSortFilterProxyModel::setData(index, value, role);
}

// Unchecking adds one entry that covers everything below it. Checking removes the path's own
// entry; if it has none, the block comes from a folder above, whose entry is replaced by narrower
// ones. With "config" blocked, checking the file "config/a/b.txt" drops "config" and blocks
// "config/c.txt" and "config/a/d.txt", while "config/a" itself gets no entry.
bool FileIgnoreProxy::setFilterState(QModelIndex index, Qt::CheckState state)
{
    auto* fsm = qobject_cast<QFileSystemModel*>(sourceModel());
    if (!fsm)
        return false;
    const QString path = relativePath(index);
    if (state == Qt::Unchecked) {
        m_blocked.insert(path);
    } else if (state == Qt::Checked || state == Qt::PartiallyChecked) {
        if (!m_blocked.remove(path)) {
            const QString cover = m_blocked.cover(path);
            qDebug() << "Blocked by cover" << cover;
            m_blocked.remove(cover);
            // Block everything beside the way down from the cover to the entry.
            QStack<QModelIndex> todo;
            todo.push(fsm->index(FS::PathCombine(m_root, cover)));
            while (!todo.isEmpty()) {
                const QModelIndex folder = todo.pop();
                for (int row = 0;; row++) {
                    const QModelIndex child = fsm->index(row, 0, folder);
                    if (!child.isValid())
                        break;
                    const QString childPath = relativeOf(fsm->filePath(child));
                    // The added slash keeps "config/a" from passing as a folder above
                    // "config/ab/x".
                    if (childPath == path || path.startsWith(childPath + QLatin1Char('/')))
                        todo.push(child);
                    else
                        m_blocked.insert(childPath);
                }
            }
        }
    } else {
        return true;
    }
    announceCheckState(index);
    return true;
}

// One change can alter the partial state of the folders above and the state of everything below,
// so both directions are signalled. Going down uses the proxy's rows, which leaves hidden entries
// out.
void FileIgnoreProxy::announceCheckState(const QModelIndex& index)
{
    const QList<int> roles{Qt::CheckStateRole};
    for (QModelIndex up = index; up.isValid(); up = up.parent())
        Q_EMIT dataChanged(up, up, roles);
    QStack<QModelIndex> todo;
    todo.push(index);
    while (!todo.isEmpty()) {
        const QModelIndex current = todo.pop();
        for (int row = 0; row < rowCount(current); row++) {
            const QModelIndex child = this->index(row, 0, current);
            Q_EMIT dataChanged(child, child, roles);
            todo.push(child);
        }
    }
}

bool FileIgnoreProxy::ignoreFile(const QFileInfo& file) const
{
    return ignoreFile(file, relativeOf(file.absoluteFilePath()));
}

bool FileIgnoreProxy::ignoreFile(const QFileInfo& file, const QString& relative) const
{
    const QString name = file.fileName();
    if (m_ignoredNames.contains(name))
        return true;
    for (const QString& suffix : m_ignoredSuffixes) {
        if (name.endsWith(suffix))
            return true;
    }
    return m_ignoredPaths.covers(relative);
}

bool FileIgnoreProxy::filterFile(const QFileInfo& file) const
{
    const QString relative = relativeOf(file.absoluteFilePath());
    return m_blocked.covers(relative) || ignoreFile(file, relative);
}

bool FileIgnoreProxy::shouldExpand(QModelIndex index) const
{
    const auto* node = m_blocked.find(relativePath(index));
    return node && !node->leaf();
}

bool FileIgnoreProxy::filterAcceptsColumn(int sourceColumn, const QModelIndex&) const
{
    return sourceColumn != 2 && sourceColumn != 3;
}

bool FileIgnoreProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    auto* fsm = qobject_cast<QFileSystemModel*>(sourceModel());
    if (!fsm)
        return true;
    // Blocked paths play no part here. The ignore lists are handed out by reference and changing
    // them refilters nothing, so fill them before the source model is set or invalidate the filter
    // afterwards.
    return !ignoreFile(fsm->fileInfo(fsm->index(sourceRow, 0, sourceParent)));
}

// Keeps folders ahead of files in both sort orders. A descending sort turns the answer round, so
// for a file against a folder it says "less" when descending and "not less" when ascending.
bool FileIgnoreProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    auto* fsm = qobject_cast<QFileSystemModel*>(sourceModel());
    if (!fsm)
        return QSortFilterProxyModel::lessThan(left, right);
    const bool ascending = sortOrder() == Qt::AscendingOrder;
    const QFileInfo leftInfo = fsm->fileInfo(left);
    const QFileInfo rightInfo = fsm->fileInfo(right);
    if (!leftInfo.isDir() && rightInfo.isDir())
        return !ascending;
    if (leftInfo.isDir() && !rightInfo.isDir())
        return ascending;
    const int byName = StringUtils::naturalCompare(leftInfo.fileName(), rightInfo.fileName(), Qt::CaseInsensitive);
    if (sortColumn() == 0)
        return byName < 0;
    if (sortColumn() == 1) {
        const bool bothFolders = leftInfo.isDir() && rightInfo.isDir();
        if (leftInfo.size() != rightInfo.size() && !bothFolders)
            return leftInfo.size() < rightInfo.size();
        // Entries of equal size, and folders among themselves, keep ascending names even in a
        // descending size sort, hence the flipped answer.
        return byName < 0 ? ascending : !ascending;
    }
    return QSortFilterProxyModel::lessThan(left, right);
}

void FileIgnoreProxy::saveBlockedPathsToFile(const QString& fileName)
{
    const QByteArray data = m_blocked.toStringList().join(QLatin1Char('\n')).toUtf8();
    try {
        FS::write(fileName, data);
    } catch (const FS::FileSystemException& e) {
        qWarning() << e.cause();
    }
}

void FileIgnoreProxy::loadBlockedPathsFromFile(const QString& fileName)
{
    QFile file(fileName);
    // An unreadable list leaves the current blocks as they are.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    // The check state of every row hangs on m_blocked, so the model is reset around the refill
    // instead of announcing single rows.
    beginResetModel();
    m_blocked.clear();
    for (QString line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Files edited on Windows end their lines in CR LF; the CR is no part of the path.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            m_blocked.insert(line);
    }
    endResetModel();
}
