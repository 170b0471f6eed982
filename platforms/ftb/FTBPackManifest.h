#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

class QJsonObject;

// The FTB modpacks service's pack documents and version manifests, as plain records. The
// readers throw Json::JsonException on the first missing or mistyped required key, so a caller
// never keeps a record that was only partly read.
namespace FTB {

struct Specs {
    int id = 0;
    int minimum = 0;
    int recommended = 0;
};

struct VersionInfo {
    int id = 0;
    QString name;
    QString type;
    qint64 updated = 0;
    Specs specs;
};

struct Art {
    int id = 0;
    QString url;
    QString type;
    int width = 0;
    int height = 0;
    bool compressed = false;
    QString sha1;
    int size = 0;
    qint64 updated = 0;
};

struct Author {
    int id = 0;
    QString name;
    QString type;
    QString website;
    qint64 updated = 0;
};

struct Tag {
    int id = 0;
    QString name;
};

struct Modpack {
    int id = 0;
    QString name;
    QString synopsis;
    QString description;
    QString type;
    bool featured = false;
    int installs = 0;
    int plays = 0;
    qint64 updated = 0;
    qint64 refreshed = 0;
    QList<Art> art;
    QList<Author> authors;
    QList<VersionInfo> versions;
    QList<Tag> tags;
    // The name's ASCII letters and digits, lower-cased, with ".png": the logo's cache name.
    QString logoFileName;
};

struct VersionTarget {
    int id = 0;
    QString name;
    QString type;
    QString version;
    qint64 updated = 0;
};

struct VersionFile {
    int id = 0;
    QString type;
    QString path;
    QString name;
    QString version;
    QString url;  // empty: fetched through CurseForge by the two ids below
    QString sha1;
    int size = 0;
    bool clientOnly = false;
    bool serverOnly = false;
    bool optional = false;
    qint64 updated = 0;
    int curseforgeProjectId = 0;
    int curseforgeFileId = 0;
};

struct Version {
    int id = 0;
    int parent = 0;
    QString name;
    QString type;
    int installs = 0;
    int plays = 0;
    qint64 updated = 0;
    qint64 refreshed = 0;
    Specs specs;
    QList<VersionTarget> targets;
    QList<VersionFile> files;
};

void loadModpack(Modpack& m, QJsonObject& obj);
void readVersionManifest(Version& v, QJsonObject& obj);

}  // namespace FTB

Q_DECLARE_METATYPE(FTB::Modpack)
