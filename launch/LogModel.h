#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QMutex>
#include <QString>

#include "MessageLevel.h"

// The lines of one log (a game's launch, or the launcher's own log), each with its level, in a
// ring buffer of a fixed number of lines: either the oldest line makes room for the newest, or,
// when it stops on overflow, the last slot holds the overflow message and later lines are
// dropped. A one-column list model: display and edit give the text, LevelRole the level.
// Lives on one thread; append() may be called from any thread and keeps the order of the calls.
class LogModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { LevelRole = Qt::UserRole };

    explicit LogModel(QObject* parent = nullptr);
    ~LogModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void append(MessageLevel level, QString line);
    // Removes every line in one model reset.
    void clear();
    // Every line, each followed by a line feed.
    QString toPlainText() const;

    int getMaxLines() const { return m_maxLines; }
    // Keeps the newest lines when the limit shrinks; a limit below 1 is taken as 1.
    void setMaxLines(int maxLines);
    bool stopOnOverflow() const { return m_stopOnOverflow; }
    void setStopOnOverflow(bool stop) { m_stopOnOverflow = stop; }
    QString overflowMessage() const { return m_overflowMessage; }
    void setOverflowMessage(const QString& message) { m_overflowMessage = message; }
    // A suspended model drops the lines appended to it.
    bool suspended() const { return m_suspended; }
    void suspend(bool suspend) { m_suspended = suspend; }
    bool wrapLines() const { return m_lineWrap; }
    void setLineWrap(bool wrap) { m_lineWrap = wrap; }
    bool colorLines() const { return m_colorLines; }
    void setColorLines(bool color) { m_colorLines = color; }
    int numLines() const { return m_numLines; }
    bool isFull() const { return m_numLines >= m_maxLines; }

private:
    struct Entry {
        MessageLevel level;
        QString line;
    };

    void appendNow(MessageLevel level, QString line);
    void appendPending();
    const Entry& entryAt(int row) const;

    // Grows up to m_maxLines, then is reused as a ring starting at m_firstLine.
    QList<Entry> m_content;
    int m_maxLines = 1000;
    int m_firstLine = 0;
    int m_numLines = 0;
    bool m_stopOnOverflow = false;
    QString m_overflowMessage = QStringLiteral("OVERFLOW");
    bool m_suspended = false;
    bool m_lineWrap = true;
    bool m_colorLines = true;

    // Lines appended on other threads, waiting for the model's thread.
    QMutex m_pendingMutex;
    QList<Entry> m_pending;
    bool m_flushQueued = false;
};
