// Any archive (zip, jar, tar.gz) walked, read entry by entry, its files counted from a zip's end,
// then extracted into a folder of its own; nothing may land outside that folder.
#include "FuzzSupport.h"
#include "archive/ArchiveReader.h"
#include "archive/ZVTZip.h"

#include <QDirIterator>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    const QString root = Fuzz::freshFolder();
    const QString archive = root + QStringLiteral("/input.archive");
    {
        QFile file(archive);
        if (file.open(QIODevice::WriteOnly))
            file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    ZVTZip::ArchiveReader reader(archive);
    reader.parse([](ZVTZip::ArchiveReader::File* file) {
        (void)file->filename();
        (void)file->readAll();
        return true;
    });
    (void)ZVTZip::countZipFiles(archive);
    ZVTZip::extractDir(archive, root + QStringLiteral("/target"));
    // Only the archive and the target folder may exist at the top.
    const QStringList top = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : top) {
        if (name != QStringLiteral("input.archive") && name != QStringLiteral("target"))
            std::abort();
    }
    return 0;
}
