#pragma once

#include <memory>

#include "pages/GenericPageProvider.h"

// The pages of the Settings screen, in their order: the one list the application shows and
// every check of the screen walks.
namespace GlobalSettingsPages {

std::shared_ptr<GenericPageProvider> create();

}  // namespace GlobalSettingsPages
