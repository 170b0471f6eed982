/*
 * Reads and writes the launcher's component files: the vendor's keys go through
 * MojangVersionFormat, and this code adds the launcher's own around them. versionFileFromJson
 * first turns away documents it cannot treat as a component, then fills one new object from the
 * top down; later steps use earlier ones, as the main jar needs the game version and the
 * downloads. Many lesser faults are gathered as problems on that object rather than thrown.
 * Several older spellings of keys are accepted on reading, while versionFileToJson writes the
 * current ones, so a save converts them.
 */
#include "OneSixVersionFormat.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUuid>

#include "Json.h"
#include "JsonFormat.h"
#include "MojangVersionFormat.h"

namespace OneSixVersionFormat {

namespace {

const QString kValue = QStringLiteral("Value");

// The lookup uses the unfilled text, so callers put in values with arg after translation, not
// before.
QString tr(const char* text)
{
    return QCoreApplication::translate("OneSixVersionFormat", text);
}

// Matches the whole text as groups of letters, digits, hyphens and underscores joined by single
// dots: "net.minecraft" passes, while an empty text, ".net", "a..b" and "a/b" fail. The pattern is
// built once, on the first call.
const QRegularExpression& validUidPattern()
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9-_]+(?:\\.[a-zA-Z0-9-_]+)*")));
    return pattern;
}

// Callers test for the key first; an absent one is not an array and would throw.
QStringList readStringArray(const QJsonObject& root, const QString& key)
{
    QStringList result;
    for (const QJsonValue& element : Json::requireIsType<QJsonArray>(root.value(key), kValue))
        result.append(Json::requireIsType<QString>(element, kValue));
    return result;
}

// Appends in file order without clearing, which lets two keys fill one list. The call goes to this
// namespace's libraryFromJson, so the launcher's extra keys are read as well.
void readLibraryList(ProblemContainer& problems,
                     const QJsonObject& root,
                     const QString& key,
                     const QString& filename,
                     QList<Library::Ptr>& to)
{
    for (const QJsonValue& element : Json::requireIsType<QJsonArray>(root.value(key), kValue))
        to.append(libraryFromJson(problems, Json::requireIsType<QJsonObject>(element, kValue), filename));
}

// Saving writes such a mod under 'jarMods' with the coordinate made here, so from then on it is
// read as an ordinary library and keeps that coordinate.
Library::Ptr legacyJarModFromJson(const QJsonObject& libObj, const QString& filename, const QString& componentName)
{
    if (!libObj.contains(QStringLiteral("name")))
        throw Json::JsonException(filename + QStringLiteral("contains a jarmod that doesn't have a 'name' field"));
    // Old files name jar mods by file only; each read gets a coordinate of its own.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto out = std::make_shared<Library>(QStringLiteral("org.quorvik.jarmods:") + id + QStringLiteral(":1"));
    out->setFilename(libObj.value(QStringLiteral("name")).toString());
    out->setHint(QStringLiteral("local"));
    const QString originalName = libObj.value(QStringLiteral("originalName")).toString();
    // Falls back to the component's name without its suffix: "Foo (jar mod)" becomes "Foo". remove
    // edits in place, hence the copy of the const argument.
    if (!originalName.isEmpty())
        out->setDisplayName(originalName);
    else
        out->setDisplayName(QString(componentName).remove(QStringLiteral(" (jar mod)")));
    return out;
}

QJsonArray libraryListToJson(const QList<Library::Ptr>& libraries)
{
    QJsonArray array;
    for (const auto& library : libraries)
        array.append(libraryToJson(library.get()));
    return array;
}

}  // namespace

