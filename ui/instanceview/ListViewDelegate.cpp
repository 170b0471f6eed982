/*
 * Draws an instance tile, a picture above its wrapped name with badges and marks on top, and runs
 * the renaming in place. sizeHint and paint lay the name out through the same viewItemTextLayout,
 * so the height asked for must match what is drawn. For a rename, Return in the editor emits
 * editingDone, the slot of that name commits and closes, and setModelData cleans the text and
 * offers it to the model. The offsets 53 and 55 depend on IconSize and have to change along with
 * it.
 */
#include "ListViewDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "BaseInstance.h"
#include "InstanceList.h"
#include "themes/TarvelTheme.h"

namespace {

constexpr int TileWidth = 100;
constexpr int IconSize = 48;

int focusMargin(const QStyleOptionViewItem& option)
{
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget);
}

void drawSelectionRect(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect)
{
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(rect, option.palette.brush(QPalette::Highlight));
    } else {
        QColor background = option.palette.color(QPalette::Window);
        // 160 of 255 leaves the box partly transparent, so the view's background shows through
        // behind an unselected name.
        background.setAlpha(160);
        painter->fillRect(rect, QBrush(background));
    }
}

// Breaks the text into lines of lineWidth stacked downwards from 0, and gives back their total
// height and the widest line. The layout's text option must be set beforehand, as it decides where
// lines break. Empty text ends at the first line with both results 0.
void viewItemTextLayout(QTextLayout& layout, int lineWidth, qreal& height, qreal& widthUsed)
{
    height = 0;
    widthUsed = 0;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid() || line.textLength() == 0)
            break;
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widthUsed = std::max(widthUsed, line.naturalTextWidth());
    }
    layout.endLayout();
}

// Models give their decoration as an icon, or as a plain picture (the skin list's previews).
QIcon decorationOf(const QModelIndex& index)
{
    const QVariant decoration = index.data(Qt::DecorationRole);
    switch (decoration.typeId()) {
        case QMetaType::QImage:
            return QIcon(QPixmap::fromImage(decoration.value<QImage>()));
        case QMetaType::QPixmap:
            return QIcon(decoration.value<QPixmap>());
        default:
            return decoration.value<QIcon>();
    }
}

// The height a rename editor of that width needs to show all of its text, one line at least.
int editorHeightFor(const QTextEdit* edit, int width)
{
    const int frame = 2 * edit->frameWidth();
    // Measured in a separate document, so the editor's own layout is left alone while the user
    // types. Font, margin and text option are copied because each of them changes the wrapping or
    // the height.
    QTextDocument text;
    text.setDefaultFont(edit->font());
    text.setDocumentMargin(edit->document()->documentMargin());
    text.setDefaultTextOption(edit->document()->defaultTextOption());
    text.setPlainText(edit->toPlainText().isEmpty() ? QStringLiteral("X") : edit->toPlainText());
    text.setTextWidth(std::max(1, width - frame));
    return int(std::ceil(text.size().height())) + frame;
}

// Below the tile's icon, where the name is drawn, and as tall as the text: the tile's own text
// area is only as tall as the text without the editor's frame and margins. Kept inside the
// view where the text fits there.
void placeEditor(QTextEdit* edit, const QRect& tile)
{
    QRect geometry = tile.adjusted(0, 53, 0, 0);
    geometry.setHeight(std::max(geometry.height(), editorHeightFor(edit, geometry.width())));
    if (const QWidget* view = edit->parentWidget()) {
        // The second step wins over the first. In a view 400 high, a 60 high editor at 353 would
        // end at 412, so it moves up to 340; had that been above the tile's top, it would be moved
        // back down to there and may reach past the view.
        if (geometry.bottom() > view->rect().bottom())
            geometry.moveBottom(view->rect().bottom());
        if (geometry.top() < tile.top())
            geometry.moveTop(tile.top());
    }
    edit->setGeometry(geometry);
}

BaseInstance* instanceOf(const QModelIndex& index)
{
    return static_cast<BaseInstance*>(index.data(InstanceList::InstanceObjectRole).value<void*>());
}

void drawBadges(QPainter* painter, const QStyleOptionViewItem& option, const BaseInstance& instance, QIcon::Mode mode, QIcon::State state)
{
    const QStringList names = ListViewDelegate::badgeNames(instance);
    // One position per name, which positions.at(i) relies on.
    const QList<QPoint> positions = ListViewDelegate::badgePositions(option.rect.width(), int(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        const QRect square(option.rect.topLeft() + positions.at(i), QSize(24, 24));
        QIcon::fromTheme(names.at(i)).paint(painter, square, Qt::AlignCenter, mode, state);
    }
}

}  // namespace

