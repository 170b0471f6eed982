#pragma once

#include <QList>
#include <QPoint>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTextEdit>

class BaseInstance;
class QTextLayout;

// The rename editor of a tile: Return or Enter ends editing, Tab does nothing.
class NoReturnTextEdit : public QTextEdit {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;
    bool event(QEvent* event) override;

Q_SIGNALS:
    void editingDone();
};

// Draws the items of the icon-grid lists as 100 pixel wide tiles: icon, wrapped name, and for
// instances their badges, mod-update count and offline marker; renames items in place.
class ListViewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int MaxNameLength = 128;

    explicit ListViewDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The badges an instance shows, in drawing order.
    static QStringList badgeNames(const BaseInstance& instance);
    // Top-left corners of the badges, relative to the tile, for a tile of that width.
    static QList<QPoint> badgePositions(int tileWidth, int count);
    // The text of the mod-update pill: the count, or "99+".
    static QString updateCountText(int count);
    // A name as a rename would store it; empty means the rename is dropped.
    static QString cleanedName(const QString& text);

Q_SIGNALS:
    void textChanged(const QString& before, const QString& after) const;
    // The model turned the name down; the owner of the view says why.
    void renameRefused(const QModelIndex& index, const QString& name) const;

private Q_SLOTS:
    void editingDone();
};