Library::Ptr libraryFromJson(ProblemContainer& problems, const QJsonObject& libObj, const QString& filename)
{
    Library::Ptr out = MojangVersionFormat::libraryFromJson(problems, libObj, filename);
    // Each launcher key starts from the library's present value, so that setting it back keeps
    // that value when the key is absent.
    QString hint = out->hint();
    readString(libObj, QStringLiteral("ZVT-hint"), hint);
    out->setHint(hint);
    QString absoluteUrl = out->absoluteUrl();
    // Two spellings share one variable and the current one is read last, so it wins when both are
    // there; libraryToJson writes only that one.
    readString(libObj, QStringLiteral("ZVT-absulute_url"), absoluteUrl);
    readString(libObj, QStringLiteral("ZVT-absoluteUrl"), absoluteUrl);
    out->setAbsoluteUrl(absoluteUrl);
    QString fileName = out->fileName();
    readString(libObj, QStringLiteral("ZVT-filename"), fileName);
    out->setFilename(fileName);
    QString displayName = out->displayName();
    readString(libObj, QStringLiteral("ZVT-displayname"), displayName);
    out->setDisplayName(displayName);

    // Coordinates, native classifiers and file names come from downloaded files; one that could
    // name a file outside the libraries folder makes the component unusable rather than dangerous.
    if (!out->hasSafePaths()) {
        problems.addProblem(ProblemSeverity::Error,
                            tr("Library %1 names a file outside the libraries folder and cannot be used.").arg(out->rawName().serialize()));
    }
    return out;
}

QJsonObject libraryToJson(Library* library)
{
    QJsonObject libRoot;
    MojangVersionFormat::writeLibraryProperties(*library, libRoot);
    Json::writeString(libRoot, QStringLiteral("ZVT-absoluteUrl"), library->absoluteUrl());
    Json::writeString(libRoot, QStringLiteral("ZVT-hint"), library->hint());
    Json::writeString(libRoot, QStringLiteral("ZVT-filename"), library->fileName());
    Json::writeString(libRoot, QStringLiteral("ZVT-displayname"), library->displayName());
    return libRoot;
}

