/*
 * Keeps three registries by id, for widget themes, icon themes and cat packs, and applies the ones
 * the settings name. Each registry is filled with the built-in entries first and then from a user
 * folder; the first entry with an id wins, so a user's entry cannot replace a built-in one that
 * loaded. The start-up style and palette are captured once, before any theme is applied, because
 * the system themes are built from them, also after refresh(). The registries own their entries,
 * and the lists given out hold plain pointers into them.
 */
#include "ThemeManager.h"

#include <QApplication>
#include <QDirIterator>
#include <QIcon>
#include <QImageReader>
#include <QStyle>
#include <QStyleFactory>

#include "BasicCatPack.h"
#include "BrightTheme.h"
#include "CustomTheme.h"
#include "DarkTheme.h"
#include "Exception.h"
#include "FileCatPack.h"
#include "JsonCatPack.h"
#include "SystemTheme.h"
#include "TarvelTheme.h"
#include "ThemeLog.h"
#include "widgets/TarvelUI.h"

// Each id is also the name of the resource folder the theme is loaded from: "flat" comes from
// ":/icons/flat". Ids are compared with case, so "OSX" and "iOS" have to be spelled this way in
// the setting too. "flat" is the fallback for the icon setting in applyCurrentlySelectedTheme().
const QStringList ThemeManager::builtinIcons{
    QStringLiteral("rw_colored"),   QStringLiteral("rw_light"),    QStringLiteral("rw_dark"), QStringLiteral("rw_blue"),
    QStringLiteral("breeze_light"), QStringLiteral("breeze_dark"), QStringLiteral("OSX"),     QStringLiteral("iOS"),
    QStringLiteral("flat"),         QStringLiteral("flat_white"),  QStringLiteral("quorvik"),
};

ThemeManager::ThemeManager()
{
    // Taken before an icon theme is chosen, so an icon that the chosen theme lacks is looked for
    // in the theme the application started with.
    QIcon::setFallbackThemeName(QIcon::themeName());
    // Without the user's folder on the search path, QIcon could not find a custom icon theme by
    // its name. The paths already there are kept.
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << m_iconThemeFolder.absolutePath());

    themeDebugLog() << "Determining System Widget Theme...";
    m_defaultStyle = ITheme::installedStyleName();
    themeDebugLog() << "System theme seems to be:" << m_defaultStyle;
    // This has to be read before a theme is applied; afterwards it would return that theme's
    // colours, and the system themes would be built from them.
    m_defaultPalette = QApplication::palette();

    initializeThemes();
    initializeCatPacks();
}

ThemeManager::~ThemeManager() = default;

// Shared by the constructor and refresh(). Cat packs are not included, so both call
// initializeCatPacks() themselves.
void ThemeManager::initializeThemes()
{
    initializeIcons();
    initializeWidgets();
}

void ThemeManager::initializeIcons()
{
    themeDebugLog() << "<> Initializing Icon Themes";
    for (const QString& id : builtinIcons) {
        IconTheme theme(id, QStringLiteral(":/icons/%1").arg(id));
        // A built-in theme that fails to load is skipped with a warning and is not registered, so
        // choosing it later ends in the invalid-theme branch.
        if (!theme.load()) {
            themeWarningLog() << "Couldn't load built-in icon theme" << id;
            continue;
        }
        addIconTheme(theme);
        themeDebugLog() << "Loaded Built-In Icon Theme" << id;
    }

    // mkpath(".") creates the folder itself with its parents and also succeeds when it exists. A
    // failure is only logged: the scan below then finds nothing and the built-in themes remain.
    if (!m_iconThemeFolder.mkpath(QStringLiteral(".")))
        themeWarningLog() << "Couldn't create icon theme folder";
    themeDebugLog() << "Icon Theme Folder Path:" << m_iconThemeFolder.absolutePath();

    QDirIterator it(m_iconThemeFolder.path(), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        IconTheme theme(it.fileName(), it.filePath());
        if (theme.load()) {
            addIconTheme(theme);
            themeDebugLog() << "Loaded Custom Icon Theme from" << it.filePath();
        }
    }
    themeDebugLog() << "<> Icon themes initialized.";
}

