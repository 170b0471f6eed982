/*
 * Installs, updates, refuses and exports Modrinth packs end to end, and checks the result on disk.
 * Tests compose an index with served() and index(), wrap it and its overrides into an archive with
 * pack(), and run it through install(), which returns the new instance's id, or an empty string on
 * failure with the reason in m_lastFailure. The answers a user would give are set in m_questions
 * before the install, and m_server counts requests, so tests can tell what was fetched. Update
 * tests install a first version, take a snapshot, install a second one over it and compare. Failed
 * installs are also checked for leftovers in the staging folder.
 */
#include <QTest>

#include "LockedFile.h"
#include "MessageCapture.h"
#include "PackInstallFixture.h"
#include "modrinth/ModrinthCreationTask.h"
#include "modrinth/ModrinthPackExportTask.h"
#include "modrinth/PackOverrides.h"
#include "settings/INIFile.h"

using PackInstall::sha512Hex;
using PackInstall::snapshot;
using TestArchive::file;

// Installing and updating Modrinth packs from their archives, files served over local TLS.
class ModrinthPackInstallTest : public PackInstallFixture {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls init() and cleanup() around every test function and around each data row, so a
    // row does not build on the instances of the one before it.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // A real pack's index, its files served: each checked, the optional ones offered and
    // installed disabled unless chosen, the client-unsupported one left out, overrides laid out.
    void installsVanillaPudding()
    {
        QJsonObject real = QJsonDocument::fromJson(readFixture(QStringLiteral("modrinth-index-vanilla-pudding.json"))).object();
        QJsonArray files;
        // Numbers the served files from 1. File number i is served as /f/i and stands at files[i -
        // 1], which the request count further down relies on.
        int n = 0;
        QStringList required, optional, unsupported;
        for (const QJsonValue& value : real.value(QStringLiteral("files")).toArray()) {
            QJsonObject entry = value.toObject();
            const QString path = entry.value(QStringLiteral("path")).toString();
            // The this-> is needed: the new local variable has the same name and is already in
            // scope in its own initializer. Only the digests, locations and size are taken from it
            // below, so the path and env of the real entry survive.
            const QJsonObject served = this->served(path, "bytes of " + path.toUtf8(), QString::number(++n));
            entry[QStringLiteral("hashes")] = served.value(QStringLiteral("hashes"));
            entry[QStringLiteral("downloads")] = served.value(QStringLiteral("downloads"));
            entry[QStringLiteral("fileSize")] = served.value(QStringLiteral("fileSize"));
            // A file without an env reads as an empty string here and so counts as required. The
            // conditional expression that follows selects one of the three lists itself, not a
            // copy, and the path is appended to it.
            const QString client = entry.value(QStringLiteral("env")).toObject().value(QStringLiteral("client")).toString();
            (client == QStringLiteral("optional")      ? optional
             : client == QStringLiteral("unsupported") ? unsupported
                                                       : required)
                .append(path);
            files.append(entry);
        }
        real[QStringLiteral("files")] = files;
        // One of the mods is known to Modrinth by its digest: it gets its metadata record.
        const auto byId = [](const QJsonArray& array, const QString& id) {
            for (const QJsonValue& value : array) {
                if (value.toObject().value(QStringLiteral("id")).toString() == id)
                    return value.toObject();
            }
            // An unknown id gives an empty object, not an error, so a renamed fixture entry shows
            // up later as a missing metadata record.
            return QJsonObject();
        };
        const QString known = required.first();
        // The metadata record is looked for under mods/.index below, so the file chosen to be
        // known has to be a mod.
        QVERIFY(known.startsWith(QStringLiteral("mods/")));
        m_platforms->addModrinthProject(
            byId(QJsonDocument::fromJson(readFixture(QStringLiteral("modrinth-projects.json"))).array(), QStringLiteral("gvQqBUqZ")));
        // The recorded version is registered together with the bytes the test serves, so that
        // looking the installed file up by its digest leads to this record although the bytes are
        // made up.
        m_platforms->addModrinthVersion(byId(QJsonDocument::fromJson(readFixture(QStringLiteral("modrinth-lithium-versions.json"))).array(),
                                             QStringLiteral("m6sVgAi6")),
                                        "bytes of " + known.toUtf8());
        QCOMPARE(optional.size(), 6);
        QCOMPARE(unsupported.size(), 1);
        // One optional file is chosen and the other five are not, which exercises both outcomes in
        // a single install. It must be set before install(), which asks the question.
        m_questions->optional = QStringList{optional.at(1)};

        // The same config file is in the common and in the client overrides, so its content tells
        // which was applied last. The server's file must not arrive at all.
        const QString archive =
            pack(real, {file("overrides/config/a.cfg", "base"), file("overrides/.hidden.cfg", "h"),
                        file("client-overrides/config/a.cfg", "client"), file("server-overrides/config/s.cfg", "server")});
        const QString id = install(archive);
        QVERIFY2(id == QStringLiteral("Test Pack"), qPrintable(m_lastFailure));
        // The question lists the optional files in the order of the index, and neither the
        // required nor the unsupported ones.
        QCOMPARE(m_questions->offered, optional);

        const QString root = instancesPath() + QStringLiteral("/Test Pack");
        const QString game = root + QStringLiteral("/minecraft/");
        for (const QString& path : required)
            QCOMPARE(TestUtil::readFile(game + path), "bytes of " + path.toUtf8());
        // An optional file that was not chosen is still downloaded, but stored with .disabled
        // added, so it can be enabled later without fetching it. Checking both names rules out a
        // file present twice.
        for (const QString& path : optional) {
            const bool chosen = path == optional.at(1);
            QCOMPARE(QFileInfo::exists(game + path), chosen);
            QCOMPARE(QFileInfo::exists(game + path + QStringLiteral(".disabled")), !chosen);
        }
        QVERIFY(!QFileInfo::exists(game + unsupported.first()));
        // Every file fetched once; the one the client does not support not at all.
        for (int i = 1; i <= n; ++i) {
            const QString path = files.at(i - 1).toObject().value(QStringLiteral("path")).toString();
            QCOMPARE(m_server->hits(QStringLiteral("/f/") + QString::number(i)), unsupported.contains(path) ? 0 : 1);
        }
        // The content client shows that the client overrides are laid over the common ones.
        QCOMPARE(TestUtil::readFile(game + QStringLiteral("config/a.cfg")), QByteArray("client"));
        // The overrides are in the game folder only: no second copy of them, nor a server's, beside it.
        for (const char* folder : {"overrides", "client-overrides", "server-overrides"})
            QVERIFY2(!QFileInfo::exists(root + QLatin1Char('/') + QLatin1String(folder)), folder);
        QVERIFY(!QFileInfo::exists(game + QStringLiteral("config/s.cfg")));
        QCOMPARE(TestUtil::readFile(game + QStringLiteral(".hidden.cfg")), QByteArray("h"));
        QVERIFY(QFileInfo::exists(root + QStringLiteral("/mrpack/modrinth.index.json")));
        QVERIFY(QFileInfo::exists(game + QStringLiteral("mods/.index/lithium.pw.toml")));
        // The list has one path a line, relative to the game folder, and an update reads it to
        // know what the overrides placed. It is sorted here because the order of its lines is not
        // part of the test.
        QStringList listed =
            QString::fromUtf8(TestUtil::readFile(root + QStringLiteral("/mrpack/overrides.txt"))).split('\n', Qt::SkipEmptyParts);
        listed.sort();
        QCOMPARE(listed, (QStringList{".hidden.cfg", "config/a.cfg"}));
        // The file replaced by the client overrides is in both lists, once for each folder it came
        // from.
        QCOMPARE(TestUtil::readFile(root + QStringLiteral("/mrpack/client-overrides.txt")), QByteArray("config/a.cfg\n"));

        const QByteArray components = TestUtil::readFile(root + QStringLiteral("/zvt-pack.json"));
        QVERIFY(components.contains("\"net.minecraftforge\""));
        QVERIFY(components.contains("\"47.2.17\""));
        QVERIFY(components.contains("\"1.20.1\""));
        const BaseInstance::Ptr instance = m_list->getInstanceById(id);
        QVERIFY(instance);
        QCOMPARE(instance->settings()->get(QStringLiteral("ManagedPackType")).toString(), QStringLiteral("modrinth"));
        QCOMPARE(instance->getManagedPackID(), QStringLiteral("packid"));
        // The managed pack takes its name from the index, while the instance and its folder are
        // called Test Pack, as the install asked.
        QCOMPARE(instance->getManagedPackName(), QStringLiteral("Vanilla Pudding"));
        QVERIFY(stagingLeftovers().isEmpty());
    }

