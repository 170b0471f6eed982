/*
 * Lists the saved templates by scanning their folder anew on each call, so changes on disk show
 * the next time. The folder alone makes a template: the metadata file only adds to it, and where
 * that is missing or unreadable the template is still listed under its folder name with the other
 * details empty. The loader's display name comes from the fixed table here, looked up by the uid
 * in the metadata.
 */
#include "Templates.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace Templates {

QString templatesFolder()
{
    return QStringLiteral("templates");
}

const QList<LoaderName>& loaderNames()
{
    static const QList<LoaderName> names{
        {"net.neoforged", "NeoForge"},         {"net.minecraftforge", "Forge"},          {"net.fabricmc.fabric-loader", "Fabric"},
        {"org.quiltmc.quilt-loader", "Quilt"}, {"com.mumfrey.liteloader", "LiteLoader"},
    };
    return names;
}

QString loaderNameFor(const QString& uid)
{
    for (const LoaderName& loader : loaderNames()) {
        if (uid == QLatin1String(loader.uid))
            return QString::fromLatin1(loader.name);
    }
    // An empty or unknown uid gives an empty name, so a template without a known loader is still
    // listed.
    return QString();
}

QList<TemplateInfo> listTemplates()
{
    QList<TemplateInfo> templates;
    const QDir folder(templatesFolder());
    if (!folder.exists())
        return templates;

    const QFileInfoList entries = folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QDir templateDir(entry.absoluteFilePath());
        if (!templateDir.exists(QStringLiteral("instance.cfg")))
            continue;
        TemplateInfo info;
        info.folderName = entry.fileName();
        info.path = entry.absoluteFilePath();
        info.name = info.folderName;

        QFile metadata(templateDir.filePath(QStringLiteral("tarvel-template.json")));
        if (metadata.open(QIODevice::ReadOnly)) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(metadata.readAll(), &error);
            if (error.error == QJsonParseError::NoError && document.isObject()) {
                const QJsonObject object = document.object();
                // The folder name stands in only when "name" is missing or no string; an empty
                // string in the file is kept.
                info.name = object.value(QStringLiteral("name")).toString(info.folderName);
                info.iconKey = object.value(QStringLiteral("iconKey")).toString();
                info.mcVersion = object.value(QStringLiteral("mcVersion")).toString();
                info.loaderId = object.value(QStringLiteral("loaderId")).toString();
                info.loaderVersion = object.value(QStringLiteral("loaderVersion")).toString();
                info.modCount = object.value(QStringLiteral("modCount")).toInt(0);
            }
        }
        info.loaderName = loaderNameFor(info.loaderId);
        templates.append(info);
    }
    // The scan came in folder order, which can differ from the displayed names: folders "a" and
    // "b" named "Zeta" and "Alpha" are listed with "b" first.
    std::sort(templates.begin(), templates.end(),
              [](const TemplateInfo& a, const TemplateInfo& b) { return QString::localeAwareCompare(a.name, b.name) < 0; });
    return templates;
}

}  // namespace Templates
