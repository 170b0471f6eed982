#pragma once

#include "ManagedPackPage.h"

// The managed pack page of an instance that no platform page knows; never listed.
class GenericManagedPackPage : public ManagedPackPage {
    Q_OBJECT
public:
    using ManagedPackPage::ManagedPackPage;

    bool shouldDisplay() const override { return false; }
};
