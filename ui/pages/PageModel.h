#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QIcon>
#include <QList>

class BasePage;

// The pages of one container as a list model, in provider order. Does not own the pages.
class PageModel : public QAbstractListModel {
public:
    enum { CategoryRole = Qt::UserRole + 1 };

    explicit PageModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setPages(const QList<BasePage*>& pages);
    const QList<BasePage*>& pages() const { return m_pages; }

    // Category captions by page id; a host fills it and then invalidates the filter.
    QHash<QString, QString> categories;

private:
    QList<BasePage*> m_pages;
    QIcon m_emptyIcon;
};
