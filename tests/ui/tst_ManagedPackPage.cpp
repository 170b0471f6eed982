/*
 * Runs the managed-pack pages of an instance against a local HTTP server that stands in for
 * Modrinth and CurseForge, and checks what they list, show, open and install. A test writes an
 * instance folder, loads it into an InstanceList, builds a page on it and mostly calls opened() to
 * start the version fetch. Where an update is started, RecordingInstallers takes the place of the
 * real pack installers and DialogAnswers deals with the boxes, so both have to exist before the
 * click. The click leads through the import to a PackTask, which records what it was given and
 * builds a small instance that replaces the old one. Fetches and some boxes finish in the event
 * loop, so the tests wait for a visible sign or call settle() before they compare.
 */
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <functional>

#include "DialogAnswers.h"
#include "FakeModPlatforms.h"
#include "InstanceCreationTask.h"
#include "InstanceList.h"
#include "ModpackInstallers.h"
#include "ShellTestServices.h"
#include "ShownText.h"
#include "TestArchive.h"
#include "TestHttpServer.h"
#include "TestInstanceKind.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "pages/instance/FlameManagedPackPage.h"
#include "pages/instance/GenericManagedPackPage.h"
#include "pages/instance/ModrinthManagedPackPage.h"
#include "settings/INISettingsObject.h"
#include "widgets/NoBigComboBoxStyle.h"

namespace {

// What the platform installers were handed by the import, and a pack task that replaces the
// instance with one of the new pack version.
class RecordingInstallers : public ModpackInstallers {
public:
    // One entry per task that got as far as updateInstance(). It is filled there by position, so
    // the order of these fields must stay in step with the braces in that method.
    struct Call {
        QString kind;
        QString packId;
        QString versionId;
        QString originalId;
        QString name;
        QString version;
        QString icon;
        QString group;
        bool confirmUpdate = true;
    };

    // Stands in for a platform's install task. updateInstance() notes the request and
    // createInstance() writes a bare instance into the staging folder, without reading the pack
    // that was downloaded or picked.
    class PackTask : public InstanceCreationTask {
    public:
        // Borrowed, not owned. Both overrides use it, so the RecordingInstallers must live until
        // the task has run.
        RecordingInstallers* owner = nullptr;
        QString kind;
        QString packId;
        QString versionId;
        QString originalId;

    protected:
        // The notes are taken here and not in make(), because name, version, icon and group are
        // set on the task after make() has handed it out.
        bool updateInstance() override
        {
            owner->calls.append({kind, packId, versionId, originalId, name(), version(), instIcon(), group(), shouldConfirmUpdate()});
            if (!originalId.isEmpty())
                setOverride(true, originalId);
            // False says that nothing was updated in place, which leaves the work to
            // createInstance(). The version written there is the one the update tests later find
            // in the list.
            return false;
        }
        std::unique_ptr<BaseInstance> createInstance() override
        {
            // A null instance together with an error text is how creation fails.
            // brokenPackFailsTheUpdate uses it to get the "Update Failed" box.
            if (owner->fail) {
                setError(QStringLiteral("The pack is broken."));
                return nullptr;
            }
            // Called after the update has started and before anything is committed, so a test can
            // change the world in between, such as marking the game as running.
            if (owner->whileBuilding)
                owner->whileBuilding();
            auto settings = std::make_shared<INISettingsObject>(stagingPath() + "/instance.cfg");
            settings->registerSetting(QStringLiteral("InstanceType"), QString());
            settings->set(QStringLiteral("InstanceType"), QStringLiteral("OneSix"));
            auto instance = std::make_unique<TestGameInstance>(m_globalSettings, settings, stagingPath());
            instance->setName(name());
            // A Flame update and an update from a file arrive with an empty version, and "new"
            // then stands in so that the built instance still has a version name. The pack name is
            // the original name, not the one renamed for the version.
            instance->setManagedPack(kind, packId, originalName(), versionId, version().isEmpty() ? QStringLiteral("new") : version());
            // As the platforms' update tasks do: the installed instance learns its new pack version in the commit.
            BaseInstance* built = instance.get();
            // The lambda holds a plain pointer to the instance that is returned below. Moving the
            // unique_ptr does not move the instance, so the pointer holds as long as the caller
            // keeps the instance until the change has run. Without an original id there is nothing
            // to replace and no change is registered.
            if (!originalId.isEmpty())
                setReplacedSettingsChange([built](BaseInstance& replaced) { replaced.copyManagedPack(*built); });
            return instance;
        }
    };

    // Installed for exactly the lifetime of the object, so a test needs just a local variable. The
    // destructor clears the slot instead of restoring an earlier value, so two of these must not
    // overlap.
    RecordingInstallers() { ModpackInstallers::install(this); }
    ~RecordingInstallers() override { ModpackInstallers::install(nullptr); }

    // The unnamed arguments are ignored, which is why packs with an empty index are enough for
    // these tests. The Flame and Modrinth versions differ just in the kind they pass to make().
    InstanceCreationTask* createFlameTask(const QString&,
                                          SettingsObjectPtr,
                                          QWidget*,
                                          const QString& packId,
                                          const QString& versionId,
                                          const QString& originalId) override
    {
        return make(QStringLiteral("flame"), packId, versionId, originalId);
    }
    InstanceCreationTask* createModrinthTask(const QString&,
                                             SettingsObjectPtr,
                                             QWidget*,
                                             const QString& packId,
                                             const QString& versionId,
                                             const QString& originalId) override
    {
        return make(QStringLiteral("modrinth"), packId, versionId, originalId);
    }
    std::optional<QString> processTechnicPack(SettingsObjectPtr, const QString&, const QString&, const QString&, const QString&) override
    {
        return QStringLiteral("no Technic packs here");
    }