    // A download that fails at its first location goes on at the next.
    void fallsBackToTheNextLocation()
    {
        QJsonObject entry = served(QStringLiteral("mods/a.jar"), "a", QStringLiteral("a"));
        // The failing location is listed first, so the file can arrive only if the second one was
        // tried.
        m_server->route(QStringLiteral("/f/gone"), TestHttpServer::Response::withStatus(404));
        entry[QStringLiteral("downloads")] =
            QJsonArray{m_server->url(QStringLiteral("/f/gone")).toString(), m_server->url(QStringLiteral("/f/a")).toString()};
        const QString id = install(pack(index({entry})));
        QVERIFY2(!id.isEmpty(), qPrintable(m_lastFailure));
        QCOMPARE(TestUtil::readFile(instancesPath() + QStringLiteral("/Test Pack/minecraft/mods/a.jar")), QByteArray("a"));
    }

    // A declared size is a limit only where it can be one: beyond any real size it counts as none.
    // The addresses read are not logged as warnings.
    void declaredSizes_data()
    {
        // The size is kept as raw text because some rows hold numbers that a JSON value could not
        // carry unchanged.
        QTest::addColumn<QByteArray>("size");  // as the index spells it
        QTest::addColumn<qint64>("read");
        QTest::newRow("plain") << QByteArray("85") << qint64(85);
        // 3000000000 is above 2147483647, the largest signed 32-bit number, but fits in 64 bits,
        // so it has to be read exactly.
        QTest::newRow("past 2 GiB") << QByteArray("3000000000") << qint64(3000000000);
        QTest::newRow("negative") << QByteArray("-1") << qint64(-1);
        // A number too large for 64 bits becomes -1, the same value as for a negative size or
        // text: no limit. Cutting it down to some integer instead would make a limit out of
        // nonsense.
        QTest::newRow("past any integer") << QByteArray("85328777777777777777777777777777777777777777777777184") << qint64(-1);
        QTest::newRow("not a number") << QByteArray("\"85\"") << qint64(-1);
    }

    void declaredSizes()
    {
        QFETCH(QByteArray, size);
        QFETCH(qint64, read);
        const QString address = QStringLiteral("https://127.0.0.1/f/a");
        // The size goes in as text: a JSON writer would spell the long number otherwise.
        const QJsonObject entry{{"path", "mods/a.jar"},
                                {"hashes", QJsonObject{{"sha512", QString(128, QLatin1Char('a'))}}},
                                {"downloads", QJsonArray{address}},
                                {"fileSize", "SIZE"}};
        // The placeholder is replaced together with its quotes, so "SIZE" turns into a bare
        // 3000000000, or stays a string in the row that supplies its own quotes.
        const QByteArray text =
            QJsonDocument(index({entry}, {{"minecraft", "1.20.1"}})).toJson(QJsonDocument::Compact).replace("\"SIZE\"", size);
        const QString indexPath = m_dir->filePath(QStringLiteral("modrinth.index.json"));
        TestUtil::writeFile(indexPath, text);
        ModrinthCreationTask task(m_dir->filePath(QStringLiteral("staging")), nullptr, nullptr, QStringLiteral("id"));
        std::vector<ModrinthCreationTask::File> files;
        // Created before the manifest is read, so that the messages logged while reading are
        // captured.
        MessageCapture log;
        QVERIFY(task.parseManifest(indexPath, files, true, false));
        QCOMPARE(files.size(), size_t(1));
        QCOMPARE(files.front().size, read);
        QCOMPARE(files.front().downloads.size(), 1);
        // The address may appear in debug messages but not in ones of another level, so an
        // ordinary install does not fill the log with warnings.
        for (const MessageCapture::Message& message : log.messages())
            QVERIFY2(message.type == QtDebugMsg || !message.text.contains(address), qPrintable(message.text));
    }

    // A file the overrides put where a page lists its files, under a name no page shows, is
    // refused and named in the warnings; the rest of the pack installs. Elsewhere such a name stays.
    void hiddenOverridesAreRefused_data()
    {
        // The pairs of rows mark the border. What counts is the name of the file itself together
        // with the folder it goes to: mods/.index/.x.toml is refused, but mods/.index/x.pw.toml is
        // kept although its folder is hidden, and hidden files under config or in the game folder
        // stay.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("refused");
        QTest::newRow("hidden mod") << "overrides/mods/.x.jar" << true;
        QTest::newRow("hidden client mod") << "client-overrides/mods/.x.jar" << true;
        QTest::newRow("hidden shader pack") << "overrides/shaderpacks/.s.zip" << true;
        QTest::newRow("hidden data pack of a world") << "overrides/saves/W/datapacks/.d.zip" << true;
        QTest::newRow("hidden file in a hidden folder of mods") << "overrides/mods/.index/.x.toml" << true;
        QTest::newRow("plain file in a hidden folder of mods") << "overrides/mods/.index/x.pw.toml" << false;
        QTest::newRow("hidden config") << "overrides/config/.x.cfg" << false;
        QTest::newRow("hidden file in the game folder") << "overrides/.x" << false;
    }

    void hiddenOverridesAreRefused()
    {
        QFETCH(QString, entry);
        QFETCH(bool, refused);
        const QJsonObject mod = served(QStringLiteral("mods/a.jar"), "a", QStringLiteral("a"));
        // Two ordinary files travel along, one hosted and one in the overrides. They show that
        // refusing the odd file does not fail the install or stop the rest.
        const QString id = install(pack(index({mod}), {file(entry, "hidden"), file(QStringLiteral("overrides/config/kept.cfg"), "kept")}));
        QVERIFY2(!id.isEmpty(), qPrintable(m_lastFailure));
        const QString game = instancesPath() + QStringLiteral("/Test Pack/minecraft/");
        // Drops the first part of the archive path: client-overrides/mods/.x.jar becomes
        // mods/.x.jar, the place in the game folder and also the name the warning uses.
        const QString relative = entry.section(QLatin1Char('/'), 1);
        QCOMPARE(QFileInfo::exists(game + relative), !refused);
        QVERIFY(QFileInfo::exists(game + QStringLiteral("config/kept.cfg")));
        QVERIFY(QFileInfo::exists(game + QStringLiteral("mods/a.jar")));
        const QString warnings = m_lastWarnings.join(QLatin1Char('\n'));
        // Works both ways: a refused file has to be named, and a kept one must not be mentioned.
        QCOMPARE(warnings.contains(relative), refused);
        if (refused)
            QVERIFY2(warnings.contains(QStringLiteral("was not installed")), qPrintable(warnings));
    }

