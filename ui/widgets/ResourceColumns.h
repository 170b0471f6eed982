#pragma once

class QMenu;
class QTreeView;
class ResourceFolderModel;

// The column layout of a tree view over a content folder model, kept in the model's stored view
// state: the header's state and which hideable columns are shown.
namespace ResourceColumns {

// Restores the header and the columns' visibility, and follows later changes of the global
// visibility while the instance does not override it (for as long as the view lives).
void loadColumns(ResourceFolderModel* model, QTreeView* tree);
// Stores the header's state and the visibility of the hideable columns.
void saveColumns(ResourceFolderModel* model, QTreeView* tree);
// The header's menu: the instance override and one entry per hideable column. A child of the
// tree view; the caller shows it and deletes it later.
QMenu* createHeaderContextMenu(ResourceFolderModel* model, QTreeView* tree);

}  // namespace ResourceColumns
