/*
 * Reads fixtures, writes scratch files and takes snapshots of folder trees. Failures in the
 * fixture and writing helpers end the process through qFatal, while readFile() hands back a
 * fallback value. contentsBelow() builds on entriesBelow() for the paths and on readFile() for the
 * bytes.
 */
#include "TestUtil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace TestUtil {

QByteArray readData(const QString& relative)
{
    QFile file(dataPath(relative));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(relative));
    return file.readAll();
}

QString writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString fileOfSize(const QString& folder, qint64 size)
{
    const QString path = QDir(folder).filePath(QStringLiteral("body-%1").arg(size));
    // Only the name carries the size; an existing file is reused without its length being checked.
    if (!QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        const QByteArray block(1024 * 1024, 'x');
        // The last block is cut to what remains: 1,500,000 bytes are written as 1,048,576 and then
        // 451,424. Size 0 leaves an empty file.
        for (qint64 written = 0; written < size; written += block.size())
            file.write(block.left(int(qMin<qint64>(block.size(), size - written))));
    }
    return path;
}

QByteArray readFile(const QString& path, const QByteArray& whenUnreadable)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : whenUnreadable;
}

QStringList entriesBelow(const QString& folder)
{
    QStringList entries;
    // Without FollowSymlinks a link to a folder is listed but not entered, so a link back to a
    // parent cannot cause a loop.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(folder).relativeFilePath(it.next()));
    entries.sort();
    return entries;
}

QMap<QString, QByteArray> contentsBelow(const QString& folder)
{
    QMap<QString, QByteArray> contents;
    for (const QString& entry : entriesBelow(folder)) {
        const QFileInfo info(QDir(folder).filePath(entry));
        // Links are tested first because isDir() follows them and would report a link to a folder
        // as a folder.
        if (info.isSymLink())
            contents.insert(entry, "-> " + QFile::encodeName(info.symLinkTarget()));
        else if (info.isDir())
            contents.insert(entry, QByteArray());
        else
            contents.insert(entry, readFile(info.filePath(), "(unreadable)"));
    }
    return contents;
}

}  // namespace TestUtil
