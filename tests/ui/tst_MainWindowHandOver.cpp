/*
 * Hands URLs to a main window through processURLs, as when a link or file is opened with the
 * program, and checks which dialog, download or file results. Each test writes its instances to a
 * temporary folder, serves remote files from a local HTTP server, and builds the window, which
 * loads the instance list. DialogAnswers supplies the replies to dialogs and records what was
 * shown, so a reply to a blocking dialog has to be queued before the URL is handed over. The last
 * test drives the instance choice dialog on its own, without a window.
 */
#include <QDialogButtonBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "BuildConfig.h"
#include "DialogAnswers.h"
#include "FileSystem.h"
#include "GameInstanceFactory.h"
#include "InstanceList.h"
#include "MinecraftInstance.h"
#include "ScopedEnvironmentVariable.h"
#include "ShellTestServices.h"
#include "ShownText.h"
#include "TestArchive.h"
#include "TestHttpServer.h"
#include "TestInstanceKind.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "content/ModFolderModel.h"
#include "dialogs/CopyInstanceDialog.h"
#include "dialogs/CreateShortcutDialog.h"
#include "dialogs/ExportInstanceDialog.h"
#include "dialogs/ExportPackDialog.h"
#include "dialogs/ImportResourceDialog.h"
#include "dialogs/NewInstanceDialog.h"
#include "mainwindow/MainWindow.h"

