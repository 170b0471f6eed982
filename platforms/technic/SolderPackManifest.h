#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The records a Technic Solder server answers: a pack's builds, and one build's archives.
namespace TechnicSolder {

struct Pack {
    QString recommended;
    QString latest;
    QStringList builds;
};

struct PackBuildMod {
    QString name;
    QString version;
    QString md5;
    QString url;
};

struct PackBuild {
    QString minecraft;
    QList<PackBuildMod> mods;
};

// Read from the pack answer; Json::JsonException on a missing key or a wrong type.
void loadPack(Pack& pack, const QJsonObject& obj);
// Read from the build answer; Json::JsonException on a missing key or a wrong type.
void loadPackBuild(PackBuild& build, const QJsonObject& obj);

}  // namespace TechnicSolder
