/*
 * Builds a user's theme once, in the constructor, so that later calls mostly hand out stored
 * fields. A loose sheet file contributes only its sheet, over the base theme's palette. A manifest
 * theme starts from that same palette, lets read() lay the manifest's values over it, then fades
 * the result and loads the sheet the manifest names. The palette has to be in place before read(),
 * and the fade and the default log colours have to come after it. An Exception from reading the
 * manifest or the sheet is logged and turned into a failure flag, so construction still finishes.
 */
#include "CustomTheme.h"

#include <QDir>
#include <QJsonObject>

#include "Exception.h"
#include "FileSystem.h"
#include "Json.h"
#include "ThemeLog.h"
#include "ThemePaths.h"

namespace {

QString themesFolder()
{
    // Relative, so it resolves against the process's working directory.
    return QStringLiteral("themes");
}

// The colour of a key, or an invalid colour when it is missing or not a colour.
QColor readColor(const QJsonObject& object, const QString& key)
{
    // toString() gives an empty string for a value that is not a string, so a number such as 5 is
    // handled like a missing key.
    const QString text = object.value(key).toString();
    if (!text.isEmpty()) {
        const QColor color = QColor::fromString(text);
        if (color.isValid())
            return color;
        themeWarningLog() << "Color value" << text << "for" << key << "was not recognized.";
    }
    themeDebugLog() << "Color value for" << key << "was not present.";
    return {};
}

// An invalid colour leaves the role as the base theme had it. A valid one goes into the active,
// inactive and disabled groups alike, which is why fading has to wait until all roles are read.
void readColor(const QJsonObject& object, const QString& key, QPalette& palette, QPalette::ColorRole role)
{
    const QColor color = readColor(object, key);
    if (color.isValid())
        palette.setColor(role, color);
}

// A missing or unrecognized colour adds no entry for its level, rather than an invalid one.
void readLogColor(const QJsonObject& object, const QString& key, QMap<MessageLevel, QColor>& map, MessageLevel level)
{
    const QColor color = readColor(object, key);
    if (color.isValid())
        map[level] = color;
}

// ok tells a failed read from an empty file, as both return an empty string.
QString readStyleSheet(const QString& path, bool& ok)
{
    try {
        ok = true;
        return QString::fromUtf8(FS::read(path));
    } catch (const Exception& e) {
        themeWarningLog() << "Couldn't load qss:" << e.what() << "from" << path;
        ok = false;
        return {};
    }
}

}  // namespace

// baseTheme must not be null; it is used only during construction and no pointer to it is kept.
CustomTheme::CustomTheme(ITheme* baseTheme, const QFileInfo& file, bool isManifest)
{
    if (!isManifest) {
        // The id keeps the extension and the name stops at the first dot: "sea.blue.qss" gets the
        // id "sea.blue.qss" and the name "sea". So "sea.qss" and "sea.css" share a name but not an
        // id.
        m_id = file.fileName();
        m_name = file.baseName();
        const QString path = file.filePath();
        if (!FS::ensureFilePathExists(path)) {
            themeWarningLog() << m_name + QStringLiteral(": Theme file path doesn't exist!");
            m_palette = baseTheme->colorScheme();
            m_styleSheet = baseTheme->appStyleSheet();
            return;
        }
        m_palette = baseTheme->colorScheme();
        bool ok = false;
        m_styleSheet = readStyleSheet(path, ok);
        if (!ok)
            m_styleSheet = baseTheme->appStyleSheet();
        return;
    }

    // The folder's name is the id, and the paths are rebuilt from it instead of taken from the
    // file: ".../ocean/theme.json" gives "ocean", then "themes/ocean/theme.json".
    m_id = file.dir().dirName();
    const QString themeFolder = FS::PathCombine(themesFolder(), m_id);
    const QString resourcesFolder = FS::PathCombine(themeFolder, QStringLiteral("resources"));
    if (!FS::ensureFolderPathExists(themeFolder)) {
        themeWarningLog() << "Theme directory for" << m_id << "could not be created. This theme might be invalid";
        return;
    }
    // Not fatal: the theme works without this folder, and searchPaths() checks for it again.
    if (!FS::ensureFolderPathExists(resourcesFolder))
        themeWarningLog() << "Resources directory for" << m_id << "could not be created";

    // Set before read(), which replaces only the roles the manifest gives a valid colour.
    m_palette = baseTheme->colorScheme();
    const QString manifest = FS::PathCombine(themeFolder, QStringLiteral("theme.json"));
    bool hasCustomLogColors = false;
    bool jsonOk = false;
    if (QFileInfo(manifest).isFile())
        jsonOk = read(manifest, hasCustomLogColors);
    else
        themeDebugLog() << "No theme json present.";

    if (!jsonOk) {
        themeDebugLog() << "Did not read theme json file correctly, not changing theme, keeping previous.";
        m_logColors = defaultLogColors(m_palette);
        return;
    }

    // Needs the fade values from read(). The default log colours below are derived from the faded
    // palette, so the two steps can't be swapped.
    m_palette = fadeInactive(m_palette, m_fadeAmount, m_fadeColor);
    if (!hasCustomLogColors)
        m_logColors = defaultLogColors(m_palette);

    // A style sheet path that leaves the theme's folder counts as missing.
    const QString qssPath = ThemePaths::containedPath(themeFolder, m_qssFilePath);
    if (!qssPath.isEmpty() && QFileInfo(qssPath).isFile()) {
        // The flag is not used here: a sheet that can't be read leaves the style sheet empty,
        // without falling back to the base theme's as a loose file does.
        bool ok = false;
        m_styleSheet = readStyleSheet(qssPath, ok);
    } else {
        themeDebugLog() << "No theme qss present.";
    }
}

