#pragma once

#include <QObject>

class QTreeView;

// Lays out the name column of a list's tree view: it gets the width its names need first, up to
// the whole view, and whatever the other columns leave beyond that. The other columns keep their
// own widths; when they and the names do not fit together, the view scrolls sideways rather than
// cutting the names. The names are measured on the first rows, as many as a resize to contents
// reads. A child of the view.
class NameColumnFirst : public QObject {
    Q_OBJECT
public:
    NameColumnFirst(QTreeView* tree, int nameColumn);

    // Lays out again at once, for what changes no signal tells (a header state restored).
    void relayout();

    // As many rows as Qt's own resize to contents reads.
    static constexpr int MeasuredRows = 1000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The model the view has now; the pages give their views theirs before this is made.
    void watchModel();
    void measureAll();
    void measureRows(int first, int last);
    void schedule();

    QTreeView* m_tree;
    int m_column;
    int m_wanted = 0;
    bool m_pending = false;
    bool m_resizing = false;
};
