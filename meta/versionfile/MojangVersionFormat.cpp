/*
 * Translates between the vendor's version JSON and the launcher's version and library objects, in
 * both directions. The typed readers throw on a wrong type and so end the read, while a broken
 * library name or a launcher version that is too high is recorded as a problem and reading goes
 * on. A download description has one reader and one writer, shared by the version's downloads, its
 * asset index and the libraries' files. Unset dates, an unset launcher version and an empty
 * downloads map are left out on writing, so a file read and saved again does not gain keys for
 * them.
 */
#include "MojangVersionFormat.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>

#include "BuildConfig.h"
#include "Json.h"

namespace MojangVersionFormat {

namespace {

const QString kValue = QStringLiteral("Value");

// Builds a rule without throwing: an action other than the two known words leaves the default
// action, and an 'os' that is no object or has no text name leaves the rule without a system
// condition.
Rule ruleFromJson(const QJsonObject& obj)
{
    Rule rule;
    const QString action = obj.value(QStringLiteral("action")).toString();
    if (action == QLatin1String("allow"))
        rule.action = Rule::Action::Allow;
    else if (action == QLatin1String("disallow"))
        rule.action = Rule::Action::Disallow;
    const QJsonValue os = obj.value(QStringLiteral("os"));
    if (os.isObject()) {
        const QJsonObject osObj = os.toObject();
        const QJsonValue name = osObj.value(QStringLiteral("name"));
        if (name.isString())
            rule.os = Rule::OS{name.toString(), osObj.value(QStringLiteral("version")).toString()};
    }
    return rule;
}

QJsonObject ruleToJson(const Rule& rule)
{
    QJsonObject out;
    if (rule.action == Rule::Action::Allow)
        out.insert(QStringLiteral("action"), QStringLiteral("allow"));
    else if (rule.action == Rule::Action::Disallow)
        out.insert(QStringLiteral("action"), QStringLiteral("disallow"));
    if (rule.os) {
        QJsonObject os;
        os.insert(QStringLiteral("name"), rule.os->name);
        Json::writeString(os, QStringLiteral("version"), rule.os->version);
        out.insert(QStringLiteral("os"), os);
    }
    return out;
}

// A missing or non-text date gives a null date-time instead of an exception, and
// writeVersionProperties then leaves the key out. The ISO format keeps the offset found in the
// text, which timeToS3Time writes back.
QDateTime timeFromS3Time(const QJsonObject& in, const QString& key)
{
    return QDateTime::fromString(in.value(key).toString(), Qt::ISODate);
}

}  // namespace

namespace Bits {

// Takes a base pointer so that an asset index, which derives from it, can be filled too. When a
// required key throws, the fields read before it are already set.
void readDownloadInfo(MojangDownloadInfo* out, const QJsonObject& obj)
{
    readString(obj, QStringLiteral("path"), out->path);
    out->sha1 = Json::requireIsType<QString>(obj, QStringLiteral("sha1"));
    out->url = Json::requireIsType<QString>(obj, QStringLiteral("url"));
    out->size = Json::requireIsType<int>(obj, QStringLiteral("size"));
}

}  // namespace Bits

MojangDownloadInfo::Ptr downloadInfoFromJson(const QJsonObject& obj)
{
    auto info = std::make_shared<MojangDownloadInfo>();
    Bits::readDownloadInfo(info.get(), obj);
    return info;
}

// The pointer must not be null, as it is dereferenced at once. An asset index may be passed too,
// but only the four common fields are written; the caller adds the rest.
QJsonObject downloadInfoToJson(const MojangDownloadInfo::Ptr& info)
{
    QJsonObject out;
    // Null stands for an absent key, so it stays absent; an empty path is not null and is written.
    if (!info->path.isNull())
        out.insert(QStringLiteral("path"), info->path);
    out.insert(QStringLiteral("sha1"), info->sha1);
    out.insert(QStringLiteral("size"), info->size);
    out.insert(QStringLiteral("url"), info->url);
    return out;
}

QString timeToS3Time(const QDateTime& time)
{
    QString text = time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    // The offset is in seconds and its sign is written apart from the digits: -12600 gives 210
    // minutes, then 210 / 60 = 3 and 210 % 60 = 30, so "-03:30". Taking the sign from the hours
    // would lose it for -1800, which is "-00:30". UTC comes out as "+00:00".
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    text += offset < 0 ? QLatin1Char('-') : QLatin1Char('+');
    text += QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return text;
}

// Expects a newly made object, because the Java majors are appended to the list and do not replace
// it. An exception leaves the object partly filled.
void readVersionProperties(const QJsonObject& in, VersionFile* out)
{
    readString(in, QStringLiteral("id"), out->minecraftVersion);
    readString(in, QStringLiteral("mainClass"), out->mainClass);
    readString(in, QStringLiteral("minecraftArguments"), out->minecraftArguments);
    readString(in, QStringLiteral("type"), out->type);
    readString(in, QStringLiteral("assets"), out->assets);

    // Needs 'assets' read first, because without an 'assetIndex' object the index is built from
    // that id.
    if (in.contains(QStringLiteral("assetIndex"))) {
        const QJsonObject indexObj = Json::requireIsType<QJsonObject>(in.value(QStringLiteral("assetIndex")), kValue);
        auto assetIndex = std::make_shared<MojangAssetIndexInfo>();
        Bits::readDownloadInfo(assetIndex.get(), indexObj);
        assetIndex->totalSize = Json::requireIsType<int>(indexObj, QStringLiteral("totalSize"));
        assetIndex->id = Json::requireIsType<QString>(indexObj, QStringLiteral("id"));
        out->assetIndex = assetIndex;
    } else if (!out->assets.isNull()) {
        out->assetIndex = std::make_shared<MojangAssetIndexInfo>(out->assets);
    }

    out->releaseTime = timeFromS3Time(in, QStringLiteral("releaseTime"));
    out->updateTime = timeFromS3Time(in, QStringLiteral("time"));

    if (in.contains(QStringLiteral("minimumLauncherVersion"))) {
        out->minimumLauncherVersion = Json::requireIsType<int>(in, QStringLiteral("minimumLauncherVersion"));
        if (out->minimumLauncherVersion > CURRENT_MINIMUM_LAUNCHER_VERSION) {
            // arg replaces the lowest-numbered marker left, so the calls follow the numbers and
            // not the sentence: %1 is the file's value, %2 the supported 18, %3 the launcher's
            // name. A file asking for 18 gets no warning, 19 does.
            out->addProblem(ProblemSeverity::Warning,
                            QCoreApplication::translate("MojangVersionFormat",
                                                        "The 'minimumLauncherVersion' value of this version (%1) is higher than "
                                                        "supported by %3 (%2). It might not work properly!")
                                .arg(out->minimumLauncherVersion)
                                .arg(CURRENT_MINIMUM_LAUNCHER_VERSION)
                                .arg(BuildConfig.displayName));
        }
    }

    if (in.contains(QStringLiteral("compatibleJavaMajors"))) {
        const QJsonArray majors = Json::requireIsType<QJsonArray>(in.value(QStringLiteral("compatibleJavaMajors")), kValue);
        for (const QJsonValue& major : majors)
            out->compatibleJavaMajors.append(Json::requireIsType<int>(major, kValue));
    }
    readString(in, QStringLiteral("compatibleJavaName"), out->compatibleJavaName);

    if (in.contains(QStringLiteral("downloads"))) {
        const QJsonObject downloads = Json::requireIsType<QJsonObject>(in.value(QStringLiteral("downloads")), kValue);
        for (auto it = downloads.constBegin(); it != downloads.constEnd(); ++it)
            out->downloads.insert(it.key(), downloadInfoFromJson(Json::requireIsType<QJsonObject>(it.value(), kValue)));
    }
}

void writeVersionProperties(const VersionFile* in, QJsonObject& out)
{
    Json::writeString(out, QStringLiteral("id"), in->minecraftVersion);
    Json::writeString(out, QStringLiteral("mainClass"), in->mainClass);
    Json::writeString(out, QStringLiteral("minecraftArguments"), in->minecraftArguments);
    Json::writeString(out, QStringLiteral("type"), in->type);
    if (!in->releaseTime.isNull())
        out.insert(QStringLiteral("releaseTime"), timeToS3Time(in->releaseTime));
    if (!in->updateTime.isNull())
        out.insert(QStringLiteral("time"), timeToS3Time(in->updateTime));
    if (in->minimumLauncherVersion != -1)
        out.insert(QStringLiteral("minimumLauncherVersion"), in->minimumLauncherVersion);
    Json::writeString(out, QStringLiteral("assets"), in->assets);
    // A made-up index is skipped without loss: the 'assets' id written above is enough for the
    // reader to build it again.
    if (in->assetIndex && in->assetIndex->known) {
        QJsonObject indexObj = downloadInfoToJson(in->assetIndex);
        indexObj.insert(QStringLiteral("totalSize"), in->assetIndex->totalSize);
        indexObj.insert(QStringLiteral("id"), in->assetIndex->id);
        out.insert(QStringLiteral("assetIndex"), indexObj);
    }
    if (!in->downloads.isEmpty()) {
        QJsonObject downloads;
        for (auto it = in->downloads.constBegin(); it != in->downloads.constEnd(); ++it)
            downloads.insert(it.key(), downloadInfoToJson(it.value()));
        out.insert(QStringLiteral("downloads"), downloads);
    }
    if (!in->compatibleJavaMajors.isEmpty()) {
        QJsonArray majors;
        for (int major : in->compatibleJavaMajors)
            majors.append(major);
        out.insert(QStringLiteral("compatibleJavaMajors"), majors);
    }
    Json::writeString(out, QStringLiteral("compatibleJavaName"), in->compatibleJavaName);
}

// A missing 'name' throws, whereas a malformed one records an error and still returns the library,
// so a returned library is not proof of a usable one. Problems go to the container passed in, not
// to the library.
Library::Ptr libraryFromJson(ProblemContainer& problems, const QJsonObject& libObj, const QString& filename)
{
    auto out = std::make_shared<Library>();
    if (!libObj.contains(QStringLiteral("name")))
        throw Json::JsonException(filename + QStringLiteral("contains a library that doesn't have a 'name' field"));

    const QString nameText = libObj.value(QStringLiteral("name")).toString();
    out->setRawName(GradleSpecifier(nameText));
    if (!out->rawName().isValid()) {
        problems.addProblem(
            ProblemSeverity::Error,
            QCoreApplication::translate("MojangVersionFormat", "Library %1 name is broken and cannot be processed.").arg(nameText));
    }

    QString repositoryUrl;
    readString(libObj, QStringLiteral("url"), repositoryUrl);
    out->setRepositoryURL(repositoryUrl);

    // The key's presence sets the flag, apart from the list, so an empty 'exclude' array still
    // turns exclusion on.
    if (libObj.contains(QStringLiteral("extract"))) {
        out->setApplyExcludes(true);
        const QJsonObject extractObj = Json::requireIsType<QJsonObject>(libObj.value(QStringLiteral("extract")), kValue);
        QStringList excludes;
        for (const QJsonValue& exclude : Json::requireIsType<QJsonArray>(extractObj, QStringLiteral("exclude")))
            excludes.append(Json::requireIsType<QString>(exclude, kValue));
        out->setExtractExcludes(excludes);
    }

    if (libObj.contains(QStringLiteral("natives"))) {
        const QJsonObject nativesObj = Json::requireIsType<QJsonObject>(libObj.value(QStringLiteral("natives")), kValue);
        QMap<QString, QString> natives;
        for (auto it = nativesObj.constBegin(); it != nativesObj.constEnd(); ++it) {
            if (!it.value().isString()) {
                qWarning() << filename << "contains an invalid native (skipping)";
                continue;
            }
            natives.insert(it.key(), it.value().toString());
        }
        out->setNativeClassifiers(natives);
    }

    // As with the excludes, the flag follows the key, so an empty array gives a library that has
    // rules applied but holds none. The rules keep their order from the file.
    if (libObj.contains(QStringLiteral("rules"))) {
        out->setApplyRules(true);
        QList<Rule> rules;
        for (const QJsonValue& rule : Json::requireIsType<QJsonArray>(libObj.value(QStringLiteral("rules")), kValue))
            rules.append(ruleFromJson(Json::requireIsType<QJsonObject>(rule, kValue)));
        out->setRules(rules);
    }

    // An empty 'downloads' object still attaches an info, with a null artifact and no classifiers;
    // a library without the key gets none.
    if (libObj.contains(QStringLiteral("downloads"))) {
        const QJsonObject downloadsObj = Json::requireIsType<QJsonObject>(libObj.value(QStringLiteral("downloads")), kValue);
        auto info = std::make_shared<MojangLibraryDownloadInfo>();
        if (downloadsObj.contains(QStringLiteral("artifact")))
            info->artifact = downloadInfoFromJson(Json::requireIsType<QJsonObject>(downloadsObj.value(QStringLiteral("artifact")), kValue));
        if (downloadsObj.contains(QStringLiteral("classifiers"))) {
            const QJsonObject classifiers = Json::requireIsType<QJsonObject>(downloadsObj.value(QStringLiteral("classifiers")), kValue);
            for (auto it = classifiers.constBegin(); it != classifiers.constEnd(); ++it)
                info->classifiers.insert(it.key(), downloadInfoFromJson(Json::requireIsType<QJsonObject>(it.value(), kValue)));
        }
        out->setMojangDownloadInfo(info);
    }
    return out;
}

// Writes the vendor's keys only; OneSixVersionFormat::libraryToJson adds the launcher's own to the
// same object.
void writeLibraryProperties(const Library& library, QJsonObject& out)
{
    out.insert(QStringLiteral("name"), library.rawName().serialize());
    Json::writeString(out, QStringLiteral("url"), library.repositoryURL());
    if (library.isNative()) {
        QJsonObject natives;
        // The begin and end iterators come from separate calls, so nativeClassifiers() has to
        // return a reference to one map; returning a copy would leave them pointing into different
        // ones.
        for (auto it = library.nativeClassifiers().constBegin(); it != library.nativeClassifiers().constEnd(); ++it)
            natives.insert(it.key(), it.value());
        out.insert(QStringLiteral("natives"), natives);
        if (!library.extractExcludes().isEmpty()) {
            QJsonObject extract;
            extract.insert(QStringLiteral("exclude"), QJsonArray::fromStringList(library.extractExcludes()));
            out.insert(QStringLiteral("extract"), extract);
        }
    }
    if (!library.rules().isEmpty()) {
        QJsonArray rules;
        for (const Rule& rule : library.rules())
            rules.append(ruleToJson(rule));
        out.insert(QStringLiteral("rules"), rules);
    }
    if (const auto downloads = library.vendorDownloads()) {
        QJsonObject downloadsObj;
        // The artifact is null when the file listed classifiers alone, and downloadInfoToJson
        // cannot take null.
        if (downloads->artifact)
            downloadsObj.insert(QStringLiteral("artifact"), downloadInfoToJson(downloads->artifact));
        if (!downloads->classifiers.isEmpty()) {
            QJsonObject classifiers;
            for (auto it = downloads->classifiers.constBegin(); it != downloads->classifiers.constEnd(); ++it)
                classifiers.insert(it.key(), downloadInfoToJson(it.value()));
            downloadsObj.insert(QStringLiteral("classifiers"), classifiers);
        }
        out.insert(QStringLiteral("downloads"), downloadsObj);
    }
}

}  // namespace MojangVersionFormat
