#include "TechnicPackProcessor.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

#include "FileSystem.h"
#include "Json.h"
#include "MinecraftInstance.h"
#include "archive/ArchiveReader.h"
#include "profile/PackProfile.h"
#include "settings/INIFile.h"
#include "settings/INISettingsObject.h"

namespace Technic {

namespace {

const QMap<QString, QString>& loaderMap()
{
    static const QMap<QString, QString> map = {
        {QStringLiteral("net.minecraftforge:minecraftforge:"), QStringLiteral("net.minecraftforge")},
        {QStringLiteral("net.fabricmc:fabric-loader:"), QStringLiteral("net.fabricmc.fabric-loader")},
        {QStringLiteral("org.quiltmc:quilt-loader:"), QStringLiteral("org.quiltmc.quilt-loader")},
    };
    return map;
}

// The library's version: its name from the third ':'-separated field to the end.
QString libraryVersion(const QString& name)
{
    return name.section(QLatin1Char(':'), 2);
}

// Reads an entry of the jar whole; false when it cannot be opened or read.
bool readEntry(ZVTZip::ArchiveReader& reader, const QString& entry, QByteArray& data)
{
    std::unique_ptr<ZVTZip::ArchiveReader::File> file = reader.goToFile(entry);
    if (!file)
        return false;
    bool ok = false;
    data = file->readAll(&ok);
    return ok;
}

// The libraries of the version file name the loader; the first Forge or NeoForge library ends the walk.
void applyLoaders(PackProfile* components, const QJsonObject& root)
{
    const QJsonArray libraries = root.value(QStringLiteral("libraries")).toArray();
    for (const QJsonValue& value : libraries) {
        if (!value.isObject())
            continue;
        const QString name = value.toObject().value(QStringLiteral("name")).toString();
        if (name.startsWith(QStringLiteral("net.neoforged.fancymodloader:"))) {
            const QJsonArray game = root.value(QStringLiteral("arguments")).toObject().value(QStringLiteral("game")).toArray();
            QString version;
            for (int i = 0; i < game.size(); ++i) {
                const QString argument = game.at(i).toString();
                if (argument == QStringLiteral("--fml.neoForgeVersion") || argument == QStringLiteral("--fml.forgeVersion")) {
                    if (i + 1 < game.size())
                        version = game.at(i + 1).toString();
                    break;
                }
            }
            if (!version.isEmpty())
                components->setComponentVersion(QStringLiteral("net.neoforged"), version);
            return;
        }
        if ((name.startsWith(QStringLiteral("net.minecraftforge:forge:")) ||
             name.startsWith(QStringLiteral("net.minecraftforge:fmlloader:"))) &&
            name.contains(QLatin1Char('-'))) {
            // 1.7.10 names carry the game version on both sides: group:artifact:1.7.10-forge-1.7.10.
            const QString forgeVersion = libraryVersion(name).startsWith(QStringLiteral("1.7.10-")) ? name.section(QLatin1Char('-'), 1, 1)
                                                                                                    : name.section(QLatin1Char('-'), 1);
            components->setComponentVersion(QStringLiteral("net.minecraftforge"), forgeVersion);
            return;
        }
        for (auto it = loaderMap().cbegin(); it != loaderMap().cend(); ++it) {
            if (name.startsWith(it.key())) {
                components->setComponentVersion(it.value(), libraryVersion(name));
                break;
            }
        }
    }
}

}  // namespace

void TechnicPackProcessor::run(SettingsObjectPtr globalSettings,
                               const QString& instanceName,
                               const QString& iconKey,
                               const QString& stagingPath,
                               const QString& minecraftVersion)
{
    const QString minecraftPath = FS::PathCombine(stagingPath, QStringLiteral("minecraft"));
    const QString configPath = FS::PathCombine(stagingPath, QStringLiteral("instance.cfg"));
    auto instanceSettings = std::make_shared<INISettingsObject>(configPath);
    MinecraftInstance instance(std::move(globalSettings), instanceSettings, stagingPath);
    instance.setName(instanceName);
    if (iconKey != QStringLiteral("default"))
        instance.setIconKey(iconKey);

    PackProfile* components = instance.packProfile();
    components->markAsNew();

    const auto fail = [this](const QString& reason) { Q_EMIT failed(reason); };
    const auto succeed = [this, components, &instanceSettings, &fail] {
        if (!components->saveNow()) {
            fail(tr("Could not save the component list of the new instance."));
            return;
        }
        // A folder without its settings file is no instance the list shows.
        if (instanceSettings->hasUnsavedChanges()) {
            fail(tr("Could not save the settings of the new instance."));
            return;
        }
        Q_EMIT succeeded();
    };

    const QString jarPath = FS::PathCombine(minecraftPath, QStringLiteral("bin/modpack.jar"));
    const QString loosePath = FS::PathCombine(minecraftPath, QStringLiteral("bin/version.json"));
    QString fmlMinecraftVersion;
    QByteArray versionData;

    if (QFile::exists(jarPath)) {
        ZVTZip::ArchiveReader reader(jarPath);
        if (!reader.collectFiles()) {
            fail(tr("Unable to open \"bin/modpack.jar\" file!"));
            return;
        }
        if (reader.exists(QStringLiteral("/version.json"))) {
            if (reader.exists(QStringLiteral("/fmlversion.properties"))) {
                QByteArray properties;
                if (!readEntry(reader, QStringLiteral("fmlversion.properties"), properties)) {
                    fail(tr("Unable to open \"fmlversion.properties\"!"));
                    return;
                }
                INIFile ini;
                ini.loadFile(properties);
                fmlMinecraftVersion = ini.get(QStringLiteral("fmlbuild.mcversion"), QString()).toString();
            }
            if (!readEntry(reader, QStringLiteral("version.json"), versionData)) {
                fail(tr("Unable to open \"version.json\"!"));
                return;
            }
        } else {
            if (minecraftVersion.isEmpty()) {
                fail(tr("Could not find \"version.json\" inside \"bin/modpack.jar\", but Minecraft version is unknown"));
                return;
            }
            components->setComponentVersion(QStringLiteral("net.minecraft"), minecraftVersion, true);
            const PackProfile::Result installed = components->installJarMods({jarPath});
            if (!installed.success) {
                fail(installed.error);
                return;
            }
            if (reader.exists(QStringLiteral("/forgeversion.properties"))) {
                QByteArray properties;
                if (!readEntry(reader, QStringLiteral("forgeversion.properties"), properties)) {
                    fail(tr("Unable to open \"forgeversion.properties\""));
                    return;
                }
                INIFile ini;
                ini.loadFile(properties);
                QStringList numbers;
                for (const char* key : {"forge.major.number", "forge.minor.number", "forge.revision.number", "forge.build.number"})
                    numbers.append(ini.get(QString::fromLatin1(key), QString()).toString());
                for (const QString& number : numbers) {
                    if (number.isEmpty()) {
                        fail(tr("Invalid \"forgeversion.properties\"!"));
                        return;
                    }
                }
                components->setComponentVersion(QStringLiteral("net.minecraftforge"), numbers.join(QLatin1Char('.')));
            }
            succeed();
            return;
        }
    } else if (QFile::exists(loosePath)) {
        QFile file(loosePath);
        if (!file.open(QIODevice::ReadOnly)) {
            fail(tr("Unable to open \"version.json\": %1").arg(file.errorString()));
            return;
        }
        versionData = file.readAll();
        file.close();
    } else {
        components->setComponentVersion(QStringLiteral("net.minecraft"), minecraftVersion, true);
        succeed();
        return;
    }

    try {
        const QJsonObject root =
            Json::requireObject(Json::requireDocument(versionData, QStringLiteral("Document")), QStringLiteral("version.json"));
        QString gameVersion = root.value(QStringLiteral("inheritsFrom")).toString();
        if (gameVersion.isEmpty()) {
            if (fmlMinecraftVersion.isEmpty()) {
                fail(tr("Could not understand \"version.json\":\ninheritsFrom is missing"));
                return;
            }
            gameVersion = fmlMinecraftVersion;
        }
        components->setComponentVersion(QStringLiteral("net.minecraft"), gameVersion, true);
        applyLoaders(components, root);
    } catch (const Json::JsonException& e) {
        fail(tr("Could not understand \"version.json\":\n") + e.cause());
        return;
    }
    succeed();
}

}  // namespace Technic
