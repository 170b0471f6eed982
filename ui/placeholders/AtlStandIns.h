#pragma once

#include <QString>

#include "pages/BasePage.h"

// Stands in for the modpack page interface that the CurseForge page's subsystem brings: the
// search term the dialog carries from one modpack page to the next.
class ModpackProviderBasePage : public BasePage {
public:
    virtual void setSearchTerm(QString term) = 0;
    virtual QString getSerachTerm() const = 0;
};
