/*
 * Supplies the link patterns and search triggers of the pack pages. The urlHandlers methods differ
 * only in the path segments they pass to handlers, and each trigger calls clearCurrent before
 * searching and reports no changed filter.
 */
#include "PackPages.h"

#include "ModPage.h"

namespace ResourceDownload {

namespace {

// The older CurseForge pattern has no section in its path, so the pack pages all register the same
// one.
QMap<QString, QString> handlers(const QString& modrinthSegment, const QString& flameSection)
{
    QMap<QString, QString> map;
    map.insert(modrinthLinkPattern(modrinthSegment), QStringLiteral("modrinth"));
    map.insert(flameLinkPattern(flameSection), QStringLiteral("curseforge"));
    map.insert(legacyFlameLinkPattern(), QStringLiteral("curseforge"));
    return map;
}

}  // namespace

QMap<QString, QString> ResourcePackResourcePage::urlHandlers() const
{
    return handlers(QStringLiteral("resourcepack"), QStringLiteral("texture-packs"));
}

void ResourcePackResourcePage::triggerSearch()
{
    clearCurrent();
    searchIfChanged(false);
}

QMap<QString, QString> ShaderPackResourcePage::urlHandlers() const
{
    return handlers(QStringLiteral("shaders"), QStringLiteral("customization"));
}

void ShaderPackResourcePage::triggerSearch()
{
    clearCurrent();
    searchIfChanged(false);
}

QMap<QString, QString> DataPackResourcePage::urlHandlers() const
{
    return handlers(QStringLiteral("datapack"), QStringLiteral("data-packs"));
}

void DataPackResourcePage::triggerSearch()
{
    clearCurrent(false);
    searchIfChanged(false);
}

}  // namespace ResourceDownload
