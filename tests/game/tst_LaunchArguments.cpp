/*
 * Checks what a MinecraftInstance hands to a launch: Java options, component and agent arguments,
 * game arguments, substituted variables and the process environment, along with the library and
 * graphics card helpers behind them. Before each table row, init() builds a temporary folder, test
 * services and an instance folder. A test then calls open() with a fixture, changes settings on
 * the returned instance and compares the resulting lists or variables with literal ones. The
 * settings must be in place before the query, because the query is what turns them into arguments.
 * Variables that a test changes sit in scoped objects, so the next row starts from the machine's
 * own values.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "AuthSession.h"
#include "FileSystem.h"
#include "GameInstanceFolder.h"
#include "GameTestServices.h"
#include "GpuSwitching.h"
#include "LibraryUtils.h"
#include "MessageCapture.h"
#include "MinecraftInstance.h"
#include "MinecraftTarget.h"
#include "ScopedCurrentFolder.h"

namespace {

// Sets an environment variable for the life of the object, then puts the old state back.
class ScopedEnv {
public:
    // The members are initialised in the order of their declaration, and all of them before the
    // constructor body runs, so the old state is read before qputenv() replaces it. Whether the
    // variable was set is kept apart from its value, because qgetenv() returns an empty array both
    // for an unset variable and for one set to nothing.
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    // A variable that did not exist before is removed, not left behind as an empty one, since a
    // program can tell the two apart. Several objects in one scope are undone in reverse order, so
    // two of them on the same variable would still end at the first state.
    ~ScopedEnv()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must live as long as the object. The callers here pass
    // string literals, which last for the whole program.
    const char* m_name;
    bool m_wasSet;
    QByteArray m_old;
};

// Only the launch mode varies; the other values are fixed, and the expected lists repeat them word
// for word. A change to "Steve", "session-1", "token-1" or "msa" has to be made in
// gameArguments(), tweakersAndDemo() and joinTargets() too.
AuthSessionPtr onlineSession(AuthSession::LaunchMode mode = AuthSession::Online)
{
    auto session = std::make_shared<AuthSession>();
    session->launchMode = mode;
    session->playerName = QStringLiteral("Steve");
    session->profileId = QStringLiteral("uuid-1");
    session->sessionId = QStringLiteral("session-1");
    session->accessToken = QStringLiteral("token-1");
    session->userType = QStringLiteral("msa");
    return session;
}

// The flag decides how the same kind of text is read: "My World" with true is a world to open,
// while "mc.example.org:25570" with false is a server address with a port.
MinecraftTargetPtr target(const QString& text, bool world)
{
    return std::make_shared<MinecraftTarget>(MinecraftTarget::parse(text, world));
}

}  // namespace

// The members are rebuilt around each test row by init() and cleanup(). They are declared in the
// order in which they depend on each other, so even plain destruction, which runs backwards,
// leaves the current folder first and deletes the directory last.
class LaunchArgumentsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Supplies the global settings that open() gives to each instance, and stands in for detected
    // facts such as library paths and capabilities, which a test sets directly.
    std::unique_ptr<GameTestServices> m_services;
    std::unique_ptr<GameInstanceFolder> m_folder;
    // Optional so that init() can enter the folder at a chosen moment and cleanup() can leave it
    // again before the directory goes away. The relative Java path in instanceVariables() is
    // expected under this folder.
    std::optional<ScopedCurrentFolder> m_currentFolder;

    SettingsObjectPtr global() { return m_services->settings(); }
    // Builds an absolute path below the temporary directory and creates nothing there, so it also
    // serves for files that are meant to be missing. It needs m_dir, which exists only between
    // init() and cleanup().
    QString data(const QString& relative) const { return QDir(m_dir->path()).filePath(relative); }

    // Writes the instance to disk, then opens and loads it. The fixture is installed as the
    // net.minecraft component whatever its file is called, which lets "legacy.json" or "bare.json"
    // play the part of the game. Callers hold the result in a local variable, so the instance is
    // gone before cleanup() releases the services it was opened with.
    std::unique_ptr<MinecraftInstance> open(const QString& fixture, const QByteArray& extraComponents = QByteArray())
    {
        m_folder->copyPatch(QStringLiteral("net.minecraft"), fixture);
        // The extra text is spliced in as raw JSON behind the first entry, so it has to begin with
        // its own comma, as in xrandrSwitchOnlyForLwjgl(). With the empty default the list holds
        // the game alone.
        m_folder->writeComponents("[{\"uid\": \"net.minecraft\", \"important\": true}" + extraComponents + "]");
        auto instance = m_folder->open(global());
        // A failed load gives a warning and not a test failure, since QVERIFY cannot be used in a
        // function that returns a value. The instance is still returned, and the warning explains
        // the comparisons that fail afterwards.
        if (!GameInstanceFolder::load(*instance))
            qWarning() << "The component list of the test instance did not load";
        return instance;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // No system bus here, whatever the machine has: the GPU switch falls back.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tarvel-test-bus");
    }

    // The directory comes first because the services, the instance folder and the current folder
    // are all given paths inside it. A QVERIFY that fails here leaves the later members empty.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_services = std::make_unique<GameTestServices>(m_dir->path());
        // A loopback address keeps metadata requests on this machine, so the results do not depend
        // on a network.
        m_services->set(QStringLiteral("MetaURLOverride"), QStringLiteral("http://127.0.0.1:9/"));
        m_folder = std::make_unique<GameInstanceFolder>(data(QStringLiteral("instances/inst")));
        m_currentFolder.emplace(m_dir->path());
        QVERIFY(m_currentFolder->entered());
    }
    void cleanup()
    {
        // The process has to step out of the temporary directory before that directory is deleted,
        // which is why the current folder is first and m_dir last. Resetting an empty member does
        // nothing, so this also works after an init() that stopped early.
        m_currentFolder.reset();
        m_folder.reset();
        m_services.reset();
        m_dir.reset();
    }

    void heapSizes_data()
    {
        // The column names and types must match the QFETCH lines of the test function exactly,
        // because the values are looked up by name at run time. The first four columns are input,
        // the last two the expected pair.
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<qint64>("automaticSize");
        QTest::addColumn<qint64>("minimum");
        QTest::addColumn<qint64>("maximum");
        QTest::addColumn<qint64>("initial");
        QTest::addColumn<qint64>("largest");
        QTest::newRow("ordered") << false << qint64(0) << qint64(512) << qint64(1024) << qint64(512) << qint64(1024);
        // A minimum above the maximum is put in order and not rejected: 1024 and 512 give 512 as
        // the first size and 1024 as the largest.
        QTest::newRow("swapped") << false << qint64(0) << qint64(1024) << qint64(512) << qint64(512) << qint64(1024);
        QTest::newRow("equal") << false << qint64(0) << qint64(2048) << qint64(2048) << qint64(2048) << qint64(2048);
        // A known automatic size replaces both configured values, so 6144 is the first and the
        // largest size and the configured 512 and 1024 are ignored.
        QTest::newRow("automatic") << true << qint64(6144) << qint64(512) << qint64(1024) << qint64(6144) << qint64(6144);
        // An automatic size of 0 means that no size could be worked out. The configured values are
        // used then, and they are still put in order: 1024 and 512 become 512 and 1024.
        QTest::newRow("automatic, memory unknown") << true << qint64(0) << qint64(1024) << qint64(512) << qint64(512) << qint64(1024);
    }
    void heapSizes()
    {
        QFETCH(bool, automatic);
        QFETCH(qint64, automaticSize);
        QFETCH(qint64, minimum);
        QFETCH(qint64, maximum);
        QFETCH(qint64, initial);
        QFETCH(qint64, largest);
        // A static call, so this test needs no instance. The structured binding takes the pair
        // apart in the order smaller size, larger size.
        const auto [first, second] = MinecraftInstance::heapSizes(automatic, uint64_t(automaticSize), minimum, maximum);
        QCOMPARE(first, initial);
        QCOMPARE(second, largest);
    }

    // The baseline that other tests build on. Nothing but the Java version is set, so 512 and 4096
    // are the memory values an untouched instance starts with, and instanceVariables() and
    // collectorPresets() expect the same ones.
    void plainJavaArguments()
    {
        auto instance = open(QStringLiteral("net.minecraft.json"));
        instance->settings()->set(QStringLiteral("JavaVersion"), QStringLiteral("17.0.8"));
        QCOMPARE(instance->javaArguments(), (QStringList{"-Duser.language=en", "-Xms512m", "-Xmx4096m"}));
    }

    // Java 8 dropped the permanent generation, so the option makes sense only for older versions.
    // An empty expected text stands for "no such option".
    void permanentGeneration_data()
    {
        QTest::addColumn<QString>("java");
        QTest::addColumn<int>("permGen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("java 7") << "1.7.0_80" << 128 << "-XX:PermSize=128m";
        // A version that cannot be read is treated like an old Java, so the configured 256 is
        // still passed on.
        QTest::newRow("unparseable") << "" << 256 << "-XX:PermSize=256m";
        // Java 6 would understand the option, but 64 is taken as the default, and a default is not
        // spelled out on the command line.
        QTest::newRow("default of 64") << "1.6.0" << 64 << "";
        QTest::newRow("java 8") << "1.8.0_400" << 128 << "";
        QTest::newRow("java 21") << "21.0.2" << 128 << "";
    }
    void permanentGeneration()
    {
        QFETCH(QString, java);
        QFETCH(int, permGen);
        QFETCH(QString, expected);
        auto instance = open(QStringLiteral("net.minecraft.json"));
        const SettingsObjectPtr s = instance->settings();
        s->set(QStringLiteral("JavaVersion"), java);
        // The instance's own memory values are switched on together with the value under test, in
        // the same way as the other "Override" settings in these tests.
        s->set(QStringLiteral("OverrideMemory"), true);
        s->set(QStringLiteral("PermGen"), permGen);
        const QStringList arguments = instance->javaArguments();
        // The filter matches part of an argument, so a second option containing "PermSize" would
        // be caught as well and make the comparison fail. The check therefore covers both the
        // value and the number of such options.
        const QStringList permSize = arguments.filter(QStringLiteral("PermSize"));
        QCOMPARE(permSize, expected.isEmpty() ? QStringList() : QStringList{expected});
    }

    // Java 9 brought modules and the --add-opens option; a Java 8 does not know it and would
    // refuse to start. The same instance settings must therefore give different arguments for the
    // two versions.
    void onlineFixesOpenTheNetModule_data()
    {
        QTest::addColumn<QString>("java");
        QTest::addColumn<bool>("opened");
        QTest::newRow("java 17") << "17.0.1" << true;
        QTest::newRow("java 8") << "1.8.0_51" << false;
    }
    void onlineFixesOpenTheNetModule()
    {
        QFETCH(QString, java);
        QFETCH(bool, opened);
        auto instance = open(QStringLiteral("legacy.json"));
        const SettingsObjectPtr s = instance->settings();
        s->set(QStringLiteral("JavaVersion"), java);
        s->set(QStringLiteral("OverrideLegacySettings"), true);
        s->set(QStringLiteral("OnlineFixes"), true);
        const QStringList arguments = instance->javaArguments();
        // The option and its value are two separate list entries, so the value is looked up right
        // behind the option. indexOf() gives -1 when the option is missing, which makes "at >= 0"
        // the test for its presence.
        const qsizetype at = arguments.indexOf(QStringLiteral("--add-opens"));
        QCOMPARE(at >= 0, opened);
        // Run only when the option is expected: with at == -1 the lookup would read entry 0, which
        // has nothing to do with modules.
        if (opened)
            QCOMPARE(arguments.value(at + 1), QStringLiteral("java.base/java.net=ALL-UNNAMED"));
    }

    // Two conditions have to hold together for the switch: the instance has the org.lwjgl
    // component, and no xrandr program can be found. Each of the other two rows breaks one of
    // them.
    void xrandrSwitchOnlyForLwjgl_data()
    {
        QTest::addColumn<bool>("lwjgl");
        QTest::addColumn<bool>("xrandrOnPath");
        QTest::addColumn<bool>("expected");
        QTest::newRow("lwjgl, no xrandr") << true << false << true;
        QTest::newRow("lwjgl, xrandr") << true << true << false;
        QTest::newRow("no lwjgl, no xrandr") << false << false << false;
    }
    void xrandrSwitchOnlyForLwjgl()
    {
        QFETCH(bool, lwjgl);
        QFETCH(bool, xrandrOnPath);
        QFETCH(bool, expected);
        const QString bin = data(QStringLiteral("bin"));
        // The folder is created in each row, so PATH names a real but possibly empty folder and a
        // missing xrandr is the only difference between the rows.
        QVERIFY(QDir().mkpath(bin));
        if (xrandrOnPath) {
            FS::write(bin + "/xrandr", "#!/bin/sh\n");
            // The owner's execute bit is what makes the file count as a program in a search along
            // PATH; a plain file of that name would not be enough.
            QFile::setPermissions(bin + "/xrandr", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // PATH is replaced and not extended, so an xrandr installed on the machine cannot
        // influence the result. The old value returns when the test function ends.
        ScopedEnv path("PATH", bin.toLocal8Bit());
        auto instance =
            open(QStringLiteral("net.minecraft.json"), lwjgl ? QByteArray(R"(, {"uid": "org.lwjgl", "version": "2.9.4"})") : QByteArray());
        QCOMPARE(instance->javaArguments().contains(QStringLiteral("-DLWJGL_DISABLE_XRANDR=true")), expected);
    }

    // The rows cover how a preset and the user's own JVM arguments share one command line. The
    // "added" column holds what the preset contributes at the end of the list.
    void collectorPresets_data()
    {
        QTest::addColumn<QString>("jvmArgs");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<bool>("warned");
        QTest::newRow("preset alone") << ""
                                      << "lowmem" << QStringList{"-XX:+UseSerialGC"} << false;
        // The user's arguments already choose a collector and the preset would choose another one.
        // The user's choice stays, the preset adds nothing at all, and a warning says so.
        QTest::newRow("both select a collector") << "-Xss2m -XX:+UseG1GC"
                                                 << "throughput" << QStringList{} << true;
        // This preset adds only logging and chooses no collector, so it can stand beside the
        // user's -XX:+UseG1GC without a warning.
        QTest::newRow("preset without collector") << "-XX:+UseG1GC"
                                                  << "debug" << QStringList{"-Xlog:gc*"} << false;
        QTest::newRow("no preset") << "-XX:+UseG1GC"
                                   << "none" << QStringList{} << false;
    }
    void collectorPresets()
    {
        QFETCH(QString, jvmArgs);
        QFETCH(QString, preset);
        QFETCH(QStringList, added);
        QFETCH(bool, warned);
        auto instance = open(QStringLiteral("net.minecraft.json"));
        const SettingsObjectPtr s = instance->settings();
        s->set(QStringLiteral("JavaVersion"), QStringLiteral("17.0.8"));
        s->set(QStringLiteral("OverrideJavaArgs"), true);
        s->set(QStringLiteral("JvmArgs"), jvmArgs);
        s->set(QStringLiteral("JvmArgsGcPreset"), preset);

        // The capture has to exist before javaArguments() runs, because the warning is given while
        // the list is being built.
        MessageCapture capture;
        const QStringList arguments = instance->javaArguments();
        // Spells out the full order: language, the user's arguments, heap sizes, and then the
        // preset. "-Xss2m -XX:+UseG1GC" becomes two entries between the language and -Xms512m.
        // SkipEmptyParts matters for the row without user arguments, where a plain split would
        // leave one empty entry.
        const QStringList base =
            QStringList{"-Duser.language=en"} + jvmArgs.split(' ', Qt::SkipEmptyParts) + QStringList{"-Xms512m", "-Xmx4096m"};
        QCOMPARE(arguments, base + added);
        bool sawWarning = false;
        // Looks for the warning by type and by its beginning, so other messages and the rest of
        // the wording do not matter. The name of the preset is part of the text that is compared.
        for (const MessageCapture::Message& message : capture.messages())
            sawWarning |=
                message.type == QtWarningMsg && message.text.startsWith(QStringLiteral("Ignoring JVM GC preset \"%1\"").arg(preset));
        QCOMPARE(sawWarning, warned);
    }

    // Covers the arguments that come from the components themselves and the Java agents that
    // follow them, then the authentication agent, which is set on the instance and not by a
    // component.
    void extraArgumentsOfComponentsAndAgents()
    {
        auto instance = open(QStringLiteral("legacy.json"));
        instance->setName(QStringLiteral("My Pack"));
        const QString libraries = data(QStringLiteral("libraries"));
        const QStringList arguments = instance->extraArguments();
        // The whole list is compared, so order counts: plain arguments first, agents after them.
        // "-Dprofile=My Pack" stays one entry in spite of the space, because a list entry is not
        // split again. An agent with an argument gets "=mode=fast" behind its path, and the one
        // without an argument ends at ".jar".
        QCOMPARE(arguments, (QStringList{
                                "-Dfml.ignoreInvalidMinecraftCertificates=true",
                                "-Dfml.ignorePatchDiscrepancies=true",
                                "-Dgame.dir=" + instance->gameRoot(),
                                "-Dprofile=My Pack",
                                "-javaagent:" + libraries + "/org/example/agent/1.0/agent-1.0.jar=mode=fast",
                                "-javaagent:" + libraries + "/org/example/quiet-agent/1.0/quiet-agent-1.0.jar",
                            }));

        // The authentication agent always gets its "=".
        instance->setAuthlibInjector(QStringLiteral("/cache/authlib-injector.jar"), QString());
        QCOMPARE(instance->extraArguments().last(), QStringLiteral("-javaagent:/cache/authlib-injector.jar="));
        instance->setAuthlibInjector(QStringLiteral("/cache/authlib-injector.jar"), QStringLiteral("https://auth.example/api"));
        QCOMPARE(instance->extraArguments().last(), QStringLiteral("-javaagent:/cache/authlib-injector.jar=https://auth.example/api"));
        // An empty path takes the agent away again; the filter proves that no half-built
        // -javaagent entry is left behind.
        instance->setAuthlibInjector(QString(), QString());
        QVERIFY(instance->extraArguments().filter(QStringLiteral("authlib")).isEmpty());
    }

    // Placeholders are replaced inside longer texts as well as on their own: the name set here and
    // the game version meet in "Name-1.20.1". An empty placeholder, "${}", comes through
    // unchanged, and "releaserelease" shows two values joined without a gap.
    void placeholdersInComponentArguments()
    {
        auto instance = open(QStringLiteral("tokens.json"));
        instance->setName(QStringLiteral("Name"));
        QCOMPARE(instance->extraArguments(),
                 (QStringList{"Name-1.20.1", "${}", "x", "-Dlibs=" + data(QStringLiteral("libraries")), "releaserelease"}));
    }

    // A replacement library is named on the command line only when the settings ask for it and the
    // file exists. The test goes through three states of the same instance: nothing switched on,
    // both switched on with one file missing, and a custom path for the missing one.
    void nativeLibraryOverrides()
    {
        auto instance = open(QStringLiteral("net.minecraft.json"));
        const QString openal = data(QStringLiteral("system/libopenal.so"));
        const QString custom = data(QStringLiteral("custom/libglfw.so"));
        FS::write(openal, "lib");
        FS::write(custom, "lib");
        m_services->openalLibrary = openal;
        // The services report a path here, but no file is written to it. This separates "a library
        // is known" from "a library is there".
        m_services->glfwLibrary = data(QStringLiteral("system/libglfw.so"));  // not there

        const SettingsObjectPtr s = instance->settings();
        QVERIFY(instance->extraArguments().filter(QStringLiteral("libname")).isEmpty());

        s->set(QStringLiteral("OverrideNativeWorkarounds"), true);
        s->set(QStringLiteral("UseNativeOpenAL"), true);
        s->set(QStringLiteral("UseNativeGLFW"), true);
        // GLFW is requested too, yet its file is missing, so OpenAL is the only entry. A request
        // that cannot be met is left out and does not put a dead path on the command line.
        QCOMPARE(instance->extraArguments(), QStringList{"-Dorg.lwjgl.openal.libname=" + openal});

        s->set(QStringLiteral("CustomGLFWPath"), custom);
        // The custom path exists, so it takes the place of the missing system one. The OpenAL
        // entry is unaffected and stays in front.
        QCOMPARE(instance->extraArguments(), (QStringList{"-Dorg.lwjgl.openal.libname=" + openal, "-Dorg.lwjgl.glfw.libname=" + custom}));
    }

    // Follows the game's argument template from the fixture with and without a session. The null
    // target means that no server or world is appended.
    void gameArguments()
    {
        auto instance = open(QStringLiteral("net.minecraft.json"));
        const QString game = instance->gameRoot();
        QCOMPARE(instance->processMinecraftArgs(onlineSession(), nullptr),
                 (QStringList{"--username", "Steve", "--version", "1.20.1", "--gameDir", game, "--assetIndex", "5", "--accessToken",
                              "token-1", "--userType", "msa", "--versionType", "release", "--note", "x"}));
        // Without a session its placeholders leave empty arguments.
        const QStringList anonymous = instance->processMinecraftArgs(nullptr, nullptr);
        // Entry 1 is the value behind --username and entry 9 the one behind --accessToken. Both
        // stay as empty strings, so the total is still 16, the same as with a session; if they
        // were dropped, each later option would take its neighbour as its value.
        QCOMPARE(anonymous.at(1), QString());
        QCOMPARE(anonymous.at(9), QString());
        QCOMPARE(anonymous.size(), 16);
    }

    // Only the end of the argument list is compared, since the part before it is covered by
    // gameArguments(). The two fixtures stand for games with and without the quick play options.
    void joinTargets_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("world");
        QTest::addColumn<QStringList>("tail");

        // With quick play, host and port travel as one text, "mc.example.org:25570", and not as
        // two options.
        QTest::newRow("quick play server") << "net.minecraft.json"
                                           << "mc.example.org:25570" << false
                                           << QStringList{"--quickPlayMultiplayer", "mc.example.org:25570"};
        QTest::newRow("quick play world") << "net.minecraft.json"
                                          << "My World" << true << QStringList{"--quickPlaySingleplayer", "My World"};
        // The older options take host and port apart: the brackets around the IPv6 address are
        // gone, and 25565 is filled in because no port was typed.
        QTest::newRow("old server options") << "legacy.json"
                                            << "[::1]" << false << QStringList{"--server", "::1", "--port", "25565"};
        // The old game has no option for opening a world, so nothing is appended and the list
        // still ends with the tweak class of the fixture.
        QTest::newRow("old game, world") << "legacy.json"
                                         << "My World" << true << QStringList{"net.minecraft.launchwrapper.AlphaVanillaTweaker"};
        QTest::newRow("placeholder in an address stays text")
            << "legacy.json"
            << "${auth_access_token}.evil.example" << false
            << QStringList{"--server", "${auth_access_token}.evil.example", "--port", "25565"};
    }
    void joinTargets()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, text);
        QFETCH(bool, world);
        QFETCH(QStringList, tail);
        auto instance = open(fixture);
        const QStringList arguments = instance->processMinecraftArgs(onlineSession(), target(text, world));
        // Takes as many entries from the end as the row expects. With four expected entries, the
        // slice starts four before the end, so anything appended after them would shift it and
        // fail the comparison.
        QCOMPARE(arguments.mid(arguments.size() - tail.size()), tail);
        // The address is typed by the user or comes from elsewhere, so a placeholder in it must
        // not be filled in. If it were, the session's token would become part of a host name,
        // "token-1.evil.example", and leave the machine with the name lookup.
        QVERIFY(!arguments.join(' ').contains(QStringLiteral("token-1.evil")));
    }

    // The tweak class is passed as an option and value behind the template's own arguments, and
    // --demo comes after both. The demo mode changes nothing else in the list.
    void tweakersAndDemo()
    {
        auto instance = open(QStringLiteral("legacy.json"));
        QCOMPARE(instance->processMinecraftArgs(onlineSession(AuthSession::Demo), nullptr),
                 (QStringList{"Steve", "session-1", "--tweakClass", "net.minecraft.launchwrapper.AlphaVanillaTweaker", "--demo"}));
    }

    // An empty template must give an empty list and not a list with one empty argument. The demo
    // flag does not depend on the template, so it appears even when it is the only argument.
    void emptyTemplate()
    {
        auto instance = open(QStringLiteral("bare.json"));
        QCOMPARE(instance->processMinecraftArgs(nullptr, nullptr), QStringList());
        QCOMPARE(instance->processMinecraftArgs(onlineSession(AuthSession::Demo), nullptr), QStringList{"--demo"});
    }

    // The table holds a keyword and not a path, because Qt Test fills the table before init() runs
    // and the temporary directory does not exist at that point.
    void gameAssetsFolder_data()
    {
        QTest::addColumn<QByteArray>("index");  // empty: no index file
        QTest::addColumn<QString>("expected");  // "virtual" or "resources"
        QTest::newRow("no index") << QByteArray() << "virtual";
        // An index that cannot be read is handled like a missing one: the folder falls back to the
        // virtual one. Of the rows here, only "map_to_resources" leads to the resources folder of
        // the game.
        QTest::newRow("broken index") << QByteArray("{not json") << "virtual";
        QTest::newRow("virtual index") << QByteArray(R"({"virtual": true, "objects": {}})") << "virtual";
        QTest::newRow("resources index") << QByteArray(R"({"map_to_resources": true, "objects": {}})") << "resources";
        QTest::newRow("plain index") << QByteArray(R"({"objects": {}})") << "virtual";
    }
    void gameAssetsFolder()
    {
        QFETCH(QByteArray, index);
        QFETCH(QString, expected);
        // The file is named after the asset index, "5", which the fixture of the game asks for.
        // Without this condition the "no index" row would write an empty file and test something
        // else.
        if (!index.isEmpty())
            FS::write(data(QStringLiteral("assets/indexes/5.json")), index);
        auto instance = open(QStringLiteral("net.minecraft.json"));
        MessageCapture capture;
        const QMap<QString, QString> mapping = instance->makeProfileVarMapping(instance->packProfile()->getProfile());
        // Turns the keyword into a path. The virtual folder lies in the shared assets and carries
        // the index name, while the resources folder belongs to the single instance.
        const QString folder =
            expected == QLatin1String("virtual") ? data(QStringLiteral("assets/virtual/5")) : instance->gameRoot() + "/resources";
        QCOMPARE(mapping.value(QStringLiteral("game_assets")), folder);
        QCOMPARE(mapping.value(QStringLiteral("assets_root")), data(QStringLiteral("assets")));
        QCOMPARE(mapping.value(QStringLiteral("assets_index_name")), QStringLiteral("5"));
        QCOMPARE(mapping.value(QStringLiteral("library_directory")), data(QStringLiteral("libraries")));
        QCOMPARE(mapping.value(QStringLiteral("version_type")), QStringLiteral("release"));
        // This mapping is built from the profile alone. The session's values are not in it, so the
        // token cannot reach a text that is filled in from this map.
        QVERIFY(!mapping.contains(QStringLiteral("auth_access_token")));
    }

    // Checks the variables that describe the instance to other programs, such as its folders, its
    // name and the Java in use.
    void instanceVariables()
    {
        auto instance = open(QStringLiteral("net.minecraft.json"));
        instance->setName(QStringLiteral("Pack"));
        const SettingsObjectPtr s = instance->settings();
        s->set(QStringLiteral("JavaVersion"), QStringLiteral("17.0.8"));
        s->set(QStringLiteral("OverrideJavaLocation"), true);
        s->set(QStringLiteral("JavaPath"), QStringLiteral("java/bin/java"));
        const QMap<QString, QString> variables = instance->getVariables();
        // QMap returns its keys sorted, so the expected list is alphabetical. It is also complete:
        // a new variable makes this comparison fail until it is added here.
        QCOMPARE(variables.keys(),
                 (QStringList{"INST_DIR", "INST_ID", "INST_JAVA", "INST_JAVA_ARGS", "INST_MC_DIR", "INST_NAME", "NO_COLOR"}));
        QCOMPARE(variables.value("INST_NAME"), QStringLiteral("Pack"));
        QCOMPARE(variables.value("INST_ID"), QStringLiteral("inst"));
        QCOMPARE(variables.value("INST_DIR"), m_folder->root());
        QCOMPARE(variables.value("INST_MC_DIR"), instance->gameRoot());
        // The setting holds the relative path "java/bin/java", and the variable must hold the
        // absolute one, since another program may run in a different folder. init() made the
        // temporary directory the current folder, which is what the path resolves to.
        QCOMPARE(variables.value("INST_JAVA"), data(QStringLiteral("java/bin/java")));
        // The Java arguments are joined with single spaces into one text, in the same order as in
        // plainJavaArguments().
        QCOMPARE(variables.value("INST_JAVA_ARGS"), QStringLiteral("-Duser.language=en -Xms512m -Xmx4096m"));
        QCOMPARE(variables.value("NO_COLOR"), QStringLiteral("1"));
    }

    // Shows the order in which the environment is put together: the inherited one is filtered, the
    // launcher's variables follow, and the user's own entries win over both.
    void userEnvironmentComesLast()
    {
        ScopedEnv javaHome("JAVA_HOME", "/opt/system-java");
        auto instance = open(QStringLiteral("net.minecraft.json"));
        const SettingsObjectPtr s = instance->settings();
        // JAVA_HOME is certainly set in this process, so its absence shows that it was filtered
        // out. The user can still bring it back on purpose, as the next step does.
        QVERIFY(!instance->createEnvironment().contains(QStringLiteral("JAVA_HOME")));

        s->set(QStringLiteral("OverrideEnv"), true);
        // The first entry replaces a variable of the launcher, the second one that was filtered
        // out, and the third is a JSON number, which has to arrive as the text "3".
        s->set(QStringLiteral("Env"), QStringLiteral(R"({"INST_NAME": "mine", "JAVA_HOME": "/opt/java", "COUNT": 3})"));
        const QProcessEnvironment environment = instance->createEnvironment();
        QCOMPARE(environment.value(QStringLiteral("INST_NAME")), QStringLiteral("mine"));
        QCOMPARE(environment.value(QStringLiteral("JAVA_HOME")), QStringLiteral("/opt/java"));
        QCOMPARE(environment.value(QStringLiteral("COUNT")), QStringLiteral("3"));

        // Text that is not JSON costs only the user's entries. The launcher's own variables are
        // still there, so the environment remains usable.
        s->set(QStringLiteral("Env"), QStringLiteral("{broken"));
        const QProcessEnvironment plain = instance->createEnvironment();
        QCOMPARE(plain.value(QStringLiteral("INST_ID")), QStringLiteral("inst"));
        QCOMPARE(plain.value(QStringLiteral("NO_COLOR")), QStringLiteral("1"));
    }

    // "DIR" in the expected text is replaced by the real folder in the test function, because the
    // table is filled before init() has created a temporary directory.
    void mangoHudPreload_data()
    {
        QTest::addColumn<bool>("capability");
        QTest::addColumn<QString>("preload");
        QTest::addColumn<bool>("mangohud");
        QTest::newRow("found at start-up") << true
                                           << "/usr/lib/libold.so:DIR/libMangoHud_dlsym.so:DIR/libMangoHud_shim.so:DIR/libMangoHud.so"
                                           << true;
        QTest::newRow("not found at start-up") << false << "/usr/lib/libold.so" << false;
    }
    void mangoHudPreload()
    {
        QFETCH(bool, capability);
        QFETCH(QString, preload);
        QFETCH(bool, mangohud);
        const QString libraries = data(QStringLiteral("mangohud"));
        // All three libraries are written next to each other. The manifest names only
        // libMangoHud.so, so the other two have to be found beside it.
        for (const char* file : {"libMangoHud.so", "libMangoHud_dlsym.so", "libMangoHud_shim.so"})
            FS::write(libraries + "/" + QString::fromLatin1(file), "lib");
        FS::write(data(QStringLiteral("layers/MangoHud.json")),
                  QStringLiteral(R"({"layer": {"library_path": "%1/libMangoHud.so"}})").arg(libraries).toUtf8());
        // Points the search for the manifest at the folder written above, so the result does not
        // depend on a MangoHud installed on the machine.
        ScopedEnv layers("VK_LAYER_PATH", data(QStringLiteral("layers")).toLocal8Bit());
        // The setting is switched on in both rows; the capability alone decides. Without it the
        // preload list keeps just the user's library and MANGOHUD is not set.
        m_services->setCapabilities(capability ? Tarvel::ApplicationServices::SupportsMangoHud : 0);

        auto instance = open(QStringLiteral("net.minecraft.json"));
        const SettingsObjectPtr s = instance->settings();
        s->set(QStringLiteral("OverridePerformance"), true);
        s->set(QStringLiteral("EnableMangoHud"), true);
        s->set(QStringLiteral("OverrideEnv"), true);
        s->set(QStringLiteral("Env"), QStringLiteral(R"({"LD_PRELOAD": "/usr/lib/libold.so"})"));
        const QProcessEnvironment environment = instance->createLaunchEnvironment();
        // The user's library stays in front and the three MangoHud ones are added behind it in a
        // fixed order, so neither side loses its entry. replace() changes the string it is called
        // on, hence the copy of the fetched value.
        QCOMPARE(environment.value(QStringLiteral("LD_PRELOAD")), QString(preload).replace(QStringLiteral("DIR"), libraries));
        QCOMPARE(environment.contains(QStringLiteral("MANGOHUD")), mangohud);
    }

    // Two settings write to the same environment and overlap in one variable, the GLX vendor. The
    // four rows are all combinations of the two.
    void graphicsSwitches_data()
    {
        QTest::addColumn<bool>("discrete");
        QTest::addColumn<bool>("zink");
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<QString>("prime");
        QTest::addColumn<QString>("driver");
        QTest::newRow("neither") << false << false << ""
                                 << ""
                                 << "";
        // Without a system bus the cards cannot be listed, so the fixed set of NVIDIA and PRIME
        // variables is used. initTestCase() makes sure of that on each machine.
        QTest::newRow("discrete card fallback") << true << false << "nvidia"
                                                << "1"
                                                << "";
        QTest::newRow("zink") << false << true << "mesa"
                              << ""
                              << "zink";
        // Both settings want to name the vendor and Zink's "mesa" prevails. The other variables do
        // not collide, so DRI_PRIME stays "1" beside the Zink driver names.
        QTest::newRow("zink wins the vendor") << true << true << "mesa"
                                              << "1"
                                              << "zink";
    }
    void graphicsSwitches()
    {
        QFETCH(bool, discrete);
        QFETCH(bool, zink);
        QFETCH(QString, vendor);
        QFETCH(QString, prime);
        QFETCH(QString, driver);
        auto instance = open(QStringLiteral("net.minecraft.json"));
        const SettingsObjectPtr s = instance->settings();
        s->set(QStringLiteral("OverridePerformance"), true);
        s->set(QStringLiteral("UseDiscreteGpu"), discrete);
        s->set(QStringLiteral("UseZink"), zink);
        const QProcessEnvironment environment = instance->createLaunchEnvironment();
        // value() returns an empty string for a variable that is not there, which lets an empty
        // table cell mean "not set". The inherited environment counts too, so these names must not
        // be set on the machine that runs the test.
        QCOMPARE(environment.value(QStringLiteral("__GLX_VENDOR_LIBRARY_NAME")), vendor);
        QCOMPARE(environment.value(QStringLiteral("DRI_PRIME")), prime);
        QCOMPARE(environment.value(QStringLiteral("__NV_PRIME_RENDER_OFFLOAD")), prime);
        QCOMPARE(environment.value(QStringLiteral("__VK_LAYER_NV_optimus")), discrete ? QStringLiteral("NVIDIA_only") : QString());
        QCOMPARE(environment.value(QStringLiteral("MESA_LOADER_DRIVER_OVERRIDE")), driver);
        QCOMPARE(environment.value(QStringLiteral("GALLIUM_DRIVER")), driver);
        QCOMPARE(environment.value(QStringLiteral("LIBGL_KOPPER_DRI2")), zink ? QStringLiteral("1") : QString());
    }

    // The launch environment carries a fixed resource name unless the user's own environment gives
    // one. As in userEnvironmentComesLast(), the user's entry is applied last and wins.
    void resourceName()
    {
        auto instance = open(QStringLiteral("net.minecraft.json"));
        QCOMPARE(instance->createLaunchEnvironment().value(QStringLiteral("RESOURCE_NAME")), QStringLiteral("DorozoZirivodu"));
        const SettingsObjectPtr s = instance->settings();
        s->set(QStringLiteral("OverrideEnv"), true);
        s->set(QStringLiteral("Env"), QStringLiteral(R"({"RESOURCE_NAME": "mine"})"));
        QCOMPARE(instance->createLaunchEnvironment().value(QStringLiteral("RESOURCE_NAME")), QStringLiteral("mine"));
    }

    // Feeds hand-made card descriptions straight to the choice, so no bus and no real graphics
    // card is involved. Each row has the cards in order, whether one was chosen, and the variables
    // that follow from it.
    void discreteCardChoice_data()
    {
        QTest::addColumn<QList<QVariantMap>>("gpus");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QStringList>("set");  // name=value

        // An invalid QVariant leaves the key out of the map. That is how a row can say "not
        // stated", which must be told apart from an explicit false. The environment is a flat list
        // of names and values in turn.
        const auto card = [](QVariant isDefault, QVariant isDiscrete, QStringList environment) {
            QVariantMap gpu;
            if (isDefault.isValid())
                gpu.insert(QStringLiteral("Default"), isDefault);
            if (isDiscrete.isValid())
                gpu.insert(QStringLiteral("Discrete"), isDiscrete);
            gpu.insert(QStringLiteral("Environment"), environment);
            return gpu;
        };
        QTest::newRow("only the default card") << QList<QVariantMap>{card(true, QVariant(), {"A", "1"})} << false << QStringList{};
        // The second card states neither key. Since it is not the default one, it counts as
        // discrete and its "B=2" is applied; the first card is the default and is passed over.
        QTest::newRow("not default means discrete")
            << QList<QVariantMap>{card(true, QVariant(), {"A", "1"}), card(QVariant(), QVariant(), {"B", "2"})} << true
            << QStringList{"B=2"};
        // An explicit "Discrete: false" outweighs the fact that the card is not the default one,
        // so no card is found.
        QTest::newRow("discrete false is never used") << QList<QVariantMap>{card(false, false, {"A", "1"})} << false << QStringList{};
        // The names and values are read in pairs: A with 1 and B with 2. The last name, "C", has
        // no value and is dropped.
        QTest::newRow("odd list") << QList<QVariantMap>{card(false, true, {"A", "1", "B", "2", "C"})} << true << QStringList{"A=1", "B=2"};
        QTest::newRow("first discrete wins") << QList<QVariantMap>{card(false, true, {"A", "1"}), card(false, true, {"B", "2"})} << true
                                             << QStringList{"A=1"};
        // A chosen card without variables still counts as found. The result says whether a card
        // was chosen, not whether something was set.
        QTest::newRow("empty environment") << QList<QVariantMap>{card(false, true, {})} << true << QStringList{};
    }
    void discreteCardChoice()
    {
        QFETCH(QList<QVariantMap>, gpus);
        QFETCH(bool, found);
        QFETCH(QStringList, set);
        // Starts out empty, so the list compared below holds exactly what the choice has set and
        // nothing inherited.
        QProcessEnvironment environment;
        QCOMPARE(GpuSwitching::applyDiscreteGpuEnvironment(gpus, environment), found);
        QCOMPARE(environment.toStringList(), set);
    }

    // The C library is loaded in each glibc program, which makes it a name that can be found
    // without installing anything. The result has to be a full path to an existing file, not the
    // bare name.
    void findsLoadedLibraries()
    {
        const QString libc = LibraryUtils::find(QStringLiteral("libc.so.6"));
        QVERIFY2(libc.endsWith(QStringLiteral("/libc.so.6")) && QFileInfo::exists(libc), qPrintable(libc));
        // Created after the successful lookup, so the count covers the failed one alone: an empty
        // path and exactly one critical message.
        MessageCapture capture;
        QCOMPARE(LibraryUtils::find(QStringLiteral("libtarvel-does-not-exist.so")), QString());
        QCOMPARE(capture.count(QtCriticalMsg), 1);
    }

    void mangoHudManifestFolders()
    {
        ScopedEnv layer("VK_LAYER_PATH", "/layers:/more");
        ScopedEnv dataDirs("XDG_DATA_DIRS", "");
        ScopedEnv dataHome("XDG_DATA_HOME", "/home/u/data");
        // The list is split at the colon, and each part gets the layer folder appended, so this
        // value gives two entries in the order in which they were written.
        ScopedEnv configDirs("XDG_CONFIG_DIRS", "/cfg1:/cfg2");
        // With an empty value the folder falls back to .config in the home folder, which is why
        // the expected list ends with a path built from QDir::homePath().
        ScopedEnv configHome("XDG_CONFIG_HOME", "");
        QCOMPARE(LibraryUtils::mangoHudManifestFolders(),
                 (QStringList{"/layers:/more", "vulkan/implicit_layer.d", "/home/u/data/vulkan/implicit_layer.d", "/etc",
                              "/cfg1/vulkan/implicit_layer.d", "/cfg2/vulkan/implicit_layer.d",
                              QDir::homePath() + "/.config/vulkan/implicit_layer.d"}));
    }

    // Takes three manifests through the search: one that is not JSON, one with a bare library name
    // and one with an absolute path. Each lies in a folder of its own, so VK_LAYER_PATH selects
    // which one is seen.
    void mangoHudManifests()
    {
        const QString broken = data(QStringLiteral("broken"));
        const QString relative = data(QStringLiteral("relative"));
        const QString absolute = data(QStringLiteral("absolute"));
        FS::write(broken + "/MangoHud.json", "{not json");
        FS::write(relative + "/MangoHud.json", R"({"layer": {"library_path": "libc.so.6"}})");
        FS::write(absolute + "/MangoHud.json", R"({"layer": {"library_path": "/nowhere/libMangoHud.so"}})");
        // These four variables are pointed at folders that do not exist, so that a MangoHud
        // installed on the machine is not found through them.
        ScopedEnv dataDirs("XDG_DATA_DIRS", "/nonexistent-a");
        ScopedEnv dataHome("XDG_DATA_HOME", "/nonexistent-b");
        ScopedEnv configDirs("XDG_CONFIG_DIRS", "/nonexistent-c");
        ScopedEnv configHome("XDG_CONFIG_HOME", "/nonexistent-d");
        {
            // A manifest that does not parse is passed over; a relative name goes to the loader.
            ScopedEnv layer("VK_LAYER_PATH", broken.toLocal8Bit());
            // No variable moves /etc out of the search. In this block the broken manifest is
            // passed over and the search goes on, so a manifest there would be found and the empty
            // result could not be expected.
            if (QFileInfo::exists(QStringLiteral("/etc/MangoHud.json")))
                QSKIP("this machine has a MangoHud manifest of its own");
            QCOMPARE(LibraryUtils::findMangoHud(), QString());
        }
        {
            ScopedEnv layer("VK_LAYER_PATH", relative.toLocal8Bit());
            // The manifest says only "libc.so.6", and the answer has to be the full path of the
            // loaded library. That name is used because it can be resolved on a glibc system
            // without MangoHud.
            QVERIFY(LibraryUtils::findMangoHud().endsWith(QStringLiteral("/libc.so.6")));
        }
        {
            // An absolute path stands, even when nothing is there.
            ScopedEnv layer("VK_LAYER_PATH", absolute.toLocal8Bit());
            QCOMPARE(LibraryUtils::findMangoHud(), QStringLiteral("/nowhere/libMangoHud.so"));
        }
    }
};

QTEST_GUILESS_MAIN(LaunchArgumentsTest)
#include "tst_LaunchArguments.moc"
