/*
 * Runs PackProfile through its file format, delayed saving, item model, jar mods and dependency
 * resolution, with a real instance folder on disk. Qt Test calls init() before each test function
 * and data row and cleanup() after it, so no list, file or server outlives a test. A typical test
 * writes the JSON list, has the host reload it offline, changes the list through profile(), then
 * compares the components in memory or the file on disk. Tests that resolve online reach a local
 * HTTP server, because init() stores its address as the metadata address before the host is made.
 * The saving tests measure real time, so their waits are tied to the save delay.
 */
#include <QAbstractItemModelTester>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "FileSystem.h"
#include "MessageCapture.h"
#include "ProfileTestServices.h"
#include "TestHttpServer.h"
#include "TestPackProfileHost.h"
#include "profile/ComponentUpdateTask.h"
#include "profile/PackProfile.h"
#include "profile/ProfileUtils.h"

namespace {

// A file that can't be opened and text that isn't a JSON object both give an empty object. Callers
// then see 0 or an empty array for the keys they ask for, so their size checks fail instead of a
// separate error being reported.
QJsonObject readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

}  // namespace

// The test instance with a running-state signal, as the game instance has.
class SignallingHost : public QObject, public TestPackProfileHost {
    Q_OBJECT
public:
    // The profile is made again here because the object only becomes a SignallingHost once the
    // base constructors are done; before that its meta object doesn't have the signal. The flag is
    // set first so that the new profile meets the final running state.
    explicit SignallingHost(const QString& root, bool running) : TestPackProfileHost(root)
    {
        m_running = running;
        recreateProfile();
    }
    // The state changes before the signal goes out, so a slot that asks the host while handling
    // the signal reads the new value.
    void announceRunning(bool running)
    {
        m_running = running;
        Q_EMIT runningStatusChanged(running);
    }
Q_SIGNALS:
    void runningStatusChanged(bool running);
};

