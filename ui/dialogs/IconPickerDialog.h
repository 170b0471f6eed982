#pragma once

#include <QDialog>
#include <QItemSelection>

class IconList;
class IconProxyModel;
class QPushButton;

namespace Ui {
class IconPickerDialog;
}

// Chooses an instance icon from the icon store, narrowed by category and search; adds, removes
// and shows the user's own icons.
class IconPickerDialog : public QDialog {
    Q_OBJECT
public:
    // Numbered as IconCategory, whose values the category box stores.
    enum IconPickerCategory { Any = 0, Modern, Legacy, Modpacks, Custom };

    explicit IconPickerDialog(QWidget* parent = nullptr);
    ~IconPickerDialog() override;

    int execWithSelection(const QString& selection);
    // What execWithSelection does before it runs the dialog.
    void preselect(const QString& selection);

    QString selectedIconKey;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void activated(const QModelIndex& index);
    void delayed_scroll(const QModelIndex& index);
    void addNewIcon();
    void removeSelectedIcon();
    void openFolder();
    void filterIcons(const QString& text);
    void filterIconsByCategory(int category);

private:
    Ui::IconPickerDialog* ui;
    IconList* m_icons;
    QPushButton* m_removeButton;
    IconProxyModel* m_filter;
};