    // Grows when a task runs, not when it is created. An empty list therefore means that no update
    // got as far as updateInstance().
    QList<Call> calls;
    // Read when createInstance() runs, so it has to be set before the update is started.
    bool fail = false;
    // Runs while the new version is built, before the commit.
    std::function<void()> whileBuilding;

private:
    // Returns a task that the caller has to take over. It carries the ids alone; whoever asked for
    // it still has to set the name, version, icon and group.
    PackTask* make(const QString& kind, const QString& packId, const QString& versionId, const QString& originalId)
    {
        auto* task = new PackTask;
        task->owner = this;
        task->kind = kind;
        task->packId = packId;
        task->versionId = versionId;
        task->originalId = originalId;
        return task;
    }
};

// An update task that ends as the test says, without touching any folder.
class EndingTask : public InstanceTask {
public:
    enum class End { Fail, Abort };
    // Marked as abortable because the Abort ending goes through Task::abort.
    explicit EndingTask(End end) : m_end(end) { setAbortable(true); }

protected:
    // The failure is emitted at once, while the abort is queued and comes from the event loop
    // after this method has returned, as an abort by the user would.
    void executeTask() override
    {
        if (m_end == End::Fail)
            emitFailed(QStringLiteral("The download broke off."));
        else
            QMetaObject::invokeMethod(this, &Task::abort, Qt::QueuedConnection);
    }

private:
    End m_end;
};

// Records the links the program opens instead of starting a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // QDesktopServices finds the slot by its name, so "open" must remain a slot with that
    // spelling. "javascript" and "file" are caught as well: a page that wrongly opened such a link
    // would then show up in the list instead of reaching the desktop.
    UrlCatcher()
    {
        for (const char* scheme : {"https", "http", "javascript", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    // The handlers are registered for the whole program and point to this object, so they must be
    // removed before it is gone.
    ~UrlCatcher() override
    {
        for (const char* scheme : {"https", "http", "javascript", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

// Parses the recorded answer again on each call, so a caller may change its copy freely. An index
// past the end gives an empty object, not an error, and would show up as empty ids and names.
QJsonObject recordedModrinthVersion(int index)
{
    const QJsonArray versions =
        QJsonDocument::fromJson(TestUtil::readData(QStringLiteral("platforms/modrinth-lithium-versions.json"))).array();
    return versions.at(index).toObject();
}

// The recorded answer wraps the file in a "data" object, which is taken off here. A missing key
// ends in an empty object.
QJsonObject recordedFlameFile()
{
    return QJsonDocument::fromJson(TestUtil::readData(QStringLiteral("platforms/curseforge-file-4593548.json")))
        .object()
        .value(QStringLiteral("data"))
        .toObject();
}

// Searches the whole widget tree under the page by object name and type, and gives null when
// nothing fits. Callers use most results directly, so the names here must match those of the
// pages' widgets. The default type QWidget serves where the kind of widget does not matter.
template <class T = QWidget>
T* child(QWidget* page, const char* name)
{
    return page->findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

// Qt Test runs each private slot as a test, apart from init(), cleanup() and the slots ending in
// "_data". Those supply the rows that the test of the same name reads with QFETCH, and init() and
// cleanup() run around every row, so rows share no instance, server or folder.
class ManagedPackPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ShellTestServices> m_services;
    std::unique_ptr<TestInstanceFactory> m_factory;
    std::unique_ptr<InstanceList> m_instances;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FakeModPlatforms> m_platforms;
    // The smallest packs of the two formats: an archive with the index file of the format and an
    // empty object in it. They are constant and shared by the tests.
    const QByteArray m_modrinthPack = TestArchive::bytes("zip", {TestArchive::file("modrinth.index.json", "{}")});
    const QByteArray m_flamePack = TestArchive::bytes("zip", {TestArchive::file("manifest.json", "{}")});

    // A managed instance in the list; the settings are those of "instance.cfg".
    BaseInstance::Ptr makeInstance(const QByteArray& settings, const QString& name = QStringLiteral("Example Pack 1.2"))
    {
        // The folder name is also the instance id, which is why the tests look it up as "inst".
        // There is one such instance per test.
        const QString root = m_dir->filePath(QStringLiteral("instances/inst"));
        // The given settings are appended as they are, so they must be whole lines that end in a
        // line break. When the folder cannot be written the result is null.
        if (!writeTestInstance(root, "InstanceType=OneSix\nname=" + name.toUtf8() + "\niconKey=flame\n" + settings))
            return nullptr;
        // The list has to read the folder first; before that there is no "inst" to put into a
        // group or to return.
        m_instances->loadList();
        // The group and the icon key written above are what modrinthUpdateReplacesTheInstance
        // expects to find again on the update task.
        m_instances->setInstanceGroup(QStringLiteral("inst"), QStringLiteral("Packs"));
        return m_instances->getInstanceById(QStringLiteral("inst"));
    }

    // Three Modrinth versions of the pack "AB12cd", newest first: "Lithium 0.12.1" (twice) and "Lithium 0.12.0".
    void addModrinthVersions()
    {
        m_platforms->addModrinthProject(
            QJsonObject{{"id", "AB12cd"}, {"slug", "example"}, {"title", "Example"}, {"project_type", "modpack"}});
        for (int i = 0; i < 3; ++i) {
            // The recorded versions are moved to the made-up project by replacing project_id, and
            // each first file gets a name of its own, example-0.mrpack to example-2.mrpack.
            QJsonObject version = recordedModrinthVersion(i);
            version.insert("project_id", "AB12cd");
            QJsonArray files = version.value("files").toArray();
            QJsonObject first = files.at(0).toObject();
            first.insert("filename", QStringLiteral("example-%1.mrpack").arg(i));
            // JSON arrays and objects are values, so a change to first does not reach files, nor
            // one to files the version, until it is written back.
            files.replace(0, first);
            version.insert("files", files);
            m_platforms->addModrinthVersion(version, m_modrinthPack);
        }
    }

    // Turns the recorded file into one of project 238222 with the given id, date and name. With
    // downloadable set to false the fake platform has the file but does not let launchers download
    // it.
    QJsonObject addFlameFile(int id, const QString& date, const QString& name, bool downloadable = true)
    {
        QJsonObject file = recordedFlameFile();
        file.insert("id", id);
        file.insert("modId", 238222);
        file.insert("fileDate", date);
        file.insert("displayName", name);
        file.insert("fileName", QString(name + ".zip"));
        return m_platforms->addFlameFile(file, m_flamePack, downloadable);
    }

    // Takes the button's text as the sign that the fetch is over. The text changes on failure too,
    // so true means that the fetch has ended and not that versions were found. A page that was
    // never opened keeps the text, and the wait then gives up after ten seconds.
    static bool waitForVersions(ManagedPackPage& page)
    {
        auto* button = child<QPushButton>(&page, "updateButton");
        return QTest::qWaitFor([button] { return button->text() != QLatin1String("Fetching versions..."); }, 10000);
    }
    static QStringList items(QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
        return texts;
    }
    // The state of a page without versions: one message in the box, one in the changelog, a
    // disabled update button and a visible reload button as the way out. A failed check leaves
    // this helper alone; the calling test is marked as failed but runs on.
    static void verifyFailState(ManagedPackPage& page)
    {
        QCOMPARE(items(child<QComboBox>(&page, "versionsComboBox")), QStringList{"Failed to search for available versions."});
        QCOMPARE(child<QTextBrowser>(&page, "changelogTextBrowser")->toPlainText(),
                 QStringLiteral("Failed to request changelog data for this modpack."));
        QCOMPARE(child<QPushButton>(&page, "updateButton")->text(), QStringLiteral("Cannot update!"));
        QVERIFY(!child<QPushButton>(&page, "updateButton")->isEnabled());
        // The pages are not shown by the tests, so isVisible() would be false for every child.
        // isHidden() tells whether the page itself has hidden the widget.
        QVERIFY(!child<QPushButton>(&page, "reloadButton")->isHidden());
    }
    // Lets the boxes opened without waiting reach the answerer.
    static void settle() { QTest::qWait(50); }
    // Titles in the order in which the boxes appeared. Tests compare the whole list, so one box
    // too many fails them as well as a missing one.
    static QStringList titles(const DialogAnswers& answers)
    {
        QStringList seen;
        for (const auto& box : answers.seen())
            seen.append(box.title);
        return seen;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        m_factory = std::make_unique<TestInstanceFactory>();
        // The list is created on this folder, so the folder has to be there first. If a check in
        // init() fails, the test itself is not run.
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("instances"))));
        m_instances = std::make_unique<InstanceList>(m_services->settings(), m_dir->filePath(QStringLiteral("instances")), nullptr);
        // The services hold a plain pointer to the list, which cleanup() clears again before the
        // list is destroyed.
        m_services->instances = m_instances.get();
        m_server = std::make_unique<TestHttpServer>();
        m_platforms = std::make_unique<FakeModPlatforms>(*m_server);
        // The addresses given to the services below are those of the running server, so it has to
        // listen before they are asked for.
        QVERIFY(m_server->listen());
        m_services->modrinthBase = m_server->url(QStringLiteral("/v2"), QStringLiteral("localhost")).toString();
        m_services->flameBase = m_server->url(QStringLiteral("/v1")).toString();
    }
    void cleanup()
    {
        // Taken down against the order of init(). The fake platforms were built on the server, the
        // list on the services' settings, and the services on the folder, so each goes before what
        // it was built on. The folder comes last because destroying it deletes the files the
        // others work with.
        m_platforms.reset();
        m_server.reset();
        m_services->instances = nullptr;
        m_instances.reset();
        m_factory.reset();
        m_services.reset();
        m_dir.reset();
    }

    // Each row is shown in a ModrinthManagedPackPage, so the titles prove that the name comes from
    // the stored type and not from the class of the page. Whether the page is listed depends on
    // the ManagedPack flag alone: without a type the title is empty and the page is still listed.
    void answersThePageFramework_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("listed");
        QTest::newRow("modrinth") << QByteArray("ManagedPack=true\nManagedPackType=modrinth\n") << "Modrinth" << true;
        QTest::newRow("flame") << QByteArray("ManagedPack=true\nManagedPackType=flame\n") << "CurseForge" << true;
        QTest::newRow("not managed") << QByteArray("ManagedPack=false\nManagedPackType=modrinth\n") << "Modrinth" << false;
        QTest::newRow("other type") << QByteArray("ManagedPack=true\nManagedPackType=technic\n") << "Technic" << true;
        QTest::newRow("no type") << QByteArray("ManagedPack=true\n") << "" << true;
    }
    void answersThePageFramework()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, title);
        QFETCH(bool, listed);
        auto instance = makeInstance(settings);
        QVERIFY(instance);
        ModrinthManagedPackPage page(instance.get());
        QCOMPARE(page.id(), QStringLiteral("managed_pack"));
        QCOMPARE(page.objectName(), QStringLiteral("ManagedPackPage"));
        QCOMPARE(page.displayName(), title);
        QCOMPARE(page.shouldDisplay(), listed);
        // Unlike the title, the help page follows the class, so it is the Modrinth one even in the
        // row whose type is flame.
        QCOMPARE(page.helpPage(), QStringLiteral("modrinth-managed-pack"));
        QVERIFY(page.apply());
        // The generic kind stands for every other instance and is never listed.
        GenericManagedPackPage generic(instance.get());
        QVERIFY(!generic.shouldDisplay());
        QCOMPARE(generic.helpPage(), QString());
        // This page was not opened, so these are the texts and the hidden reload button a page has
        // from its construction.
        QCOMPARE(child<QPushButton>(&generic, "updateButton")->text(), QStringLiteral("Fetching versions..."));
        QVERIFY(child<QPushButton>(&generic, "reloadButton")->isHidden());
    }

    // The installed version is found by its exact name. ManagedPackVersionID is "old" in every
    // row, and just the name decides the mark: "Lithium 0.12.0" marks row 2, while a lower-case
    // spelling or an empty name marks none, written as -1.
    void modrinthListsVersionsNewestFirst_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<int>("currentRow");
        QTest::newRow("older version installed") << "Lithium 0.12.0" << 2;
        QTest::newRow("case differs") << "lithium 0.12.0" << -1;
        QTest::newRow("unknown") << "" << -1;
    }
    void modrinthListsVersionsNewestFirst()
    {
        QFETCH(QString, installed);
        QFETCH(int, currentRow);
        addModrinthVersions();
        auto instance = makeInstance(
            "ManagedPack=true\nManagedPackType=modrinth\nManagedPackID=AB12cd\nManagedPackName=Example\n"
            "ManagedPackVersionID=old\nManagedPackVersionName=" +
            installed.toUtf8() + "\n");
        ModrinthManagedPackPage page(instance.get());
        page.resize(800, 500);
        page.opened();
        // Can be compared right after opened(), because the fetch needs the event loop and nothing
        // has run it yet.
        QCOMPARE(child<QTextBrowser>(&page, "changelogTextBrowser")->toPlainText(), QStringLiteral("Fetching changelogs..."));
        QVERIFY(waitForVersions(page));

        auto* versions = child<QComboBox>(&page, "versionsComboBox");
        QCOMPARE(versions->count(), 3);
        // The newest version is preselected, not the installed one, so that a click on the button
        // updates.
        QCOMPARE(versions->currentIndex(), 0);
        for (int i = 0; i < versions->count(); ++i) {
            // With currentRow at -1 the right side is false for each row, so the same line also
            // checks that no entry is marked.
            QCOMPARE(versions->itemText(i).endsWith(QLatin1String(" (Current)")), i == currentRow);
            QCOMPARE(versions->itemData(i).toString(), recordedModrinthVersion(i).value("id").toString());
        }
        QVERIFY(versions->itemText(0).startsWith(QLatin1String("Lithium 0.12.1")));
        // The newest version's Markdown changelog, as HTML.
        const QString html = child<QTextBrowser>(&page, "changelogTextBrowser")->toHtml();
        QVERIFY2(html.contains(QLatin1String("Very experimental item entity optimizations")), qPrintable(html));
        QVERIFY(child<QTextBrowser>(&page, "changelogTextBrowser")->document()->toHtml().contains(QLatin1String("<li")));
        QCOMPARE(child<QPushButton>(&page, "updateButton")->text(), QStringLiteral("Update Pack"));
        QVERIFY(child<QPushButton>(&page, "updateButton")->isEnabled());
        QVERIFY(child<QPushButton>(&page, "reloadButton")->isHidden());
        QCOMPARE(child<QLabel>(&page, "packName")->text(), QStringLiteral("Example"));
        QCOMPARE(child<QLabel>(&page, "packVersion")->text(), installed);
        QCOMPARE(child<QLabel>(&page, "packOrigin")->text(),
                 QStringLiteral(
                     "Website: <a href=https://modrinth.com/mod/AB12cd>Modrinth</a>    |    Pack ID: AB12cd    |    Version ID: old"));
        QVERIFY(child<QLineEdit>(&page, "urlLine")->isHidden());

        // Another selection shows that version's changelog.
        versions->setCurrentIndex(2);
        // There is no wait after the new selection: the Modrinth changelogs came along with the
        // version list. The Flame page has to fetch them one by one.
        QVERIFY(child<QTextBrowser>(&page, "changelogTextBrowser")
                    ->toPlainText()
                    .startsWith(QLatin1String("Lithium 0.12.0 is the first release for 1.20.2")));
        // Taken for one row alone, as the others would save under the same name.
        if (currentRow == 2)
            UiShots::save(&page, QStringLiteral("ManagedPackPage-modrinth"));

        // Opening again keeps the list and asks nothing.
        const int asked = m_server->requests().size();
        page.opened();
        // Gives a request that should not be sent the time to reach the server, since otherwise
        // the count could be compared too early.
        QTest::qWait(50);
        QCOMPARE(m_server->requests().size(), asked);
        QCOMPARE(versions->count(), 3);
        // Still the row picked above, so opening again keeps the user's selection too and does not
        // jump back to the newest version.
        QCOMPARE(versions->currentIndex(), 2);
    }

