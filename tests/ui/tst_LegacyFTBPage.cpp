/*
 * Drives the LegacyFTB page inside a NewInstanceDialog against a local HTTP server and checks what
 * the user would see, from pack lists and descriptions to the finished instance. init() builds a
 * new fixture before a test runs and registers the default routes; a test that needs other replies
 * or stored codes sets them up before it opens the page, because opening starts the downloads.
 * Replies arrive through the event loop, so results are awaited with the QTRY macros.
 * DialogAnswers replies to modal dialogs, so an answer has to be queued before the click or
 * download that brings the dialog up.
 */
#include <QComboBox>
#include <QInputDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>

#include "DescriptionLinks.h"
#include "DialogAnswers.h"
#include "NewInstanceFixture.h"
#include "TestArchive.h"
#include "TestImage.h"
#include "UiShots.h"
#include "legacy_ftb/ListModel.h"
#include "legacy_ftb/PackInstallTask.h"
#include "pages/modplatform/legacy_ftb/Page.h"

namespace {

// The name is taken relative to the legacy_ftb folder of the test data, so "team.xml" would mean
// "legacy_ftb/team.xml".
QByteArray data(const QString& name)
{
    return TestUtil::readData(QStringLiteral("legacy_ftb/") + name);
}

// Makes an answer that types the text into an input dialog and accepts it. An empty text is
// accepted too, which differs from cancelling.
DialogAnswers::Answer inputText(const QString& text)
{
    // The text is captured by value: the answer runs later, when the dialog opens, and by then the
    // argument may be gone.
    return [text](QDialog* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        // A dialog of another kind is rejected, so an unexpected question does not pass as a typed
        // code.
        if (!input)
            return int(QDialog::Rejected);
        input->setTextValue(text);
        return int(QDialog::Accepted);
    };
}

}  // namespace

// The legacy FTB page in a real new-instance dialog, its lists served on 127.0.0.1.
class LegacyFTBPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<NewInstanceFixture> m_fixture;

    // Usable only between init() and cleanup(), as the fixture pointer is null outside that span.
    TestHttpServer& server() { return *m_fixture->server; }

    // The caller owns the dialog and so decides by scope when it and its page are destroyed. Tests
    // that read the codes file afterwards depend on that moment.
    std::unique_ptr<NewInstanceDialog> makeDialog()
    {
        return std::make_unique<NewInstanceDialog>(QString(), QString(), QMap<QString, QString>{}, nullptr, true);
    }
    // Selecting the page opens it and thereby starts its downloads, so routes and codes must be in
    // place first. The result is null if the page registered under this id has another class. The
    // pointer is borrowed and ends with the dialog.
    static LegacyFTB::Page* open(NewInstanceDialog& dialog)
    {
        auto* container = dialog.findChild<PageContainer*>();
        container->selectPage(QStringLiteral("legacy_ftb"));
        return dynamic_cast<LegacyFTB::Page*>(container->getPage(QStringLiteral("legacy_ftb")));
    }
    // The lookups go by object name, which has to match the name the page gives its widget;
    // renaming one there means changing it here.
    static QTreeView* list(QWidget* page, const char* name) { return page->findChild<QTreeView*>(QString::fromLatin1(name)); }
    static QComboBox* versionBox(QWidget* page) { return page->findChild<QComboBox*>(QStringLiteral("versionSelectionBox")); }
    static QTabWidget* tabs(QWidget* page) { return page->findChild<QTabWidget*>(QStringLiteral("tabWidget")); }
    static QLineEdit* searchEdit(QWidget* page) { return page->findChild<QLineEdit*>(QStringLiteral("searchEdit")); }
    // Reads the model the view shows, not the source behind it, so the names come filtered and in
    // screen order. With the search "lite" the private list yields just "Team Pack Lite".
    static QStringList rows(QTreeView* view)
    {
        QStringList result;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            result.append(view->model()->index(row, 0).data().toString());
        return result;
    }
    // An entry with empty text is kept, so a box holding one blank version gives a list of one
    // empty string, while a cleared box gives an empty list.
    static QStringList items(QComboBox* box)
    {
        QStringList result;
        for (int i = 0; i < box->count(); ++i)
            result.append(box->itemText(i));
        return result;
    }
    // Makes the first row with this name current, which the page takes as the user's choice. Rows
    // hidden by the search cannot be found, since the view's model leaves them out.
    static void select(QTreeView* view, const QString& name)
    {
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            if (index.data().toString() == name) {
                view->setCurrentIndex(index);
                return;
            }
        }
        // QFAIL marks the test as failed but returns from this helper only; the calling test goes
        // on to its next statement.
        QFAIL(qPrintable("no row " + name));
    }
    // The task the dialog holds now, as the pack and version it installs; the dialog keeps it.
    static QString suggestion(NewInstanceDialog& dialog)
    {
        // takeTask() hands over ownership, so the unique_ptr keeps the task from leaking until it
        // is given back.
        std::unique_ptr<InstanceTask> task(dialog.takeTask());
        // The cast gives null both when there is no task and when the task is of another kind;
        // either way the result is an empty string. Otherwise name and version are joined by a
        // space, as in "Direwolf20 1.0.3".
        auto* legacy = dynamic_cast<LegacyFTB::PackInstallTask*>(task.get());
        const QString result = legacy ? legacy->pack().name + " " + legacy->selectedVersion() : QString();
        // Taking the task emptied the dialog. Without this step a later check or a click on OK
        // would find nothing to install; release() passes the ownership back.
        if (task)
            dialog.setSuggestedPack(dialog.suggestedName(), task.release());
        return result;
    }

    // Call it before makeDialog(), so that the codes are there when the page loads them. The
    // format is one code per line.
    void writeCodes(const QByteArray& codes) { TestUtil::writeFile(m_fixture->dir.filePath("private_packs.txt"), codes); }
    QStringList savedCodes() const
    {
        // Blank lines are skipped and the codes sorted, so a check does not depend on their order
        // in the file: "team", "gone", a blank line and "kept" come back as gone, kept, team.
        QStringList codes =
            QString::fromUtf8(TestUtil::readFile(m_fixture->dir.filePath("private_packs.txt"), {})).split('\n', Qt::SkipEmptyParts);
        codes.sort();
        return codes;
    }

