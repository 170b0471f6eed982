#pragma once

#include <QFont>
#include <QStyledItemDelegate>

// Paints one sidebar row as a card (icon, bold name, last-played line, a star when pinned) and
// commits in-place renames.
class InstanceSidebarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The second line of a row: when it was last played (milliseconds since the epoch, 0 for
    // never) as seen at now, and the total play time in seconds when there is any.
    static QString playedText(qint64 lastLaunch, qint64 totalSeconds, qint64 now);

Q_SIGNALS:
    // The instance is named by its id: a follow-up that runs later must not take whichever row is
    // current by then.
    void textChanged(const QString& instanceId, const QString& before, const QString& after);

private:
    void deriveFonts(const QFont& font) const;

    mutable QFont m_baseFont;
    mutable QFont m_boldFont;
    mutable QFont m_smallFont;
    mutable bool m_fontsDerived = false;
};
