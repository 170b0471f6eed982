/*
 * Reads a pre-1.6 texture pack from an archive or a folder into a TexturePack: pack.txt becomes
 * the description and pack.png the icon. The basic level reads the description only. The icon is
 * optional, and failing to decode it does not fail the pack. The returned boolean tells that
 * reading worked, while valid() on the pack tells whether there is a description, so callers need
 * both.
 */
#include "content/TexturePackUtils.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "FileSystem.h"
#include "archive/ArchiveReader.h"
#include "content/TexturePack.h"

namespace TexturePackUtils {

bool process(TexturePack& pack, ProcessingLevel level)
{
    switch (pack.type()) {
        case ResourceType::ZIPFILE:
            return processZIP(pack, level);
        case ResourceType::FOLDER:
            return processFolder(pack, level);
        default:
            qWarning() << "Invalid type for texture pack parse task!";
            return false;
    }
}

bool processZIP(TexturePack& pack, ProcessingLevel level)
{
    bool txtSeen = false;
    bool pngSeen = false;

    ZVTZip::ArchiveReader zip(pack.fileinfo().filePath());
    bool walked = false;
    try {
        // Either file may come first in the archive. At full level with pack.png first, stop gets
        // false there as txtSeen is still false, then true at pack.txt because pngSeen is set.
        walked = zip.parse([&](ZVTZip::ArchiveReader::File* file, bool& stop) {
            const QString name = file->filename();
            // The whole name is compared, so "sub/pack.txt" does not count.
            if (!txtSeen && name == QLatin1String("pack.txt")) {
                txtSeen = true;
                pack.setDescription(QString::fromUtf8(file->readAll()));
                stop = pngSeen || level == ProcessingLevel::Basic;
            } else if (level != ProcessingLevel::Basic && !pngSeen && name == QLatin1String("pack.png")) {
                // A broken icon does not make the pack unreadable.
                pngSeen = true;
                processPackPNG(pack, file->readAll());
                stop = txtSeen;
            } else {
                file->skip();
            }
            return true;
        });
    } catch (const std::exception& e) {
        qWarning() << "Failed to read texture pack" << pack.fileinfo().filePath() << ":" << e.what();
        return false;
    }
    // Can be true without a pack.txt; the description then stays as it was, and valid() rejects an
    // empty one.
    return walked;
}

bool processFolder(TexturePack& pack, ProcessingLevel level)
{
    const QString folder = pack.fileinfo().filePath();
    const QString txtPath = FS::PathCombine(folder, QStringLiteral("pack.txt"));
    QFile txt(txtPath);
    // Unlike in an archive, a missing pack.txt is a failure here.
    if (!QFileInfo(txtPath).isFile() || !txt.open(QIODevice::ReadOnly))
        return false;
    pack.setDescription(QString::fromUtf8(txt.readAll()));
    txt.close();
    if (level == ProcessingLevel::Basic)
        return true;

    const QString pngPath = FS::PathCombine(folder, QStringLiteral("pack.png"));
    QFile png(pngPath);
    if (QFileInfo(pngPath).isFile() && png.open(QIODevice::ReadOnly)) {
        QByteArray data = png.readAll();
        png.close();
        processPackPNG(pack, std::move(data));
    }
    return true;
}

bool processPackPNG(const TexturePack& pack, QByteArray&& raw_data)
{
    // Also reached from TexturePack::image() to refill an evicted icon; a null image is never
    // stored.
    const QImage image = QImage::fromData(raw_data);
    if (image.isNull()) {
        qWarning() << "Failed to parse pack.png.";
        return false;
    }
    pack.setImage(image);
    return true;
}

}  // namespace TexturePackUtils
