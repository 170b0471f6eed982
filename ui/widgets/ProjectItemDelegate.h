#pragma once

#include <QStyledItemDelegate>

#include <memory>

// Paints one row of a list of online projects: an optional check box, the project icon, the title
// in a larger font and up to two lines of description. Installed projects are dimmed until chosen.
// Owned by the page that shows the list; only the download pages listen to the check-box signal.
class ProjectItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ProjectItemDelegate(QWidget* parent = nullptr);
    ~ProjectItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override;

    // The option of the row's check box; painting and hit testing share it so both use one rectangle.
    QStyleOptionViewItem makeCheckboxStyleOption(const QStyleOptionViewItem& opt, const QStyle* style) const;

Q_SIGNALS:
    void checkboxClicked(const QModelIndex& index);

private:
    struct DescriptionCache;
    std::unique_ptr<DescriptionCache> m_descriptions;
};
