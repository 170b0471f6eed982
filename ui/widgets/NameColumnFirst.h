#pragma once

#include <QObject>

class QTreeView;

// Lays out the name column of a list's tree view: it gets the width its names need first, up to
// the whole view, and whatever the other columns leave beyond that. The other columns keep their
// own widths; when they and the names do not fit together, the view scrolls sideways rather than
// cutting the names. The names measured are those of the rows shown, as they come into view, so
// a list of thousands costs no more than one of a screenful. A child of the view.
class NameColumnFirst : public QObject {
    Q_OBJECT
public:
    // The view has its model already.
    NameColumnFirst(QTreeView* tree, int nameColumn);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void measureShownRows();
    void relayout();
    void schedule();
    // The next layout reads the names of the rows shown first.
    void scheduleMeasure();
    void forget();

    QTreeView* m_tree;
    int m_column;
    int m_wanted = 0;
    bool m_pending = false;
    bool m_measure = false;
    bool m_resizing = false;
};