void ThemeManager::initializeWidgets()
{
    themeDebugLog() << "<> Initializing Widget Themes";
    // The addTheme() call inside the log statement does the registering, so this line is more than
    // output and cannot go when logging is trimmed. The true flag gives this theme the id
    // "system".
    themeDebugLog() << "Loading Built-in Theme:" << addTheme(std::make_unique<SystemTheme>(m_defaultStyle, m_defaultPalette, true));
    themeDebugLog() << "Loading Built-in Theme:" << addTheme(std::make_unique<TarvelTheme>());
    // The id is kept because this theme is the base handed to every custom theme below.
    const QString baseId = addTheme(std::make_unique<DarkTheme>());
    themeDebugLog() << "Loading Built-in Theme:" << baseId;
    themeDebugLog() << "Loading Built-in Theme:" << addTheme(std::make_unique<BrightTheme>());

    themeDebugLog() << "<> Initializing System Widget Themes";
    // Every style Qt offers is registered under its own key, beside the default entry. With
    // "Fusion" as the start-up style, both "system" and "Fusion" can be chosen.
    for (const QString& key : QStyleFactory::keys())
        themeDebugLog() << "Loading System Theme:" << addTheme(std::make_unique<SystemTheme>(key, m_defaultPalette, false));

    if (!m_applicationThemeFolder.mkpath(QStringLiteral(".")))
        themeWarningLog() << "Couldn't create theme folder";
    themeDebugLog() << "Theme Folder Path:" << m_applicationThemeFolder.absolutePath();

    // addTheme() returns the id whether it inserted the theme or found the id taken, so at() finds
    // an entry either way. The pointer stays good while more themes are added, since the theme
    // itself lives on the heap behind a unique_ptr.
    ITheme* base = m_themes.at(baseId).get();
    QDirIterator it(m_applicationThemeFolder.path(), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        QDir folder(it.filePath());
        // A manifest makes the whole folder one theme, and its sheets are not registered
        // separately. Without one, each sheet is a theme of its own: a folder with a.qss and b.css
        // offers two. The last constructor argument tells CustomTheme which of the two kinds it
        // gets.
        if (folder.exists(QStringLiteral("theme.json"))) {
            const QFileInfo manifest(folder.absoluteFilePath(QStringLiteral("theme.json")));
            themeDebugLog() << "Loading JSON Theme from:" << manifest.absoluteFilePath();
            addTheme(std::make_unique<CustomTheme>(base, manifest, true));
            continue;
        }
        const QFileInfoList sheets = folder.entryInfoList({QStringLiteral("*.qss"), QStringLiteral("*.css")}, QDir::Files);
        for (const QFileInfo& sheet : sheets) {
            themeDebugLog() << "Loading QSS Theme from:" << sheet.absoluteFilePath();
            addTheme(std::make_unique<CustomTheme>(base, sheet, false));
        }
    }
    themeDebugLog() << "<> Widget themes initialized.";
}

// The manager keeps ownership; the pointers are good until refresh() empties the registry, after
// which the list has to be fetched again.
QList<ITheme*> ThemeManager::getValidApplicationThemes()
{
    QList<ITheme*> themes;
    for (const auto& [id, theme] : m_themes)
        themes.append(theme.get());
    return themes;
}

QList<IconTheme*> ThemeManager::getValidIconThemes()
{
    QList<IconTheme*> themes;
    // Bound by reference, so the address is that of the stored theme and not of a loop copy.
    for (auto& theme : m_icons)
        themes.append(&theme);
    return themes;
}

QList<CatPack*> ThemeManager::getCatPackList()
{
    QList<CatPack*> packs;
    for (const auto& [id, pack] : m_catPacks)
        packs.append(pack.get());
    return packs;
}

QString ThemeManager::addTheme(std::unique_ptr<ITheme> theme)
{
    // Read before the move below, which leaves the pointer empty. A theme whose id is taken is not
    // moved and is destroyed when the function returns, while the earlier one stays.
    const QString id = theme->id();
    if (m_themes.contains(id))
        themeWarningLog() << "Theme(" << id << ") not added to prevent id duplication";
    else
        m_themes.emplace(id, std::move(theme));
    return id;
}

// Icon themes are stored by value, unlike the other two registries, but follow the same rule: the
// first one with an id stays and the id is returned in both cases.
QString ThemeManager::addIconTheme(IconTheme theme)
{
    const QString id = theme.id();
    if (m_icons.contains(id))
        themeWarningLog() << "IconTheme(" << id << ") not added to prevent id duplication";
    else
        m_icons.insert(id, theme);
    return id;
}

QString ThemeManager::addCatPack(std::unique_ptr<CatPack> catPack)
{
    const QString id = catPack->id();
    if (m_catPacks.contains(id))
        themeWarningLog() << "CatPack(" << id << ") not added to prevent id duplication";
    else
        m_catPacks.emplace(id, std::move(catPack));
    return id;
}

void ThemeManager::setApplicationTheme(const QString& id, bool initial)
{
    auto found = m_themes.find(id);
    // An unknown id leaves the current look and the log colours as they are.
    if (found == m_themes.end()) {
        themeWarningLog() << "Tried to set invalid theme:" << id;
        return;
    }
    ITheme* theme = found->second.get();
    themeDebugLog() << "applying theme" << theme->name();
    // The flag is passed on because a theme may treat start-up differently, as SystemTheme does
    // when it keeps the platform's colours.
    theme->apply(initial);
    m_logColors = theme->logColorScheme();
}

