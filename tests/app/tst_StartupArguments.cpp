/*
 * Checks how a command line becomes start-up options and how the data folder is chosen. The option
 * tests go through parse(), which declares the options, parses the arguments and reads the result
 * back, in that order. The folder tests fill DataFolder::Inputs by hand, so the environment and
 * the program's place are plain data there. Both halves still depend on the current folder,
 * against which relative paths resolve, so a test that switches it puts it back before comparing
 * results.
 */
#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "DataFolder.h"
#include "StartupArguments.h"

class StartupArgumentsTest : public QObject {
    Q_OBJECT

    StartupOptions parse(const QStringList& arguments)
    {
        QCommandLineParser parser;
        StartupArguments::declareOptions(parser);
        // The parser takes the first entry for the program's name and skips it, so one is put in
        // front. A parse error ends the whole run, since a QVERIFY here could not return from a
        // function that has a result.
        if (!parser.parse(QStringList{"dorozozirivodu"} + arguments))
            qFatal("unexpected parse error: %s", qPrintable(parser.errorText()));
        return StartupArguments::readOptions(parser);
    }

private Q_SLOTS:
    void shortAndLongNames()
    {
        const StartupOptions options = parse(
            {"-l", "inst", "-s", "example.org:25566", "-a", "Steve", "--offline", "Alex", "--alive", "--show-window", "--show", "other"});
        QCOMPARE(options.launchId, QStringLiteral("inst"));
        QCOMPARE(options.server, QStringLiteral("example.org:25566"));
        QCOMPARE(options.profile, QStringLiteral("Steve"));
        QVERIFY(options.offline);
        QCOMPARE(options.offlineName, QStringLiteral("Alex"));
        QVERIFY(options.alive);
        QVERIFY(options.showWindow);
        QCOMPARE(options.showInstanceId, QStringLiteral("other"));
    }

    void offlineWithEmptyName()
    {
        // The empty string is still a value given to --offline, so offline must come from the
        // option being present and not from the name having text.
        const StartupOptions options = parse({"--launch", "inst", "--offline", ""});
        QVERIFY(options.offline);
        QVERIFY(options.offlineName.isEmpty());
        QVERIFY(StartupArguments::combinationAllowed(options));
    }

