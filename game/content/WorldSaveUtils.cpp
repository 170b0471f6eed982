/*
 * Scans the names in a world archive for the first "level.dat" exactly one folder deep and records
 * that folder and the layout on the save. Any earlier return leaves the save as it was.
 */
#include "content/WorldSaveUtils.h"

#include <QDebug>

#include "archive/ArchiveReader.h"
#include "content/WorldSave.h"

namespace WorldSaveUtils {

void process(WorldSave& save)
{
    if (save.type() != ResourceType::ZIPFILE) {
        qWarning() << "Invalid type for world save parse task!";
        return;
    }

    ZVTZip::ArchiveReader zip(save.fileinfo().filePath());
    try {
        if (!zip.collectFiles(true))
            return;
    } catch (const std::exception& e) {
        qWarning() << "Failed to read world save" << save.fileinfo().filePath() << ":" << e.what();
        return;
    }

    const bool multi = zip.exists(QStringLiteral("/saves"));
    const QLatin1String savesPrefix("saves/");
    for (QString path : zip.collectedNames()) {
        if (multi) {
            if (!path.startsWith(savesPrefix, Qt::CaseInsensitive))
                continue;
            path.remove(0, savesPrefix.size());
        }
        // "saves/Home/level.dat" is "Home/level.dat" by now, so slash is 4 and the rest matches;
        // "a/b/level.dat" leaves "b/level.dat" and is skipped.
        const qsizetype slash = path.indexOf(QLatin1Char('/'));
        if (slash < 0 || !path.endsWith(QLatin1String("/level.dat"), Qt::CaseInsensitive) ||
            path.mid(slash + 1) != QLatin1String("level.dat"))
            continue;
        // valid() looks only at the format, so the name is set first.
        save.setSaveDirName(path.left(slash));
        save.setSaveFormat(multi ? WorldSaveFormat::MULTI : WorldSaveFormat::SINGLE);
        return;
    }
}

}  // namespace WorldSaveUtils
