/*
 * Reads a mod's metadata and icon out of a jar, a folder or a litemod and stores them in the Mod.
 * process() picks a reader by resource type; the reader finds a descriptor, hands its bytes to the
 * parser for that format and passes the resulting ModDetails to setDetails(), so a false result
 * leaves the mod's details as they were. The parsers never touch a Mod: they return details by
 * value, blank or partly filled when the input is bad. Archives are looked up through the zip
 * directory first and through the general reader only when that does not open. loadIconFile()
 * works from the icon path found by the parse, so it has to run after process().
 */
#include "content/ModUtils.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <functional>
#include <optional>
#include <string_view>

#include <toml++/toml.h>

#include "FileSystem.h"
#include "Json.h"
#include "archive/ArchiveReader.h"
#include "archive/ZipCentralDirectory.h"
#include "content/Mod.h"
#include "content/QDCSS.h"
#include "content/WebAddress.h"
#include "settings/INIFile.h"

namespace ModUtils {

namespace {

// The text a mods.toml can carry in place of a real version. processZIP() compares against it to
// decide whether the jar's manifest has to supply the version.
const QString s_jarVersionPlaceholder = QStringLiteral("${file.jarVersion}");
const QString s_forgeForumUrl = QStringLiteral("https://forums.minecraftforge.net/");

// Names the type for the warning in process(); a value outside the listed ones also comes out as
// UNKNOWN.
const char* resourceTypeName(ResourceType type)
{
    switch (type) {
        case ResourceType::ZIPFILE:
            return "ZIPFILE";
        case ResourceType::SINGLEFILE:
            return "SINGLEFILE";
        case ResourceType::FOLDER:
            return "FOLDER";
        case ResourceType::LITEMOD:
            return "LITEMOD";
        case ResourceType::UNKNOWN:
            break;
    }
    return "UNKNOWN";
}

// ---- TOML ----

QString tomlString(const toml::node* node)
{
    // A missing key gives a null node and a wrong type gives no string, so callers can pass the
    // result of get() straight in; both cases end as a null QString.
    if (node) {
        if (const auto* text = node->as_string())
            return QString::fromStdString(text->get());
    }
    return {};
}

// Tells "missing or of another type" apart from "present but empty", which the result of
// tomlString() alone does not show to a caller testing for emptiness.
bool isTomlString(const toml::node* node)
{
    return node && node->is_string();
}

// The top-level string when there is one, else the mod table's; null when neither is a string.
QString topThenModString(const toml::table& top, const toml::table& mod, std::string_view key)
{
    // The test is on the type, not on the content: an empty top-level string still wins over the
    // mod table's value, while a top-level number or table is passed over.
    if (const toml::node* node = top.get(key); isTomlString(node))
        return tomlString(node);
    if (const toml::node* node = mod.get(key); isTomlString(node))
        return tomlString(node);
    return {};
}

// Ids that are no dependency on another mod: the loaders and the game itself. The default QString
// in the list equals any empty id, so an entry with an empty modId is dropped as well.
const QStringList& ignoreModIds()
{
    static const QStringList ids = {QString(), QStringLiteral("forge"), QStringLiteral("neoforge"), QStringLiteral("minecraft")};
    return ids;
}

// Appends the ids of the required entries to the list. Entries that are not tables, have no text
// modId or name an ignored id are passed over, so one malformed entry does not cost the others.
void readTomlDependencies(const toml::array& list, QStringList& dependencies)
{
    for (const toml::node& element : list) {
        const toml::table* dependency = element.as_table();
        if (!dependency)
            continue;
        const toml::node* modId = dependency->get("modId");
        if (!isTomlString(modId))
            continue;
        const QString id = tomlString(modId);
        if (ignoreModIds().contains(id))
            continue;

        // Two spellings are accepted. type = "required" settles it; with any other or no type, a
        // boolean mandatory decides. An entry with type = "optional" and no mandatory stays false
        // and is left out, as is an entry with neither key.
        bool required = false;
        if (const toml::node* type = dependency->get("type"); isTomlString(type) && tomlString(type) == QLatin1String("required"))
            required = true;
        else if (const toml::node* mandatory = dependency->get("mandatory"); mandatory && mandatory->is_boolean())
            required = mandatory->as_boolean()->get();
        if (required)
            dependencies.append(id);
    }
}

// Turns a mods.toml or neoforge.mods.toml into details. Syntax errors and a missing, empty or
// wrongly typed mods array give blank details; missing single fields just stay empty. Other
// exceptions pass through to ReadMCModTOML(), which catches them.
ModDetails readTomlDocument(const QByteArray& contents)
{
    toml::table document;
    try {
        document = toml::parse(std::string_view(contents.constData(), static_cast<size_t>(contents.size())));
    } catch (const toml::parse_error&) {
        return {};
    }

    const toml::array* mods = document.get_as<toml::array>("mods");
    if (!mods) {
        qWarning() << "Corrupted mods.toml? Couldn't find [[mods]] array!";
        return {};
    }
    if (mods->empty()) {
        qWarning() << "Corrupted mods.toml? [[mods]] didn't have an element at index 0!";
        return {};
    }
    // Several mods in one jar: only the first is listed.
    const toml::table* mod = mods->get(0)->as_table();
    // as_table() gives null when the first element is a plain value, as in mods = ["a"]; the
    // lookups below dereference this pointer.
    if (!mod) {
        qWarning() << "Corrupted mods.toml? [[mods]] was not a table!";
        return {};
    }

    ModDetails details;
    details.mod_id = tomlString(mod->get("modId"));
    details.version = tomlString(mod->get("version"));
    details.name = tomlString(mod->get("displayName"));
    details.description = tomlString(mod->get("description"));

    // The text is stored as one author even when it lists several: "Ann, Bob" becomes a single
    // entry. The emptiness check keeps a blank author out of the list.
    if (const QString authors = topThenModString(document, *mod, "authors"); !authors.isEmpty())
        details.authors.append(authors);
    details.homeurl = WebAddress::keepIfWeb(topThenModString(document, *mod, "displayURL"), true);
    details.issue_tracker = WebAddress::keepIfWeb(topThenModString(document, *mod, "issueTrackerURL"));
    if (const QString license = topThenModString(document, *mod, "license"); !license.isEmpty())
        details.licenses.append(ModLicense(license));
    details.icon_file = topThenModString(document, *mod, "logoFile");

    // A quoted key such as "dependencies.examplemod" is one top-level key, not this table.
    if (const toml::node* dependencies = document.get("dependencies")) {
        // Two layouts occur: [[dependencies]] is an array directly, [[dependencies.examplemod]] is
        // a table whose value under the mod id is the array.
        if (const toml::array* list = dependencies->as_array()) {
            readTomlDependencies(*list, details.dependencies);
        } else if (const toml::table* perMod = dependencies->as_table()) {
            const toml::node* entry = perMod->get(details.mod_id.toStdString());
            // With no table under this mod's own id, the first one in the dependencies table is
            // used instead. For a mod "alpha" whose file has only [[dependencies.beta]], the
            // entries of beta are read. An empty table leaves entry null, and nothing is added.
            if (!entry && !perMod->empty())
                entry = &perMod->cbegin()->second;
            if (const toml::array* list = entry ? entry->as_array() : nullptr)
                readTomlDependencies(*list, details.dependencies);
        }
    }
    return details;
}

// ---- JSON ----

// Fabric Loader reads strings holding raw control characters (line breaks in a description,
// say) that strict JSON refuses; such files are read after escaping them.
QByteArray escapeControlCharactersInStrings(const QByteArray& contents)
{
    // A small state machine over the bytes: inString says whether the position is between quotes,
    // afterBackslash whether the previous byte began an escape. Only control bytes inside strings
    // are rewritten; line breaks between tokens are legal JSON and stay as they are.
    QByteArray escaped;
    escaped.reserve(contents.size() + 16);
    bool inString = false;
    bool afterBackslash = false;
    for (const char c : contents) {
        const auto byte = static_cast<unsigned char>(c);
        if (inString) {
            // The byte after a backslash is copied without being interpreted. Otherwise the
            // escaped quote in "a\"b" would end the string early, and inside and outside would be
            // swapped for the rest of the file.
            if (afterBackslash) {
                afterBackslash = false;
            } else if (c == '\\') {
                afterBackslash = true;
            } else if (c == '"') {
                inString = false;
            } else if (byte < 0x20) {
                switch (c) {
                    case '\n':
                        escaped.append("\\n");
                        break;
                    case '\r':
                        escaped.append("\\r");
                        break;
                    case '\t':
                        escaped.append("\\t");
                        break;
                    default:
                        escaped.append(QByteArray("\\u00") + QByteArray::number(byte, 16).rightJustified(2, '0'));
                }
                // The escape has replaced the raw byte, so the append at the end of the loop must
                // not run for it.
                continue;
            }
        } else if (c == '"') {
            inString = true;
        }
        escaped.append(c);
    }
    return escaped;
}

// Parses strictly first and escapes only after a failure, so valid files are read as they stand.
// If the second attempt fails too, or the root is not an object, the result is an empty object and
// not an error; callers then see every key as missing.
QJsonObject lenientJsonObject(const QByteArray& contents)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(contents, &error);
    if (error.error != QJsonParseError::NoError)
        document = QJsonDocument::fromJson(escapeControlCharactersInStrings(contents));
    return document.object();
}

// A licence value of Fabric and Quilt: a text, an object, or an array of either.
void readLicenses(const QJsonValue& value, QList<ModLicense>& licenses)
{
    // Missing or non-text keys become empty strings, so an object with only an id still gives a
    // licence entry.
    const auto fromObject = [](const QJsonObject& object) {
        return ModLicense(object.value("name").toString(), object.value("id").toString(),
                          WebAddress::keepIfWeb(object.value("url").toString()), object.value("description").toString());
    };
    // Array elements that are neither text nor object are skipped, and a value of any other type
    // leaves the list unchanged.
    if (value.isArray()) {
        for (const QJsonValue element : value.toArray()) {
            if (element.isString())
                licenses.append(ModLicense(element.toString()));
            else if (element.isObject())
                licenses.append(fromObject(element.toObject()));
        }
    } else if (value.isString()) {
        licenses.append(ModLicense(value.toString()));
    } else if (value.isObject()) {
        licenses.append(fromObject(value.toObject()));
    }
}

// An icon value of Fabric and Quilt: a path, or an object from sizes ("128x128") to paths.
QString readIcon(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (!value.isObject())
        return {};

    const QJsonObject sizes = value.toObject();
    // Sizes are compared as numbers because the object orders its keys as text, where "128x128"
    // comes before "16x16" and "64x64" comes last. With those three keys largest ends at 128, and
    // the path under "128x128" is returned.
    int largest = 0;
    for (auto it = sizes.constBegin(); it != sizes.constEnd(); ++it) {
        const QString key = it.key();
        const int size = key.left(key.indexOf(QLatin1Char('x'))).toInt();
        largest = std::max(largest, size);
    }
    if (largest > 0)
        return sizes.value(QStringLiteral("%1x%1").arg(largest)).toString();
    // Reached when no key begins with a positive number before its x; any icon is then better than
    // none, so the first key's path is taken.
    if (!sizes.isEmpty())
        return sizes.constBegin().value().toString();
    return {};
}

// ---- mcmod.info ----

QString cutPrefix(QString text, QLatin1String prefix)
{
    // "mod_Foo" becomes "Foo", and text without the prefix is returned unchanged.
    // readMcModInfoList() applies it to the mod's own id and to its dependencies alike, so that
    // both sides can match.
    if (text.startsWith(prefix))
        text.remove(0, prefix.size());
    return text;
}

// A value that is not an array gives an empty list. Elements that are not text become empty
// strings, so the list keeps the length of the array.
QStringList readStringArray(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue element : value.toArray())
        list.append(element.toString());
    return list;
}

