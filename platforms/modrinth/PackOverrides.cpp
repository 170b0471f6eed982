/*
 * Keeps a plain text record of the files a pack brought into an instance. createOverrides walks a
 * folder and writes the list, and readOverrides gives its lines back. Both rest on one rule: a
 * path must survive the trimming done on reading, so one that would not is returned to the caller,
 * and refusalOf words the message for it.
 */
#include "PackOverrides.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "FileSystem.h"
#include "PackGuard.h"

namespace Override {

QString createOverrides(const QString& name, const QString& parentFolder, const QString& overrideFolder)
{
    const QString listPath = FS::PathCombine(parentFolder, name + QStringLiteral(".txt"));
    const QDir root(overrideFolder);
    QByteArray content;
    // Hidden files are copied like any other, so they are listed too: an update must be able to remove them.
    QDirIterator it(overrideFolder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString relative = root.relativeFilePath(it.filePath());
        // As readOverrides reads the line back.
        if (relative.contains(QLatin1Char('\n')) || relative.trimmed() != relative)
            return relative;
        content += relative.toUtf8();
        content += '\n';
    }
    // Written only after the whole walk, so a refused path leaves the older list untouched. A
    // folder without files still writes an empty list, which replaces the older one.
    try {
        FS::write(listPath, content);
    } catch (const FS::FileSystemException& e) {
        qWarning() << "Failed to open file" << listPath << "for writing:" << e.what();
    }
    return {};
}

QString refusalOf(const QString& path)
{
    QString shown = path;
    shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QCoreApplication::translate("Override",
                                       "The file \"%1\" of the pack cannot be installed: its name begins or ends with a blank or "
                                       "holds a line break, so the list the next update removes the pack's files by could not name it.")
        .arg(shown);
}

QStringList readOverrides(const QString& name, const QString& parentFolder)
{
    const QString listPath = FS::PathCombine(parentFolder, name + QStringLiteral(".txt"));
    if (!QFileInfo::exists(listPath))
        return {};
    QFile file(listPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Failed to open file" << listPath << "for reading:" << file.errorString();
        return {};
    }
    QStringList lines;
    // Trimming also takes off the line end, including the "\r" of a "\r\n" pair. A blank line
    // comes back as an empty string, so callers must expect empty entries.
    while (!file.atEnd())
        lines.append(QString::fromUtf8(file.readLine()).trimmed());
    return lines;
}

QStringList removeUnlistedFiles(const QString& folder)
{
    return PackGuard::removeUnlistedFiles(folder).removed;
}

}  // namespace Override
