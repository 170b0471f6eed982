/*
 * Keeps log lines in a ring and presents them as list rows, row 0 being the oldest. An append on
 * the model's own thread first drains what other threads left in the pending list, then inserts
 * its line; on another thread it only queues the line and wakes the model's thread. The mutex
 * covers just the pending list and its flag, so the rest belongs to the model's thread.
 */
#include "LogModel.h"

#include <QMutexLocker>
#include <QThread>
#include <algorithm>
#include <utility>

LogModel::LogModel(QObject* parent) : QAbstractListModel(parent)
{
}

LogModel::~LogModel() = default;

int LogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_numLines;
}

const LogModel::Entry& LogModel::entryAt(int row) const
{
    // With 1000 slots and m_firstLine at 998, row 3 is in slot 1.
    return m_content.at((m_firstLine + row) % m_maxLines);
}

QVariant LogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_numLines)
        return QVariant();
    const Entry& entry = entryAt(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return entry.line;
        case LevelRole:
            return static_cast<int>(static_cast<MessageLevel::Enum>(entry.level));
        default:
            return QVariant();
    }
}

void LogModel::append(MessageLevel level, QString line)
{
    if (QThread::currentThread() != thread()) {
        bool queue = false;
        {
            QMutexLocker lock(&m_pendingMutex);
            m_pending.append({level, std::move(line)});
            // Only the append that finds the flag down posts a call, so a burst of lines costs one
            // event.
            queue = !std::exchange(m_flushQueued, true);
        }
        if (queue)
            QMetaObject::invokeMethod(this, &LogModel::appendPending, Qt::QueuedConnection);
        return;
    }
    // Lines handed over by other threads were appended before this one.
    appendPending();
    appendNow(level, std::move(line));
}

void LogModel::appendPending()
{
    QList<Entry> pending;
    {
        QMutexLocker lock(&m_pendingMutex);
        if (m_pending.isEmpty())
            return;
        // Taken out under the lock but inserted after it, so appending threads do not wait for the
        // views that react to new rows.
        pending = std::exchange(m_pending, {});
        m_flushQueued = false;
    }
    for (Entry& entry : pending)
        appendNow(entry.level, std::move(entry.line));
}

void LogModel::appendNow(MessageLevel level, QString line)
{
    if (m_suspended)
        return;
    if (m_numLines >= m_maxLines) {
        if (m_stopOnOverflow)
            return;
        beginRemoveRows(QModelIndex(), 0, 0);
        m_firstLine = (m_firstLine + 1) % m_maxLines;
        --m_numLines;
        endRemoveRows();
    } else if (m_stopOnOverflow && m_numLines == m_maxLines - 1) {
        // The line that would take the last free slot gives it up to the message: with a limit of
        // 1000, the 1000th line loses its own text.
        level = MessageLevel::Fatal;
        line = m_overflowMessage;
    }

    const int slot = (m_firstLine + m_numLines) % m_maxLines;
    beginInsertRows(QModelIndex(), m_numLines, m_numLines);
    // The list grows only while m_firstLine is 0; a full ring overwrites the slot its oldest row
    // just left.
    if (slot == m_content.size())
        m_content.append({level, std::move(line)});
    else
        m_content[slot] = {level, std::move(line)};
    ++m_numLines;
    endInsertRows();
}

void LogModel::clear()
{
    beginResetModel();
    m_content.clear();
    m_firstLine = 0;
    m_numLines = 0;
    endResetModel();
}

QString LogModel::toPlainText() const
{
    QString text;
    for (int row = 0; row < m_numLines; ++row) {
        text += entryAt(row).line;
        text += QLatin1Char('\n');
    }
    return text;
}

void LogModel::setMaxLines(int maxLines)
{
    // A limit of 0 would make the slot calculations divide by zero.
    maxLines = std::max(1, maxLines);
    if (maxLines == m_maxLines)
        return;
    if (m_numLines > maxLines) {
        const int dropped = m_numLines - maxLines;
        beginRemoveRows(QModelIndex(), 0, dropped - 1);
        m_firstLine = (m_firstLine + dropped) % m_maxLines;
        m_numLines = maxLines;
        endRemoveRows();
    }
    // The rows stay the same; only the ring is laid out anew.
    QList<Entry> content;
    content.reserve(m_numLines);
    // entryAt() still needs the old start and limit here, so both change only after the copy.
    for (int row = 0; row < m_numLines; ++row)
        content.append(entryAt(row));
    m_content = std::move(content);
    m_firstLine = 0;
    m_maxLines = maxLines;
}