private Q_SLOTS:
    // Runs before each test function, and again for each data row, so request counts, stored codes
    // and settings do not carry over.
    void init()
    {
        m_fixture = std::make_unique<NewInstanceFixture>();
        // The base address below comes from the listening server. If this fails, the test function
        // is not run.
        QVERIFY(m_fixture->listening);
        // The base ends in a slash and the lists lie below it, so the public list is asked for as
        // "/ftb/static/modpacks.xml", the path routed below.
        m_fixture->services->legacyFtbBase = server().url("/ftb/").toString();
        // With no manual retries allowed, a list that fails is expected to bring up a single
        // dialog, which failedListsAreShown() counts.
        m_fixture->services->set("NumberOfManualRetries", 0);
        server().route("/ftb/static/modpacks.xml", TestHttpServer::Response::ok(data("modpacks.xml"), "application/xml"));
        server().route("/ftb/static/thirdparty.xml", TestHttpServer::Response::ok(data("thirdparty.xml"), "application/xml"));
        // A private code is fetched as a list of its own name, so this route makes "team" a living
        // code. It holds two packs.
        server().route("/ftb/static/team.xml", TestHttpServer::Response::ok(data("private.xml"), "application/xml"));
        // Catches what the exact routes do not: logos get a small blue picture, anything else a
        // 404. That 404 is what makes codes such as "gone" and "kept" dead. The exact routes have
        // to win over this prefix even though they are registered earlier.
        server().routePrefix("/ftb/static/", [](const TestHttpServer::Request& request) {
            if (request.path.endsWith(".png"))
                return TestHttpServer::Response::ok(TestImage::png(8, 8, Qt::blue), "image/png");
            return TestHttpServer::Response::withStatus(404);
        });
    }
    // The dialogs are locals of the tests and are gone by now, so no page outlives the server it
    // talks to.
    void cleanup() { m_fixture.reset(); }

    // A list that could not be loaded is told, and asked for again when the page is opened again.
    void failedListIsLoadedAgainWhenOpenedAgain()
    {
        // The flag is shared with the route by a counted pointer: the test can switch the reply
        // later, and the handler, which lives in the server until cleanup(), never refers to a
        // dead local.
        auto failing = std::make_shared<bool>(true);
        const QByteArray packs = data("modpacks.xml");
        // Takes the place of the route set in init(). The flag is read at each request, so
        // clearing it turns the 503 into the real list without a new route.
        server().route("/ftb/static/modpacks.xml", [failing, packs](const TestHttpServer::Request&) {
            return *failing ? TestHttpServer::Response::withStatus(503) : TestHttpServer::Response::ok(packs, "application/xml");
        });
        // Has to exist before the page opens, as the error dialog comes up while the test waits.
        // No answer is queued here; the dialog is still recorded in seen().
        DialogAnswers answers;
        auto dialog = makeDialog();
        LegacyFTB::Page* page = open(*dialog);
        QTRY_VERIFY_WITH_TIMEOUT(!answers.seen().isEmpty(), 10000);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Error"));
        QCOMPARE(list(page, "publicPackList")->model()->rowCount(), 0);

        *failing = false;
        auto* container = dialog->findChild<PageContainer*>();
        // The page counts as opened again only after another one was shown, hence the detour over
        // "vanilla".
        container->selectPage(QStringLiteral("vanilla"));
        container->selectPage(QStringLiteral("legacy_ftb"));
        QTRY_COMPARE_WITH_TIMEOUT(list(page, "publicPackList")->model()->rowCount(), 3, 10000);
        // A list that came is not asked for again.
        const int requests = int(server().requestsTo("/ftb/static/modpacks.xml").size());
        // The count was taken after the rows had arrived, so a further request can only come from
        // this second reopening.
        container->selectPage(QStringLiteral("vanilla"));
        container->selectPage(QStringLiteral("legacy_ftb"));
        // Keeps the event loop running for a moment, so that a needless request has time to reach
        // the server before the count is compared.
        QTest::qWait(100);
        QCOMPARE(server().requestsTo("/ftb/static/modpacks.xml").size(), requests);
    }

    void identity()
    {
        auto dialog = makeDialog();
        LegacyFTB::Page* page = open(*dialog);
        // open() returns null for a page of the wrong class, so this must hold before the page is
        // used.
        QVERIFY(page);
        QCOMPARE(page->displayName(), QStringLiteral("FTB Legacy"));
        QCOMPARE(page->helpPage(), QStringLiteral("FTB-legacy"));
        QVERIFY(page->qt_metacast("ModpackProviderBasePage") || dynamic_cast<ModpackProviderBasePage*>(page));
        // The other tests switch tabs by number and rely on this order: 0 public, 1 third party, 2
        // private.
        QCOMPARE(tabs(page)->tabText(0), QStringLiteral("Public"));
        QCOMPARE(tabs(page)->tabText(1), QStringLiteral("3rd Party"));
        QCOMPARE(tabs(page)->tabText(2), QStringLiteral("Private"));
    }

    // Opening fetches both lists and every stored code once; a code whose list is missing may be
    // forgotten, and the codes file follows when the page goes.
    void opensAndForgetsDeadCodes()
    {
        // Of these codes only "team" has a list; "gone" and "kept" run into the 404. The blank
        // line must not count as a code.
        writeCodes("team\ngone\n\nkept");
        {
            // Declared before the dialog and therefore destroyed after it, so answers stay
            // available for as long as the page lives.
            DialogAnswers answers;
            // Two identical answers are queued, one for each dead code. Which code is asked about
            // first depends on the order the replies arrive in, so each answer decides by the text
            // of its box.
            answers.queue([](QDialog* dialog) {
                auto* box = qobject_cast<QMessageBox*>(dialog);
                // Answer Yes only for "gone"; the other dead code is kept.
                const bool gone = box && box->text().contains("code gone.");
                box->button(gone ? QMessageBox::Yes : QMessageBox::No)->click();
                return box->result();
            });
            answers.queue([](QDialog* dialog) {
                auto* box = qobject_cast<QMessageBox*>(dialog);
                const bool gone = box && box->text().contains("code gone.");
                box->button(gone ? QMessageBox::Yes : QMessageBox::No)->click();
                return box->result();
            });
            auto dialog = makeDialog();
            LegacyFTB::Page* page = open(*dialog);
            QTRY_COMPARE_WITH_TIMEOUT(rows(list(page, "publicPackList")).size(), 3, 10000);
            QTRY_COMPARE_WITH_TIMEOUT(rows(list(page, "thirdPartyPackList")), QStringList{"Crash Landing"}, 10000);
            // Both rows come from "team"; the dead codes add none.
            QTRY_COMPARE_WITH_TIMEOUT(list(page, "privatePackList")->model()->rowCount(), 2, 10000);
            // No answers left means both questions were asked and answered, so seen() can be
            // examined now.
            QTRY_COMPARE_WITH_TIMEOUT(answers.pending(), 0, 10000);
            QCOMPARE(answers.seen().size(), 2);
            QCOMPARE(answers.seen().first().title, QStringLiteral("FTB private packs"));
            QVERIFY(answers.seen().first().text.endsWith("\nShould it be removed now?"));
            // Sorted by game version, newest first.
            QCOMPARE(rows(list(page, "publicPackList")), (QStringList{"Direwolf20", "Vanilla Plus", "Nested"}));

            // Opening again fetches nothing more.
            const int requests = int(server().requestsTo("/ftb/static/modpacks.xml").size());
            auto* container = dialog->findChild<PageContainer*>();
            container->selectPage(QStringLiteral("vanilla"));
            container->selectPage(QStringLiteral("legacy_ftb"));
            QTest::qWait(100);
            QCOMPARE(server().requestsTo("/ftb/static/modpacks.xml").size(), requests);
            // The first opening made one request, and the comparison above showed that the second
            // added none.
            QCOMPARE(requests, 1);
            // "gone" is already forgotten by the page but still in the file, because the dialog is
            // open. After the block ends and the page is destroyed, the same call no longer
            // returns it.
            QCOMPARE(savedCodes(), (QStringList{"gone", "kept", "team"}));
            UiShots::save(dialog.get(), QStringLiteral("LegacyFTBPage"));
        }
        QCOMPARE(savedCodes(), (QStringList{"kept", "team"}));
    }

    // Choosing a pack offers its versions and suggests the first; another version a new task;
    // a broken pack nothing.
    void suggestsThePackAndVersion()
    {
        auto dialog = makeDialog();
        LegacyFTB::Page* page = open(*dialog);
        QTreeView* publicList = list(page, "publicPackList");
        QTRY_COMPARE_WITH_TIMEOUT(publicList->model()->rowCount(), 3, 10000);

        // The default choice is the first entry of the version box, so the suggestion reads 1.0.3
        // without the box being touched.
        select(publicList, "Direwolf20");
        QCOMPARE(items(versionBox(page)), (QStringList{"1.0.3", "1.0.2", "1.0.1"}));
        QCOMPARE(suggestion(*dialog), QStringLiteral("Direwolf20 1.0.3"));
        QCOMPARE(dialog->suggestedName(), QStringLiteral("Direwolf20"));
        QVERIFY(page->findChild<QTextBrowser*>("publicPackDescription")->toHtml().contains("Thermal Expansion"));

        // Changing the version replaces the task held by the dialog, while the pack chosen in the
        // list stays the same.
        versionBox(page)->setCurrentText("1.0.1");
        QCOMPARE(suggestion(*dialog), QStringLiteral("Direwolf20 1.0.1"));

        select(publicList, "Nested");
        // This pack gives one entry with empty text, unlike the box with no entries after a tab
        // switch. With no usable version, no task may be left over from the pack chosen before.
        QCOMPARE(items(versionBox(page)), QStringList{""});
        QCOMPARE(dialog->takeTask(), nullptr);
        QVERIFY(page->findChild<QTextBrowser*>("publicPackDescription")->toPlainText().startsWith("Pack by X"));

        // Switching tabs clears the choice.
        select(publicList, "Vanilla Plus");
        // suggestion() puts the task back, so the null after the tab switch shows that the switch
        // itself dropped it.
        QCOMPARE(suggestion(*dialog), QStringLiteral("Vanilla Plus 2.0"));
        tabs(page)->setCurrentIndex(1);
        QCOMPARE(dialog->takeTask(), nullptr);
        QCOMPARE(versionBox(page)->count(), 0);
    }

    // The description is the list's HTML: its links reach the desktop only when they are web links,
    // and none is followed inside the pane (a relative one would read the data folder).
    void descriptionLinksGoOnlyToTheWeb()
    {
        // The HTML is put into an XML attribute, so it is escaped once; parsing the list turns it
        // back into the HTML that the pane receives.
        const QString description = DescriptionLinks::html.toHtmlEscaped();
        server().route("/ftb/static/modpacks.xml",
                       TestHttpServer::Response::ok("<modpacks><modpack name=\"Linked\" author=\"A\" version=\"1.0\" logo=\"l.png\" "
                                                    "url=\"L.zip\" dir=\"Linked\" mcVersion=\"1.7.10\" mods=\"\" description=\"" +
                                                        description.toUtf8() + "\" /></modpacks>",
                                                    "application/xml"));
        // Prepares the data folder, so that a relative link, if followed, would have something to
        // show in the pane: the secret looked for after the clicks.
        QVERIFY(DescriptionLinks::writeAccounts(m_fixture->dir.path()));
        auto dialog = makeDialog();
        LegacyFTB::Page* page = open(*dialog);
        QTreeView* publicList = list(page, "publicPackList");
        QTRY_COMPARE_WITH_TIMEOUT(publicList->model()->rowCount(), 1, 10000);
        select(publicList, "Linked");
        auto* pane = page->findChild<QTextBrowser*>("publicPackDescription");
        QVERIFY(pane->toPlainText().contains("network share"));
        // Has to be in place before the links are clicked, as it collects the ones handed to the
        // desktop.
        DescriptionLinks::Recorder recorder;
        DescriptionLinks::clickAll(pane);
        QCOMPARE(recorder.opened, DescriptionLinks::expected());
        QVERIFY(!pane->toPlainText().contains(DescriptionLinks::secret));
        // Following a link inside the pane would replace its document, so the old text still being
        // there shows that the pane stayed where it was.
        QVERIFY(pane->toPlainText().contains("network share"));
    }

    // The author, game version and mod names are plain text: their markup is shown as written.
    void plainFieldsShownAsWritten()
    {
        // Reading the XML decodes the entities once, so the page receives real angle brackets and
        // a real ampersand in these fields.
        server().route("/ftb/static/modpacks.xml",
                       TestHttpServer::Response::ok("<modpacks><modpack name=\"Marked\" author=\"&lt;i&gt;Ann&lt;/i&gt; &amp; Bo\" "
                                                    "version=\"1.0\" logo=\"l.png\" url=\"M.zip\" dir=\"Marked\" "
                                                    "mcVersion=\"1.7.10&lt;b&gt;\" mods=\"&lt;u&gt;Tools&lt;/u&gt;;Magic\" "
                                                    "description=\"Fine.\" /></modpacks>",
                                                    "application/xml"));
        auto dialog = makeDialog();
        LegacyFTB::Page* page = open(*dialog);
        QTreeView* publicList = list(page, "publicPackList");
        QTRY_COMPARE_WITH_TIMEOUT(publicList->model()->rowCount(), 1, 10000);
        select(publicList, "Marked");
        // Plain text is what remains after the pane has rendered its HTML. Tags taken as markup
        // would vanish here, so they appear only if the page escaped the fields.
        const QString shown = page->findChild<QTextBrowser*>("publicPackDescription")->toPlainText();
        QVERIFY2(shown.startsWith(QStringLiteral("Pack by <i>Ann</i> & Bo")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("Minecraft 1.7.10<b>")), qPrintable(shown));
        // The mods attribute separates names by a semicolon. The two names are looked for
        // separately, so the check does not fix how the page lists them.
        QVERIFY2(shown.contains(QStringLiteral("<u>Tools</u>")) && shown.contains(QStringLiteral("Magic")), qPrintable(shown));
    }

    // The search applies to the tab shown; sorting to all three.
    void searchesAndSorts()
    {
        writeCodes("team");
        auto dialog = makeDialog();
        LegacyFTB::Page* page = open(*dialog);
        // Both lists must be complete before the first search, because a filter would change the
        // row counts waited for.
        QTRY_COMPARE_WITH_TIMEOUT(list(page, "publicPackList")->model()->rowCount(), 3, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(list(page, "privatePackList")->model()->rowCount(), 2, 10000);

        // The blanks and the small letters are deliberate: matching ignores both and finds
        // Direwolf20, while the getter returns the term exactly as it was set.
        page->setSearchTerm("  dire ");
        QCOMPARE(page->getSerachTerm(), QStringLiteral("  dire "));
        QCOMPARE(rows(list(page, "publicPackList")), QStringList{"Direwolf20"});
        // Showing a tab applies the current term to its list. No team pack matches "dire", so the
        // private list becomes empty.
        tabs(page)->setCurrentIndex(2);
        QCOMPARE(rows(list(page, "privatePackList")), QStringList{});
        page->setSearchTerm("lite");
        QCOMPARE(rows(list(page, "privatePackList")), QStringList{"Team Pack Lite"});
        // The public list is not on show and keeps its earlier filter, "dire", although the term
        // is now "lite".
        QCOMPARE(rows(list(page, "publicPackList")), QStringList{"Direwolf20"});
        // Neither pack name contains this text, yet both rows show: they were loaded through the
        // code "team".
        page->setSearchTerm("#team");
        QCOMPARE(list(page, "privatePackList")->model()->rowCount(), 2);
        page->setSearchTerm("");

        page->findChild<QComboBox*>("sortByBox")->setCurrentText("Sort by Name");
        QCOMPARE(rows(list(page, "privatePackList")), (QStringList{"Team Pack", "Team Pack Lite"}));
        // Until now the public list was still filtered by "dire". Showing its tab applies the
        // emptied term, so all three packs return, in name order instead of by game version.
        tabs(page)->setCurrentIndex(0);
        QCOMPARE(rows(list(page, "publicPackList")), (QStringList{"Direwolf20", "Nested", "Vanilla Plus"}));
    }

    // Codes are added and removed as the user goes; removal asks first and takes the pack chosen
    // even in a filtered list.
    void addsAndRemovesCodes()
    {
        writeCodes("team");
        // The route is given with a plain space, the decoded form of the path. The raw request
        // target is checked further down and must carry it as %20.
        server().route(
            "/ftb/static/new code.xml",
            TestHttpServer::Response::ok("<modpacks><modpack name=\"Newcomer\" version=\"1\" mcVersion=\"1.7.10\"/></modpacks>"));
        {
            auto dialog = makeDialog();
            LegacyFTB::Page* page = open(*dialog);
            QTreeView* privateList = list(page, "privatePackList");
            QTRY_COMPARE_WITH_TIMEOUT(privateList->model()->rowCount(), 2, 10000);
            tabs(page)->setCurrentIndex(2);
            auto* add = page->findChild<QPushButton*>("addPackBtn");
            auto* remove = page->findChild<QPushButton*>("removePackBtn");

            DialogAnswers answers;
            // First the question is cancelled, then accepted with an empty text. Neither may lead
            // to a request, which for an empty code would go to "/ftb/static/.xml".
            answers.queue([](QDialog*) { return int(QDialog::Rejected); });
            add->click();
            answers.queue(inputText(""));
            add->click();
            QCOMPARE(server().requestsTo("/ftb/static/.xml").size(), 0);
            answers.queue(inputText("new code"));
            add->click();
            QTRY_COMPARE_WITH_TIMEOUT(privateList->model()->rowCount(), 3, 10000);
            QCOMPARE(server().requestsTo("/ftb/static/new code.xml").first().target, QByteArray("/ftb/static/new%20code.xml"));

            // The filter makes row numbers in the view differ from those in the source list: "Team
            // Pack Lite" is now the view's only row, at 0. Removal has to map the row back, or it
            // could take another pack.
            page->setSearchTerm("lite");
            QCOMPARE(rows(privateList), QStringList{"Team Pack Lite"});
            select(privateList, "Team Pack Lite");
            // Answering No must leave the list as it was. The same button is then pressed again
            // with Yes.
            answers.queueButton(QMessageBox::No);
            remove->click();
            QCOMPARE(answers.seen().last().text, QStringLiteral("Are you sure you want to remove pack Team Pack Lite?"));
            QCOMPARE(rows(privateList), QStringList{"Team Pack Lite"});
            answers.queueButton(QMessageBox::Yes);
            remove->click();
            QCOMPARE(rows(privateList), QStringList{});
            page->setSearchTerm("");
            // With the filter lifted, "Team Pack" is still there: only the chosen pack left the
            // list.
            QCOMPARE(rows(privateList), (QStringList{"Newcomer", "Team Pack"}));
            QCOMPARE(dialog->takeTask(), nullptr);
        }
        // Read after the block, when the page is gone. Removing one of the two packs of "team"
        // drops the code as a whole, so only the newly added code is left.
        QCOMPARE(savedCodes(), QStringList{"new code"});
    }

    // The list may change while the question is open (a pack's data arriving): the pack the user
    // was asked about is the one removed.
    void removalTakesThePackAskedAbout()
    {
        writeCodes("team");
        auto dialog = makeDialog();
        LegacyFTB::Page* page = open(*dialog);
        QTreeView* privateList = list(page, "privatePackList");
        QTRY_COMPARE_WITH_TIMEOUT(privateList->model()->rowCount(), 2, 10000);
        tabs(page)->setCurrentIndex(2);
        // The view shows a sorting proxy; the test needs the source model behind it to change the
        // packs themselves.
        auto* packs = qobject_cast<LegacyFTB::ListModel*>(qobject_cast<QSortFilterProxyModel*>(privateList->model())->sourceModel());
        QVERIFY(packs);
        select(privateList, "Team Pack Lite");
        DialogAnswers answers;
        // The answer runs while the question is open, so the list changes after the user was asked
        // and before the removal is carried out.
        answers.queue([packs](QDialog* box) {
            LegacyFTB::ModpackList reversed;
            // Prepending turns the order round: with two packs, rows 0 and 1 change places. A
            // removal by a row number kept from before the question would then take "Team Pack"
            // instead.
            for (int row = 0; row < packs->rowCount(); ++row)
                reversed.prepend(packs->at(row));
            packs->fill(reversed);
            // answerButton() returns an answer, which is called at once on this box to press Yes.
            return DialogAnswers::answerButton(QMessageBox::Yes)(box);
        });
        page->findChild<QPushButton*>("removePackBtn")->click();
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(rows(privateList), QStringList{"Team Pack"});
    }

    // The icon suggested with a private pack is its logo, named for FTB unless it already is.
    void iconNames_data()
    {
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QString>("iconKey");
        QTest::newRow("plain") << "skyblock.png"
                               << "ftb_skyblock";
        QTest::newRow("already FTB's") << "FTBLogo.png"
                                       << "FTBLogo";
    }
    void iconNames()
    {
        QFETCH(QString, logo);
        QFETCH(QString, iconKey);
        writeCodes("icons");
        server().route("/ftb/static/icons.xml",
                       TestHttpServer::Response::ok("<modpacks><modpack name=\"Iconic\" version=\"1.0\" mcVersion=\"1.7.10\" logo=\"" +
                                                    logo.toUtf8() + "\"/></modpacks>"));
        auto dialog = makeDialog();
        LegacyFTB::Page* page = open(*dialog);
        QTreeView* privateList = list(page, "privatePackList");
        QTRY_COMPARE_WITH_TIMEOUT(privateList->model()->rowCount(), 1, 10000);
        tabs(page)->setCurrentIndex(2);
        // The first choice asks for the logo; the next one, once it is there, brings it along.
        select(privateList, "Iconic");
        QTRY_COMPARE_WITH_TIMEOUT(server().requestsTo("/ftb/static/" + logo).size(), 1, 10000);
        // The server having seen the request does not mean the page has the picture yet. The wait
        // lets the reply be delivered and handled.
        QTest::qWait(100);
        // Leaving the tab clears the choice, so selecting the same pack again counts as a new
        // choice and makes a new suggestion, now with the logo.
        tabs(page)->setCurrentIndex(0);
        tabs(page)->setCurrentIndex(2);
        select(privateList, "Iconic");
        NewInstanceFixture::okButton(*dialog)->click();
        QCOMPARE(dialog->iconKey(), iconKey);
    }

    // A list that cannot be fetched says so, and the page does not try again.
    void failedListsAreShown()
    {
        server().route("/ftb/static/modpacks.xml", TestHttpServer::Response::withStatus(500));
        DialogAnswers answers;
        auto dialog = makeDialog();
        LegacyFTB::Page* page = open(*dialog);
        QTRY_COMPARE_WITH_TIMEOUT(answers.seen().size(), 1, 20000);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Error"));
        QVERIFY(!answers.seen().first().text.isEmpty());
        QCOMPARE(list(page, "publicPackList")->model()->rowCount(), 0);
        // The third-party route still answers normally, yet this list must be empty too: the
        // failure of one list keeps back both.
        QCOMPARE(list(page, "thirdPartyPackList")->model()->rowCount(), 0);
    }

    // A suggested pack becomes an instance, with the pack's logo as its icon.
    void installsThroughTheDialog()
    {
        // The Forge version stands between two copies of the game version. The finished instance
        // must carry only the middle part, 10.13.4.1614.
        const QByteArray forge1710 = R"({"libraries": [{"name": "net.minecraftforge:forge:1.7.10-10.13.4.1614-1.7.10"}]})";
        // The version is part of the download path with its dots written as underscores, so 1.0.2
        // is asked for as "1_0_2".
        server().route("/ftb/modpacks/Direwolf20/1_0_2/Direwolf20.zip",
                       TestHttpServer::Response::ok(TestArchive::bytes("zip", {TestArchive::file("minecraft/pack.json", forge1710),
                                                                               TestArchive::file("minecraft/config/a.cfg", "a")})));
        auto dialog = makeDialog();
        LegacyFTB::Page* page = open(*dialog);
        QTreeView* publicList = list(page, "publicPackList");
        QTRY_COMPARE_WITH_TIMEOUT(publicList->model()->rowCount(), 3, 10000);
        // Painting asks for the logos; once loaded, the next suggestion brings it along.
        publicList->model()->index(0, 0).data(Qt::DecorationRole);
        QTRY_COMPARE_WITH_TIMEOUT(server().requestsTo("/ftb/static/Direwolf20Logo.png").size(), 1, 10000);
        // Gives the logo time to arrive after its request was seen; a suggestion made earlier
        // would go without it.
        QTest::qWait(100);
        select(publicList, "Direwolf20");
        versionBox(page)->setCurrentText("1.0.2");
        UiShots::save(dialog.get(), QStringLiteral("LegacyFTBPage-selected"));
        NewInstanceFixture::okButton(*dialog)->click();
        QCOMPARE(dialog->iconKey(), QStringLiteral("ftb_Direwolf20Logo"));

        // Receives the cause if no instance comes out, so that the check below can print it.
        QString reason;
        BaseInstance::Ptr instance = m_fixture->createFrom(*dialog, &reason);
        QVERIFY2(instance, qPrintable(reason));
        QCOMPARE(NewInstanceFixture::components(instance), (QStringList{"net.minecraft 1.7.10", "net.minecraftforge 10.13.4.1614"}));
        QCOMPARE(instance->name(), QStringLiteral("Direwolf20 1.0.2"));
        QCOMPARE(instance->iconKey(), QStringLiteral("ftb_Direwolf20Logo"));
        // The archive's "minecraft" folder must end up directly below the instance root, with its
        // inner folders kept.
        QVERIFY(QFileInfo::exists(instance->instanceRoot() + "/minecraft/config/a.cfg"));
    }
};

// Supplies main() with an application object and runs the private slots as tests, apart from
// init(), cleanup() and the _data function, which serve the others.
QTEST_MAIN(LegacyFTBPageTest)
#include "moc_DescriptionLinks.cpp"
#include "tst_LegacyFTBPage.moc"
