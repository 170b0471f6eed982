#pragma once

#include <QSortFilterProxyModel>

// The icon picker's categories, numbered as its category box stores them.
enum class IconCategory { All = 0, Modern = 1, Legacy = 2, Modpacks = 3, Custom = 4 };

// The icon picker's filter over the icon store: the text filter of the base class, narrowed to
// one category. Its source model must be an IconList.
class IconProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit IconProxyModel(QObject* parent = nullptr);
    ~IconProxyModel() override;

    IconCategory iconCategory() const { return m_category; }
    void setIconCategory(IconCategory category);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    IconCategory m_category = IconCategory::All;
};
