#pragma once

#include <QHeaderView>
#include <QList>
#include <QTreeView>

// The tree view of flat lists with columns (content folders, components, optional mods): whole
// rows are selected, columns sort, files can be dropped on it, and one column takes the slack.
class ModListView : public QTreeView {
    Q_OBJECT
public:
    explicit ModListView(QWidget* parent = nullptr);

    // A first column with a title stretches; an untitled one (a check box) leaves that to the
    // second column. Every other column is interactive.
    void setModel(QAbstractItemModel* model) override;
    // Replaces the resize mode of the first sections, one per entry; later sections keep theirs.
    virtual void setResizeModes(const QList<QHeaderView::ResizeMode>& modes);

private:
    void sectionResized(int section);

    bool m_geometriesPending = false;
};
