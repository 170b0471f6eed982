#pragma once

#include <QHeaderView>
#include <QList>
#include <QTimer>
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

    // While a model streams rows in, each change would redraw the rows shown, only for them to
    // change again a moment later and be re-sorted at the end. Loading, the rows are drawn at most
    // once per interval, and at once when loading ends; a click, key, wheel or scroll on the list
    // draws it live again.
    void setLoading(bool loading);
    bool loading() const { return m_loading; }
    bool paintsHeld() const { return m_paintsHeld; }
    static constexpr int LoadingPaintIntervalMs = 100;

protected:
    bool viewportEvent(QEvent* event) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles = QList<int>()) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void sectionResized(int section);
    void holdPaints();
    void releasePaints();
    void stopPacing();

    QTimer m_loadingHold;
    bool m_loading = false;
    bool m_paceLoading = false;
    bool m_paintsHeld = false;
    bool m_changesSkipped = false;

    bool m_geometriesPending = false;
};
