#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

#include "Agent.h"
#include "Library.h"
#include "MojangDownloadInfo.h"
#include "ProblemContainer.h"
#include "Require.h"
#include "java/JavaMetadata.h"

// Everything one component version adds to a launch, with the vendor's version properties and
// the soft problems found while reading it. Held by shared pointer; metadata versions and the
// components of an instance share the same object.
class VersionFile : public ProblemContainer {
public:
    using Ptr = std::shared_ptr<VersionFile>;

    int order = 0;
    QString name;
    QString uid;
    QString version;
    int minimumLauncherVersion = -1;
    QString minecraftVersion;
    QString mainClass;
    QString appletClass;
    QString minecraftArguments;
    QStringList extraJvmArguments;  // "+jvmArgs"
    QList<int> compatibleJavaMajors;
    QString compatibleJavaName;
    QString type;
    QDateTime releaseTime;
    QDateTime updateTime;
    QString assets;
    QStringList extraTweakers;  // "+tweakers"
    QList<Library::Ptr> libraries;
    QList<Library::Ptr> mavenFiles;
    QList<Agent> agents;
    Library::Ptr mainJar;
    QSet<QString> traits;
    QList<Library::Ptr> jarMods;
    QList<Library::Ptr> mods;
    Meta::RequireSet requirements;  // "requires", a keyword in C++20
    Meta::RequireSet conflicts;
    bool isVolatile = false;
    QList<Java::Metadata::Ptr> runtimes;
    QMap<QString, MojangDownloadInfo::Ptr> downloads;  // by kind, such as "client"
    MojangAssetIndexInfo::Ptr assetIndex;
};

// Reads key into variable when it is present; leaves variable alone when it is not. Throws
// Json::JsonException ("Value is not a string") for a present value that is not a string.
void readString(const QJsonObject& root, const QString& key, QString& variable);
