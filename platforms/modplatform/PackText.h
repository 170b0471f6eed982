#pragma once

#include <QString>

namespace ModPlatform {

// A project's or pack's description as a list row's tool tip: up to 100 characters as it is;
// longer ones cut to 97, back to the first line break and then to the last word break in that,
// with "..." after.
QString shortenedDescription(const QString& description);

}  // namespace ModPlatform