    // A settings file the pack lists after its index at its root is no part of a Modrinth pack: it
    // is ignored, so that none of its keys (what it would run at launch least of all) become the
    // new instance's.
    void packsOwnSettingsFileIsIgnored()
    {
        // The settings file stands beside the index at the root of the archive, not inside the
        // overrides. The resource pack in the overrides shows that the rest of the archive was
        // really unpacked.
        const QString archive =
            pack(index({}, {{"minecraft", "1.20.1"}}),
                 {file(QStringLiteral("instance.cfg"),
                       "InstanceType=OneSix\nOverrideCommands=true\nPreLaunchCommand=touch /tmp/marker\nOverrideJavaArgs=true\n"
                       "JvmArgs=-Dfrom.pack=yes\nOverrideEnv=true\nEnv=\"{\\\"A\\\": \\\"b\\\"}\"\nOverrideMemory=true\n"),
                  file(QStringLiteral("overrides/resourcepacks/r.zip"), "r")});
        const QString id = install(archive);
        QVERIFY2(!id.isEmpty(), qPrintable(m_lastFailure));
        const QString root = instancesPath() + QLatin1Char('/') + id;
        QVERIFY(QFileInfo::exists(root + QStringLiteral("/minecraft/resourcepacks/r.zip")));
        // Reads the settings from disk rather than from the loaded instance, since the file is
        // what a later start would read.
        INIFile cfg;
        QVERIFY(cfg.loadFile(root + QStringLiteral("/instance.cfg")));
        for (const char* key :
             {"OverrideCommands", "PreLaunchCommand", "OverrideJavaArgs", "JvmArgs", "OverrideEnv", "Env", "OverrideMemory"})
            QVERIFY2(!cfg.contains(QLatin1String(key)), key);
        // Guards the loop above: an empty or wrong file would contain none of the keys either, but
        // it would not hold the instance's name.
        QCOMPARE(cfg.value(QStringLiteral("name")).toString(), QStringLiteral("Test Pack"));
    }

    // The overrides' removal names only the files it removed: one it could not remove is still
    // there, and the staging refuses it.
    void unremovedOverrideIsNotReportedGone()
    {
        const QString folder = m_dir->filePath(QStringLiteral("overrides"));
        TestUtil::writeFile(folder + QStringLiteral("/mods/.stuck.jar"), "s");
        TestUtil::writeFile(folder + QStringLiteral("/mods/.gone.jar"), "g");
        QStringList removed;
        {
            // The lock keeps .stuck.jar from being removed. The block ends it before the checks,
            // and clean-up can delete the folder afterwards; active() makes sure that the lock
            // took hold, since without it the test would prove nothing.
            LockedFile lock(folder + QStringLiteral("/mods/.stuck.jar"));
            QVERIFY(lock.active());
            removed = Override::removeUnlistedFiles(folder);
        }
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/mods/.stuck.jar")));
        // Asks for a truthful report, not for a removal: the name has to be in the list exactly
        // when the file is gone from disk.
        QCOMPARE(removed.contains(QStringLiteral("mods/.gone.jar")), !QFileInfo::exists(folder + QStringLiteral("/mods/.gone.jar")));
        QVERIFY2(!removed.contains(QStringLiteral("mods/.stuck.jar")), qPrintable(removed.join(QLatin1Char(' '))));
    }

    void abortWhileDownloading()
    {
        QJsonObject entry = served(QStringLiteral("mods/slow.jar"), QByteArray(100000, 's'), QStringLiteral("slow"));
        // served() has already set up this address with a normal answer, so the stalling one has
        // to be routed after it. The answer stops after its first bytes, which keeps the download
        // open for the abort.
        TestHttpServer::Response slow = TestHttpServer::Response::ok(QByteArray(100000, 's'));
        slow.stallAfter = 10;
        m_server->route(QStringLiteral("/f/slow"), slow);
        // A failed check inside the lambda returns from the lambda, not from the test. This flag
        // stays false in that case, and the check after the install then reports it.
        bool sawAbort = false;
        const QString id =
            install(pack(index({entry})), QStringLiteral("Test Pack"), {}, QStringLiteral("1.0"), [this, &sawAbort](Task& staging) {
                // Waits for the request to reach the server, so the abort falls in the middle of a
                // download and not before it began.
                QTRY_VERIFY_WITH_TIMEOUT(m_server->hits(QStringLiteral("/f/slow")) > 0, 10000);
                // The spy has to exist before abort() is called, because the signal may be sent
                // during that call. The line below accepts both: a signal already recorded or one
                // that arrives within ten seconds.
                QSignalSpy abortedSpy(&staging, &Task::aborted);
                QVERIFY(staging.abort());
                sawAbort = !abortedSpy.isEmpty() || abortedSpy.wait(10000);
            });
        QVERIFY(id.isEmpty());
        QVERIFY(sawAbort);
        QCOMPARE(m_list->count(), 0);
        // The folder may go a little after the install has ended, so the check is repeated for a
        // while instead of being made once.
        QTRY_VERIFY(stagingLeftovers().isEmpty());
    }