    void combinations_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("allowed");
        // Server, world, profile and offline all qualify a launch, so they are allowed beside -l
        // and refused without it; the offline row shows that an empty name is refused too.
        QTest::newRow("nothing") << QStringList{} << true;
        QTest::newRow("launch alone") << QStringList{"-l", "x"} << true;
        QTest::newRow("launch with everything") << QStringList{"-l", "x", "-s", "h", "-w", "w", "-a", "p", "-o", "n"} << true;
        QTest::newRow("server alone") << QStringList{"-s", "h"} << false;
        QTest::newRow("world alone") << QStringList{"--world", "w"} << false;
        QTest::newRow("profile alone") << QStringList{"--profile", "p"} << false;
        QTest::newRow("offline alone, empty name") << QStringList{"--offline", ""} << false;
        QTest::newRow("show and imports") << QStringList{"--show", "x", "-I", "a"} << true;
    }

    void combinations()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, allowed);
        QCOMPARE(StartupArguments::combinationAllowed(parse(arguments)), allowed);
    }

    void importsThenPositionals()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString previous = QDir::currentPath();
        // "pack.zip" is given as a relative name, so it is found as a local file only while the
        // current folder is the one that holds it.
        QVERIFY(QDir::setCurrent(dir.path()));
        QFile file("pack.zip");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        const StartupOptions options = parse({"c.example.org/file", "-I", "pack.zip", "--import", "https://b.example.org/x"});
        // A failed QCOMPARE returns from the test at once, so the folder is restored first;
        // otherwise later tests would start in a deleted temporary folder.
        QDir::setCurrent(previous);

        // The -I and --import values come first, in the order typed, and the positional argument
        // last, although it was typed before them.
        QCOMPARE(options.importUrls.size(), 3);
        QCOMPARE(options.importUrls.at(0), QUrl::fromLocalFile(QDir(dir.path()).absoluteFilePath("pack.zip")));
        QCOMPARE(options.importUrls.at(1), QUrl("https://b.example.org/x"));
        // Not a file: read as a user would type it, which adds a scheme.
        QCOMPARE(options.importUrls.at(2), QUrl("http://c.example.org/file"));
    }

    void dataFolderRules_data()
    {
        QTest::addColumn<QString>("dirOption");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QStringList>("rootEntries");  // "dir/" is a folder, anything else a file
        QTest::addColumn<QString>("expected");         // relative to the test folder, "" for the root
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("portable");

        // A relative option is resolved from the start folder, so "custom" becomes start/custom,
        // even with both the environment variable and a UserData folder present.
        QTest::newRow("command line wins") << "custom" << QStringList{"DOROZOZIRIVODU_DATA_DIR=env"} << QStringList{"root/UserData/"}
                                           << "start/custom"
                                           << "Command line" << false;
        QTest::newRow("environment beats portable")
            << "" << QStringList{"DOROZOZIRIVODU_DATA_DIR=/ENV"} << QStringList{"root/UserData/"} << "/ENV"
            << "System environment" << false;
        QTest::newRow("standard location") << "" << QStringList{} << QStringList{} << "home/data/DorozoZirivodu"
                                           << "Persistent data path" << false;
        QTest::newRow("snap") << "" << QStringList{"SNAP=1", "SNAP_USER_COMMON=/snapdata"} << QStringList{} << "/snapdata"
                              << "Persistent data path" << false;
        // With SNAP set but SNAP_USER_COMMON absent the path is empty, which resolves to the
        // current folder, here "start"; the standard location is not used instead.
        QTest::newRow("snap without its folder is the start folder") << "" << QStringList{"SNAP=1"} << QStringList{} << "start"
                                                                     << "Persistent data path" << false;
        QTest::newRow("user data folder") << "" << QStringList{} << QStringList{"root/UserData/"} << "root/UserData"
                                          << "Portable user data path" << true;
        QTest::newRow("portable marker") << "" << QStringList{} << QStringList{"root/portable.txt"} << "root"
                                         << "Portable data path" << true;
        QTest::newRow("user data folder beats marker")
            << "" << QStringList{} << QStringList{"root/UserData/", "root/portable.txt"} << "root/UserData"
            << "Portable user data path" << true;
        QTest::newRow("a file named UserData is no folder")
            << "" << QStringList{} << QStringList{"root/UserData"} << "home/data/DorozoZirivodu"
            << "Persistent data path" << false;
    }

    void dataFolderRules()
    {
        QFETCH(QString, dirOption);
        QFETCH(QStringList, environment);
        QFETCH(QStringList, rootEntries);
        QFETCH(QString, expected);
        QFETCH(QString, label);
        QFETCH(bool, portable);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir base(dir.path());
        // The start folder and the program's folder are kept apart, so a path resolved against the
        // wrong one shows up in the comparison.
        QVERIFY(base.mkpath("start") && base.mkpath("root/bin"));
        for (const QString& entry : rootEntries) {
            if (entry.endsWith('/')) {
                QVERIFY(base.mkpath(entry));
            } else {
                // An empty file is enough, since the rules look at the entry's name and kind.
                QFile file(base.filePath(entry));
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        }

        DataFolder::Inputs inputs;
        inputs.dirOption = dirOption;
        // Splits at the first '=' alone: "SNAP=1" gives the name SNAP and the value 1, and a value
        // with a further '=' would stay whole.
        for (const QString& variable : environment)
            inputs.environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
        inputs.rootFolder = DataFolder::rootFolderOf(base.filePath("root/bin"));
        // The location ends in the same name twice, while the rows that fall back to it expect
        // home/data/DorozoZirivodu, so the choice has to drop the last part.
        inputs.standardDataLocation = base.filePath("home/data/DorozoZirivodu/DorozoZirivodu");

        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(base.filePath("start")));
        const DataFolder::Choice choice = DataFolder::choose(inputs);
        QDir::setCurrent(previous);

        // An expected path with a leading slash, such as /ENV, is compared as it stands; the
        // others are placed under the temporary folder.
        const QString expectedPath = expected.startsWith('/') ? expected : QDir::cleanPath(base.filePath(expected));
        QCOMPARE(choice.path, expectedPath);
        QCOMPARE(choice.label, label);
        QCOMPARE(choice.portable, portable);
    }

    void dotIsTheStartFolder()
    {
        DataFolder::Inputs inputs;
        inputs.dirOption = ".";
        QCOMPARE(DataFolder::choose(inputs).path, QDir::currentPath());
    }

    void applicationIdDependsOnTheFolderOnly()
    {
        const QString id = DataFolder::applicationId("/home/u/.local/share/DorozoZirivodu");
        // Two characters of prefix and twelve hex digits of the hash make 14.
        QCOMPARE(id.size(), 14);
        QVERIFY(id.startsWith("zq"));
        // Equal folders must give equal ids, because a later copy of the program finds the running
        // one by this id.
        QCOMPARE(id, DataFolder::applicationId("/home/u/.local/share/DorozoZirivodu"));
        QVERIFY(id != DataFolder::applicationId("/home/u/other"));
        // SHA-1 of the folder's UTF-8 bytes, nothing else.
        QCOMPARE(DataFolder::applicationId("/data"),
                 QStringLiteral("zq") + QString::fromLatin1(QCryptographicHash::hash("/data", QCryptographicHash::Sha1).toHex().left(12)));
    }
};

QTEST_GUILESS_MAIN(StartupArgumentsTest)
#include "tst_StartupArguments.moc"
