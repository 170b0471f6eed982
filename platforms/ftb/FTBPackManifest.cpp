/*
 * Turns the JSON of a pack document or of a version manifest into records. loadModpack and
 * readVersionManifest are the two ways in; both read key by key through the small require and
 * optional helpers and pass nested arrays to loadList with a reader for the element type. A
 * required key that is missing or mistyped throws out of the whole read, from whatever depth,
 * while an optional number falls back to 0. No call depends on an earlier one.
 */
#include "FTBPackManifest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

#include "Json.h"

namespace FTB {

namespace {

QString quoted(const QString& key)
{
    return QLatin1Char('\'') + key + QLatin1Char('\'');
}

// Times are whole seconds since 1970; they are read as 64-bit so that they never wrap.
qint64 requireTime(const QJsonObject& obj, const QString& key)
{
    const auto it = obj.constFind(key);
    if (it == obj.constEnd())
        throw Json::JsonException(quoted(key) + QStringLiteral("s parent does not contain ") + quoted(key));
    // Qt reports a JSON number as a double, so a time sent as text is refused here.
    if (!it->isDouble())
        throw Json::JsonException(quoted(key) + QStringLiteral(" is not a double"));
    const double number = it->toDouble();
    // A fraction is refused rather than cut off: 1600000000.5 differs from its truncated value and
    // throws, 1600000000 passes.
    if (std::trunc(number) != number)
        throw Json::JsonException(quoted(key) + QStringLiteral(" is not an integer"));
    return Json::saturatedInteger<qint64>(number);
}

// Never throws for a bad value: a missing key gives an undefined value, which is no double, and so
// yields 0 just as text, null or a fraction does.
qint64 optionalTime(const QJsonObject& obj, const QString& key)
{
    const QJsonValue value = obj.value(key);
    if (!value.isDouble() || std::trunc(value.toDouble()) != value.toDouble())
        return 0;
    return Json::saturatedInteger<qint64>(value.toDouble());
}

// Missing, mistyped, fractional and out-of-range numbers all become 0, so a caller cannot tell
// them from a 0 that was sent.
int optionalInt(const QJsonObject& obj, const QString& key)
{
    const QJsonValue value = obj.value(key);
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // The range is tested before the cast because converting a double that int cannot hold is
    // undefined behaviour: 3000000000 is whole, but exceeds 2147483647 and gives 0.
    if (std::trunc(number) != number || number > std::numeric_limits<int>::max() || number < std::numeric_limits<int>::min())
        return 0;
    return int(number);
}

int requireInt(const QJsonObject& obj, const QString& key)
{
    return Json::requireIsType<int>(obj, key);
}

QString requireString(const QJsonObject& obj, const QString& key)
{
    return Json::requireIsType<QString>(obj, key);
}

bool requireBool(const QJsonObject& obj, const QString& key)
{
    return Json::requireIsType<bool>(obj, key);
}

// Each element of the required array key read into a fresh record.
template <typename T, typename Reader>
void loadList(QList<T>& list, const QJsonObject& obj, const QString& key, Reader reader)
{
    list.clear();
    const QJsonArray array = Json::requireIsType<QJsonArray>(obj, key);
    for (const QJsonValue& value : array) {
        // An element that is no object, or that its reader refuses, throws out of the loop and so
        // ends the read of the whole document, not just of this element.
        const QJsonObject element = Json::requireIsType<QJsonObject>(value, QStringLiteral("Value"));
        // Made anew in each round, so that no field carries over from the element before.
        T record;
        reader(record, element);
        list.append(record);
    }
}

// Shared by the entries of a pack's version list and by the full version manifest.
void loadSpecs(Specs& s, const QJsonObject& obj)
{
    s.id = requireInt(obj, QStringLiteral("id"));
    s.minimum = requireInt(obj, QStringLiteral("minimum"));
    s.recommended = requireInt(obj, QStringLiteral("recommended"));
}

void loadArt(Art& a, const QJsonObject& obj)
{
    a.id = requireInt(obj, QStringLiteral("id"));
    a.url = requireString(obj, QStringLiteral("url"));
    a.type = requireString(obj, QStringLiteral("type"));
    a.width = requireInt(obj, QStringLiteral("width"));
    a.height = requireInt(obj, QStringLiteral("height"));
    a.compressed = requireBool(obj, QStringLiteral("compressed"));
    a.sha1 = requireString(obj, QStringLiteral("sha1"));
    // The one key of an art entry that may be missing or unusable without losing the pack.
    a.size = optionalInt(obj, QStringLiteral("size"));
    a.updated = requireTime(obj, QStringLiteral("updated"));
}

void loadAuthor(Author& a, const QJsonObject& obj)
{
    a.id = requireInt(obj, QStringLiteral("id"));
    a.name = requireString(obj, QStringLiteral("name"));
    a.type = requireString(obj, QStringLiteral("type"));
    a.website = requireString(obj, QStringLiteral("website"));
    a.updated = requireTime(obj, QStringLiteral("updated"));
}

// The short form found in a pack's version list; targets and files are read only by
// readVersionManifest.
void loadVersionInfo(VersionInfo& v, const QJsonObject& obj)
{
    v.id = requireInt(obj, QStringLiteral("id"));
    v.name = requireString(obj, QStringLiteral("name"));
    v.type = requireString(obj, QStringLiteral("type"));
    v.updated = requireTime(obj, QStringLiteral("updated"));
    loadSpecs(v.specs, Json::requireIsType<QJsonObject>(obj, QStringLiteral("specs")));
}

void loadTag(Tag& t, const QJsonObject& obj)
{
    t.id = requireInt(obj, QStringLiteral("id"));
    t.name = requireString(obj, QStringLiteral("name"));
}

void loadTarget(VersionTarget& t, const QJsonObject& obj)
{
    t.id = requireInt(obj, QStringLiteral("id"));
    t.name = requireString(obj, QStringLiteral("name"));
    t.type = requireString(obj, QStringLiteral("type"));
    t.version = requireString(obj, QStringLiteral("version"));
    t.updated = requireTime(obj, QStringLiteral("updated"));
}

void loadVersionFile(VersionFile& f, const QJsonObject& obj)
{
    f.id = requireInt(obj, QStringLiteral("id"));
    f.type = requireString(obj, QStringLiteral("type"));
    f.path = requireString(obj, QStringLiteral("path"));
    f.name = requireString(obj, QStringLiteral("name"));
    f.version = requireString(obj, QStringLiteral("version"));
    // Read leniently, as a file may be named by its CurseForge ids instead of an address.
    f.url = Json::optionalString(obj, QStringLiteral("url"));
    f.sha1 = requireString(obj, QStringLiteral("sha1"));
    f.size = optionalInt(obj, QStringLiteral("size"));
    f.clientOnly = requireBool(obj, QStringLiteral("clientonly"));
    f.serverOnly = requireBool(obj, QStringLiteral("serveronly"));
    f.optional = requireBool(obj, QStringLiteral("optional"));
    f.updated = requireTime(obj, QStringLiteral("updated"));
    // A missing key or a value that is no object gives an empty object here, so a file without
    // this block ends with both ids at 0 instead of throwing.
    const QJsonObject curseforge = obj.value(QStringLiteral("curseforge")).toObject();
    f.curseforgeProjectId = optionalInt(curseforge, QStringLiteral("project"));
    f.curseforgeFileId = optionalInt(curseforge, QStringLiteral("file"));
}

}  // namespace

void loadModpack(Modpack& pack, QJsonObject& obj)
{
    // Read aside: a caller never sees a record that was only partly read.
    Modpack m;
    // Static, so that the pattern is built once and not for each pack.
    static const QRegularExpression notAlphanumeric(QStringLiteral("[^A-Za-z0-9]"));
    m.id = requireInt(obj, QStringLiteral("id"));
    m.name = requireString(obj, QStringLiteral("name"));
    // remove() edits in place, so it works on a copy and m.name stays whole. "Sky Pack 2!" becomes
    // "skypack2.png"; names that differ only in case, spaces or signs share one logo name.
    m.logoFileName = QString(m.name).remove(notAlphanumeric).toLower() + QStringLiteral(".png");
    m.synopsis = requireString(obj, QStringLiteral("synopsis"));
    m.description = requireString(obj, QStringLiteral("description"));
    m.type = requireString(obj, QStringLiteral("type"));
    m.featured = requireBool(obj, QStringLiteral("featured"));
    m.installs = requireInt(obj, QStringLiteral("installs"));
    m.plays = requireInt(obj, QStringLiteral("plays"));
    m.updated = requireTime(obj, QStringLiteral("updated"));
    // A pack without this time is kept with 0, whereas a missing "updated" throws.
    m.refreshed = optionalTime(obj, QStringLiteral("refreshed"));
    // The array itself is required: an empty one is accepted and gives no elements, a missing one
    // throws.
    loadList(m.art, obj, QStringLiteral("art"), loadArt);
    loadList(m.authors, obj, QStringLiteral("authors"), loadAuthor);
    loadList(m.versions, obj, QStringLiteral("versions"), loadVersionInfo);
    loadList(m.tags, obj, QStringLiteral("tags"), loadTag);
    // Must stay after the last read that can throw, so that the caller's pack keeps its former
    // content on failure.
    pack = std::move(m);
}

// Works as loadModpack does: version is replaced in one step at the end, or left as it was when a
// read throws.
void readVersionManifest(Version& version, QJsonObject& obj)
{
    Version v;
    v.id = requireInt(obj, QStringLiteral("id"));
    v.parent = requireInt(obj, QStringLiteral("parent"));
    v.name = requireString(obj, QStringLiteral("name"));
    v.type = requireString(obj, QStringLiteral("type"));
    v.installs = requireInt(obj, QStringLiteral("installs"));
    v.plays = requireInt(obj, QStringLiteral("plays"));
    v.updated = requireTime(obj, QStringLiteral("updated"));
    v.refreshed = optionalTime(obj, QStringLiteral("refreshed"));
    loadSpecs(v.specs, Json::requireIsType<QJsonObject>(obj, QStringLiteral("specs")));
    loadList(v.targets, obj, QStringLiteral("targets"), loadTarget);
    loadList(v.files, obj, QStringLiteral("files"), loadVersionFile);
    version = std::move(v);
}

}  // namespace FTB
