/*
 * Drives the resource download dialogs end to end against a local HTTP server that plays Modrinth
 * and CurseForge from recorded fixtures. init() starts a new server and fake platforms for a test;
 * the test then publishes content, shows a dialog, acts on its pages as a user would and checks
 * rows, chosen tasks, files on disk and the requests the server counted. Content has to be served
 * before a dialog is shown, because showing it starts the first search. Searches, version lists
 * and logos arrive through the event loop, so results are polled with QTRY macros, while a fixed
 * qWait followed by a plain check shows that nothing further happened.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QPixmapCache>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>

#include "SizeChecks.h"
#include "pages/PageView.h"

#include "../platforms/ModUpdatesFixture.h"
#include "ConcurrentTask.h"
#include "DialogAnswers.h"
#include "RunTask.h"
#include "ShownText.h"
#include "TestImage.h"
#include "TestMetadataRepo.h"
#include "UiShots.h"
#include "content/modplatform/Packwiz.h"
#include "dialogs/ReviewMessageBox.h"
#include "pages/PageContainer.h"
#include "resourcedownload/PackModels.h"
#include "resourcedownload/ResourceDownloadDialog.h"
#include "resourcedownload/ResourcePage.h"
#include "widgets/ProjectDescriptionPage.h"
#include "widgets/ProjectItemDelegate.h"

using namespace ResourceDownload;

namespace {

QJsonArray mcPublishProjects()
{
    return fixtureArray(QStringLiteral("modrinth-projects.json"));
}

// Chunky's project, made from Lithium's record: the recorded versions name its id.
QJsonObject chunkyProject()
{
    // Copies Lithium's record and overwrites what identifies it, so the fields a search result
    // needs stay realistic. The icon address is removed, so Chunky asks for no logo. Without a
    // Lithium record in the fixture the result is an empty object.
    for (const QJsonValue& value : mcPublishProjects()) {
        QJsonObject project = value.toObject();
        if (project.value(QStringLiteral("slug")).toString() != QLatin1String("lithium"))
            continue;
        project.insert(QStringLiteral("id"), QStringLiteral("fALzjamp"));
        project.insert(QStringLiteral("slug"), QStringLiteral("chunky"));
        project.insert(QStringLiteral("title"), QStringLiteral("Chunky"));
        project.insert(QStringLiteral("description"), QStringLiteral("Pre-generates chunks, quickly and efficiently"));
        project.remove(QStringLiteral("icon_url"));
        return project;
    }
    return {};
}

// The recorded CurseForge answer wraps the project in a "data" object; the fake platform is given
// the inner object.
QJsonObject jeiProject()
{
    return fixtureObject(QStringLiteral("curseforge-mod-238222.json")).value(QStringLiteral("data")).toObject();
}

// Stands in for the desktop's browser: records what it was asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder()
    {
        // The desktop service calls the handler by its slot name, so open() has to remain a slot
        // with exactly that name. Schemes a page should refuse, such as javascript and file, are
        // registered too: a link that slips through is then recorded and fails the test instead of
        // reaching the real desktop.
        for (const char* scheme : {"http", "https", "javascript", "file", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~UrlRecorder() override
    {
        // Gives the schemes back so that later tests in this process do not use this recorder. The
        // list has to match the one in the constructor.
        for (const char* scheme : {"http", "https", "javascript", "file", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

// Services with a data folder, so that the metadata index and the HTTP cache exist.
class IndexServices : public TestServices {
public:
    // The folder is a QTemporaryDir in the tests that use this class. It is declared before the
    // services there, so it is removed after they are gone.
    explicit IndexServices(const QString& folder) : TestServices(folder) {}
    int capabilities() const override { return SupportsFlame; }
};

}  // namespace

class ResourceDownloadDialogTest : public QObject {
    Q_OBJECT

    ModUpdatesServices m_services;
    // Declared before m_platforms, which is built on a reference to this server. Members are
    // destroyed in reverse order, so the platforms go first.
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FakeModPlatforms> m_platforms;
    QString m_lithiumTitle;  // Lithium's title as the platform gives it, when a test changes it

    // Builds a new server and new platforms, so request counts start at zero and no project or
    // route carries over from the test before. The server listens before the services are pointed
    // at it. A failed check returns from this helper and marks init() as failed, in which case Qt
    // Test does not run the test body.
    void servePlatforms()
    {
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_services.useServer(*m_server);
        m_platforms = std::make_unique<FakeModPlatforms>(*m_server);
        // A non-empty key is what makes the CurseForge pages appear. Tests that change or clear it
        // rely on this line to put it back for the next one.
        m_services.flameKey = QStringLiteral("test-key");
    }

    // Counts the requests the server has received for the path since init(). The cast lets the
    // count be compared directly with int literals.
    int searches(const QString& path) const { return int(m_server->requestsTo(path).size()); }

    // Returns null when the dialog has no page of that id, as for "curseforge" without a key. It
    // is static so that ShownModDialog can call it from a member initialiser.
    static ResourcePage* page(ResourceDownloadDialog& dialog, const QString& id)
    {
        for (ResourcePage* page : dialog.resourcePages())
            if (page->id() == id)
                return page;
        return nullptr;
    }

    // Picks the row of that title on the shown page and waits until its versions are offered.
    static bool chooseRow(ResourcePage* page, const QString& title)
    {
        // The title is read from role Qt::UserRole + 1. Making the row current starts loading its
        // versions, and the selection button becomes enabled when there is one to choose. The wait
        // runs the event loop in 10 ms steps for at most ten seconds. False means that no row has
        // the title or that no version was offered in time.
        for (int row = 0; row < page->model()->rowCount(); ++row) {
            if (page->model()->data(page->model()->index(row, 0), Qt::UserRole + 1).toString() != title)
                continue;
            page->packView()->setCurrentIndex(page->model()->index(row, 0));
            QDeadlineTimer deadline(10000);
            while (!page->resourceSelectionButton()->isEnabled() && !deadline.hasExpired())
                QTest::qWait(10);
            return page->resourceSelectionButton()->isEnabled();
        }
        return false;
    }

    // The six recorded Modrinth projects and Chunky with its version (which needs Fabric API), Fabric
    // API's version, and JEI on CurseForge with a Fabric file for 1.21.1; returns that file.
    QJsonObject serveContent()
    {
        for (const QJsonValue& value : mcPublishProjects()) {
            QJsonObject project = value.toObject();
            // An empty m_lithiumTitle leaves the recorded title alone. A test that wants another
            // title has to set it before this runs, since the platform is handed a changed copy
            // here.
            if (!m_lithiumTitle.isEmpty() && project.value(QStringLiteral("slug")).toString() == QLatin1String("lithium"))
                project.insert(QStringLiteral("title"), m_lithiumTitle);
            m_platforms->addModrinthProject(project);
        }
        // Added after the six recorded projects, which makes seven results for a search without
        // text. Many row counts below depend on that 7.
        m_platforms->addModrinthProject(chunkyProject());
        for (const QJsonValue& version : fixtureArray(QStringLiteral("modrinth-chunky-versions.json")))
            m_platforms->addModrinthVersion(version.toObject(), modJar(QStringLiteral("chunky"), QStringLiteral("1.4.16")));
        for (const QJsonValue& version : fixtureArray(QStringLiteral("modrinth-fabric-api-version.json")))
            m_platforms->addModrinthVersion(version.toObject(), modJar(QStringLiteral("fabric-api"), QStringLiteral("0.102.1")));
        m_platforms->addFlameProject(jeiProject());
        QJsonObject fabricJei = jeiProject().value(QStringLiteral("latestFiles")).toArray().first().toObject();
        // Replaces the recorded file's game versions and loader names, so that the file passes the
        // filters of the instance these tests use, whatever the recording held.
        fabricJei.insert(QStringLiteral("gameVersions"), QJsonArray{QStringLiteral("1.21.1"), QStringLiteral("Fabric")});
        m_platforms->addFlameFile(fabricJei, modJar(QStringLiteral("jei")));
        return fabricJei;
    }

    // A mods folder, the platforms' content served, and the mod dialog over the folder shown.
    struct ShownModDialog {
        // The order of these members matters. The dialog's initialiser reads the model and
        // instance of mods, and the page is looked up in the finished dialog; destruction runs the
        // other way, so the dialog goes before the folder it works on. The tests also unpack the
        // struct with structured bindings, which follow declaration order, so a moved member would
        // be bound to the wrong name.
        ModsFolder mods;
        DialogAnswers answers;
        ModDownloadDialog dialog{nullptr, mods.model.get(), mods.instance.get()};
        ResourcePage* modrinth = page(dialog, QStringLiteral("modrinth"));
    };
    // Shown once the Modrinth page's first search has brought its seven projects; none otherwise.
    std::unique_ptr<ShownModDialog> showModDialog()
    {
        // Content comes first, because showing the dialog sends the first search and would
        // otherwise find an empty platform. On a timeout the result is null, so callers check it
        // before unpacking the struct.
        serveContent();
        auto shown = std::make_unique<ShownModDialog>();
        shown->dialog.show();
        if (!QTest::qWaitFor([&shown] { return shown->modrinth->model()->rowCount() == 7; }))
            return nullptr;
        return shown;
    }

    // Gives the first row with exactly that title, or -1. A model index made from row -1 is
    // invalid, so callers that go on without checking get an index that holds no data.
    static int rowOf(ResourcePage* page, const QString& title)
    {
        for (int row = 0; row < page->model()->rowCount(); ++row)
            if (page->model()->index(row, 0).data(Qt::UserRole + 1).toString() == title)
                return row;
        return -1;
    }

    // Keeps the order of the given list, so comparing the result checks the order of the tasks as
    // well as their names.
    static QStringList taskNames(const QList<DownloadTaskPtr>& tasks)
    {
        QStringList names;
        for (const auto& task : tasks)
            names.append(task->getName());
        return names;
    }

    // Toggles the row's choice the way the user does: "double click" on the text, "check box",
    // "return" on the current row or "middle click".
    static void toggle(ResourcePage* page, int row, const QString& gesture)
    {
        // Item views handle mouse input on their viewport, so the clicks go there, in viewport
        // coordinates. Scrolling first matters because visualRect() of a row outside the visible
        // area gives a point that a click cannot hit.
        QListView* view = page->packView();
        const QModelIndex index = page->model()->index(row, 0);
        view->scrollTo(index);
        const QRect rect = view->visualRect(index);
        if (gesture == QLatin1String("double click")) {
            // The widget variant sends the second press alone; the view wants the first click too.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        } else if (gesture == QLatin1String("check box")) {
            // The check box is painted by the delegate and is no widget, so its place has to be
            // worked out. The option is filled in as for painting the row, with the check
            // indicator switched on, and the delegate then answers with the box's own rectangle.
            // Its centre is a point that belongs to the box and not to the text.
            QStyleOptionViewItem option;
            option.initFrom(view);
            option.rect = rect;
            option.widget = view;
            option.features |= QStyleOptionViewItem::HasCheckIndicator;
            auto* delegate = qobject_cast<ProjectItemDelegate*>(view->itemDelegate());
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, delegate->makeCheckboxStyleOption(option, view->style()).rect.center());
        } else if (gesture == QLatin1String("return")) {
            // Return acts on the current row, not on the row under the pointer, so the row is made
            // current first. The mouse gestures need no such step, as they carry a position.
            view->setCurrentIndex(index);
            QTest::keyClick(view, Qt::Key_Return);
        } else {
            // Any other gesture name ends up here, so a misspelt name in a test would silently
            // middle click.
            QTest::mouseClick(view->viewport(), Qt::MiddleButton, {}, rect.center());
        }
    }

private Q_SLOTS:
    void init()
    {
        servePlatforms();
        // The list of known game versions is static and outlives a dialog. Without the reset, a
        // texture pack test could use the versions an earlier test had loaded and never wait for
        // its own.
        TexturePackResourceModel::resetAvailableVersions();
    }

    void cleanup()
    {
        // m_services lives as long as the test class, so the setting that
        // metadataSettingDecidesTheRecords() turns on is put back here. Qt Test calls cleanup()
        // after a failed test too, which a line at the end of that test could not ensure.
        m_services.set(QStringLiteral("ModMetadataDisabled"), false);
        // The platforms hold a reference to the server and have to go before it.
        m_platforms.reset();
        m_server.reset();
    }

    // Follows one whole session: search on both pages, choose a mod on each, confirm the review,
    // run the downloads, then reopen the dialog and see what was installed.
    void modDialogInstallsChosenModsWithDependencies()
    {
        ModsFolder mods;
        // Kept for the file name of the JEI jar, which is checked on disk after the downloads have
        // run.
        const QJsonObject fabricJei = serveContent();

        DialogAnswers answers;
        ModDownloadDialog dialog(nullptr, mods.model.get(), mods.instance.get());
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Download mods"));
        const QList<ResourcePage*> pages = dialog.resourcePages();
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages.at(0)->id(), QStringLiteral("modrinth"));
        QCOMPARE(pages.at(1)->id(), QStringLiteral("curseforge"));
        auto* ok = dialog.buttons()->button(QDialogButtonBox::Ok);
        // With nothing chosen there is nothing to confirm, so OK starts disabled. It is checked
        // again after the first choice.
        QVERIFY(!ok->isEnabled());

        // The first page searches on opening.
        ResourcePage* modrinth = pages.at(0);
        QTRY_COMPARE(modrinth->model()->rowCount(), 7);
        QCOMPARE(searches(QStringLiteral("/v2/search")), 1);
        const QModelIndex first = modrinth->model()->index(0, 0);
        QCOMPARE(first.data(Qt::UserRole + 1).toString(), QStringLiteral("Fabric API"));
        QVERIFY(!first.data(Qt::UserRole + 2).toString().isEmpty());

        // Typing searches once, after the pause.
        QTest::keyClicks(modrinth->searchEdit(), QStringLiteral("chunk"));
        // Five keys were typed, yet the count is still 1, as the pause has not passed. It then
        // rises to 2 and stays there through another 400 ms, so the keys caused one search
        // together and not five.
        QCOMPARE(searches(QStringLiteral("/v2/search")), 1);
        QTRY_COMPARE(searches(QStringLiteral("/v2/search")), 2);
        QTRY_COMPARE(modrinth->model()->rowCount(), 1);
        QCOMPARE(m_server->requestsTo(QStringLiteral("/v2/search")).last().query.queryItemValue(QStringLiteral("query")),
                 QStringLiteral("chunk"));
        QTest::qWait(400);
        QCOMPARE(searches(QStringLiteral("/v2/search")), 2);

        QVERIFY(chooseRow(modrinth, QStringLiteral("Chunky")));
        QCOMPARE(modrinth->resourceSelectionButton()->text(), QStringLiteral("Select mod for download"));
        modrinth->resourceSelectionButton()->click();
        QVERIFY(ok->isEnabled());
        // The button now offers the opposite action, which shows that the choice was taken. The
        // same button is used for both directions.
        QCOMPARE(modrinth->resourceSelectionButton()->text(), QStringLiteral("Deselect mod for download"));

        // The other page takes the search text along, and Return searches at once.
        QVERIFY(dialog.selectPage(QStringLiteral("curseforge")));
        ResourcePage* flame = dialog.selectedPage();
        QCOMPARE(flame->searchEdit()->text(), QStringLiteral("chunk"));
        // Opening the CurseForge page runs its first search, here with the text taken over from
        // the other page. That request is number 1 on this path.
        QTRY_COMPARE(searches(QStringLiteral("/v1/mods/search")), 1);
        flame->searchEdit()->clear();
        QTest::keyClicks(flame->searchEdit(), QStringLiteral("jei"));
        QTest::keyClick(flame->searchEdit(), Qt::Key_Return);
        // Clearing the field, typing three letters and pressing Return add a single request, 1 + 1
        // = 2. Return has to stop the pending delayed search as well, or a third could follow.
        QTRY_COMPARE(searches(QStringLiteral("/v1/mods/search")), 2);
        QTRY_COMPARE(flame->model()->rowCount(), 1);
        QVERIFY(chooseRow(flame, QStringLiteral("Just Enough Items (JEI)")));
        flame->resourceSelectionButton()->click();
        UiShots::save(&dialog, QStringLiteral("ResourceDownloadDialog"));

        QStringList reviewed;
        QStringList requiredBy;
        // The handler is queued before confirming, because the review opens during confirmation
        // and needs an answer ready. It copies what the box shows into local lists, as the box may
        // be gone by the time they are compared. For a box of another type it rejects, the lists
        // stay empty and the comparison below fails.
        answers.queue([&](QDialog* box) {
            auto* review = qobject_cast<ReviewMessageBox*>(box);
            if (!review)
                return int(QDialog::Rejected);
            auto* tree = review->findChild<QTreeWidget*>(QStringLiteral("modTreeWidget"));
            // Top-level items are the resources to download and their children are details about
            // them. Of the details, the "Required by" lines are collected, which should exist for
            // the dependency alone.
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                reviewed.append(tree->topLevelItem(i)->text(0));
                for (int c = 0; c < tree->topLevelItem(i)->childCount(); ++c)
                    if (tree->topLevelItem(i)->child(c)->text(0).startsWith(QStringLiteral("Required by")))
                        requiredBy.append(tree->topLevelItem(i)->child(c)->text(0));
            }
            review->show();
            UiShots::save(review, QStringLiteral("ResourceDownloadReview"));
            review->accept();
            return int(QDialog::Accepted);
        });
        // Ctrl+Return confirms the dialog from the keyboard. Dependencies are looked up before the
        // review opens, so the result is polled and not read at once.
        QTest::keyClick(&dialog, Qt::Key_Return, Qt::ControlModifier);
        QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
        // The review shows Fabric API, which nobody chose, between the two chosen mods. getTasks()
        // below returns the same three names in another order, so the two lists are compared
        // separately.
        QCOMPARE(reviewed,
                 (QStringList{QStringLiteral("Chunky"), QStringLiteral("Fabric API"), QStringLiteral("Just Enough Items (JEI)")}));
        QCOMPARE(requiredBy, QStringList{QStringLiteral("Required by: Chunky")});

        // The caller runs the downloads: jars and records in the mods folder. The Modrinth page's
        // choice comes first; the dependency joined the page shown when confirming.
        const QList<DownloadTaskPtr> tasks = dialog.getTasks();
        QStringList names;
        for (const auto& task : tasks)
            names.append(task->getName());
        QCOMPARE(names, (QStringList{QStringLiteral("Chunky"), QStringLiteral("Just Enough Items (JEI)"), QStringLiteral("Fabric API")}));
        // The dialog collects tasks but does not run them. They run together here, and runTask()
        // passes on the reason if one fails, which QVERIFY2 then prints.
        ConcurrentTask all;
        for (const auto& task : tasks)
            all.addTask(task);
        QString reason;
        QVERIFY2(TestUtil::runTask(all, &reason), qPrintable(reason));
        QVERIFY(QFile::exists(mods.path(QStringLiteral("Chunky-1.4.16.jar"))));
        QVERIFY(QFile::exists(mods.path(QStringLiteral("fabric-api-0.102.1+1.21.1.jar"))));
        QVERIFY(QFile::exists(mods.path(fabricJei.value(QStringLiteral("fileName")).toString())));
        QCOMPARE(mods.record(QStringLiteral("chunky")).projectId.toString(), QStringLiteral("fALzjamp"));
        // Accepting the dialog stores its geometry under the key for mods. geometryIsKeptPerKind()
        // covers how it is restored.
        QVERIFY(!m_services.settings()->get(QStringLiteral("ModDownloadGeometry")).toString().isEmpty());

        // Reopened: installed projects are marked and can be hidden.
        QVERIFY(mods.rescan());
        ModDownloadDialog again(nullptr, mods.model.get(), mods.instance.get());
        again.show();
        ResourcePage* second = again.resourcePages().first();
        QTRY_COMPARE(second->model()->rowCount(), 7);
        int chunkyRow = -1;
        for (int row = 0; row < second->model()->rowCount(); ++row)
            if (second->model()->index(row, 0).data(Qt::UserRole + 1).toString() == QLatin1String("Chunky"))
                chunkyRow = row;
        QVERIFY(chunkyRow >= 0);
        // Role Qt::UserRole + 3 says whether the project is already installed in the mods folder.
        QVERIFY(second->model()->index(chunkyRow, 0).data(Qt::UserRole + 3).toBool());
        QVERIFY(chooseRow(second, QStringLiteral("Chunky")));
        QVERIFY(second->versionSelectionBox()->itemText(0).endsWith(QStringLiteral(" [installed]")));
        auto* hide = second->findChild<QCheckBox*>(QStringLiteral("hideInstalled"));
        QVERIFY(hide);
        // The count so far depends on everything above, so the check below is made relative to it.
        const int before = searches(QStringLiteral("/v2/search"));
        hide->setChecked(true);
        QTRY_COMPARE(searches(QStringLiteral("/v2/search")), before + 1);
        // Seven projects less the two installed from Modrinth's list, Chunky and Fabric API,
        // leaves 5. JEI was installed too, but it came from CurseForge and is not among these
        // rows.
        QTRY_COMPARE(second->model()->rowCount(), 5);
        // A short wait shows that ticking the box causes one new search and no second one.
        QTest::qWait(100);
        QCOMPARE(searches(QStringLiteral("/v2/search")), before + 1);
    }

    void oneChoicePerNameAndCancelledReviewKeepsOwnChoices()
    {
        const auto shown = showModDialog();
        QVERIFY2(shown, "the Modrinth page's first search did not end with its seven projects");
        // Binds by position: the names have to follow the member order of ShownModDialog. The
        // reference avoids a copy and leaves ownership with shown.
        auto& [mods, answers, dialog, modrinth] = *shown;
        QVERIFY(chooseRow(modrinth, QStringLiteral("Chunky")));
        modrinth->resourceSelectionButton()->click();

        // A project of the same name chosen on the other page replaces the first choice.
        QVERIFY(dialog.selectPage(QStringLiteral("curseforge")));
        ResourcePage* flame = dialog.selectedPage();
        // Lets the page's own first search finish, so that rows arriving late cannot interfere
        // with the choice made next.
        QTRY_VERIFY(!flame->model()->searching());
        // Built by hand, as the fake CurseForge has no project called Chunky. Just the name agrees
        // with the choice on the Modrinth page; provider, project id and file differ, so a
        // replacement can be told from the original by its file name.
        auto pack = std::make_shared<ModPlatform::IndexedPack>();
        pack->name = QStringLiteral("Chunky");
        pack->provider = ModPlatform::ResourceProvider::Flame;
        pack->addonId = 1;
        ModPlatform::IndexedVersion version;
        version.fileId = 2;
        version.fileName = QStringLiteral("chunky-cf.jar");
        dialog.addResource(pack, version, QStringLiteral("standalone"));
        // One task, and it is the CurseForge file: the name decides what counts as the same
        // resource. The Modrinth page has to forget its choice as well, or it would still show the
        // row as chosen.
        QCOMPARE(dialog.getTasks().size(), 1);
        QCOMPARE(dialog.getTasks().first()->getFilename(), QStringLiteral("chunky-cf.jar"));
        QVERIFY(modrinth->selectedPacks().isEmpty());

        // Back to the Chunky from Modrinth; the review is cancelled: the dependency goes, the choice stays.
        dialog.removeResource(QStringLiteral("Chunky"));
        QVERIFY(dialog.selectPage(QStringLiteral("modrinth")));
        QVERIFY(chooseRow(modrinth, QStringLiteral("Chunky")));
        modrinth->resourceSelectionButton()->click();
        // Stands for the user cancelling the review. The handler both closes the box and returns
        // the code that the caller of the box receives.
        answers.queue([](QDialog* box) {
            box->reject();
            return int(QDialog::Rejected);
        });
        dialog.confirm();
        // Makes sure that the review really opened. Without this the checks below would also pass
        // if confirm() had done nothing.
        QCOMPARE(answers.seen().last().className, QStringLiteral("ReviewMessageBox"));
        // Confirming had added Fabric API as a dependency, and cancelling takes it out again, so
        // the count is back to 1. OK stays enabled, so the user can confirm once more.
        QCOMPARE(dialog.getTasks().size(), 1);
        QCOMPARE(dialog.getTasks().first()->getName(), QStringLiteral("Chunky"));
        QVERIFY(dialog.buttons()->button(QDialogButtonBox::Ok)->isEnabled());
        QVERIFY(dialog.isVisible());

        // Closing with a choice asks; No keeps everything.
        answers.queueButton(QMessageBox::No);
        // reject() asks first because a resource is chosen. With No the dialog stays open and
        // keeps its one task; with Yes it closes with result Rejected.
        dialog.reject();
        QCOMPARE(answers.seen().last().title, QStringLiteral("Confirmation Needed"));
        QCOMPARE(answers.seen().last().text, QStringLiteral("You have 1 selected resources.\nAre you sure you want to close this dialog?"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.getTasks().size(), 1);
        answers.queueButton(QMessageBox::Yes);
        dialog.reject();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }

    void rowGesturesToggleTheChoice_data()
    {
        QTest::addColumn<QString>("gesture");
        // The text serves both as the name of the data row and as the gesture handed to toggle(),
        // so it has to match one of the names that toggle() knows.
        for (const char* gesture : {"double click", "check box", "return", "middle click"})
            QTest::newRow(gesture) << QString::fromLatin1(gesture);
    }
    void rowGesturesToggleTheChoice()
    {
        QFETCH(QString, gesture);
        const auto shown = showModDialog();
        QVERIFY2(shown, "the Modrinth page's first search did not end with its seven projects");
        auto& [mods, answers, dialog, modrinth] = *shown;
        // A persistent index follows its row if the model changes while the versions load. It is
        // used up to the end of the test, after several turns of the event loop.
        const QPersistentModelIndex chunky = modrinth->model()->index(rowOf(modrinth, QStringLiteral("Chunky")), 0);
        const QModelIndex lithium = modrinth->model()->index(rowOf(modrinth, QStringLiteral("Lithium")), 0);
        // A precondition of the first half: if the versions were already in, the toggle would take
        // effect at once and the waiting path would go untested.
        QVERIFY(!chunky.data(Qt::UserRole).value<ModPlatform::IndexedPack::Ptr>()->versionsLoaded);

        // Before its versions are in: chosen once they arrive, with the newest that passes the
        // filters, although another row became current meanwhile.
        toggle(modrinth, chunky.row(), gesture);
        // Moves the current row away before Chunky's versions have arrived. The pending choice has
        // to remember its own project and must not fall on whatever row is current when the answer
        // comes.
        modrinth->packView()->setCurrentIndex(lithium);
        QTRY_COMPARE(taskNames(dialog.getTasks()), QStringList{QStringLiteral("Chunky")});
        QCOMPARE(dialog.getTasks().first()->getFilename(), QStringLiteral("Chunky-1.4.16.jar"));
        QCOMPARE(chunky.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // The late choice must not pull the current row back to Chunky, since the user has moved
        // on to Lithium.
        QCOMPARE(modrinth->packView()->currentIndex(), lithium);
        QVERIFY(dialog.buttons()->button(QDialogButtonBox::Ok)->isEnabled());

        // With its versions in, the same gesture drops the choice.
        toggle(modrinth, chunky.row(), gesture);
        // Dropping a choice needs no request, and no box was shown during either toggle, as the
        // empty list of seen dialogs confirms.
        QTRY_VERIFY(dialog.getTasks().isEmpty());
        QCOMPARE(chunky.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(answers.seen().size(), 0);
    }

    void togglingAProjectWithoutVersionsWarns()
    {
        const auto shown = showModDialog();
        QVERIFY2(shown, "the Modrinth page's first search did not end with its seven projects");
        auto& [mods, answers, dialog, modrinth] = *shown;
        // A warning for the page, with one OK button, that does not block the page.
        int rightBoxes = 0;
        // Queues the answer for one warning, so it has to be called before each toggle. The box is
        // judged inside the handler while it exists, and the result goes into a counter: QVERIFY
        // contains a bare return, which a lambda returning int cannot use. Calling accept() stands
        // for pressing OK.
        const auto expectWarning = [&answers, &rightBoxes, modrinth] {
            answers.queue([&rightBoxes, modrinth](QDialog* dialog) {
                auto* box = qobject_cast<QMessageBox*>(dialog);
                if (box && box->parent() == modrinth && box->icon() == QMessageBox::Warning && box->standardButtons() == QMessageBox::Ok &&
                    box->windowModality() == Qt::WindowModal)
                    ++rightBoxes;
                dialog->accept();
                return int(QDialog::Accepted);
            });
        };
        // serveContent() publishes no version for Lithium, so its version list comes back empty.
        const int lithium = rowOf(modrinth, QStringLiteral("Lithium"));
        // Its versions are asked for first, then found wanting; once they are in, the warning comes again.
        expectWarning();
        toggle(modrinth, lithium, QStringLiteral("double click"));
        // The first toggle has to wait for the version list before it can warn, hence the polling.
        // The second finds the empty list already loaded and must warn again, not stay silent.
        QTRY_COMPARE(answers.seen().size(), 1);
        QCOMPARE(rightBoxes, 1);
        expectWarning();
        toggle(modrinth, lithium, QStringLiteral("middle click"));
        QTRY_COMPARE(answers.seen().size(), 2);
        QCOMPARE(rightBoxes, 2);
        for (const auto& seen : answers.seen()) {
            QCOMPARE(seen.title, QStringLiteral("No versions available"));
            QCOMPARE(seen.text,
                     QStringLiteral("No versions for 'Lithium' are available.\nThe author likely blocked third-party launchers."));
        }
        // The box holds one entry, which is a message and no version. That is why the selection
        // button stays disabled although the list is not empty.
        QCOMPARE(modrinth->versionSelectionBox()->count(), 1);
        QCOMPARE(modrinth->versionSelectionBox()->itemText(0), QStringLiteral("No valid version found."));
        QVERIFY(!modrinth->resourceSelectionButton()->isEnabled());
        QVERIFY(dialog.getTasks().isEmpty());
        QVERIFY(!dialog.buttons()->button(QDialogButtonBox::Ok)->isEnabled());
    }

    // The platform's title may hold markup: the warning names the project as it is, with no link.
    void warningShowsTheTitleAsWritten_data()
    {
        QTest::addColumn<QString>("title");
        // Shown as rich text, this title would lose its tags and read "a b", so the search for the
        // title as written would fail.
        QTest::newRow("italics") << "a <i>b</i>";
        QTest::newRow("link") << "<a href=\"smb://host/share\">x</a>";
    }
    void warningShowsTheTitleAsWritten()
    {
        QFETCH(QString, title);
        // Set before showModDialog(), which serves the projects with this title.
        m_lithiumTitle = title;
        // The member outlives this data row, and a failing check returns early. The guard clears
        // the title on either path, so later tests get Lithium back under its own name.
        const auto restore = qScopeGuard([this] { m_lithiumTitle.clear(); });
        const auto shown = showModDialog();
        QVERIFY2(shown, "the Modrinth page's first search did not end with its seven projects");
        auto& [mods, answers, dialog, modrinth] = *shown;
        QStringList texts;
        QStringList links;
        // Wraps the answering handler so that the texts and links of the box are noted before it
        // is closed. Both lists have to outlive the queued handler, which refers to them.
        answers.queue(ShownText::noteShown(texts, links, [](QDialog* box) {
            box->accept();
            return int(QDialog::Accepted);
        }));
        // The list itself gives the title unchanged, so the row is found by the raw text with its
        // tags.
        const int row = rowOf(modrinth, title);
        QVERIFY(row >= 0);
        toggle(modrinth, row, QStringLiteral("double click"));
        QTRY_COMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("No versions available"));
        QVERIFY2(ShownText::anyContains(texts, QStringLiteral("No versions for '%1' are available.").arg(title)),
                 qPrintable(texts.join(QLatin1Char('|'))));
        // The second title contains an anchor; had the box treated it as markup, its address would
        // appear here.
        QCOMPARE(links, QStringList());
    }

    // Chosen downloads write their metadata records unless the setting says not to, read when the
    // version is chosen; without a record the mod later counts as not installed.
    void metadataSettingDecidesTheRecords_data()
    {
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<QStringList>("records");
        // The names are in alphabetical order, because the test lists the index folder sorted by
        // name. Fabric API appears as well, so dependencies follow the same setting as chosen
        // mods.
        QTest::newRow("kept") << false << QStringList{QStringLiteral("chunky.pw.toml"), QStringLiteral("fabric-api.pw.toml")};
        QTest::newRow("disabled") << true << QStringList{};
    }
    void metadataSettingDecidesTheRecords()
    {
        QFETCH(bool, disabled);
        QFETCH(QStringList, records);
        const auto shown = showModDialog();
        QVERIFY2(shown, "the Modrinth page's first search did not end with its seven projects");
        auto& [mods, answers, dialog, modrinth] = *shown;
        // Set after the dialog is shown but before a version is chosen, which is early enough
        // because of when the setting is read. cleanup() turns it off again.
        m_services.set(QStringLiteral("ModMetadataDisabled"), disabled);
        QVERIFY(chooseRow(modrinth, QStringLiteral("Chunky")));
        modrinth->resourceSelectionButton()->click();
        answers.queue([](QDialog* box) {
            box->accept();
            return int(QDialog::Accepted);
        });
        dialog.confirm();
        QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
        const QList<DownloadTaskPtr> tasks = dialog.getTasks();
        QCOMPARE(taskNames(tasks), (QStringList{QStringLiteral("Chunky"), QStringLiteral("Fabric API")}));
        ConcurrentTask all;
        for (const auto& task : tasks)
            all.addTask(task);
        QString reason;
        QVERIFY2(TestUtil::runTask(all, &reason), qPrintable(reason));
        // The jars have to be there in both data rows; the setting decides about the records
        // alone.
        QVERIFY(QFile::exists(mods.path(QStringLiteral("Chunky-1.4.16.jar"))));
        QVERIFY(QFile::exists(mods.path(QStringLiteral("fabric-api-0.102.1+1.21.1.jar"))));
        QCOMPARE(mods.indexDir().entryList({QStringLiteral("*.pw.toml")}, QDir::Files, QDir::Name), records);

        QVERIFY(mods.rescan());
        ModDownloadDialog again(nullptr, mods.model.get(), mods.instance.get());
        again.show();
        ResourcePage* second = page(again, QStringLiteral("modrinth"));
        QTRY_COMPARE(second->model()->rowCount(), 7);
        // The same jars lie in the folder in both cases, yet Chunky counts as installed just where
        // its record was written. The mark therefore comes from the record and not from the jar.
        QCOMPARE(second->model()->index(rowOf(second, QStringLiteral("Chunky")), 0).data(Qt::UserRole + 3).toBool(), !disabled);
    }

    void geometryIsKeptPerKind()
    {
        ModsFolder mods;
        serveContent();
        // Earlier tests may have stored a geometry in the shared settings. Both keys are emptied,
        // so what is found below was written by this test.
        m_services.set(QStringLiteral("ModDownloadGeometry"), QString());
        m_services.set(QStringLiteral("RPDownloadGeometry"), QString());
        {
            // The inner block destroys this dialog before the next is built. Nothing is chosen, so
            // reject() closes it without asking and the size is stored on the way out.
            ModDownloadDialog dialog(nullptr, mods.model.get(), mods.instance.get());
            dialog.show();
            dialog.resize(700, 500);
            dialog.reject();
        }
        QVERIFY(!m_services.settings()->get(QStringLiteral("ModDownloadGeometry")).toString().isEmpty());
        QVERIFY(m_services.settings()->get(QStringLiteral("RPDownloadGeometry")).toString().isEmpty());
        ModDownloadDialog again(nullptr, mods.model.get(), mods.instance.get());
        // The size is already right before show(), so the stored geometry is applied while the
        // dialog is constructed.
        QCOMPARE(again.size(), QSize(700, 500));
        ResourcePackDownloadDialog packs(nullptr, nullptr, mods.instance.get());
        // With no stored geometry the resource pack dialog falls back to its own default size,
        // which is what gets checked. An empty text means no complaint, and a non-empty one is
        // printed as the reason.
        QVERIFY2(SizeChecks::roomyFault(&packs).isEmpty(), qPrintable(SizeChecks::roomyFault(&packs)));
    }

    void pagesFollowLoadersAndKey_data()
    {
        QTest::addColumn<QList<ModPlatform::ModLoaderType>>("loaders");
        QTest::addColumn<bool>("key");
        QTest::addColumn<QStringList>("pages");
        using ModPlatform::ModLoaderType;
        const QStringList both{QStringLiteral("modrinth"), QStringLiteral("curseforge")};
        const QStringList modrinth{QStringLiteral("modrinth")};
        QTest::newRow("fabric") << QList<ModLoaderType>{ModLoaderType::Fabric} << true << both;
        // A known key is not enough for the CurseForge page: with LiteLoader as the one loader it
        // is left out, and with Cauldron alone neither page remains.
        QTest::newRow("liteloader") << QList<ModLoaderType>{ModLoaderType::LiteLoader} << true << modrinth;
        QTest::newRow("no key") << QList<ModLoaderType>{ModLoaderType::Fabric} << false << modrinth;
        QTest::newRow("cauldron only") << QList<ModLoaderType>{ModLoaderType::Cauldron} << true << QStringList{};
    }
    void pagesFollowLoadersAndKey()
    {
        QFETCH(QList<ModPlatform::ModLoaderType>, loaders);
        QFETCH(bool, key);
        QFETCH(QStringList, pages);
        // An empty key removes CurseForge. The pages are chosen when the dialog is built, so the
        // key has to be set before that.
        m_services.flameKey = key ? QStringLiteral("k") : QString();
        ModsFolder mods(QStringLiteral("1.21.1"), loaders);
        ModDownloadDialog dialog(nullptr, mods.model.get(), mods.instance.get());
        QStringList ids;
        for (ResourcePage* page : dialog.resourcePages())
            ids.append(page->id());
        QCOMPARE(ids, pages);
        ShaderPackDownloadDialog shaders(nullptr, nullptr, mods.instance.get());
        // Shader packs do not depend on the instance's mod loader. Even the Cauldron row, which
        // has no mod pages, gives two pages here because a key is set.
        QCOMPARE(shaders.resourcePages().size(), key ? 2 : 1);
        QCOMPARE(shaders.windowTitle(), QStringLiteral("Download shader packs"));
    }

    void changeVersionReinstalls()
    {
        ModsFolder mods;
        serveContent();
        // The jar and the record written below belong together through the file name. If the two
        // names differed, the rescan could not attach the metadata to the jar.
        QVERIFY(mods.write(QStringLiteral("chunky-old.jar"), modJar(QStringLiteral("chunky"), QStringLiteral("1.0"))));
        Packwiz::V1::Mod record;
        record.slug = QStringLiteral("chunky");
        record.name = QStringLiteral("Chunky");
        record.filename = QStringLiteral("chunky-old.jar");
        record.provider = ModPlatform::ResourceProvider::Modrinth;
        record.projectId = QStringLiteral("fALzjamp");
        record.fileId = QStringLiteral("old");
        record.hashFormat = QStringLiteral("sha512");
        record.hash = QStringLiteral("00");
        record.mode = QStringLiteral("url");
        // The record has to be on disk before the rescan, which reads jars and index together. The
        // check on metadata() then guards the pointer that is handed to the dialog.
        Packwiz::V1::updateModIndex(mods.indexDir(), record);
        QVERIFY(mods.rescan());
        Resource* installed = mods.resource(QStringLiteral("chunky-old.jar"));
        QVERIFY(installed && installed->metadata());

        DialogAnswers answers;
        ModDownloadDialog dialog(nullptr, mods.model.get(), mods.instance.get(), true);
        // Given before show(): it decides the title, the selected page and the project, and hides
        // the parts meant for browsing.
        dialog.setResourceMetadata(installed->metadata());
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Change Chunky version"));
        QVERIFY(!dialog.container()->pageList()->isVisible());
        QVERIFY(!dialog.buttons()->isVisible());
        ResourcePage* modrinth = dialog.selectedPage();
        QCOMPARE(modrinth->id(), QStringLiteral("modrinth"));
        QVERIFY(!modrinth->packView()->isVisible());
        // The project id is known from the record, so the page loads the project directly and no
        // text search is sent.
        QCOMPARE(m_server->hits(QStringLiteral("/v2/search")), 0);
        auto* buttons = modrinth->findChild<QDialogButtonBox*>(QStringLiteral("projectButtons"));
        QVERIFY(buttons);
        QPushButton* reinstall = buttons->button(QDialogButtonBox::Ok);
        QCOMPARE(reinstall->text(), QStringLiteral("Reinstall"));
        // The button starts to work once the versions have been loaded, so this is polled.
        QTRY_VERIFY(reinstall->isEnabled());
        UiShots::save(&dialog, QStringLiteral("ResourceDownloadChangeVersion"));
        reinstall->click();
        // Read right after the click, without polling: changing the version of one mod closes the
        // dialog at once, with no review in between. The empty list of seen dialogs at the end
        // confirms it.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.getTasks().size(), 1);
        ConcurrentTask all;
        all.addTask(dialog.getTasks().first());
        QString reason;
        QVERIFY2(TestUtil::runTask(all, &reason), qPrintable(reason));
        QVERIFY(QFile::exists(mods.path(QStringLiteral("Chunky-1.4.16.jar"))));
        // The new jar has another file name, so it does not overwrite the old one. The old jar has
        // to be removed explicitly, or the folder would hold Chunky twice.
        QVERIFY(!QFile::exists(mods.path(QStringLiteral("chunky-old.jar"))));
        QCOMPARE(answers.seen().size(), 0);
    }

    void changeVersionOfUnknownProject()
    {
        ModsFolder mods;
        serveContent();
        auto metadata = std::make_shared<Packwiz::V1::Mod>();
        metadata->name = QStringLiteral("Ghost");
        metadata->provider = ModPlatform::ResourceProvider::Modrinth;
        // No served project has this id, so the direct lookup fails.
        metadata->projectId = QStringLiteral("gone0000");
        DialogAnswers answers;
        // The unknown id is searched as text; the fake finds projects for "#"-less terms only, so
        // answer the search with rows to show that none of them becomes current.
        m_server->route(QStringLiteral("/v2/search"), [this](const TestHttpServer::Request&) {
            // Answers any search with the first recorded project. A page that simply took the
            // first row would then select a wrong project, which the checks below would show.
            return TestHttpServer::Response::ok(
                QJsonDocument(QJsonObject{{QStringLiteral("hits"), QJsonArray{mcPublishProjects().first()}}}).toJson(), "application/json");
        });
        ModDownloadDialog dialog(nullptr, mods.model.get(), mods.instance.get(), true);
        dialog.setResourceMetadata(metadata);
        dialog.show();
        ResourcePage* modrinth = dialog.selectedPage();
        QTRY_COMPARE(modrinth->packDescription()->toPlainText(), QStringLiteral("The resource was not found"));
        // The lookup by id was tried once, and the search that followed gave one row. That row
        // must not become current, as it is not the project the record names.
        QCOMPARE(m_server->hits(QStringLiteral("/v2/project/gone0000")), 1);
        QCOMPARE(modrinth->model()->rowCount(), 1);
        QVERIFY(!modrinth->packView()->currentIndex().isValid());
        auto* buttons = modrinth->findChild<QDialogButtonBox*>(QStringLiteral("projectButtons"));
        // Gives a late selection or version answer time to arrive before the button is checked.
        // Had one enabled the button, the user could replace the mod with an unrelated one.
        QTest::qWait(50);
        QVERIFY(!buttons->button(QDialogButtonBox::Ok)->isEnabled());
        QCOMPARE(answers.seen().size(), 0);
    }

    void changeVersionWithoutItsPlatform()
    {
        ModsFolder mods;
        // Without a key the dialog has no CurseForge page, yet the record below names CurseForge
        // as its platform.
        m_services.flameKey.clear();
        auto metadata = std::make_shared<Packwiz::V1::Mod>();
        metadata->name = QStringLiteral("JEI");
        metadata->provider = ModPlatform::ResourceProvider::Flame;
        // CurseForge ids are numbers and Modrinth ids are texts; the field takes both.
        metadata->projectId = 238222;
        DialogAnswers answers;
        ModDownloadDialog dialog(nullptr, mods.model.get(), mods.instance.get(), true);
        dialog.setResourceMetadata(metadata);
        // The dialog is never shown. The metadata alone leads to the error box, and once that is
        // answered the dialog rejects itself, so both outcomes are polled.
        QTRY_COMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Error"));
        QTRY_COMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void projectLinks_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("selected");
        // True where the link should go to the desktop's browser. An empty title in the column
        // before it means that the current row is not checked.
        QTest::addColumn<bool>("browser");
        QTest::newRow("other platform") << "modrinth"
                                        << "https://www.curseforge.com/minecraft/mc-mods/jei"
                                        << "curseforge"
                                        << "Just Enough Items (JEI)" << false;
        QTest::newRow("legacy host") << "modrinth"
                                     << "https://minecraft.curseforge.com/projects/jei/"
                                     << "curseforge"
                                     << "Just Enough Items (JEI)" << false;
        QTest::newRow("same platform") << "modrinth"
                                       << "https://modrinth.com/mod/lithium"
                                       << "modrinth"
                                       << "Lithium" << false;
        // A link with more after the project's slug points to a special page of the site, which
        // the dialog cannot show. It goes to the browser and the current row stays.
        QTest::newRow("extra segment") << "modrinth"
                                       << "https://modrinth.com/mod/lithium/versions"
                                       << "modrinth"
                                       << "Chunky" << true;
        // A link to the project already shown would lead nowhere inside the dialog, so the browser
        // opens it.
        QTest::newRow("own project") << "modrinth"
                                     << "https://modrinth.com/mod/chunky"
                                     << "modrinth"
                                     << "Chunky" << true;
        // The link looks like a project, so it is searched for first. As nothing matches, the
        // browser gets it; what the list then has selected is left open.
        QTest::newRow("unknown slug") << "modrinth"
                                      << "https://modrinth.com/mod/nothing-like-it"
                                      << "modrinth" << QString() << true;
        // In this row and the next two the scheme is not a web address. The link is dropped: no
        // page change, no new row and nothing handed to the desktop.
        QTest::newRow("javascript") << "modrinth"
                                    << "javascript:alert(1)"
                                    << "modrinth"
                                    << "Chunky" << false;
        QTest::newRow("file") << "modrinth"
                              << "file:///etc/passwd"
                              << "modrinth"
                              << "Chunky" << false;
        QTest::newRow("mailto") << "modrinth"
                                << "mailto:someone@example.org"
                                << "modrinth"
                                << "Chunky" << false;
        // The target is encoded twice and the link is relative. %253A decodes to %3A and then to a
        // colon, and %252F likewise ends as a slash, which gives a Modrinth project link. It is
        // then followed inside the dialog, from the CurseForge page to Modrinth's.
        QTest::newRow("redirect unwrapped") << "curseforge"
                                            << "/linkout?remoteUrl=https%253A%252F%252Fmodrinth.com%252Fmod%252Fchunky"
                                            << "modrinth"
                                            << "Chunky" << false;
        // The same wrapper around a javascript target: the scheme has to be checked after
        // unwrapping, as the outer link does not reveal it.
        QTest::newRow("redirect to javascript") << "curseforge"
                                                << "/linkout?remoteUrl=javascript%253Aalert(1)"
                                                << "curseforge"
                                                << "Just Enough Items (JEI)" << false;
    }
    void projectLinks()
    {
        QFETCH(QString, from);
        QFETCH(QString, link);
        QFETCH(QString, page);
        QFETCH(QString, selected);
        QFETCH(bool, browser);
        ModsFolder mods;
        serveContent();
        // Installed before any link can be opened, and declared before the dialog so that it
        // outlives it.
        UrlRecorder desktop;
        DialogAnswers answers;
        ModDownloadDialog dialog(nullptr, mods.model.get(), mods.instance.get());
        dialog.show();
        // The fetched column is also called page and hides the helper of that name, so the helper
        // is called through this.
        ResourcePage* modrinth = this->page(dialog, QStringLiteral("modrinth"));
        // Both pages finish their first search before the link is opened. A search still running
        // could otherwise replace the rows while the link is being resolved.
        QTRY_COMPARE(modrinth->model()->rowCount(), 7);
        QVERIFY(dialog.selectPage(QStringLiteral("curseforge")));
        ResourcePage* flame = dialog.selectedPage();
        QTRY_COMPARE(flame->model()->rowCount(), 1);
        // Opening a page again clears its current row; the link is clicked on the project shown.
        QVERIFY(dialog.selectPage(from));
        QVERIFY(chooseRow(dialog.selectedPage(),
                          from == QLatin1String("modrinth") ? QStringLiteral("Chunky") : QStringLiteral("Just Enough Items (JEI)")));

        // Called directly instead of clicking in the description, so links that do not occur in a
        // recorded text can be tried as well.
        dialog.selectedPage()->openUrl(QUrl(link));
        ResourcePage* shown = dialog.selectedPage();
        QCOMPARE(shown->id(), page);
        if (!selected.isEmpty()) {
            // A link to a project may start a search on the target page. The current row is final
            // only after it has ended, and it is then polled because selection may follow a moment
            // later.
            QTRY_VERIFY(!shown->model()->searching());
            QTRY_COMPARE(shown->packView()->currentIndex().data(Qt::UserRole + 1).toString(), selected);
        }
        // Leaves time for a late call to the browser, so that a count of 0 means that nothing was
        // opened. Where one is expected, the address has to arrive unchanged.
        QTest::qWait(50);
        QCOMPARE(desktop.opened.size(), browser ? 1 : 0);
        if (browser)
            QCOMPARE(desktop.opened.first(), QUrl(link));
    }

    void closingDuringDelayedSearchLeavesNothingBehind()
    {
        ModsFolder mods;
        serveContent();
        DialogAnswers answers;
        // The answer is held back for 300 ms, long enough to destroy the dialog while its search
        // is still running.
        m_platforms->searchDelayMs = 300;
        {
            auto first = std::make_unique<ModDownloadDialog>(nullptr, mods.model.get(), mods.instance.get());
            first->show();
            // Waits for the server to have received the request. Leaving the block earlier could
            // destroy the dialog before there was anything to interrupt.
            QTRY_COMPARE(searches(QStringLiteral("/v2/search")), 1);
        }
        m_platforms->searchDelayMs = 0;
        ModDownloadDialog second(nullptr, mods.model.get(), mods.instance.get());
        second.show();
        ResourcePage* modrinth = second.resourcePages().first();
        QTRY_COMPARE(modrinth->model()->rowCount(), 7);
        // Longer than the 300 ms delay, so the answer meant for the first dialog has had its time.
        // It must neither add rows to the second dialog nor raise an error box.
        QTest::qWait(500);
        QCOMPARE(modrinth->model()->rowCount(), 7);
        QCOMPARE(answers.seen().size(), 0);
    }

    void laterChoiceWinsOverSlowVersions()
    {
        ModsFolder mods;
        serveContent();
        QJsonObject version = fixtureArray(QStringLiteral("modrinth-lithium-versions.json")).first().toObject();
        // The recorded version is given the instance's game version, so that it passes the filters
        // and Lithium has something to offer.
        version.insert(QStringLiteral("game_versions"), QJsonArray{QStringLiteral("1.21.1")});
        m_platforms->addModrinthVersion(version, modJar(QStringLiteral("lithium")));
        // Replaces the answer for Chunky's versions with an empty list that arrives after 400 ms,
        // which is well after Lithium has been chosen.
        m_server->route(QStringLiteral("/v2/project/fALzjamp/version"), [](const TestHttpServer::Request&) {
            TestHttpServer::Response slow = TestHttpServer::Response::ok("[]", "application/json");
            slow.delayMs = 400;
            return slow;
        });
        DialogAnswers answers;
        ModDownloadDialog dialog(nullptr, mods.model.get(), mods.instance.get());
        dialog.show();
        ResourcePage* modrinth = dialog.resourcePages().first();
        QTRY_COMPARE(modrinth->model()->rowCount(), 7);
        // Starts loading Chunky's versions and moves on to Lithium without waiting, so the two
        // answers arrive in the opposite order to the requests.
        modrinth->packView()->setCurrentIndex(modrinth->model()->index(rowOf(modrinth, QStringLiteral("Chunky")), 0));
        QVERIFY(chooseRow(modrinth, QStringLiteral("Lithium")));
        const QString lithium = modrinth->versionSelectionBox()->itemText(0);
        QVERIFY(lithium.startsWith(version.value(QStringLiteral("name")).toString()));
        // Beyond the 400 ms delay, so Chunky's empty list has arrived by now. If it were applied
        // to the current row, the box would show the message for missing versions instead of
        // Lithium's.
        QTest::qWait(600);
        QCOMPARE(modrinth->packView()->currentIndex().data(Qt::UserRole + 1).toString(), QStringLiteral("Lithium"));
        QCOMPARE(modrinth->versionSelectionBox()->itemText(0), lithium);
        QCOMPARE(modrinth->versionSelectionBox()->count(), 1);
    }

    void texturePacksAskForOldGameVersions()
    {
        QTemporaryDir dir;
        IndexServices services(dir.path());
        services.modrinthBase = m_server->url(QStringLiteral("/v2"), QStringLiteral("localhost")).toString();
        services.flameBase = m_server->url(QStringLiteral("/v1")).toString();
        TestMetadataRepo repo(*m_server);
        services.set(QStringLiteral("MetaURLOverride"), repo.baseUrl());
        // The instance runs 1.5.2. The list also has 1.6, which the search should include, and
        // 1.6.4, which it should not, plus a snapshot of the same period. publish() comes after
        // the last addVersion(), so the index contains them all.
        repo.addVersion("net.minecraft", "1.5.2", {}, false, "2013-04-25T15:45:00+00:00");
        repo.addVersion("net.minecraft", "1.6", {}, false, "2013-06-25T15:45:00+00:00");
        repo.addVersion("net.minecraft", "1.6.4", {}, true, "2013-09-19T15:52:37+00:00");
        repo.addVersion("net.minecraft", "13w16a", {{"type", "snapshot"}}, false, "2013-04-18T15:00:00+00:00");
        repo.publish();
        ModsFolder mods(QStringLiteral("1.5.2"), {});

        TexturePackDownloadDialog dialog(nullptr, nullptr, mods.instance.get());
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Download texture packs"));
        // The first search is sent after the version list has been loaded, so it is polled. One
        // request is enough, as the list is not a reason to search twice.
        QTRY_COMPARE(searches(QStringLiteral("/v2/search")), 1);
        // The facets are JSON text and arrive percent-encoded. Full decoding brings back the
        // quotation marks that the next check looks for.
        const QString facets =
            m_server->requestsTo(QStringLiteral("/v2/search")).first().query.queryItemValue(QStringLiteral("facets"), QUrl::FullyDecoded);
        // The closing quotation mark after 1.6 matters: without it, 1.6.4 would match as well and
        // the check would prove nothing.
        QVERIFY2(facets.contains(QStringLiteral("versions:1.6\"")) && facets.contains(QStringLiteral("versions:1.5.2")),
                 qPrintable(facets));
        QVERIFY2(!facets.contains(QStringLiteral("1.6.4")), qPrintable(facets));
        QVERIFY2(facets.contains(QStringLiteral("project_type:resourcepack")), qPrintable(facets));
        QVERIFY(TexturePackResourceModel::availableVersions().contains(Version(QStringLiteral("1.6"))));

        QVERIFY(dialog.selectPage(QStringLiteral("curseforge")));
        QTRY_COMPARE(searches(QStringLiteral("/v1/mods/search")), 1);
        const QUrlQuery flame = m_server->requestsTo(QStringLiteral("/v1/mods/search")).first().query;
        // CurseForge is asked for the instance's own version, where Modrinth's facets list the
        // older and the newer one together.
        QCOMPARE(flame.queryItemValue(QStringLiteral("gameVersion")), QStringLiteral("1.5.2"));
        QCOMPARE(flame.queryItemValue(QStringLiteral("classId")), QStringLiteral("12"));
    }

    void stalledVersionListDelaysOnlyTheFirstSearch()
    {
        QTemporaryDir dir;
        IndexServices services(dir.path());
        services.modrinthBase = m_server->url(QStringLiteral("/v2"), QStringLiteral("localhost")).toString();
        services.flameBase = m_server->url(QStringLiteral("/v1")).toString();
        TestMetadataRepo repo(*m_server);
        services.set(QStringLiteral("MetaURLOverride"), repo.baseUrl());
        repo.addVersion("net.minecraft", "1.6", {}, true);
        repo.publish();
        TestHttpServer::Response stalled = TestHttpServer::Response::ok("{}", "application/json");
        stalled.delayMs = 5000;
        // Set after publish(), so this delayed answer takes the place of the index published
        // there. At 5000 ms it comes far later than the 400 ms limit set below.
        m_server->route(QStringLiteral("/meta/net.minecraft/index.json"), stalled);
        ModsFolder mods(QStringLiteral("1.5.2"), {});
        // The limit is a static shared by all texture pack models. The old value is kept and put
        // back on the last line, so later tests wait as long as before.
        const int wait = TexturePackResourceModel::s_versionListWaitMs;
        TexturePackResourceModel::s_versionListWaitMs = 400;

        QElapsedTimer clock;
        clock.start();
        TexturePackDownloadDialog dialog(nullptr, nullptr, mods.instance.get());
        dialog.show();
        // Showing the dialog must not block until the list arrives; the wait happens in the event
        // loop.
        QVERIFY(clock.elapsed() < 400);
        QTest::qWait(200);
        // After about 200 of the 400 ms no search has been sent, so the page really waits. The
        // later check on the clock shows that it did not give up too early either.
        QCOMPARE(searches(QStringLiteral("/v2/search")), 0);
        QTRY_COMPARE(searches(QStringLiteral("/v2/search")), 1);
        QVERIFY(clock.elapsed() >= 400);
        const QString facets =
            m_server->requestsTo(QStringLiteral("/v2/search")).first().query.queryItemValue(QStringLiteral("facets"), QUrl::FullyDecoded);
        // Without a version list the search goes out with no version facet at all, so that it
        // still finds something. The list stays empty, as the delayed answer has not arrived.
        QVERIFY2(!facets.contains(QStringLiteral("versions:")), qPrintable(facets));
        QVERIFY(TexturePackResourceModel::availableVersions().isEmpty());
        TexturePackResourceModel::s_versionListWaitMs = wait;
    }

    void logosAreFetchedOncePerAddress()
    {
        QTemporaryDir dir;
        IndexServices services(dir.path());
        services.modrinthBase = m_server->url(QStringLiteral("/v2"), QStringLiteral("localhost")).toString();
        // The CurseForge page and the version list ask too: their answers stay on this machine.
        services.flameBase = m_server->url(QStringLiteral("/v1")).toString();
        TestMetadataRepo repo(*m_server);
        services.set(QStringLiteral("MetaURLOverride"), repo.baseUrl());
        repo.publish();
        m_server->route(QStringLiteral("/logos/shared.png"), TestHttpServer::Response::ok(TestImage::png(32, 32, Qt::red), "image/png"));
        m_server->route(QStringLiteral("/logos/missing.png"), TestHttpServer::Response::withStatus(404));
        TestHttpServer::Response stalled = TestHttpServer::Response::ok(TestImage::png(32, 32, Qt::blue), "image/png");
        stalled.delayMs = 3000;
        m_server->route(QStringLiteral("/logos/slow.png"), stalled);
        // One address per project in row order: rows 0 and 1 share a logo, row 2 gets a 404, row 3
        // is slow and row 4 names a local file. The sixth project lies past the end of the list,
        // where value() gives an empty string.
        const QStringList logos{m_server->url(QStringLiteral("/logos/shared.png")).toString(),
                                m_server->url(QStringLiteral("/logos/shared.png")).toString(),
                                m_server->url(QStringLiteral("/logos/missing.png")).toString(),
                                m_server->url(QStringLiteral("/logos/slow.png")).toString(), QStringLiteral("file:///etc/hostname")};
        int i = 0;
        for (const QJsonValue& value : mcPublishProjects()) {
            QJsonObject project = value.toObject();
            project.insert(QStringLiteral("icon_url"), logos.value(i++));
            m_platforms->addModrinthProject(project);
        }
        ModsFolder mods;
        ModDownloadDialog dialog(nullptr, mods.model.get(), mods.instance.get());
        dialog.show();
        ResourcePage* modrinth = dialog.resourcePages().first();
        // Six rows and not seven: this test adds the recorded projects itself and leaves out
        // Chunky.
        QTRY_COMPARE(modrinth->model()->rowCount(), 6);
        QSignalSpy changed(modrinth->model(), &QAbstractItemModel::dataChanged);
        // Asking for the decoration is what makes the model fetch a logo, so calling this has an
        // effect even where the result is dropped. The cache key tells one icon from another
        // without comparing pixels.
        auto iconKey = [&](int row) { return modrinth->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey(); };
        const qint64 placeholder = QIcon::fromTheme(QStringLiteral("screenshot-placeholder")).cacheKey();
        // Plays the part of the view painting the rows for the first time, so that the logos are
        // requested wherever the list is scrolled.
        for (int row = 0; row < 6; ++row)
            iconKey(row);
        QTRY_VERIFY(iconKey(0) != placeholder && !modrinth->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
        QTRY_COMPARE(m_server->hits(QStringLiteral("/logos/missing.png")), 1);
        QTest::qWait(100);
        // Asks again while row 2 has failed and row 3 is still on its way. Neither state may lead
        // to a second request.
        for (int row = 0; row < 6; ++row)
            iconKey(row);
        QTest::qWait(100);
        // Two rows use this address but the server saw it once. Row 1 therefore got its icon from
        // the request that row 0 started.
        QCOMPARE(m_server->hits(QStringLiteral("/logos/shared.png")), 1);
        QCOMPARE(m_server->hits(QStringLiteral("/logos/missing.png")), 1);
        QCOMPARE(m_server->hits(QStringLiteral("/logos/slow.png")), 1);
        QVERIFY(!modrinth->model()->index(1, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
        UiShots::save(&dialog, QStringLiteral("ResourceDownloadLogos"));

        // The late logo is announced for its row; a pixmap the cache dropped comes back from the
        // fetched file, not from the server.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(changed.cbegin(), changed.cend(),
                                             [](const QList<QVariant>& args) {
                                                 // The arguments of dataChanged are the first index,
                                                 // the last index and the changed roles. The signal
                                                 // has to name row 3 and the decoration role, or the
                                                 // view would not repaint the row. The timeout is
                                                 // raised because this logo alone takes 3 seconds.
                                                 return args.at(0).toModelIndex().row() == 3 &&
                                                        args.at(2).value<QList<int>>().contains(Qt::DecorationRole);
                                             }),
                                 10000);
        // Empties the pixmap cache on purpose; the request counts below have to stay at 1 even so.
        QPixmapCache::clear();
        QVERIFY(iconKey(0) != placeholder);
        QVERIFY(iconKey(3) != placeholder);
        QTest::qWait(100);
        QCOMPARE(m_server->hits(QStringLiteral("/logos/shared.png")), 1);
        QCOMPARE(m_server->hits(QStringLiteral("/logos/slow.png")), 1);
    }

    void descriptionEscapesPlatformTexts()
    {
        ModsFolder mods;
        QJsonObject project = chunkyProject();
        project.insert(QStringLiteral("title"), QStringLiteral("<b>Bold</b> & co"));
        // With an empty body the description consists of what the page builds itself from the
        // title and the links, which is the part under test.
        project.insert(QStringLiteral("body"), QString());
        // The quotation mark in the address would end the href attribute early if it were inserted
        // as it is, and the rest would become an attribute of its own.
        project.insert(QStringLiteral("issues_url"), QStringLiteral("https://example.org/a\"onmouseover=\"x"));
        // The sole project served, as serveContent() is not called. Row 0 is therefore certain to
        // be this one.
        m_platforms->addModrinthProject(project);
        ModDownloadDialog dialog(nullptr, mods.model.get(), mods.instance.get());
        dialog.show();
        ResourcePage* modrinth = dialog.resourcePages().first();
        QTRY_COMPARE(modrinth->model()->rowCount(), 1);
        modrinth->packView()->setCurrentIndex(modrinth->model()->index(0, 0));
        // The plain text has to contain the tags themselves. Had the title been read as markup, it
        // would show "Bold & co" without them.
        QTRY_VERIFY(modrinth->packDescription()->toPlainText().contains(QStringLiteral("<b>Bold</b> & co")));
        // Waits for the links section, because the address under test is not in the page before
        // that.
        QTRY_VERIFY(modrinth->packDescription()->toPlainText().contains(QStringLiteral("Issues:")));
        const QString html = modrinth->packDescription()->toHtml();
        // Looks for the attribute with an unescaped quotation mark. The word itself may appear, as
        // part of an escaped address.
        QVERIFY2(!html.contains(QStringLiteral("onmouseover=\"")), qPrintable(html));
    }
};

// Both classes with Q_OBJECT are defined in this source file, so the generated meta-object code is
// included after them, where their definitions are visible.
QTEST_MAIN(ResourceDownloadDialogTest)
#include "tst_ResourceDownloadDialog.moc"
