#pragma once

#include <QCache>
#include <QFont>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <memory>

// An item delegate that draws a cell of one line of text as the style does, laying the text out
// once: to place the check box, the icon and the text and then to elide and draw it, the style
// lays a cell's text out five times, most of the time a long list takes to draw. Cells it does
// not cover (wrapped or several lines, an icon above or below, a cell being edited, a style that
// draws cells its own way, a sheet rule that colours an item's text) are drawn by the style alone.
class SingleLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Whether a cell of one line in the view, selected or not, gets its text laid out once here
    // rather than by the style; a style sheet whose item rules set the text's colour or font keeps
    // the cells those rules reach.
    static bool laysOutTextOnce(const QWidget* view, bool selected);

private:
    // A cell's text as laid out for one font, width and alignment. The same texts come back on
    // every repaint, scroll and search, and shaping them is most of what drawing a row costs.
    struct Key {
        QString text;
        QString font;
        int width;
        int options;
        bool operator==(const Key& other) const = default;
        friend size_t qHash(const Key& key, size_t seed = 0) { return qHashMulti(seed, key.text, key.font, key.width, key.options); }
    };
    struct Shaped {
        Shaped(const QString& text, const QFont& font) : layout(text, font) {}
        QTextLayout layout;
        std::unique_ptr<QTextLayout> elided;  // when the text is wider than its place
        QSize bounds;
        bool valid = false;
    };
    const Shaped* shaped(const QString& text, const QFont& font, int width, const QTextOption& option, Qt::TextElideMode elide) const;

    mutable QCache<Key, Shaped> m_shaped{2048};
    mutable QFont m_font;
    mutable QString m_fontKey;
};