// Reads the first mod of an mcmod.info list, whether the list was the whole document or sat inside
// an object. An empty list or a first element that is not an object gives blank details.
ModDetails readMcModInfoList(const QJsonArray& list)
{
    if (list.isEmpty() || !list.first().isObject())
        return {};
    const QJsonObject mod = list.first().toObject();

    ModDetails details;
    details.mod_id = cutPrefix(mod.value("modid").toString(), QLatin1String("mod_"));
    const QString name = mod.value("name").toString();
    // The placeholder name is treated as no name at all, leaving details.name empty.
    if (name != QLatin1String("Example Mod"))
        details.name = name;
    details.version = mod.value("version").toString();
    details.homeurl = WebAddress::keepIfWeb(mod.value("url").toString().trimmed(), true);
    details.description = mod.value("description").toString();

    const QJsonValue authorList = mod.value("authorList");
    // authorList wins only when it is an array with something in it; an empty one falls through to
    // authors, which must itself be an array to be read.
    if (authorList.isArray() && !authorList.toArray().isEmpty())
        details.authors = readStringArray(authorList);
    else if (const QJsonValue authors = mod.value("authors"); authors.isArray())
        details.authors = readStringArray(authors);

    if (mod.contains("logoFile"))
        details.icon_file = mod.value("logoFile").toString();

    // The presence of requiredMods decides, not its content: when it is there but empty,
    // dependencies is not consulted. A value that is not an array yields no elements.
    const QJsonValue dependencies = mod.contains("requiredMods") ? mod.value("requiredMods") : mod.value("dependencies");
    for (const QJsonValue element : dependencies.toArray()) {
        QString dependency = element.toString();
        if (dependency == QLatin1String("mod_MinecraftForge") || dependency == QLatin1String("Forge"))
            continue;
        // "required-after:Name@[1.0,)"
        if (const qsizetype colon = dependency.indexOf(QLatin1Char(':')); colon >= 0)
            dependency = dependency.mid(colon + 1);
        // The part up to the colon is already gone here, so "required-after:Name@[1.0,)" has
        // become "Name@[1.0,)" and is now cut to "Name". An entry without either mark is kept
        // whole.
        if (const qsizetype at = dependency.indexOf(QLatin1Char('@')); at >= 0)
            dependency = dependency.left(at);
        details.dependencies.append(cutPrefix(dependency, QLatin1String("mod_")));
    }
    return details;
}