VersionFile::Ptr versionFileFromJson(const QJsonDocument& doc, const QString& filename, bool requireOrder)
{
    auto out = std::make_shared<VersionFile>();
    if (doc.isEmpty() || doc.isNull())
        throw Json::JsonException(filename + QStringLiteral(" is empty or null"));
    if (!doc.isObject())
        throw Json::JsonException(filename + QStringLiteral(" is not an object"));

    const QJsonObject root = doc.object();

    if (Meta::parseFormatVersion(root, false) == -1)
        throw Json::JsonException(filename + QStringLiteral(" does not contain a recognizable version of the metadata format."));

    // A missing order is only logged and the default stays, but an order of the wrong type throws.
    if (requireOrder) {
        if (root.contains(QStringLiteral("order")))
            out->order = Json::requireIsType<int>(root.value(QStringLiteral("order")), kValue);
        else
            qCritical() << filename << "doesn't contain an order field";
    }

    // Read before the jar mods, which may take their display name from it.
    out->name = root.value(QStringLiteral("name")).toString();
    // 'fileId' counts only when there is no 'uid' key at all; a 'uid' that is not text reads as
    // empty and is reported below.
    if (root.contains(QStringLiteral("uid")))
        out->uid = root.value(QStringLiteral("uid")).toString();
    else
        out->uid = root.value(QStringLiteral("fileId")).toString();

    if (!validUidPattern().match(out->uid).hasMatch()) {
        qCritical() << "The component's 'uid' contains illegal characters! UID:" << out->uid;
        out->addProblem(ProblemSeverity::Error, tr("The component's 'uid' contains illegal characters! This can cause security issues."));
    }

    out->version = root.value(QStringLiteral("version")).toString();

    // Has to come before the main jar step, which uses the game version and the downloads filled
    // here.
    MojangVersionFormat::readVersionProperties(root, out.get());

    readString(root, QStringLiteral("appletClass"), out->appletClass);

    if (root.contains(QStringLiteral("+tweakers")))
        out->extraTweakers.append(readStringArray(root, QStringLiteral("+tweakers")));
    if (root.contains(QStringLiteral("+traits"))) {
        for (const QString& trait : readStringArray(root, QStringLiteral("+traits")))
            out->traits.insert(trait);
    }
    if (root.contains(QStringLiteral("+jvmArgs")))
        out->extraJvmArguments.append(readStringArray(root, QStringLiteral("+jvmArgs")));

    // '+jarMods' is ignored when 'jarMods' is present, even if that list is empty.
    if (root.contains(QStringLiteral("jarMods"))) {
        readLibraryList(*out, root, QStringLiteral("jarMods"), filename, out->jarMods);
    } else if (root.contains(QStringLiteral("+jarMods"))) {
        for (const QJsonValue& element : Json::requireIsType<QJsonArray>(root.value(QStringLiteral("+jarMods")), kValue))
            out->jarMods.append(legacyJarModFromJson(Json::requireIsType<QJsonObject>(element, kValue), filename, out->name));
    }

    if (root.contains(QStringLiteral("mods")))
        readLibraryList(*out, root, QStringLiteral("mods"), filename, out->mods);

    const bool hasLibraries = root.contains(QStringLiteral("libraries"));
    const bool hasPlusLibraries = root.contains(QStringLiteral("+libraries"));
    // The warning does not stop either list: entries of 'libraries' come first, those of
    // '+libraries' after them, and a save writes them all under 'libraries'.
    if (hasLibraries && hasPlusLibraries) {
        out->addProblem(ProblemSeverity::Warning, tr("Version file has both '+libraries' and 'libraries'. This is no longer supported."));
    }
    if (hasLibraries)
        readLibraryList(*out, root, QStringLiteral("libraries"), filename, out->libraries);
    if (hasPlusLibraries)
        readLibraryList(*out, root, QStringLiteral("+libraries"), filename, out->libraries);

    if (root.contains(QStringLiteral("mavenFiles")))
        readLibraryList(*out, root, QStringLiteral("mavenFiles"), filename, out->mavenFiles);

    // An agent is a library object with one more key, 'argument', so the same JSON object is read
    // twice.
    if (root.contains(QStringLiteral("+agents"))) {
        for (const QJsonValue& element : Json::requireIsType<QJsonArray>(root.value(QStringLiteral("+agents")), kValue)) {
            const QJsonObject agentObj = Json::requireIsType<QJsonObject>(element, kValue);
            Agent agent;
            agent.library = libraryFromJson(*out, agentObj, filename);
            readString(agentObj, QStringLiteral("argument"), agent.argument);
            out->agents.append(agent);
        }
    }

    // A stated main jar wins. Otherwise one is derived from the game version: 1.8 gives
    // "com.mojang:minecraft:1.8:client", with the 'client' download as its artifact. With no such
    // download an error is recorded, yet the jar is still set. As the writer stores a main jar
    // whichever way it arose, the next read of a saved file takes the first branch.
    if (root.contains(QStringLiteral("mainJar"))) {
        const QJsonObject jarObj = Json::requireIsType<QJsonObject>(root, QStringLiteral("mainJar"));
        out->mainJar = libraryFromJson(*out, jarObj, filename);
    } else if (!out->minecraftVersion.isEmpty()) {
        auto mainJar = std::make_shared<Library>(QStringLiteral("com.mojang:minecraft:%1:client").arg(out->minecraftVersion));
        const auto client = out->downloads.constFind(QStringLiteral("client"));
        if (client != out->downloads.constEnd()) {
            auto info = std::make_shared<MojangLibraryDownloadInfo>();
            // The download object is shared with the downloads map, not copied, so a change
            // through one shows in the other.
            info->artifact = client.value();
            mainJar->setMojangDownloadInfo(info);
        } else {
            out->addProblem(ProblemSeverity::Error,
                            tr("URL for the main jar could not be determined - Mojang removed the server that we used as fallback."));
        }
        // The game version becomes part of the jar's path.
        if (!mainJar->hasSafePaths()) {
            out->addProblem(
                ProblemSeverity::Error,
                tr("Library %1 names a file outside the libraries folder and cannot be used.").arg(mainJar->rawName().serialize()));
        }
        out->mainJar = mainJar;
    }

    if (root.contains(QStringLiteral("requires")))
        Meta::parseRequires(root, &out->requirements, QStringLiteral("requires"));

    // Must follow 'requires' so that an entry there for the game takes precedence. The writer has
    // no 'mcVersion' key; the value is saved among 'requires'.
    const QString dependsOnMinecraftVersion = root.value(QStringLiteral("mcVersion")).toString();
    if (!dependsOnMinecraftVersion.isEmpty()) {
        Meta::Require mcReq;
        mcReq.uid = QStringLiteral("net.minecraft");
        mcReq.equals = dependsOnMinecraftVersion;
        // A set keeps the entry already there for the same uid.
        out->requirements.insert(mcReq);
    }

    if (root.contains(QStringLiteral("conflicts")))
        Meta::parseRequires(root, &out->conflicts, QStringLiteral("conflicts"));

    if (root.contains(QStringLiteral("volatile")))
        out->isVolatile = Json::requireIsType<bool>(root, QStringLiteral("volatile"));

    // Softer than the other lists: a 'runtimes' that is not an array counts as empty instead of
    // throwing.
    if (root.contains(QStringLiteral("runtimes"))) {
        for (const QJsonValue& runtime : root.value(QStringLiteral("runtimes")).toArray())
            out->runtimes.append(Java::parseJavaMeta(runtime.toObject()));
    }

    // The presence of these keys is reported, one error per key, and their content is not used.
    // The rest of the file has been read by then, so the caller still gets an object, which holds
    // the problems.
    static const char* const unsupported[] = {"tweakers", "-libraries", "-tweakers", "-minecraftArguments", "+minecraftArguments"};
    for (const char* key : unsupported) {
        if (root.contains(QLatin1String(key)))
            out->addProblem(ProblemSeverity::Error, tr("Version file contains unsupported element '%1'").arg(QLatin1String(key)));
    }
    return out;
}

