#include "LogView.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

LogView::LogView(QWidget* parent) : QPlainTextEdit(parent)
{
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_defaultFormat = currentCharFormat();
    setUndoRedoEnabled(false);
    m_flushTimer = new QTimer(this);
    m_flushTimer->setSingleShot(true);
    m_flushTimer->setInterval(16);
    connect(m_flushTimer, &QTimer::timeout, this, &LogView::flushPending);
}

LogView::~LogView() = default;

void LogView::setWordWrap(bool wrapping)
{
    if (wrapping) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
    } else {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setLineWrapMode(QPlainTextEdit::NoWrap);
    }
}

void LogView::setColorLines(bool colorLines)
{
    if (m_colorLines == colorLines)
        return;
    m_colorLines = colorLines;
    repopulate();
}

void LogView::setModel(QAbstractItemModel* model)
{
    if (m_model) {
        disconnect(m_model, &QAbstractItemModel::modelReset, this, &LogView::repopulate);
        disconnect(m_model, &QAbstractItemModel::rowsInserted, this, &LogView::rowsInserted);
        disconnect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, &LogView::rowsAboutToBeInserted);
        disconnect(m_model, &QAbstractItemModel::rowsRemoved, this, &LogView::rowsRemoved);
        disconnect(m_model, &QObject::destroyed, this, &LogView::modelDestroyed);
    }
    m_model = model;
    if (m_model) {
        connect(m_model, &QAbstractItemModel::modelReset, this, &LogView::repopulate);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, &LogView::rowsInserted);
        connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, &LogView::rowsAboutToBeInserted);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, &LogView::rowsRemoved);
        connect(m_model, &QObject::destroyed, this, &LogView::modelDestroyed);
    }
    repopulate();
}

void LogView::modelDestroyed(QObject* model)
{
    if (m_model == model)
        setModel(nullptr);
}

void LogView::clear()
{
    m_pending.clear();
    m_flushTimer->stop();
    QPlainTextEdit::clear();
}

void LogView::setPlainText(const QString& text)
{
    m_pending.clear();
    m_flushTimer->stop();
    QPlainTextEdit::setPlainText(text);
}

void LogView::repopulate()
{
    m_pending.clear();
    m_looks.clear();
    m_flushTimer->stop();
    document()->clear();
    if (!m_model)
        return;
    rowsInserted(QModelIndex(), 0, m_model->rowCount() - 1);
    flushPending();
}

void LogView::rowsAboutToBeInserted(const QModelIndex&, int, int)
{
    const QScrollBar* bar = verticalScrollBar();
    if (m_follow)
        m_follow = bar->maximum() - bar->value() <= 1;
    else
        m_follow = bar->value() == bar->maximum();
}

void LogView::rowsInserted(const QModelIndex& parent, int first, int last)
{
    if (last < first || !m_model)
        return;
    // Only a fresh queue is sized up front: the model inserts its lines one row at a time, and
    // growing by one each time would copy the whole queue per line.
    if (m_pending.isEmpty())
        m_pending.reserve(last - first + 1);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        const QVariant font = m_model->data(index, Qt::FontRole);
        QVariant foreground;
        QVariant background;
        if (m_colorLines) {
            foreground = m_model->data(index, Qt::ForegroundRole);
            background = m_model->data(index, Qt::BackgroundRole);
        }
        m_pending.append({m_model->data(index, Qt::DisplayRole).toString(), lookFor(font, foreground, background)});
    }
    if (!m_pending.isEmpty() && !m_flushTimer->isActive())
        m_flushTimer->start();
}

