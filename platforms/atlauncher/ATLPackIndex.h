#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

namespace ATLauncher {

struct IndexedVersion {
    QString version;
    QString minecraft;
};

enum class PackType { Public, Private };

// One pack of the server's pack index.
struct IndexedPack {
    int id = 0;
    int position = 0;
    QString name;
    PackType type = PackType::Public;
    QList<IndexedVersion> versions;
    bool system = false;
    QString description;
    QString logoFileName;
};

// Throws Json::JsonException when a required key is missing or mistyped.
void loadIndexedPack(IndexedPack& pack, const QJsonObject& obj);

}  // namespace ATLauncher

Q_DECLARE_METATYPE(ATLauncher::IndexedPack)
