/*
 * Looks an icon file up by key, taking the first match in whatever order the directory iterator
 * yields.
 */
#include "icons/IconUtils.h"

#include <QDirIterator>
#include <QFileInfo>

#include "icons/IconList.h"

namespace IconUtils {

QString findBestIconIn(const QString& folder, const QString& iconKey)
{
    QDirIterator files(folder, QDir::Files);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        // Only the last suffix is cut off: "my.pack.png" matches the key "my.pack".
        if ((file.completeBaseName() == iconKey || file.fileName() == iconKey) && IconList::validIconExtensions.contains(file.suffix()))
            return file.absoluteFilePath();
    }
    return {};
}

}  // namespace IconUtils