// A test that needs a special host, such as runningInstanceLocksCheckBoxes(), makes it locally
// beside m_host and on the same folder.
class PackProfileTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // These members are declared in the order init() fills them. C++ destroys members in reverse,
    // so the host still goes before the server, the services and the folder if the object ends
    // without cleanup().
    std::unique_ptr<ProfileTestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestPackProfileHost> m_host;

    // Asks the host each time, since recreateProfile() puts another list in its place. A pointer
    // kept across that call would still refer to the old one.
    PackProfile* profile() { return m_host->packProfile(); }
    QString root() const { return QDir(m_dir->path()).filePath(QStringLiteral("instance")); }
    QString listFile() const { return QDir(root()).filePath(QStringLiteral("zvt-pack.json")); }

    // The text is spliced in unparsed, so the caller supplies the whole array: "[]" gives
    // {"formatVersion": 1, "components": []}. Tests that need a broken outer object write the file
    // themselves.
    void writeList(const QByteArray& components) { FS::write(listFile(), "{\"formatVersion\": 1, \"components\": " + components + "}"); }

    // Reads the list without any metadata: the resolution offline fails at once and changes nothing.
    void loadList(const QByteArray& components)
    {
        writeList(components);
        const auto result = m_host->reload(Net::Mode::Offline);
        // A failed check returns from this helper only. The test is marked as failed, but the
        // calling slot goes on with the list it has.
        QVERIFY2(result.success, qPrintable(result.error));
    }

    // Keeps the order of the rows, so one comparison covers missing, extra, repeated and misplaced
    // components.
    QStringList uids()
    {
        QStringList out;
        for (int i = 0; i < profile()->rowCount(); ++i)
            out.append(profile()->getComponent(i)->getID());
        return out;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // TestPackProfileHost gets the path of a folder that already exists; the list file itself
        // is left out, which is what missingFile() relies on.
        QVERIFY(QDir().mkpath(root()));
        m_services = std::make_unique<ProfileTestServices>(m_dir->path());
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        // This must come before the host is made and before any online resolution, so that
        // requests for metadata end at the local server, where hits() can count them.
        m_services->set(QStringLiteral("MetaURLOverride"), m_server->url(QStringLiteral("/meta/")).toString());
        m_host = std::make_unique<TestPackProfileHost>(root());
    }

    // Tears down in the reverse order of init(). The host goes first because the end of its
    // profile may still write a pending change, which needs the folder; the folder is therefore
    // removed last.
    void cleanup()
    {
        m_host.reset();
        m_server.reset();
        m_services.reset();
        m_dir.reset();
    }

    // The file

    void writesAndReadsEveryField()
    {
        // The four entries differ on purpose: one with nearly every field, one dependency with a
        // conflict, one that is disabled, and one with nothing but a uid.
        loadList(R"([{"uid": "net.minecraft", "version": "1.20.1", "important": true, "cachedVersion": "1.20.1", "cachedName": "Minecraft",
                      "cachedRequires": [{"uid": "org.lwjgl3", "suggests": "3.3.1"}], "cachedVolatile": true},
                     {"uid": "org.dep", "dependencyOnly": true, "cachedConflicts": [{"uid": "org.other", "equals": "2"}]},
                     {"uid": "org.off", "disabled": true}, {"uid": "org.bare"}])");
        // Written directly, without the delay, so the file can be read back on the next line.
        QVERIFY(profile()->save_internal());
        const QJsonArray components = readJson(listFile()).value(QStringLiteral("components")).toArray();
        QCOMPARE(readJson(listFile()).value(QStringLiteral("formatVersion")).toInt(), 1);
        QCOMPARE(components.size(), 4);
        const QJsonObject game = components.at(0).toObject();
        QCOMPARE(game.value(QStringLiteral("important")).toBool(), true);
        QCOMPARE(game.value(QStringLiteral("cachedVolatile")).toBool(), true);
        QCOMPARE(game.value(QStringLiteral("cachedRequires")).toArray().at(0).toObject().value(QStringLiteral("suggests")).toString(),
                 QStringLiteral("3.3.1"));
        QCOMPARE(components.at(1).toObject().value(QStringLiteral("cachedConflicts")).toArray().size(), 1);
        QCOMPARE(components.at(2).toObject().value(QStringLiteral("disabled")).toBool(), true);
        // The exact key list shows that fields at their default are left out: a bare entry must
        // not gain "disabled": false or an empty version when saved.
        QCOMPARE(components.at(3).toObject().keys(), QStringList{QStringLiteral("uid")});

        // A new profile has no memory of the first one, so the values checked below can only come
        // from the file.
        m_host->recreateProfile();
        QVERIFY(m_host->reload(Net::Mode::Offline).success);
        QCOMPARE(uids(), (QStringList{"net.minecraft", "org.dep", "org.off", "org.bare"}));
        const ComponentPtr read = profile()->getComponent(QStringLiteral("net.minecraft"));
        QVERIFY(read->isImportant());
        QVERIFY(read->isVolatile());
        QCOMPARE(read->getName(), QStringLiteral("Minecraft"));
        QCOMPARE(read->getSelectedVersion(), QStringLiteral("1.20.1"));
        QVERIFY(profile()->getComponent(QStringLiteral("org.dep"))->isDependencyOnly());
        QVERIFY(profile()->getComponent(QStringLiteral("org.off"))->isDisabled());
    }

    // Each row gives the whole file and a part of the expected error. The rows that are valid JSON
    // must be refused for their structure; only the lone "{" must fail in the parser and so
    // mention "as json".
    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        QTest::newRow("format version 2") << QByteArray(R"({"formatVersion": 2, "components": []})") << QStringLiteral("bad file format");
        QTest::newRow("format version as text")
            << QByteArray(R"({"formatVersion": "1", "components": []})") << QStringLiteral("bad file format");
        QTest::newRow("no components") << QByteArray(R"({"formatVersion": 1})") << QStringLiteral("bad file format");
        // The first entry is fine and the second is not. The whole file must be refused, because
        // keeping the good entries would silently shorten the list.
        QTest::newRow("entry without uid") << QByteArray(R"({"formatVersion": 1, "components": [{"uid": "a"}, {"version": "1"}]})")
                                           << QStringLiteral("bad file format");
        QTest::newRow("entry is a string") << QByteArray(R"({"formatVersion": 1, "components": ["a"]})")
                                           << QStringLiteral("bad file format");
        QTest::newRow("requirements not an array")
            << QByteArray(R"({"formatVersion": 1, "components": [{"uid": "a", "cachedRequires": {}}]})")
            << QStringLiteral("bad file format");
        // The uid becomes part of the patch file's path, so one with "../" in it would name a file
        // outside the patches folder.
        QTest::newRow("uid leaving the patches folder")
            << QByteArray(R"({"formatVersion": 1, "components": [{"uid": "../../escape"}]})") << QStringLiteral("bad file format");
        QTest::newRow("not json") << QByteArray("{") << QStringLiteral("as json");
    }

    void badFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        // Loads a good list first, so the last check can tell a list that was kept from one that
        // was emptied by the failed reload.
        loadList(R"([{"uid": "org.kept"}])");
        // The resolution changed the components; a reload would write that pending change first.
        profile()->saveNow();
        FS::write(listFile(), content);
        MessageCapture capture;
        const auto result = m_host->reload(Net::Mode::Offline);
        QVERIFY(!result.success);
        // Only a part is compared, because the full message may hold more than the text in the
        // data row.
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
        QCOMPARE(uids(), QStringList{QStringLiteral("org.kept")});
    }

    // init() makes the folder but no list file, so this reload meets a missing file. It must name
    // the full path in its error and leave the profile marked as not loaded.
    void missingFile()
    {
        MessageCapture capture;
        const auto result = m_host->reload(Net::Mode::Offline);
        QVERIFY(!result.success);
        QCOMPARE(result.error, QStringLiteral("Components file %1 doesn't exist. This should never happen.").arg(listFile()));
        QVERIFY(!profile()->isLoaded());
    }

    // An empty array is a valid list, unlike a missing one. Of two entries with the same uid the
    // first wins: a at 1, b, a at 2 becomes a, b with a still at 1, and one warning for the entry
    // that was dropped.
    void emptyComponentsAndDuplicates()
    {
        loadList("[]");
        QCOMPARE(profile()->rowCount(), 0);
        MessageCapture capture;
        loadList(R"([{"uid": "a", "version": "1"}, {"uid": "b"}, {"uid": "a", "version": "2"}])");
        QCOMPARE(uids(), (QStringList{"a", "b"}));
        QCOMPARE(profile()->getComponent(QStringLiteral("a"))->getSelectedVersion(), QStringLiteral("1"));
        QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("Ignoring duplicate component entry \"a\"")), 1);
    }

    // After a failed read the list in memory doesn't stand for the file. If saveNow() wrote it
    // anyway, the user's file would be replaced by the single component appended here, so the
    // broken text must stay byte for byte.
    void neverSavesWhenNotLoaded()
    {
        FS::write(listFile(), "{");
        MessageCapture capture;
        QVERIFY(!m_host->reload(Net::Mode::Offline).success);
        profile()->appendComponent(makeShared<Component>(profile(), QStringLiteral("org.example")));
        profile()->saveNow();
        QCOMPARE(FS::read(listFile()), QByteArray("{"));
        // Written directly, it still writes.
        QVERIFY(profile()->save_internal());
        QVERIFY(FS::read(listFile()).contains("org.example"));
    }

    // Each change has to restart the save delay. The ten changes fall at about 100 to 1000 ms.
    // With a delay of about five seconds, a timer started by the first change alone would save
    // near 5100 ms, only 4100 ms after the last change, and fail the check for 4700.
    void debouncedSave()
    {
        loadList("[]");
        QElapsedTimer clock;
        clock.start();
        // Settles any earlier change, so the text taken next is a steady base and a later
        // difference can only come from the appended components.
        profile()->saveNow();
        const QByteArray saved = FS::read(listFile());
        qint64 lastChange = 0;
        for (int i = 0; i < 10; ++i) {
            QTest::qWait(100);
            profile()->appendComponent(makeShared<Component>(profile(), QStringLiteral("org.c%1").arg(i)));
            // Taken after the append, so the measured gap is never longer than the real one by the
            // time the append itself took.
            lastChange = clock.elapsed();
        }
        // Still inside the delay that began with the last change, so the file must be untouched.
        // The wait keeps the event loop running, without which no timer could fire at all.
        QTest::qWait(4000);
        QCOMPARE(FS::read(listFile()), saved);
        QTRY_VERIFY_WITH_TIMEOUT(FS::read(listFile()) != saved, 3000);
        // Coarse timers may fire a few percent early.
        QVERIFY(clock.elapsed() - lastChange >= 4700);
        // One save holds all ten changes.
        QCOMPARE(readJson(listFile()).value(QStringLiteral("components")).toArray().size(), 10);
    }

    // Nothing runs the event loop between the append and recreateProfile(), so the delayed save
    // can't have fired. The component can only reach the file because the old profile writes its
    // pending change as it goes away.
    void destructionWritesPendingChange()
    {
        loadList("[]");
        profile()->appendComponent(makeShared<Component>(profile(), QStringLiteral("org.example")));
        m_host->recreateProfile();
        QCOMPARE(readJson(listFile()).value(QStringLiteral("components")).toArray().size(), 1);
    }

    // A new instance's list is written directly after it was filled; the save its filling
    // scheduled must not write again once the instance folder is gone (committed elsewhere).
    void timerWritesNothingAfterADirectSave()
    {
        profile()->markAsNew();
        QVERIFY(profile()->setComponentVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.21"), true));
        // The direct save has to cancel the one that setComponentVersion() scheduled; a timer left
        // running would fire after the folder is removed below.
        QVERIFY(profile()->save_internal());
        QVERIFY(QFile::exists(listFile()));
        QVERIFY(QDir(root()).removeRecursively());

        MessageCapture capture;
        // Longer than the save delay measured in debouncedSave(), so a timer that was still active
        // would have fired by now.
        QTest::qWait(5400);
        QVERIFY(!QFileInfo::exists(root()));
        // The folder check alone would miss a save that was tried and failed. The two message
        // counts rule out both a finished save and a failed attempt to open the file.
        QCOMPARE(capture.countContaining(QtDebugMsg, QStringLiteral("Component list save performed now")), 0);
        QCOMPARE(capture.countContaining(QtCriticalMsg, QStringLiteral("Couldn't open")), 0);
    }

    // A new instance has no file to read, so markAsNew() is what permits saving here. Without it
    // saveNow() would write nothing, as neverSavesWhenNotLoaded() shows for a list that isn't
    // loaded.
    void markAsNewSavesWithoutReading()
    {
        profile()->markAsNew();
        QVERIFY(profile()->setComponentVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.21"), true));
        // No resolution may start while the new list is being filled. The same call does start one
        // in setComponentVersion(), where the list was read and already holds the component.
        QVERIFY(!profile()->currentUpdateTask());
        profile()->saveNow();
        const QJsonArray components = readJson(listFile()).value(QStringLiteral("components")).toArray();
        QCOMPARE(components.size(), 1);
        QCOMPARE(components.at(0).toObject().value(QStringLiteral("version")).toString(), QStringLiteral("1.21"));
        QCOMPARE(components.at(0).toObject().value(QStringLiteral("important")).toBool(), true);
    }

    // The model

    void modelContents()
    {
        // The patch file must exist before the list is loaded, as its presence is what makes
        // org.custom a custom component. Its version 4 then shows up as "4 (Custom)" in row 1.
        FS::write(profile()->patchFilePath(QStringLiteral("org.custom")),
                  R"({"formatVersion": 1, "uid": "org.custom", "name": "Custom", "version": "4"})");
        loadList(R"([{"uid": "org.plain", "cachedName": "Plain", "cachedVersion": "1"}, {"uid": "org.custom"},
                     {"uid": "org.important", "important": true}, {"uid": "org.off", "disabled": true}])");
        // The tester stays attached until the slot ends and checks the model again on its signals,
        // so the setData() calls further down are covered too. Broken model rules are reported as
        // test failures.
        QAbstractItemModelTester tester(profile(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(profile()->columnCount(), 2);
        QCOMPARE(profile()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Name"));
        QCOMPARE(profile()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Version"));
        QVERIFY(!profile()->headerData(1, Qt::Vertical, Qt::DisplayRole).isValid());
        QCOMPARE(profile()->data(profile()->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Plain"));
        QCOMPARE(profile()->data(profile()->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("1"));
        QCOMPARE(profile()->data(profile()->index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("4 (Custom)"));
        // Unloaded components have no version file: their decoration says so.
        QCOMPARE(profile()->data(profile()->index(0, 0), Qt::DecorationRole).toString(), QStringLiteral("error"));
        QVERIFY(!profile()->data(profile()->index(1, 0), Qt::DecorationRole).isValid());
        // Row 2 is important: it shows a check mark but its flags don't let the user change it.
        // Row 3 is disabled and so unchecked, and only column 0 has a check state.
        QCOMPARE(profile()->data(profile()->index(2, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(profile()->data(profile()->index(3, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(!profile()->data(profile()->index(3, 1), Qt::CheckStateRole).isValid());
        QVERIFY(profile()->flags(profile()->index(0, 1)).testFlag(Qt::ItemIsUserCheckable));
        QVERIFY(!profile()->flags(profile()->index(2, 0)).testFlag(Qt::ItemIsUserCheckable));
        // Rows run from 0 to 3, so -1 and 4 are the nearest values outside on either side. Both
        // must give null.
        QVERIFY(!profile()->getComponent(-1));
        QVERIFY(!profile()->getComponent(4));

        // The value is ignored and the state is toggled: an invalid QVariant turns the disabled
        // row 3 on. The refusals below show that an important row and another role change nothing.
        QVERIFY(profile()->setData(profile()->index(3, 0), QVariant(), Qt::CheckStateRole));
        QVERIFY(profile()->getComponent(3)->isEnabled());
        QVERIFY(!profile()->setData(profile()->index(2, 0), Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(!profile()->setData(profile()->index(3, 0), QVariant(), Qt::DisplayRole));
    }

    void runningInstanceLocksCheckBoxes()
    {
        loadList(R"([{"uid": "org.plain"}])");
        // A second host on the same folder reads the list just written. It is local, so it ends
        // with this slot, before cleanup() removes the folder.
        auto host = std::make_unique<SignallingHost>(root(), true);
        PackProfile* list = host->packProfile();
        QVERIFY(host->reload(Net::Mode::Offline).success);
        QVERIFY(!list->flags(list->index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
        // The toggle itself still works.
        QVERIFY(list->setData(list->index(0, 0), QVariant(), Qt::CheckStateRole));
        // The spy starts after the toggle, so the one change it counts comes from the running
        // state alone. Views need that signal to ask for the flags again.
        QSignalSpy changed(list, &QAbstractItemModel::dataChanged);
        host->announceRunning(false);
        QCOMPARE(changed.size(), 1);
        QVERIFY(list->flags(list->index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
    }

    // Four refusals and four warnings: an empty uid, one that is already listed, and two with path
    // separators, one of them through setComponentVersion(). The list must keep its single entry
    // throughout.
    void insertRefusals()
    {
        loadList(R"([{"uid": "org.a"}])");
        MessageCapture capture;
        profile()->appendComponent(makeShared<Component>(profile(), QString()));
        profile()->appendComponent(makeShared<Component>(profile(), QStringLiteral("org.a")));
        profile()->appendComponent(makeShared<Component>(profile(), QStringLiteral("../escape")));
        QVERIFY(!profile()->setComponentVersion(QStringLiteral("a/b"), QStringLiteral("1")));
        QCOMPARE(uids(), QStringList{QStringLiteral("org.a")});
        QCOMPARE(capture.count(QtWarningMsg), 4);
    }

    void moveRows()
    {
        loadList(R"([{"uid": "a"}, {"uid": "b"}, {"uid": "c"}])");
        // getProfile() hands out the same object until the list changes, so comparing results
        // shows whether an action dropped it.
        const auto before = profile()->getProfile();
        // The first row can't go up, the last can't go down, and row 5 doesn't exist. None of
        // these may touch the order or drop the built profile.
        profile()->move(0, PackProfile::MoveUp);
        profile()->move(2, PackProfile::MoveDown);
        profile()->move(5, PackProfile::MoveDown);
        QCOMPARE(uids(), (QStringList{"a", "b", "c"}));
        QCOMPARE(profile()->getProfile(), before);
        profile()->move(0, PackProfile::MoveDown);
        QCOMPARE(uids(), (QStringList{"b", "a", "c"}));
        QVERIFY(profile()->getProfile() != before);
        // The rows are b, a, c at this point, so moving row 2 up swaps a and c and gives b, c, a.
        profile()->move(2, PackProfile::MoveUp);
        QCOMPARE(uids(), (QStringList{"b", "c", "a"}));
    }

    void removeComponents()
    {
        FS::write(profile()->patchFilePath(QStringLiteral("org.custom")), R"({"formatVersion": 1, "uid": "org.custom", "version": "1"})");
        loadList(R"([{"uid": "org.important", "important": true}, {"uid": "org.custom"}, {"uid": "org.plain"}])");
        MessageCapture capture;
        QVERIFY(!profile()->remove(0));
        QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("\"Test Instance\" | Patch \"org.important\" is non-removable")), 1);
        // Removing a custom component must also delete its patch file; otherwise a later component
        // with the same uid would pick up the old patch.
        QVERIFY(profile()->remove(1));
        QVERIFY(!QFileInfo::exists(profile()->patchFilePath(QStringLiteral("org.custom"))));
        profile()->remove(QStringLiteral("org.plain"));
        // An unknown uid is passed over and leaves the list as it is.
        profile()->remove(QStringLiteral("org.absent"));
        QCOMPARE(uids(), QStringList{QStringLiteral("org.important")});
    }

    void setComponentVersion()
    {
        loadList(R"([{"uid": "net.minecraft", "version": "1.20"}])");
        // A uid that isn't listed is appended at the end. Without the third argument the change
        // starts no resolution.
        QVERIFY(profile()->setComponentVersion(QStringLiteral("org.new"), QStringLiteral("2")));
        QCOMPARE(uids(), (QStringList{"net.minecraft", "org.new"}));
        QVERIFY(!profile()->currentUpdateTask());

        // A listed custom component loses its patch file first.
        const QString patch = profile()->patchFilePath(QStringLiteral("org.new"));
        FS::write(patch, R"({"formatVersion": 1, "uid": "org.new", "version": "2"})");
        // The new component is so far only in memory and pending. The reload writes it first, then
        // reads the list again and finds the patch file, which turns org.new into a custom
        // component.
        QVERIFY(m_host->reload(Net::Mode::Offline).success);
        QVERIFY(profile()->getComponent(QStringLiteral("org.new"))->isCustom());
        QVERIFY(profile()->setComponentVersion(QStringLiteral("org.new"), QStringLiteral("3")));
        QVERIFY(!QFileInfo::exists(patch));
        QCOMPARE(profile()->getComponent(QStringLiteral("org.new"))->getSelectedVersion(), QStringLiteral("3"));

        // Important: an online resolution starts.
        QVERIFY(profile()->setComponentVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.21"), true));
        QVERIFY(profile()->currentUpdateTask());
        QCOMPARE(profile()->currentUpdateTask()->netMode(), Net::Mode::Online);
        // QTRY_VERIFY runs the event loop while it waits, which the task needs in order to finish.
        // The pointer must be cleared however the resolution ends.
        QTRY_VERIFY(!profile()->currentUpdateTask());
        QVERIFY(m_server->hits(QStringLiteral("/meta/index.json")) > 0);
    }

    // The signal stands for a version change of net.minecraft alone. Changing org.other first
    // proves that other components don't raise it.
    void minecraftChanged()
    {
        loadList(R"([{"uid": "net.minecraft"}, {"uid": "org.other"}])");
        QSignalSpy spy(profile(), &PackProfile::minecraftChanged);
        profile()->getComponent(QStringLiteral("org.other"))->setVersion(QStringLiteral("1"));
        QCOMPARE(spy.size(), 0);
        profile()->getComponent(QStringLiteral("net.minecraft"))->setVersion(QStringLiteral("1"));
        QCOMPARE(spy.size(), 1);
    }

    // Loader sets are passed as ints. Each loader is a separate bit, so adding two values gives
    // the same number as combining the flags. The supported set may be larger than the installed
    // one: Quilt also takes Fabric mods.
    void modLoaders_data()
    {
        QTest::addColumn<QByteArray>("components");
        QTest::addColumn<int>("loaders");    // -1: no value
        QTest::addColumn<int>("supported");  // -1: no value
        QTest::addColumn<QList<int>>("list");
        using T = ModPlatform::ModLoaderType;
        QTest::newRow("none") << QByteArray(R"([{"uid": "net.minecraft", "cachedVersion": "1.20.1"}])") << -1 << -1 << QList<int>{};
        QTest::newRow("quilt") << QByteArray(R"([{"uid": "org.quiltmc.quilt-loader"}])") << int(T::Quilt) << int(T::Quilt) + int(T::Fabric)
                               << QList<int>{int(T::Quilt), int(T::Fabric)};
        // This row and the next differ only in the game version. NeoForge also counts as Forge on
        // 1.20.1, but on 1.20.2 it stands alone.
        QTest::newRow("neoforge on 1.20.1") << QByteArray(
                                                   R"([{"uid": "net.minecraft", "cachedVersion": "1.20.1"}, {"uid": "net.neoforged"}])")
                                            << int(T::NeoForge) << int(T::NeoForge) + int(T::Forge)
                                            << QList<int>{int(T::NeoForge), int(T::Forge)};
        QTest::newRow("neoforge on 1.20.2") << QByteArray(
                                                   R"([{"uid": "net.minecraft", "cachedVersion": "1.20.2"}, {"uid": "net.neoforged"}])")
                                            << int(T::NeoForge) << int(T::NeoForge) << QList<int>{int(T::NeoForge)};
        // A disabled loader must give the same result as having none: no value at all, not an
        // empty set.
        QTest::newRow("disabled loader") << QByteArray(R"([{"uid": "net.fabricmc.fabric-loader", "disabled": true}])") << -1 << -1
                                         << QList<int>{};
        QTest::newRow("order of the list") << QByteArray(R"([{"uid": "net.fabricmc.fabric-loader"}, {"uid": "com.mumfrey.liteloader"}])")
                                           << int(T::Fabric) + int(T::LiteLoader) << int(T::Fabric) + int(T::LiteLoader)
                                           << QList<int>{int(T::Fabric), int(T::LiteLoader)};
    }

    void modLoaders()
    {
        QFETCH(QByteArray, components);
        QFETCH(int, loaders);
        QFETCH(int, supported);
        QFETCH(QList<int>, list);
        loadList(components);
        const auto got = profile()->getModLoaders();
        // Keeps a missing value (-1) apart from a value that is present but holds no loader, which
        // would give 0.
        QCOMPARE(got ? int(got->toInt()) : -1, loaders);
        const auto gotSupported = profile()->getSupportedModLoaders();
        QCOMPARE(gotSupported ? int(gotSupported->toInt()) : -1, supported);
        QList<int> gotList;
        for (auto type : profile()->getModLoadersList())
            gotList.append(int(type));
        QCOMPARE(gotList, list);
    }

    // Jar mods

    void installJarMods()
    {
        loadList("[]");
        const QString source = QDir(m_dir->path()).filePath(QStringLiteral("my.cool.mod.jar"));
        FS::write(source, "jar content");
        const auto before = profile()->getProfile();
        // The same file is passed twice. Each pass must get its own id, component and copy, so the
        // two never share a jar and one can be removed without harming the other.
        const auto result = profile()->installJarMods({source, source});
        QVERIFY(result.success);
        QCOMPARE(profile()->rowCount(), 2);
        QVERIFY(profile()->getProfile() != before);
        QStringList ids;
        for (int i = 0; i < 2; ++i) {
            const ComponentPtr component = profile()->getComponent(i);
            QVERIFY(component->getID().startsWith(QStringLiteral("custom.jarmod.")));
            // Only the last ending is taken off the file name: my.cool.mod.jar becomes
            // my.cool.mod, with its inner dots kept.
            QCOMPARE(component->getName(), QStringLiteral("my.cool.mod (jar mod)"));
            QVERIFY(component->isCustom());
            // The part after the prefix links the pieces together: it names the copied jar and is
            // the middle part of the library name in the patch.
            const QString id = component->getID().mid(QStringLiteral("custom.jarmod.").size());
            QCOMPARE(id.size(), 36);
            ids.append(id);
            QCOMPARE(FS::read(QDir(m_host->jarModsDir()).filePath(id + QStringLiteral(".jar"))), QByteArray("jar content"));
            const auto patch = ProfileUtils::parseJsonFile(QFileInfo(profile()->patchFilePath(component->getID())));
            QCOMPARE(patch->getProblemSeverity(), ProblemSeverity::None);
            QCOMPARE(patch->jarMods.size(), 1);
            QCOMPARE(patch->jarMods.first()->rawName().serialize(), QStringLiteral("custom.jarmods:%1:1").arg(id));
            QCOMPARE(patch->jarMods.first()->hint(), QStringLiteral("local"));
            QCOMPARE(patch->jarMods.first()->displayName(), QStringLiteral("my.cool.mod"));
        }
        QVERIFY(ids.at(0) != ids.at(1));

        // Removing one deletes its jar again.
        QVERIFY(profile()->remove(0));
        // The jar belongs to the removed component and goes with it, while the jar of the other
        // one has to stay.
        QVERIFY(!QFileInfo::exists(QDir(m_host->jarModsDir()).filePath(ids.at(0) + QStringLiteral(".jar"))));
        QVERIFY(QFileInfo::exists(QDir(m_host->jarModsDir()).filePath(ids.at(1) + QStringLiteral(".jar"))));
    }

    void installJarModsReportsFailures()
    {
        loadList("[]");
        const QString source = QDir(m_dir->path()).filePath(QStringLiteral("good.jar"));
        FS::write(source, "jar");
        MessageCapture capture;
        // Installing stops at the first failure and keeps what came before it. The good file is
        // added, the missing one fails, and the third is never reached, which leaves one row.
        const auto result = profile()->installJarMods({source, QDir(m_dir->path()).filePath(QStringLiteral("missing.jar")), source});
        QVERIFY(!result.success);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(profile()->rowCount(), 1);

        // A patches folder that cannot be made stops before anything is copied.
        FS::write(QDir(root()).filePath(QStringLiteral("patches-blocker")), "x");
        QVERIFY(FS::deletePath(QDir(root()).filePath(QStringLiteral("patches"))));
        // A plain file now has the name of the patches folder, so the folder can't be created.
        // This works for any user, unlike taking away write permission.
        QVERIFY(QFile::rename(QDir(root()).filePath(QStringLiteral("patches-blocker")), QDir(root()).filePath(QStringLiteral("patches"))));
        // The first install left a jar behind, so the number is compared before and after instead
        // of being expected to be zero.
        const qsizetype jars = QDir(m_host->jarModsDir()).entryList(QDir::Files).size();
        QVERIFY(!profile()->installJarMods({source}).success);
        QCOMPARE(QDir(m_host->jarModsDir()).entryList(QDir::Files).size(), jars);
    }

    // Installing nothing succeeds and adds no row, yet it counts as a change: getProfile() must
    // return another object afterwards.
    void emptyJarModListOnlySchedulesSave()
    {
        loadList("[]");
        const auto before = profile()->getProfile();
        QVERIFY(profile()->installJarMods({}).success);
        QVERIFY(profile()->getProfile() != before);
        QCOMPARE(profile()->rowCount(), 0);
    }

    // Reload and resolution

    void reloadWhileSameModeRuns()
    {
        // The metadata server never answers, so the online resolution keeps running.
        m_server->setFallback([](const TestHttpServer::Request&) {
            TestHttpServer::Response response = TestHttpServer::Response::ok("{}");
            response.delayMs = 3000;
            return response;
        });
        loadList(R"([{"uid": "net.minecraft", "version": "1.21"}])");
        QVERIFY(profile()->reload(Net::Mode::Online).success);
        const auto running = profile()->currentUpdateTask();
        QVERIFY(running && running->isRunning());
        // Writes the pending change now, so that no later save replaces the broken text put into
        // the file next.
        profile()->saveNow();
        // This text can't be parsed, so a reload that read it would fail. Its success shows that a
        // running resolution of the same mode is kept and the file isn't read again.
        FS::write(listFile(), "{");
        QVERIFY(profile()->reload(Net::Mode::Online).success);
        QCOMPARE(profile()->currentUpdateTask(), running);

        // Another mode replaces it: the old one is aborted and its end does not reach the list.
        writeList(R"([{"uid": "net.minecraft", "version": "1.21"}])");
        // The local pointer keeps the old task alive after the list lets go of it, so its state
        // can still be checked below.
        QSignalSpy oldFinished(running.get(), &Task::finished);
        QVERIFY(m_host->reload(Net::Mode::Offline).success);
        QVERIFY(!running->isRunning());
        QVERIFY(!running->wasSuccessful());
        QVERIFY(!profile()->currentUpdateTask());
    }

    // Calling resolve() directly always replaces the running task, even for the same mode, whereas
    // reload() keeps it.
    void newResolutionAbortsTheOldOne()
    {
        m_server->setFallback([](const TestHttpServer::Request&) {
            TestHttpServer::Response response = TestHttpServer::Response::withStatus(404);
            response.delayMs = 2000;
            return response;
        });
        loadList(R"([{"uid": "net.minecraft", "version": "1.21"}])");
        profile()->resolve(Net::Mode::Online);
        const auto first = profile()->currentUpdateTask();
        profile()->resolve(Net::Mode::Online);
        const auto second = profile()->currentUpdateTask();
        QVERIFY(first != second);
        QVERIFY(!first->isRunning());
        QVERIFY(second->isRunning());
        // The reply comes after two seconds, so the limit leaves ample room. The pointer must be
        // cleared after this failed resolution too, or the list would look busy for good.
        QTRY_VERIFY_WITH_TIMEOUT(!second->isRunning(), 10000);
        QVERIFY(!profile()->currentUpdateTask());
    }
};

// Runs with a core application only, which gives timers and networking an event loop without
// needing a display. The include below is required because the Q_OBJECT classes are declared in
// this source file.
QTEST_GUILESS_MAIN(PackProfileTest)
#include "tst_PackProfile.moc"