bool CustomTheme::read(const QString& path, bool& hasCustomLogColors)
{
    try {
        const QJsonObject root = Json::requireObject(Json::requireDocument(path, QStringLiteral("Theme JSON file")));
        // Name and widget style are mandatory: if either is missing or not a string, the exception
        // ends the read and the result is false.
        m_name = Json::requireIsType<QString>(root, QStringLiteral("name"), QStringLiteral("Theme name"));
        m_widgets = Json::requireIsType<QString>(root, QStringLiteral("widgets"), QStringLiteral("Qt widget theme"));
        m_qssFilePath = Json::optionalString(root, QStringLiteral("qssFilePath"), QStringLiteral("themeStyle.css"));

        if (root.contains(QStringLiteral("colors"))) {
            const QJsonObject colors = Json::requireIsType<QJsonObject>(root, QStringLiteral("colors"), QStringLiteral("colors"));
            // PlaceholderText has no key, so read() leaves it as the base theme set it.
            const std::pair<const char*, QPalette::ColorRole> roles[] = {
                {"Window", QPalette::Window},
                {"WindowText", QPalette::WindowText},
                {"Base", QPalette::Base},
                {"AlternateBase", QPalette::AlternateBase},
                {"ToolTipBase", QPalette::ToolTipBase},
                {"ToolTipText", QPalette::ToolTipText},
                {"Text", QPalette::Text},
                {"Button", QPalette::Button},
                {"ButtonText", QPalette::ButtonText},
                {"BrightText", QPalette::BrightText},
                {"Link", QPalette::Link},
                {"Highlight", QPalette::Highlight},
                {"HighlightedText", QPalette::HighlightedText},
            };
            for (const auto& [key, role] : roles)
                readColor(colors, QLatin1String(key), m_palette, role);

            // Without the key the fade colour is simply invalid, with no warning; only text that
            // is present but not a colour is logged.
            const QString fade = colors.value(QStringLiteral("fadeColor")).toString();
            m_fadeColor = QColor::fromString(fade);
            if (!fade.isEmpty() && !m_fadeColor.isValid())
                themeWarningLog() << "Color value" << fade << "for"
                                  << "fadeColor"
                                  << "was not recognized.";
            const QJsonValue amount = colors.value(QStringLiteral("fadeAmount"));
            // Only a JSON number counts: 0.3 is used, while "0.3" in quotes gives 0.5.
            m_fadeAmount = amount.isDouble() ? amount.toDouble() : 0.5;
        }

        // The key's presence decides, not its content: even an empty object keeps the constructor
        // from filling in the default log colours.
        hasCustomLogColors = root.contains(QStringLiteral("logColors"));
        if (hasCustomLogColors) {
            const QJsonObject log = Json::requireIsType<QJsonObject>(root, QStringLiteral("logColors"), QStringLiteral("logColors"));
            // Keys ending in "Highlight" fill the background map, the plain level names the
            // foreground map.
            readLogColor(log, QStringLiteral("MessageHighlight"), m_logColors.background, MessageLevel::Message);
            readLogColor(log, QStringLiteral("LauncherHighlight"), m_logColors.background, MessageLevel::Launcher);
            readLogColor(log, QStringLiteral("DebugHighlight"), m_logColors.background, MessageLevel::Debug);
            readLogColor(log, QStringLiteral("WarningHighlight"), m_logColors.background, MessageLevel::Warning);
            readLogColor(log, QStringLiteral("ErrorHighlight"), m_logColors.background, MessageLevel::Error);
            readLogColor(log, QStringLiteral("FatalHighlight"), m_logColors.background, MessageLevel::Fatal);
            readLogColor(log, QStringLiteral("Message"), m_logColors.foreground, MessageLevel::Message);
            readLogColor(log, QStringLiteral("Launcher"), m_logColors.foreground, MessageLevel::Launcher);
            readLogColor(log, QStringLiteral("Debug"), m_logColors.foreground, MessageLevel::Debug);
            readLogColor(log, QStringLiteral("Warning"), m_logColors.foreground, MessageLevel::Warning);
            readLogColor(log, QStringLiteral("Error"), m_logColors.foreground, MessageLevel::Error);
            readLogColor(log, QStringLiteral("Fatal"), m_logColors.foreground, MessageLevel::Fatal);
        }
        return true;
    } catch (const Exception& e) {
        themeWarningLog() << "Couldn't load theme json:" << e.what();
        return false;
    }
}

// Looked up on each call, so a folder added or removed after construction is noticed.
QStringList CustomTheme::searchPaths()
{
    const QString resources = FS::PathCombine(themesFolder(), m_id, QStringLiteral("resources"));
    if (QFileInfo::exists(resources))
        return {resources};
    return {};
}
