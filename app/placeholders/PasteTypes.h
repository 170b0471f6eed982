#pragma once

#include <QString>

// Placeholder for the paste-service table of the log upload: only the default base of its
// first entry, which older versions stored as PastebinURL. The real table replaces this file.
namespace PasteUpload {
inline QString firstServiceDefaultBase()
{
    return QStringLiteral("https://0x0.st");
}
}  // namespace PasteUpload