int LogView::lookFor(const QVariant& font, const QVariant& foreground, const QVariant& background)
{
    for (qsizetype i = m_looks.size() - 1; i >= 0; --i) {
        const Look& look = m_looks[i];
        if (look.font == font && look.foreground == foreground && look.background == background)
            return int(i);
    }
    // A model that colours every row its own way would make the list long and its search slow:
    // past a few dozen looks the queued lines are written and the list starts again.
    if (m_looks.size() >= 64) {
        flushPending();
        m_looks.clear();
    }
    Look look{font, foreground, background, m_defaultFormat};
    if (font.isValid())
        look.format.setFont(font.value<QFont>(), QTextCharFormat::FontPropertiesAll);
    if (foreground.isValid())
        look.format.setForeground(QBrush(foreground.value<QColor>()));
    if (background.isValid())
        look.format.setBackground(QBrush(background.value<QColor>()));
    m_looks.append(std::move(look));
    return int(m_looks.size() - 1);
}

void LogView::rowsRemoved(const QModelIndex&, int, int)
{
    // The pages cap the document in step with the model's ring buffer.
}

void LogView::flushPending()
{
    m_flushTimer->stop();
    if (m_pending.isEmpty())
        return;
    dropOldestBeforeFlush();
    if (m_pending.isEmpty())
        return;
    // One edit block on the view's own document: the layout hears of the batch once, and the
    // lines are not copied through a detached document and a fragment first.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(document()->characterCount() - 1);
    // Lines of one look go in as one text with a paragraph break after each line: the document
    // then looks the format up once per run instead of twice per line.
    QString run;
    for (qsizetype i = 0; i < m_pending.size();) {
        const int look = m_pending[i].look;
        run.clear();
        for (; i < m_pending.size() && m_pending[i].look == look; ++i) {
            run += m_pending[i].text;
            run += QChar::ParagraphSeparator;
        }
        cursor.insertText(run, m_looks[look].format);
    }
    cursor.endEditBlock();
    m_pending.clear();

    if (m_follow && !m_scrollQueued) {
        m_scrollQueued = true;
        QMetaObject::invokeMethod(this, "scrollToBottom", Qt::QueuedConnection);
    }
}

void LogView::dropOldestBeforeFlush()
{
    const int cap = document()->maximumBlockCount();
    if (cap <= 0)
        return;
    // Every queued line ends in a block break, so the batch adds one block per line.
    const qsizetype blocks = document()->blockCount();
    const qsizetype excess = blocks + m_pending.size() - cap;
    if (excess <= 0)
        return;
    // Queued lines the cap would drop as soon as they are written are never written.
    const qsizetype keptBlocks = blocks - 1;
    if (const qsizetype unwritten = std::min(m_pending.size(), excess - std::min(excess, keptBlocks)); unwritten > 0)
        m_pending.remove(0, unwritten);
    const int dropped = int(std::min(excess, keptBlocks));
    if (dropped <= 0)
        return;
    // The document's own cap walks a cursor over every block it drops, and the cursor lays each
    // one out (shaping its text) just before it goes: a cost per dropped line several times that
    // of writing it. Cutting the oldest blocks by position lays out none of them; the cursor's
    // positions are set inside an edit block, where it does not look for its column.
    QTextCursor cut(document());
    cut.beginEditBlock();
    cut.setPosition(document()->findBlockByNumber(dropped).position(), QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    cut.endEditBlock();
}

void LogView::scrollToBottom()
{
    m_scrollQueued = false;
    verticalScrollBar()->setSliderPosition(verticalScrollBar()->maximum());
}

void LogView::findNext(const QString& what, bool reverse)
{
    flushPending();
    if (what.isEmpty())
        return;
    const QTextDocument::FindFlags flags = reverse ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (find(what, flags))
        return;
    // Wrap around once.
    QTextCursor cursor = textCursor();
    const QTextCursor saved = cursor;
    if (!reverse) {
        if (cursor.atStart())
            return;
        cursor.movePosition(QTextCursor::Start);
    } else {
        if (cursor.atEnd())
            return;
        cursor.movePosition(QTextCursor::End);
    }
    setTextCursor(cursor);
    if (!find(what, flags))
        setTextCursor(saved);
}
