/*
 * Drives the page as a user would and checks what it shows, which requests reach the server and
 * which install task the dialog ends up with. init() sets default routes, and a test replaces the
 * ones it cares about before the dialog is made. openListed() waits for the trending list, then
 * select() picks a pack by name; that leads to a metadata request and, for a Solder pack, to a
 * request for its builds. Replies arrive through the event loop, so their effects are polled,
 * while direct checks after select() cover what must change at once.
 */
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include "DescriptionLinks.h"
#include "MessageCapture.h"
#include "NewInstanceFixture.h"
#include "TestArchive.h"
#include "UiShots.h"
#include "pages/modplatform/technic/TechnicPage.h"
#include "technic/SingleZipPackInstallTask.h"
#include "technic/SolderPackInstallTask.h"
#include "technic/TechnicListModel.h"

Q_DECLARE_METATYPE(QJsonObject)

// The Technic page in a real new-instance dialog against the platform, a Solder server and pack
// archives served on 127.0.0.1.
class TechnicPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<NewInstanceFixture> m_fixture;

    // Usable only between init() and cleanup(), since the fixture is dereferenced without a check;
    // the same goes for local(), answer() and metadata().
    TestHttpServer& server() { return *m_fixture->server; }
    QString local(const QString& path) { return server().url(path).toString(); }

    // A recorded answer with the platform's, Solder's and the archives' hosts pointed here.
    QByteArray answer(const QString& name)
    {
        // The hosts are replaced in the raw text before parsing, so addresses inside an answer
        // lead back to the test server. The search strings include the scheme, and Solder's
        // differs from the other two. An address under Solder's host thus ends up under /solder,
        // where init() routes the build list.
        QByteArray body = TestUtil::readData("technic/" + name);
        body.replace("https://cdn.technicpack.net", local("/cdn").toUtf8());
        body.replace("http://solder.technicpack.net", local("/solder").toUtf8());
        body.replace("https://files.example.invalid", local("/files").toUtf8());
        return body;
    }
    static TestHttpServer::Response json(const QByteArray& body, int delayMs = 0)
    {
        auto response = TestHttpServer::Response::ok(body, "application/json");
        // A delay keeps the request open for a known time, so a test can act or look at the page
        // before the answer arrives.
        response.delayMs = delayMs;
        return response;
    }
    QJsonObject metadata(const QString& name) { return QJsonDocument::fromJson(answer(name)).object(); }

    std::unique_ptr<NewInstanceDialog> makeDialog()
    {
        return std::make_unique<NewInstanceDialog>(QString(), QString(), QMap<QString, QString>{}, nullptr, true);
    }
    static TechnicPage* open(NewInstanceDialog& dialog)
    {
        auto* container = dialog.findChild<PageContainer*>();
        container->selectPage(QStringLiteral("technic"));
        // The container hands out pages by their base type. The cast gives nullptr for a missing
        // page or one of another type, which callers check with QVERIFY(page).
        return dynamic_cast<TechnicPage*>(container->getPage(QStringLiteral("technic")));
    }
    // Opens the page and waits for the trending list.
    static TechnicPage* openListed(NewInstanceDialog& dialog)
    {
        // The recorded trending answer holds three packs. A timeout is logged and the page is
        // returned all the same, so a non-null result tells that the page exists, not that the
        // list is filled.
        TechnicPage* page = open(dialog);
        if (!page || !QTest::qWaitFor([page] { return packView(page)->model()->rowCount() == 3; }, 20000))
            qWarning() << "The trending list did not arrive";
        return page;
    }
    static QListView* packView(QWidget* page) { return page->findChild<QListView*>(QStringLiteral("packView")); }
    static QComboBox* versionBox(QWidget* page) { return page->findChild<QComboBox*>(QStringLiteral("versionSelectionBox")); }
    static QLineEdit* searchEdit(QWidget* page) { return page->findChild<QLineEdit*>(QStringLiteral("searchEdit")); }
    static QStringList items(QComboBox* box)
    {
        QStringList result;
        for (int i = 0; i < box->count(); ++i)
            result.append(box->itemText(i));
        return result;
    }
    static void select(QWidget* page, const QString& name)
    {
        QListView* view = packView(page);
        // Looks for one exact match of the display name from the first row on. The list must
        // already be loaded, which is why tests go through openListed() first.
        const QModelIndexList found = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
        // A failed QVERIFY2 leaves this helper only; the test is marked as failed, but its next
        // statements still run.
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        // Changing the current index stands in for a click on the row and sets off the page's
        // handling of a new pack before select() returns.
        view->selectionModel()->setCurrentIndex(found.first(), QItemSelectionModel::ClearAndSelect);
    }
    static QMessageBox* errorBox()
    {
        // Error boxes are searched among the application's top-level widgets, not inside the page.
        // Title and visibility are both checked, so a hidden box or one with another title does
        // not count. The result is nullptr when none is open.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible() && box->windowTitle() == QLatin1String("Error"))
                return box;
        }
        return nullptr;
    }

    void routeSolderBuild(const QString& build, const QByteArray& archive)
    {
        // Serves one build of the pack and the single mod archive it refers to. For build "1.2.9e"
        // the answer is found under /solder/api/modpack/tekkitmain/1.2.9e; other builds get no
        // route here. The game version 1.6.4 in this answer is what the created instance is later
        // checked for.
        server().route("/files/tekkit-base.zip", TestHttpServer::Response::ok(archive));
        const QJsonArray mods{QJsonObject{{"name", "base"}, {"version", build}, {"md5", ""}, {"url", local("/files/tekkit-base.zip")}}};
        server().route("/solder/api/modpack/tekkitmain/" + build,
                       json(QJsonDocument(QJsonObject{{"minecraft", "1.6.4"}, {"mods", mods}}).toJson()));
    }