    void reopeningWhileFetchingStartsAgain()
    {
        QJsonArray versions;
        for (int i = 0; i < 3; ++i) {
            QJsonObject version = recordedModrinthVersion(i);
            version.insert("project_id", "AB12cd");
            versions.append(version);
        }
        const QByteArray body = QJsonDocument(versions).toJson(QJsonDocument::Compact);
        TestHttpServer::Response slow = TestHttpServer::Response::ok(body, "application/json");
        // Long enough that the first answer is still outstanding when the page is opened again.
        // The second answer in the sequence comes without delay.
        slow.delayMs = 3000;
        m_server->routeSequence(QStringLiteral("/v2/project/AB12cd/version"),
                                {slow, TestHttpServer::Response::ok(body, "application/json")});
        auto instance = makeInstance("ManagedPack=true\nManagedPackType=modrinth\nManagedPackID=AB12cd\n");
        ModrinthManagedPackPage page(instance.get());
        page.opened();
        // The second opened() is to meet a request that is really under way, so the test waits
        // until the server has seen the first.
        QVERIFY(QTest::qWaitFor([this] { return m_server->hits(QStringLiteral("/v2/project/AB12cd/version")) == 1; }, 5000));
        page.opened();
        // The first request was given up on the way.
        QVERIFY(!child<QPushButton>(&page, "reloadButton")->isHidden());
        QVERIFY(waitForVersions(page));
        // The button's text may already have changed when the first request was given up, so it
        // does not prove that the second list is there. The count does: the fail state has one
        // row, the list has 3.
        QVERIFY(QTest::qWaitFor([&page] { return child<QComboBox>(&page, "versionsComboBox")->count() == 3; }, 5000));
        QCOMPARE(m_server->hits(QStringLiteral("/v2/project/AB12cd/version")), 2);
        QVERIFY(child<QPushButton>(&page, "updateButton")->isEnabled());
    }

