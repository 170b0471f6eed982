// A Modrinth pack's "modrinth.index.json", read the way an install reads it.
#include "FuzzSupport.h"
#include "modrinth/ModrinthCreationTask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    const QString staging = Fuzz::freshFolder();
    const QString index = Fuzz::asFile(data, size, QStringLiteral("modrinth.index.json"));
    ModrinthCreationTask task(staging, nullptr, nullptr, QStringLiteral("fuzz"));
    std::vector<ModrinthCreationTask::File> files;
    // No optional-file dialog: without one they are all taken disabled.
    task.parseManifest(index, files, true, false);
    return 0;
}
