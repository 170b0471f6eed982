/*
 * Puts links and paths into the new-instance dialog's import page and checks which of them replace
 * the suggestion another page left, which error shows, and what instance comes out. init() builds
 * a fixture with a local HTTP server, fills its routes and a downloads folder, and points the
 * CurseForge lookups at that server. The table in sources_data() drives sources(): set the text,
 * wait for lookups, check error, name and button, then create the instance where the row asks for
 * it. Lookups are counted from the server's request log, which starts afresh with each test's
 * fixture.
 */
#include <QMessageBox>
#include <QTest>

#include "DialogAnswers.h"
#include "NewInstanceFixture.h"
#include "TestArchive.h"
#include "UiShots.h"
#include "pages/modplatform/ImportPage.h"

using Response = TestHttpServer::Response;

namespace {
// A creation task that makes nothing: what another page suggested before.
class StubTask : public InstanceTask {
    Q_OBJECT
protected:
    // Succeeds as soon as it is run, so a kept suggestion needs neither files nor network.
    void executeTask() override { emitSucceeded(); }
};

QByteArray instanceZip()
{
    return TestArchive::bytes(QStringLiteral("zip"),
                              {TestArchive::file(QStringLiteral("instance.cfg"), "InstanceType=OneSix\nname=Exported\n"),
                               TestArchive::file(QStringLiteral("zvt-pack.json"), R"({"formatVersion": 1, "components": []})")});
}

// Builds the JSON answer to a file lookup, wrapped in a "data" object. downloadUrl is a QJsonValue
// rather than a string so that a route can send a JSON null. An empty displayName leaves the key
// out altogether.
QByteArray flameFile(const QString& fileName, const QJsonValue& downloadUrl, const QString& displayName = {})
{
    QJsonObject data{{"id", 2}, {"modId", 1}, {"fileName", fileName}, {"downloadUrl", downloadUrl}};
    if (!displayName.isEmpty())
        data.insert(QStringLiteral("displayName"), displayName);
    return QJsonDocument(QJsonObject{{"data", data}}).toJson(QJsonDocument::Compact);
}
}  // namespace

