/*
 * Runs the real new-instance dialog against a local HTTP server and checks the FTB page from the
 * outside, through its widgets, its list model and the task the dialog would hand out. Test
 * functions first register routes for the pack list and the pack documents, then build a dialog
 * and open the page, since opening is what starts the requests. Replies arrive through the event
 * loop, so loading is awaited with timeouts, while effects of selecting, sorting and filtering are
 * compared straight away. The server and services live in a fixture that is built afresh before a
 * test function and dropped after it, so routes and hit counts do not carry over.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>

#include "NewInstanceFixture.h"
#include "UiShots.h"
#include "ftb/FTBPackInstallTask.h"
#include "ftb/FtbListModel.h"
#include "pages/modplatform/ftb/FtbPage.h"
#include "widgets/ProjectDescriptionPage.h"

namespace {

// Used twice: as the path prefix of the served routes and, turned into a full URL in init(), as
// the base the page sends its requests to. The two must stay equal or the requests miss the
// routes.
const QString kBase = QStringLiteral("/api/v1/modpacks/public");

// Builds one entry of a pack's versions array. All entries share the same updated time, so the
// order the version box is checked for cannot come from that field.
QJsonObject version(int id, const QString& name)
{
    return QJsonObject{{"id", id},
                       {"name", name},
                       {"type", "Release"},
                       {"updated", 1700000000},
                       {"specs", QJsonObject{{"id", 1}, {"minimum", 4096}, {"recommended", 6144}}}};
}

}  // namespace

// The FTB page inside a real new-instance dialog, with the service served on 127.0.0.1.
class FtbPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<NewInstanceFixture> m_fixture;

    TestHttpServer& server() { return *m_fixture->server; }

    // Starts from a stored pack document and overwrites the fields the tests look at, so the rest
    // keeps the shape of a full reply. The name also goes into the markdown description. The first
    // art entry is treated as the square logo: it gets logoUrl, or is dropped when logoUrl is
    // empty.
    QJsonObject pack(int id, const QString& name, const QJsonArray& versions, int plays, const QString& logoUrl = {})
    {
        QJsonObject document = QJsonDocument::fromJson(TestUtil::readData(QStringLiteral("ftb/pack-99.json"))).object();
        document[QStringLiteral("id")] = id;
        document[QStringLiteral("name")] = name;
        document[QStringLiteral("plays")] = plays;
        document[QStringLiteral("description")] = QStringLiteral("# %1\n\nA **pack** for tests.").arg(name);
        document[QStringLiteral("versions")] = versions;
        QJsonArray art = document.value(QStringLiteral("art")).toArray();
        if (logoUrl.isEmpty()) {
            // Later entries stay, so the pack still has an art array, just without its logo entry.
            art.removeFirst();
        } else {
            // QJson values are copies: the changed object has to be put back into the array, and
            // the array back into the document, or the new URL would be lost.
            QJsonObject square = art.first().toObject();
            square[QStringLiteral("url")] = logoUrl;
            art[0] = square;
        }
        document[QStringLiteral("art")] = art;
        return document;
    }
    // Registers one route per pack plus the list route, which carries nothing but ids, such as
    // {"packs": [1, 2, 3]}. The page therefore needs one more request per pack to learn names and
    // plays. Registering a path again replaces its reply, which the tests for slow, stalled and
    // failing answers rely on. An empty argument serves an empty list.
    void serve(const QList<QJsonObject>& packs)
    {
        QJsonArray ids;
        for (const QJsonObject& document : packs) {
            ids.append(document.value("id"));
            server().route(kBase + QStringLiteral("/modpack/%1").arg(document.value("id").toInt()),
                           TestHttpServer::Response::ok(QJsonDocument(document).toJson(), "application/json"));
        }
        server().route(kBase + QStringLiteral("/modpack/all"),
                       TestHttpServer::Response::ok(QJsonDocument(QJsonObject{{"packs", ids}}).toJson(), "application/json"));
    }
    void serveThree()
    {
        // A plain red image, so that a test can recognise the logo by a single pixel.
        server().route(QStringLiteral("/logo.png"), TestHttpServer::Response::ok(TestImage::png(16, 16, Qt::red), "image/png"));
        // The plays 30, 500 and 100 make the order by plays (2, 3, 1) differ from the served order
        // (1, 2, 3) and from the order by name (3, 2, 1). SkyFactory alone has a logo and more
        // than one version.
        serve({pack(1, "Stoneblock", QJsonArray{version(11, "1.0.0")}, 30),
               pack(2, "SkyFactory", QJsonArray{version(21, "1.0"), version(22, "1.1"), version(23, "1.2")}, 500,
                    server().url(QStringLiteral("/logo.png")).toString()),
               pack(3, "Direwolf20", QJsonArray{version(31, "2.0")}, 100)});
    }

    std::unique_ptr<NewInstanceDialog> makeDialog()
    {
        return std::make_unique<NewInstanceDialog>(QString(), QString(), QMap<QString, QString>{}, nullptr, true);
    }
    // Selecting the page is what opens it and starts loading, so routes must be in place before
    // this call. The result is null if the container's page is not an FtbPage. Calling it again
    // after switching away opens the same page once more.
    static FtbPage* open(NewInstanceDialog& dialog)
    {
        auto* container = dialog.findChild<PageContainer*>();
        container->selectPage(QStringLiteral("ftb"));
        return dynamic_cast<FtbPage*>(container->getPage(QStringLiteral("ftb")));
    }
    // These look widgets up by object name, so renaming one in the page makes the lookup return
    // null here.
    static QTreeView* packView(QWidget* page) { return page->findChild<QTreeView*>(QStringLiteral("packView")); }
    static QComboBox* versionBox(QWidget* page) { return page->findChild<QComboBox*>(QStringLiteral("versionSelectionBox")); }
    static QLineEdit* searchEdit(QWidget* page) { return page->findChild<QLineEdit*>(QStringLiteral("searchEdit")); }
    // Reads the model attached to the view, so the names come back with the current search and
    // sort applied. The page's listModel() is asked separately for the loading state.
    static QStringList shown(QWidget* page)
    {
        QStringList result;
        QAbstractItemModel* model = packView(page)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            result.append(model->index(row, 0).data().toString());
        return result;
    }
    static QStringList items(QComboBox* box)
    {
        QStringList result;
        for (int i = 0; i < box->count(); ++i)
            result.append(box->itemText(i));
        return result;
    }
    // Makes the named pack both current and selected, as a click would. The name must match in
    // full, and the pack must be in the list at that moment: one that is filtered out or not
    // loaded yet fails the check.
    static void select(QWidget* page, const QString& name)
    {
        QTreeView* view = packView(page);
        // The search starts at row 0 and does not wrap, which covers all rows; it stops at the
        // first hit.
        const QModelIndexList found = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        view->selectionModel()->setCurrentIndex(found.first(), QItemSelectionModel::ClearAndSelect);
    }
    // The suggested install's pack and version, taken from the dialog; empty without one.
    static QString suggested(NewInstanceDialog& dialog)
    {
        // The caller owns the task that is handed out, so it is held here and destroyed on return
        // without being run.
        std::unique_ptr<InstanceTask> task(dialog.takeTask());
        auto* install = dynamic_cast<FTB::PackInstallTask*>(task.get());
        return install ? install->pack().name + QLatin1Char(' ') + install->versionName() : QString();
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init() and cleanup() around each test function and each data row. The
        // dialogs are locals of the test functions, so they are gone before cleanup() destroys the
        // server they talk to.
        m_fixture = std::make_unique<NewInstanceFixture>();
        QVERIFY(m_fixture->listening);
        // Has to happen before a dialog is made and the page opened, so that requests go to the
        // local server.
        m_fixture->services->ftbBase = server().url(kBase).toString();
    }
    void cleanup() { m_fixture.reset(); }

    void identity()
    {
        serve({});
        auto dialog = makeDialog();
        auto* page = open(*dialog);
        QVERIFY(page);
        const BasePage* base = page;
        QCOMPARE(base->id(), QStringLiteral("ftb"));
        QCOMPARE(base->displayName(), QStringLiteral("FTB"));
        QCOMPARE(base->helpPage(), QStringLiteral("FTB-platform"));
        QCOMPARE(page->findChild<QComboBox*>(QStringLiteral("sortByBox"))->currentText(), QStringLiteral("Sort by Plays"));
        // Plays is the last entry but the preselected one, so the default does not simply follow
        // from the box's first item.
        QCOMPARE(items(page->findChild<QComboBox*>(QStringLiteral("sortByBox"))),
                 (QStringList{"Sort by Installs", "Sort by Name", "Sort by Plays"}));
        // Opening for the first time, before any selection, suggests nothing.
        QCOMPARE(suggested(*dialog), QString());
    }

    // Packs show most played first; choosing one fills the versions last to first and suggests
    // the last listed version, another choice suggests that one.
    void selectingSuggestsTheLastVersion()
    {
        serveThree();
        auto dialog = makeDialog();
        auto* page = open(*dialog);
        QTRY_COMPARE_WITH_TIMEOUT(shown(page).size(), 3, 20000);
        QCOMPARE(shown(page), (QStringList{"SkyFactory", "Direwolf20", "Stoneblock"}));
        select(page, QStringLiteral("SkyFactory"));
        // No wait here: the versions come with the pack document, so the box must be filled by the
        // time select() returns. The served order 1.0, 1.1, 1.2 is turned round.
        QCOMPARE(items(versionBox(page)), (QStringList{"1.2", "1.1", "1.0"}));
        // The description reads "A **pack** for tests.", and the last word stands outside the bold
        // markup, so it is found whole in the rendered HTML.
        QVERIFY(page->findChild<ProjectDescriptionPage*>()->toHtml().contains(QStringLiteral("tests.")));
        QCOMPARE(suggested(*dialog), QStringLiteral("SkyFactory 1.2"));

        // Index 2 is the oldest entry, 1.0, because the box lists the last version first.
        versionBox(page)->setCurrentIndex(2);
        QCOMPARE(suggested(*dialog), QStringLiteral("SkyFactory 1.0"));
        QCOMPARE(dialog->suggestedName(), QStringLiteral("SkyFactory"));

        select(page, QStringLiteral("Stoneblock"));
        QCOMPARE(items(versionBox(page)), QStringList{"1.0.0"});
        QCOMPARE(suggested(*dialog), QStringLiteral("Stoneblock 1.0.0"));

        // The sort box reorders the list.
        page->findChild<QComboBox*>(QStringLiteral("sortByBox"))->setCurrentText(QStringLiteral("Sort by Name"));
        QCOMPARE(shown(page), (QStringList{"Direwolf20", "SkyFactory", "Stoneblock"}));
    }

    // The logo becomes the instance icon once it has been loaded; before that the icon stays.
    void suggestsTheLoadedLogo()
    {
        serveThree();
        auto dialog = makeDialog();
        dialog->resize(900, 700);
        dialog->show();
        // The logo is requested by painting, so without an exposed window the hit count awaited
        // below would stay at 0.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto* page = open(*dialog);
        QTRY_COMPARE_WITH_TIMEOUT(shown(page).size(), 3, 20000);
        auto* iconButton = dialog->findChild<QToolButton*>(QStringLiteral("iconButton"));
        QVERIFY(iconButton);
        // Samples the centre of the icon the dialog shows. The position is taken from the image's
        // real size, since a scaled display can return more than 16 by 16 pixels. A missing icon
        // counts as not red.
        const auto isRed = [iconButton] {
            const QImage image = iconButton->icon().pixmap(16, 16).toImage();
            return !image.isNull() && image.pixelColor(image.width() / 2, image.height() / 2) == QColor(Qt::red);
        };
        // The list's painting asked for the logo.
        QTRY_COMPARE_WITH_TIMEOUT(server().hits(QStringLiteral("/logo.png")), 1, 10000);
        // Stoneblock has no logo, so choosing it must leave the icon alone even though
        // SkyFactory's logo has been requested.
        select(page, QStringLiteral("Stoneblock"));
        QVERIFY(!isRed());
        // This asks the page's own list model, where index 1 is the second pack in the served
        // order, SkyFactory. In the view, sorted by plays, that pack is in row 0.
        QTRY_VERIFY_WITH_TIMEOUT(!page->listModel()->index(1).data(Qt::DecorationRole).value<QIcon>().isNull(), 10000);
        QTest::qWait(100);
        select(page, QStringLiteral("SkyFactory"));
        QVERIFY(isRed());
        UiShots::save(dialog.get(), QStringLiteral("FtbPage"));
        // A pack without a square logo leaves the icon as the dialog had it.
        select(page, QStringLiteral("Direwolf20"));
        // Still a single request: painting and selecting again did not fetch the logo a second
        // time.
        QCOMPARE(server().hits(QStringLiteral("/logo.png")), 1);
    }

    // Spaces around the term do not count; Return filters and does not accept the dialog; a term
    // carried over from another page filters at once.
    void searching()
    {
        serveThree();
        auto dialog = makeDialog();
        // Watches the dialog's finishing signal from the start, so that an accept caused by the
        // Return key below would be counted.
        QSignalSpy accepted(dialog.get(), &NewInstanceDialog::embeddedFinished);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto* page = open(*dialog);
        QTRY_COMPARE_WITH_TIMEOUT(shown(page).size(), 3, 20000);
        select(page, QStringLiteral("Stoneblock"));
        // Surrounding spaces and the lower-case s must not matter. Stoneblock passes the filter,
        // so its selection and the held suggestion survive for the Return check.
        QTest::keyClicks(searchEdit(page), QStringLiteral("  stone "));
        QCOMPARE(shown(page), QStringList{"Stoneblock"});
        // With a suggestion held, Return would accept the dialog if it went on.
        QTest::keyClick(searchEdit(page), Qt::Key_Return);
        QCOMPARE(accepted.size(), 0);
        QCOMPARE(suggested(*dialog), QStringLiteral("Stoneblock 1.0.0"));

        searchEdit(page)->clear();
        QTest::keyClicks(searchEdit(page), QStringLiteral(" SKY"));
        QCOMPARE(shown(page), QStringList{"SkyFactory"});

        // Matches in the middle of Direwolf20, so the term may stand anywhere in a name, and no
        // Return key is needed for it to take effect.
        page->setSearchTerm(QStringLiteral("wolf"));
        QCOMPARE(page->getSerachTerm(), QStringLiteral("wolf"));
        QCOMPARE(shown(page), QStringList{"Direwolf20"});
    }

    // Packs arrive several at once and overtake each other: each is shown in its place by plays as
    // it comes, and a search typed while they come holds for the whole list once it is in.
    void searchAndOrderHoldOnceTheListIsWhole()
    {
        constexpr int kPacks = 40;
        QList<QJsonObject> packs;
        QStringList byPlays;
        QStringList betasByPlays;
        for (int i = 0; i < kPacks; ++i) {
            // Plays in no order of the list: 17 and 40 are coprime.
            const int plays = 1000 + ((i * 17) % kPacks) * 10;
            const QString name = QStringLiteral("%1 %2").arg(i % 2 ? QStringLiteral("Beta") : QStringLiteral("Alpha")).arg(i);
            packs.append(pack(i + 1, name, QJsonArray{version(100 + i, "1.0")}, plays));
        }
        serve(packs);
        // Replaces the immediate replies from serve() with delayed ones of 20, 50, 80, 110 or 140
        // ms, so later packs can overtake earlier ones. This must come before the sort below,
        // while packs.at(i) is still the pack with id i + 1.
        for (int i = 0; i < kPacks; ++i) {
            TestHttpServer::Response answer = TestHttpServer::Response::ok(QJsonDocument(packs.at(i)).toJson(), "application/json");
            answer.delayMs = 20 + (i % 5) * 30;
            server().route(kBase + QStringLiteral("/modpack/%1").arg(i + 1), answer);
        }
        // Builds the expected order independently of the page. Odd numbers are Beta, so byPlays
        // starts with "Beta 7" (1390) and "Alpha 14" (1380) and ends with "Alpha 0" (1000).
        std::sort(packs.begin(), packs.end(),
                  [](const QJsonObject& a, const QJsonObject& b) { return a["plays"].toInt() > b["plays"].toInt(); });
        for (const QJsonObject& document : packs) {
            byPlays.append(document["name"].toString());
            if (byPlays.last().startsWith(QStringLiteral("Beta")))
                betasByPlays.append(byPlays.last());
        }

        auto dialog = makeDialog();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto* page = open(*dialog);
        QTRY_VERIFY_WITH_TIMEOUT(!shown(page).isEmpty(), 20000);
        // Guards the point of the test: if the whole list were already in, the partial order and
        // the search typed during loading would not be exercised.
        QVERIFY(page->listModel()->isLoading());
        // Part of the list, in the order of the whole.
        const QStringList part = shown(page);
        // Which packs have arrived is not predictable, so the expectation is the full order with
        // the absent names removed. A pack appended on arrival instead of sorted in would make the
        // two lists differ.
        QStringList partInOrder = byPlays;
        partInOrder.removeIf([&](const QString& name) { return !part.contains(name); });
        QCOMPARE(part, partInOrder);

        // Typed while packs are still coming, so the filter must also apply to those added
        // afterwards.
        QTest::keyClicks(searchEdit(page), QStringLiteral("beta"));
        QTRY_VERIFY_WITH_TIMEOUT(!page->listModel()->isLoading(), 20000);
        QVERIFY(!page->listModel()->hasFailed());
        QCOMPARE(shown(page), betasByPlays);
        // Clearing the term must bring back all 40 packs, which shows that the search hid the
        // Alpha packs rather than discarding them.
        searchEdit(page)->clear();
        QCOMPARE(shown(page), byPlays);
    }

    // Closing the page while packs still load stops the loading; opening it again loads the list
    // from the start.
    void closingWhileLoadingReloads()
    {
        serveThree();
        TestHttpServer::Response stalled = TestHttpServer::Response::ok("{");
        // Holds back the reply for pack 2, so the list stays incomplete and loading is still under
        // way when the page is closed.
        stalled.stallAfter = 0;
        server().route(kBase + QStringLiteral("/modpack/2"), stalled);
        auto dialog = makeDialog();
        auto* page = open(*dialog);
        // Waits until the request that will stall has reached the server, so that closing the page
        // has something to abort.
        QTRY_COMPARE_WITH_TIMEOUT(server().hits(kBase + QStringLiteral("/modpack/2")), 1, 20000);
        // The packs after the first come together: the third is shown in its place while the second stalls.
        QTRY_COMPARE_WITH_TIMEOUT(shown(page), (QStringList{"Direwolf20", "Stoneblock"}), 20000);
        // Leaving for another page closes this one. The abort is checked without a wait, so it
        // must have happened by the time selectPage() returns.
        dialog->findChild<PageContainer*>()->selectPage(QStringLiteral("vanilla"));
        QVERIFY(page->listModel()->wasAborted());
        // Replaces the stalled route before reopening; otherwise the second load would hang on
        // pack 2 as well.
        serveThree();
        open(*dialog);
        QTRY_COMPARE_WITH_TIMEOUT(shown(page).size(), 3, 20000);
        // One list request per opening: the second load began with the ids again instead of
        // carrying on with the packs that were missing.
        QCOMPARE(server().hits(kBase + QStringLiteral("/modpack/all")), 2);
    }

    // A list the server would not give is told on the page with the reason, and loaded again when
    // the user asks or opens the page again.
    void failedListIsToldAndLoadedAgain_data()
    {
        // The two rows run the same test and differ in how the second load is started: by the
        // retry button or by leaving the page and coming back.
        QTest::addColumn<bool>("reopen");
        QTest::newRow("Try again") << false;
        QTest::newRow("page opened again") << true;
    }
    void failedListIsToldAndLoadedAgain()
    {
        QFETCH(bool, reopen);
        serveThree();
        const QString path = kBase + QStringLiteral("/modpack/all");
        const QByteArray ids = QJsonDocument(QJsonObject{{"packs", QJsonArray{1, 2, 3}}}).toJson();
        // Every try of the first request fails.
        auto failing = std::make_shared<bool>(true);
        // The route's handler outlives this function's locals, because the server is destroyed in
        // cleanup(). It therefore shares ownership of the flag and holds its own copy of the ids.
        // A flag rather than a count lets any number of tries fail until the test switches it.
        server().route(path, [ids, failing](const TestHttpServer::Request&) {
            return *failing ? TestHttpServer::Response::withStatus(503) : TestHttpServer::Response::ok(ids, "application/json");
        });
        auto dialog = makeDialog();
        auto* page = open(*dialog);
        auto* notice = page->findChild<QWidget*>("listFailureNotice");
        QVERIFY(notice);
        // The dialog is not shown in this test, so isVisible() would be false throughout.
        // isVisibleTo() tells whether the notice would be seen if the page were.
        QTRY_VERIFY_WITH_TIMEOUT(notice->isVisibleTo(page), 10000);
        const QString told = page->findChild<QLabel*>("listFailureLabel")->text();
        // "Service Unavailable" is the standard reason phrase of status 503, so the text must
        // carry the server's reason and not just a general message.
        QVERIFY2(told.contains(QStringLiteral("could not be loaded")) && told.contains(QStringLiteral("Service Unavailable")),
                 qPrintable(told));
        QCOMPARE(shown(page), QStringList{});
        // Read before the server recovers. The count may include several tries of one load, so the
        // final check compares with it instead of a fixed number.
        const int tries = server().hits(path);
        *failing = false;

        if (reopen) {
            dialog->findChild<PageContainer*>()->selectPage(QStringLiteral("vanilla"));
            open(*dialog);
        } else {
            page->findChild<QPushButton*>("listRetryButton")->click();
        }
        QTRY_COMPARE_WITH_TIMEOUT(shown(page).size(), 3, 20000);
        QVERIFY(!notice->isVisibleTo(page));
        // Exactly one more request: the new load succeeded at its first try and was started once.
        QCOMPARE(server().hits(path), tries + 1);
    }

    void retranslates()
    {
        serve({});
        auto dialog = makeDialog();
        auto* page = open(*dialog);
        // The texts are blanked first, so the comparisons can pass only if retranslate() sets them
        // again. The expected strings are the English source texts.
        page->findChild<QLabel*>(QStringLiteral("label"))->setText(QString());
        searchEdit(page)->setPlaceholderText(QString());
        page->retranslate();
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("label"))->text(), QStringLiteral("Version selected:"));
        QCOMPARE(searchEdit(page)->placeholderText(), QStringLiteral("Search and filter..."));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included below,
// after the class.
QTEST_MAIN(FtbPageTest)
#include "tst_FtbPage.moc"
