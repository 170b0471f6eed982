/*
 * Serves the page list with each page's name, icon and category caption, asking the page on each
 * request so that changed names show up. The row is the page's position in the list given to
 * setPages().
 */
#include "PageModel.h"

#include <QPixmap>

#include "pages/BasePage.h"

PageModel::PageModel(QObject* parent) : QAbstractListModel(parent)
{
    QPixmap empty(24, 24);
    empty.fill(Qt::transparent);
    m_emptyIcon = QIcon(empty);
}

int PageModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_pages.size());
}

QVariant PageModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_pages.size())
        return QVariant();
    BasePage* page = m_pages.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return page->displayName();
        case Qt::DecorationRole: {
            QIcon icon = page->icon();
            if (icon.isNull())
                icon = m_emptyIcon;
            // A fresh icon from one pixmap, so the list never asks the page's icon engine again.
            return QIcon(icon.pixmap(48, 48, QIcon::Normal, QIcon::Off));
        }
        case CategoryRole:
            return categories.value(page->id(), QString());
        default:
            return QVariant();
    }
}

void PageModel::setPages(const QList<BasePage*>& pages)
{
    // The reset makes attached proxies and views forget their old rows, whose page pointers may no
    // longer apply.
    beginResetModel();
    m_pages = pages;
    endResetModel();
}
