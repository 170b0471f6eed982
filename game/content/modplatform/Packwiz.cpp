/*
 * Stores a mod's metadata as one TOML file per mod in an index folder, and reads or deletes it
 * again. All three operations turn the slug into a file name, refuse a name that could leave the
 * folder, and then look for an existing file whose name may differ in letter case. Writing checks
 * the ids before it touches the disk and replaces the file through a save file; reading builds a
 * Mod field by field and returns a default one when a required part is missing. Failures are only
 * logged, never reported to the caller.
 */
#include "content/modplatform/Packwiz.h"

#include <QDebug>
#include <QFile>
#include <cmath>
#include <limits>
#include <sstream>

#include <toml++/toml.h>

#include "FileSystem.h"
#include "PSaveFile.h"
#include "Version.h"

namespace Packwiz {

namespace {

const QLatin1String s_indexSuffix(".pw.toml");

// Accepts a slug with or without the suffix: "sodium" and "sodium.pw.toml" both give
// "sodium.pw.toml". The suffix check is case-sensitive.
QString indexFileName(const QString& slug)
{
    if (slug.endsWith(s_indexSuffix))
        return slug;
    return slug + s_indexSuffix;
}

// A name from outside data that must stay a single entry of its folder.
bool isBareFileName(const QString& name)
{
    // Both separators are refused on every system, so a slug like "../x" cannot reach outside the
    // index folder whichever platform wrote it.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// The name under which the file exists, or the given one when no file matches; null when a
// match is demanded and none is found. Files written on other systems may differ in case.
QString getRealIndexName(const QDir& index_dir, const QString& normalized_fname, bool should_find_match)
{
    // The exact name goes first. On a file system that ignores case this also succeeds for a file
    // spelled differently, so the requested spelling is returned there; updateModIndex() depends
    // on that when it removes an old file.
    if (index_dir.exists(normalized_fname))
        return normalized_fname;

    const QStringList files = index_dir.entryList(QDir::Files, QDir::Unsorted);
    for (const QString& file : files) {
        if (file.compare(normalized_fname, Qt::CaseInsensitive) == 0)
            return file;
    }
    if (should_find_match) {
        qCritical() << "Could not find a match for a valid metadata file!";
        qCritical() << "File:" << normalized_fname;
        return {};
    }
    return normalized_fname;
}

// A missing key gives a null text, a value of another type an empty but non-null one.
// getIndexForMod() uses the difference to tell an absent Modrinth id from a present one.
QString stringEntry(const toml::table& table, const QString& key)
{
    const toml::node* node = table.get(key.toStdString());
    if (!node) {
        qDebug().noquote() << "Failed to read str property '" + key + "' in mod metadata.";
        return {};
    }
    if (const auto* text = node->as_string())
        return QString::fromStdString(text->get());
    return QStringLiteral("");
}

// Reads whole numbers leniently: 12 and 12.0 give 12, true gives 1. A missing key, 12.5, a text or
// a number outside int such as 3000000000 gives 0, which updateModIndex() treats as a missing
// CurseForge id.
int intEntry(const toml::table& table, const QString& key)
{
    const toml::node* node = table.get(key.toStdString());
    if (!node) {
        qDebug().noquote() << "Failed to read int property '" + key + "' in mod metadata.";
        return 0;
    }
    constexpr auto lowest = std::numeric_limits<int>::min();
    constexpr auto highest = std::numeric_limits<int>::max();
    if (const auto* integer = node->as_integer()) {
        const std::int64_t value = integer->get();
        return value >= lowest && value <= highest ? static_cast<int>(value) : 0;
    }
    if (const auto* floating = node->as_floating_point()) {
        const double value = floating->get();
        // The range is checked before the cast, because converting an out-of-range double to int
        // is undefined behaviour.
        if (std::isfinite(value) && std::trunc(value) == value && value >= lowest && value <= highest)
            return static_cast<int>(value);
        return 0;
    }
    if (const auto* boolean = node->as_boolean())
        return boolean->get() ? 1 : 0;
    return 0;
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

}  // namespace

bool sortMCVersions(const QString& a, const QString& b)
{
    const auto order = Version(a) <=> Version(b);
    if (order != std::strong_ordering::equal)
        return order == std::strong_ordering::less;
    // Texts that compare equal as versions are ordered as plain text, so different texts always
    // have a fixed order and the sorted list does not depend on the input order.
    return a < b;
}

namespace V1 {

void updateModIndex(const QDir& index_dir, Mod& mod)
{
    if (!mod.isValid()) {
        qCritical() << "Tried to update metadata of an invalid mod!";
        return;
    }
    const QString normalized_fname = indexFileName(mod.slug);
    if (!isBareFileName(normalized_fname)) {
        qCritical() << "Refusing to write metadata named" << normalized_fname << "outside" << index_dir.absolutePath();
        return;
    }
    // Looked up before writing: once the new file exists, the exact name would match and a file
    // under other letter case would go unnoticed.
    const QString real_fname = getRealIndexName(index_dir, normalized_fname, false);

    // The provider's ids are checked before the folder is created or a file opened, so a refused
    // mod leaves any earlier metadata untouched.
    toml::table update;
    switch (mod.provider) {
        case ModPlatform::ResourceProvider::Modrinth:
            if (mod.projectId.toString().isEmpty() || mod.fileId.toString().isEmpty()) {
                qCritical().noquote() << QStringLiteral("Did not write file %1 because missing information!").arg(normalized_fname);
                return;
            }
            update.insert("modrinth", toml::table{{"mod-id", utf8(mod.projectId.toString())}, {"version", utf8(mod.fileId.toString())}});
            break;
        case ModPlatform::ResourceProvider::Flame:
            // toInt() gives 0 for an invalid variant or a text that is no number, so those count
            // as missing too.
            if (mod.fileId.toInt() == 0 || mod.projectId.toInt() == 0) {
                qCritical().noquote() << QStringLiteral("Did not write file %1 because missing information!").arg(normalized_fname);
                return;
            }
            update.insert("curseforge", toml::table{{"file-id", mod.fileId.toInt()}, {"project-id", mod.projectId.toInt()}});
            break;
    }

    if (!FS::ensureFolderPathExists(index_dir.absolutePath())) {
        qCritical() << "Could not open file" << normalized_fname << "error:"
                    << "the index folder cannot be created";
        return;
    }

    toml::array loaders;
    // modLoaderTypesToList() leaves out the data-pack flag, so it is not stored.
    for (auto loader : ModPlatform::modLoaderTypesToList(mod.loaders))
        loaders.push_back(utf8(ModPlatform::getModLoaderAsString(loader)));
    toml::array mcVersions;
    // Written in the order given, repeats included; the reader removes repeats and sorts.
    for (const QString& version : mod.mcVersions)
        mcVersions.push_back(utf8(version));
    toml::array dependencies;
    for (const ModPlatform::Dependency& dependency : mod.dependencies) {
        // The id is always written as text, so an integer id 123 comes back from getIndexForMod()
        // as the text "123".
        toml::table entry{{"addonId", utf8(dependency.addonId.toString())},
                          {"type", utf8(ModPlatform::DependencyTypeUtils::toString(dependency.type))}};
        if (!dependency.version.isEmpty())
            entry.insert("version", utf8(dependency.version));
        dependencies.push_back(std::move(entry));
    }

    // toml++ keeps table keys sorted, so the order here does not decide the order in the file. The
    // "x-corvanelauncher-" keys are read back by the same literal names in getIndexForMod();
    // change both together.
    toml::table document{
        {"name", utf8(mod.name)},
        {"filename", utf8(mod.filename)},
        {"side", utf8(ModPlatform::SideUtils::toString(mod.side))},
        {"x-corvanelauncher-loaders", std::move(loaders)},
        {"x-corvanelauncher-mc-versions", std::move(mcVersions)},
        {"x-corvanelauncher-release-type", utf8(mod.releaseType.toString())},
        {"x-corvanelauncher-version-number", utf8(mod.versionNumber)},
        {"x-corvanelauncher-dependencies", std::move(dependencies)},
        {"download",
         toml::table{
             {"mode", utf8(mod.mode)}, {"url", utf8(mod.url.toString())}, {"hash-format", utf8(mod.hashFormat)}, {"hash", utf8(mod.hash)}}},
        {"update", std::move(update)},
    };
    std::stringstream out;
    out << document << '\n';
    const QByteArray bytes = QString::fromStdString(out.str()).toUtf8();

    // The new file replaces the old one in one step; an earlier file under other letter case
    // goes only once the new one is committed.
    PSaveFile file(index_dir.absoluteFilePath(normalized_fname));
    if (!file.open(QIODevice::WriteOnly)) {
        qCritical() << "Could not open file" << normalized_fname << "error:" << file.errorString();
        return;
    }
    // The flush is checked on its own: the commit does not report a failed one.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
        qCritical() << "Could not write file" << normalized_fname << "error:" << file.errorString();
        file.cancelWriting();
        return;
    }
    // With "Sodium.pw.toml" on disk and "sodium.pw.toml" just written, the old spelling is
    // removed. Where the file system ignores case, both names are equal here and the delete is
    // skipped; otherwise it would remove the file just committed.
    if (real_fname != normalized_fname && !QFile::remove(index_dir.absoluteFilePath(real_fname)))
        qWarning() << "Failed to remove the old metadata file" << real_fname;
}

// Every failure returns a default-constructed Mod, never the half-filled one, so fields read
// before a missing section are dropped.
Mod getIndexForMod(const QDir& index_dir, QString slug)
{
    const QString normalized_fname = indexFileName(slug);
    if (!isBareFileName(normalized_fname)) {
        qWarning() << "Refusing to read metadata named" << normalized_fname << "outside" << index_dir.absolutePath();
        return {};
    }
    // A match is demanded here, so an absent file gives a null name and ends the read with nothing
    // parsed.
    const QString real_fname = getRealIndexName(index_dir, normalized_fname, true);
    if (real_fname.isEmpty())
        return {};

    toml::table table;
    try {
        // toml++ throws parse_error for a file it cannot open as well as for bad syntax, so both
        // end in the handler below.
        table = toml::parse_file(index_dir.absoluteFilePath(real_fname).toStdString());
    } catch (const toml::parse_error& error) {
        qWarning().noquote() << QStringLiteral("Could not open file %1!").arg(normalized_fname);
        qWarning().noquote() << "Reason:" << QString::fromUtf8(error.description().data(), qsizetype(error.description().size()));
        return {};
    }

    Mod mod;
    mod.slug = slug;
    mod.name = stringEntry(table, QStringLiteral("name"));
    mod.filename = stringEntry(table, QStringLiteral("filename"));
    // A missing or unknown side becomes UniversalSide.
    mod.side = ModPlatform::SideUtils::fromString(stringEntry(table, QStringLiteral("side")));

    // For the launcher's own keys, which may be absent: unlike stringEntry() it logs nothing, and
    // a value of another type gives a null text like a missing one.
    const auto textOf = [&table](const char* key) {
        const auto* text = table.get_as<std::string>(key);
        return text ? QString::fromStdString(text->get()) : QString();
    };
    mod.releaseType = ModPlatform::IndexedVersionType::fromString(textOf("x-corvanelauncher-release-type"));
    if (const auto* loaders = table.get_as<toml::array>("x-corvanelauncher-loaders")) {
        for (const toml::node& loader : *loaders) {
            // An unknown loader id adds no flag, so the others in the list still count.
            if (const auto* id = loader.as_string())
                mod.loaders |= ModPlatform::getModLoaderFromString(QString::fromStdString(id->get()));
        }
    }
    if (const auto* versions = table.get_as<toml::array>("x-corvanelauncher-mc-versions")) {
        for (const toml::node& version : *versions) {
            const auto* text = version.as_string();
            if (text && !text->get().empty())
                mod.mcVersions.append(QString::fromStdString(text->get()));
        }
        // Leaves a unique list in ascending version order, whatever order the file had.
        mod.mcVersions.removeDuplicates();
        std::sort(mod.mcVersions.begin(), mod.mcVersions.end(), sortMCVersions);
    }
    mod.versionNumber = textOf("x-corvanelauncher-version-number");

    const auto* download = table.get_as<toml::table>("download");
    // The download and update sections are required; the loader, version, release-type and
    // dependency keys are not.
    if (!download) {
        qCritical() << "No [download] section found on mod metadata!";
        return {};
    }
    mod.mode = stringEntry(*download, QStringLiteral("mode"));
    mod.url = QUrl(stringEntry(*download, QStringLiteral("url")));
    mod.hashFormat = stringEntry(*download, QStringLiteral("hash-format"));
    mod.hash = stringEntry(*download, QStringLiteral("hash"));

    const auto* update = table.get_as<toml::table>("update");
    if (!update) {
        qCritical() << "No [update] section found on mod metadata!";
        return {};
    }
    // CurseForge wins when a file carries both sections.
    if (const auto* curseforge = update->get_as<toml::table>("curseforge")) {
        mod.provider = ModPlatform::ResourceProvider::Flame;
        // A missing CurseForge id is stored as the integer 0, not as a null variant as for
        // Modrinth.
        mod.fileId = intEntry(*curseforge, QStringLiteral("file-id"));
        mod.projectId = intEntry(*curseforge, QStringLiteral("project-id"));
    } else if (const auto* modrinth = update->get_as<toml::table>("modrinth")) {
        mod.provider = ModPlatform::ResourceProvider::Modrinth;
        // A missing id stays a null variant: in Qt 6 one holding a null text is not null.
        const QString projectId = stringEntry(*modrinth, QStringLiteral("mod-id"));
        const QString fileId = stringEntry(*modrinth, QStringLiteral("version"));
        if (!projectId.isNull())
            mod.projectId = projectId;
        if (!fileId.isNull())
            mod.fileId = fileId;
    } else {
        qCritical() << "No mod provider on mod metadata!";
        return {};
    }

    if (const auto* dependencies = table.get_as<toml::array>("x-corvanelauncher-dependencies")) {
        for (const toml::node& node : *dependencies) {
            // An element that is not a table is skipped, but a table with missing keys still adds
            // a dependency, with an empty id or version and the type UNKNOWN.
            const auto* entry = node.as_table();
            if (!entry)
                continue;
            ModPlatform::Dependency dependency;
            const auto* addon = entry->get_as<std::string>("addonId");
            dependency.addonId = addon ? QString::fromStdString(addon->get()) : QString();
            if (const auto* version = entry->get_as<std::string>("version"))
                dependency.version = QString::fromStdString(version->get());
            const auto* type = entry->get_as<std::string>("type");
            dependency.type = ModPlatform::DependencyTypeUtils::fromString(type ? QString::fromStdString(type->get()) : QString());
            mod.dependencies.append(dependency);
        }
    }

    return mod;
}

void deleteModIndex(const QDir& index_dir, QString& mod_slug)
{
    const QString normalized_fname = indexFileName(mod_slug);
    if (!isBareFileName(normalized_fname)) {
        qWarning() << "Refusing to delete metadata named" << normalized_fname << "outside" << index_dir.absolutePath();
        return;
    }
    // No match is demanded, so an absent file comes back under the requested name and the
    // existence check below ends with a warning instead of a critical message.
    const QString real_fname = getRealIndexName(index_dir, normalized_fname, false);
    if (!index_dir.exists(real_fname)) {
        qWarning() << QStringLiteral("Tried to delete non-existent mod metadata for %1!").arg(mod_slug);
        return;
    }
    if (!QFile::remove(index_dir.absoluteFilePath(real_fname)))
        qWarning() << QStringLiteral("Failed to remove metadata for mod %1!").arg(mod_slug);
}

}  // namespace V1
}  // namespace Packwiz