bool NoReturnTextEdit::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return and Enter end the edit with any modifier held, so typing can't add a line break;
        // pasted ones are turned into spaces by cleanedName.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Q_EMIT editingDone();
            return true;
        }
        // Handled in event() because QWidget tries Tab as a focus change before keyPressEvent is
        // reached. Swallowed, the key neither leaves the editor nor puts a tab into the name.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return true;
    }
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return true;
    }
    return QTextEdit::event(event);
}

ListViewDelegate::ListViewDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
}

QStringList ListViewDelegate::badgeNames(const BaseInstance& instance)
{
    QStringList names;
    // The first name takes the top right corner. A running instance shows only the running badge
    // here, even if it has crashed before or its version is broken.
    if (instance.runningCount() > 0)
        names.append(QStringLiteral("status-running"));
    else if (instance.hasCrashed() || instance.hasVersionBroken())
        names.append(QStringLiteral("status-bad"));
    if (instance.hasModUpdates())
        names.append(QStringLiteral("checkupdate"));
    if (instance.isPinned())
        names.append(QStringLiteral("star"));
    return names;
}

// Fills rows from the right edge leftwards, then downwards. A tile 100 wide has (100 + 1) / 25 = 4
// badges per row, at x = 76, 52, 29 and 6; the fifth goes to (76, 24). A tile too narrow for one
// badge still gets one per row.
QList<QPoint> ListViewDelegate::badgePositions(int tileWidth, int count)
{
    QList<QPoint> positions;
    const int perRow = std::max(1, (tileWidth + 1) / 25);
    for (int i = 0; i < count; ++i) {
        const int row = i / perRow;
        const int column = i % perRow;
        positions.append(QPoint(tileWidth - 24 * (column + 1) + std::max(column - 1, 0), 24 * row + std::max(row - 1, 0)));
    }
    return positions;
}

QString ListViewDelegate::updateCountText(int count)
{
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

QString ListViewDelegate::cleanedName(const QString& text)
{
    QString name = text;
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Trimmed before the cut, so leading blanks don't use up the length. Text of nothing but
    // blanks becomes empty, which setModelData takes as no rename.
    return name.trimmed().left(MaxNameLength);
}

QSize ListViewDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const int margin = focusMargin(opt);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextLayout layout(index.data(Qt::DisplayRole).toString(), opt.font);
    layout.setTextOption(textOption);
    qreal height = 0, widthUsed = 0;
    viewItemTextLayout(layout, TileWidth - 2 - 2 * margin, height, widthUsed);
    // The 55 is the icon's 48, a gap of 6 and one pixel below the text. With a margin of 2 and
    // text 17 high, the tile is 4 + 55 + 17 = 76 high.
    return QSize(TileWidth, 2 * margin + 55 + int(std::ceil(height)));
}

void ListViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    painter->save();
    painter->setClipRect(opt.rect);
    opt.features |= QStyleOptionViewItem::WrapText;
    opt.text = index.data(Qt::DisplayRole).toString();
    opt.displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
    opt.textElideMode = Qt::ElideRight;

    const QRect rect = opt.rect;
    const int margin = focusMargin(opt);
    // On a tile 100 wide with a margin of 2 the text starts 56 below the top and is 94 wide, the
    // same width sizeHint wraps at. If the two differ, names may wrap onto more lines than the
    // tile has room for.
    const QRect textRect = rect.adjusted(margin + 1, margin + IconSize + 6, -(margin + 1), 0);
    // Starts below the picture, so only the name gets the selection colour behind it.
    drawSelectionRect(painter, opt, rect.adjusted(0, 53, 0, 0));

    const QIcon::Mode mode = !(opt.state & QStyle::State_Enabled)   ? QIcon::Disabled
                             : (opt.state & QStyle::State_Selected) ? QIcon::Selected
                                                                    : QIcon::Normal;
    const QIcon::State state = (opt.state & QStyle::State_Open) ? QIcon::On : QIcon::Off;
    const QIcon icon = decorationOf(index);
    icon.paint(painter, QRect(rect.left(), rect.top(), rect.width(), IconSize), Qt::AlignCenter, mode, state);

    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled)  ? QPalette::Disabled
                                       : !(opt.state & QStyle::State_Active) ? QPalette::Inactive
                                                                             : QPalette::Active;
    painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));

    QTextOption textOption;
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    QTextLayout layout(opt.text, opt.font);
    layout.setTextOption(textOption);
    qreal height = 0, widthUsed = 0;
    viewItemTextLayout(layout, textRect.width(), height, widthUsed);
    const QRect block = QStyle::alignedRect(opt.direction, opt.displayAlignment, QSize(textRect.width(), int(height)), textRect);
    layout.draw(painter, block.topLeft());

    // Rows without an instance end with picture and name.
    if (BaseInstance* instance = instanceOf(index)) {
        painter->setRenderHint(QPainter::Antialiasing, true);
        if (instance->modUpdateCount() > 0) {
            QFont font = opt.font;
            font.setWeight(QFont::Bold);
            font.setPixelSize(11);
            const QFontMetrics metrics(font);
            const QString text = updateCountText(instance->modUpdateCount());
            const int pillHeight = metrics.height() + 2;
            // Never narrower than high, so that a single digit sits in a circle: at a font height
            // of 14 the pill is 16 high, and a digit 5 wide would give only 15, which is raised to
            // 16.
            const int pillWidth = std::max(metrics.horizontalAdvance(text) + 10, pillHeight);
            // QRect::bottom() is the last row inside the rectangle, hence the + 1: the pill's own
            // last row lies 4 above the tile's.
            const QRect pill(rect.left() + 3, rect.bottom() - 4 - pillHeight + 1, pillWidth, pillHeight);
            QPainterPath path;
            path.addRoundedRect(pill, pillHeight / 2.0, pillHeight / 2.0);
            painter->fillPath(path, TarvelTheme::accentColor());
            painter->setFont(font);
            painter->setPen(Qt::white);
            painter->drawText(pill, Qt::AlignCenter, text);
        }
        if (instance->isForceOfflineSession()) {
            const QRectF circle(rect.right() - 4 - 15, rect.bottom() - 4 - 15, 16, 16);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(116, 127, 141));
            painter->drawEllipse(circle);
            QPen pen(Qt::white, 1.6);
            pen.setCapStyle(Qt::RoundCap);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. 35
            // degrees plus a span of 110 ends at 145, an arch centred on the top.
            painter->drawArc(circle.adjusted(3, 3, -3, -3), 35 * 16, 110 * 16);
            painter->drawArc(circle.adjusted(5.5, 5.5, -5.5, -5.5), 35 * 16, 110 * 16);
            painter->drawLine(circle.topLeft() + QPointF(2, 2), circle.bottomRight() - QPointF(2, 2));
        }
        drawBadges(painter, opt, *instance, mode, state);
    }
    painter->restore();
}

QWidget* ListViewDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new NoReturnTextEdit(parent);
    editor->setObjectName(QStringLiteral("renameEditor"));
    editor->setTextInteractionFlags(Qt::TextEditorInteraction);
    // Names are plain text: what looks like markup in one is part of it.
    editor->setAcceptRichText(false);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(editor, &NoReturnTextEdit::editingDone, this, &ListViewDelegate::editingDone);
    // A name that wraps onto more lines while it is typed stays in sight.
    connect(editor->document(), &QTextDocument::contentsChanged, editor, [editor] {
        // Only grows: after text is deleted the editor keeps its height until its geometry is set
        // again.
        const int needed = editorHeightFor(editor, editor->width());
        if (needed > editor->height())
            editor->resize(editor->width(), needed);
    });
    return editor;
}

void ListViewDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    if (auto* edit = qobject_cast<QTextEdit*>(editor))
        placeEditor(edit, option.rect);
    else
        editor->setGeometry(option.rect.adjusted(0, 53, 0, 0));
}

void ListViewDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QTextEdit*>(editor);
    if (!edit)
        return;
    edit->setPlainText(index.data(Qt::EditRole).toString());
    edit->selectAll();
    // Applies to the selected paragraphs, so it has to follow selectAll to reach a name of several
    // lines.
    edit->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Done last, so that undo in a fresh editor can't take back the alignment.
    edit->document()->clearUndoRedoStacks();
}

void ListViewDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QTextEdit*>(editor);
    if (!edit)
        return;
    const QString name = cleanedName(edit->toPlainText());
    // An empty name drops the edit without any signal, and the old name stays.
    if (name.isEmpty())
        return;
    // Emitted before setData, while the index still gives the old name. A refused rename therefore
    // sends this signal too, followed by renameRefused.
    Q_EMIT textChanged(index.data(Qt::DisplayRole).toString(), name);
    if (!model->setData(index, name, Qt::EditRole))
        Q_EMIT renameRefused(index, name);
}

void ListViewDelegate::editingDone()
{
    // The sender is the editor whose key press ended the edit, so this works only as a slot of its
    // signal. The commit must come first, since closing lets the view dispose of the editor the
    // text is read from.
    auto* editor = qobject_cast<QWidget*>(sender());
    Q_EMIT commitData(editor);
    Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
}
