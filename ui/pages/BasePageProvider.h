#pragma once

#include <QList>
#include <QString>

class BasePage;

// A source of a fresh list of pages and the title of a dialog that shows them. The caller takes
// the pages over; each call creates new ones.
class BasePageProvider {
public:
    virtual QList<BasePage*> getPages() = 0;
    virtual QString dialogTitle() = 0;
    virtual ~BasePageProvider() = default;
};