    // A path keeps every letter it holds, those beyond the first plane too; only a character
    // paths may not hold becomes "-".
    void pathNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("written");
        QTest::newRow("accented letters") << QStringLiteral("mods/Café Ünï.jar") << QStringLiteral("mods/Café Ünï.jar");
        // Such a character takes two 16-bit units in a QString. Code that judged or replaced the
        // units one at a time would see two halves, neither a character by itself, and could turn
        // them into hyphens.
        QTest::newRow("a symbol beyond the first plane") << QStringLiteral("mods/🎃 Pumpkins.jar") << QStringLiteral("mods/🎃 Pumpkins.jar");
        QTest::newRow("ideographs beyond the first plane in a sub-folder")
            << QStringLiteral("config/𠀋𠂤/a.cfg") << QStringLiteral("config/𠀋𠂤/a.cfg");
        // Mixes both cases in one name: the question mark is replaced and the symbol right after
        // it must come through whole.
        QTest::newRow("a character paths may not hold") << QStringLiteral("mods/a?🎃.jar") << QStringLiteral("mods/a-🎃.jar");
    }

    void pathNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, written);
        const QString id = install(pack(index({served(path, "a", QStringLiteral("a"))})));
        QVERIFY2(!id.isEmpty(), qPrintable(m_lastFailure));
        const QString game = instancesPath() + QStringLiteral("/Test Pack/minecraft/");
        // Looks the file up under the expected name and compares its content, so a file written
        // under another spelling fails the test.
        QCOMPARE(TestUtil::readFile(game + written), QByteArray("a"));
    }

    // Each hostile pack fails with a clear reason, writes nothing outside the staging folder and
    // makes no instance.
    void hostilePacks_data()
    {
        // Each row changes one thing in a pack that would otherwise install. The patch column
        // mostly holds fields to overwrite in the file's index entry, but sha512, url, body, bomb
        // and duplicate are instructions that hostilePacks() carries out itself. An empty reason
        // matches any failure text, so those rows check only that the install fails.
        QTest::addColumn<QJsonObject>("patch");
        QTest::addColumn<QJsonObject>("dependencies");
        QTest::addColumn<QList<TestArchive::Entry>>("entries");
        QTest::addColumn<QString>("reason");

        const QJsonObject deps{{"minecraft", "1.20.1"}};
        const QList<TestArchive::Entry> none;
        const QString arbitrary = QStringLiteral("leads to an arbitrary location");
        const QString badUrl = QStringLiteral("is not a correctly formatted URL");
        const QString badDigest = QStringLiteral("SHA-512 digest of mods/a.jar is not valid");
        QTest::newRow("climbing path") << QJsonObject{{"path", "../x"}} << deps << none << arbitrary + " (../x)";
        QTest::newRow("climbing later") << QJsonObject{{"path", "mods/../../x"}} << deps << none << arbitrary;
        // The expected text has ../x with a forward slash: backslashes are turned round before the
        // path is judged, so this form is caught on every platform.
        QTest::newRow("backslashes") << QJsonObject{{"path", "..\\x"}} << deps << none << arbitrary + " (../x)";
        // mods/.. leaves and re-enters nothing: it resolves to the game folder itself, which is
        // not a place for a file.
        QTest::newRow("the game folder itself") << QJsonObject{{"path", "mods/.."}} << deps << none << arbitrary;
        // Paths are compared after tidying, so mods/./a.jar is the same file as mods/a.jar.
        QTest::newRow("duplicated") << QJsonObject{{"duplicate", "mods/./a.jar"}} << deps << none << "listed more than once";
        // A folder whose page lists its files takes no name the page would not show.
        const QString notPlain = QStringLiteral("is not a plain file name");
        QTest::newRow("hidden mod") << QJsonObject{{"path", "mods/.a.jar"}} << deps << none << notPlain;
        QTest::newRow("hidden resource pack") << QJsonObject{{"path", "./resourcepacks/.r.zip"}} << deps << none << notPlain;
        QTest::newRow("hidden data pack of a world") << QJsonObject{{"path", "saves/W/datapacks/.d.zip"}} << deps << none << notPlain;
        // Told by where they are written: an optional file left disabled, a name cleaned of a character.
        QTest::newRow("duplicated once disabled") << QJsonObject{{"path", "mods/a.jar.disabled"}, {"duplicate", "mods/a.jar optional"}}
                                                  << deps << none << "listed more than once";
        // The colon is replaced by a hyphen, so both entries end up as mods/a-b.jar.
        QTest::newRow("duplicated once cleaned")
            << QJsonObject{{"path", "mods/a:b.jar"}, {"duplicate", "mods/a-b.jar"}} << deps << none << "listed more than once";
        QTest::newRow("no sha512") << QJsonObject{{"sha512", QJsonValue::Null}} << deps << none
                                   << "'sha512's parent does not contain 'sha512'";
        QTest::newRow("empty sha512") << QJsonObject{{"sha512", ""}} << deps << none << badDigest;
        // Has the right length of 128 but no hex digits. The row after it has hex digits but just
        // 64 of them, so length and alphabet are tested separately.
        QTest::newRow("non-hex sha512") << QJsonObject{{"sha512", QString(128, 'z')}} << deps << none << badDigest;
        QTest::newRow("short sha512") << QJsonObject{{"sha512", QString(64, 'a')}} << deps << none << badDigest;
        QTest::newRow("file location") << QJsonObject{{"url", "file:///etc/passwd"}} << deps << none << badUrl;
        QTest::newRow("data location") << QJsonObject{{"url", "data:text/plain,a"}} << deps << none << badUrl;
        QTest::newRow("plain http") << QJsonObject{{"url", "http"}} << deps << none << badUrl;
        QTest::newRow("untrusted host") << QJsonObject{{"url", "https://evil.invalid/a.jar"}} << deps << none << badUrl;
        QTest::newRow("no location") << QJsonObject{{"url", ""}} << deps << none << "missing a download link";
        // The entry keeps the digest of the original body, a, while the server sends other.
        QTest::newRow("wrong content") << QJsonObject{{"body", "other"}} << deps << none << "";
        // The body is one byte long, so a declared size of 0 is already exceeded. Zero is thus a
        // real limit and not a sign for no limit.
        QTest::newRow("longer than declared") << QJsonObject{{"fileSize", 0}} << deps << none << "";
        QTest::newRow("climbing version") << QJsonObject{} << QJsonObject{{"minecraft", "../x"}} << none << "is not a valid version: ../x";
        QTest::newRow("unknown component") << QJsonObject{} << QJsonObject{{"liteloader", "1"}} << none
                                           << "Unknown dependency type: liteloader";
        // The archive is small because the 4 MiB inside are all zeros, and the limit is set to 1
        // MiB. What counts is the size after unpacking.
        QTest::newRow("zip bomb") << QJsonObject{{"bomb", true}} << deps << none << "expands to more than 1 MiB";
        QTest::newRow("link outward") << QJsonObject{} << deps
                                      << QList<TestArchive::Entry>{TestArchive::symbolicLink("overrides/l", "/etc")} << "";
        // Read as text, x/x/../.. comes back to where it started. But x is a link to its own
        // folder, so x/x is still that folder, and the two steps up end outside it. Judging the
        // link by its text alone would accept it.
        QTest::newRow("link inside by text") << QJsonObject{} << deps
                                             << QList<TestArchive::Entry>{TestArchive::symbolicLink("overrides/x", "."),
                                                                          TestArchive::symbolicLink("overrides/y", "x/x/../..")}
                                             << "";
        // The link leads out of the unpacked folder, and the second entry would be written through
        // it. The order matters: the link comes first in the archive.
        QTest::newRow("link to a sibling") << QJsonObject{} << deps
                                           << QList<TestArchive::Entry>{TestArchive::symbolicLink("overrides/s", "../../x"),
                                                                        file("overrides/s/evil", "e")}
                                           << "";
        // A folder of the pack where the instance's own files go: the instance cannot be written.
        QTest::newRow("component list in the way")
            << QJsonObject{} << deps << QList<TestArchive::Entry>{file("zvt-pack.json/x", "x")} << "component list";
        QTest::newRow("settings file in the way")
            << QJsonObject{} << deps << QList<TestArchive::Entry>{file("instance.cfg/x", "x")} << "settings";
    }

    void hostilePacks()
    {
        QFETCH(QJsonObject, patch);
        QFETCH(QJsonObject, dependencies);
        QFETCH(QList<TestArchive::Entry>, entries);
        QFETCH(QString, reason);

        // A good entry to start from. Its digests are taken out as a separate object, because
        // changing a value returned from a QJsonObject does not change the object it came from.
        QJsonObject entry = served(QStringLiteral("mods/a.jar"), "a", QStringLiteral("a"));
        QJsonObject hashes = entry.value(QStringLiteral("hashes")).toObject();
        for (auto it = patch.constBegin(); it != patch.constEnd(); ++it) {
            if (it.key() == QStringLiteral("sha512")) {
                // Null removes the key altogether, which is a different case from an empty digest
                // and has its own message.
                if (it.value().isNull())
                    hashes.remove(it.key());
                else
                    hashes[it.key()] = it.value();
            } else if (it.key() == QStringLiteral("url")) {
                const QString url = it.value().toString();
                // An empty text means a list with no locations at all. For http the server's own
                // address is used with the scheme changed, so that the scheme is the sole
                // difference from a location that works.
                entry[QStringLiteral("downloads")] = url.isEmpty() ? QJsonArray()
                                                     : url == QStringLiteral("http")
                                                         ? QJsonArray{m_server->url("/f/a").toString().replace("https:", "http:")}
                                                         : QJsonArray{url};
            } else if (it.key() == QStringLiteral("body")) {
                // The route is replaced but not the entry, so digest and size still describe the
                // original body.
                m_server->route(QStringLiteral("/f/a"), TestHttpServer::Response::ok(it.value().toString().toUtf8()));
            } else if (it.key() == QStringLiteral("bomb")) {
                // The limit is lowered for this row only, so a file of 4 MiB is enough to go over
                // it.
                m_extractLimit = 1024 * 1024;
                entries.append(file(QStringLiteral("overrides/big.bin"), QByteArray(4 * 1024 * 1024, '\0')));
            } else if (it.key() != QStringLiteral("duplicate")) {
                entry[it.key()] = it.value();
            }
        }
        // Writes the changed digests back into the entry; without this the sha512 rows would
        // install normally.
        entry[QStringLiteral("hashes")] = hashes;
        QJsonArray files{entry};
        if (patch.contains(QStringLiteral("duplicate"))) {
            // The text is a path, optionally followed by a blank and a second word. With that word
            // present the file is made optional, so that it would be stored disabled.
            const QStringList duplicate = patch.value(QStringLiteral("duplicate")).toString().split(QLatin1Char(' '));
            QJsonObject second = served(duplicate.first(), "b", QStringLiteral("b"));
            if (duplicate.size() > 1)
                second[QStringLiteral("env")] = QJsonObject{{"client", "optional"}, {"server", "optional"}};
            files.append(second);
        }

        const QString id = install(pack(index(files, dependencies), entries));
        // On failure the id is printed, so the log shows which instance was made by mistake.
        QVERIFY2(id.isEmpty(), qPrintable(id));
        QVERIFY2(m_lastFailure.contains(reason), qPrintable(m_lastFailure));
        QCOMPARE(m_list->count(), 0);
        QTRY_VERIFY(stagingLeftovers().isEmpty());
        // Comparing with an empty list, rather than asking whether it is empty, prints the names
        // of the files found in the wrong place.
        QCOMPARE(strays(), QStringList());
        // Refused paths fail the pack before anything is fetched.
        if (reason.contains(QStringLiteral("arbitrary")) || reason.contains(QStringLiteral("digest")) ||
            reason.contains(QStringLiteral("plain")))
            QCOMPARE(m_server->hits(QStringLiteral("/f/a")), 0);
    }

    // Updates over an installed version; every row starts from the same installed version 1.
    void updates_data()
    {
        // The updated column means that the installed instance itself was updated. It is false for
        // create new and for the skipped prompt as well, although the install succeeds there and
        // makes a second instance.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("skipPrompt");
        QTest::addColumn<bool>("dropIndex");
        QTest::addColumn<bool>("breakDownload");
        QTest::addColumn<bool>("updated");
        // What happens to the update on its way: the game runs from the start, starts while the
        // files download, or the commit fails at its very end.
        QTest::addColumn<QString>("trouble");

        const int update = PackInstallQuestions::UpdateExisting;
        QTest::newRow("update") << update << false << false << false << true << "";
        QTest::newRow("create new") << int(PackInstallQuestions::CreateNew) << false << false << false << false << "";
        QTest::newRow("skip prompt setting") << update << true << false << false << false << "";
        QTest::newRow("cancel") << int(PackInstallQuestions::Cancel) << false << false << false << false << "";
        // Without the stored index there is no telling which files the old version placed, so the
        // update is refused instead of leaving them mixed with the new ones.
        QTest::newRow("missing index refused") << update << false << true << false << false << "";
        QTest::newRow("failed download") << update << false << false << true << false << "";
        QTest::newRow("game running") << update << false << false << false << false << "running";
        // The game is not yet running when the update begins, so a check at the start cannot catch
        // this. It has to be made again before the files are put in place.
        QTest::newRow("game started during the downloads") << update << false << false << false << false << "started";
        QTest::newRow("commit failing at its end") << update << false << false << false << false << "commit";
    }

    void updates()
    {
        QFETCH(int, answer);
        QFETCH(bool, skipPrompt);
        QFETCH(bool, dropIndex);
        QFETCH(bool, breakDownload);
        QFETCH(bool, updated);
        QFETCH(QString, trouble);

        const QJsonObject keep = served(QStringLiteral("mods/keep.jar"), "keep", QStringLiteral("keep"));
        const QJsonObject dropped = served(QStringLiteral("mods/dropped.jar"), "dropped", QStringLiteral("dropped"));
        const QJsonObject world = served(QStringLiteral("saves/W/level.dat"), "w1", QStringLiteral("w1"));
        // The first version covers the ways a file can fare in an update: kept unchanged, dropped,
        // replaced, placed by the index or by the overrides, and one inside a world.
        const QString v1 = pack(
            index({keep, dropped, world}, {{"minecraft", "1.20.1"}}, "1.0"),
            {file("overrides/config/old.cfg", "old"), file("overrides/config/both.cfg", "1"), file("overrides/config/pack.cfg", "pack"),
             file("overrides/mods/packmod.jar", "packmod"), file("overrides/options.txt", "options")});
        QCOMPARE(install(v1, QStringLiteral("Test Pack 1.0"), {{"pack_id", "packid"}, {"pack_version_id", "v1"}}),
                 QStringLiteral("Test Pack 1.0"));
        const QString oldRoot = instancesPath() + QStringLiteral("/Test Pack 1.0");
        // Marks the instance as version 1.0 of the pack. The question checked below quotes that
        // version.
        m_list->getInstanceById(QStringLiteral("Test Pack 1.0"))->setManagedPack("modrinth", "packid", "Test Pack", "v1", "1.0");
        if (dropIndex)
            QVERIFY(QFile::remove(oldRoot + QStringLiteral("/mrpack/modrinth.index.json")));
        // The user's own settings of the installed instance, which an update keeps.
        const BaseInstance::Ptr installed = m_list->getInstanceById(QStringLiteral("Test Pack 1.0"));
        installed->settings()->set(QStringLiteral("OverrideCommands"), true);
        installed->settings()->set(QStringLiteral("PreLaunchCommand"), QStringLiteral("echo mine"));
        installed->settings()->set(QStringLiteral("notes"), QStringLiteral("my notes"));
        // Taken after the settings were changed and the index possibly removed, so that these
        // preparations are part of the state a failed update has to restore.
        const QMap<QString, QByteArray> before = snapshot(oldRoot);

        int savesAsked = 0;
        // Answers yes to questions asked during creation and counts them. In the updated row this
        // allows the old world file to be removed.
        InstanceCreationTask::setQuestionHandler([&savesAsked](QWidget*, const QString&, const QString&) {
            ++savesAsked;
            return true;
        });
        m_questions->update = PackInstallQuestions::UpdateAnswer(answer);
        // Agrees to rename the instance. Its name becomes Test Pack 2.0 while its id and folder
        // stay Test Pack 1.0, which is why the two are checked separately.
        m_questions->rename = true;
        m_services->set(QStringLiteral("SkipModpackUpdatePrompt"), skipPrompt);
        QJsonObject added = served(QStringLiteral("mods/new.jar"), "new", QStringLiteral("new"));
        // The new file is the one that fails, since the unchanged one is not requested again and
        // could not break the update.
        if (breakDownload)
            m_server->route(QStringLiteral("/f/new"), TestHttpServer::Response::withStatus(500));
        const QJsonObject world2 = served(QStringLiteral("saves/W2/level.dat"), "w2", QStringLiteral("w2"));
        if (trouble == QStringLiteral("running"))
            installed->setRunning(true);
        if (trouble == QStringLiteral("started")) {
            // The server starts the game when the new file is requested, which places the start
            // inside the download phase without any timing.
            m_server->route(QStringLiteral("/f/new"), [installed](const TestHttpServer::Request&) {
                installed->setRunning(true);
                return TestHttpServer::Response::ok("new");
            });
        }
        // The probe answers false, which makes the commit fail after everything else has gone
        // well. The previous files must then come back.
        if (trouble == QStringLiteral("commit"))
            InstanceStaging::setCommitProbeForTesting([] { return false; });
        // Drops one mod, the old world and most overrides, adds a mod and a world, changes
        // both.cfg and moves to another game version.
        const QString v2 = pack(index({keep, added, world2}, {{"minecraft", "1.20.2"}}, "2.0"), {file("overrides/config/both.cfg", "2")});
        const QString id =
            install(v2, QStringLiteral("Test Pack 2.0"),
                    {{"pack_id", "packid"}, {"pack_version_id", "v2"}, {"original_instance_id", "Test Pack 1.0"}}, QStringLiteral("2.0"));
        // The probe is set for the whole process, so it is cleared at once; the rows that follow
        // would otherwise fail to commit.
        InstanceStaging::setCommitProbeForTesting({});
        // Has to be read before the next line clears the flag, since the checks below depend on
        // whether the game was running when the install ended.
        const bool ranAtTheEnd = installed->isRunning();
        installed->setRunning(false);

        if (updated) {
            QCOMPARE(id, QStringLiteral("Test Pack 1.0"));
            QCOMPARE(m_list->count(), 1);
            const QString game = oldRoot + QStringLiteral("/minecraft/");
            QCOMPARE(TestUtil::readFile(game + "mods/keep.jar"), QByteArray("keep"));
            // The unchanged file is not fetched again.
            QCOMPARE(m_server->hits(QStringLiteral("/f/keep")), 1);
            QVERIFY(!QFileInfo::exists(game + "mods/dropped.jar"));
            QCOMPARE(TestUtil::readFile(game + "mods/new.jar"), QByteArray("new"));
            QVERIFY(!QFileInfo::exists(game + "config/old.cfg"));
            for (const char* gone : {"config/pack.cfg", "mods/packmod.jar", "options.txt"})
                QVERIFY2(!QFileInfo::exists(game + gone), gone);
            QCOMPARE(TestUtil::readFile(game + "config/both.cfg"), QByteArray("2"));
            // The old world's file goes after the question about saves was answered with yes, and
            // the count below shows that it was asked once.
            QVERIFY(!QFileInfo::exists(game + "saves/W/level.dat"));
            QCOMPARE(TestUtil::readFile(game + "saves/W2/level.dat"), QByteArray("w2"));
            QCOMPARE(savesAsked, 1);
            QCOMPARE(m_questions->asked.first(), QStringLiteral("update (version 1.0)"));
            const BaseInstance::Ptr instance = m_list->getInstanceById(id);
            QCOMPARE(instance->getManagedPackVersionName(), QStringLiteral("2.0"));
            QCOMPARE(instance->name(), QStringLiteral("Test Pack 2.0"));
            QVERIFY(TestUtil::readFile(oldRoot + "/zvt-pack.json").contains("1.20.2"));
            INIFile cfg;
            QVERIFY(cfg.loadFile(oldRoot + QStringLiteral("/instance.cfg")));
            // The instance's own settings survive, and the pack's version in the same file is the
            // new one: the two are merged, not replaced as a whole.
            QCOMPARE(cfg.value(QStringLiteral("notes")).toString(), QStringLiteral("my notes"));
            QVERIFY(cfg.value(QStringLiteral("OverrideCommands")).toBool());
            QCOMPARE(cfg.value(QStringLiteral("PreLaunchCommand")).toString(), QStringLiteral("echo mine"));
            QCOMPARE(cfg.value(QStringLiteral("ManagedPackVersionName")).toString(), QStringLiteral("2.0"));
            // Committed, the update keeps no second copy of the instance in the staging folder.
            QCOMPARE(stagingLeftovers(), QStringList());
            return;
        }
        // Whatever else happened, the installed version is as it was, byte for byte.
        QCOMPARE(snapshot(oldRoot), before);
        // The loaded instance is checked too: names changed in memory but not on disk would pass
        // the snapshot comparison.
        QCOMPARE(installed->getManagedPackVersionName(), QStringLiteral("1.0"));
        QCOMPARE(installed->name(), QStringLiteral("Test Pack 1.0"));
        QCOMPARE(ranAtTheEnd, trouble == QStringLiteral("running") || trouble == QStringLiteral("started"));
        if (ranAtTheEnd)
            QVERIFY2(m_lastFailure.contains(QStringLiteral("Could not update the instance while its game is running")),
                     qPrintable(m_lastFailure));
        // Nothing of the new version was fetched for an update that could not go in.
        if (trouble == QStringLiteral("running"))
            QCOMPARE(m_server->hits(QStringLiteral("/f/new")), 0);
        // Both lead to a second instance beside the untouched one: the answer directly, and the
        // setting because the question is then not asked. The rows left over here must give no
        // instance and leave the count at one.
        const bool separate = answer == PackInstallQuestions::CreateNew || skipPrompt;
        if (separate) {
            QVERIFY2(!id.isEmpty() && id != QStringLiteral("Test Pack 1.0"), qPrintable(m_lastFailure));
            QCOMPARE(m_list->count(), 2);
        } else {
            QVERIFY(id.isEmpty());
            QCOMPARE(m_list->count(), 1);
        }
        // Apart from the skipped prompt, the question was asked even in the rows that fail later.
        QCOMPARE(m_questions->asked.contains(QStringLiteral("update (version 1.0)")), !skipPrompt);
        QTRY_VERIFY(stagingLeftovers().isEmpty());
    }

    // The files the installed version placed and the new one drops go, where the install wrote them:
    // a name cleaned of a character under its cleaned name, and every one of them even when an
    // entry of the installed index would no longer pass the checks of an install.
    void updateRemovesWhatTheInstalledVersionPlaced_data()
    {
        QTest::addColumn<bool>("staleInstalledEntry");
        QTest::newRow("a cleaned name") << false;
        QTest::newRow("a stale entry in the installed index") << true;
    }

    void updateRemovesWhatTheInstalledVersionPlaced()
    {
        QFETCH(bool, staleInstalledEntry);
        const QJsonObject keep = served(QStringLiteral("mods/keep.jar"), "keep", QStringLiteral("keep"));
        // The colon cannot stay in a name, so the file is written as first-one.jar. An update that
        // looked for the name in the index would miss it.
        const QJsonObject cleaned = served(QStringLiteral("mods/first:one.jar"), "first", QStringLiteral("first"));
        const QJsonObject plain = served(QStringLiteral("mods/second.jar"), "second", QStringLiteral("second"));
        // Left unchosen, so it is stored as optional.jar.disabled. The removal has to consider
        // that name as well as the plain one.
        QJsonObject optional = served(QStringLiteral("mods/optional.jar"), "optional", QStringLiteral("optional"));
        optional[QStringLiteral("env")] = QJsonObject{{"client", "optional"}, {"server", "optional"}};
        QCOMPARE(install(pack(index({cleaned, plain, keep, optional}, {{"minecraft", "1.20.1"}}, "1.0")), QStringLiteral("Test Pack 1.0")),
                 QStringLiteral("Test Pack 1.0"));
        const QString root = instancesPath() + QStringLiteral("/Test Pack 1.0");
        const QString game = root + QStringLiteral("/minecraft/");
        for (const char* placed : {"mods/first-one.jar", "mods/second.jar", "mods/keep.jar", "mods/optional.jar.disabled"})
            QVERIFY2(QFileInfo::exists(game + placed), placed);
        if (staleInstalledEntry) {
            // Its host is no longer one files are fetched from.
            const QString stored = root + QStringLiteral("/mrpack/modrinth.index.json");
            QJsonObject installed = QJsonDocument::fromJson(TestUtil::readFile(stored)).object();
            QJsonArray files = installed.value(QStringLiteral("files")).toArray();
            QJsonObject first = files.at(0).toObject();
            // An install would refuse this location, as the untrusted host row of hostilePacks()
            // shows. For a removal the locations are irrelevant, and stopping at this entry would
            // leave it and the ones after it behind.
            first[QStringLiteral("downloads")] = QJsonArray{QStringLiteral("https://gone.invalid/first")};
            // Array and object are copies, so each change is put back one level up before the text
            // is written.
            files[0] = first;
            installed[QStringLiteral("files")] = files;
            TestUtil::writeFile(stored, QJsonDocument(installed).toJson());
        }
        m_list->getInstanceById(QStringLiteral("Test Pack 1.0"))->setManagedPack("modrinth", "packid", "Test Pack", "v1", "1.0");

        const QString id =
            install(pack(index({keep}, {{"minecraft", "1.20.1"}}, "2.0")), QStringLiteral("Test Pack 2.0"),
                    {{"pack_id", "packid"}, {"pack_version_id", "v2"}, {"original_instance_id", "Test Pack 1.0"}}, QStringLiteral("2.0"));
        QCOMPARE(id, QStringLiteral("Test Pack 1.0"));
        QCOMPARE(TestUtil::readFile(game + "mods/keep.jar"), QByteArray("keep"));
        // One request in total, from the first install: the unchanged file was reused.
        QCOMPARE(m_server->hits(QStringLiteral("/f/keep")), 1);
        for (const char* dropped : {"mods/first-one.jar", "mods/second.jar", "mods/optional.jar", "mods/optional.jar.disabled"})
            QVERIFY2(!QFileInfo::exists(game + dropped), dropped);
    }

    // An update removes only the plain files the installed version placed: never a folder or a link
    // that a ".disabled" twin or a name of an earlier version's list read back wrong names, and
    // nothing of the user's. The whole game folder is compared before and after.
    void updateRemovesOnlyWhatTheOldVersionInstalled_data()
    {
        // In the first two rows an optional file has the bare path saves or mods and is stored as
        // saves.disabled or mods.disabled. Looking for it under both names also finds the folder
        // without the suffix, which belongs to the user and must stay.
        QTest::addColumn<QString>("kind");
        // An optional file left unchosen is stored under its name with ".disabled" added.
        QTest::newRow("twin of saves.disabled") << "saves";
        QTest::newRow("twin of mods.disabled") << "mods";
        // Trimmed on reading, the line becomes saves, the name of the user's folder.
        QTest::newRow("earlier list naming saves with a trailing blank") << "blank";
        // One name with a line break is read back as two lines, notes and screenshots, and the
        // second is a folder of the user's.
        QTest::newRow("earlier list naming a file with a line break") << "break";
    }

    void updateRemovesOnlyWhatTheOldVersionInstalled()
    {
        QFETCH(QString, kind);
        const QJsonObject keep = served(QStringLiteral("config/keep.cfg"), "keep", QStringLiteral("keep"));
        QJsonArray files{keep};
        if (kind == QStringLiteral("saves") || kind == QStringLiteral("mods")) {
            QJsonObject optional = served(kind, "optional " + kind.toUtf8(), kind);
            optional[QStringLiteral("env")] = QJsonObject{{"client", "optional"}, {"server", "optional"}};
            files.append(optional);
        }
        QList<TestArchive::Entry> overrides{file("overrides/options.txt", "options")};
        QCOMPARE(install(pack(index(files, {{"minecraft", "1.20.1"}}, "1.0"), overrides), QStringLiteral("Test Pack")),
                 QStringLiteral("Test Pack"));
        const QString root = instancesPath() + QStringLiteral("/Test Pack");
        const QString game = root + QStringLiteral("/minecraft/");
        m_list->getInstanceById(QStringLiteral("Test Pack"))->setManagedPack("modrinth", "packid", "Test Pack", "v1", "1.0");
        // What the installed version placed and the update drops.
        QStringList gone{QStringLiteral("minecraft/options.txt")};
        if (kind == QStringLiteral("saves") || kind == QStringLiteral("mods")) {
            // Makes sure the setup holds: the twin is a plain file, stored disabled, before the
            // update is asked to remove it.
            QVERIFY(QFileInfo(game + kind + ".disabled").isFile());
            gone.append(QStringLiteral("minecraft/") + kind + QStringLiteral(".disabled"));
        }
        if (kind == QStringLiteral("blank") || kind == QStringLiteral("break")) {
            // The pack's files under names an earlier version listed raw, one a line, as it read them back.
            const QString odd = kind == QStringLiteral("blank") ? QStringLiteral("saves ") : QStringLiteral("notes\nscreenshots");
            // File and list are written by hand, because an install refuses such names, see
            // overrideNamesTheListCannotKeepAreRefused(). The odd file is not in the list of files
            // to go, so it has to survive too.
            TestUtil::writeFile(game + odd, "the pack's");
            TestUtil::writeFile(root + QStringLiteral("/mrpack/overrides.txt"), "options.txt\n" + odd.toUtf8() + "\n");
        }

        // The user played: a world, a mod and screenshots of their own.
        TestUtil::writeFile(game + "saves/Mine/level.dat", "the user's world");
        TestUtil::writeFile(game + "mods/my-own-mod.jar", "the user's mod");
        TestUtil::writeFile(game + "screenshots/shot.png", "the user's shot");
        // Taken after the user's files are in place, so the comparison covers them.
        const QMap<QString, QByteArray> before = snapshot(root);
        int savesAsked = 0;
        InstanceCreationTask::setQuestionHandler([&savesAsked](QWidget*, const QString&, const QString&) {
            ++savesAsked;
            return true;
        });

        const QString id =
            install(pack(index({keep}, {{"minecraft", "1.20.1"}}, "2.0")), QStringLiteral("Test Pack"),
                    {{"pack_id", "packid"}, {"pack_version_id", "v2"}, {"original_instance_id", "Test Pack"}}, QStringLiteral("2.0"));
        QVERIFY2(id == QStringLiteral("Test Pack"), qPrintable(m_lastFailure));
        QCOMPARE(m_list->getInstanceById(id)->getManagedPackVersionName(), QStringLiteral("2.0"));
        const QMap<QString, QByteArray> after = snapshot(root);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            // Outside the game folder the update rightly changes files, such as the stored index
            // and the settings, so those are not compared.
            if (!it.key().startsWith(QStringLiteral("minecraft/")))
                continue;
            // Two exact demands: what the old version placed and the new one drops must be gone,
            // and every other file must be there with the same bytes. The loop after this one adds
            // the reverse, that no new file appeared.
            if (gone.contains(it.key()))
                QVERIFY2(!after.contains(it.key()), qPrintable(it.key()));
            else
                QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
        }
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            QVERIFY2(!it.key().startsWith(QStringLiteral("minecraft/")) || before.contains(it.key()), qPrintable(it.key()));
        // Nothing in saves was the old version's: nothing to ask about.
        QCOMPARE(savesAsked, 0);
        QTRY_VERIFY(stagingLeftovers().isEmpty());
    }

    // A file of the overrides whose name the stored list would not give back as it is (a blank at
    // its end, a line break) fails the install, named: the next update would remove another file.
    void overrideNamesTheListCannotKeepAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        // The name as the message quotes it. A line break is shown as \n, so the message stays on
        // one line.
        QTest::addColumn<QString>("told");
        QTest::newRow("trailing blank") << "saves "
                                        << "\"saves \"";
        QTest::newRow("line break") << "notes\nscreenshots"
                                    << "\"notes\\nscreenshots\"";
        QTest::newRow("leading blank in client overrides") << " config/a.cfg"
                                                           << "\" config/a.cfg\"";
    }

    void overrideNamesTheListCannotKeepAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, told);
        // Only the row with a leading blank uses the client overrides, so both folders are covered
        // by the one test.
        const QString folder = name.startsWith(QLatin1Char(' ')) ? QStringLiteral("client-overrides/") : QStringLiteral("overrides/");
        // An ordinary file is packed as well: one unusable name fails the whole install, where a
        // hidden file in hiddenOverridesAreRefused() is merely left out.
        const QString id =
            install(pack(index({}, {{"minecraft", "1.20.1"}}), {file(folder + name, "odd"), file("overrides/options.txt", "o")}));
        QVERIFY(id.isEmpty());
        QVERIFY2(
            m_lastFailure.contains(told) && m_lastFailure.contains(QStringLiteral("begins or ends with a blank or holds a line break")),
            qPrintable(m_lastFailure));
        QCOMPARE(m_list->count(), 0);
        QTRY_VERIFY(stagingLeftovers().isEmpty());
    }

    // An installed pack exported and imported again keeps its enabled and disabled files and its
    // overrides; the hosted files travel as index entries, not as copies.
    void exportRoundTrip()
    {
        // Unlike the helper in installsVanillaPudding() this one loads the fixture itself. An
        // unknown id again gives an empty object.
        const auto byId = [](const QString& fixture, const QString& id) {
            for (const QJsonValue& value : QJsonDocument::fromJson(TestUtil::readData(QStringLiteral("modupdates/") + fixture)).array()) {
                if (value.toObject().value(QStringLiteral("id")).toString() == id)
                    return value.toObject();
            }
            return QJsonObject();
        };
        const QByteArray lithium = "lithium bytes";
        const QByteArray fabricApi = "fabric api bytes";
        m_platforms->addModrinthProject(byId(QStringLiteral("modrinth-projects.json"), QStringLiteral("gvQqBUqZ")));
        m_platforms->addModrinthProject(byId(QStringLiteral("modrinth-projects.json"), QStringLiteral("P7dR8mSH")));
        // Registering the versions with the bytes that are served lets the files be recognised by
        // digest, which is how they can travel as entries in the exported index.
        m_platforms->addModrinthVersion(byId(QStringLiteral("modrinth-lithium-versions.json"), QStringLiteral("m6sVgAi6")), lithium);
        m_platforms->addModrinthVersion(
            QJsonDocument::fromJson(TestUtil::readData(QStringLiteral("modupdates/modrinth-fabric-api-version.json")))
                .array()
                .first()
                .toObject(),
            fabricApi);
        QJsonObject optional = served(QStringLiteral("mods/fabric-api.jar"), fabricApi, QStringLiteral("fabric"));
        // Optional and not chosen, so the original instance holds this mod disabled. That is the
        // state the round trip has to preserve.
        optional[QStringLiteral("env")] = QJsonObject{{"client", "optional"}, {"server", "optional"}};
        const QString original = pack(index({served(QStringLiteral("mods/lithium.jar"), lithium, QStringLiteral("lithium")), optional}),
                                      {file("overrides/config/a.cfg", "cfg")});
        QCOMPARE(install(original, QStringLiteral("Original")), QStringLiteral("Original"));
        const QString game = instancesPath() + QStringLiteral("/Original/minecraft/");
        QVERIFY(QFileInfo::exists(game + "mods/fabric-api.jar.disabled"));

        const BaseInstance::Ptr instance = m_list->getInstanceById(QStringLiteral("Original"));
        const QString exported = m_dir->filePath(QStringLiteral("exported.mrpack"));
        ModrinthPackExportTask task(QStringLiteral("Exported"), QStringLiteral("2.0"), QString(), true, instance.get(), exported,
                                    [](const QFileInfo& file) { return file.fileName().endsWith(QStringLiteral(".pw.toml")); });
        // The spy is connected before the start, and the check below looks at isFinished() first,
        // so a task that ends within start() does not lead to a wait for a signal already sent.
        QSignalSpy finished(&task, &Task::finished);
        task.start();
        QVERIFY(task.isFinished() || finished.wait(20000));
        QVERIFY2(task.wasSuccessful(), qPrintable(task.failReason()));

        // The same pack name: kept apart from the original rather than updating it.
        m_questions->update = PackInstallQuestions::CreateNew;
        // No optional file is chosen this time either, so the disabled mod has to arrive disabled
        // again.
        m_questions->optional = QStringList();
        QCOMPARE(install(exported, QStringLiteral("Again"), {}), QStringLiteral("Again"));
        const QString again = instancesPath() + QStringLiteral("/Again/minecraft/");
        // Content is compared rather than mere presence, since in the new instance these files
        // come from their locations and not from the archive.
        QCOMPARE(TestUtil::readFile(again + "mods/lithium.jar"), lithium);
        QCOMPARE(TestUtil::readFile(again + "mods/fabric-api.jar.disabled"), fabricApi);
        QVERIFY(!QFileInfo::exists(again + "mods/fabric-api.jar"));
        QCOMPARE(TestUtil::readFile(again + "config/a.cfg"), QByteArray("cfg"));
        const QByteArray components = TestUtil::readFile(instancesPath() + "/Again/zvt-pack.json");
        // The game and loader versions must have passed through the exported index as well.
        QVERIFY(components.contains("\"1.20.1\"") && components.contains("\"0.15.0\""));
        // The exported index lists both mods, the disabled one as optional under its own name.
        const QByteArray stored = TestUtil::readFile(instancesPath() + QStringLiteral("/Again/mrpack/modrinth.index.json"));
        const QJsonArray files = QJsonDocument::fromJson(stored).object().value(QStringLiteral("files")).toArray();
        QCOMPARE(files.size(), 2);
        QStringList paths;
        for (const QJsonValue& value : files)
            paths.append(value.toObject().value(QStringLiteral("path")).toString());
        // Sorted, because the order in which the export lists files is not part of the test.
        paths.sort();
        QCOMPARE(paths, (QStringList{"mods/fabric-api.jar", "mods/lithium.jar"}));
        // Being offered shows that the entry was exported as optional. Had it been marked
        // required, it would have been installed enabled without a question.
        QVERIFY(m_questions->offered.contains(QStringLiteral("mods/fabric-api.jar")));
    }
};

// As these tests need an event loop but no window, a core application is enough. The .moc included
// below belongs to the Q_OBJECT class declared in this source file.
QTEST_GUILESS_MAIN(ModrinthPackInstallTest)
#include "tst_ModrinthPackInstall.moc"
