/*
 * Turns the switched-off copy choices into one regular expression by joining path fragments with
 * '|'.
 */
#include "InstanceCopyPrefs.h"

QString InstanceCopyPrefs::getSelectedFiltersAsRegex(const QStringList& additionalFilters) const
{
    QStringList fragments;
    if (!copySaves)
        fragments << QStringLiteral("saves");
    if (!copyGameOptions)
        fragments << QStringLiteral("options.txt");
    if (!copyResPacks)
        fragments << QStringLiteral("resourcepacks") << QStringLiteral("texturepacks");
    if (!copyShaderPacks)
        fragments << QStringLiteral("shaderpacks");
    if (!copyServers)
        fragments << QStringLiteral("servers.dat") << QStringLiteral("servers.dat_old") << QStringLiteral("server-resource-packs");
    if (!copyMods)
        fragments << QStringLiteral("coremods") << QStringLiteral("mods") << QStringLiteral("config");
    if (!copyScreenshots)
        fragments << QStringLiteral("screenshots");
    fragments << additionalFilters;

    // Without this return the bare prefix would come back, and it would match every path below the
    // game folder.
    if (fragments.isEmpty())
        return QString();
    // An alternative reaches only to the next '|', so each one needs the prefix: without saves and
    // screenshots the result is "[.]?minecraft/saves|[.]?minecraft/screenshots".
    const QString prefix = QStringLiteral("[.]?minecraft/");
    return prefix + fragments.join(QLatin1Char('|') + prefix);
}
