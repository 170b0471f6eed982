#pragma once

#include <QString>

#include "pages/BasePage.h"

// A page of the new-instance dialog that searches a modpack platform. The dialog carries the
// search term from one such page to the next.
class ModpackProviderBasePage : public BasePage {
public:
    ~ModpackProviderBasePage() override = default;

    // Puts the term into the search field; starts no search by itself.
    virtual void setSearchTerm(QString term) = 0;
    virtual QString getSerachTerm() const = 0;
};