// ---- archive entries ----

QString readJarVersion(const QByteArray& manifest)
{
    // Finds the first manifest line with this prefix, in any letter case, and returns what follows
    // it: "Implementation-Version: 1.4.2" gives "1.4.2". The result is never empty, which lets
    // processZIP() use an empty jarVersion to mean that no manifest has been read yet.
    static const QByteArray prefix = QByteArrayLiteral("Implementation-Version: ");
    QString version;
    qsizetype start = 0;
    while (start <= manifest.size()) {
        qsizetype end = start;
        while (end < manifest.size() && manifest[end] != '\n' && manifest[end] != '\r')
            ++end;
        const qsizetype length = end - start;
        // The length check comes first so that the comparison stays within the current line and,
        // on the last line, within the buffer.
        if (length >= prefix.size() && qstrnicmp(manifest.constData() + start, prefix.constData(), prefix.size()) == 0) {
            version = QString::fromUtf8(manifest.constData() + start, length);
            version.remove(QLatin1String(prefix.constData()), Qt::CaseInsensitive);
            break;
        }
        // Takes a carriage return and line feed as one line end; a lone one of either also ends a
        // line.
        if (end < manifest.size() && manifest[end] == '\r' && end + 1 < manifest.size() && manifest[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    // Some manifests hold the description of a build property where its value belongs. Such text
    // is no version and is reported as NONE, like a missing or blank one.
    if (version.isEmpty() || version.contains(QLatin1String("task ':jar' property 'archiveVersion'")))
        return QStringLiteral("NONE");
    return version;
}

// Details for a jar that is the Forge loader itself. Identity and address are fixed; only the
// version comes from the file, as four numbers joined by dots: 14, 23, 5 and 2860 give
// "14.23.5.2860". An absent number counts as 0, and properties that fail to load leave the version
// empty.
ModDetails forgeLoaderDetails(const QByteArray& properties)
{
    ModDetails details;
    details.mod_id = QStringLiteral("Forge");
    details.name = QStringLiteral("Minecraft Forge");
    details.homeurl = s_forgeForumUrl;

    INIFile ini;
    if (ini.loadFile(properties)) {
        const QString zero = QStringLiteral("0");
        details.version =
            QStringList{
                ini.get(QStringLiteral("forge.major.number"), zero).toString(),
                ini.get(QStringLiteral("forge.minor.number"), zero).toString(),
                ini.get(QStringLiteral("forge.revision.number"), zero).toString(),
                ini.get(QStringLiteral("forge.build.number"), zero).toString(),
            }
                .join(QLatin1Char('.'));
    }
    return details;
}

// Builds details from a nilmod style sheet. The sheet holds no id that is read here, so the id
// comes from the entry's name: "example.nilmod.css" gives "example". A missing version shows as
// "?", while a missing name or description stays empty.
ModDetails nilModDetails(const QByteArray& styleSheet, const QString& styleSheetName)
{
    const QDCSS css(QString::fromUtf8(styleSheet));
    ModDetails details;
    details.name = css.get(QStringLiteral("@nilmod.name")).value_or(QString());
    details.description = css.get(QStringLiteral("@nilmod.description")).value_or(QString());
    if (const auto authors = css.get(QStringLiteral("@nilmod.authors")))
        details.authors.append(*authors);
    details.version = css.get(QStringLiteral("@nilmod.version")).value_or(QStringLiteral("?"));
    details.mod_id = QString(styleSheetName).remove(QLatin1String(".nilmod.css"));
    return details;
}

// ---- archives ----

// Reads an entry's whole data when called; an entry whose data is not asked for is skipped.
using EntryData = std::function<QByteArray()>;
using EntryVisitor = std::function<void(QByteArrayView name, const EntryData& data, bool& stop)>;

// Visits the entries in the order the archive stores them until the visitor stops. Zip files
// are looked up through their central directory, anything else (other archive formats, damaged
// or unusual zips) is walked with the general archive reader.
void walkArchive(const QString& path, const EntryVisitor& visit)
{
    // Shared by both ways of walking: the visitor sets it through its reference parameter, and the
    // value carries over from one entry to the next until the visitor changes it.
    bool stop = false;
    try {
        const ZipCentralDirectory zip(path);
        if (zip.isOpen()) {
            for (const ZipCentralDirectory::Entry& entry : zip.entries()) {
                // The data callback refers to zip and entry, so it can be called only during the
                // visit. An entry that cannot be read arrives as empty data and does not end the
                // walk.
                visit(
                    entry.name, [&zip, &entry] { return zip.read(entry).value_or(QByteArray()); }, stop);
                if (stop)
                    break;
            }
            // Without this return the general reader would walk the same archive again and the
            // visitor would see the entries twice.
            return;
        }

        ZVTZip::ArchiveReader reader(path);
        reader.parse([&](ZVTZip::ArchiveReader::File* file, bool& stopWalk) {
            const QByteArray name = file->filename().toUtf8();
            // Records whether the visitor asked for the data. This reader moves through the
            // archive in sequence, so an entry whose data was not consumed has to be skipped
            // explicitly before the next one.
            bool read = false;
            const EntryData data = [&] {
                read = true;
                return file->readAll();
            };
            visit(name, data, stop);
            if (!read)
                file->skip();
            stopWalk = stop;
            return true;
        });
    } catch (const std::exception& e) {
        // Exceptions end here, so whatever the visitor stored before the failure stays with the
        // caller.
        qWarning() << "Failed to read archive" << path << ":" << e.what();
    }
}

// The whole data of the entry with exactly that name; none when there is no such entry or the
// archive cannot be read.
std::optional<QByteArray> readArchiveEntry(const QString& path, const QString& entryName)
{
    {
        // The inner block ends the zip object's life before the general reader opens the same
        // path. Once the zip has opened its answer is final: an entry it does not list is reported
        // as absent without a second search.
        const ZipCentralDirectory zip(path);
        if (zip.isOpen()) {
            const ZipCentralDirectory::Entry* entry = zip.find(entryName.toUtf8());
            if (!entry)
                return std::nullopt;
            return zip.read(*entry);
        }
    }
    try {
        ZVTZip::ArchiveReader reader(path);
        if (auto file = reader.goToFile(entryName))
            return file->readAll();
    } catch (const std::exception& e) {
        qWarning() << "Failed to read archive" << path << ":" << e.what();
    }
    return std::nullopt;
}

}  // namespace

// Entry point of a parse: returns whether details were found and set. Only jars, folders and
// litemods have a reader; single files and unknown types are logged and give false. The level is
// handed on, but none of the three readers uses it.
bool process(Mod& mod, ProcessingLevel level)
{
    switch (mod.type()) {
        case ResourceType::ZIPFILE:
            return processZIP(mod, level);
        case ResourceType::FOLDER:
            return processFolder(mod, level);
        case ResourceType::LITEMOD:
            return processLitemod(mod, level);
        default:
            qWarning() << "Invalid type" << resourceTypeName(mod.type()) << "for mod parse task!";
            return false;
    }
}

// Finds a jar's descriptor in one pass. Storage order decides: the first Forge, Fabric, Quilt or
// mcmod.info descriptor normally ends the walk. Two cases need a pair of entries in either order:
// a mods.toml with the version placeholder plus the manifest, and the nil mappings plus a style
// sheet. The variables here remember the first half of a pair until the second turns up.
bool processZIP(Mod& mod, ProcessingLevel)
{
    ModDetails details;
    bool found = false;
    bool tomlRead = false;
    QString jarVersion;
    bool nilMarkerSeen = false;
    QByteArray nilStyleSheet;
    QString nilStyleSheetName;

    // The walk goes as far as the first entry that fixes the details; whether it reached the end
    // does not matter: an archive that cannot be opened finds nothing, and one that breaks off
    // later keeps what was read before.
    walkArchive(mod.fileinfo().filePath(), [&](QByteArrayView name, const EntryData& data, bool& stop) {
        if (name == "META-INF/mods.toml" || name == "META-INF/neoforge.mods.toml") {
            details = ReadMCModTOML(data());
            found = true;
            // The manifest was stored before the toml. With jarVersion "1.4.2" the placeholder is
            // replaced at once, and the walk stops below.
            if (details.version == s_jarVersionPlaceholder && !jarVersion.isEmpty())
                details.version = jarVersion;
            tomlRead = true;
            // Still the placeholder: a manifest later in the archive may supply the version.
            stop = details.version != s_jarVersionPlaceholder;
        } else if (name == "META-INF/MANIFEST.MF") {
            jarVersion = readJarVersion(data());
            // Getting here after a toml means its version was still the placeholder, as any other
            // version would have stopped the walk. Before a toml the version is only kept for
            // later. If no manifest follows at all, the placeholder remains as the version.
            if (tomlRead) {
                details.version = jarVersion;
                stop = true;
            }
        } else if (name == "mcmod.info") {
            details = ReadMCModInfo(data());
            found = true;
            stop = true;
        } else if (name == "quilt.mod.json") {
            details = ReadQuiltModInfo(data());
            found = true;
            stop = true;
        } else if (name == "fabric.mod.json") {
            details = ReadFabricModInfo(data());
            found = true;
            stop = true;
        } else if (name == "forgeversion.properties") {
            details = forgeLoaderDetails(data());
            found = true;
            stop = true;
        } else if (name == "META-INF/nil/mappings.json") {
            // The mappings only mark the jar as a nil mod; the details are in the style sheet. The
            // walk goes on until both have been seen.
            nilMarkerSeen = true;
            stop = !nilStyleSheetName.isEmpty();
        } else if (name.endsWith(".nilmod.css") && name != "nilloader.nilmod.css") {
            // Data and name are copied because both are handed over for this visit only, while the
            // marker may come later. If several style sheets precede the marker, the last one is
            // kept. The loader's own sheet does not count as a mod's.
            nilStyleSheet = data();
            nilStyleSheetName = QString::fromUtf8(name);
            stop = nilMarkerSeen;
        }
    });

    // Done after the walk since the two entries come in either order. The marker takes precedence
    // over details read from another descriptor on the way.
    if (nilMarkerSeen) {
        details = nilModDetails(nilStyleSheet, nilStyleSheetName);
        found = true;
    }
    // found records that a descriptor was present, not that it parsed: a broken one still sets
    // blank details and returns true, while a jar without any leaves the mod untouched.
    if (!found)
        return false;
    mod.setDetails(details);
    return true;
}

// An unpacked mod is recognised only by an mcmod.info directly in its folder. A missing,
// unopenable or empty file gives false and leaves the mod as it was.
bool processFolder(Mod& mod, ProcessingLevel)
{
    const QFileInfo info(FS::PathCombine(mod.fileinfo().filePath(), QStringLiteral("mcmod.info")));
    if (!info.isFile())
        return false;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray contents = file.readAll();
    if (contents.isEmpty())
        return false;
    mod.setDetails(ReadMCModInfo(contents));
    return true;
}

// Reads litemod.json, which is the only descriptor of this type. False means the entry could not
// be had; data that is not a JSON object still returns true, with blank details.
bool processLitemod(Mod& mod, ProcessingLevel)
{
    const std::optional<QByteArray> contents = readArchiveEntry(mod.fileinfo().filePath(), QStringLiteral("litemod.json"));
    if (!contents)
        return false;

    const QJsonObject object = QJsonDocument::fromJson(*contents).object();
    ModDetails details;
    details.mod_id = object.value("name").toString();
    details.name = details.mod_id;
    // The revision stands in only when the version key is absent; a version that is present but
    // empty is kept.
    details.version = object.contains("version") ? object.value("version").toString() : object.value("revision").toString();
    details.mcversion = object.value("mcversion").toString();
    if (const QString author = object.value("author").toString(); !author.isEmpty())
        details.authors.append(author);
    details.description = object.value("description").toString();
    details.homeurl = WebAddress::keepIfWeb(object.value("url").toString());
    mod.setDetails(details);
    return true;
}

// Keeps any standard exception from the TOML reader away from the caller, so one bad file costs
// only its own details.
ModDetails ReadMCModTOML(const QByteArray& contents)
{
    try {
        return readTomlDocument(contents);
    } catch (const std::exception& e) {
        qWarning() << "Failed to read mods.toml:" << e.what();
        return {};
    }
}

// Accepts both shapes of mcmod.info: a bare array of mods, or an object with a format version and
// the array under modlist or modList. Anything else gives blank details.
ModDetails ReadMCModInfo(const QByteArray& contents)
{
    try {
        const QJsonDocument document = QJsonDocument::fromJson(contents);
        if (document.isArray())
            return readMcModInfoList(document.array());
        if (!document.isObject())
            return {};

        const QJsonObject object = document.object();
        const QJsonValue versionValue = object.contains("modinfoversion") ? object.value("modinfoversion") : object.value("modListVersion");
        // The version may be a number or text. The number 2 is taken directly; "2" is no JSON
        // number, so toInt() gives -1 and the text is parsed instead. Text that does not parse, or
        // a missing key, becomes 0.
        int version = versionValue.toInt(-1);
        if (version < 0) {
            bool ok = false;
            version = versionValue.toString().toInt(&ok, 10);
            if (!ok)
                version = 0;
        }
        // An unexpected version is only logged together with the contents; the list is still read.
        if (version != 2) {
            qWarning()
                << QStringLiteral("The value of 'modListVersion' is \"%1\" (expected \"2\")! The file may be corrupted.").arg(version);
            qWarning() << "The contents of 'mcmod.info' are as follows:";
            qWarning() << contents;
        }

        const QJsonValue list = object.contains("modlist") ? object.value("modlist") : object.value("modList");
        if (!list.isArray())
            return {};
        return readMcModInfoList(list.toArray());
    } catch (const std::exception& e) {
        qWarning() << "Failed to read mcmod.info:" << e.what();
        return {};
    }
}

// Reads a fabric.mod.json. The details are declared outside the try block, so fields set before an
// exception are still returned.
ModDetails ReadFabricModInfo(const QByteArray& contents)
{
    ModDetails details;
    try {
        const QJsonObject object = lenientJsonObject(contents);
        const int schemaVersion = object.value("schemaVersion").toInt(0);

        details.mod_id = object.value("id").toString();
        details.version = object.value("version").toString();
        // The fallback depends on the key being absent; the id has to be read first for it to
        // work.
        details.name = object.contains("name") ? object.value("name").toString() : details.mod_id;
        details.description = object.value("description").toString();

        // A file without a numeric schemaVersion counts as 0 and gives only id, version, name and
        // description; the keys below are read from version 1 on.
        if (schemaVersion > 0) {
            // An author is either plain text or an object with a name, and both may be mixed in
            // one array.
            for (const QJsonValue author : object.value("authors").toArray()) {
                if (author.isObject())
                    details.authors.append(author.toObject().value("name").toString());
                else
                    details.authors.append(author.toString());
            }

            const QJsonObject contact = object.value("contact").toObject();
            if (contact.contains("homepage"))
                details.homeurl = WebAddress::keepIfWeb(contact.value("homepage").toString());
            if (contact.contains("issues"))
                details.issue_tracker = WebAddress::keepIfWeb(contact.value("issues").toString());

            readLicenses(object.value("license"), details.licenses);
            details.icon_file = readIcon(object.value("icon"));

            const QJsonObject depends = object.value("depends").toObject();
            for (auto it = depends.constBegin(); it != depends.constEnd(); ++it) {
                const QString id = it.key();
                // The loader, the game and all ids beginning with "fabric-" are left out:
                // "fabric-api-base" is dropped, "fabric" alone is kept. Only the keys matter here;
                // the version ranges in the values are not read.
                if (id == QLatin1String("fabricloader") || id == QLatin1String("minecraft") || id.startsWith(QLatin1String("fabric-")))
                    continue;
                details.dependencies.append(id);
            }
        }
    } catch (const std::exception& e) {
        qWarning() << "Unable to parse mod info:" << e.what();
    }
    return details;
}

// Reads a quilt.mod.json of schema version 1; other versions give blank details. Id and version
// are mandatory: a missing one throws, and the handlers below log it and return what was filled in
// so far. With an id but no version, for example, only the id is set.
ModDetails ReadQuiltModInfo(const QByteArray& contents)
{
    ModDetails details;
    try {
        const QJsonObject object = Json::requireObject(QJsonDocument::fromJson(contents), QStringLiteral("quilt.mod.json"));
        if (object.value("schema_version").toInt(0) != 1)
            return {};

        const QJsonObject loader = Json::requireIsType<QJsonObject>(object.value("quilt_loader"), QStringLiteral("Quilt mod info"));
        const QJsonObject metadata = loader.value("metadata").toObject();

        details.mod_id = Json::requireIsType<QString>(loader.value("id"), QStringLiteral("Mod ID"));
        details.version = Json::requireIsType<QString>(loader.value("version"), QStringLiteral("Mod version"));
        const QJsonValue name = metadata.value("name");
        details.name = name.isString() ? name.toString() : details.mod_id;
        details.description = metadata.value("description").toString();

        const QJsonObject contributors = metadata.value("contributors").toObject();
        // The contributors object maps names to roles; the names are the keys, which come out in
        // sorted order and not in that of the file.
        details.authors = contributors.keys();

        const QJsonObject contact = metadata.value("contact").toObject();
        if (contact.contains("homepage"))
            details.homeurl = WebAddress::keepIfWeb(Json::requireIsType<QString>(contact.value("homepage"), QStringLiteral("Value")));
        if (contact.contains("issues"))
            details.issue_tracker = WebAddress::keepIfWeb(Json::requireIsType<QString>(contact.value("issues"), QStringLiteral("Value")));

        readLicenses(metadata.value("license"), details.licenses);
        details.icon_file = readIcon(metadata.value("icon"));

        // A dependency is a plain id or an object. Objects marked optional are skipped, and other
        // element types are ignored.
        for (const QJsonValue element : loader.value("depends").toArray()) {
            QString id;
            if (element.isString()) {
                id = element.toString();
            } else if (element.isObject()) {
                const QJsonObject dependency = element.toObject();
                if (dependency.value("optional").toBool(false))
                    continue;
                id = dependency.value("id").toString();
            } else {
                continue;
            }
            if (id == QLatin1String("minecraft") || id.startsWith(QLatin1String("quilt_")))
                continue;
            details.dependencies.append(id);
        }
    } catch (const Exception& e) {
        qWarning().noquote() << "Unable to parse mod info:" << e.cause();
    } catch (const std::exception& e) {
        qWarning() << "Unable to parse mod info:" << e.what();
    }
    return details;
}

// Decodes the image and gives it to the mod. The format is detected from the data itself. The
// caller's pixmap is optional and is written only on success.
bool processIconPNG(const Mod& mod, QByteArray&& raw_data, QPixmap* pixmap)
{
    const QImage image = QImage::fromData(raw_data);
    if (image.isNull()) {
        qWarning() << "Failed to parse mod logo:" << mod.details().icon_file << "from" << mod.name();
        return false;
    }
    QPixmap icon = mod.setIcon(image);
    if (pixmap)
        *pixmap = std::move(icon);
    return true;
}

// Loads the icon named by the parsed details from the mod's folder or jar. Each failure is logged
// and returns false, leaving the caller's pixmap unchanged.
bool loadIconFile(const Mod& mod, QPixmap* pixmap)
{
    // Logs the reason and returns false, so that each failing branch can end in a single return
    // statement.
    const auto refuse = [&mod](const QString& reason) {
        qWarning() << "Mod at" << mod.fileinfo().filePath() << "does not have a valid icon:" << reason;
        return false;
    };

    const QString iconFile = mod.details().icon_file;
    if (iconFile.isEmpty()) {
        qWarning() << "No Iconfile set, be sure to parse the mod first";
        return false;
    }

    switch (mod.type()) {
        case ResourceType::FOLDER: {
            // The path comes from the mod: it must name a file inside the mod's folder, also
            // after following links.
            const QString folder = mod.fileinfo().filePath();
            const QString path = FS::PathCombineSafe(folder, iconFile);
            const QFileInfo info(path);
            const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
            // The slash after the folder matters: without it "/mods/foo" would also match a file
            // in "/mods/foobar". An empty canonical folder is ruled out first, since the prefix
            // would then be a bare "/" that every absolute Unix path begins with.
            if (path.isEmpty() || !info.isFile() || canonicalFolder.isEmpty() ||
                !info.canonicalFilePath().startsWith(canonicalFolder + QLatin1Char('/')))
                return refuse("file '" + (path.isEmpty() ? iconFile : path) + "' does not exists or is not a file");
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return refuse("failed to open file " + path + " " + file.errorString());
            QByteArray data = file.readAll();
            file.close();
            if (!processIconPNG(mod, std::move(data), pixmap))
                return refuse(QStringLiteral("invalid png image"));
            return true;
        }
        case ResourceType::ZIPFILE: {
            // The icon path has to equal the entry's name in the archive.
            std::optional<QByteArray> data = readArchiveEntry(mod.fileinfo().filePath(), iconFile);
            if (!data)
                return refuse("Failed to set '" + iconFile + "' as current file in zip archive");
            if (!processIconPNG(mod, std::move(*data), pixmap))
                return refuse(QStringLiteral("invalid png image"));
            return true;
        }
        case ResourceType::LITEMOD:
            return refuse(QStringLiteral("litemods do not have icons"));
        default:
            return refuse(QStringLiteral("Invalid type for mod, can not load icon."));
    }
}

}  // namespace ModUtils
