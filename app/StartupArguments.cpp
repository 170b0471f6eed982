#include "StartupArguments.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include "BuildConfig.h"

namespace StartupArguments {

void declareOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(BuildConfig.displayName);
    parser.addOptions({
        {{"d", "dir"}, "Use a custom path as application root (use '.' for current directory)", "directory"},
        {{"l", "launch"}, "Launch the specified instance (by instance ID)", "instance"},
        {{"s", "server"}, "Join the specified server on launch (only valid in combination with --launch)", "address"},
        {{"w", "world"}, "Join the specified world on launch (only valid in combination with --launch)", "world"},
        {{"a", "profile"}, "Use the account specified by its profile name (only valid in combination with --launch)", "profile"},
        {{"o", "offline"}, "Launch offline, with given player name (only valid in combination with --launch)", "offline"},
        {"alive", "Write a small '" + liveCheckFileName() + "' file after the launcher starts"},
        {"show-window", "Show the main launcher window (useful in combination with --launch)"},
        {{"I", "import"}, "Import instance or resource from specified local path or URL", "url"},
        {"show", "Opens the window for the specified instance (by instance ID)", "show"},
    });
    parser.addPositionalArgument("URL", "Import the resource(s) at the given URL(s) (same as -I / --import)", "[URL...]");
    parser.addHelpOption();
    parser.addVersionOption();
}

StartupOptions readOptions(const QCommandLineParser& parser)
{
    StartupOptions options;
    options.launchId = parser.value("launch");
    options.server = parser.value("server");
    options.world = parser.value("world");
    options.profile = parser.value("profile");
    if (parser.isSet("offline")) {
        options.offline = true;
        options.offlineName = parser.value("offline");
    }
    options.alive = parser.isSet("alive");
    options.showWindow = parser.isSet("show-window");
    options.showInstanceId = parser.value("show");
    const QStringList imports = parser.values("import") + parser.positionalArguments();
    for (const QString& argument : imports)
        options.importUrls.append(normalizeImportUrl(argument));
    return options;
}

bool combinationAllowed(const StartupOptions& options)
{
    if (!options.launchId.isEmpty())
        return true;
    return options.server.isEmpty() && options.world.isEmpty() && options.profile.isEmpty() && !options.offline;
}

QUrl normalizeImportUrl(const QString& argument)
{
    const QFileInfo file(argument);
    if (file.exists())
        return QUrl::fromLocalFile(file.absoluteFilePath());
    return QUrl::fromUserInput(argument);
}

QString liveCheckFileName()
{
    return QStringLiteral("live.check");
}

}  // namespace StartupArguments