// Needs a non-null patch and non-null libraries in its lists and agents, as they are dereferenced
// without a test. The main jar may be null and is then left out.
QJsonDocument versionFileToJson(const VersionFile::Ptr& patch)
{
    QJsonObject root;
    Json::writeString(root, QStringLiteral("name"), patch->name);
    Json::writeString(root, QStringLiteral("uid"), patch->uid);
    Json::writeString(root, QStringLiteral("version"), patch->version);
    root.insert(QStringLiteral("formatVersion"), 1);

    MojangVersionFormat::writeVersionProperties(patch.get(), root);

    if (patch->mainJar)
        root.insert(QStringLiteral("mainJar"), libraryToJson(patch->mainJar.get()));
    Json::writeString(root, QStringLiteral("appletClass"), patch->appletClass);
    Json::writeStringList(root, QStringLiteral("+tweakers"), patch->extraTweakers);
    Json::writeStringList(root, QStringLiteral("+traits"), QStringList(patch->traits.begin(), patch->traits.end()));
    Json::writeStringList(root, QStringLiteral("+jvmArgs"), patch->extraJvmArguments);
    if (!patch->agents.isEmpty()) {
        QJsonArray agents;
        for (const Agent& agent : patch->agents) {
            // The argument is added to the library's own object, the flat shape the reader
            // expects.
            QJsonObject agentObj = libraryToJson(agent.library.get());
            Json::writeString(agentObj, QStringLiteral("argument"), agent.argument);
            agents.append(agentObj);
        }
        root.insert(QStringLiteral("+agents"), agents);
    }
    if (!patch->libraries.isEmpty())
        root.insert(QStringLiteral("libraries"), libraryListToJson(patch->libraries));
    if (!patch->mavenFiles.isEmpty())
        root.insert(QStringLiteral("mavenFiles"), libraryListToJson(patch->mavenFiles));
    if (!patch->jarMods.isEmpty())
        root.insert(QStringLiteral("jarMods"), libraryListToJson(patch->jarMods));
    if (!patch->mods.isEmpty())
        root.insert(QStringLiteral("mods"), libraryListToJson(patch->mods));
    Meta::serializeRequires(root, &patch->requirements, QStringLiteral("requires"));
    Meta::serializeRequires(root, &patch->conflicts, QStringLiteral("conflicts"));
    // Written only when true; without the key the reader leaves the field at its default.
    if (patch->isVolatile)
        root.insert(QStringLiteral("volatile"), true);
    // Written back so that a component file edited in the launcher keeps the Java runtimes the
    // metadata offered for it.
    if (!patch->runtimes.isEmpty()) {
        QJsonArray runtimes;
        for (const auto& runtime : patch->runtimes)
            runtimes.append(Java::javaMetaToJson(*runtime));
        root.insert(QStringLiteral("runtimes"), runtimes);
    }
    return QJsonDocument(root);
}

}  // namespace OneSixVersionFormat