// The import page: which inputs become an import, and the import they become.
class ImportPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<NewInstanceFixture> m_fixture;

    static QLineEdit* sourceBox(NewInstanceDialog& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("modpackEdit")); }

    // A dialog on the import page, holding another page's suggestion "Previous".
    static void openWithPrevious(NewInstanceDialog& dialog)
    {
        // The page is opened first, because changing pages changes the suggestion too: "Previous"
        // set before that could be gone when the test starts.
        dialog.findChild<PageContainer*>()->selectPage(QStringLiteral("import"));
        dialog.setSuggestedPack(QStringLiteral("Previous"), new StubTask);
    }

    // Gives the text of the first error box on screen, or an empty string. A box that is hidden,
    // has another title or is not critical counts as no error, so those properties are tested
    // along with the text.
    QString errorShown(NewInstanceDialog& dialog) const
    {
        for (QMessageBox* box : dialog.findChildren<QMessageBox*>(QStringLiteral("importErrorBox"))) {
            if (box->isVisible() && box->windowTitle() == QLatin1String("Error") && box->icon() == QMessageBox::Critical)
                return box->text();
        }
        return QString();
    }

    // Counts the requests under /mods/ since init(). Pack downloads come from /packs/ or /files/
    // and are left out, so fetching Arcane.zip after its lookup still counts as 1.
    int flameLookups() const
    {
        int count = 0;
        for (const TestHttpServer::Request& request : m_fixture->server->requests())
            count += request.path.startsWith(QLatin1String("/mods/")) ? 1 : 0;
        return count;
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<NewInstanceFixture>();
        QVERIFY(m_fixture->listening);
        // chopped(1) drops the trailing slash, so that a path like "/mods/1/files/2" can follow
        // without doubling it.
        m_fixture->services->flameBase = m_fixture->server->url(QStringLiteral("/")).toString().chopped(1);
        TestHttpServer& server = *m_fixture->server;
        server.route(QStringLiteral("/packs/Remote.zip"), Response::ok(instanceZip(), "application/zip"));
        server.route(QStringLiteral("/packs/Remote/file"), Response::ok(instanceZip(), "application/zip"));
        server.route(QStringLiteral("/files/Arcane.zip"), Response::ok(instanceZip(), "application/zip"));
        // Files 2 and 3 offer the same archive and differ only in the display name: with it the
        // suggestion is "Arcane Pack", without it the file name gives "Arcane".
        server.route(QStringLiteral("/mods/1/files/2"),
                     Response::ok(flameFile("Arcane.zip", server.url("/files/Arcane.zip").toString(), "Arcane Pack"), "application/json"));
        server.route(QStringLiteral("/mods/1/files/3"),
                     Response::ok(flameFile("Arcane.zip", server.url("/files/Arcane.zip").toString()), "application/json"));
        server.route(QStringLiteral("/mods/238222/files/4593548"),
                     Response::ok(TestUtil::readFile(TestUtil::dataPath(QStringLiteral("platforms/curseforge-file-4593548.json"))),
                                  "application/json"));
        // A null address stands for a file that other programs may not fetch; the page has to name
        // it and ask for a manual download.
        server.route(QStringLiteral("/mods/1/files/4"), Response::ok(flameFile("Blocked.zip", QJsonValue::Null), "application/json"));
        // A local address in an answer must not be used as a download, so it is expected to be
        // reported just like a null one.
        server.route(QStringLiteral("/mods/1/files/5"), Response::ok(flameFile("Local.zip", "file:///etc/passwd"), "application/json"));
        // The request succeeds but the body is no JSON, so this reaches the error for an
        // unreadable answer, not the one for a failed request.
        server.route(QStringLiteral("/mods/1/files/6"), Response::ok("<html>maintenance</html>", "text/html"));
        // The row for this file looks for the network error text "Not Found", not for the body
        // "no".
        server.route(QStringLiteral("/mods/1/files/7"), Response::withStatus(404, "no"));

        // These paths are relative, while the tests ask m_fixture->dir for the same files, so the
        // fixture's folder has to be the current directory at this point.
        QDir().mkpath(QStringLiteral("downloads/folder"));
        TestUtil::writeFile(QStringLiteral("downloads/notes.txt"), "not a pack");
        TestUtil::writeFile(QStringLiteral("downloads/My Pack.v2.zip"), instanceZip());
        // Name and content are set against each other: "pack" is an archive without a suffix,
        // "Other.mrpack" has the suffix without the archive, and "mod.jar" is an archive whose
        // suffix rules it out.
        TestUtil::writeFile(QStringLiteral("downloads/pack"), instanceZip());
        TestUtil::writeFile(QStringLiteral("downloads/Other.mrpack"), "not a zip at all");
        TestUtil::writeFile(QStringLiteral("downloads/mod.jar"), instanceZip());
    }
    // The dialogs are locals of the test functions and are gone by now, so none of them outlives
    // the server it talks to.
    void cleanup() { m_fixture.reset(); }

    void sources_data()
    {
        QTest::addColumn<QString>("source");  // %D: the downloads folder, %S: the server
        QTest::addColumn<QString>("name");    // the suggestion afterwards; "Previous" when it was kept
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("download");  // what the import fetches; empty for local files
        QTest::addColumn<bool>("creates");      // whether the suggested import makes an instance
        // The exact number of lookups; 0 also tells sources() not to wait for one.
        QTest::addColumn<int>("lookups");
        // A part of the expected message; empty means that no error box may be on screen.
        QTest::addColumn<QString>("error");

        // Blank text and a missing file clear the suggestion and disable OK, while a folder or an
        // unsuitable file leaves "Previous" in place with OK enabled.
        QTest::newRow("blank") << "  "
                               << "" << false << "" << false << 0 << "";
        QTest::newRow("folder") << "%D/folder"
                                << "Previous" << true << "" << false << 0 << "";
        QTest::newRow("file that is no zip") << "%D/notes.txt"
                                             << "Previous" << true << "" << false << 0 << "";
        QTest::newRow("zip named as a mod") << "%D/mod.jar"
                                            << "Previous" << true << "" << false << 0 << "";
        QTest::newRow("missing file") << "%D/gone.zip"
                                      << "" << false << "" << false << 0 << "";
        QTest::newRow("file link") << "file://%D/My Pack.v2.zip"
                                   << "Previous" << true << "" << false << 0 << "";
        // Only the last suffix is dropped, so the dot in "My Pack.v2" stays.
        QTest::newRow("zip by name") << "%D/My Pack.v2.zip"
                                     << "My Pack.v2" << true << "" << true << 0 << "";
        QTest::newRow("zip by content") << "%D/pack"
                                        << "pack" << true << "" << true << 0 << "";
        // The suffix alone is enough for a suggestion. No instance is made from it, since the
        // content is not an archive.
        QTest::newRow("mrpack by name") << "%D/Other.mrpack"
                                        << "Other" << true << "" << false << 0 << "";
        QTest::newRow("web link") << "%S/packs/Remote.zip"
                                  << "Remote" << true << "/packs/Remote.zip" << true << 0 << "";
        // The page turns this link into /packs/Remote/file before fetching, and the name comes
        // from the last part of that new address.
        QTest::newRow("client link") << "%S/packs/Remote?client=y"
                                     << "file" << true << "/packs/Remote/file" << true << 0 << "";
        QTest::newRow("curseforge pack") << "curseforge://install?addonId=1&fileId=2"
                                         << "Arcane Pack" << true << "/files/Arcane.zip" << true << 1 << "";
        // With fileId given twice the first one counts: 3 has a route, 9 has none.
        QTest::newRow("curseforge pack without display name") << "curseforge://install?addonId=1&fileId=3&fileId=9"
                                                              << "Arcane" << true << "/files/Arcane.zip" << true << 1 << "";
        QTest::newRow("curseforge mod") << "curseforge://install?addonId=238222&fileId=4593548"
                                        << "Previous" << true << "" << false << 1 << "This url isn't a valid modpack !";
        QTest::newRow("curseforge blocked") << "curseforge://install?addonId=1&fileId=4"
                                            << "Previous" << true << "" << false << 1
                                            << "The modpack Blocked.zip is blocked for third-parties! Please download it manually.";
        QTest::newRow("curseforge local download")
            << "curseforge://install?addonId=1&fileId=5"
            << "Previous" << true << "" << false << 1 << "The modpack Local.zip is blocked for third-parties! Please download it manually.";
        QTest::newRow("curseforge answer not json")
            << "curseforge://install?addonId=1&fileId=6"
            << "Previous" << true << "" << false << 1 << "The answer of CurseForge could not be read:";
        QTest::newRow("curseforge failure") << "curseforge://install?addonId=1&fileId=7"
                                            << "Previous" << true << "" << false << 1 << "server replied: Not Found";
        // Without a fileId there is nothing to look up, so neither a request nor a message is
        // expected.
        QTest::newRow("curseforge incomplete") << "curseforge://install?addonId=1"
                                               << "Previous" << true << "" << false << 0 << "";
    }
    void sources()
    {
        QFETCH(QString, source);
        QFETCH(QString, name);
        QFETCH(bool, ok);
        QFETCH(QString, download);
        QFETCH(bool, creates);
        QFETCH(int, lookups);
        QFETCH(QString, error);
        source.replace(QStringLiteral("%D"), m_fixture->dir.filePath(QStringLiteral("downloads")));
        source.replace(QStringLiteral("%S"), m_fixture->server->url(QStringLiteral("/")).toString().chopped(1));

        NewInstanceDialog dialog(QString(), {}, {}, nullptr, true);
        openWithPrevious(dialog);
        sourceBox(dialog)->setText(source);
        // The request is waited for first: rows that keep "Previous" would otherwise pass the name
        // check before the page had asked the server.
        if (lookups > 0)
            QTRY_COMPARE_WITH_TIMEOUT(flameLookups(), lookups, 20000);
        // The request count rises before the answer is handled, so the message is polled as well.
        // A partial match is enough, because a message may go on with details of the failure.
        if (!error.isEmpty())
            QTRY_VERIFY2(errorShown(dialog).contains(error), qPrintable(errorShown(dialog)));
        else
            QCOMPARE(errorShown(dialog), QString());
        QTRY_COMPARE(dialog.suggestedName(), name);
        QCOMPARE(NewInstanceFixture::okButton(dialog)->isEnabled(), ok);
        // Counted again after the other checks, to catch an extra lookup that came after the wait
        // above was satisfied.
        QCOMPARE(flameLookups(), lookups);
        if (!error.isEmpty())
            UiShots::save(&dialog, QStringLiteral("NewInstanceDialog-import-error"));
        if (!creates)
            return;

        dialog.accept();
        QString reason;
        const BaseInstance::Ptr instance = m_fixture->createFrom(dialog, &reason);
        QVERIFY2(instance, qPrintable(reason));
        // The archive's instance.cfg says "Exported", which no row expects, so a match shows that
        // the dialog's suggestion won.
        QCOMPARE(instance->name(), name);
        // One fetch for the whole run: if choosing the link already downloaded the pack, the
        // import would make it two.
        if (!download.isEmpty())
            QCOMPARE(m_fixture->server->hits(download), 1);
    }

    void extraInfoGoesWithThePack()
    {
        // The pack goes in through the constructor; the test neither selects a page nor sets the
        // text. Nothing is polled, so page, box and suggestion must be ready when the constructor
        // returns.
        const QString pack = m_fixture->dir.filePath(QStringLiteral("downloads/My Pack.v2.zip"));
        NewInstanceDialog dialog(QString(), pack, {{"pack_id", "42"}}, nullptr, true);
        QCOMPARE(NewInstanceFixture::currentPageId(dialog), QStringLiteral("import"));
        QCOMPARE(sourceBox(dialog)->text(), pack);
        QCOMPARE(dialog.suggestedName(), QStringLiteral("My Pack.v2"));
        QVERIFY(NewInstanceFixture::okButton(dialog)->isEnabled());
        UiShots::save(&dialog, QStringLiteral("NewInstanceDialog-import"));
    }

    void curseforgeLinkIsLookedUpOnce()
    {
        NewInstanceDialog dialog(QString(), {}, {}, nullptr, true);
        openWithPrevious(dialog);
        // Typed key by key: one lookup once the typing stops, not one per keystroke.
        QTest::keyClicks(sourceBox(dialog), QStringLiteral("curseforge://install?addonId=1&fileId=2"));
        QTRY_COMPARE_WITH_TIMEOUT(dialog.suggestedName(), QStringLiteral("Arcane Pack"), 20000);
        QCOMPARE(flameLookups(), 1);
        // Another page and back: the answer is kept, the suggestion comes back.
        dialog.findChild<PageContainer*>()->selectPage(QStringLiteral("templates"));
        // Leaving the page takes its suggestion away, so OK can only be enabled again by the
        // return to the import page.
        QVERIFY(!NewInstanceFixture::okButton(dialog)->isEnabled());
        dialog.findChild<PageContainer*>()->selectPage(QStringLiteral("import"));
        // Compared without polling: the kept answer must give the name back at once.
        QCOMPARE(dialog.suggestedName(), QStringLiteral("Arcane Pack"));
        QVERIFY(NewInstanceFixture::okButton(dialog)->isEnabled());
        // A different file is a different link.
        sourceBox(dialog)->setText(QStringLiteral("curseforge://install?addonId=1&fileId=3"));
        QTRY_COMPARE_WITH_TIMEOUT(dialog.suggestedName(), QStringLiteral("Arcane"), 20000);
        // One lookup each for files 2 and 3. A repeated lookup on the return to the page would
        // make this 3.
        QCOMPARE(flameLookups(), 2);
    }

    void browseFillsTheBox()
    {
        const QString pack = m_fixture->dir.filePath(QStringLiteral("downloads/My Pack.v2.zip"));
        NewInstanceDialog dialog(QString(), {}, {}, nullptr, true);
        openWithPrevious(dialog);
        DialogAnswers answers;
        // Queued before the click, because the chooser has been opened and answered by the time
        // mouseClick() returns.
        answers.queueFiles({pack});
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("modpackBtn")), Qt::LeftButton);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().at(0).title, QStringLiteral("Choose modpack"));
        QCOMPARE(sourceBox(dialog)->text(), pack);
        QCOMPARE(dialog.suggestedName(), QStringLiteral("My Pack.v2"));
        // Cancelling the chooser changes nothing.
        answers.queue([](QDialog*) { return int(QDialog::Rejected); });
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("modpackBtn")), Qt::LeftButton);
        // A rejected chooser yields no file, and that must not empty the box.
        QCOMPARE(sourceBox(dialog)->text(), pack);
    }
};

// QTEST_MAIN supplies main(). The moc output is included after it because StubTask and
// ImportPageTest declare Q_OBJECT in a .cpp file.
QTEST_MAIN(ImportPageTest)
#include "tst_ImportPage.moc"
