#pragma once

#include <QTreeView>

// The version table of the chooser; with no rows it paints its empty text in a bubble.
class VersionListView : public QTreeView {
    Q_OBJECT
public:
    explicit VersionListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void setEmptyString(const QString& text);
    // Shown instead of the empty text after a failed load, when set.
    void setEmptyErrorString(const QString& text);
    // Whether the last load of the list failed; the chooser tells the view at the end of each load.
    void setLoadFailed(bool failed);
    QString emptyString() const { return m_emptyString; }
    QString emptyErrorString() const { return m_emptyErrorString; }
    // The bubble's rectangle in viewport coordinates.
    QRect emptyBubbleRect() const;
    // The lines of the empty text as they are drawn.
    QStringList emptyTextLines() const;
    void updateEmptyViewPort();

public Q_SLOTS:
    void reset() override;

protected Q_SLOTS:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The empty text as drawn: its font, its lines, and their rectangle in viewport coordinates.
    struct EmptyText {
        QFont font;
        QStringList lines;
        QRect rect;
        int padding = 0;  // above and below the lines; less than at the sides in a short box

        QRect bubble() const;
    };

    void recount();
    QString shownEmptyText() const;
    EmptyText layOutEmptyText() const;

    int m_itemCount = 0;
    QString m_emptyString;
    QString m_emptyErrorString;
    bool m_loadFailed = false;
};