// Qt Test calls init before and cleanup after each test function, once per data row, so no test
// sees the instances or services of another.
class MainWindowHandOverTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ShellTestServices> m_services;
    std::unique_ptr<TestInstanceFactory> m_factory;
    std::unique_ptr<InstanceList> m_instances;
    // Held in an optional so that the object can be built in init and destroyed in cleanup,
    // instead of living as long as the test class.
    std::optional<ScopedEnvironmentVariable> m_dataHome;

    QString instancesPath() const { return m_dir->filePath(QStringLiteral("instances")); }

    // Writes the instance's folder and configuration to disk only; the list learns of it at the
    // next loadList, so call this before makeWindow. The folder name doubles as the id that tests
    // later use to choose or look up the instance.
    void addInstance(const QString& id, const QString& name)
    {
        // On failure QVERIFY returns from this helper alone: the test is marked failed, but its
        // remaining lines still run.
        QVERIFY(writeTestInstance(QDir(instancesPath()).filePath(id), "InstanceType=OneSix\nname=" + name.toUtf8() + "\n"));
    }

    std::unique_ptr<MainWindow> makeWindow()
    {
        // Picks up instances written since init, where the list was created while the folder was
        // still empty.
        m_instances->loadList();
        auto window = std::make_unique<MainWindow>();
        window->resize(974, 725);
        return window;
    }

    // Builds a jar whose sole entry is a Fabric manifest, which is enough for the import to offer
    // it as a mod.
    static QByteArray modJar()
    {
        return TestArchive::bytes(QStringLiteral("zip"),
                                  {TestArchive::file(QStringLiteral("fabric.mod.json"),
                                                     R"({"schemaVersion": 1, "id": "handed", "version": "1.0", "name": "Handed"})")});
    }

    // Answers the next instance choice of a handed-over file with the instance of that id.
    static void answerImportInto(DialogAnswers& answers, const QString& id)
    {
        // The id is captured by value because the answer runs later, when the dialog opens and
        // this function has already returned.
        answers.queue([id](QDialog* dialog) {
            auto* choice = qobject_cast<ImportResourceDialog*>(dialog);
            if (!choice)
                return int(QDialog::Rejected);
            // Sets the key directly, in place of a selection in the dialog's list, before the
            // dialog counts as accepted.
            choice->selectedInstanceKey = id;
            return int(QDialog::Accepted);
        });
    }

    // Lets the boxes shown without blocking be answered.
    static void settle()
    {
        // Handling one event can post another, so a single pass might stop too early. The fixed
        // count also suits tests that expect nothing to appear and so have no condition to wait
        // for.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

private Q_SLOTS:
    // The order matters: the paths need the temporary folder, and the list needs the settings
    // owned by the services.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        m_factory = std::make_unique<TestInstanceFactory>();
        QDir().mkpath(instancesPath());
        m_instances = std::make_unique<InstanceList>(m_services->settings(), instancesPath(), nullptr);
        // The services get a plain pointer while this class keeps ownership, so cleanup has to
        // clear it before the list is destroyed.
        m_services->instances = m_instances.get();
        // Points the user data location inside the temporary folder, so code that honours
        // XDG_DATA_HOME stays out of the real home directory.
        m_dataHome.emplace("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("data")));
    }

    // Undoes init in reverse: the services lose their pointer before the list dies, the list goes
    // before the factory and the settings, and the folder goes last. Qt Test also runs this after
    // a failed test.
    void cleanup()
    {
        m_dataHome.reset();
        m_services->instances = nullptr;
        m_instances.reset();
        m_factory.reset();
        m_services.reset();
        m_dir.reset();
    }

    // The rows carry the same address either in the url query item or at the end of the path after
    // import.
    void importLinkAsksThenDownloads_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("url item") << "%1://import?url=%2";
        QTest::newRow("path after /import/") << "%1://anything/import/%3";
        QTest::newRow("path after host import") << "%1://import/%3";
    }

    void importLinkAsksThenDownloads()
    {
        QFETCH(QString, form);
        TestHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/packs/pack.zip"), TestHttpServer::Response::ok("not a known kind of file"));
        const QString address = server.url(QStringLiteral("/packs/pack.zip")).toString();
        // Passing all values to one arg call substitutes them in a single pass. With chained
        // calls, the %3A and %2F of an encoded address could be taken for further place markers.
        const QString link = form.arg(BuildConfig.binaryName, QString::fromLatin1(QUrl::toPercentEncoding(address)), address);
        auto window = makeWindow();
        DialogAnswers answers;
        // The question blocks inside processURLs, so the answer must already be waiting when the
        // link is handed over.
        answers.queueButton(QMessageBox::Yes);
        window->processURLs({QUrl(link)});
        // Compared without waiting: the question and the download are both over by the time
        // processURLs returns.
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Install modpack"));
        // The line breaks on both sides pin the whole line: the question names the host alone,
        // without the server's port or path.
        QVERIFY2(answers.seen().first().text.contains(QStringLiteral("from:\n127.0.0.1\n")), qPrintable(answers.seen().first().text));
        QCOMPARE(server.hits(QStringLiteral("/packs/pack.zip")), 1);
        // An unknown file goes to the new-instance dialog.
        QVERIFY(qobject_cast<NewInstanceDialog*>(window->embeddedDialog()));
    }

    void badLinksReport_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("text");
        QTest::newRow("no url") << "%1://import"
                                << "Invalid import link: missing 'url' parameter.";
        QTest::newRow("ftp") << "%1://import?url=ftp%3A%2F%2Fexample.org%2Fpack.zip"
                             << "Invalid import link: URL must be http(s).";
    }

    void badLinksReport()
    {
        QFETCH(QString, link);
        QFETCH(QString, text);
        auto window = makeWindow();
        DialogAnswers answers;
        window->processURLs({QUrl(link.arg(BuildConfig.binaryName))});
        // The error box does not block, so it may appear after processURLs has returned; hence the
        // waiting compare.
        QTRY_COMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Error"));
        QCOMPARE(answers.seen().first().text, text);
        QVERIFY(!window->embeddedDialog());
    }

    // The asks column says whether the link should lead to a request for the file's details. The
    // program's own scheme needs platform=CurseForge for that, and a link without a file id leads
    // to none.
    void curseForgeLinksResolveTheFirstIds_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("asks");
        // With addonId given twice, the first value counts: 11 together with file 33 matches the
        // path whose hits are counted, while 12 would miss it.
        QTest::newRow("curseforge scheme") << "curseforge://install?addonId=11&addonId=12&fileId=33" << true;
        QTest::newRow("own scheme") << "%1://install?platform=CurseForge&addonId=11&fileId=33" << true;
        QTest::newRow("own scheme, other platform") << "%1://install?platform=modrinth&addonId=11&fileId=33" << false;
        QTest::newRow("own scheme, no platform") << "%1://install?addonId=11&fileId=33" << false;
        QTest::newRow("no file id") << "curseforge://install?addonId=11" << false;
    }

    void curseForgeLinksResolveTheFirstIds()
    {
        QFETCH(QString, link);
        QFETCH(bool, asks);
        TestHttpServer server;
        QVERIFY(server.listen());
        // A file whose platform withholds the download address.
        server.route(QStringLiteral("/v1/mods/11/files/33"),
                     TestHttpServer::Response::ok(R"({"data": {"id": 33, "modId": 11, "fileName": "secret.jar", "displayName": "Secret",
                                                  "releaseType": 1, "fileDate": "2024-01-01T00:00:00Z", "gameVersions": [],
                                                  "hashes": [], "dependencies": [], "downloadUrl": null}})",
                                                  "application/json"));
        // Set before the window is made and the link is handed over, so that the lookup reaches
        // the local server.
        m_services->flameBase = server.url(QStringLiteral("/v1")).toString();
        auto window = makeWindow();
        DialogAnswers answers;
        // The curseforge rows hold no %1; arg then returns them unchanged and merely prints a
        // warning.
        window->processURLs({QUrl(link.arg(BuildConfig.binaryName))});
        // Gives an unwanted request or message time to show up, as the rows with asks false expect
        // zero of both.
        settle();
        QCOMPARE(server.hits(QStringLiteral("/v1/mods/11/files/33")), asks ? 1 : 0);
        if (asks) {
            QTRY_COMPARE(answers.seen().size(), 1);
            // The message uses the reply's fileName, secret.jar, and not its displayName, Secret.
            QCOMPARE(answers.seen().first().text,
                     QStringLiteral("The modpack, mod, or resource secret.jar is blocked for third-parties! Please download it manually."));
        } else {
            QCOMPARE(answers.seen().size(), 0);
        }
    }

    void ownSchemeOtherwiseIsASignInReply()
    {
        auto window = makeWindow();
        // A spy records from its construction on, so it has to exist before the link is handed
        // over.
        QSignalSpy replies(&m_services->events, &Tarvel::ShellEvents::oauthReplyRecieved);
        DialogAnswers answers;
        window->processURLs({QUrl(BuildConfig.binaryName + QStringLiteral("://oauth?code=abc&state=one&state=two"))});
        QCOMPARE(replies.size(), 1);
        // The outer first is the first emission, the inner one its first argument: a map from
        // query names to values.
        const QVariantMap reply = replies.first().first().toMap();
        QCOMPARE(reply.value(QStringLiteral("code")).toString(), QStringLiteral("abc"));
        // For a repeated name the last value wins here, so state is "two"; the addonId of an
        // install link goes by the first value instead.
        QCOMPARE(reply.value(QStringLiteral("state")).toString(), QStringLiteral("two"));
        QCOMPARE(answers.seen().size(), 0);
    }

    void localFiles()
    {
        // Despite its .zip name this is no archive, so it stands for a file of unknown kind.
        const QString unknown = TestUtil::writeFile(m_dir->filePath(QStringLiteral("something.zip")), "plain bytes");
        const QString mod = TestUtil::writeFile(m_dir->filePath(QStringLiteral("handed.jar")), modJar());

        // No instance was added, so the list is empty; the refusal of the mod below depends on
        // that.
        auto window = makeWindow();
        DialogAnswers answers;
        // A missing file and an empty entry are passed over.
        window->processURLs({QUrl(), QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("missing.jar")))});
        QVERIFY(!window->embeddedDialog());
        QCOMPARE(answers.seen().size(), 0);

        // A mod with no instance to go into is refused; a bare path without scheme is a local file.
        window->processURLs({QUrl(mod)});
        QTRY_COMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("No instance!"));
        window->processURLs({QUrl(unknown)});
        // A file of unknown kind needs no existing instance, so it reaches the new-instance dialog
        // even with an empty list.
        QVERIFY(qobject_cast<NewInstanceDialog*>(window->embeddedDialog()));
    }

    void modOffersTheInstanceChoice()
    {
        addInstance("alpha", "Alpha");
        const QString mod = TestUtil::writeFile(m_dir->filePath(QStringLiteral("handed.jar")), modJar());
        auto window = makeWindow();
        DialogAnswers answers;
        QString label;
        // Capturing label by reference works because the dialog opens and closes inside
        // processURLs, while label is still alive. The text is copied out here since the dialog is
        // not available afterwards.
        answers.queue([&label](QDialog* dialog) {
            auto* choice = qobject_cast<ImportResourceDialog*>(dialog);
            if (!choice)
                return int(QDialog::Rejected);
            label = choice->label()->text();
            UiShots::save(choice, QStringLiteral("import-resource-dialog"));
            // Rejecting ends the hand-over at the choice, so nothing is installed into alpha.
            return int(QDialog::Rejected);
        });
        window->processURLs({QUrl::fromLocalFile(mod)});
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().className, QStringLiteral("ImportResourceDialog"));
        QCOMPARE(label, QStringLiteral("Choose the instance you would like to import this mod to."));
    }

    // A handed file's name is anybody's: the instance choice shows its path as written.
    void handedFileNameIsShownAsWritten_data()
    {
        QTest::addColumn<QString>("fileName");
        // No closing tags: a file name holds no slash.
        QTest::newRow("bold") << "a <b>b.jar";
        QTest::newRow("link") << "<a href=\"smb:host\">x.jar";
    }
    void handedFileNameIsShownAsWritten()
    {
        QFETCH(QString, fileName);
        addInstance("alpha", "Alpha");
        const QString mod = TestUtil::writeFile(m_dir->filePath(fileName), modJar());
        auto window = makeWindow();
        DialogAnswers answers;
        QStringList texts;
        QStringList links;
        answers.queue(ShownText::noteShown(texts, links));
        window->processURLs({QUrl::fromLocalFile(mod)});
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().className, QStringLiteral("ImportResourceDialog"));
        // The path must appear with its tags spelled out, as in "a <b>b.jar"; had the label read
        // them as markup, they would be missing from the visible text.
        QVERIFY2(ShownText::anyContains(texts, QStringLiteral("File: ") + mod), qPrintable(texts.join(QLatin1Char('|'))));
        QCOMPARE(links, QStringList());
    }

    // A link whose last part is a hidden name would put a file where no page lists it: refused,
    // saying why, before any instance is chosen.
    void hiddenResourceLinkIsRefused()
    {
        // With an instance present, the refusal cannot come from the "No instance!" case.
        addInstance("alpha", "Alpha");
        TestHttpServer server;
        QVERIFY(server.listen());
        // Serves a valid mod, so that the name is the one thing left to refuse.
        server.route(QStringLiteral("/mods/.handed.jar"), TestHttpServer::Response::ok(modJar()));
        auto window = makeWindow();
        DialogAnswers answers;
        window->processURLs({server.url(QStringLiteral("/mods/.handed.jar"))});
        // Exactly one dialog, the error, also proves that the instance choice never opened.
        QTRY_COMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Error"));
        QVERIFY2(answers.seen().first().text.contains(QStringLiteral("\".handed.jar\" is not a plain file name")),
                 qPrintable(answers.seen().first().text));
        QVERIFY(!QFileInfo::exists(instancesPath() + QStringLiteral("/alpha/minecraft/mods/.handed.jar")));
    }

    // A link's file keeps its load-order mark "!" into the instance, as every installer stores it.
    void loadOrderMarkIsKept()
    {
        // Declared before the guard on purpose: locals are destroyed in reverse order, so the
        // fixture's factory is installed again before this one goes away. It is installed ahead of
        // makeWindow because the list is loaded there, and the cast to MinecraftInstance below
        // needs an instance of that kind.
        GameInstanceFactory gameKind;
        InstanceFactory::install(&gameKind);
        const auto restore = qScopeGuard([this] { InstanceFactory::install(m_factory.get()); });
        addInstance("alpha", "Alpha");
        TestHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/mods/!handed.jar"), TestHttpServer::Response::ok(modJar()));
        auto window = makeWindow();
        DialogAnswers answers;
        answerImportInto(answers, QStringLiteral("alpha"));
        window->processURLs({server.url(QStringLiteral("/mods/!handed.jar"))});
        QCOMPARE(server.hits(QStringLiteral("/mods/!handed.jar")), 1);
        const QString mods = instancesPath() + QStringLiteral("/alpha/minecraft/mods");
        // The install may finish after processURLs returns, so this waits. Comparing the whole
        // listing also rules out a second copy stored without the mark.
        QTRY_COMPARE(QDir(mods).entryList(QDir::Files), QStringList{QStringLiteral("!handed.jar")});
        // The instance's mod list scans the folder after the install: it ends before the instance goes.
        auto* game = dynamic_cast<MinecraftInstance*>(m_instances->getInstanceById(QStringLiteral("alpha")).get());
        QVERIFY(game);
        QTRY_COMPARE(game->loaderModList()->size(), qsizetype(1));
    }

    // A world that cannot be installed is told, whether or not a worlds page is open.
    void refusedWorldIsTold()
    {
        GameInstanceFactory gameKind;
        InstanceFactory::install(&gameKind);
        const auto restore = qScopeGuard([this] { InstanceFactory::install(m_factory.get()); });
        addInstance("alpha", "Alpha");
        const QString world = m_dir->filePath(QStringLiteral("world.zip"));
        // The level.dat entry makes the archive pass for a world, so the import gets as far as
        // installing it; the second entry climbs out of the world's folder with "..", which is the
        // reason for the refusal.
        QVERIFY(TestArchive::write(world, "zip",
                                   {TestArchive::file("MyWorld/level.dat", TestUtil::readData(QStringLiteral("nbt/level.dat"))),
                                    TestArchive::file("MyWorld/../../../x", "x")}));
        auto window = makeWindow();
        DialogAnswers answers;
        answerImportInto(answers, QStringLiteral("alpha"));
        window->processURLs({QUrl::fromLocalFile(world)});
        // The first dialog is the instance choice answered above, the second the report, which can
        // arrive later; the checks below therefore look at index 1.
        QTRY_COMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen().at(1).title, QStringLiteral("World not added"));
        QVERIFY2(answers.seen().at(1).text.contains(QStringLiteral("world.zip was not added: ")) &&
                     answers.seen().at(1).text.contains(QStringLiteral("../../../x")),
                 qPrintable(answers.seen().at(1).text));
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("x"))));
    }

    void importDialogKeepsTheLastChoice()
    {
        addInstance("alpha", "Alpha");
        addInstance("beta", "Beta");
        // There is no makeWindow call in this test, so the new instances have to be loaded here.
        m_instances->loadList();
        ImportResourceDialog dialog(QStringLiteral("/tmp/shaders/pack.zip"), ModPlatform::ResourceType::ShaderPack);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Choose instance to import to"));
        QCOMPARE(dialog.label()->text(), QStringLiteral("Choose the instance you would like to import this shader pack to."));
        QCOMPARE(dialog.filePathLabel()->text(), QStringLiteral("File: /tmp/shaders/pack.zip"));
        QCOMPARE(dialog.buttonBox()->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
        QListView* view = dialog.instanceView();
        QCOMPARE(view->model()->rowCount(), 2);
        const QModelIndex first = view->model()->index(0, 0);
        view->selectionModel()->select(first, QItemSelectionModel::ClearAndSelect);
        // The expected id is read from the row itself, so the test does not depend on the order in
        // which the list puts alpha and beta.
        const QString chosen = first.data(InstanceList::InstanceIdRole).toString();
        QCOMPARE(dialog.selectedInstanceKey, chosen);
        // Clearing the selection must not empty the key: the dialog keeps the last instance that
        // was chosen.
        view->selectionModel()->clearSelection();
        QCOMPARE(dialog.selectedInstanceKey, chosen);

        const QModelIndex second = view->model()->index(1, 0);
        QSignalSpy finished(&dialog, &QDialog::finished);
        // Emitting the signal alone does not select the row. The key still names the first
        // instance at this point, so the dialog has to take the second one's id from the clicked
        // index as well as accept.
        Q_EMIT view->doubleClicked(second);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.selectedInstanceKey, second.data(InstanceList::InstanceIdRole).toString());
    }
};

// Supplies main, which creates the application object and runs the private slots as tests. The moc
// file is included below because a class with Q_OBJECT is defined in this source file rather than
// in a header.
QTEST_MAIN(MainWindowHandOverTest)
#include "tst_MainWindowHandOver.moc"
