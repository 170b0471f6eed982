/*
 * Parses small JSON version files, applies them to a LaunchProfile one after another and checks
 * what the merged profile reports. Where a test applies several files, their order matters:
 * depending on the field, a later file replaces, extends or loses to an earlier one. The profiles
 * are filled directly under a 64-bit Linux context, except in the last test, where a PackProfile
 * builds its own from components and patches in a temporary folder.
 */
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "FileSystem.h"
#include "MessageCapture.h"
#include "ProfileTestServices.h"
#include "TestPackProfileHost.h"
#include "TestUtil.h"
#include "profile/LaunchProfile.h"
#include "profile/PackProfile.h"
#include "versionfile/OneSixVersionFormat.h"

namespace {

// QJsonDocument::fromJson gets no error argument, so a typo in a test's JSON gives a null document
// and shows up only in what versionFileFromJson makes of it.
VersionFile::Ptr parse(const QByteArray& json)
{
    return OneSixVersionFormat::versionFileFromJson(QJsonDocument::fromJson(json), QStringLiteral("test.json"), false);
}

// javaArchitecture decides what ${arch} in a native classifier turns into: "64" leads to
// natives-linux-64 in architectureNatives. Each call returns a new context, so a test may change
// its copy.
RuntimeContext linux64()
{
    RuntimeContext context;
    context.javaArchitecture = QStringLiteral("64");
    context.javaRealArchitecture = QStringLiteral("amd64");
    return context;
}

// Gives the full coordinates in list order, so that one comparison checks order, versions and
// duplicates together.
QStringList names(const QList<Library::Ptr>& libraries)
{
    QStringList out;
    for (const auto& library : libraries)
        out.append(library->rawName().serialize());
    return out;
}

}  // namespace

