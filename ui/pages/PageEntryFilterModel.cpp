/*
 * Drops rows whose page declines to be listed, then leaves the rest to the normal text filter, so
 * a row must pass both.
 */
#include "PageEntryFilterModel.h"

#include "pages/BasePage.h"
#include "pages/PageModel.h"

bool PageEntryFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (auto* pages = dynamic_cast<PageModel*>(sourceModel())) {
        if (sourceRow >= 0 && sourceRow < pages->pages().size() && !pages->pages().at(sourceRow)->shouldDisplay())
            return false;
    }
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}