void ThemeManager::applyCurrentlySelectedTheme(bool initial)
{
    const QString iconTheme = Tarvel::UI::globalSetting(QStringLiteral("IconTheme"), QStringLiteral("flat")).toString();
    // QIcon::setThemeName() takes any name without complaint, so the id is checked here first. A
    // wrong one only costs a warning: the icon theme in force stays and the widget theme below is
    // still applied.
    if (m_icons.contains(iconTheme))
        QIcon::setThemeName(iconTheme);
    else
        themeWarningLog() << "Tried to set invalid icon theme:" << iconTheme;
    themeDebugLog() << "<> Icon theme set.";

    // There are two defaults: "tarvel" is the fallback passed with the lookup, while a value that
    // comes back empty leads to "system" below.
    QString widgetTheme = Tarvel::UI::globalSetting(QStringLiteral("ApplicationTheme"), QStringLiteral("tarvel")).toString();
    // The start-up style's object name rarely matches a registered id (object names are lower
    // case, style keys capitalised), so an empty choice means the default system theme instead.
    if (widgetTheme.isEmpty())
        widgetTheme = QStringLiteral("system");
    setApplicationTheme(widgetTheme, initial);
    themeDebugLog() << "<> Application theme set.";
}

// Reads the folders again so that added, changed or removed themes are noticed. The registries
// must be emptied first, since the add functions refuse an id that is already present and would
// keep the old entry. This destroys the old themes and packs, so pointers from the lists must not
// be used afterwards. Nothing is applied here: the look changes only with the next call that sets
// a theme.
void ThemeManager::refresh()
{
    m_themes.clear();
    m_icons.clear();
    m_catPacks.clear();
    initializeThemes();
    initializeCatPacks();
}

// Registers the built-in packs, then single images lying in the user's folder, then its
// subfolders. As the first id wins, that is also the order of precedence.
void ThemeManager::initializeCatPacks()
{
    const std::pair<const char*, QString> builtins[] = {
        {"pemble", QObject::tr("Background Cat (from Quorvik)")},
        {"fennet", QObject::tr("Fennet ID 11 (drawn by the Tarvel artwork generator)")},
        {"fennet-flat", QObject::tr("Fennet ID 11 (flat edition, drawn by the Tarvel artwork generator)")},
        {"nubbin", QObject::tr("Nubbin (drawn by the Tarvel artwork generator)")},
    };
    for (const auto& [id, name] : builtins)
        addCatPack(std::make_unique<BasicCatPack>(QLatin1String(id), name));

    if (!m_catPacksFolder.mkpath(QStringLiteral(".")))
        themeWarningLog() << "Couldn't create catpacks folder";
    themeDebugLog() << "CatPacks Folder Path:" << m_catPacksFolder.absolutePath();

    QStringList filters;
    // The filters follow the image formats Qt can read in this installation: "png" becomes
    // "*.png".
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        filters << QStringLiteral("*.") + QString::fromLatin1(format);

    // Makes one pack of each image directly in the folder; it does not descend. It serves both the
    // top folder and the subfolders without a manifest.
    auto loadFiles = [&](const QDir& folder) {
        QDirIterator it(folder.path(), filters, QDir::Files);
        while (it.hasNext()) {
            it.next();
            themeDebugLog() << "Loading CatPack from:" << it.fileInfo().absoluteFilePath();
            addCatPack(std::make_unique<FileCatPack>(it.fileInfo()));
        }
    };
    loadFiles(m_catPacksFolder);

    QDirIterator it(m_catPacksFolder.path(), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QDir folder(it.filePath());
        const QFileInfo manifest(folder.absoluteFilePath(QStringLiteral("catpack.json")));
        // A subfolder with a catpack.json is a single pack, and its images are not offered one by
        // one. Any other subfolder is treated as a plain collection of images.
        if (!manifest.isFile()) {
            loadFiles(folder);
            continue;
        }
        themeDebugLog() << "Loading background manifest from:" << manifest.absoluteFilePath();
        // An Exception thrown while the manifest is read leaves out this one pack; the loop goes
        // on with the next folder.
        try {
            addCatPack(std::make_unique<JsonCatPack>(manifest));
        } catch (const Exception& e) {
            themeWarningLog() << "Couldn't load catpack json:" << e.what();
        }
    }
}

// An empty name means the pack chosen in the settings; a given name is looked up as it is, without
// changing the setting.
QString ThemeManager::getCatPack(QString catName)
{
    if (catName.isEmpty())
        catName = Tarvel::UI::globalSetting(QStringLiteral("BackgroundCat"), QStringLiteral("pemble")).toString();
    auto found = m_catPacks.find(catName);
    if (found == m_catPacks.end()) {
        themeWarningLog() << "Tried to get invalid catPack:" << catName;
        // An unknown name falls back to the first pack in the registry, so a background still
        // shows after the chosen pack is removed. The check for an empty registry has to come
        // first, because begin() then has no element to read.
        return m_catPacks.empty() ? QString() : m_catPacks.begin()->second->path();
    }
    themeDebugLog() << "applying catpack" << found->second->id();
    return found->second->path();
}