// Qt Test runs each private slot as a test case. A slot with a twin ending in _data runs once per
// row of that twin, with a new LaunchProfile each time.
class LaunchProfileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyProfile()
    {
        LaunchProfile profile;
        QCOMPARE(profile.getProblemSeverity(), ProblemSeverity::None);
        const auto assets = profile.getMinecraftAssets();
        QCOMPARE(assets->id, QStringLiteral("legacy"));
        QVERIFY(assets->url.endsWith(QStringLiteral("/mc/assets/legacy/c0fd82e8ce9fbc93119e40d96d5a4e62cfa3f729/legacy.json")));
        QVERIFY(!assets->known);
        QVERIFY(assets->sha1.isEmpty());
        // Without assets of its own the profile makes the legacy entry anew on each call, so
        // callers must not compare these pointers to tell whether the assets changed.
        QVERIFY(profile.getMinecraftAssets() != assets);
    }

    // Version, type and assets count only when they come from the uid net.minecraft, while the
    // main class is taken from whichever file names one last. The second file offers all four
    // values and only its main class gets through.
    void onlyTheGameSetsItsVersion()
    {
        LaunchProfile profile;
        profile.applyVersionFile(parse(R"({"uid": "net.minecraft", "version": "1.20.1", "type": "release", "assets": "5",
                                           "mainClass": "game.Main"})"),
                                 linux64());
        profile.applyVersionFile(parse(R"({"uid": "net.fabricmc.fabric-loader", "version": "0.16", "type": "snapshot", "assets": "9",
                                           "mainClass": "fabric.Main"})"),
                                 linux64());
        // An empty main class must not wipe the one set before it, so fabric.Main has to survive
        // this file.
        profile.applyVersionFile(parse(R"({"uid": "org.other", "mainClass": ""})"), linux64());
        QCOMPARE(profile.getMinecraftVersion(), QStringLiteral("1.20.1"));
        QCOMPARE(profile.getMinecraftVersionType(), QStringLiteral("release"));
        QCOMPARE(profile.getMinecraftAssets()->id, QStringLiteral("5"));
        QCOMPARE(profile.getMainClass(), QStringLiteral("fabric.Main"));
    }

    void listsMerge()
    {
        LaunchProfile profile;
        profile.applyVersionFile(parse(R"({"uid": "a", "+tweakers": ["A", "B"], "+jvmArgs": ["-X"], "+traits": ["t1"],
                                           "compatibleJavaMajors": [8, 17]})"),
                                 linux64());
        profile.applyVersionFile(parse(R"({"uid": "b", "+tweakers": ["A"], "+jvmArgs": ["-X"], "+traits": ["t1", "t2"],
                                           "compatibleJavaMajors": [17], "compatibleJavaName": "java-runtime-gamma"})"),
                                 linux64());
        // A repeated tweaker moves to the end instead of appearing twice: A, B followed by A gives
        // B, A.
        QCOMPARE(profile.getTweakers(), (QStringList{"B", "A"}));
        // JVM arguments are appended as they come, repeats included, because an argument's meaning
        // can depend on its neighbours and position.
        QCOMPARE(profile.getJvmArgs(), (QStringList{"-X", "-X"}));
        QCOMPARE(profile.getTraits(), (QSet<QString>{"t1", "t2"}));
        // The Java majors are also joined without removing repeats: 8, 17 followed by 17 gives 8,
        // 17, 17.
        QCOMPARE(profile.getCompatibleJavaMajors(), (QList<int>{8, 17, 17}));
        QCOMPARE(profile.getCompatibleJavaName(), QStringLiteral("java-runtime-gamma"));
    }

    void libraryVersions_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("kept");
        QTest::newRow("later is newer") << QStringLiteral("1.0") << QStringLiteral("2.0") << QStringLiteral("2.0");
        QTest::newRow("later is older") << QStringLiteral("2.0") << QStringLiteral("1.0") << QStringLiteral("2.0");
        QTest::newRow("equal") << QStringLiteral("1.0") << QStringLiteral("1.0") << QStringLiteral("1.0");
    }

    void libraryVersions()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, kept);
        LaunchProfile profile;
        profile.applyVersionFile(
            parse(
                QStringLiteral(R"({"uid": "a", "libraries": [{"name": "org.x:lib:%1"}, {"name": "org.y:other:1"}]})").arg(first).toUtf8()),
            linux64());
        // The url is the mark of the second file's entry. With equal versions the coordinates look
        // the same, and only the repository URL tells which entry was kept.
        profile.applyVersionFile(
            parse(QStringLiteral("{\"uid\": \"b\", \"libraries\": [{\"name\": \"org.x:lib:%1\", \"url\": \"https://b/\"}]}")
                      .arg(second)
                      .toUtf8()),
            linux64());
        // The winner takes the place of the first entry whichever file it came from: with 1.0 then
        // 2.0 the list is lib:2.0, other:1, not other:1, lib:2.0. Class path order therefore does
        // not shift on an upgrade.
        QCOMPARE(names(profile.getLibraries()), (QStringList{QStringLiteral("org.x:lib:") + kept, QStringLiteral("org.y:other:1")}));
        // With equal versions the earlier component's entry stays.
        if (first == second)
            QVERIFY(profile.getLibraries().first()->repositoryURL().isEmpty());
    }

    void nativesAndMavenFiles()
    {
        LaunchProfile profile;
        // The same coordinates appear once plain and once with natives. They land in separate
        // lists, so neither replaces the other, and the entry with natives for osx alone lands in
        // neither list.
        profile.applyVersionFile(parse(R"({"uid": "a", "libraries": [{"name": "org.lwjgl:lwjgl:3.3.1"},
                                                 {"name": "org.lwjgl:lwjgl:3.3.1", "natives": {"linux": "natives-linux"}},
                                                 {"name": "org.only:mac:1", "natives": {"osx": "natives-osx"}}],
                     "mavenFiles": [{"name": "org.m:file:1"}, {"name": "org.m:file:2"}, {"name": "org.m:file:1"}]})"),
                                 linux64());
        QCOMPARE(names(profile.getLibraries()), QStringList{QStringLiteral("org.lwjgl:lwjgl:3.3.1")});
        QCOMPARE(names(profile.getNativeLibraries()), QStringList{QStringLiteral("org.lwjgl:lwjgl:3.3.1")});
        // Maven files follow another rule than libraries: two versions of one artifact both stay,
        // and only the exact repeat of version 1 is dropped.
        QCOMPARE(names(profile.getMavenFiles()), (QStringList{"org.m:file:1", "org.m:file:2"}));
    }

    void libraryFilesWithJarMods()
    {
        LaunchProfile profile;
        profile.applyVersionFile(
            parse(R"({"uid": "net.minecraft", "version": "1.5.2", "mainJar": {"name": "com.mojang:minecraft:1.5.2:client"},
                                           "libraries": [{"name": "org.x:lib:1"}],
                                           "jarMods": [{"name": "custom.jarmods:abc:1", "ZVT-hint": "local"}]})"),
            linux64());
        QStringList jars, natives;
        // The result is the one library followed by the main jar. With a last argument of true,
        // the main jar is minecraft.jar in the given bin folder, where the jar mods are to be
        // merged in.
        profile.getLibraryFiles(linux64(), jars, natives, QStringLiteral("/override"), QStringLiteral("/inst/bin"), true);
        QCOMPARE(jars.size(), 2);
        QCOMPARE(jars.last(), QStringLiteral("/inst/bin/minecraft.jar"));
        // With false the same profile gives the main jar's own path under libraries, although it
        // still has a jar mod.
        profile.getLibraryFiles(linux64(), jars, natives, QStringLiteral("/override"), QStringLiteral("/inst/bin"), false);
        QVERIFY(jars.last().endsWith(QStringLiteral("libraries/com/mojang/minecraft/1.5.2/minecraft-1.5.2-client.jar")));
    }

    void architectureNatives()
    {
        LaunchProfile profile;
        const QByteArray file = R"({"uid": "a", "libraries": [{"name": "org.n:nat:1", "natives": {"linux": "natives-linux-${arch}"}}]})";
        profile.applyVersionFile(parse(file), linux64());
        QStringList jars, natives;
        profile.getLibraryFiles(linux64(), jars, natives, QString(), QString());
        QCOMPARE(natives.size(), 1);
        QVERIFY(natives.first().endsWith(QStringLiteral("nat-1-natives-linux-64.jar")));
        RuntimeContext odd = linux64();
        odd.javaArchitecture = QStringLiteral("x64");
        // The lists still hold the first call's result here. That natives ends up empty shows two
        // things: getLibraryFiles clears its output lists, and an architecture of "x64" yields no
        // native file at all instead of a path ending in natives-linux-x64.
        profile.getLibraryFiles(odd, jars, natives, QString(), QString());
        QVERIFY(natives.isEmpty());
    }

    void realVendorFile()
    {
        QJsonObject obj = QJsonDocument::fromJson(FS::read(TestUtil::dataPath(QStringLiteral("profile/vendor-1.12.2.json")))).object();
        // The uid has to be net.minecraft for the version and assets to count, as
        // onlyTheGameSetsItsVersion shows. Both values are put in before parsing, and insert would
        // replace any already there.
        obj.insert(QStringLiteral("uid"), QStringLiteral("net.minecraft"));
        obj.insert(QStringLiteral("version"), QStringLiteral("1.12.2"));
        const auto file = OneSixVersionFormat::versionFileFromJson(QJsonDocument(obj), QStringLiteral("1.12.2.json"), false);
        LaunchProfile profile;
        profile.applyVersionFile(file, linux64());
        QCOMPARE(profile.getMinecraftVersion(), QStringLiteral("1.12.2"));
        QCOMPARE(profile.getMinecraftAssets()->id, QStringLiteral("1.12"));
        QCOMPARE(profile.getMinecraftAssets()->sha1, QStringLiteral("a21e1ded1a24ea1548dd8db0cf30b6acb02655a9"));
        QCOMPARE(profile.getMainClass(), QStringLiteral("net.minecraft.client.main.Main"));
        QVERIFY(profile.getMainJar());
        // Linux natives only (the macOS-only bridge is dropped); of the two LWJGL platform versions
        // the higher one stays.
        const QStringList natives = names(profile.getNativeLibraries());
        QVERIFY(natives.contains(QStringLiteral("org.lwjgl.lwjgl:lwjgl-platform:2.9.4-nightly-20150209")));
        QVERIFY(!natives.contains(QStringLiteral("org.lwjgl.lwjgl:lwjgl-platform:2.9.2-nightly-20140822")));
        QVERIFY(!natives.contains(QStringLiteral("ca.weblite:java-objc-bridge:1.0.0")));
        QCOMPARE(profile.getProblemSeverity(), ProblemSeverity::None);
    }

    void profileOfAList()
    {
        // Declared in this order so that the host is destroyed first, then the services, and the
        // folder last.
        QTemporaryDir dir;
        ProfileTestServices services(dir.path());
        TestPackProfileHost host(dir.filePath(QStringLiteral("instance")));
        PackProfile* list = host.packProfile();
        // Each patch carries a trait of its own, so the merged trait set tells exactly which
        // components took part.
        FS::write(list->patchFilePath(QStringLiteral("net.minecraft")),
                  R"({"formatVersion": 1, "uid": "net.minecraft", "version": "1.21", "mainClass": "game.Main", "+traits": ["game"]})");
        FS::write(list->patchFilePath(QStringLiteral("org.off")), R"({"formatVersion": 1, "uid": "org.off", "+traits": ["off"]})");
        FS::write(list->patchFilePath(QStringLiteral("org.dep")), R"({"formatVersion": 1, "uid": "org.dep", "+traits": ["dep"]})");
        // Being disabled keeps org.off out, but org.dep is also dependencyOnly and still
        // contributes, hence the traits game and dep. org.missing has no patch file, and the
        // offline reload must succeed all the same because it is disabled.
        FS::write(dir.filePath(QStringLiteral("instance/zvt-pack.json")),
                  R"({"formatVersion": 1, "components": [{"uid": "net.minecraft"}, {"uid": "org.off", "disabled": true},
                     {"uid": "org.dep", "dependencyOnly": true, "disabled": true}, {"uid": "org.missing", "disabled": true}]})");
        MessageCapture capture;
        QVERIFY(host.reload(Net::Mode::Offline).success);
        const auto profile = list->getProfile();
        // The profile is kept between calls: the same pointer comes back until
        // invalidateLaunchProfile is called.
        QCOMPARE(list->getProfile(), profile);
        QCOMPARE(profile->getTraits(), (QSet<QString>{"game", "dep"}));
        QCOMPARE(profile->getMainClass(), QStringLiteral("game.Main"));
        // The disabled component without data contributes nothing, not even its severity.
        QCOMPARE(profile->getProblemSeverity(), ProblemSeverity::None);
        list->invalidateLaunchProfile();
        // Invalidating makes the next call build another profile but leaves the old one intact, so
        // whoever still holds it can go on reading it.
        QVERIFY(list->getProfile() != profile);
        QCOMPARE(profile->getMainClass(), QStringLiteral("game.Main"));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(LaunchProfileTest)
#include "tst_LaunchProfile.moc"
