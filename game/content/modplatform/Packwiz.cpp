#include "content/modplatform/Packwiz.h"

#include <QDebug>
#include <QFile>

namespace Packwiz {

namespace {

QString indexFileName(const QString& mod_slug)
{
    if (mod_slug.endsWith(QLatin1String(".pw.toml")))
        return mod_slug;
    return mod_slug + QLatin1String(".pw.toml");
}

// The name under which the file exists, or the given one when no file matches; null when a
// match is demanded and none is found. Files written on other systems may differ in case.
QString getRealIndexName(const QDir& index_dir, const QString& normalized_fname, bool should_find_match)
{
    if (index_dir.exists(normalized_fname))
        return normalized_fname;

    const QStringList files = index_dir.entryList(QDir::Files, QDir::Unsorted);
    for (const QString& file : files) {
        if (file.compare(normalized_fname, Qt::CaseInsensitive) == 0)
            return file;
    }

    if (should_find_match) {
        qCritical() << "Could not find a match for a valid metadata file!";
        qCritical() << "File:" << normalized_fname;
        return {};
    }
    return normalized_fname;
}

}  // namespace

namespace V1 {

void deleteModIndex(const QDir& index_dir, QString& mod_slug)
{
    const QString real_fname = getRealIndexName(index_dir, indexFileName(mod_slug), false);
    if (!index_dir.exists(real_fname)) {
        qWarning() << QStringLiteral("Tried to delete non-existent mod metadata for %1!").arg(mod_slug);
        return;
    }
    if (!QFile::remove(index_dir.absoluteFilePath(real_fname)))
        qWarning() << QStringLiteral("Failed to remove metadata for mod %1!").arg(mod_slug);
}

}  // namespace V1

}  // namespace Packwiz
