/*
 * Exercises reading and writing of component version files, from whole vendor fixtures down to
 * single keys. Most cases turn JSON into a VersionFile through readObject or readText, then
 * inspect its fields, its recorded problems, or the libraries active for a RuntimeContext. Bad
 * input is handled in two ways: some of it throws Json::JsonException and yields no file, the rest
 * yields a file that carries problems with a severity. Writing is checked by looking at the JSON
 * that OneSixVersionFormat or MojangVersionFormat produces from what was read.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "BuildConfig.h"
#include "FileSystem.h"
#include "Json.h"
#include "TestUtil.h"
#include "versionfile/MojangVersionFormat.h"
#include "versionfile/OneSixVersionFormat.h"

namespace {

// JSON that does not parse gives a null document and so an empty object here, not an exception. A
// damaged fixture therefore shows up as failed comparisons in the case that uses it.
QJsonObject readFixture(const QString& name)
{
    return QJsonDocument::fromJson(FS::read(TestUtil::dataPath(QStringLiteral("meta/") + name))).object();
}

VersionFile::Ptr readObject(const QJsonObject& obj, bool requireOrder = false)
{
    return OneSixVersionFormat::versionFileFromJson(QJsonDocument(obj), QStringLiteral("test.json"), requireOrder);
}

// Hands the document over just as parsed, so empty input and a top-level array reach the reader
// unchanged. readObject cannot produce either, because it wraps an object each time.
VersionFile::Ptr readText(const QByteArray& json, bool requireOrder = false)
{
    return OneSixVersionFormat::versionFileFromJson(QJsonDocument::fromJson(json), QStringLiteral("test.json"), requireOrder);
}

// Keeps the order in which the file returns its problems, which softProblems compares, and drops
// their severity.
QStringList problemTexts(const VersionFile::Ptr& file)
{
    QStringList texts;
    for (const PatchProblem& problem : file->getProblems())
        texts.append(problem.description);
    return texts;
}

// Sets only the architecture and leaves the other fields at their defaults. The operating system
// is not chosen here, yet callers expect the Linux natives to be active.
RuntimeContext runtime(const QString& realArchitecture)
{
    RuntimeContext context;
    context.javaRealArchitecture = realArchitecture;
    return context;
}

// Names follow the order of the file and are not made unique, so the sizes compared by callers
// count library entries, not distinct names.
QStringList activeNames(const VersionFile::Ptr& file, const RuntimeContext& context)
{
    QStringList names;
    for (const auto& library : file->libraries)
        if (library->isActive(context))
            names.append(library->rawName().serialize());
    return names;
}

// The first library of that name; with nativeOnly the first native one (vendor files list a
// library and its natives under one name).
Library::Ptr findLibrary(const VersionFile::Ptr& file, const QString& name, bool nativeOnly = false)
{
    for (const auto& library : file->libraries)
        if (library->rawName().serialize() == name && (!nativeOnly || library->isNative()))
            return library;
    return nullptr;
}

// Compared as a whole string through QStringList::contains, so it must match the reader's text
// exactly. If the two drift apart, the rejected uids fail their case, but the accepted ones would
// still pass.
const QString kUidProblem = QStringLiteral("The component's 'uid' contains illegal characters! This can cause security issues.");

}  // namespace

class VersionFormatsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void problemContainer()
    {
        ProblemContainer container;
        QCOMPARE(container.getProblemSeverity(), ProblemSeverity::None);
        QVERIFY(container.getProblems().isEmpty());
        container.addProblem(ProblemSeverity::Error, QStringLiteral("bad"));
        container.addProblem(ProblemSeverity::Warning, QStringLiteral("meh"));
        // Equal problems are not merged, so this repeat brings the count to 3. The overall
        // severity is the highest one added, not the latest: Error stays although two warnings
        // follow it.
        container.addProblem(ProblemSeverity::Warning, QStringLiteral("meh"));
        QCOMPARE(container.getProblemSeverity(), ProblemSeverity::Error);
        QCOMPARE(container.getProblems().size(), 3);
        QCOMPARE(container.getProblems().first().severity, ProblemSeverity::Error);
    }

    void readStringKeepsOrReplaces()
    {
        QString variable = QStringLiteral("kept");
        // An absent key leaves the variable alone, which lets callers set a default beforehand. A
        // key that is present with empty text does overwrite it.
        readString(QJsonObject{}, QStringLiteral("key"), variable);
        QCOMPARE(variable, QStringLiteral("kept"));
        readString(QJsonObject{{"key", ""}}, QStringLiteral("key"), variable);
        QVERIFY(variable.isEmpty());
        variable = QStringLiteral("kept");
        // An explicit null does not count as absent. It throws before the variable is assigned, so
        // the old value is still there afterwards.
        QVERIFY_THROWS_EXCEPTION(Json::JsonException, readString(QJsonObject{{"key", QJsonValue::Null}}, QStringLiteral("key"), variable));
        QCOMPARE(variable, QStringLiteral("kept"));
    }

    void freshVersionFile()
    {
        VersionFile file;
        QCOMPARE(file.order, 0);
        QCOMPARE(file.minimumLauncherVersion, -1);
        QVERIFY(file.releaseTime.isNull() && file.updateTime.isNull());
        QVERIFY(!file.isVolatile && !file.mainJar && !file.assetIndex);
        const QJsonObject written = OneSixVersionFormat::versionFileToJson(std::make_shared<VersionFile>()).object();
        // Default values are left out on writing, the -1 for the launcher version included, so an
        // untouched file comes down to its format version.
        QCOMPARE(written, (QJsonObject{{"formatVersion", 1}}));
    }

    // The game's current vendor file: "arguments" with OS and feature rules is not part of the
    // component format and is ignored; libraries carry their natives as separate, OS-ruled entries.
    void modernVendorFile()
    {
        QJsonObject obj = readFixture(QStringLiteral("vendor/1.21.4.json"));
        // Makes sure that the fixture really holds the key that the reader is expected to ignore;
        // otherwise the empty minecraftArguments below would prove nothing.
        QVERIFY(obj.contains(QStringLiteral("arguments")));
        // A valid uid is put in before reading, because a uid that the reader refuses adds a
        // problem of its own and would upset the exact problem count below.
        obj.insert(QStringLiteral("uid"), QStringLiteral("net.minecraft"));
        obj.insert(QStringLiteral("version"), QStringLiteral("1.21.4"));
        const VersionFile::Ptr file = readObject(obj);

        QCOMPARE(file->minecraftVersion, QStringLiteral("1.21.4"));
        QCOMPARE(file->mainClass, QStringLiteral("net.minecraft.client.main.Main"));
        QCOMPARE(file->type, QStringLiteral("release"));
        QCOMPARE(file->releaseTime, QDateTime(QDate(2024, 12, 3), QTime(10, 12, 57), Qt::UTC));
        QVERIFY(file->minecraftArguments.isEmpty());
        QCOMPARE(file->assetIndex->id, QStringLiteral("19"));
        QCOMPARE(file->assetIndex->totalSize, 420207823);
        // True because the file brings its own "assetIndex" object. An index made up from the
        // "assets" name alone has false here, as vendorProperties shows.
        QVERIFY(file->assetIndex->known);
        QCOMPARE(file->downloads.keys(), (QStringList{"client", "client_mappings", "server", "server_mappings"}));
        QCOMPARE(file->libraries.size(), 113);

        // The derived game jar downloads the vendor's client artifact.
        QVERIFY(file->mainJar);
        QCOMPARE(file->mainJar->rawName().serialize(), QStringLiteral("com.mojang:minecraft:1.21.4:client"));
        QCOMPARE(file->mainJar->vendorDownloads()->artifact, file->downloads.value(QStringLiteral("client")));

        // Only the launcher-version warning: 21 is above what this launcher knows.
        QCOMPARE(file->getProblemSeverity(), ProblemSeverity::Warning);
        QCOMPARE(file->getProblems().size(), 1);
        QVERIFY(file->getProblems().first().description.contains(QStringLiteral("(21)")));

        const QStringList amd64 = activeNames(file, runtime(QStringLiteral("amd64")));
        // Of the 113 libraries in the file, 70 pass their rules on this runtime. The count depends
        // on the fixture, so replacing that file means counting again.
        QCOMPARE(amd64.size(), 70);
        QVERIFY(amd64.contains(QStringLiteral("org.lwjgl:lwjgl:3.3.3:natives-linux")));
        QVERIFY(amd64.contains(QStringLiteral("org.lwjgl:lwjgl:3.3.3")));
        QVERIFY(amd64.contains(QStringLiteral("io.netty:netty-transport-native-epoll:4.1.115.Final:linux-x86_64")));
        for (const QString& name : amd64) {
            // Printing the name tells which entry got through the rules, which a bare count would
            // not.
            QVERIFY2(!name.contains(QStringLiteral("macos")) && !name.contains(QStringLiteral("windows")), qPrintable(name));
            // Needs its own check, since the name of this library need not contain "macos" or
            // "windows".
            QVERIFY2(!name.startsWith(QStringLiteral("ca.weblite")), qPrintable(name));
        }
        // A rule naming only "linux" does not reach ARM runtimes: they need the metadata's own natives.
        const QStringList arm = activeNames(file, runtime(QStringLiteral("aarch64")));
        // Eleven fewer than the 70 on amd64. The LWJGL Linux natives are among those that drop
        // out, while the plain LWJGL jar, which is the same for both architectures, stays.
        QCOMPARE(arm.size(), 59);
        QVERIFY(!arm.contains(QStringLiteral("org.lwjgl:lwjgl:3.3.3:natives-linux")));
        QVERIFY(arm.contains(QStringLiteral("org.lwjgl:lwjgl:3.3.3")));

        // A library with "downloads.artifact" downloads exactly that file to its Maven path.
        const auto glfw = findLibrary(file, QStringLiteral("org.lwjgl:lwjgl-glfw:3.3.3:natives-linux"));
        // The natives of this format are ordinary libraries whose classifier is part of the name,
        // so isNative is false for them. It is true for libraries with a "natives" map, as in
        // legacyVendorFile.
        QVERIFY(glfw && !glfw->isNative());
        // The path follows the Maven layout: the dots of the group become folders, then come
        // artifact and version, and the file name joins artifact, version and classifier with
        // dashes.
        QCOMPARE(glfw->storageSuffix(runtime(QStringLiteral("amd64"))),
                 QStringLiteral("org/lwjgl/lwjgl-glfw/3.3.3/lwjgl-glfw-3.3.3-natives-linux.jar"));
        QVERIFY(glfw->vendorDownloads()->artifact->url.endsWith(QStringLiteral("lwjgl-glfw-3.3.3-natives-linux.jar")));
    }

    // An older vendor file: "minecraftArguments", natives by classifier with extract excludes, and
    // native libraries without a main artifact.
    void legacyVendorFile()
    {
        QJsonObject obj = readFixture(QStringLiteral("vendor/1.12.2.json"));
        obj.insert(QStringLiteral("uid"), QStringLiteral("net.minecraft"));
        const VersionFile::Ptr file = readObject(obj);
        QVERIFY(file->minecraftArguments.startsWith(QStringLiteral("--username ${auth_player_name}")));
        // None means that not even a launcher-version warning was recorded, unlike for the modern
        // file.
        QCOMPARE(file->getProblemSeverity(), ProblemSeverity::None);

        const RuntimeContext amd64 = runtime(QStringLiteral("amd64"));
        const auto platform = findLibrary(file, QStringLiteral("org.lwjgl.lwjgl:lwjgl-platform:2.9.4-nightly-20150209"));
        QVERIFY(platform && platform->isNative());
        QVERIFY(platform->applyExcludes());
        QCOMPARE(platform->extractExcludes(), QStringList{"META-INF/"});
        QVERIFY(platform->isActive(amd64));
        // The "natives" map of the library is looked up for the current platform, and the result
        // is the classifier that names the file to fetch.
        QCOMPARE(platform->getCompatibleNative(amd64), QStringLiteral("natives-linux"));
        QStringList jar, native, n32, n64;
        // Results come back through the four lists. This classifier has no ${arch} in it, so its
        // single file lands in native, and jar stays empty because a native library adds nothing
        // to the class path.
        platform->getApplicableFiles(amd64, jar, native, n32, n64, QString());
        QVERIFY(jar.isEmpty());
        QCOMPARE(native.size(), 1);
        // Only the end is compared, as the start of the path depends on where the libraries folder
        // lies.
        QVERIFY(
            native.first().endsWith(QStringLiteral("libraries/org/lwjgl/lwjgl/lwjgl-platform/2.9.4-nightly-20150209/"
                                                   "lwjgl-platform-2.9.4-nightly-20150209-natives-linux.jar")));

        // The osx-only LWJGL of the same file stays out.
        QVERIFY(!findLibrary(file, QStringLiteral("org.lwjgl.lwjgl:lwjgl-platform:2.9.2-nightly-20140822"))->isActive(amd64));

        // Natives with classifiers only, and one with both an artifact and classifiers: the native file is chosen.
        const auto jinput = findLibrary(file, QStringLiteral("net.java.jinput:jinput-platform:2.0.5"));
        // With no main artifact, the download can only be found by its classifier.
        QVERIFY(!jinput->vendorDownloads()->artifact);
        QVERIFY(jinput->vendorDownloads()->getDownloadInfo(QStringLiteral("natives-linux")));
        // The last argument skips a plain entry of the same name, which would have an artifact but
        // is not the one that carries the classifiers.
        const auto speech = findLibrary(file, QStringLiteral("com.mojang:text2speech:1.10.3"), true);
        QVERIFY(speech->vendorDownloads()->artifact);
        QVERIFY(speech->vendorDownloads()
                    ->getDownloadInfo(QStringLiteral("natives-linux"))
                    ->url.endsWith(QStringLiteral("text2speech-1.10.3-natives-linux.jar")));

        // Counts over the whole file, so a native meant for another system that became active
        // would be noticed even if no check above names it.
        int activeNatives = 0;
        for (const auto& library : file->libraries)
            if (library->isNative() && library->isActive(amd64))
                activeNatives++;
        QCOMPARE(activeNatives, 3);  // lwjgl-platform 2.9.4, jinput-platform, text2speech

        // Written back, natives keep their extract excludes.
        const QJsonObject written = OneSixVersionFormat::libraryToJson(platform.get());
        QCOMPARE(written.value("extract").toObject().value("exclude").toArray(), QJsonArray{"META-INF/"});
        QCOMPARE(written.value("natives").toObject().value("linux").toString(), QStringLiteral("natives-linux"));
    }

    void oldBetaAndLoaderProfile()
    {
        QJsonObject beta = readFixture(QStringLiteral("vendor/b1.7.3.json"));
        beta.insert(QStringLiteral("uid"), QStringLiteral("net.minecraft"));
        const VersionFile::Ptr betaFile = readObject(beta);
        QCOMPARE(betaFile->assets, QStringLiteral("pre-1.6"));
        // Even this old file carries an asset index of its own, so the index is known and not
        // derived from the name "pre-1.6".
        QVERIFY(betaFile->assetIndex && betaFile->assetIndex->known);
        QCOMPARE(betaFile->type, QStringLiteral("old_beta"));
        // Rules with an OS version still match by name alone.
        QCOMPARE(activeNames(betaFile, runtime(QStringLiteral("amd64"))).size(), 10);

        QJsonObject forge = readFixture(QStringLiteral("vendor/loader-version-forge-1.12.2.json"));
        forge.insert(QStringLiteral("uid"), QStringLiteral("net.minecraftforge"));
        const VersionFile::Ptr forgeFile = readObject(forge);
        QCOMPARE(forgeFile->libraries.size(), 22);
        QCOMPARE(forgeFile->mainClass, QStringLiteral("net.minecraft.launchwrapper.Launch"));
        // The loader's "id" makes a game jar without a client download, which is a problem.
        QCOMPARE(problemTexts(forgeFile).filter(QStringLiteral("URL for the main jar")).size(), 1);
    }

    void fullComponentFile()
    {
        // The severity None below shows that no key in this fixture is refused or reported as
        // unsupported, so the checks after it see a file that was read in full.
        const VersionFile::Ptr file = readObject(readFixture(QStringLiteral("component-full.json")));
        QCOMPARE(file->getProblemSeverity(), ProblemSeverity::None);
        QCOMPARE(file->uid, QStringLiteral("net.fabricmc.fabric-loader"));
        QCOMPARE(file->extraTweakers, QStringList{"optifine.OptiFineTweaker"});
        QCOMPARE(file->traits, (QSet<QString>{"legacyLaunch", "noapplet"}));
        QCOMPARE(file->extraJvmArguments, QStringList{"-Dfabric.debug=true"});
        QCOMPARE(file->requirements.size(), size_t(2));
        // Requirements are ordered by uid, so rbegin is the one with the highest uid, wherever it
        // stands in the JSON.
        QCOMPARE(file->requirements.rbegin()->equals, QStringLiteral("1.21.4"));
        QCOMPARE(file->conflicts.begin()->uid, QStringLiteral("net.minecraftforge"));
        QVERIFY(file->isVolatile);
        QCOMPARE(file->libraries.size(), 3);
        QCOMPARE(file->libraries.at(2)->hint(), QStringLiteral("always-stale"));
        QCOMPARE(file->jarMods.first()->fileName(), QStringLiteral("abc.jar"));
        QCOMPARE(file->mods.first()->absoluteUrl(), QStringLiteral("https://example.com/coremod.jar"));
        QCOMPARE(file->agents.size(), 2);
        QCOMPARE(file->agents.first().argument, QStringLiteral("debug=true"));
        QVERIFY(file->agents.last().argument.isEmpty());
        QCOMPARE(file->compatibleJavaMajors, (QList<int>{21, 22}));
        QCOMPARE(file->runtimes.size(), 2);
        QCOMPARE(file->runtimes.first()->version.toString(), QStringLiteral("21.0.5.11"));

        // ${arch} natives: one file and one download per word size.
        QStringList jar, native, n32, n64;
        file->libraries.at(2)->getApplicableFiles(runtime(QStringLiteral("amd64")), jar, native, n32, n64, QString());
        QCOMPARE(n32.size(), 1);
        QCOMPARE(n64.size(), 1);
        // The placeholder is replaced by the word size, here 64, before the file name is built.
        QVERIFY(n64.first().endsWith(QStringLiteral("twitch-platform-5.16-natives-linux-64.jar")));
    }

    void writeThenReadKeepsEverything()
    {
        const VersionFile::Ptr file = readObject(readFixture(QStringLiteral("component-full.json")));
        // The JSON written here serves twice: as the input for the second read and as the
        // reference for the second write.
        const QJsonObject written = OneSixVersionFormat::versionFileToJson(file).object();
        QCOMPARE(written.value("formatVersion").toInt(), 1);
        // Java runtime entries survive a write, so editing a component keeps them.
        QCOMPARE(written.value("runtimes").toArray().size(), 2);

        const VersionFile::Ptr again = readObject(written);
        // Shows that a second write changes nothing more. It cannot show a key that the first
        // write already lost, since both sides would lack it; the checks on single fields around
        // it are there for that.
        QCOMPARE(OneSixVersionFormat::versionFileToJson(again).object(), written);
        QCOMPARE(again->runtimes.size(), 2);
        // The reference points into an entry held by again, so it is valid only as long as that
        // file keeps its runtimes.
        const Java::Metadata& first = *again->runtimes.first();
        QCOMPARE(first.name(), QStringLiteral("temurin-21.0.5"));
        QCOMPARE(first.downloadType, Java::DownloadType::Archive);
        QCOMPARE(first.checksumHash, QStringLiteral("aaaa"));
        QCOMPARE(first.version, file->runtimes.first()->version);
        QCOMPARE(first.version.name(), QStringLiteral("21.0.5+11"));
        // The two runtimes differ in download type, one Archive and one Manifest, so both forms of
        // entry go through the write.
        QCOMPARE(again->runtimes.last()->downloadType, Java::DownloadType::Manifest);
        QCOMPARE(again->requirements.rbegin()->suggests, QStringLiteral("1.21.4"));
        QCOMPARE(again->agents.first().argument, QStringLiteral("debug=true"));
    }

    // The input of each row makes the reader throw instead of recording a problem. The messages
    // are compared for equality, so a change to the wording in the reader has to be repeated here.
    void hardFaults_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        // Empty input parses to a null document, which is told apart from the valid document
        // without an object in the next row.
        QTest::newRow("empty") << QByteArray() << "test.json is empty or null";
        QTest::newRow("array") << QByteArray("[1]") << "test.json is not an object";
        QTest::newRow("format 2") << QByteArray(R"({"formatVersion": 2})")
                                  << "test.json does not contain a recognizable version of the metadata format.";
        // The text "1" is not converted to the number 1. Leaving the key out is accepted, though,
        // as the many short inputs without "formatVersion" show.
        QTest::newRow("format text") << QByteArray(R"({"formatVersion": "1"})")
                                     << "test.json does not contain a recognizable version of the metadata format.";
        QTest::newRow("jarmod without name") << QByteArray(R"({"+jarMods": [{"originalName": "x"}]})")
                                             << "test.jsoncontains a jarmod that doesn't have a 'name' field";
        QTest::newRow("library without name") << QByteArray(R"({"libraries": [{"url": "x"}]})")
                                              << "test.jsoncontains a library that doesn't have a 'name' field";
        // From this row on, the expected texts do not name the file, so whoever reports such a
        // fault has to say which file was being read.
        QTest::newRow("libraries not array") << QByteArray(R"({"libraries": {}})") << "Value is not an array";
        QTest::newRow("volatile text") << QByteArray(R"({"volatile": "yes"})") << "'volatile' is not a bool";
        QTest::newRow("mainJar not object") << QByteArray(R"({"mainJar": []})") << "'mainJar' is not an object";
        QTest::newRow("appletClass number") << QByteArray(R"({"appletClass": 1})") << "Value is not a string";
        QTest::newRow("hint number") << QByteArray(R"({"libraries": [{"name": "a:b:1", "ZVT-hint": 3}]})") << "Value is not a string";
        // "extract" may be left out, but once it is present it must hold "exclude".
        QTest::newRow("extract without exclude")
            << QByteArray(R"({"libraries": [{"name": "a:b:1", "extract": {}}]})") << "'exclude's parent does not contain 'exclude'";
        QTest::newRow("download size fraction")
            << QByteArray(R"({"downloads": {"client": {"sha1": "a", "url": "u", "size": 12.5}}})") << "'size' is not an integer";
        QTest::newRow("download without url") << QByteArray(R"({"downloads": {"client": {"sha1": "a", "size": 1}}})")
                                              << "'url's parent does not contain 'url'";
        // The type is checked apart from the value: 21.5 is a number but not whole, while the "21"
        // of the next row is not a number at all. vendorProperties_data has 21.0, which is
        // accepted.
        QTest::newRow("launcher version fraction")
            << QByteArray(R"({"minimumLauncherVersion": 21.5})") << "'minimumLauncherVersion' is not an integer";
        QTest::newRow("launcher version text") << QByteArray(R"({"minimumLauncherVersion": "21"})")
                                               << "'minimumLauncherVersion' is not a double";
        // The same text as in the requirement tests: a fault inside the list ends the reading of
        // the whole file.
        QTest::newRow("requirement without uid")
            << QByteArray(R"({"requires": [{"equals": "1"}]})") << "'uid's parent does not contain 'uid'";
        QTest::newRow("runtime checksum not object") << QByteArray(R"({"runtimes": [{"checksum": 1}]})") << "'checksum' is not an object";
    }

    void hardFaults()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        try {
            // The result is dropped on purpose; getting past this call at all is the failure.
            readText(json);
            QFAIL("no exception");
        } catch (const Json::JsonException& e) {
            QCOMPARE(e.cause(), message);
        }
    }

    // An accepted uid is made of parts joined by single dots. A dot at either end, two dots in a
    // row, a space, a slash and empty text are each refused.
    void uidPattern_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("game") << "net.minecraft" << true;
        QTest::newRow("lwjgl3") << "org.lwjgl3" << true;
        QTest::newRow("digits") << "123" << true;
        QTest::newRow("double dot") << "net..minecraft" << false;
        QTest::newRow("leading dot") << ".net" << false;
        QTest::newRow("trailing dot") << "net." << false;
        QTest::newRow("space") << "net minecraft" << false;
        QTest::newRow("slash") << "../net" << false;
        QTest::newRow("empty") << "" << false;
    }

    void uidPattern()
    {
        QFETCH(QString, uid);
        QFETCH(bool, accepted);
        const VersionFile::Ptr file = readObject(QJsonObject{{"uid", uid}});
        // A refused uid does not throw: the file still comes back and the problem is recorded in
        // it, so callers have to look at the problems before they use the uid.
        QCOMPARE(problemTexts(file).contains(kUidProblem), !accepted);
    }

    void numericUidReadsAsEmpty()
    {
        // A number under "uid" reads as empty text and then fails the same rule as an empty uid.
        // This is softer than for "volatile" or "hint", where a wrong type throws.
        const VersionFile::Ptr file = readObject(QJsonObject{{"uid", 123}});
        QVERIFY(file->uid.isEmpty());
        QVERIFY(problemTexts(file).contains(kUidProblem));
    }

    void legacyKeys()
    {
        // The old key "fileId" fills the uid and is written back as "uid". The old "mcVersion"
        // turns into a requirement whose equals is 1.7.10.
        const VersionFile::Ptr fileId = readText(R"({"fileId": "org.example", "mcVersion": "1.7.10"})");
        QCOMPARE(fileId->uid, QStringLiteral("org.example"));
        QCOMPARE(OneSixVersionFormat::versionFileToJson(fileId).object().value("uid").toString(), QStringLiteral("org.example"));
        QCOMPARE(fileId->requirements.size(), size_t(1));
        QCOMPARE(fileId->requirements.begin()->equals, QStringLiteral("1.7.10"));

        // A requirement on the game that is listed explicitly wins over "mcVersion", so equals is
        // 1.8 and not 1.7.10.
        const VersionFile::Ptr both =
            readText(R"({"uid": "a", "mcVersion": "1.7.10", "requires": [{"uid": "net.minecraft", "equals": "1.8"}]})");
        QCOMPARE(both->requirements.begin()->equals, QStringLiteral("1.8"));

        // Both library keys are read, "libraries" first and "+libraries" appended, which puts
        // c:c:1 at index 2. The file gets a warning for it.
        const VersionFile::Ptr libs =
            readText(R"({"uid": "a", "libraries": [{"name": "a:a:1"}, {"name": "b:b:1"}], "+libraries": [{"name": "c:c:1"}]})");
        QCOMPARE(libs->libraries.size(), 3);
        QCOMPARE(libs->libraries.at(2)->rawName().serialize(), QStringLiteral("c:c:1"));
        QCOMPARE(libs->getProblemSeverity(), ProblemSeverity::Warning);

        // Unlike libraries, jar mods are not joined: when "jarMods" is there, the entry in
        // "+jarMods" is left out and the list has size 1.
        const VersionFile::Ptr jarMods = readText(R"({"uid": "a", "jarMods": [{"name": "a:a:1"}], "+jarMods": [{"name": "x.jar"}]})");
        QCOMPARE(jarMods->jarMods.size(), 1);
        QCOMPARE(jarMods->jarMods.first()->rawName().serialize(), QStringLiteral("a:a:1"));

        // The raw string needs the delimiter j because the name ends in a closing bracket followed
        // by a quote, which would end a plain raw string too early.
        const QByteArray legacyJarMod = R"j({"uid": "a", "name": "Foo (jar mod)", "+jarMods": [{"name": "x.jar"}]})j";
        const VersionFile::Ptr legacy = readText(legacyJarMod);
        const Library::Ptr mod = legacy->jarMods.first();
        QCOMPARE(mod->fileName(), QStringLiteral("x.jar"));
        QCOMPARE(mod->hint(), QStringLiteral("local"));
        // The entry has no display name of its own, so it takes the name of the component with the
        // " (jar mod)" ending removed.
        QCOMPARE(mod->displayName(), QStringLiteral("Foo"));
        QCOMPARE(mod->rawName().groupId(), QStringLiteral("org.quorvik.jarmods"));
        QCOMPARE(mod->rawName().version(), QStringLiteral("1"));
        // The artifact id is made anew on each read, so two reads of the same text differ. Nothing
        // may rely on it staying the same before the file has been written.
        QVERIFY(readText(legacyJarMod)->jarMods.first()->rawName().artifactId() != mod->rawName().artifactId());

        // When both spellings are present, the value under "ZVT-absoluteUrl" is used, and only
        // that key is written back. An old file thus changes to the current key once it is saved.
        const VersionFile::Ptr urls =
            readText(R"({"uid": "a", "libraries": [{"name": "a:a:1", "ZVT-absulute_url": "old", "ZVT-absoluteUrl": "new"}]})");
        QCOMPARE(urls->libraries.first()->absoluteUrl(), QStringLiteral("new"));
        const QJsonObject written = OneSixVersionFormat::libraryToJson(urls->libraries.first().get());
        QVERIFY(!written.contains("ZVT-absulute_url"));
        QCOMPARE(written.value("ZVT-absoluteUrl").toString(), QStringLiteral("new"));
    }

    void softProblems()
    {
        // Unsupported keys are reported by their presence, so even the empty "-libraries" list
        // counts. Their content is not taken over, which is why extraTweakers stays empty.
        const VersionFile::Ptr unsupported = readText(R"({"uid": "a", "tweakers": ["x"], "-libraries": []})");
        QCOMPARE(problemTexts(unsupported), (QStringList{"Version file contains unsupported element 'tweakers'",
                                                         "Version file contains unsupported element '-libraries'"}));
        QVERIFY(unsupported->extraTweakers.isEmpty());

        // "id" alone is enough to derive a game jar, but without a client download there is
        // nothing to fetch for it, hence the Error. With no "id" no jar is made.
        const VersionFile::Ptr noClient = readText(R"({"uid": "a", "id": "1.0"})");
        QVERIFY(noClient->mainJar);
        QCOMPARE(noClient->getProblemSeverity(), ProblemSeverity::Error);
        QVERIFY(!readText(R"({"uid": "a"})")->mainJar);

        // A name that is no valid coordinate does not stop the reading; it is reported once and
        // quoted in the message.
        const VersionFile::Ptr broken = readText(R"({"uid": "a", "libraries": [{"name": "not-a-coordinate"}]})");
        QCOMPARE(problemTexts(broken), QStringList{"Library not-a-coordinate name is broken and cannot be processed."});

        // An explicit false reads like an absent key and is not written back. The conflict must
        // not end up among the requirements, although both lists have the same form.
        const VersionFile::Ptr notVolatile = readText(R"({"uid": "a", "volatile": false, "conflicts": [{"uid": "b"}]})");
        QVERIFY(!notVolatile->isVolatile);
        QVERIFY(notVolatile->requirements.empty());
        QCOMPARE(notVolatile->conflicts.size(), size_t(1));
        QVERIFY(!OneSixVersionFormat::versionFileToJson(notVolatile).object().contains("volatile"));
    }

    // Coordinates and file names from a downloaded file must not lead out of the libraries folder.
    void unsafeLibraryPathsAreProblems_data()
    {
        QTest::addColumn<QByteArray>("json");
        // In the Maven layout the version is a folder, giving a/b/../../../../x: two levels down,
        // then four up, which ends above the libraries folder.
        QTest::newRow("coordinate") << QByteArray(R"({"uid": "a", "libraries": [{"name": "a:b:../../../../x"}]})");
        QTest::newRow("file name") << QByteArray(R"({"uid": "a", "mods": [{"name": "a:b:1", "ZVT-filename": "../../x.jar"}]})");
        QTest::newRow("native") << QByteArray(R"({"uid": "a", "libraries": [{"name": "a:b:1", "natives": {"linux": "../../x"}}]})");
        // In the raw string the doubled backslashes reach the JSON parser, which reduces each pair
        // to one. The group is then a\..\.. and tests the other path separator.
        QTest::newRow("agent") << QByteArray(R"({"uid": "a", "+agents": [{"name": "a\\..\\..:b:1"}]})");
        // Here the path comes from the game jar derived from "id". The client download is given so
        // that the Error expected below is not caused by a missing one.
        QTest::newRow("game version") << QByteArray(
            R"({"uid": "a", "id": "../../../x", "downloads": {"client": {"sha1": "a", "size": 1, "url": "u"}}})");
    }

    void unsafeLibraryPathsAreProblems()
    {
        QFETCH(QByteArray, json);
        const VersionFile::Ptr file = readText(json);
        QCOMPARE(file->getProblemSeverity(), ProblemSeverity::Error);
        // Exactly one such problem is expected per file, so a library must not be reported again
        // for each path derived from it.
        QVERIFY(problemTexts(file).filter(QStringLiteral("outside the libraries folder")).size() == 1);
    }

    void order()
    {
        // "order" counts only when the caller asks for it with requireOrder. Without that, the 5
        // is ignored and the default 0 stays.
        QCOMPARE(readText(R"({"uid": "a", "order": 5})", true)->order, 5);
        QCOMPARE(readText(R"({"uid": "a", "order": 5})", false)->order, 0);
        // Despite the name of the flag, a missing "order" is no fault and gives 0. Only a value
        // that is not a whole number throws, as in the next check.
        QCOMPARE(readText(R"({"uid": "a"})", true)->order, 0);
        QVERIFY_THROWS_EXCEPTION(Json::JsonException, readText(R"({"uid": "a", "order": 1.5})", true));
        // The order is not part of the written file, so the 5 read here is lost unless it is
        // stored elsewhere.
        QVERIFY(!OneSixVersionFormat::versionFileToJson(readText(R"({"uid": "a", "order": 5})", true)).object().contains("order"));
    }

    void vendorProperties_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("problems");
        QTest::addColumn<QString>("indexUrl");  // empty: no asset index
        QTest::addColumn<bool>("known");
        QTest::newRow("launcher 18") << QByteArray(R"({"minimumLauncherVersion": 18})") << 0 << "" << false;
        // The limit lies between these rows: 18 is accepted silently, 19 is the first value to
        // give a problem.
        QTest::newRow("launcher 19") << QByteArray(R"({"minimumLauncherVersion": 19})") << 1 << "" << false;
        QTest::newRow("launcher 21.0") << QByteArray(R"({"minimumLauncherVersion": 21.0})") << 1 << "" << false;
        QTest::newRow("legacy assets") << QByteArray(R"({"assets": "legacy"})") << 0 << MojangAssetIndexInfo::legacyIndexLocation << false;
        // Without an "assetIndex" object the address is built from the name: the base location,
        // then 1.7.10, then .json. The name "legacy" in the row above has a location of its own.
        QTest::newRow("1.7.10 assets") << QByteArray(R"({"assets": "1.7.10"})") << 0
                                       << MojangAssetIndexInfo::indexBaseLocation + QStringLiteral("1.7.10.json") << false;
        QTest::newRow("asset index")
            << QByteArray(R"({"assets": "x", "assetIndex": {"id": "x", "sha1": "s", "size": 1, "totalSize": 2, "url": "x.json"}})") << 0
            << "x.json" << true;
        QTest::newRow("neither") << QByteArray("{}") << 0 << "" << false;
    }

    void vendorProperties()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, indexUrl);
        VersionFile file;
        // Calling the property reader directly skips the checks on the component as a whole, so a
        // row can expect 0 problems although it has no uid.
        MojangVersionFormat::readVersionProperties(QJsonDocument::fromJson(json).object(), &file);
        QTEST(int(file.getProblems().size()), "problems");
        if (file.getProblems().size() == 1) {
            // The message has to name the highest launcher version that is understood, 18, next to
            // the application's display name.
            QVERIFY(file.getProblems().first().description.contains(QStringLiteral("(18)")));
            QVERIFY(file.getProblems().first().description.contains(BuildConfig.displayName));
        }
        // An empty indexUrl in a row means that no index may exist. The return below then keeps
        // the remaining checks from following a null pointer.
        QCOMPARE(bool(file.assetIndex), !indexUrl.isEmpty());
        if (!file.assetIndex)
            return;
        QCOMPARE(file.assetIndex->url, indexUrl);
        QTEST(file.assetIndex->known, "known");

        // A made-up asset index is not written back.
        QJsonObject written;
        MojangVersionFormat::writeVersionProperties(&file, written);
        QCOMPARE(written.contains("assetIndex"), file.assetIndex->known);
        // The name is written even when the made-up index is not, so the next read can derive the
        // same index from it again.
        QCOMPARE(written.contains("assets"), !file.assets.isEmpty());
    }

    void vendorLibraryKeys()
    {
        // Serves only as the place where the library reader can record problems.
        VersionFile problems;
        const QJsonObject obj = QJsonDocument::fromJson(R"({"name": "a:b:1", "natives": {"linux": "natives-linux", "osx": 5},
            "rules": [{"action": "allow", "os": {"arch": "x86"}}, {"action": "Allow"}, {"action": "disallow", "os": {"name": "osx", "version": "^10"}}],
            "downloads": {}, "extract": {"exclude": ["META-INF/"]}})")
                                    .object();
        const Library::Ptr library = MojangVersionFormat::libraryFromJson(problems, obj, QStringLiteral("f.json"));
        // The 5 under "osx" is not text, so that entry is dropped without an exception and only
        // "linux" is left.
        QCOMPARE(library->nativeClassifiers().keys(), QStringList{"linux"});
        QCOMPARE(library->rules().size(), 3);
        // An "os" object without a name is not kept, so the rule no longer has any condition on
        // the system, and "x86" is gone when it is written.
        QVERIFY(!library->rules().at(0).os.has_value());
        // Actions are matched with regard to case: "Allow" is not "allow" and becomes Unspecified.
        // On writing, such a rule turns into an empty object.
        QCOMPARE(library->rules().at(1).action, Rule::Action::Unspecified);
        QCOMPARE(library->rules().at(2).os->version, QStringLiteral("^10"));
        QVERIFY(library->applyRules());
        // An empty "downloads" object is still remembered as present, which is why it comes back
        // as an empty object below instead of vanishing.
        QVERIFY(library->vendorDownloads() && !library->vendorDownloads()->artifact);

        QJsonObject written;
        MojangVersionFormat::writeLibraryProperties(*library, written);
        QCOMPARE(written.value("downloads").toObject(), QJsonObject{});
        const QJsonArray rules = written.value("rules").toArray();
        QCOMPARE(rules.at(0).toObject(), (QJsonObject{{"action", "allow"}}));
        QCOMPARE(rules.at(1).toObject(), QJsonObject{});

        // Excludes of a library without natives are read but not written.
        const Library::Ptr plain = MojangVersionFormat::libraryFromJson(
            problems, QJsonDocument::fromJson(R"({"name": "a:b:1", "extract": {"exclude": ["x"]}})").object(), QStringLiteral("f.json"));
        QJsonObject plainWritten;
        MojangVersionFormat::writeLibraryProperties(*plain, plainWritten);
        QVERIFY(!plainWritten.contains("extract"));

        const auto info =
            MojangVersionFormat::downloadInfoFromJson(QJsonDocument::fromJson(R"({"sha1": "s", "size": 3, "url": "u"})").object());
        // No path was given on reading, so the key must not appear with empty text on writing.
        QVERIFY(!MojangVersionFormat::downloadInfoToJson(info).contains("path"));
    }

    void s3Time_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        // UTC is written as +00:00, not with the letter Z.
        QTest::newRow("utc") << QDateTime(QDate(2013, 4, 23), QTime(17, 27, 46), Qt::UTC) << "2013-04-23T17:27:46+00:00";
        // The offset is minus 19800 seconds, that is five and a half hours, and the sign applies
        // to hours and minutes together.
        QTest::newRow("negative") << QDateTime(QDate(2013, 4, 23), QTime(17, 27, 46), Qt::OffsetFromUTC, -(5 * 3600 + 30 * 60))
                                  << "2013-04-23T17:27:46-05:30";
        // 3599 seconds are 59 minutes and 59 seconds. The format has no place for seconds in the
        // offset, so they are cut off, not rounded up to +01:00.
        QTest::newRow("seconds dropped") << QDateTime(QDate(2013, 4, 23), QTime(17, 27, 46), Qt::OffsetFromUTC, 3599)
                                         << "2013-04-23T17:27:46+00:59";
    }

    void s3Time()
    {
        QFETCH(QDateTime, time);
        QTEST(MojangVersionFormat::timeToS3Time(time), "text");
    }

    void releaseTimes()
    {
        VersionFile missing;
        MojangVersionFormat::readVersionProperties(QJsonObject{}, &missing);
        // A missing time stays null, and the writer leaves the key out for a null time, so no
        // invented date gets into the file.
        QVERIFY(missing.releaseTime.isNull());
        QJsonObject written;
        MojangVersionFormat::writeVersionProperties(&missing, written);
        QVERIFY(!written.contains("releaseTime"));

        // Without an offset the time is local and comes back with the local offset.
        VersionFile local;
        MojangVersionFormat::readVersionProperties(QJsonObject{{"releaseTime", "2020-01-02T03:04:05"}}, &local);
        QCOMPARE(local.releaseTime.timeSpec(), Qt::LocalTime);
        QJsonObject localWritten;
        MojangVersionFormat::writeVersionProperties(&local, localWritten);
        // Only the start is compared, because the offset that follows depends on the time zone of
        // the machine running the test.
        QVERIFY(localWritten.value("releaseTime").toString().startsWith(QStringLiteral("2020-01-02T03:04:05")));
    }
};

QTEST_GUILESS_MAIN(VersionFormatsTest)
#include "tst_VersionFormats.moc"