    // A server error and an empty answer must lead to the same fail state, on both platforms.
    void failsAndReloads_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("serverError");
        QTest::newRow("modrinth, server error") << "modrinth" << true;
        QTest::newRow("modrinth, no versions") << "modrinth" << false;
        QTest::newRow("flame, server error") << "flame" << true;
        QTest::newRow("flame, no versions") << "flame" << false;
    }
    void failsAndReloads()
    {
        QFETCH(QString, type);
        QFETCH(bool, serverError);
        const bool flame = type == QLatin1String("flame");
        const QString versionsPath = flame ? QStringLiteral("/v1/mods/238222/files") : QStringLiteral("/v2/project/AB12cd/version");
        // An error is routed for either platform. The empty Modrinth list needs a recorded answer,
        // while for Flame nothing is routed and the fake platform answers for a project without
        // files.
        if (serverError)
            m_server->route(versionsPath, TestHttpServer::Response::withStatus(500));
        else if (!flame)
            m_server->route(versionsPath, TestHttpServer::Response::ok(TestUtil::readData("platforms/modrinth-versions-empty.json")));
        auto instance =
            makeInstance("ManagedPack=true\nManagedPackType=" + type.toUtf8() + "\nManagedPackID=" + (flame ? "238222" : "AB12cd") + "\n");
        std::unique_ptr<ManagedPackPage> page;
        if (flame)
            page = std::make_unique<FlameManagedPackPage>(instance.get());
        else
            page = std::make_unique<ModrinthManagedPackPage>(instance.get());
        page->opened();
        // Waits for the reload button and not for the button's text, as the visible reload button
        // belongs to the fail state.
        QVERIFY(QTest::qWaitFor([&] { return !child<QPushButton>(page.get(), "reloadButton")->isHidden(); }, 10000));
        verifyFailState(*page);
        UiShots::save(page.get(), QStringLiteral("ManagedPackPage-failed"));

        // Updating without versions stays in the fail state and starts nothing.
        RecordingInstallers installers;
        DialogAnswers answers;
        // A disabled button ignores click(), so it is enabled by force to reach the update code
        // without any versions. The fail state checked afterwards includes that the button is
        // disabled again.
        child<QPushButton>(page.get(), "updateButton")->setEnabled(true);
        child<QPushButton>(page.get(), "updateButton")->click();
        verifyFailState(*page);
        QVERIFY(installers.calls.isEmpty());

        // The platform answers now: reloading fetches again.
        m_server->clearRoutes();
        // Clearing the routes also removed those of the fake platforms, so they are set up anew on
        // the same server, this time with versions.
        m_platforms = std::make_unique<FakeModPlatforms>(*m_server);
        if (flame) {
            addFlameFile(4593548, "2023-06-17T18:36:36.233Z", "Example 1.0");
        } else {
            addModrinthVersions();
        }
        child<QPushButton>(page.get(), "reloadButton")->click();
        QVERIFY(child<QPushButton>(page.get(), "reloadButton")->isHidden());
        // The button was disabled in the fail state, so it being enabled shows that the new fetch
        // has succeeded.
        QVERIFY(QTest::qWaitFor([&] { return child<QPushButton>(page.get(), "updateButton")->isEnabled(); }, 10000));
        QCOMPARE(child<QComboBox>(page.get(), "versionsComboBox")->count(), flame ? 1 : 3);
    }

    // Flame versions are matched by their numeric file id, where the Modrinth page goes by name.
    // An installed id of 100 marks row 1; "abc" is no number and marks nothing.
    void flameMarksByFileIdAndFetchesChangelogs_data()
    {
        QTest::addColumn<QByteArray>("installedId");
        QTest::addColumn<int>("currentRow");
        QTest::newRow("older file installed") << QByteArray("100") << 1;
        QTest::newRow("not a number") << QByteArray("abc") << -1;
    }
    void flameMarksByFileIdAndFetchesChangelogs()
    {
        QFETCH(QByteArray, installedId);
        QFETCH(int, currentRow);
        addFlameFile(200, "2024-02-01T00:00:00Z", "Example 2.0");
        addFlameFile(100, "2024-01-01T00:00:00Z", "Example 1.0");
        // A file that launchers may not download is never offered.
        addFlameFile(300, "2024-03-01T00:00:00Z", "Example 3.0", false);
        auto instance = makeInstance(
            "ManagedPack=true\nManagedPackType=flame\nManagedPackID=238222\nManagedPackName=Example\n"
            "ManagedPackVersionID=" +
            installedId + "\nManagedPackVersionName=1.0\n");
        FlameManagedPackPage page(instance.get());
        page.opened();
        QVERIFY(waitForVersions(page));
        auto* versions = child<QComboBox>(&page, "versionsComboBox");
        QCOMPARE(versions->count(), 2);
        QCOMPARE(versions->currentIndex(), 0);
        for (int i = 0; i < versions->count(); ++i)
            QCOMPARE(versions->itemText(i).endsWith(QLatin1String(" (Current)")), i == currentRow);
        QCOMPARE(versions->itemData(0).toInt(), 200);
        QCOMPARE(page.url(), QStringLiteral("https://www.curseforge.com/projects/238222"));
        QCOMPARE(page.helpPage(), QStringLiteral("curseforge-managed-pack"));

        auto* changelog = child<QTextBrowser>(&page, "changelogTextBrowser");
        // The changelog comes with a request of its own after the list, so it has to be waited
        // for.
        QVERIFY(QTest::qWaitFor([changelog] { return changelog->toPlainText() == QLatin1String("Changes of 200"); }, 10000));
        // Selecting quickly twice shows only the last selection's changelog.
        versions->setCurrentIndex(1);
        versions->setCurrentIndex(0);
        versions->setCurrentIndex(1);
        QVERIFY(QTest::qWaitFor([changelog] { return changelog->toPlainText() == QLatin1String("Changes of 100"); }, 10000));
        // Leaves time for a late answer for file 200 to arrive. If the page still took it, the
        // text would change back and the next line would fail.
        QTest::qWait(100);
        QCOMPARE(changelog->toPlainText(), QStringLiteral("Changes of 100"));
        if (currentRow == 1)
            UiShots::save(&page, QStringLiteral("ManagedPackPage-curseforge"));
    }

    void originLineShowsIdsAsText()
    {
        // Both ids contain markup. The pack id goes into a link whose address stands without
        // quotes, where a plain ">" would end the tag, so it has to be percent-encoded.
        auto instance = makeInstance(
            "ManagedPack=true\nManagedPackType=modrinth\nManagedPackID=\"x><a href=file:///etc/passwd>y\"\n"
            "ManagedPackVersionID=<b>1</b>\n");
        ModrinthManagedPackPage page(instance.get());
        page.opened();
        auto* origin = child<QLabel>(&page, "packOrigin");
        QVERIFY2(!origin->text().contains(QLatin1String("<a href=file")), qPrintable(origin->text()));
        // The version id is put into rich text, so "<b>1</b>" must be escaped to be read as these
        // letters and not as a bold 1.
        QVERIFY(origin->text().contains(QLatin1String("Version ID: &lt;b&gt;1&lt;/b&gt;")));
        // In the address ">" becomes %3E and "<" becomes %3C, so "x><a" is found as "x%3E%3Ca".
        QVERIFY(origin->text().startsWith(QLatin1String("Website: <a href=https://modrinth.com/mod/x%3E%3Ca")));
    }

    // The pack's name and version come from the platform, a local pack shows the instance's name:
    // each is shown as written.
    void namesAreShownAsWritten_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("instanceName");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        // These lines include a pack id, which makes it a pack from the platform. The last row
        // leaves the id out and so gets a local pack, which shows the instance's name.
        const QByteArray managed = "ManagedPack=true\nManagedPackType=modrinth\nManagedPackID=AB12cd\n";
        QTest::newRow("pack name") << managed + "ManagedPackName=a <i>b</i>\nManagedPackVersionName=1.0\n"
                                   << "Example"
                                   << "packName"
                                   << "a <i>b</i>";
        QTest::newRow("pack version") << managed + "ManagedPackName=Example\nManagedPackVersionName=<b>1.0</b>\n"
                                      << "Example"
                                      << "packVersion"
                                      << "<b>1.0</b>";
        QTest::newRow("local pack, instance name") << QByteArray("ManagedPack=true\nManagedPackType=modrinth\n") << "a <i>b</i>"
                                                   << "packName"
                                                   << "a <i>b</i>";
    }
    void namesAreShownAsWritten()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, instanceName);
        QFETCH(QString, label);
        QFETCH(QString, shown);
        auto instance = makeInstance(settings, instanceName);
        QVERIFY(instance);
        ModrinthManagedPackPage page(instance.get());
        page.opened();
        const QLabel* shownIn = child<QLabel>(&page, label.toLatin1().constData());
        // Compares what a reader of the label sees rather than its source text. "<b>1.0</b>" must
        // appear with its tags, and nothing in it may have become a link.
        QCOMPARE(ShownText::texts(shownIn), QStringList{shown});
        QCOMPARE(ShownText::links(shownIn), QStringList());
        // The result is of no interest here; the wait lets the fetch started by opened() end
        // before the page is destroyed. For the local pack it returns at once.
        waitForVersions(page);
    }

    void localPackMode()
    {
        // Without a ManagedPackID the page takes the pack for a local one: there are no versions
        // to choose from, and the row of the version box becomes a line for a URL.
        auto instance = makeInstance(
            "ManagedPack=true\nManagedPackType=modrinth\nManagedPackName=Example\n"
            "ManagedPackURL=  https://example.org/old.mrpack \n");
        ModrinthManagedPackPage page(instance.get());
        page.resize(800, 500);
        page.opened();
        for (const char* hidden : {"packVersionLabel", "packVersion", "packOriginLabel", "packOrigin", "versionsComboBox"})
            QVERIFY2(child(&page, hidden)->isHidden(), hidden);
        QCOMPARE(child<QLabel>(&page, "updateToVersionLabel")->text(), QStringLiteral("URL:"));
        // The instance's name is shown, although the settings also hold the pack name "Example".
        QCOMPARE(child<QLabel>(&page, "packName")->text(), QStringLiteral("Example Pack 1.2"));
        QCOMPARE(child<QPushButton>(&page, "updateButton")->text(), QStringLiteral("Update Pack"));
        QVERIFY(child<QPushButton>(&page, "updateButton")->isEnabled());
        auto* url = child<QLineEdit>(&page, "urlLine");
        // The spaces around the stored URL are dropped when it is shown.
        QCOMPARE(url->text(), QStringLiteral("https://example.org/old.mrpack"));
        QVERIFY(child<QTextBrowser>(&page, "changelogTextBrowser")
                    ->toPlainText()
                    .startsWith(QLatin1String("This is a local modpack.\nThis can be updated either using a file in Modrinth format")));
        // A local pack has nothing to look up, so opening the page must not have asked the server
        // anything.
        QVERIFY(m_server->requests().isEmpty());
        UiShots::save(&page, QStringLiteral("ManagedPackPage-local"));

        url->clear();
        // Typed as key events, as a user would do it. The setting follows the edits without a call
        // to apply(), and the spaces are left out of what is stored.
        QTest::keyClicks(url, QStringLiteral("  https://example.org/new.mrpack  "));
        QCOMPARE(instance->settings()->get(QStringLiteral("ManagedPackURL")).toString(), QStringLiteral("https://example.org/new.mrpack"));

        // An empty URL cannot update.
        url->clear();
        child<QPushButton>(&page, "updateButton")->click();
        verifyFailState(page);
    }

    void localPackUpdatesFromTheTypedUrl()
    {
        m_server->route(QStringLiteral("/packs/example.mrpack"), TestHttpServer::Response::ok(m_modrinthPack));
        auto instance = makeInstance("ManagedPack=true\nManagedPackType=modrinth\nManagedPackVersionName=1.2\n");
        ModrinthManagedPackPage page(instance.get());
        page.opened();
        // Trailing spaces are added on purpose: the route is for the bare path, so the download
        // works only if the page trims the line first.
        child<QLineEdit>(&page, "urlLine")->setText(m_server->url(QStringLiteral("/packs/example.mrpack")).toString() + "  ");
        RecordingInstallers installers;
        DialogAnswers answers;
        child<QPushButton>(&page, "updateButton")->click();
        // Holds as soon as click() has returned, so the download and the task's updateInstance()
        // have run within it. What is left for settle() is the box that tells the result.
        QCOMPARE(installers.calls.size(), 1);
        // A URL names no version, so no version id is passed on. The new version's name is unknown
        // as well, which is why the instance keeps its own.
        QCOMPARE(installers.calls.first().versionId, QString());
        QCOMPARE(installers.calls.first().name, QStringLiteral("Example Pack 1.2"));
        QCOMPARE(installers.calls.first().originalId, QStringLiteral("inst"));
        settle();
    }

    void modrinthUpdateReplacesTheInstance_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::newRow("embedded in the main window") << true;
        QTest::newRow("without a window") << false;
    }
    void modrinthUpdateReplacesTheInstance()
    {
        QFETCH(bool, embedded);
        addModrinthVersions();
        auto instance = makeInstance(
            "ManagedPack=true\nManagedPackType=modrinth\nManagedPackID=AB12cd\nManagedPackName=Example\n"
            "ManagedPackVersionName=1.2\n",
            QStringLiteral("Example Pack 1.2"));
        ModrinthManagedPackPage page(instance.get());
        int completed = 0;
        // The callback is what a surrounding window would set. Left empty in the second row, it
        // shows that the update also works when nobody is to be told.
        if (embedded)
            page.completionCallback = [&completed] { ++completed; };
        page.opened();
        QVERIFY(waitForVersions(page));
        // Picks a row other than the preselected one, so the ids and names below can come from
        // nothing but the selection.
        child<QComboBox>(&page, "versionsComboBox")->setCurrentIndex(2);

        RecordingInstallers installers;
        DialogAnswers answers;
        child<QPushButton>(&page, "updateButton")->click();
        QCOMPARE(installers.calls.size(), 1);
        const auto call = installers.calls.first();
        QCOMPARE(call.kind, QStringLiteral("modrinth"));
        QCOMPARE(call.packId, QStringLiteral("AB12cd"));
        QCOMPARE(call.versionId, recordedModrinthVersion(2).value("id").toString());
        QCOMPARE(call.originalId, QStringLiteral("inst"));
        // The old version "1.2" at the end of "Example Pack 1.2" is replaced by the chosen
        // version's name, "Lithium 0.12.0".
        QCOMPARE(call.name, QStringLiteral("Example Pack Lithium 0.12.0"));
        QCOMPARE(call.version, QStringLiteral("Lithium 0.12.0"));
        QCOMPARE(call.icon, QStringLiteral("flame"));
        QCOMPARE(call.group, QStringLiteral("Packs"));
        // The user has already chosen the update on the page, so the task is told not to ask
        // again.
        QVERIFY(!call.confirmUpdate);

        settle();
        QCOMPARE(completed, embedded ? 1 : 0);
        QCOMPARE(titles(answers), QStringList{"Update Successful"});
        // The box names the version of the instance the update left in the list.
        QCOMPARE(answers.seen().first().text, QStringLiteral("The instance updated to pack version Lithium 0.12.0 successfully."));
        // Looked up again by the id, which survives the update. The version got there in steps:
        // the page set it on the task, createInstance() stored it in the built instance, and the
        // change run at the commit copied it over.
        QCOMPARE(m_instances->getInstanceById(QStringLiteral("inst"))->getManagedPackVersionName(), QStringLiteral("Lithium 0.12.0"));
    }

    // The Flame page passes the file id but no version name. So there is nothing to rename with,
    // and "Example Pack 1.2" stays although the stored version "1.2" stands in it.
    void flameUpdateKeepsTheName()
    {
        addFlameFile(200, "2024-02-01T00:00:00Z", "Example 2.0");
        auto instance = makeInstance(
            "ManagedPack=true\nManagedPackType=flame\nManagedPackID=238222\nManagedPackName=Example\n"
            "ManagedPackVersionID=100\nManagedPackVersionName=1.2\n");
        FlameManagedPackPage page(instance.get());
        page.opened();
        QVERIFY(waitForVersions(page));
        RecordingInstallers installers;
        DialogAnswers answers;
        child<QPushButton>(&page, "updateButton")->click();
        QCOMPARE(installers.calls.size(), 1);
        QCOMPARE(installers.calls.first().kind, QStringLiteral("flame"));
        QCOMPARE(installers.calls.first().versionId, QStringLiteral("200"));
        QCOMPARE(installers.calls.first().name, QStringLiteral("Example Pack 1.2"));
        QCOMPARE(installers.calls.first().version, QString());
        settle();
        QCOMPARE(titles(answers), QStringList{"Update Successful"});
    }

    void updateFromFile()
    {
        // The page is never opened here: an update from a file needs neither the version list nor
        // a server.
        auto instance = makeInstance("ManagedPack=true\nManagedPackType=modrinth\nManagedPackID=AB12cd\nManagedPackVersionName=1.2\n");
        ModrinthManagedPackPage page(instance.get());
        RecordingInstallers installers;
        DialogAnswers answers;
        QString filter;
        // The first dialog is cancelled, and the handler uses the moment to read the file filters
        // it offers. It writes into filter by reference, so the variable is declared outside and
        // lives as long as the answers.
        answers.queue([&filter](QDialog* dialog) {
            filter = qobject_cast<QFileDialog*>(dialog)->nameFilters().join(QLatin1Char(';'));
            return int(QDialog::Rejected);
        });
        child<QPushButton>(&page, "updateFromFileButton")->click();
        QCOMPARE(filter, QStringLiteral("Modrinth pack (*.mrpack *.zip)"));
        QCOMPARE(answers.seen().first().title, QStringLiteral("Choose update file"));
        // A cancelled file dialog must end the matter without starting a task.
        QVERIFY(installers.calls.isEmpty());

        const QString pack = m_dir->filePath(QStringLiteral("update.mrpack"));
        TestUtil::writeFile(pack, m_modrinthPack);
        answers.queueFiles({pack});
        child<QPushButton>(&page, "updateFromFileButton")->click();
        QCOMPARE(installers.calls.size(), 1);
        QCOMPARE(installers.calls.first().versionId, QString());
        QCOMPARE(installers.calls.first().name, QStringLiteral("Example Pack 1.2"));
        settle();
        // The file dialogs are among the boxes seen as well, so the result is the last one and not
        // the first.
        QCOMPARE(answers.seen().last().title, QStringLiteral("Update Successful"));

        // Built on the same Modrinth instance: the offered file types follow the class of the
        // page, not the type stored in the instance.
        FlameManagedPackPage flame(instance.get());
        answers.queue([&filter](QDialog* dialog) {
            filter = qobject_cast<QFileDialog*>(dialog)->nameFilters().join(QLatin1Char(';'));
            return int(QDialog::Rejected);
        });
        child<QPushButton>(&flame, "updateFromFileButton")->click();
        QCOMPARE(filter, QStringLiteral("CurseForge pack (*.zip)"));
    }

    void failedUpdatesAreReported_data()
    {
        // The ending travels as a plain int and is cast back to EndingTask::End in the test.
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("failed") << int(EndingTask::End::Fail) << "1.3"
                                << "Update Failed"
                                << "The instance failed to update to pack version 1.3.\n\nThe download broke off.";
        // An update from a file has no known target version, so the sentence must do without one
        // instead of leaving a gap.
        QTest::newRow("failed, from a file") << int(EndingTask::End::Fail) << ""
                                             << "Update Failed"
                                             << "The instance failed to update.\n\nThe download broke off.";
        QTest::newRow("aborted") << int(EndingTask::End::Abort) << "1.3"
                                 << "Task aborted"
                                 << "The task has been aborted by the user.";
    }
    // One box tells how the update ended, with the version it was going to.
    void failedUpdatesAreReported()
    {
        QFETCH(int, end);
        QFETCH(QString, target);
        QFETCH(QString, title);
        QFETCH(QString, text);
        auto instance = makeInstance("ManagedPack=true\nManagedPackType=modrinth\nManagedPackID=AB12cd\nManagedPackVersionName=1.2\n");
        ModrinthManagedPackPage page(instance.get());
        int completed = 0;
        page.completionCallback = [&completed] { ++completed; };
        DialogAnswers answers;
        auto* task = new EndingTask(EndingTask::End(end));
        // The message names the version the task was heading for, so this must be set before the
        // task is run. The installed version, 1.2, must not appear there.
        task->setVersion(target);
        page.runUpdateTask(task);
        // Needed for more than the box: the queued abort also comes through the event loop.
        settle();
        // The callback stands for a finished update, so neither a failure nor an abort may call
        // it.
        QCOMPARE(completed, 0);
        QCOMPARE(titles(answers), QStringList{title});
        QCOMPARE(answers.seen().first().text, text);
        QVERIFY(m_instances->getInstanceById(QStringLiteral("inst")));
    }

    // An update the commit refuses because the game was started meanwhile: one box names the
    // version that failed and why, and the instance keeps the one it has.
    void updateRefusedAtItsCommitNamesItsVersion()
    {
        addModrinthVersions();
        auto instance = makeInstance(
            "ManagedPack=true\nManagedPackType=modrinth\nManagedPackID=AB12cd\nManagedPackName=Example\n"
            "ManagedPackVersionName=Lithium 0.12.0\n",
            QStringLiteral("My Lithium 0.12.0"));
        ModrinthManagedPackPage page(instance.get());
        page.opened();
        QVERIFY(waitForVersions(page));
        RecordingInstallers installers;
        // The game is started while the new version is being built. The check the page makes at
        // the click has passed by then, so it is the commit that has to refuse.
        installers.whileBuilding = [this] { m_instances->getInstanceById(QStringLiteral("inst"))->setRunning(true); };
        DialogAnswers answers;
        child<QPushButton>(&page, "updateButton")->click();
        settle();
        // Ends the pretended game so that the instance is not left running for the rest of the
        // test and the cleanup.
        m_instances->getInstanceById(QStringLiteral("inst"))->setRunning(false);
        QCOMPARE(installers.calls.size(), 1);
        QCOMPARE(titles(answers), QStringList{"Update Failed"});
        QCOMPARE(answers.seen().first().text,
                 QStringLiteral("The instance failed to update to pack version Lithium 0.12.1.\n\n"
                                "Could not update the instance while its game is running. Close the game and update again."));
        QCOMPARE(m_instances->getInstanceById(QStringLiteral("inst"))->getManagedPackVersionName(), QStringLiteral("Lithium 0.12.0"));
        // The task carried the new name "My Lithium 0.12.1", as modrinthUpdateRenamesTheInstance
        // shows, so a refused commit must leave the name alone as well as the version.
        QCOMPARE(m_instances->getInstanceById(QStringLiteral("inst"))->name(), QStringLiteral("My Lithium 0.12.0"));
    }

    // While the game runs no update starts: the page says why, and the instance keeps its version.
    void runningGameRefusesTheUpdate()
    {
        addModrinthVersions();
        auto instance = makeInstance(
            "ManagedPack=true\nManagedPackType=modrinth\nManagedPackID=AB12cd\nManagedPackName=Example\n"
            "ManagedPackVersionName=1.2\n");
        ModrinthManagedPackPage page(instance.get());
        page.opened();
        QVERIFY(waitForVersions(page));
        // Set after the versions have been fetched, so that the click alone is tested against a
        // running game.
        instance->setRunning(true);
        RecordingInstallers installers;
        DialogAnswers answers;
        // Taken right before the click; an equal count afterwards proves that the refusal comes
        // before any download.
        const qsizetype requests = m_server->requests().size();
        child<QPushButton>(&page, "updateButton")->click();
        settle();
        instance->setRunning(false);
        // Nothing of the new version was fetched.
        QCOMPARE(m_server->requests().size(), requests);
        QVERIFY(installers.calls.isEmpty());
        // The title is "Error" and not "Update Failed", because no update was started that could
        // have failed.
        QCOMPARE(titles(answers), QStringList{"Error"});
        QCOMPARE(answers.seen().first().text,
                 QStringLiteral("Could not update the instance while its game is running. Close the game and update again."));
        QCOMPARE(m_instances->getInstanceById(QStringLiteral("inst"))->getManagedPackVersionName(), QStringLiteral("1.2"));
    }

    void brokenPackFailsTheUpdate()
    {
        auto instance = makeInstance("ManagedPack=true\nManagedPackType=modrinth\nManagedPackID=AB12cd\nManagedPackVersionName=1.2\n");
        ModrinthManagedPackPage page(instance.get());
        RecordingInstallers installers;
        installers.fail = true;
        const QString pack = m_dir->filePath(QStringLiteral("update.mrpack"));
        TestUtil::writeFile(pack, m_modrinthPack);
        DialogAnswers answers;
        answers.queueFiles({pack});
        child<QPushButton>(&page, "updateFromFileButton")->click();
        settle();
        // The extra parentheses are needed: the preprocessor does not treat braces as a group, so
        // the comma in the list would otherwise split the macro's arguments.
        QCOMPARE(titles(answers), (QStringList{"Choose update file", "Update Failed"}));
        QCOMPARE(m_instances->getInstanceById(QStringLiteral("inst"))->getManagedPackVersionName(), QStringLiteral("1.2"));
    }

    // The rule behind the rows: the last free-standing occurrence of the old version is replaced,
    // compared with case. Without a current version, or without such an occurrence, the name stays
    // as it is.
    void renamesForTheNewVersion_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("oldVersion");
        QTest::addColumn<QString>("newVersion");
        QTest::addColumn<QString>("expected");
        QTest::newRow("version at the end") << "Example Pack 1.2"
                                            << "1.2"
                                            << "1.3"
                                            << "Example Pack 1.3";
        QTest::newRow("no current version") << "Example Pack 1.2"
                                            << ""
                                            << "1.3"
                                            << "Example Pack 1.2";
        QTest::newRow("not in the name") << "My Pack"
                                         << "1.2"
                                         << "1.3"
                                         << "My Pack";
        // The old version "1" occurs three times. Those in "1.12" are parts of a longer number and
        // do not count, so the one in the parentheses becomes 2.
        QTest::newRow("only the free-standing one") << "Pack 1.12 (1)"
                                                    << "1"
                                                    << "2"
                                                    << "Pack 1.12 (2)";
        // Both places stand free, and the later one wins, as a version usually ends the name.
        QTest::newRow("the last one") << "1.2 to 1.2"
                                      << "1.2"
                                      << "1.3"
                                      << "1.2 to 1.3";
        // The "1.2" touches letters on both sides, so it counts as part of a word and is left.
        QTest::newRow("inside a word") << "Pack v1.2beta"
                                       << "1.2"
                                       << "1.3"
                                       << "Pack v1.2beta";
        QTest::newRow("case differs") << "Pack Beta"
                                      << "beta"
                                      << "Gamma"
                                      << "Pack Beta";
    }
    void renamesForTheNewVersion()
    {
        QFETCH(QString, name);
        QFETCH(QString, oldVersion);
        QFETCH(QString, newVersion);
        QFETCH(QString, expected);
        QCOMPARE(ManagedPackPage::renamedForVersion(name, oldVersion, newVersion), expected);
    }

    void modrinthUpdateRenamesTheInstance()
    {
        addModrinthVersions();
        auto instance = makeInstance(
            "ManagedPack=true\nManagedPackType=modrinth\nManagedPackID=AB12cd\nManagedPackName=Example\n"
            "ManagedPackVersionName=Lithium 0.12.0\n",
            QStringLiteral("My Lithium 0.12.0"));
        ModrinthManagedPackPage page(instance.get());
        page.opened();
        QVERIFY(waitForVersions(page));
        RecordingInstallers installers;
        DialogAnswers answers;
        child<QPushButton>(&page, "updateButton")->click();
        QCOMPARE(installers.calls.size(), 1);
        // The installed version "Lithium 0.12.0" ends the name and is replaced by "Lithium
        // 0.12.1", the preselected newest one. The words "My" in front, which the user chose,
        // stay.
        QCOMPARE(installers.calls.first().name, QStringLiteral("My Lithium 0.12.1"));
    }

    // An empty second column means that the link must not be opened at all. Web addresses pass,
    // while file and script links are dropped.
    void changelogLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened");
        QTest::newRow("web link") << "https://example.org/notes"
                                  << "https://example.org/notes";
        QTest::newRow("file link") << "file:///etc/passwd"
                                   << "";
        QTest::newRow("script link") << "javascript:alert(1)"
                                     << "";
        QTest::newRow("redirect to https") << "/linkout?remoteUrl=https%253A%252F%252Fexample.org%252Fa%253Fb%253Dc"
                                           << "https://example.org/a?b=c";
        // The target has to be judged after it was unpacked: this link looks harmless as a
        // relative path, yet leads to a file address.
        QTest::newRow("redirect to a file") << "/linkout?remoteUrl=file%253A%252F%252F%252Fetc%252Fpasswd"
                                            << "";
        QTest::newRow("no target") << "/linkout?other=1"
                                   << "";
    }
    void changelogLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, opened);
        auto instance = makeInstance("ManagedPack=true\nManagedPackType=modrinth\n");
        ModrinthManagedPackPage page(instance.get());
        UrlCatcher catcher;
        auto* browser = child<QTextBrowser>(&page, "changelogTextBrowser");
        // The browser must not follow links by itself. The anchorClicked signal is then the one
        // way a link is handled, and emitting it below is as good as a click.
        QVERIFY(!browser->openLinks());
        Q_EMIT browser->anchorClicked(QUrl(link, QUrl::TolerantMode));
        QCOMPARE(catcher.opened.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(catcher.opened.first(), QUrl(opened));
    }

    void versionsShareOneComboStyle()
    {
        // The check does not apply where that style is available, so the test is skipped there and
        // not failed.
        if (QStyleFactory::keys().contains(QStringLiteral("gtk2")))
            QSKIP("the gtk2 style keeps its own combo boxes");
        auto instance = makeInstance("ManagedPack=true\nManagedPackType=modrinth\n");
        ModrinthManagedPackPage first(instance.get());
        FlameManagedPackPage second(instance.get());
        QStyle* style = child<QComboBox>(&first, "versionsComboBox")->style();
        QVERIFY(qobject_cast<NoBigComboBoxStyle*>(style));
        // Two pages of different classes get the same style object, so it is made once and not for
        // each page.
        QCOMPARE(child<QComboBox>(&second, "versionsComboBox")->style(), style);
        // The hint 0 asks for a plain drop-down list instead of a popup laid over the box, which
        // suits long version lists.
        QCOMPARE(style->styleHint(QStyle::SH_ComboBox_Popup), 0);
        // The application owns the style, so it outlives the pages and does not vanish with the
        // first one that is closed.
        QCOMPARE(style->parent(), qApp);
        // Combo boxes elsewhere keep the application's behaviour.
        QComboBox other;
        QCOMPARE(other.style()->styleHint(QStyle::SH_ComboBox_Popup), QApplication::style()->styleHint(QStyle::SH_ComboBox_Popup));
    }
};

// Creates the QApplication the widgets need and runs the slots. The moc file is included below
// because the classes with Q_OBJECT are declared in this source file and not in a header.
QTEST_MAIN(ManagedPackPageTest)
#include "tst_ManagedPackPage.moc"
