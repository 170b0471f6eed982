#pragma once

#include <QFileInfo>
#include <QString>
#include <memory>

// One screenshot on its way to the image host: the page makes it, its upload fills in what the
// host returned, and the album request reads the delete hashes.
struct ScreenShot {
    using Ptr = std::shared_ptr<ScreenShot>;

    explicit ScreenShot(QFileInfo fileInfo) : file(std::move(fileInfo)) {}

    QFileInfo file;
    QString url;
    QString imgurId;
    QString deleteHash;
};
