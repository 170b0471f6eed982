#pragma once

#include <QHash>
#include <QStyledItemDelegate>

class QStyle;

// An item delegate that measures each text once: views whose columns fit their contents ask for
// the size of every cell in reach each time rows come or go, and a full text layout per cell
// was most of that. A cell's size follows from what its style option holds (read afresh every
// time), so the kept sizes are found again by that.
class SizeKeepingDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Key {
        QString text;
        QString font;
        int features;
        QSize decorationSize;
        int decorationPosition;
        int alignment;
        int width;
        bool noIcon;
        const QStyle* style;
        bool operator==(const Key& other) const;
    };
    friend size_t qHash(const Key& key, size_t seed);
    mutable QHash<Key, QSize> m_sizes;
};
