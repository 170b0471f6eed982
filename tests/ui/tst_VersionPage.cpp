/*
 * Exercises the instance's version page from the outside: it triggers the page's named actions,
 * answers the dialogs they open, and checks the component list, the files in the instance folder
 * and the settings afterwards. Before each test a fresh fixture is built, with a local HTTP server
 * that serves a small metadata repository and an instance folder inside a temporary directory. A
 * typical test writes patch files first, then calls openPage(), which opens the instance and waits
 * for the component resolution, then selects a component by uid and triggers an action. Dialog
 * answers have to be queued before the trigger that opens the dialog. Tests that look at the page
 * during a resolution build it by hand, because openPage() returns only after the wait.
 */
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <optional>

#include "DialogAnswers.h"
#include "FileSystem.h"
#include "GameInstanceFolder.h"
#include "Index.h"
#include "ScopedReadOnlyFolder.h"
#include "ShellTestServices.h"
#include "TestHttpServer.h"
#include "TestMetadataRepo.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "dialogs/NewComponentDialog.h"
#include "pages/instance/VersionPage.h"
#include "profile/Component.h"
#include "profile/LaunchProfile.h"
#include "profile/PackProfile.h"
#include "settings/SettingsObject.h"
#include "themes/TarvelTheme.h"
#include "versionselect/VersionListView.h"
#include "versionselect/VersionProxyModel.h"
#include "versionselect/VersionSelectDialog.h"
#include "versionselect/VersionSelectWidget.h"
#include "widgets/InfoFrame.h"
#include "widgets/WideBar.h"

namespace {

// Takes over the opening of file URLs while it lives and records them, so a test can see what
// would have gone to the desktop. The handler is application-wide, so the destructor gives the
// scheme back before another test runs.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;

public Q_SLOTS:
    // QDesktopServices calls this by its name through the meta-object system, so it has to stay a
    // slot that takes one QUrl, and the string in the constructor has to match it.
    void open(const QUrl& url) { opened.append(url); }
};

// Lists the game alone, yet the resolved list has two rows: version 1.20.1 requires org.lwjgl3,
// and the resolution adds that as a dependency.
const QByteArray gameOnly = R"([{"uid": "net.minecraft", "version": "1.20.1", "important": true}])";
// Only stored in the instance's settings and compared afterwards, so no such program has to exist
// on the machine.
const QString kOwnJava = QStringLiteral("/opt/java/bin/java");

}  // namespace

