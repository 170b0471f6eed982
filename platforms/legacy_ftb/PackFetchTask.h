#pragma once

#include <QByteArray>
#include <QObject>

#include "legacy_ftb/PackHelpers.h"

namespace LegacyFTB {

// Fetches the legacy FTB pack lists. Its list reader is shared by the public, third party and
// private lists.
class PackFetchTask : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Appends a record for every "modpack" element of the XML list in data, stamped with
    // packType. False, and nothing appended, when data is not well-formed XML.
    static bool parseAndAddPacks(const QByteArray& data, PackType packType, ModpackList& list);
};

}  // namespace LegacyFTB
