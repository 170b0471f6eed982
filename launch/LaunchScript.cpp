/*
 * Turns the launch's values into key-value text in a fixed order, leaving out what is unset. Each
 * value passes the same check for line breaks, and one bad value voids the whole script.
 */
#include "LaunchScript.h"

#include <QCoreApplication>

std::optional<QByteArray> LaunchScript::render(QString* error) const
{
    QByteArray out;
    bool valid = true;
    auto line = [&](const char* key, const QString& value) {
        if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))) {
            // Only the first bad item is reported, as later ones find valid already false.
            // Rendering goes on, but its result is dropped at the end.
            if (valid && error)
                *error = QCoreApplication::translate("LaunchScript", "The launch item \"%1\" holds a line break.").arg(QLatin1String(key));
            valid = false;
            return;
        }
        out += key;
        out += ' ';
        out += value.toUtf8();
        out += '\n';
    };
    auto optional = [&](const char* key, const QString& value) {
        if (!value.isEmpty())
            line(key, value);
    };

    optional("mainClass", mainClass);
    // Not optional(): an empty argument still gets its line, so those after it keep their places.
    for (const QString& argument : gameArguments)
        line("param", argument);
    optional("windowTitle", windowTitle);
    // Maximized wins over a size. 854 by 480 gives "windowParams 854x480"; a side of 0 gives no
    // line.
    if (maximized)
        line("windowParams", QStringLiteral("max"));
    else if (windowWidth > 0 && windowHeight > 0)
        line("windowParams", QStringLiteral("%1x%2").arg(windowWidth).arg(windowHeight));
    optional("launcherBrand", launcherBrand);
    optional("launcherVersion", launcherVersion);
    optional("windowClass", windowClass);
    optional("applicationId", applicationId);
    optional("icon", iconPath);
    for (const QString& trait : traits)
        optional("trait", trait);
    // A server wins over a world; port 0 gives no port line.
    if (!serverAddress.isEmpty()) {
        line("serverAddress", serverAddress);
        if (serverPort > 0)
            line("serverPort", QString::number(serverPort));
    } else if (!worldName.isEmpty()) {
        line("worldName", worldName);
    }
    if (onlineFixes)
        line("onlineFixes", QStringLiteral("true"));
    optional("userName", userName);
    optional("sessionId", sessionId);
    optional("appletClass", appletClass);

    if (!valid)
        return std::nullopt;
    return out;
}
