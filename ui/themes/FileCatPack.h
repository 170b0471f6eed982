#pragma once

#include <QFileInfo>

#include "BasicCatPack.h"

// One image file of the cat packs folder is one pack, named after the file.
class FileCatPack : public BasicCatPack {
public:
    explicit FileCatPack(const QFileInfo& file) : BasicCatPack(file.baseName(), file.baseName()), m_path(file.absoluteFilePath()) {}

    QString path() override { return m_path; }

private:
    QString m_path;
};