private Q_SLOTS:
    void init()
    {
        // A new fixture for each test brings a new server, so hit counts start from zero and
        // replaced routes do not carry over.
        m_fixture = std::make_unique<NewInstanceFixture>();
        QVERIFY(m_fixture->listening);
        m_fixture->services->technicBase = local("/technic/");
        // The dialog's other pages ask their platforms when they are made.
        m_fixture->services->modrinthBase = local("/v2");
        m_fixture->services->flameBase = local("/v1");
        // These are the defaults. Calling route() again with the same path replaces the answer,
        // which tests do before the dialog exists, because opening the page already sends
        // requests.
        server().route("/technic/trending", json(answer("api-trending.json")));
        server().route("/technic/search", json(answer("api-search-tekkit.json")));
        server().route("/technic/modpack/tekkitmain", json(answer("api-modpack-tekkitmain.json")));
        server().route("/technic/modpack/blightfall", json(answer("api-modpack-blightfall.json")));
        server().route("/solder/api/modpack/tekkitmain", json(answer("solder-modpack-tekkitmain.json")));
        server().route("/cdn/platform2/pack-icons/552560.png", TestHttpServer::Response::ok(TestImage::png(8, 8, Qt::blue), "image/png"));
    }
    void cleanup()
    {
        // A box left open would be found by errorBox() in the next test and let it pass or fail
        // for the wrong reason. The list returned by topLevelWidgets() is a copy, so deleting
        // while looping over it does not disturb the loop.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox*>(widget))
                delete widget;
        }
        m_fixture.reset();
    }

    void identity()
    {
        auto dialog = makeDialog();
        auto* container = dialog->findChild<PageContainer*>();
        auto* page = dynamic_cast<TechnicPage*>(container->getPage("technic"));
        QVERIFY(page);
        BasePage* asPage = static_cast<ModpackProviderBasePage*>(page);
        QCOMPARE(asPage->id(), QStringLiteral("technic"));
        QCOMPARE(asPage->displayName(), QStringLiteral("Technic"));
        QCOMPARE(asPage->helpPage(), QStringLiteral("Technic-platform"));
        QCOMPARE(asPage->icon().name(), QIcon::fromTheme("technic").name());
        QVERIFY(asPage->shouldDisplay());
        // qt_metacast() looks a class up by its name at run time and gives nullptr for a name the
        // object does not declare, so both names must be known to the meta-object system.
        QVERIFY(page->qt_metacast("ModpackProviderBasePage"));
        QVERIFY(page->qt_metacast("TechnicPage"));
        // The last of the dialog's pages.
        BasePage* modrinth = container->getPage("modrinth");
        QVERIFY(modrinth);
        // Positions count from zero, so the last of n pages has position n - 1.
        QCOMPARE(page->listPosition, container->pageModel()->rowCount() - 1);
        QVERIFY(modrinth->listPosition < page->listPosition);
        QCOMPARE(searchEdit(page)->placeholderText(), QStringLiteral("Search and filter..."));
    }

    // The first opening lists the trending packs; opening again with the same field searches no more.
    void openingListsTrendingOnce()
    {
        auto dialog = makeDialog();
        TechnicPage* page = openListed(*dialog);
        QVERIFY(page);
        QCOMPARE(server().hits("/technic/trending"), 1);
        dialog->findChild<PageContainer*>()->selectPage("templates");
        dialog->findChild<PageContainer*>()->selectPage("technic");
        // Gives a needless second request time to reach the server; without the pause the count
        // could still be 1 simply because the request was under way.
        QTest::qWait(100);
        QCOMPARE(server().hits("/technic/trending"), 1);
        QCOMPARE(packView(page)->model()->rowCount(), 3);
    }

    // A list that could not be loaded says so over the empty list with the reason, and is asked
    // for again on Try again or when the page is opened again; an unreadable answer too.
    void failedListIsToldAndLoadedAgain_data()
    {
        QTest::addColumn<bool>("reopen");
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("Try again") << false << false;
        QTest::newRow("page opened again") << true << false;
        QTest::newRow("unreadable answer") << false << true;
    }
    void failedListIsToldAndLoadedAgain()
    {
        QFETCH(bool, reopen);
        QFETCH(bool, unreadable);
        // The handler keeps its own copy of the pointer, so the flag lives as long as the route
        // does, and the test can still switch the server from failing to working.
        auto failing = std::make_shared<bool>(true);
        const QByteArray trending = answer("api-trending.json");
        // The answer is chosen anew for each request. While the flag is set, the page gets either
        // a successful reply with broken JSON or a 503, which covers a failure in reading and one
        // in loading.
        server().route("/technic/trending", [failing, unreadable, trending](const TestHttpServer::Request&) {
            if (!*failing)
                return json(trending);
            return unreadable ? json("{ not json") : TestHttpServer::Response::withStatus(503);
        });
        auto dialog = makeDialog();
        TechnicPage* page = open(*dialog);
        QVERIFY(page);
        auto* notice = page->findChild<QWidget*>("listFailureNotice");
        QVERIFY(notice);
        // isVisibleTo() tells whether the notice would show if the page did, so the check works
        // although the dialog itself is not shown.
        QTRY_VERIFY_WITH_TIMEOUT(notice->isVisibleTo(page), 20000);
        const QString told = page->findChild<QLabel*>("listFailureLabel")->text();
        QVERIFY2(told.contains(QStringLiteral("could not be loaded")) &&
                     told.contains(unreadable ? QStringLiteral("could not be read") : QStringLiteral("Service Unavailable")),
                 qPrintable(told));
        QCOMPARE(packView(page)->model()->rowCount(), 0);
        // The count is noted instead of assumed, so the last check does not depend on how many
        // requests the failure took. If it stands at 1 here, it must be 2 after the reload.
        const int tries = server().hits("/technic/trending");
        *failing = false;

        if (reopen) {
            dialog->findChild<PageContainer*>()->selectPage("templates");
            dialog->findChild<PageContainer*>()->selectPage("technic");
        } else {
            page->findChild<QPushButton*>("listRetryButton")->click();
        }
        QTRY_COMPARE_WITH_TIMEOUT(packView(page)->model()->rowCount(), 3, 20000);
        QVERIFY(!notice->isVisibleTo(page));
        QCOMPARE(server().hits("/technic/trending"), tries + 1);
    }

    // Return searches at once; other keys, keypad Enter among them, after a pause.
    void typingSearches()
    {
        auto dialog = makeDialog();
        TechnicPage* page = openListed(*dialog);
        QVERIFY(page);
        QLineEdit* edit = searchEdit(page);
        edit->setFocus();
        QTest::keyClicks(edit, "tekkit");
        QTest::keyClick(edit, Qt::Key_Return);
        // Nothing is awaited after Return, so the search normally still counts as a running job: 0
        // hits + 1 job = 1. A search that waits for the typing pause would give 0 + 0 here.
        QCOMPARE(server().hits("/technic/search") + int(page->listModel()->runningSearchJob() != nullptr), 1);
        QTRY_COMPARE_WITH_TIMEOUT(packView(page)->model()->rowCount(), 2, 20000);
        QCOMPARE(server().requestsTo("/technic/search").first().query.queryItemValue("q"), QStringLiteral("tekkit"));

        // Backspace turns "tekkit" into "tekki". The two key presses together must lead to one
        // more search, for the shortened text, which makes 2 hits in all.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
        // Checked right after the key press: a job running already would mean that keypad Enter
        // was treated like Return.
        QVERIFY(!page->listModel()->runningSearchJob());
        QTRY_COMPARE_WITH_TIMEOUT(server().hits("/technic/search"), 2, 20000);
        QCOMPARE(server().requestsTo("/technic/search").last().query.queryItemValue("q"), QStringLiteral("tekki"));
    }

    // A Solder pack: builds last first, the recommended one chosen; accepting installs that build.
    void solderPackInstallsChosenBuild()
    {
        // Only the recommended build gets a route, so the creation below succeeds only if that
        // build is the one requested.
        routeSolderBuild("1.2.9e", TestArchive::bytes("zip", {TestArchive::file("config/tekkit.cfg", "on")}));
        auto dialog = makeDialog();
        TechnicPage* page = openListed(*dialog);
        QVERIFY(page);
        // The logo is loaded before the pack is chosen, so the dialog takes it as the icon.
        packView(page)->model()->index(0, 0).data(Qt::DecorationRole);
        const QString logoUrl = packView(page)->model()->index(0, 0).data(Qt::UserRole).value<Technic::Modpack>().logoUrl;
        QString logoFile;
        // The comma expression is evaluated on each poll: it asks for the logo again, then tests
        // whether a callback has filled in the path. An early call that finds no logo yet is
        // therefore harmless.
        QTRY_VERIFY_WITH_TIMEOUT(
            (page->listModel()->lookupLogo("tekkitmain.png", logoUrl, [&logoFile](const QString& path) { logoFile = path; }),
             !logoFile.isEmpty()),
            20000);
        select(page, "Tekkit");
        QComboBox* box = versionBox(page);
        // The recommended build stands second in this list, so the next check tells choosing it
        // apart from simply taking the first entry.
        QTRY_COMPARE_WITH_TIMEOUT(items(box), (QStringList{"1.2.10c", "1.2.9e", "1.1.0", "1.0.1"}), 20000);
        QCOMPARE(box->currentText(), QStringLiteral("1.2.9e"));
        QVERIFY(NewInstanceFixture::okButton(*dialog)->isEnabled());
        QCOMPARE(NewInstanceFixture::nameBox(*dialog)->placeholderText(), QStringLiteral("Tekkit"));
        QCOMPARE(dialog->packVersion(), QStringLiteral("1.2.9e"));
        const QString description = page->findChild<QTextBrowser*>("packDescription")->toHtml();
        QVERIFY(description.contains("https://www.technicpack.net/modpack/tekkitmain.552560"));
        QVERIFY(description.contains("TechnicPack"));
        QVERIFY(description.contains("Industry"));
        UiShots::save(dialog.get(), QStringLiteral("TechnicPage"));

        dialog->importIconNow();
        QCOMPARE(dialog->iconKey(), QStringLiteral("technic_tekkitmain"));
        QString reason;
        const BaseInstance::Ptr instance = m_fixture->createFrom(*dialog, &reason);
        QVERIFY2(instance, qPrintable(reason));
        // The version comes from the Solder answer made by routeSolderBuild(); the archive holds
        // nothing but a config file.
        QCOMPARE(NewInstanceFixture::components(instance), QStringList{"net.minecraft 1.6.4"});
        QVERIFY(QFile::exists(instance->instanceRoot() + "/minecraft/config/tekkit.cfg"));
        QCOMPARE(server().requestsTo("/technic/modpack/tekkitmain").first().query.queryItemValue("build"), QStringLiteral("quorvik"));
    }

    // A single-archive pack: its current version, the page's game version.
    void singleArchivePackInstalls()
    {
        // The path has to match the archive address in the recorded metadata after answer() has
        // moved its host to /files.
        server().route("/files/blightfall/Blightfall-3.1.zip",
                       TestHttpServer::Response::ok(TestArchive::bytes("zip", {TestArchive::file("config/blight.cfg", "x")})));
        auto dialog = makeDialog();
        TechnicPage* page = openListed(*dialog);
        QVERIFY(page);
        select(page, "Blightfall");
        QTRY_COMPARE_WITH_TIMEOUT(items(versionBox(page)), QStringList{"3.1"}, 20000);
        QVERIFY(NewInstanceFixture::okButton(*dialog)->isEnabled());
        QCOMPARE(dialog->packVersion(), QStringLiteral("3.1"));
        QString reason;
        const BaseInstance::Ptr instance = m_fixture->createFrom(*dialog, &reason);
        QVERIFY2(instance, qPrintable(reason));
        // The archive contains no game version, so 1.7.10 can only have come from the pack's
        // metadata.
        QCOMPARE(NewInstanceFixture::components(instance), QStringList{"net.minecraft 1.7.10"});
        QVERIFY(QFile::exists(instance->instanceRoot() + "/minecraft/config/blight.cfg"));
        // A pack with its own archive must not cause a request for Solder builds.
        QCOMPARE(server().hits("/solder/api/modpack/blightfall"), 0);
    }

    // Which address of the metadata makes which task.
    void addressChoice_data()
    {
        // The changes are applied to the recorded metadata by small rules: the value "#remove"
        // deletes the key, a leading "@" turns the rest into an address on the test server, and
        // other values are inserted as they are. The key "#raw" replaces the whole body. So
        // "@/files/p.zip" becomes the server's address for /files/p.zip.
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QString>("task");  // "solder", "zip" or "" for none
        QTest::addColumn<QString>("logged");
        const QJsonValue solder(QStringLiteral("@/solder/api/"));
        // A url that is not a string counts as not given, so the Solder address is used instead of
        // the pack being refused.
        QTest::newRow("url a number, solder a string") << QJsonObject{{"url", 5}, {"solder", solder}} << "solder"
                                                       << "";
        QTest::newRow("no url key, solder a string") << QJsonObject{{"url", "#remove"}, {"solder", solder}} << "solder"
                                                     << "";
        QTest::newRow("url a string wins") << QJsonObject{{"url", "@/files/p.zip"}, {"solder", solder}} << "zip"
                                           << "";
        QTest::newRow("neither") << QJsonObject{{"url", QJsonValue::Null}, {"solder", QJsonValue::Null}} << ""
                                 << "Json doesn't contain a valid url or solder key";
        // A missing url key has its own message, unlike a null one. It matters only when solder
        // gives no address either; with a Solder string, as in the second row, the pack still gets
        // its task.
        QTest::newRow("no url key at all") << QJsonObject{{"url", "#remove"}, {"solder", "#remove"}} << ""
                                           << "Json doesn't contain an url key";
        // A file address is treated like no address at all, hence the same message as for two null
        // values. Otherwise a pack could have a file of the user's own machine taken as its
        // archive.
        QTest::newRow("url to a local file") << QJsonObject{{"url", "file:///etc/passwd"}, {"solder", QJsonValue::Null}} << ""
                                             << "Json doesn't contain a valid url or solder key";
        QTest::newRow("not JSON") << QJsonObject{{"#raw", "{"}} << ""
                                  << "Error while parsing JSON response from Technic at";
    }
    void addressChoice()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(QString, task);
        QFETCH(QString, logged);
        QJsonObject pack = metadata("api-modpack-tekkitmain.json");
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (it.value() == QJsonValue("#remove"))
                pack.remove(it.key());
            else if (it.value().toString().startsWith('@'))
                pack.insert(it.key(), local(it.value().toString().mid(1)));
            else
                pack.insert(it.key(), it.value());
        }
        // With "#raw" the loop above has changed the pack object too, but that object is then
        // ignored and the raw text is sent.
        const QByteArray body = changes.contains("#raw") ? changes.value("#raw").toString().toUtf8() : QJsonDocument(pack).toJson();
        server().route("/technic/modpack/tekkitmain", json(body));
        MessageCapture capture;
        auto dialog = makeDialog();
        TechnicPage* page = openListed(*dialog);
        QVERIFY(page);
        select(page, "Tekkit");
        if (task.isEmpty()) {
            // The message must appear exactly once. The short wait after it gives a late change to
            // the version box or the button time to show before both are checked.
            QTRY_VERIFY_WITH_TIMEOUT(capture.countContaining(QtWarningMsg, logged) == 1, 20000);
            QTest::qWait(100);
            QCOMPARE(versionBox(page)->count(), 0);
            QVERIFY(!NewInstanceFixture::okButton(*dialog)->isEnabled());
            QVERIFY(!dialog->takeTask());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(versionBox(page)->count() > 0, 20000);
        // The caller owns the task it takes, so it is held in a unique_ptr and deleted at the end
        // of the test without having been started.
        std::unique_ptr<InstanceTask> taken(dialog->takeTask());
        if (task == "solder")
            QVERIFY(dynamic_cast<Technic::SolderPackInstallTask*>(taken.get()));
        else
            QVERIFY(dynamic_cast<Technic::SingleZipPackInstallTask*>(taken.get()));
    }

    // Build lists: the recommended build when listed, else the last; an unreadable list leaves
    // the pack's current version alone.
    void solderBuilds_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("logged");
        // Build "9" is recommended but not in the list ["1", "2"]. The box shows the builds
        // reversed, "2" then "1", and "2", the last one listed, is chosen.
        QTest::newRow("recommended not listed")
            << QByteArray("{\"recommended\":\"9\",\"latest\":\"2\",\"builds\":[\"1\",\"2\"]}") << QStringList{"2", "1"} << "2"
            << "";
        QTest::newRow("not JSON") << QByteArray("<html>") << QStringList{"1.2.9e"} << "1.2.9e"
                                  << "Error while parsing JSON response from Solder at";
        // One entry of the wrong type spoils the whole list: the valid build "1" is not offered,
        // and the version from the metadata, 1.2.9e, remains.
        QTest::newRow("a build not a string") << QByteArray("{\"recommended\":\"1\",\"latest\":\"2\",\"builds\":[\"1\",2]}")
                                              << QStringList{"1.2.9e"} << "1.2.9e"
                                              << "Couldn't parse Solder pack metadata:";
        QTest::newRow("no latest") << QByteArray("{\"recommended\":\"1\",\"builds\":[\"1\"]}") << QStringList{"1.2.9e"} << "1.2.9e"
                                   << "Couldn't parse Solder pack metadata:";
    }
    void solderBuilds()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, shown);
        QFETCH(QString, chosen);
        QFETCH(QString, logged);
        server().route("/solder/api/modpack/tekkitmain", json(body));
        MessageCapture capture;
        auto dialog = makeDialog();
        TechnicPage* page = openListed(*dialog);
        QVERIFY(page);
        select(page, "Tekkit");
        // In the rows with an unreadable list the expected version can be in the box before the
        // list is answered. Waiting for the request, and then for the message, keeps the checks
        // below from passing too early.
        QTRY_COMPARE_WITH_TIMEOUT(server().hits("/solder/api/modpack/tekkitmain"), 1, 20000);
        // The message may be logged as a warning or as critical. The two counts are added, so it
        // must appear once in total, not once at each level.
        if (!logged.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(capture.countContaining(QtWarningMsg, logged) + capture.countContaining(QtCriticalMsg, logged) == 1,
                                     20000);
        QTRY_COMPARE_WITH_TIMEOUT(items(versionBox(page)), shown, 20000);
        QCOMPARE(versionBox(page)->currentText(), chosen);
        QCOMPARE(dialog->packVersion(), chosen);
        QVERIFY(NewInstanceFixture::okButton(*dialog)->isEnabled());
    }

    // Replies for a pack the user has left change nothing: the later pack stays suggested.
    void lateRepliesForAnotherPack_data()
    {
        QTest::addColumn<QString>("slow");
        QTest::newRow("metadata") << "/technic/modpack/tekkitmain";
        QTest::newRow("build list") << "/solder/api/modpack/tekkitmain";
    }
    void lateRepliesForAnotherPack()
    {
        QFETCH(QString, slow);
        const QByteArray body =
            slow.startsWith("/technic") ? answer("api-modpack-tekkitmain.json") : answer("solder-modpack-tekkitmain.json");
        server().route(slow, json(body, 1500));
        auto dialog = makeDialog();
        TechnicPage* page = openListed(*dialog);
        QVERIFY(page);
        select(page, "Tekkit");
        // The request must have reached the server before the other pack is chosen; otherwise no
        // late reply would be on its way.
        QTRY_COMPARE_WITH_TIMEOUT(server().hits(slow), 1, 20000);
        select(page, "Blightfall");
        QTRY_COMPARE_WITH_TIMEOUT(items(versionBox(page)), QStringList{"3.1"}, 20000);
        // The slow reply is held back for 1500 ms, so after 2000 ms it has been sent and could
        // have done its damage. The checks before the wait alone would not show that.
        QTest::qWait(2000);
        QCOMPARE(items(versionBox(page)), QStringList{"3.1"});
        QCOMPARE(NewInstanceFixture::nameBox(*dialog)->placeholderText(), QStringLiteral("Blightfall"));
        // The type of the task tells which pack won: a late Tekkit reply taking over would leave a
        // Solder task here.
        std::unique_ptr<InstanceTask> taken(dialog->takeTask());
        QVERIFY(dynamic_cast<Technic::SingleZipPackInstallTask*>(taken.get()));
        QVERIFY(!errorBox());
    }

    // A pack whose metadata fails shows the error and leaves the next pack to work.
    void failingPackHidesNoLaterOne()
    {
        server().route("/technic/modpack/tekkitmain", TestHttpServer::Response::withStatus(500));
        auto dialog = makeDialog();
        TechnicPage* page = openListed(*dialog);
        QVERIFY(page);
        select(page, "Tekkit");
        QTRY_VERIFY_WITH_TIMEOUT(errorBox(), 30000);
        // The box must not block the dialog, since the next pack is chosen while it is still open.
        // cleanup() deletes it.
        QVERIFY(!errorBox()->isModal());
        QCOMPARE(errorBox()->icon(), QMessageBox::Critical);
        QVERIFY(!NewInstanceFixture::okButton(*dialog)->isEnabled());
        UiShots::save(errorBox(), QStringLiteral("TechnicPage-error"));
        select(page, "Blightfall");
        QTRY_COMPARE_WITH_TIMEOUT(items(versionBox(page)), QStringList{"3.1"}, 20000);
        QVERIFY(NewInstanceFixture::okButton(*dialog)->isEnabled());
        QCOMPARE(NewInstanceFixture::nameBox(*dialog)->placeholderText(), QStringLiteral("Blightfall"));
    }

    // The pack's description is the platform's HTML: its links reach the desktop only when they
    // are web links, and none is followed inside the pane (a relative one would read the data folder).
    void descriptionLinksGoOnlyToTheWeb()
    {
        QJsonObject pack = metadata("api-modpack-tekkitmain.json");
        pack.insert("description", DescriptionLinks::html);
        server().route("/technic/modpack/tekkitmain", json(QJsonDocument(pack).toJson()));
        // Puts account data into the fixture's folder, so that the check for the secret further
        // down has something to detect if a relative link were followed.
        QVERIFY(DescriptionLinks::writeAccounts(m_fixture->dir.path()));
        auto dialog = makeDialog();
        TechnicPage* page = openListed(*dialog);
        QVERIFY(page);
        select(page, "Tekkit");
        auto* pane = page->findChild<QTextBrowser*>("packDescription");
        // The pane is filled only when the metadata arrives; clicking earlier would find none of
        // the prepared links.
        QTRY_VERIFY_WITH_TIMEOUT(pane->toPlainText().contains("network share"), 20000);
        // Has to exist before the clicks, because it collects the addresses that are opened from
        // then on.
        DescriptionLinks::Recorder recorder;
        DescriptionLinks::clickAll(pane);
        QCOMPARE(recorder.opened, DescriptionLinks::expected());
        QVERIFY(!pane->toPlainText().contains(DescriptionLinks::secret));
        // The description being there still shows that no click replaced the pane's content with
        // another document.
        QVERIFY(pane->toPlainText().contains("network share"));
    }

    // The platform's pack answer and the Solder server's build list are read into memory: one
    // that grows past the bound is refused, even when what it holds is valid.
    void oversizedAnswersAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("pack") << "/technic/modpack/tekkitmain"
                              << "The answer of the Technic platform is too large.";
        QTest::newRow("Solder builds") << "/solder/api/modpack/tekkitmain"
                                       << "The answer of the pack's Solder server is too large.";
    }
    void oversizedAnswersAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        const QByteArray body =
            path.startsWith("/technic") ? answer("api-modpack-tekkitmain.json") : answer("solder-modpack-tekkitmain.json");
        // Trailing spaces are allowed in JSON, so the body still parses and size is the one ground
        // for refusing it. The padding alone is 16 x 1024 x 1024 = 16777216 bytes, and the
        // recorded answer comes on top.
        server().route(path, json(body + QByteArray(16 * 1024 * 1024, ' ')));
        auto dialog = makeDialog();
        TechnicPage* page = openListed(*dialog);
        QVERIFY(page);
        select(page, "Tekkit");
        QTRY_VERIFY_WITH_TIMEOUT(errorBox(), 30000);
        QVERIFY2(errorBox()->text().contains(reason), qPrintable(errorBox()->text()));
        // The two refusals leave different states: without the pack answer no description appears,
        // while without the build list the pack stays usable with the version from its metadata.
        if (path.startsWith("/technic"))
            QVERIFY(!page->findChild<QTextBrowser*>("packDescription")->toPlainText().contains("Industry"));
        else
            QCOMPARE(items(versionBox(page)), QStringList{"1.2.9e"});
    }

    // A pack whose answer cannot be used after one that was read: the pane shows nothing of the
    // first pack, neither while the answer is awaited nor after, and the user is told why.
    void unreadablePackAfterAReadableOne_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("<html>");
        QTest::newRow("no address") << QByteArray("{\"name\": \"blightfall\", \"description\": \"Stranded\", \"version\": \"3.1\"}");
        // Name, description and version are readable here, but without a usable address the pack
        // cannot be installed, so none of them may appear on the page.
        QTest::newRow("local file address") << QByteArray(
            "{\"name\": \"blightfall\", \"url\": \"file:///etc/passwd\", \"description\": \"Stranded\", \"version\": \"3.1\"}");
    }
    void unreadablePackAfterAReadableOne()
    {
        QFETCH(QByteArray, body);
        // The delay leaves time between the selection and the answer, in which the page must
        // already be blank.
        server().route("/technic/modpack/blightfall", json(body, 500));
        auto dialog = makeDialog();
        TechnicPage* page = openListed(*dialog);
        QVERIFY(page);
        auto* pane = page->findChild<QTextBrowser*>("packDescription");
        select(page, "Tekkit");
        // Four entries mean that both the metadata and the build list have arrived, so there is
        // content from the first pack that could be left behind.
        QTRY_COMPARE_WITH_TIMEOUT(versionBox(page)->count(), 4, 20000);
        QVERIFY(pane->toPlainText().contains("Industry"));
        select(page, "Blightfall");
        // Nothing is awaited after the selection: the old description and versions must go at
        // once, not when the answer comes.
        QCOMPARE(pane->toPlainText(), QString());
        QCOMPARE(versionBox(page)->count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(errorBox(), 20000);
        QCOMPARE(errorBox()->text(), QStringLiteral("The data of the pack \"Blightfall\" could not be read."));
        QVERIFY(!errorBox()->isModal());
        // Checked again because handling the unusable answer could have filled the pane or the box
        // anew.
        QCOMPARE(pane->toPlainText(), QString());
        QCOMPARE(versionBox(page)->count(), 0);
        QVERIFY(!NewInstanceFixture::okButton(*dialog)->isEnabled());
        QVERIFY(!dialog->takeTask());
        UiShots::save(page, QStringLiteral("TechnicPage-unreadable"));
        delete errorBox();
        // The pack read before is still there to go back to.
        select(page, "Tekkit");
        // Returning to the first pack must bring back its four builds and its description, so the
        // failure of the other pack leaves no lasting mark on the page.
        QTRY_COMPARE_WITH_TIMEOUT(versionBox(page)->count(), 4, 20000);
        QVERIFY(pane->toPlainText().contains("Industry"));
        QVERIFY(NewInstanceFixture::okButton(*dialog)->isEnabled());
    }

    // Choosing another pack forgets the chosen version and the task until the new one is known.
    void newSelectionClearsVersion()
    {
        server().route("/technic/modpack/blightfall", json(answer("api-modpack-blightfall.json"), 1000));
        auto dialog = makeDialog();
        TechnicPage* page = openListed(*dialog);
        QVERIFY(page);
        select(page, "Tekkit");
        QTRY_COMPARE_WITH_TIMEOUT(versionBox(page)->count(), 4, 20000);
        select(page, "Blightfall");
        // The answer is held back for 1000 ms, so the selection itself must empty the box and
        // disable the button. Otherwise the user could accept Tekkit's build while Blightfall is
        // selected.
        QCOMPARE(versionBox(page)->count(), 0);
        QVERIFY(!NewInstanceFixture::okButton(*dialog)->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(items(versionBox(page)), QStringList{"3.1"}, 20000);
        QVERIFY(NewInstanceFixture::okButton(*dialog)->isEnabled());
    }
};

QTEST_MAIN(TechnicPageTest)
#include "moc_DescriptionLinks.cpp"
#include "tst_TechnicPage.moc"
