#pragma once

#include <QTreeView>

// The version table of the chooser; with no rows it paints its empty text in a bubble.
class VersionListView : public QTreeView {
    Q_OBJECT
public:
    explicit VersionListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void setEmptyString(const QString& text);
    // Kept for callers that tell a failed load apart; the view shows the empty text.
    void setEmptyErrorString(const QString& text);
    QString emptyString() const { return m_emptyString; }
    QString emptyErrorString() const { return m_emptyErrorString; }
    // The bubble's rectangle in viewport coordinates.
    QRect emptyBubbleRect() const;
    void updateEmptyViewPort();

public Q_SLOTS:
    void reset() override;

protected Q_SLOTS:
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont bubbleFont() const;
    QRect emptyTextRect() const;

    int m_itemCount = 0;
    QString m_emptyString;
    QString m_emptyErrorString;
};
