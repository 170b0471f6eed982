/*
 * Turns the JSON object of one pack version into a PackVersion record. loadVersion works through
 * the document section by section and hands mods, keeps and deletes to the helpers above it.
 * Required keys go through Json::requireIsType, whose exception ends the whole read, while
 * optional ones go through text and flag, which fall back to a default. Type and download words
 * become enum values, with the word itself kept beside them in a raw field. Lists are appended to
 * and absent sections leave their fields alone, so the record passed in has to be a fresh one.
 */
#include "ATLPackManifest.h"

#include <QJsonArray>

#include "Json.h"

namespace ATLauncher {

namespace {

// The label for array elements, which have no key of their own to be named by.
const QString kValue = QStringLiteral("Value");

// Searches the table for an exact, case-sensitive match: "mods" gives Mods, but "Mods" gives
// Unknown. An unlisted word does not throw, so a pack that uses one still loads. The table is
// static and built on the first call.
ModType parseModType(const QString& text)
{
    static const QList<QPair<QString, ModType>> table = {
        {QStringLiteral("root"), ModType::Root},
        {QStringLiteral("forge"), ModType::Forge},
        {QStringLiteral("jar"), ModType::Jar},
        {QStringLiteral("mods"), ModType::Mods},
        {QStringLiteral("flan"), ModType::Flan},
        {QStringLiteral("dependency"), ModType::Dependency},
        // A spelling that published packs use.
        {QStringLiteral("depandency"), ModType::Dependency},
        {QStringLiteral("ic2lib"), ModType::Ic2Lib},
        {QStringLiteral("denlib"), ModType::DenLib},
        {QStringLiteral("coremods"), ModType::Coremods},
        {QStringLiteral("mcpc"), ModType::MCPC},
        {QStringLiteral("plugins"), ModType::Plugins},
        {QStringLiteral("extract"), ModType::Extract},
        {QStringLiteral("decomp"), ModType::Decomp},
        {QStringLiteral("texturepack"), ModType::TexturePack},
        {QStringLiteral("resourcepack"), ModType::ResourcePack},
        {QStringLiteral("shaderpack"), ModType::ShaderPack},
        {QStringLiteral("texturepackextract"), ModType::TexturePackExtract},
        {QStringLiteral("resourcepackextract"), ModType::ResourcePackExtract},
        {QStringLiteral("millenaire"), ModType::Millenaire},
    };
    for (const auto& [name, type] : table) {
        if (name == text)
            return type;
    }
    return ModType::Unknown;
}

// Matches exactly, as parseModType does; an empty or unlisted word gives Unknown instead of ending
// the read.
DownloadType parseDownloadType(const QString& text)
{
    if (text == QLatin1String("server"))
        return DownloadType::Server;
    if (text == QLatin1String("browser"))
        return DownloadType::Browser;
    if (text == QLatin1String("direct"))
        return DownloadType::Direct;
    return DownloadType::Unknown;
}

// Reads an optional string. A missing key, a null and a value of another type all give an empty
// string, so the number 5 becomes "" and not "5", and callers cannot tell absent from empty.
QString text(const QJsonObject& obj, const QString& key)
{
    return obj.value(key).toString();
}

// Only a JSON boolean counts: the string "true" and the number 1 both read as false, like a
// missing key.
bool flag(const QJsonObject& obj, const QString& key)
{
    return obj.value(key).toBool(false);
}

// Writes through two string references because VersionKeep and VersionDelete are unrelated types
// that merely share these fields.
void loadVersionKeep(QString& base, QString& target, const QJsonObject& obj)
{
    base = Json::requireIsType<QString>(obj, QStringLiteral("base"));
    target = Json::requireIsType<QString>(obj, QStringLiteral("target"));
}

// Entry must be default-constructible and have the string members base and target. A missing key
// leaves the list untouched, but a key that is present with anything other than an array throws,
// null included.
template <typename Entry>
void loadEntries(QList<Entry>& into, const QJsonObject& obj, const QString& key)
{
    if (!obj.contains(key))
        return;
    const QJsonArray entries = Json::requireIsType<QJsonArray>(obj, key);
    for (const QJsonValue& value : entries) {
        const QJsonObject entryObject = Json::requireIsType<QJsonObject>(value, kValue);
        Entry entry;
        loadVersionKeep(entry.base, entry.target, entryObject);
        // Reached only when both strings were read, so a bad entry never enters the list, though
        // the ones before it stay.
        into.append(entry);
    }
}

void loadVersionKeeps(VersionKeeps& keeps, const QJsonObject& obj)
{
    loadEntries(keeps.files, obj, QStringLiteral("files"));
    loadEntries(keeps.folders, obj, QStringLiteral("folders"));
}

void loadVersionDeletes(VersionDeletes& deletes, const QJsonObject& obj)
{
    loadEntries(deletes.files, obj, QStringLiteral("files"));
    loadEntries(deletes.folders, obj, QStringLiteral("folders"));
}

// Expects a newly constructed mod, since the optional groups write nothing when their key is
// absent and depends is appended to.
void loadVersionMod(VersionMod& mod, const QJsonObject& obj)
{
    mod.name = Json::requireIsType<QString>(obj, QStringLiteral("name"));
    mod.version = Json::requireIsType<QString>(obj, QStringLiteral("version"));
    mod.url = Json::requireIsType<QString>(obj, QStringLiteral("url"));
    mod.file = Json::requireIsType<QString>(obj, QStringLiteral("file"));
    // Optional here, unlike a library's md5; empty means the pack gave no digest.
    mod.md5 = text(obj, QStringLiteral("md5"));

    mod.downloadRaw = Json::requireIsType<QString>(obj, QStringLiteral("download"));
    mod.download = parseDownloadType(mod.downloadRaw);

    mod.typeRaw = Json::requireIsType<QString>(obj, QStringLiteral("type"));
    mod.type = parseModType(mod.typeRaw);
    // Packs list Forge itself as a jar mod; it is installed as the loader instead.
    if (mod.name == QLatin1String("Minecraft Forge") && mod.type == ModType::Jar) {
        // The word and the enum change together so that they keep agreeing. Both conditions must
        // hold: a mod of this name with type "mods" stays Mods.
        mod.typeRaw = QStringLiteral("forge");
        mod.type = ModType::Forge;
    }

    if (obj.contains(QStringLiteral("extractTo"))) {
        mod.extractToRaw = Json::requireIsType<QString>(obj, QStringLiteral("extractTo"));
        // Uses the same table as the mod's own type, so "root" gives Root here too.
        mod.extractTo = parseModType(mod.extractToRaw);
        // The sequence "%s%" marks a path separator, so "a%s%b" becomes "a/b". A missing
        // extractFolder stays empty.
        mod.extractFolder = text(obj, QStringLiteral("extractFolder")).replace(QStringLiteral("%s%"), QStringLiteral("/"));
    }

    if (obj.contains(QStringLiteral("decompType"))) {
        mod.decompTypeRaw = Json::requireIsType<QString>(obj, QStringLiteral("decompType"));
        mod.decompType = parseModType(mod.decompTypeRaw);
        // Required as soon as decompType is present, whereas extractFolder above may be left out.
        mod.decompFile = Json::requireIsType<QString>(obj, QStringLiteral("decompFile"));
    }

    mod.description = text(obj, QStringLiteral("description"));
    mod.optional = flag(obj, QStringLiteral("optional"));
    mod.recommended = flag(obj, QStringLiteral("recommended"));
    mod.selected = flag(obj, QStringLiteral("selected"));
    mod.hidden = flag(obj, QStringLiteral("hidden"));
    mod.library = flag(obj, QStringLiteral("library"));
    mod.group = text(obj, QStringLiteral("group"));
    if (obj.contains(QStringLiteral("depends"))) {
        const QJsonArray depends = Json::requireIsType<QJsonArray>(obj, QStringLiteral("depends"));
        for (const QJsonValue& value : depends)
            mod.depends.append(Json::requireIsType<QString>(value, kValue));
    }
    mod.colour = text(obj, QStringLiteral("colour"));
    mod.warning = text(obj, QStringLiteral("warning"));
    mod.client = flag(obj, QStringLiteral("client"));
    // Derived, so it must follow the reading of both flags: hidden false with library true still
    // gives true.
    mod.effectivelyHidden = mod.hidden || mod.library;
}

// Lenient about the container and strict about its contents: a missing or non-object value adds
// nothing, while one non-string value inside it throws.
void loadTextMap(QMap<QString, QString>& into, const QJsonObject& obj, const QString& key, const QString& subject)
{
    const QJsonObject map = obj.value(key).toObject();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        into.insert(it.key(), Json::requireIsType<QString>(it.value(), subject));
}

}  // namespace

void loadVersion(PackVersion& v, const QJsonObject& obj)
{
    v.version = Json::requireIsType<QString>(obj, QStringLiteral("version"));
    v.minecraft = Json::requireIsType<QString>(obj, QStringLiteral("minecraft"));
    v.noConfigs = flag(obj, QStringLiteral("noConfigs"));

    if (obj.contains(QStringLiteral("mainClass"))) {
        // Once present it must be an object, but either string inside may be missing and then
        // stays empty.
        const QJsonObject main = Json::requireIsType<QJsonObject>(obj, QStringLiteral("mainClass"));
        v.mainClass.mainClass = text(main, QStringLiteral("mainClass"));
        v.mainClass.depends = text(main, QStringLiteral("depends"));
    }

    if (obj.contains(QStringLiteral("extraArguments"))) {
        const QJsonObject arguments = Json::requireIsType<QJsonObject>(obj, QStringLiteral("extraArguments"));
        v.extraArguments.arguments = text(arguments, QStringLiteral("arguments"));
        v.extraArguments.depends = text(arguments, QStringLiteral("depends"));
    }

    if (obj.contains(QStringLiteral("loader"))) {
        const QJsonObject loader = Json::requireIsType<QJsonObject>(obj, QStringLiteral("loader"));
        v.loader.type = Json::requireIsType<QString>(loader, QStringLiteral("type"));
        v.loader.choose = flag(loader, QStringLiteral("choose"));
        // Required with every loader, even one whose type has no version read below.
        const QJsonObject metadata = Json::requireIsType<QJsonObject>(loader, QStringLiteral("metadata"));
        v.loader.latest = flag(metadata, QStringLiteral("latest"));
        v.loader.recommended = flag(metadata, QStringLiteral("recommended"));
        // The key that holds the version depends on the type: "version" for forge and neoforge,
        // "loader" for fabric. Other types leave it empty without failing.
        if (v.loader.type == QLatin1String("forge") || v.loader.type == QLatin1String("neoforge"))
            v.loader.version = text(metadata, QStringLiteral("version"));
        else if (v.loader.type == QLatin1String("fabric"))
            v.loader.version = text(metadata, QStringLiteral("loader"));
    }

    if (obj.contains(QStringLiteral("libraries"))) {
        const QJsonArray libraries = Json::requireIsType<QJsonArray>(obj, QStringLiteral("libraries"));
        for (const QJsonValue& value : libraries) {
            const QJsonObject libraryObject = Json::requireIsType<QJsonObject>(value, kValue);
            VersionLibrary library;
            library.url = Json::requireIsType<QString>(libraryObject, QStringLiteral("url"));
            library.file = Json::requireIsType<QString>(libraryObject, QStringLiteral("file"));
            // The key must exist, but an empty string passes.
            library.md5 = Json::requireIsType<QString>(libraryObject, QStringLiteral("md5"));
            library.downloadRaw = Json::requireIsType<QString>(libraryObject, QStringLiteral("download"));
            library.download = parseDownloadType(library.downloadRaw);
            library.server = text(libraryObject, QStringLiteral("server"));
            v.libraries.append(library);
        }
    }

    if (obj.contains(QStringLiteral("mods"))) {
        const QJsonArray mods = Json::requireIsType<QJsonArray>(obj, QStringLiteral("mods"));
        for (const QJsonValue& value : mods) {
            const QJsonObject modObject = Json::requireIsType<QJsonObject>(value, kValue);
            VersionMod mod;
            loadVersionMod(mod, modObject);
            v.mods.append(mod);
        }
    }

    if (obj.contains(QStringLiteral("configs"))) {
        // Read whatever noConfigs says; without this section filesize stays 0 and sha1 empty.
        const QJsonObject configs = Json::requireIsType<QJsonObject>(obj, QStringLiteral("configs"));
        v.configs.filesize = Json::requireIsType<int>(configs, QStringLiteral("filesize"));
        v.configs.sha1 = Json::requireIsType<QString>(configs, QStringLiteral("sha1"));
    }

    loadTextMap(v.colours, obj, QStringLiteral("colours"), QStringLiteral("colour"));
    loadTextMap(v.warnings, obj, QStringLiteral("warnings"), QStringLiteral("warning"));

    // A missing or mistyped section becomes an empty object, which gives two empty messages, so
    // this part cannot throw.
    const QJsonObject messages = obj.value(QStringLiteral("messages")).toObject();
    v.messages.install = text(messages, QStringLiteral("install"));
    v.messages.update = text(messages, QStringLiteral("update"));

    // "keeps": 5 counts as an empty section, but "keeps": {"files": 5} throws, because only the
    // outer object is optional in type. The same holds for deletes.
    loadVersionKeeps(v.keeps, obj.value(QStringLiteral("keeps")).toObject());
    loadVersionDeletes(v.deletes, obj.value(QStringLiteral("deletes")).toObject());
}

}  // namespace ATLauncher