// Holds one test per private slot, next to the fixture they share. Helpers that should not run as
// tests stand outside the slots section, or return a value, since Qt Test runs only private slots
// that return void and take no parameters. A slot ending in _data supplies the rows for the test
// of the same name.
class VersionPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The members from here on are declared in the order they build on each other: the repository
    // uses the server, and the instance uses the folder and the settings of the services.
    std::unique_ptr<ShellTestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestMetadataRepo> m_repo;
    std::unique_ptr<GameInstanceFolder> m_folder;
    // Empty after init(). openPage() fills it, or the test itself does, and pages hold a raw
    // pointer to it, so a page has to be gone before this is replaced or reset.
    std::unique_ptr<MinecraftInstance> m_instance;

    // Valid only once an instance has been opened, as it goes through m_instance without a check.
    PackProfile* profile() const { return m_instance->packProfile(); }
    QString instancePath(const QString& relative) const { return m_folder->path(relative); }

    // Writes the component list, opens the instance on it and returns a page whose resolution has
    // ended. Patch files and settings the page should start from have to be in place before the
    // call. It replaces m_instance, so no page from an earlier call may still be alive.
    std::unique_ptr<VersionPage> openPage(const QByteArray& components)
    {
        m_folder->writeComponents(components);
        m_instance = m_folder->open(m_services->settings());
        auto page = std::make_unique<VersionPage>(m_instance.get());
        page->resize(900, 500);
        // The wait runs the event loop, which the requests to the local server need in order to be
        // answered. It gives up after 10 seconds.
        const bool idle = QTest::qWaitFor([this] { return !profile()->currentUpdateTask(); }, 10000);
        // Running out of time only leaves a warning in the log. The test goes on, and its own
        // checks decide whether it fails.
        if (!idle)
            qWarning() << "resolution did not end";
        // Pairs with the closed() that tests call on the page before it is destroyed.
        page->opened();
        return page;
    }
    // Looks the action up by object name, so the strings used in the tests have to match the names
    // the page gives its actions. A name that matches nothing yields null.
    static QAction* action(VersionPage& page, const char* name) { return page.findChild<QAction*>(QLatin1String(name)); }
    static QTreeView* view(VersionPage& page) { return page.findChild<QTreeView*>(QStringLiteral("packageView")); }
    // The component uids in row order, read from the profile and not from the view. A filter on
    // the page therefore changes nothing here, and comparing two results also compares the order.
    QStringList uids() const
    {
        QStringList result;
        for (int row = 0; row < profile()->rowCount(); row++)
            result.append(profile()->getComponent(row)->getID());
        return result;
    }
    // Turns the uid into its present row in the profile, asks the page to select that row and
    // reports whether it did. The row is looked up on each call because a resolution, a move or an
    // insertion can shift it. Returns false for a uid that is not in the list.
    bool selectUid(VersionPage& page, const QString& uid)
    {
        const int componentRow = uids().indexOf(uid);
        if (componentRow < 0)
            return false;
        page.preselect(componentRow);
        return page.currentRow() == componentRow;
    }
    // Names the enabled actions among those that depend on the selected component. The result
    // follows the order of the array here, so expected lists have to be written in that order too.
    QStringList enabledSelectionActions(VersionPage& page) const
    {
        QStringList enabled;
        // The first six characters, "action", are cut off: "actionMove_up" is reported as
        // "Move_up".
        for (const char* name :
             {"actionChange_version", "actionMove_up", "actionMove_down", "actionRemove", "actionCustomize", "actionEdit", "actionRevert"})
            if (action(page, name)->isEnabled())
                enabled.append(QString::fromLatin1(name).mid(6));
        return enabled;
    }
    // Creates a file for a file dialog to pick. It lies in "picked", outside the instance folder,
    // so a file found in the instance must have been put there by the page.
    QString writeFile(const QString& name, const QByteArray& content) const
    {
        const QString path = m_dir->filePath(QStringLiteral("picked/") + name);
        FS::write(path, content);
        return path;
    }
    // Gives an empty object when the file is missing or is not a JSON object. A test then fails on
    // comparing the value it expects, with no separate check that the file could be read.
    QJsonObject readJson(const QString& relative) const
    {
        QFile file(instancePath(relative));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // Loads the version list of a uid as the chooser would, so the page sees its versions.
    void loadVersionList(const QString& uid)
    {
        auto list = m_services->metadataIndex()->get(uid);
        auto task = list->getLoadTask();
        task->start();
        // A failed QVERIFY in a helper marks the test as failed but returns from the helper only,
        // so the calling test still runs on.
        QVERIFY(QTest::qWaitFor([&] { return task->isFinished(); }, 10000));
    }

    // Makes the row of that version current in an open chooser, as a click would.
    static bool pickVersion(VersionSelectDialog* chooser, const QString& version)
    {
        // The model is taken from the view and not from proxy(), since an index given to the
        // view's selection model has to belong to the view's own model.
        QAbstractItemModel* model = chooser->widget()->view()->model();
        // Only loaded rows are searched, so callers wait for the chooser's list first. A version
        // that is not there leaves the selection untouched and gives false.
        for (int row = 0; row < model->rowCount(); row++) {
            const QModelIndex index = model->index(row, 0);
            if (index.data(BaseVersionList::VersionRole).toString() == version) {
                chooser->widget()->view()->selectionModel()->setCurrentIndex(
                    index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                return true;
            }
        }
        return false;
    }

private Q_SLOTS:
    // Qt Test runs this before each test, and for data-driven tests before each row, so nothing a
    // test writes or sets here reaches the next one.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        m_services->accountListEnabled = true;
        // Both start out empty. The edit test later puts the path of its own script into
        // JsonEditor for one of its rows.
        for (const char* key : {"JsonEditor", "CentralModsDir"})
            m_services->settings()->registerSetting(QString::fromLatin1(key), QString());
        // Off by default. The tests about resetting the Java choice set it before they open the
        // page.
        m_services->settings()->registerSetting(QStringLiteral("AutomaticJavaSwitch"), false);
        m_server = std::make_unique<TestHttpServer>();
        // The server has to be listening before the repository is built on it and before its base
        // URL is handed to the services as the metadata address.
        QVERIFY(m_server->listen());
        m_repo = std::make_unique<TestMetadataRepo>(*m_server);
        m_services->set(QStringLiteral("MetaURLOverride"), m_repo->baseUrl());
        // This requirement brings org.lwjgl3 into the list of an instance that names only the
        // game, and its suggested version, 3.3.1, is the one the LWJGL chooser is expected to
        // recommend.
        QJsonObject game{{QStringLiteral("name"), QStringLiteral("Minecraft")},
                         {QStringLiteral("requires"), QJsonDocument::fromJson(R"([{"uid": "org.lwjgl3", "suggests": "3.3.1"}])").array()}};
        m_repo->addVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.20.1"), game, true);
        // A second game version that shares the same requirements, so that a test can change from
        // 1.20.1 to 1.21.
        m_repo->addVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.21"), game);
        // Two versions, so that there is another one to change to besides the suggested 3.3.1.
        for (const char* version : {"3.3.1", "3.3.2"})
            m_repo->addVersion(QStringLiteral("org.lwjgl3"), QString::fromLatin1(version), {{QStringLiteral("volatile"), true}});
        // Fits game 1.19.4 only. The tests run the game at 1.20.1, so a chooser that filters by
        // game version has nothing to offer for this uid.
        m_repo->addVersion(
            QStringLiteral("net.fabricmc.intermediary"), QStringLiteral("1.19.4"),
            {{QStringLiteral("requires"), QJsonDocument::fromJson(R"([{"uid": "net.minecraft", "equals": "1.19.4"}])").array()}});
        // The three loader versions differ in what they need: 2.0 wants game 1.19.4, 1.0 wants
        // nothing and 1.5 wants 1.20.1. With the game at 1.20.1 a chooser should offer 1.0 and
        // 1.5. There is no 9.9, which another test uses as a version that cannot be loaded.
        m_repo->addVersion(
            QStringLiteral("org.example.loader"), QStringLiteral("2.0"),
            {{QStringLiteral("requires"), QJsonDocument::fromJson(R"([{"uid": "net.minecraft", "equals": "1.19.4"}])").array()}});
        m_repo->addVersion(QStringLiteral("org.example.loader"), QStringLiteral("1.0"));
        m_repo->addVersion(
            QStringLiteral("org.example.loader"), QStringLiteral("1.5"),
            {{QStringLiteral("requires"), QJsonDocument::fromJson(R"([{"uid": "net.minecraft", "equals": "1.20.1"}])").array()}});
        // Comes after the versions above have been added. A test that adds more versions later
        // publishes again.
        m_repo->publish();
        m_folder = std::make_unique<GameInstanceFolder>(m_dir->filePath(QStringLiteral("instances/inst")));
    }
    // Runs after each test, also after a failed one, and takes the fixture down in the reverse
    // order of its use: the instance before the folder and services it was opened with, the
    // repository before its server.
    void cleanup()
    {
        m_instance.reset();
        m_folder.reset();
        m_repo.reset();
        m_server.reset();
        m_services.reset();
        // Last, because removing the temporary directory deletes the files that the objects above
        // worked on.
        m_dir.reset();
    }

    // Each row gives the component list, the uid of a patch file to write (empty for none), the
    // uid to select (empty for none) and the selection-dependent actions that should then be
    // enabled.
    void actionStates_data()
    {
        QTest::addColumn<QByteArray>("components");
        QTest::addColumn<QString>("patchUid");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("enabled");
        // With nothing to select, none of the selection-dependent actions may be enabled.
        QTest::newRow("empty list") << QByteArray("[]") << QString() << QString() << QStringList{};
        // The game can be moved, changed and customized but not removed. It has no file of its own
        // yet, so Edit and Revert stay off.
        QTest::newRow("game from metadata") << gameOnly << QString() << "net.minecraft"
                                            << QStringList{"Change_version", "Move_up", "Move_down", "Customize"};
        // Same as the game except that a dependency may be removed.
        QTest::newRow("dependency from metadata")
            << gameOnly << QString() << "org.lwjgl3" << QStringList{"Change_version", "Move_up", "Move_down", "Remove", "Customize"};
        // Exists only as a local patch file. The repository has no versions of it, so
        // Change_version is off, and there is nothing to go back to, so Revert is off.
        QTest::newRow("unknown custom") << QByteArray(R"([{"uid": "org.own.thing"}])") << "org.own.thing"
                                        << "org.own.thing" << QStringList{"Move_up", "Move_down", "Remove", "Edit"};
        // The patch file makes the game custom while metadata for it still exists: Edit and Revert
        // replace Customize, and the version can still be changed.
        QTest::newRow("customized game") << gameOnly << "net.minecraft"
                                         << "net.minecraft" << QStringList{"Change_version", "Move_up", "Move_down", "Edit", "Revert"};
    }
    void actionStates()
    {
        QFETCH(QByteArray, components);
        QFETCH(QString, patchUid);
        QFETCH(QString, selected);
        QFETCH(QStringList, enabled);
        // Written before openPage(), so the patch is already there when the instance is opened and
        // the component counts as custom from the start.
        if (!patchUid.isEmpty())
            m_folder->writePatch(
                patchUid, QStringLiteral(R"({"formatVersion": 1, "uid": "%1", "name": "Own", "version": "1"})").arg(patchUid).toUtf8());
        DialogAnswers answers;
        auto page = openPage(components);
        // Loaded before the selection is made, so the button states computed for the selected row
        // already know the versions. Tests that load a list after selecting call updateButtons()
        // themselves.
        loadVersionList(QStringLiteral("net.minecraft"));
        loadVersionList(QStringLiteral("org.lwjgl3"));
        if (selected.isEmpty()) {
            // Asking for row 0 of an empty list must leave the page without a current row,
            // reported as -1.
            page->preselect(0);
            QCOMPARE(page->currentRow(), -1);
        } else {
            QVERIFY2(selectUid(*page, selected), qPrintable(uids().join(',')));
        }
        QCOMPARE(enabledSelectionActions(*page), enabled);
        // These act on the instance as a whole and have to be enabled for each data row, including
        // the one with an empty list.
        for (const char* always :
             {"actionInstall_Loader", "actionAdd_to_Minecraft_jar", "actionReplace_Minecraft_jar", "actionAdd_Agents", "actionAdd_Empty",
              "actionReload", "actionDownload_All", "actionMinecraftFolder", "actionLibrariesFolder", "actionImport_Components"})
            QVERIFY2(action(*page, always)->isEnabled(), always);
        // One picture is enough, so only this data row saves one.
        if (QTest::currentDataTag() == QByteArray("game from metadata"))
            UiShots::save(page.get(), QStringLiteral("VersionPage"));
        page->closed();
    }

    // Follows one component through both directions: customizing writes a patch file and turns the
    // component custom, and reverting deletes the file and turns it back.
    void customizeThenRevert()
    {
        DialogAnswers answers;
        auto page = openPage(gameOnly);
        loadVersionList(QStringLiteral("net.minecraft"));
        QVERIFY(selectUid(*page, QStringLiteral("net.minecraft")));
        // Opens no dialog. The count of two dialogs checked at the end comes from the two reverts
        // alone.
        action(*page, "actionCustomize")->trigger();
        const QString patch = instancePath(QStringLiteral("patches/net.minecraft.json"));
        QVERIFY(QFileInfo::exists(patch));
        // The new patch carries on from the version in use, so customizing does not change what
        // the instance runs.
        QCOMPARE(readJson(QStringLiteral("patches/net.minecraft.json")).value("version").toString(), QStringLiteral("1.20.1"));
        QVERIFY(profile()->getComponent(QStringLiteral("net.minecraft"))->isCustom());
        QVERIFY(action(*page, "actionRevert")->isEnabled());

        // No keeps the customization; Yes drops it.
        answers.queueButton(QMessageBox::No);
        // The question is asked and answered inside trigger(), so the answer has to be queued
        // beforehand and the outcome can be checked right after.
        action(*page, "actionRevert")->trigger();
        QVERIFY(QFileInfo::exists(patch));
        answers.queueButton(QMessageBox::Yes);
        action(*page, "actionRevert")->trigger();
        QVERIFY(!QFileInfo::exists(patch));
        QVERIFY(!profile()->getComponent(QStringLiteral("net.minecraft"))->isCustom());
        QCOMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen().at(0).title, QStringLiteral("Confirm Reversion"));
        QCOMPARE(answers.seen().at(0).text,
                 QStringLiteral("You are about to revert \"Minecraft\".\nThis is permanent and will completely revert your "
                                "customizations.\n\nAre you sure?"));
        page->closed();
    }

    // Removing a component that comes from metadata loses nothing and asks no question, while a
    // custom one would lose its patch file and has to be confirmed.
    void removeAsksOnlyForCustom()
    {
        m_folder->writePatch(QStringLiteral("org.own.thing"),
                             R"({"formatVersion": 1, "uid": "org.own.thing", "name": "Own", "version": "1"})");
        DialogAnswers answers;
        auto page = openPage(R"([{"uid": "net.minecraft", "version": "1.20.1", "important": true}, {"uid": "org.own.thing"}])");
        QVERIFY(uids().contains(QStringLiteral("org.lwjgl3")));
        QVERIFY(selectUid(*page, QStringLiteral("org.lwjgl3")));
        action(*page, "actionRemove")->trigger();
        QVERIFY(answers.seen().isEmpty());
        // A removal starts a new resolution, and the list is final only when that has ended.
        QTRY_VERIFY(!profile()->currentUpdateTask());
        // The game still requires org.lwjgl3, so the resolution may bring it back. That is
        // accepted as long as it returns purely as a dependency.
        QVERIFY(!uids().contains(QStringLiteral("org.lwjgl3")) ||
                profile()->getComponent(QStringLiteral("org.lwjgl3"))->isDependencyOnly());

        QVERIFY(selectUid(*page, QStringLiteral("org.own.thing")));
        answers.queueButton(QMessageBox::No);
        action(*page, "actionRemove")->trigger();
        QVERIFY(uids().contains(QStringLiteral("org.own.thing")));
        QCOMPARE(answers.seen().last().title, QStringLiteral("Confirm Removal"));
        // Selected afresh, so the second attempt does not depend on whether the selection outlived
        // the declined one.
        QVERIFY(selectUid(*page, QStringLiteral("org.own.thing")));
        answers.queueButton(QMessageBox::Yes);
        action(*page, "actionRemove")->trigger();
        QTRY_VERIFY(!profile()->currentUpdateTask());
        QVERIFY(!uids().contains(QStringLiteral("org.own.thing")));
        // The confirmed removal has to delete the patch file along with the list entry.
        QVERIFY(!QFileInfo::exists(instancePath(QStringLiteral("patches/org.own.thing.json"))));
        page->closed();
    }

    // While the question is open the page's resolution may insert components above the selected
    // one: the answer still acts on the component that was asked about.
    void removeActsOnTheComponentAskedAbout()
    {
        m_folder->writePatch(QStringLiteral("org.own.thing"),
                             R"({"formatVersion": 1, "uid": "org.own.thing", "name": "Own", "version": "1"})");
        DialogAnswers answers;
        auto page = openPage(R"([{"uid": "net.minecraft", "version": "1.20.1", "important": true}, {"uid": "org.own.thing"}])");
        // Kept so that the end of the test can check that no other component was lost.
        const QStringList before = uids();
        QVERIFY(selectUid(*page, QStringLiteral("org.own.thing")));
        // Runs while the question is open. Inserting at row 0 pushes the others down by one: a
        // component asked about at row 2 is then at row 3, and row 2 holds its former neighbour.
        // Code that remembered the row would remove that neighbour.
        answers.queue([this](QDialog* dialog) {
            profile()->insertComponent(0, makeShared<Component>(profile(), QStringLiteral("org.inserted")));
            return DialogAnswers::answerButton(QMessageBox::Yes)(dialog);
        });
        action(*page, "actionRemove")->trigger();
        QTRY_VERIFY(!profile()->currentUpdateTask());
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Confirm Removal"));
        QVERIFY(!uids().contains(QStringLiteral("org.own.thing")));
        QVERIFY(!QFileInfo::exists(instancePath(QStringLiteral("patches/org.own.thing.json"))));
        // The removed uid is the only one from the earlier list that may be missing. The inserted
        // component is not in that list and is not checked.
        for (const QString& uid : before) {
            if (uid != QLatin1String("org.own.thing"))
                QVERIFY2(uids().contains(uid), qPrintable(uid));
        }
        page->closed();
    }

    // The same situation for a revert: the rows shift while the question is open, and the answer
    // must still reach org.lwjgl3.
    void revertActsOnTheComponentAskedAbout()
    {
        DialogAnswers answers;
        auto page = openPage(gameOnly);
        loadVersionList(QStringLiteral("net.minecraft"));
        loadVersionList(QStringLiteral("org.lwjgl3"));
        // Both components are customized, so the test can tell them apart afterwards: one has to
        // lose its patch file and the other has to keep it.
        for (const char* uid : {"net.minecraft", "org.lwjgl3"}) {
            QVERIFY2(selectUid(*page, QString::fromLatin1(uid)), uid);
            action(*page, "actionCustomize")->trigger();
            QVERIFY2(profile()->getComponent(QString::fromLatin1(uid))->isCustom(), uid);
        }
        QVERIFY(selectUid(*page, QStringLiteral("org.lwjgl3")));
        // Shifts the rows by one before saying Yes, as in the removal test.
        answers.queue([this](QDialog* dialog) {
            profile()->insertComponent(0, makeShared<Component>(profile(), QStringLiteral("org.inserted")));
            return DialogAnswers::answerButton(QMessageBox::Yes)(dialog);
        });
        action(*page, "actionRevert")->trigger();
        QCOMPARE(answers.seen().size(), 1);
        QVERIFY(!profile()->getComponent(QStringLiteral("org.lwjgl3"))->isCustom());
        QVERIFY(!QFileInfo::exists(instancePath(QStringLiteral("patches/org.lwjgl3.json"))));
        QVERIFY(profile()->getComponent(QStringLiteral("net.minecraft"))->isCustom());
        QVERIFY(QFileInfo::exists(instancePath(QStringLiteral("patches/net.minecraft.json"))));
        page->closed();
    }

    // Moving past either end changes nothing. The order goes from a, b to a, b on the first move
    // up, to b, a on the move down, and stays b, a on another move down.
    void moveStopsAtTheEnds()
    {
        for (const char* uid : {"org.a", "org.b"})
            m_folder->writePatch(
                QString::fromLatin1(uid),
                QStringLiteral(R"({"formatVersion": 1, "uid": "%1", "name": "%1"})").arg(QString::fromLatin1(uid)).toUtf8());
        DialogAnswers answers;
        auto page = openPage(R"([{"uid": "org.a"}, {"uid": "org.b"}])");
        QCOMPARE(uids(), (QStringList{"org.a", "org.b"}));
        QVERIFY(selectUid(*page, QStringLiteral("org.a")));
        action(*page, "actionMove_up")->trigger();
        QCOMPARE(uids(), (QStringList{"org.a", "org.b"}));
        // Triggered without selecting again, so the move up that did nothing must also have left
        // org.a selected.
        action(*page, "actionMove_down")->trigger();
        QCOMPARE(uids(), (QStringList{"org.b", "org.a"}));
        QVERIFY(selectUid(*page, QStringLiteral("org.a")));
        action(*page, "actionMove_down")->trigger();
        QCOMPARE(uids(), (QStringList{"org.b", "org.a"}));
        page->closed();
    }

    // Guards the translation between the filtered view and the profile. The filter leaves one row,
    // which is row 0 in the view but row 2 in the profile, and an action that took the view's row
    // would remove org.first.
    void filteredSelectionActsOnShownRow()
    {
        for (const char* uid : {"org.first", "org.second", "org.third"})
            m_folder->writePatch(
                QString::fromLatin1(uid),
                QStringLiteral(R"({"formatVersion": 1, "uid": "%1", "name": "%1"})").arg(QString::fromLatin1(uid)).toUtf8());
        DialogAnswers answers;
        auto page = openPage(R"([{"uid": "org.first"}, {"uid": "org.second"}, {"uid": "org.third"}])");
        // Upper case on purpose of the check: the filter has to find "org.third" regardless of
        // case.
        page->findChild<QLineEdit*>(QStringLiteral("filterEdit"))->setText(QStringLiteral("THIRD"));
        QCOMPARE(view(*page)->model()->rowCount(), 1);
        view(*page)->selectionModel()->setCurrentIndex(view(*page)->model()->index(0, 0),
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The page reports rows of the profile, not of the filtered view.
        QCOMPARE(page->currentRow(), 2);
        answers.queueButton(QMessageBox::Yes);
        action(*page, "actionRemove")->trigger();
        QTRY_VERIFY(!profile()->currentUpdateTask());
        QCOMPARE(uids(), (QStringList{"org.first", "org.second"}));
        // The first 33 characters are the 24 of the opening words with their spaces, one quotation
        // mark and the 8 of "org.thir". That is enough to tell this component from the other two.
        QCOMPARE(answers.seen().first().text.left(33), QStringLiteral("You are about to remove \"org.thir"));
        page->closed();
    }

    // Selecting a component with problems opens the panel, and selecting one without hides it
    // again. The second half checks that activating a row switches the component on and off.
    void problemsPanelAndRowToggle()
    {
        // Not parsable, so the component has an error as soon as the page has read the instance.
        m_folder->writePatch(QStringLiteral("org.broken"), "this is no json");
        m_folder->writePatch(QStringLiteral("org.fine"), R"({"formatVersion": 1, "uid": "org.fine", "name": "Fine"})");
        DialogAnswers answers;
        auto page = openPage(R"([{"uid": "org.fine"}, {"uid": "org.broken"}])");
        auto* frame = page->findChild<InfoFrame*>(QStringLiteral("frame"));
        QVERIFY(selectUid(*page, QStringLiteral("org.broken")));
        QVERIFY(!frame->isHidden());
        const QString name = frame->findChild<QLabel*>(QStringLiteral("nameLabel"))->text();
        QVERIFY2(name.contains(QStringLiteral("has issues!")), qPrintable(name));
        QVERIFY(frame->findChild<QLabel*>(QStringLiteral("descriptionLabel"))->text().startsWith(QStringLiteral("Error: ")));
        UiShots::save(page.get(), QStringLiteral("VersionPageProblems"));
        QVERIFY(selectUid(*page, QStringLiteral("org.fine")));
        QVERIFY(frame->isHidden());

        // Activating a row flips a component that can be disabled.
        const ComponentPtr fine = profile()->getComponent(QStringLiteral("org.fine"));
        QVERIFY(fine->isEnabled());
        QVERIFY(selectUid(*page, QStringLiteral("org.fine")));
        // Emits the view's own signal, so the test does not depend on which click or key the style
        // treats as an activation.
        Q_EMIT view(*page)->activated(view(*page)->currentIndex());
        QVERIFY(!fine->isEnabled());
        Q_EMIT view(*page)->activated(view(*page)->currentIndex());
        QVERIFY(fine->isEnabled());
        page->closed();
    }

    // A component whose version data is still loading has no known problems: the panel says
    // nothing of it, and shows what the resolution finds once it has ended.
    void problemsShowOnceKnown()
    {
        const QString fabric = QStringLiteral("net.fabricmc.fabric-loader");
        // Two loaders that conflict with each other, added to the repository for this test alone.
        // The conflict gives a warning, which can be found only after the version data has been
        // loaded.
        m_repo->addVersion(fabric, QStringLiteral("0.15.0"), {{QStringLiteral("name"), QStringLiteral("Fabric Loader")}});
        m_repo->addVersion(QStringLiteral("org.quiltmc.quilt-loader"), QStringLiteral("0.20.0"),
                           {{QStringLiteral("name"), QStringLiteral("Quilt Loader")}});
        m_repo->publish();
        m_folder->writeComponents(R"([{"uid": "net.minecraft", "version": "1.20.1", "important": true},
                                      {"uid": "net.fabricmc.fabric-loader", "version": "0.15.0"},
                                      {"uid": "org.quiltmc.quilt-loader", "version": "0.20.0"}])");
        // Done by hand and not through openPage(), which would wait for the resolution and so miss
        // the state this test is about.
        m_instance = m_folder->open(m_services->settings());
        DialogAnswers answers;
        VersionPage page(m_instance.get());
        auto* frame = page.findChild<InfoFrame*>(QStringLiteral("frame"));
        // The constructor has started the resolution, and no event loop has run since, so no
        // version file can have arrived from the server yet.
        QVERIFY(profile()->currentUpdateTask());
        QVERIFY(!profile()->getComponent(0)->getVersionFile());
        QVERIFY(frame->isHidden());
        QVERIFY(selectUid(page, fabric));
        QVERIFY(!profile()->getComponent(fabric)->getVersionFile());
        QVERIFY(frame->isHidden());

        // Runs the event loop until the resolution ends. The selection is not touched again, so
        // the panel has to update by itself.
        QTRY_VERIFY_WITH_TIMEOUT(!profile()->currentUpdateTask(), 10000);
        QVERIFY(profile()->getComponent(fabric)->getVersionFile());
        QVERIFY(!frame->isHidden());
        // A warning is worded "possibly has issues.", while an error reads "has issues!".
        QCOMPARE(frame->findChild<QLabel*>(QStringLiteral("nameLabel"))->text(), QStringLiteral("Fabric Loader possibly has issues."));
        const QString description = frame->findChild<QLabel*>(QStringLiteral("descriptionLabel"))->text();
        QVERIFY2(description.startsWith(QStringLiteral("Warning: Fabric Loader and Quilt Loader are known to not work together.")),
                 qPrintable(description));
    }

    // While the resolution loads the components, no row is marked as broken: the list does not
    // turn red at each reload.
    void rowsShowNoProblemWhileLoading()
    {
        // Loader 1.5 requires exactly the game version used here, so the finished resolution has
        // no conflict to report.
        m_folder->writeComponents(R"([{"uid": "net.minecraft", "version": "1.20.1", "important": true},
                                      {"uid": "org.example.loader", "version": "1.5"}])");
        // Opened by hand to see the rows during the resolution, as in the test before.
        m_instance = m_folder->open(m_services->settings());
        DialogAnswers answers;
        VersionPage page(m_instance.get());
        QVERIFY(profile()->currentUpdateTask());
        // The word the list's icons are chosen by: "error", "warning", or none.
        const auto marks = [this] {
            QStringList words;
            for (int row = 0; row < profile()->rowCount(); ++row)
                words.append(profile()->index(row, 0).data(Qt::DecorationRole).toString());
            return words;
        };
        QVERIFY(!profile()->getComponent(QStringLiteral("org.example.loader"))->getVersionFile());
        // Just two rows, the ones from the file: org.lwjgl3 joins only once the game's
        // requirements are known.
        QCOMPARE(marks(), (QStringList{QString(), QString()}));
        QTRY_VERIFY_WITH_TIMEOUT(!profile()->currentUpdateTask(), 10000);
        // Looks only for errors and does not compare the whole list, which may have grown by a
        // dependency in the meantime.
        QVERIFY(!marks().contains(QStringLiteral("error")));
    }

    // A component whose version data could not be loaded by the end of the resolution is marked,
    // and the panel says why.
    void unloadedComponentSaysWhy()
    {
        // The repository has the loader but no version 9.9, so the resolution ends without a
        // version file for it. The component then has to be marked as an error, in contrast to one
        // that is still loading.
        DialogAnswers answers;
        auto page = openPage(R"([{"uid": "net.minecraft", "version": "1.20.1", "important": true},
                                 {"uid": "org.example.loader", "version": "9.9"}])");
        const QString uid = QStringLiteral("org.example.loader");
        QVERIFY(!profile()->getComponent(uid)->getVersionFile());
        QVERIFY(selectUid(*page, uid));
        // The row is looked up by uid, since the resolution may have put a dependency above the
        // loader.
        QCOMPARE(profile()->index(uids().indexOf(uid), 0).data(Qt::DecorationRole).toString(), QStringLiteral("error"));
        auto* frame = page->findChild<InfoFrame*>(QStringLiteral("frame"));
        QVERIFY(!frame->isHidden());
        QCOMPARE(frame->findChild<QLabel*>(QStringLiteral("nameLabel"))->text(), QStringLiteral("org.example.loader has issues!"));
        const QString description = frame->findChild<QLabel*>(QStringLiteral("descriptionLabel"))->text();
        QVERIFY2(description.startsWith(QStringLiteral("Error: Could not download metadata for org.example.loader 9.9.")),
                 qPrintable(description));
        UiShots::save(page.get(), QStringLiteral("VersionPageUnloaded"));
        page->closed();
    }

    // Every action of the page can be reached as the default look draws it: its button lies in
    // the bar, or the bar's overflow button shows a sign and, pressed, shows it. 486 pixels is
    // what the page gets in the main window at its first size.
    void everyActionIsReachable_data()
    {
        // The width is the same for both rows. Only the height varies, and it decides how many
        // buttons fit into the bar.
        QTest::addColumn<int>("height");
        QTest::newRow("default window") << 486;
        QTest::newRow("short window") << 300;
    }
    void everyActionIsReachable()
    {
        QFETCH(int, height);
        DialogAnswers answers;
        // The theme as the program applies it: its style, palette and sheet.
        const QPalette palette = QApplication::palette();
        // Remembered by name because QApplication owns its style and deletes the old one when
        // another is set. A kept pointer would dangle, so the style is created anew at the end.
        const QString style = QApplication::style()->name();
        TarvelTheme theme;
        theme.apply(false);
        // Style, palette and sheet belong to the whole application and would change the tests that
        // follow. The guard restores them on every way out, including a failed check and the early
        // return. It is declared before the page, so the page is destroyed first.
        const auto plain = qScopeGuard([&] {
            qApp->setStyleSheet(QString());
            QApplication::setPalette(palette);
            QApplication::setStyle(QStyleFactory::create(style));
        });
        auto page = openPage(gameOnly);
        page->resize(800, height);
        page->show();
        // Visibility and button geometry mean something only once the window is on screen and laid
        // out.
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        auto* bar = page->findChild<QToolBar*>(QStringLiteral("toolBar"));
        // Collects the texts of the buttons that cannot be reached now: those that are hidden, and
        // those that do not lie completely within the bar. A button cut off at the edge counts as
        // outside.
        const auto buttonsOutside = [bar] {
            QStringList outside;
            for (auto* button : bar->findChildren<ActionButton*>()) {
                if (!button->isVisible() || !bar->rect().contains(button->geometry()))
                    outside.append(button->text());
            }
            return outside;
        };
        UiShots::save(page.get(), QStringLiteral("VersionPageBar-%1").arg(height));
        // Everything fits at this height, so there is no overflow to examine.
        if (buttonsOutside().isEmpty())
            return;
        // The object name QToolBar gives its own extension button. Qt shows that button when the
        // items do not fit.
        auto* overflow = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(overflow && overflow->isVisible());
        QVERIFY(bar->rect().contains(overflow->geometry()));
        // The sign: a drawn mark inside the button, unlike the bar around it.
        const QImage drawn = bar->grab(overflow->geometry()).toImage();
        // Reference colour: the single pixel just above the button's top left corner, which
        // belongs to the bar.
        const QColor background = bar->grab(QRect(overflow->geometry().topLeft() - QPoint(0, 1), QSize(1, 1))).toImage().pixelColor(0, 0);
        // Counts the pixels whose lightness, on a scale from 0 to 255, differs from the bar by
        // more than 40. At least 6 are needed, so a button drawn as an empty area or with a barely
        // visible mark fails.
        int marked = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                marked += qAbs(drawn.pixelColor(x, y).lightness() - background.lightness()) > 40 ? 1 : 0;
        QVERIFY2(marked >= 6,
                 qPrintable(QStringLiteral("%1 pixels mark a %2x%3 button").arg(marked).arg(drawn.width()).arg(drawn.height())));
        QTest::mouseClick(overflow, Qt::LeftButton);
        // Pressing it has to bring the hidden buttons into the bar's area. The check is repeated
        // because the bar may need some time to unfold.
        QTRY_COMPARE(buttonsOutside(), QStringList());
    }

    // Names come from version files: the panel shows them as text, never as markup.
    void problemsPanelShowsPlainText()
    {
        // The name contains markup. The patch also gives both "libraries" and "+libraries", and
        // the component ends up with a problem to report, without which the panel would stay
        // hidden and show no name.
        m_folder->writePatch(QStringLiteral("org.fancy"),
                             R"({"formatVersion": 1, "uid": "org.fancy", "name": "<b>Fancy</b>", "libraries": [], "+libraries": []})");
        DialogAnswers answers;
        auto page = openPage(R"([{"uid": "org.fancy"}])");
        auto* frame = page->findChild<InfoFrame*>(QStringLiteral("frame"));
        QVERIFY(selectUid(*page, QStringLiteral("org.fancy")));
        QVERIFY(!frame->isHidden());
        const QString name = frame->findChild<QLabel*>(QStringLiteral("nameLabel"))->text();
        // The tags have to arrive escaped, as the label would otherwise draw the name in bold.
        QVERIFY2(name.startsWith(QStringLiteral("&lt;b&gt;Fancy&lt;/b&gt; ")), qPrintable(name));
        page->closed();
    }

    // Counterpart to the row toggle above: the game is marked as important in the list, so
    // activating its row must not switch it off.
    void importantRowStaysEnabled()
    {
        DialogAnswers answers;
        auto page = openPage(gameOnly);
        QVERIFY(selectUid(*page, QStringLiteral("net.minecraft")));
        Q_EMIT view(*page)->activated(view(*page)->currentIndex());
        QVERIFY(profile()->getComponent(QStringLiteral("net.minecraft"))->isEnabled());
        page->closed();
    }

    // Fills in the name only and accepts the uid the dialog proposes, then checks that this very
    // uid is used for the list entry, the file name and the file's content.
    void addEmptyWithPlaceholderUid()
    {
        DialogAnswers answers;
        auto page = openPage("[]");
        QString placeholder;
        // The uid is read here because the dialog exists only while the action runs. The cast
        // relies on the action opening a NewComponentDialog.
        answers.queue([&placeholder](QDialog* dialog) {
            const auto edits = dialog->findChildren<QLineEdit*>();
            for (QLineEdit* edit : edits) {
                if (edit->objectName() == QLatin1String("nameTextBox"))
                    edit->setText(QStringLiteral("My Thing"));
            }
            placeholder = static_cast<NewComponentDialog*>(dialog)->uid();
            return int(QDialog::Accepted);
        });
        action(*page, "actionAdd_Empty")->trigger();
        QVERIFY(!placeholder.isEmpty());
        // The list was empty, so the new component has to be the only one.
        QCOMPARE(uids(), QStringList{placeholder});
        const QJsonObject patch = readJson(QStringLiteral("patches/%1.json").arg(placeholder));
        QCOMPARE(patch.value("name").toString(), QStringLiteral("My Thing"));
        QCOMPARE(patch.value("version").toString(), QStringLiteral("1"));
        QCOMPARE(patch.value("uid").toString(), placeholder);
        // QJsonObject returns its keys sorted, so the comparison needs no sorting of its own.
        // Apart from the format version the file may hold only these three keys, so no empty
        // sections are written.
        QStringList keys = patch.keys();
        keys.removeAll(QStringLiteral("formatVersion"));
        QCOMPARE(keys, (QStringList{"name", "uid", "version"}));
        page->closed();
    }

    // A second replacement takes the place of the first: the jar file and the component keep their
    // fixed names, only the content and the displayed name change, and no second component
    // appears.
    void replaceJarTwice()
    {
        DialogAnswers answers;
        auto page = openPage("[]");
        const QString first = writeFile(QStringLiteral("first.jar"), "first");
        const QString second = writeFile(QStringLiteral("second.jar"), "second");
        answers.queueFiles({first});
        action(*page, "actionReplace_Minecraft_jar")->trigger();
        answers.queueFiles({second});
        action(*page, "actionReplace_Minecraft_jar")->trigger();
        // The stored name follows from the library name in the patch, custom:customjar:1, and not
        // from the name of the chosen file.
        QFile jar(instancePath(QStringLiteral("libraries/customjar-1.jar")));
        QVERIFY(jar.open(QIODevice::ReadOnly));
        QCOMPARE(jar.readAll(), QByteArray("second"));
        const QJsonObject patch = readJson(QStringLiteral("patches/customjar.json"));
        // The displayed name is taken from the file chosen last, without its extension.
        QCOMPARE(patch.value("name").toString(), QStringLiteral("second (custom jar)"));
        QCOMPARE(patch.value("mainJar").toObject().value("name").toString(), QStringLiteral("custom:customjar:1"));
        QCOMPARE(uids(), QStringList{QStringLiteral("customjar")});
        page->closed();
    }

    // A replacement that cannot be copied (here: the chosen file is gone by then) keeps the jar
    // the instance already runs with, the one its component names, and says so.
    void replaceJarThatCannotBeCopiedKeepsTheJar()
    {
        DialogAnswers answers;
        auto page = openPage("[]");
        const QString first = writeFile(QStringLiteral("first.jar"), "first");
        const QString gone = writeFile(QStringLiteral("gone.jar"), "gone");
        // Deleted up front, while its path is still handed to the file dialog below, so the copy
        // has no source.
        QVERIFY(QFile::remove(gone));
        answers.queueFiles({first});
        action(*page, "actionReplace_Minecraft_jar")->trigger();
        answers.queueFiles({gone});
        action(*page, "actionReplace_Minecraft_jar")->trigger();
        QFile jar(instancePath(QStringLiteral("libraries/customjar-1.jar")));
        QVERIFY(jar.open(QIODevice::ReadOnly));
        QCOMPARE(jar.readAll(), QByteArray("first"));
        // The component still describes the first jar, so the list and the file on disk agree
        // after the failure.
        QCOMPARE(readJson(QStringLiteral("patches/customjar.json")).value("name").toString(), QStringLiteral("first (custom jar)"));
        // Nothing but the old jar may remain, so a failed copy leaves no partial or temporary file
        // behind.
        QCOMPARE(TestUtil::entriesBelow(instancePath(QStringLiteral("libraries"))), QStringList{QStringLiteral("customjar-1.jar")});
        // Two file dialogs and one error message. The wait allows for a message that appears only
        // after trigger() has returned.
        QTRY_COMPARE(answers.seen().size(), 3);
        QCOMPARE(answers.seen().last().title, QStringLiteral("Error"));
        QVERIFY2(answers.seen().last().text.contains(QStringLiteral("gone.jar")), qPrintable(answers.seen().last().text));
        page->closed();
    }

    // The agents before one that cannot be copied stay; the user learns which one failed.
    void agentThatCannotBeCopiedSaysSo()
    {
        DialogAnswers answers;
        auto page = openPage("[]");
        const QString first = writeFile(QStringLiteral("a.jar"), "a");
        const QString gone = writeFile(QStringLiteral("gone.jar"), "gone");
        // Chosen, then gone before it is copied.
        answers.queue([first, gone](QDialog* dialog) {
            const int result = DialogAnswers::chooseFiles({first, gone})(dialog);
            QFile::remove(gone);
            return result;
        });
        action(*page, "actionAdd_Agents")->trigger();
        // Only a.jar was copied before the failure, and its component has to stay.
        QCOMPARE(uids().size(), 1);
        // The file dialog and the error message.
        QTRY_COMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen().last().title, QStringLiteral("Error"));
        QVERIFY2(answers.seen().last().text.contains(QStringLiteral("gone.jar")), qPrintable(answers.seen().last().text));
        page->closed();
    }

    // Picks three files at once and expects a component for each, with its own generated id that
    // also names the copied jar.
    void addThreeAgents()
    {
        DialogAnswers answers;
        auto page = openPage("[]");
        QStringList files;
        for (const char* name : {"a.jar", "b.jar", "c.jar"})
            files.append(writeFile(QString::fromLatin1(name), name));
        answers.queueFiles(files);
        action(*page, "actionAdd_Agents")->trigger();
        QCOMPARE(uids().size(), 3);
        QSet<QString> ids;
        for (const QString& uid : uids()) {
            QVERIFY(uid.startsWith(QStringLiteral("custom.agent.")));
            // "custom.agent." is 13 characters long, so what follows has to be a valid UUID.
            // QUuid::fromString gives a null id for any text it cannot read.
            const QString id = uid.mid(13);
            QVERIFY(!QUuid::fromString(id).isNull());
            ids.insert(id);
            QVERIFY(QFileInfo::exists(instancePath(QStringLiteral("libraries/%1.jar").arg(id))));
            QVERIFY(profile()->getComponent(uid)->getName().endsWith(QStringLiteral(" (agent)")));
        }
        // A set drops duplicates, so three entries mean three different ids.
        QCOMPARE(ids.size(), 3);
        page->closed();
    }

    void addJarModFromZip()
    {
        DialogAnswers answers;
        auto page = openPage("[]");
        // The content is two letters and no real archive, so adding the mod must work without
        // reading the file as one. The displayed name comes from the file name without its
        // extension.
        answers.queueFiles({writeFile(QStringLiteral("tweak.zip"), "PK")});
        action(*page, "actionAdd_to_Minecraft_jar")->trigger();
        QCOMPARE(uids().size(), 1);
        QVERIFY(uids().first().startsWith(QStringLiteral("custom.jarmod.")));
        QCOMPARE(profile()->getComponent(0)->getName(), QStringLiteral("tweak (jar mod)"));
        page->closed();
    }

    // Imports four files in one go, two of which are accepted. One refused file must not stop the
    // others, and the refusals are reported together in a single message at the end.
    void importComponents()
    {
        // This patch lies in the folder without being named in the component list. It still blocks
        // an import of the same uid.
        m_folder->writePatch(QStringLiteral("org.taken"), R"({"formatVersion": 1, "uid": "org.taken", "name": "Taken"})");
        DialogAnswers answers;
        auto page = openPage("[]");
        const QStringList files{
            writeFile(QStringLiteral("good.json"), R"({"formatVersion": 1, "uid": "org.good", "name": "Good", "version": "2"})"),
            writeFile(QStringLiteral("notjson.json"), "garbage"),
            writeFile(QStringLiteral("taken.json"), R"({"formatVersion": 1, "uid": "org.taken", "name": "Other"})"),
            writeFile(QStringLiteral("escape.json"), R"({"formatVersion": 1, "uid": "../../escape", "name": "Escape"})"),
        };
        answers.queueFiles(files);
        action(*page, "actionImport_Components")->trigger();
        // The unreadable file is accepted under its file name, since it offers no uid, and shows
        // up as a component with an error. The taken uid and the one that leads out of the folder
        // are left out.
        QCOMPARE(uids(), (QStringList{"org.good", "notjson"}));
        QVERIFY(QFileInfo::exists(instancePath(QStringLiteral("patches/org.good.json"))));
        QVERIFY(QFileInfo::exists(instancePath(QStringLiteral("patches/notjson.json"))));
        QCOMPARE(profile()->getComponent(QStringLiteral("notjson"))->getProblemSeverity(), ProblemSeverity::Error);
        // The refused import must not have overwritten the patch that was already there.
        QCOMPARE(readJson(QStringLiteral("patches/org.taken.json")).value("name").toString(), QStringLiteral("Taken"));
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("escape.json"))));
        // Seen from the patches folder, "../../escape" leads to the folder that contains the
        // instance, which is the path checked here.
        QVERIFY(!QFileInfo::exists(instancePath(QStringLiteral("../escape.json"))));
        QCOMPARE(answers.seen().last().title, QStringLiteral("Failed to import components"));
        QCOMPARE(answers.seen().last().text, QStringLiteral("Some components could not be imported. Check logs for details"));
        page->closed();
    }

    // Without an account the action has to stop with a message before it asks the server for
    // anything.
    void downloadAllNeedsAnAccount()
    {
        DialogAnswers answers;
        auto page = openPage(gameOnly);
        // Opening the page has already fetched metadata, and those requests must not count.
        m_server->clearRequests();
        action(*page, "actionDownload_All")->trigger();
        QTRY_COMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Error"));
        QVERIFY(answers.seen().first().text.startsWith(QStringLiteral("Cannot download Minecraft or update instances")));
        // Gives a request that was started late the time to reach the server before the check that
        // there was none.
        QTest::qWait(50);
        QVERIFY(m_server->requests().isEmpty());
        page->closed();
    }

    // The two ways to open a patch file: through the desktop when no editor is set, or with the
    // program from the JsonEditor setting.
    void editOpensPatchFile_data()
    {
        QTest::addColumn<bool>("withEditor");
        QTest::newRow("desktop handler") << false;
        QTest::newRow("editor program") << true;
    }
    void editOpensPatchFile()
    {
        QFETCH(bool, withEditor);
        m_folder->writePatch(QStringLiteral("org.own"), R"({"formatVersion": 1, "uid": "org.own", "name": "Own"})");
        const QString record = m_dir->filePath(QStringLiteral("argv.txt"));
        if (withEditor) {
            const QString editor = m_dir->filePath(QStringLiteral("editor.sh"));
            FS::write(editor, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n").arg(record).toUtf8());
            // The script can be started as a program only with the execute permission.
            QFile::setPermissions(editor, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            m_services->set(QStringLiteral("JsonEditor"), editor);
        }
        // Lives in both rows, so the editor row can also check that nothing was sent to the
        // desktop.
        UrlCatcher urls;
        DialogAnswers answers;
        auto page = openPage(R"([{"uid": "org.own"}])");
        QVERIFY(selectUid(*page, QStringLiteral("org.own")));
        action(*page, "actionEdit")->trigger();
        const QString patch = QFileInfo(instancePath(QStringLiteral("patches/org.own.json"))).absoluteFilePath();
        if (withEditor) {
            // The editor runs as a process of its own and may finish later. QFileInfo reports size
            // 0 while the record does not exist yet, so one condition covers both a missing and an
            // empty file.
            QTRY_VERIFY(QFileInfo(record).size() > 0);
            QFile file(record);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Exactly one line means exactly one argument, the absolute path of the patch.
            QCOMPARE(QString::fromUtf8(file.readAll()), patch + QLatin1Char('\n'));
            QVERIFY(urls.opened.isEmpty());
        } else {
            QCOMPARE(urls.opened, QList<QUrl>{QUrl::fromLocalFile(patch)});
        }
        page->closed();
    }

    void changeLwjglOffersGameRecommendation()
    {
        DialogAnswers answers;
        auto page = openPage(gameOnly);
        QVERIFY(selectUid(*page, QStringLiteral("org.lwjgl3")));
        loadVersionList(QStringLiteral("org.lwjgl3"));
        // The version list arrived after the component was selected, so the button states have to
        // be worked out again before Change_version is used.
        page->updateButtons();
        QStringList recommended;
        // Runs while the chooser is open: it loads the list, notes which versions are marked as
        // recommended, then takes another one.
        answers.queue([&recommended](QDialog* dialog) {
            auto* chooser = static_cast<VersionSelectDialog*>(dialog);
            chooser->prepare();
            QAbstractItemModel* model = chooser->widget()->proxy();
            (void)QTest::qWaitFor([&] { return !chooser->widget()->isLoading() && model->rowCount() > 0; }, 10000);
            for (int row = 0; row < model->rowCount(); row++) {
                const QModelIndex index = model->index(row, 0);
                if (index.data(BaseVersionList::RecommendedRole).toBool())
                    recommended.append(index.data(BaseVersionList::VersionIdRole).toString());
            }
            // Not the recommended version, so the later check shows that the user's pick counts
            // and not the suggestion.
            pickVersion(chooser, QStringLiteral("3.3.2"));
            return int(QDialog::Accepted);
        });
        action(*page, "actionChange_version")->trigger();
        // Game version 1.20.1 suggests 3.3.1, and of the two listed versions only that one may
        // carry the mark.
        QCOMPARE(recommended, QStringList{QStringLiteral("3.3.1")});
        QCOMPARE(answers.seen().first().title,
                 QStringLiteral("Change %1 version").arg(profile()->getComponent(QStringLiteral("org.lwjgl3"))->getName()));
        QTRY_VERIFY(!profile()->currentUpdateTask());
        QCOMPARE(profile()->getComponentVersion(QStringLiteral("org.lwjgl3")), QStringLiteral("3.3.2"));
        page->closed();
    }

    // The only intermediary version belongs to game 1.19.4 and the instance has 1.20.1, so the
    // chooser ends up empty and has to say why in words that fit this component.
    void changeIntermediaryWithoutVersionsExplains()
    {
        DialogAnswers answers;
        auto page = openPage(R"([{"uid": "net.minecraft", "version": "1.20.1", "important": true},
                                 {"uid": "net.fabricmc.intermediary", "version": "1.19.4"}])");
        loadVersionList(QStringLiteral("net.fabricmc.intermediary"));
        QVERIFY(selectUid(*page, QStringLiteral("net.fabricmc.intermediary")));
        QString empty;
        int shown = -1;
        // Waits only for the loading to end. Waiting for rows as well would use up the full 10
        // seconds, since none are expected.
        answers.queue([&](QDialog* dialog) {
            auto* chooser = static_cast<VersionSelectDialog*>(dialog);
            chooser->prepare();
            (void)QTest::qWaitFor([&] { return !chooser->widget()->isLoading(); }, 10000);
            empty = chooser->widget()->view()->emptyString();
            shown = chooser->widget()->proxy()->rowCount();
            return int(QDialog::Rejected);
        });
        action(*page, "actionChange_version")->trigger();
        QCOMPARE(shown, 0);
        QCOMPARE(empty, QStringLiteral("No intermediary mappings versions are currently available."));
        page->closed();
    }

    // Of the loader's three versions, 2.0 needs game 1.19.4 and has to be hidden. Version 1.0 has
    // no requirement and stays, and 1.5 matches the game.
    void changeLoaderHidesOtherGameVersions()
    {
        DialogAnswers answers;
        auto page = openPage(R"([{"uid": "net.minecraft", "version": "1.20.1", "important": true},
                                 {"uid": "org.example.loader", "version": "1.5"}])");
        QVERIFY(selectUid(*page, QStringLiteral("org.example.loader")));
        loadVersionList(QStringLiteral("org.example.loader"));
        page->updateButtons();
        QStringList shown;
        answers.queue([&shown](QDialog* dialog) {
            auto* chooser = static_cast<VersionSelectDialog*>(dialog);
            chooser->prepare();
            QAbstractItemModel* model = chooser->widget()->proxy();
            (void)QTest::qWaitFor([&] { return !chooser->widget()->isLoading() && model->rowCount() > 0; }, 10000);
            for (int row = 0; row < model->rowCount(); row++)
                shown.append(model->index(row, 0).data(BaseVersionList::VersionIdRole).toString());
            return int(QDialog::Rejected);
        });
        action(*page, "actionChange_version")->trigger();
        // Sorted because this test is about which versions are offered, not about their order.
        shown.sort();
        QCOMPARE(shown, (QStringList{"1.0", "1.5"}));
        // The chooser was rejected, so the version has to stay what it was.
        QCOMPARE(profile()->getComponentVersion(QStringLiteral("org.example.loader")), QStringLiteral("1.5"));
        page->closed();
    }

    // The instance's settings with a Java of its own chosen, and the automatic choice on.
    std::shared_ptr<SettingsObject> withOwnJava()
    {
        // Needs an opened instance, so it is called after openPage(). Qt Test does not take this
        // function for a test, although it stands among the slots, because it returns a value.
        auto settings = m_instance->settings();
        settings->set(QStringLiteral("AutomaticJava"), true);
        settings->set(QStringLiteral("OverrideJavaLocation"), true);
        settings->set(QStringLiteral("JavaPath"), kOwnJava);
        return settings;
    }

    // The three conditions are the application's AutomaticJavaSwitch and the instance's
    // AutomaticJava and OverrideJavaLocation. withOwnJava() always turns on the last two, so the
    // rows differ in the first.
    void changeGameResetsJava_data()
    {
        QTest::addColumn<bool>("autoSwitch");
        QTest::addColumn<bool>("reset");
        QTest::newRow("all three on") << true << true;
        QTest::newRow("switch off") << false << false;
    }
    // Changes the game from 1.20.1 to 1.21 and checks whether the instance's own Java survives.
    // With the switch on, the override is turned off and the path emptied. With it off, both stay.
    void changeGameResetsJava()
    {
        QFETCH(bool, autoSwitch);
        QFETCH(bool, reset);
        m_services->set(QStringLiteral("AutomaticJavaSwitch"), autoSwitch);
        DialogAnswers answers;
        auto page = openPage(gameOnly);
        auto settings = withOwnJava();
        loadVersionList(QStringLiteral("net.minecraft"));
        QVERIFY(selectUid(*page, QStringLiteral("net.minecraft")));
        // Waits until more than one row is there, as both game versions are expected, before it
        // picks 1.21.
        answers.queue([](QDialog* dialog) {
            auto* chooser = static_cast<VersionSelectDialog*>(dialog);
            chooser->prepare();
            (void)QTest::qWaitFor([&] { return !chooser->widget()->isLoading() && chooser->widget()->proxy()->rowCount() > 1; }, 10000);
            pickVersion(chooser, QStringLiteral("1.21"));
            return int(QDialog::Accepted);
        });
        action(*page, "actionChange_version")->trigger();
        QTRY_VERIFY(!profile()->currentUpdateTask());
        QCOMPARE(profile()->getComponentVersion(QStringLiteral("net.minecraft")), QStringLiteral("1.21"));
        // The override was on before, so it has to be off exactly when a reset is expected.
        QCOMPARE(settings->get(QStringLiteral("OverrideJavaLocation")).toBool(), !reset);
        QCOMPARE(settings->get(QStringLiteral("JavaPath")).toString(), reset ? QString() : kOwnJava);
        page->closed();
    }

    // A customized game whose version file cannot be removed keeps its version: the page says so,
    // starts no resolution and leaves the Java choice as it was.
    void failedChangeIsShown()
    {
        m_services->set(QStringLiteral("AutomaticJavaSwitch"), true);
        DialogAnswers answers;
        auto page = openPage(gameOnly);
        auto settings = withOwnJava();
        loadVersionList(QStringLiteral("net.minecraft"));
        QVERIFY(selectUid(*page, QStringLiteral("net.minecraft")));
        action(*page, "actionCustomize")->trigger();
        const QString patch = instancePath(QStringLiteral("patches/net.minecraft.json"));
        QVERIFY(QFileInfo::exists(patch));
        // Lets any resolution started so far end, so that the later checks for a running one speak
        // of the version change alone.
        QTRY_VERIFY(!profile()->currentUpdateTask());
        // Two answers are queued in the order the dialogs appear: first the chooser, then the
        // error message.
        answers.queue([](QDialog* dialog) {
            auto* chooser = static_cast<VersionSelectDialog*>(dialog);
            chooser->prepare();
            (void)QTest::qWaitFor([&] { return !chooser->widget()->isLoading() && chooser->widget()->proxy()->rowCount() > 1; }, 10000);
            pickVersion(chooser, QStringLiteral("1.21"));
            return int(QDialog::Accepted);
        });
        std::optional<Qt::TextFormat> format;
        // Notes the text format of the message box while it is open. It stays unset if some other
        // kind of dialog appears, and the comparison further down then fails.
        answers.queue([&format](QDialog* shown) {
            if (auto* box = qobject_cast<QMessageBox*>(shown))
                format = box->textFormat();
            return DialogAnswers::answerButton(QMessageBox::Ok)(shown);
        });
        {
            // Deleting a file needs write permission on its folder, so this is what makes the
            // removal of the patch fail. The block ends the protection before the cleanup has to
            // delete the folder.
            ScopedReadOnlyFolder readOnly(QFileInfo(patch).absolutePath());
            // The permission does not stop every user on every system. Where it has no effect the
            // failure cannot be produced, and the test is skipped.
            if (!readOnly.holds())
                QSKIP("files cannot be made undeletable here");
            action(*page, "actionChange_version")->trigger();
            // Checked directly after the trigger, before the event loop could let a wrongly
            // started resolution finish unnoticed.
            QVERIFY(!profile()->currentUpdateTask());
        }
        QTRY_COMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen().at(1).title, QStringLiteral("Error"));
        QCOMPARE(answers.seen().at(1).text,
                 QStringLiteral("Couldn't change Minecraft to 1.21: the customized version file of Minecraft could not be removed."));
        // The message contains component names, so it must be shown as plain text and not be
        // interpreted as markup.
        QCOMPARE(format, std::optional<Qt::TextFormat>(Qt::PlainText));
        QVERIFY(QFileInfo::exists(patch));
        QCOMPARE(profile()->getComponentVersion(QStringLiteral("net.minecraft")), QStringLiteral("1.20.1"));
        QVERIFY(!profile()->currentUpdateTask());
        QCOMPARE(settings->get(QStringLiteral("OverrideJavaLocation")).toBool(), true);
        QCOMPARE(settings->get(QStringLiteral("JavaPath")).toString(), kOwnJava);
        page->closed();
    }

    // A launch reads the resolved list step after step: the page opened while it runs (the
    // console opens on it) must not read the list again under it.
    void openingWhileRunningLeavesTheListAlone()
    {
        m_folder->writeComponents(gameOnly);
        m_instance = m_folder->open(m_services->settings());
        // Resolves the list without a page, so the instance is in the state a launch would find
        // before the page exists.
        QVERIFY(profile()->reload(Net::Mode::Online).success);
        QTRY_VERIFY(!profile()->currentUpdateTask());
        // Keeping a shared pointer means the old profile stays alive, so a new one cannot get the
        // same address and the comparisons below are reliable.
        const std::shared_ptr<LaunchProfile> resolved = profile()->getProfile();
        QCOMPARE(uids(), (QStringList{QStringLiteral("org.lwjgl3"), QStringLiteral("net.minecraft")}));
        m_instance->setRunning(true);
        auto page = std::make_unique<VersionPage>(m_instance.get());
        QVERIFY(!profile()->currentUpdateTask());
        QCOMPARE(profile()->getProfile(), resolved);
        // The page still shows the list that was already resolved, both rows of it, although it
        // did not read it again.
        QCOMPARE(view(*page)->model()->rowCount(), 2);
        m_instance->setRunning(false);
        // Once the game is gone the page reads the file as always.
        page = std::make_unique<VersionPage>(m_instance.get());
        // A different object shows that the list was read again, already within the constructor.
        QVERIFY(profile()->getProfile() != resolved);
        // Ends the new resolution before the cleanup takes the instance and the server away.
        QTRY_VERIFY(!profile()->currentUpdateTask());
    }
};

// Provides the main function, with a QApplication for the widgets. The classes with Q_OBJECT are
// defined in a .cpp and not in a header, so the moc output has to be included after them.
QTEST_MAIN(VersionPageTest)
#include "tst_VersionPage.moc"
