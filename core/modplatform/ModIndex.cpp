/*
 * Works on the values the mod platforms send: it builds version labels, compares project and file
 * ids, and decides which file names and folders are usable. sameId() and idKey() both rest on
 * idNumber(), so a change to what counts as a number changes both together, as a hash lookup by
 * key and its check need. storedFileName() adds stricter refusals in front of safeFileName().
 */
#include "modplatform/ModIndex.h"
#include "modplatform/ModIdKey.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <cmath>
#include <optional>

#include "FileSystem.h"
#include "Json.h"

namespace ModPlatform {

namespace {

// Known by name from the start, so that model data and queued signals can carry them.
const int s_metaTypesRegistered = [] {
    qRegisterMetaType<IndexedPack::Ptr>();
    qRegisterMetaType<IndexedVersion>();
    qRegisterMetaType<QList<Category>>();
    return 0;
}();

}  // namespace

// The name "Foo", number "2.1" and game versions "1.20" and "1.20.1" with an unknown release type
// give "Foo for 1.20 — 2.1". All parts go into one arg() call, so a "%1" inside a name is not
// replaced.
QString IndexedVersion::getVersionDisplayString() const
{
    const QString releasePart =
        releaseType == IndexedVersionType::Unknown ? QString() : QStringLiteral(" [%1]").arg(releaseType.toString());
    const QString numberPart = name.contains(versionNumber) ? QString() : versionNumber;

    QString gameVersionPart;
    for (const QString& gameVersion : gameVersions) {
        if (name.contains(gameVersion)) {
            // An earlier game version may already have filled the part; one named later in the
            // list still removes it.
            gameVersionPart.clear();
            break;
        }
        if (gameVersionPart.isEmpty())
            gameVersionPart = QCoreApplication::translate("ModPlatform", " for %1").arg(gameVersion);
    }
    return QStringLiteral("%1%2 — %3%4").arg(name, gameVersionPart, numberPart, releasePart);
}

QList<OverrideDep> getOverrideDeps()
{
    return {
        {QStringLiteral("634179"), QStringLiteral("306612"), QStringLiteral("API"), ResourceProvider::Flame},
        {QStringLiteral("720410"), QStringLiteral("308769"), QStringLiteral("KotlinLibraries"), ResourceProvider::Flame},
        {QStringLiteral("qvIfYCYJ"), QStringLiteral("P7dR8mSH"), QStringLiteral("API"), ResourceProvider::Modrinth},
        {QStringLiteral("lwVhp9o5"), QStringLiteral("Ha28R6CL"), QStringLiteral("KotlinLibraries"), ResourceProvider::Modrinth},
    };
}

namespace {

// The id as a whole number when it is one (a number, or a text of decimal digits).
std::optional<qlonglong> idNumber(const QVariant& id)
{
    switch (id.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return id.toLongLong();
        case QMetaType::Double: {
            // The comparison is negated so that NaN, for which it is false, is turned away as
            // well.
            const double value = id.toDouble();
            // Checked before any conversion: a number beyond the 64-bit range has no whole value here.
            if (!(std::abs(value) < 9.2e18) || std::trunc(value) != value)
                return std::nullopt;
            return Json::saturatedInteger<qlonglong>(value);
        }
        case QMetaType::QString: {
            const QString text = id.toString();
            // Only ASCII digits count, since isDigit() also accepts those of other scripts. "-5"
            // stays a text, while "007" reads as 7.
            if (text.isEmpty() || !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
                return std::nullopt;
            // Stays false for digits beyond the 64-bit range, such as twenty nines; such an id is
            // compared as text.
            bool ok = false;
            const qlonglong value = text.toLongLong(&ok);
            return ok ? std::optional<qlonglong>(value) : std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

// Two texts are compared as they stand, so "007" and "7" differ although the number 7 matches
// both. A null id matches nothing, not even another null.
bool sameId(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid() || a.isNull() || b.isNull())
        return false;
    const bool textA = a.typeId() == QMetaType::QString;
    const bool textB = b.typeId() == QMetaType::QString;
    if (textA && textB)
        return a.toString() == b.toString();
    const auto numberA = idNumber(a);
    const auto numberB = idNumber(b);
    if (numberA && numberB)
        return *numberA == *numberB;
    // A text or a whole number on one side has found no match by now; only two values of other
    // kinds, such as 1.5 and 1.5, go on to be compared as text.
    if (textA || textB || numberA || numberB)
        return false;
    return a.toString() == b.toString();
}

// The texts "007" and "7" and the number 7 all give "#7", which is why a hit still needs sameId().
// The prefixes keep the text "#7", whose key is "=#7", apart from the number.
QString idKey(const QVariant& id)
{
    if (!id.isValid() || id.isNull())
        return {};
    if (const auto number = idNumber(id))
        return QStringLiteral("#") + QString::number(*number);
    return QStringLiteral("=") + id.toString();
}

QString safeFileName(const QString& platformFileName)
{
    QString cleaned = FS::RemoveInvalidFilenameChars(platformFileName, QLatin1Char('-'));
    // "!" is harmless in a file name, and packs use it as a load-order prefix.
    for (qsizetype i = 0; i < cleaned.size(); ++i) {
        if (platformFileName.at(i) == QLatin1Char('!'))
            cleaned[i] = QLatin1Char('!');
    }
    // "." and ".." would name the folder itself or its parent instead of a file.
    if (cleaned.isEmpty() || cleaned == QLatin1String(".") || cleaned == QLatin1String(".."))
        return {};
    return cleaned;
}

// Separators are refused before the cleaning, which would otherwise turn "a/b.jar" into the
// different name "a-b.jar".
QString storedFileName(const QString& platformFileName)
{
    const QString& name = platformFileName;
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)))
        return {};
    return safeFileName(name);
}

// The path is cleaned first, so "mods/../config" is judged as "config". "mods/sub" and
// "saves/World/datapacks" are listed, "saves/World" is not.
bool isListedFolder(const QString& folder)
{
    static const QStringList listed = {QStringLiteral("mods"),          QStringLiteral("coremods"),     QStringLiteral("nilmods"),
                                       QStringLiteral("resourcepacks"), QStringLiteral("texturepacks"), QStringLiteral("shaderpacks"),
                                       QStringLiteral("datapacks")};
    const QStringList parts = QDir::cleanPath(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    if (listed.contains(parts.first()))
        return true;
    return parts.size() >= 3 && parts.at(0) == QLatin1String("saves") && parts.at(2) == QLatin1String("datapacks");
}

// "saves" and "saves/World" qualify; "saves/World/datapacks" has three parts and is left to
// isListedFolder().
bool leadsToListedFolder(const QString& path)
{
    const QString cleaned = QDir::cleanPath(path);
    if (cleaned.isEmpty() || cleaned == QLatin1String("."))
        return true;
    const QStringList parts = cleaned.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.size() <= 2 && parts.first() == QLatin1String("saves");
}

}  // namespace ModPlatform
