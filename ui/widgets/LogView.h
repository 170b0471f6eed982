#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTimer>

// The read-only text view of every log: one line per model row, with the row's font and, when
// colouring is on, its colours. Rows are queued and written in one batch per 16 ms; the view
// follows the end while the user is at the bottom. Under a block cap on its document (set by the
// page, in step with the model's lines) each batch drops the oldest lines itself.
class LogView : public QPlainTextEdit {
    Q_OBJECT
public:
    struct PendingLine {
        QString text;
        int look;  // index into m_looks
    };

    explicit LogView(QWidget* parent = nullptr);
    ~LogView() override;

    virtual void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return m_model; }
    bool colorLines() const { return m_colorLines; }
    bool isFollowing() const { return m_follow; }
    int pendingLineCount() const { return m_pending.size(); }
    bool isFlushPending() const { return m_flushTimer->isActive(); }

public Q_SLOTS:
    void setWordWrap(bool wrapping);
    void setColorLines(bool colorLines);
    void findNext(const QString& what, bool reverse);
    void scrollToBottom();
    void clear();
    void setPlainText(const QString& text);

protected Q_SLOTS:
    void repopulate();
    void rowsInserted(const QModelIndex& parent, int first, int last);
    void rowsAboutToBeInserted(const QModelIndex& parent, int first, int last);
    void rowsRemoved(const QModelIndex& parent, int first, int last);
    void modelDestroyed(QObject* model);
    void flushPending();

private:
    // A row's font and colours, made into a character format once for all the rows that share
    // them.
    struct Look {
        QVariant font;
        QVariant foreground;
        QVariant background;
        QTextCharFormat format;
    };
    int lookFor(const QVariant& font, const QVariant& foreground, const QVariant& background);
    // Under the document's block cap: drops the oldest blocks, and the queued lines that would
    // not survive the batch, so that the batch leaves the document at its cap.
    void dropOldestBeforeFlush();

    QAbstractItemModel* m_model = nullptr;
    QTextCharFormat m_defaultFormat;
    bool m_follow = false;
    bool m_scrollQueued = false;
    bool m_colorLines = true;
    QList<PendingLine> m_pending;
    QList<Look> m_looks;
    QTimer* m_flushTimer;
};
