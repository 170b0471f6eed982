#pragma once

#include <QString>
#include <cstdint>

class SettingsObject;

// The launcher's global settings: every key with its default, the defaults that depend on the
// machine or on stored values, and the clean-up of values stored by older versions. The program
// and the tests register the same table, so a default changed here is seen by both.
namespace GlobalSettings {

// What the defaults depend on, gathered by the caller so that the rules stay testable.
struct Machine {
    uint64_t totalMemoryMiB = 0;  // 0 when unknown
    QString consoleFontFamily;
    QString downloadsFolder;
    QString firstPasteServiceBase;  // the old default of PastebinURL
};

// Default of MaxMemAlloc in MiB.
int defaultMaxMemory(uint64_t totalMemoryMiB);

// Registers the whole block of global keys in order and runs the migrations.
void registerAll(SettingsObject& settings, const Machine& machine);

// ConsoleMaxLines as a number, its default when the stored text is no number.
int consoleMaxLines(SettingsObject& settings);

// Makes a file readable and writable by its owner only, creating it empty when missing.
bool restrictToOwner(const QString& path, bool createWhenMissing);

}  // namespace GlobalSettings
