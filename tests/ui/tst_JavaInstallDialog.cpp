/*
 * Drives the Install Java dialog against a local HTTP server that serves both the version metadata
 * and the archives to download. A test publishes its runtimes first, because the dialog's lists
 * load from that server, then picks page, major and runtime as a user would. It then checks the
 * dialog's state, the message shown and what lies in the managed Java folder. The last two tests
 * reach the dialog through the Download buttons of the settings page and the setup wizard, where
 * callbacks queued in DialogAnswers operate it while the click is still running.
 */
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "FileSystem.h"
#include "GameInstanceFolder.h"
#include "JavaMetaServer.h"
#include "JavaTestServices.h"
#include "JavaUiTestSupport.h"
#include "SysInfo.h"
#include "TestArchive.h"
#include "TestHttpServer.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "DialogAnswers.h"
#include "JavaInstallList.h"
#include "java/InstallDialog.h"
#include "java/JavaWizardWidget.h"
#include "pages/global/JavaPage.h"
#include "pages/PageContainer.h"
#include "versionselect/VersionListView.h"
#include "versionselect/VersionSelectWidget.h"

namespace {

// A java that answers the probe.
const QByteArray kRuntimeScript = "#!/bin/sh\necho os.arch=amd64\necho java.version=17.0.8\necho java.vendor=Fake\n";

using Response = TestHttpServer::Response;

// The order matters: pagesAndButtons() expects the dialog's pages in this order, and first()
// stands for Mojang, the one vendor that publish() gives runtimes.
const QStringList kVendors = {"net.minecraft.java", "net.adoptium.java", "com.azul.java", "com.ibm.java"};

// A view without a model counts as empty, so the waits below can poll a list before its model is
// set.
int rows(VersionSelectWidget* list)
{
    return list->view()->model() ? list->view()->model()->rowCount() : 0;
}

}  // namespace

// Slots ending in _data supply the rows for the slot of the same name without the suffix. Qt Test
// runs init() and cleanup() around each row, so no row sees the files or requests of another.
class JavaInstallDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<JavaTestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    // Built on m_server, so it is created after the server and released before it.
    std::unique_ptr<JavaMetaServer> m_meta;
    // Empty when SysInfo has no Java platform name for this machine. Tests that have to pick a
    // runtime skip then, since their entries are published under this name.
    QString m_platform;

    QString javaDir() const { return m_services->javaFolder(); }

    // Serves the archive at the route and returns the metadata entry that points to it. With an
    // empty hash the entry carries the archive's real SHA-256; a caller that passes its own hash
    // gets a download that arrives in full but fails verification. The default version numbers are
    // major 17, minor 0 and security 8, matching the 17.0.8 that the script reports.
    QJsonObject archiveRuntime(const QString& name,
                               const QString& route,
                               const QByteArray& archive,
                               int major = 17,
                               const QString& hash = QString())
    {
        m_server->route(route, Response::ok(archive));
        return JavaMetaServer::runtime(name, m_platform, QJsonObject{{"major", major}, {"minor", 0}, {"security", 8}}, "archive",
                                       m_server->url(route).toString(), "sha256", hash.isEmpty() ? JavaMetaServer::sha256(archive) : hash);
    }
    // Packs the fake java below a single top folder, as JDK archives usually are. The tests later
    // look for java-runtime-gamma/bin/java, so the install has to drop "jdk-17.0.8+7-jre/" from
    // the paths.
    static QByteArray runtimeArchive()
    {
        return TestArchive::bytes(QStringLiteral("tar.gz"), {TestArchive::folder("jdk-17.0.8+7-jre/"),
                                                             TestArchive::executable("jdk-17.0.8+7-jre/bin/java", kRuntimeScript)});
    }
    // Every vendor offers majors 8, 17 and 21; Mojang's runtimes are the given ones for 17.
    void publish(const QJsonArray& runtimes17)
    {
        for (const QString& uid : kVendors) {
            for (int major : {8, 21})
                m_meta->addVersion(major, QJsonArray{}, uid);
            // The other vendors still list major 17 but with no runtimes, so pickMajor() succeeds
            // only on the first page.
            m_meta->addVersion(17, uid == kVendors.first() ? runtimes17 : QJsonArray{}, uid);
        }
        // Published once, after the versions of the four vendors have been added.
        m_meta->publish();
    }

    // Opens the vendor's page and waits up to ten seconds for its majors. A timeout only logs a
    // warning and still returns the page, so the caller's own check is what fails. The result is
    // null if the selected page is not an InstallJavaPage.
    static Java::InstallJavaPage* show(Java::InstallDialog& dialog, const QString& uid)
    {
        dialog.container()->selectPage(uid);
        auto* page = dynamic_cast<Java::InstallJavaPage*>(dialog.container()->selectedPage());
        // Both conditions are needed: a list whose load has not begun is not loading either, but
        // it has no rows yet.
        if (page && !QTest::qWaitFor([page] { return rows(page->majorList()) > 0 && !page->majorList()->isLoading(); }, 10000))
            qWarning() << "The major list of" << uid << "did not load";
        return page;
    }
    // Picks the major of that text and waits for its runtimes.
    static bool pickMajor(Java::InstallJavaPage* page, const QString& major)
    {
        QAbstractItemModel* model = page->majorList()->view()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            // Matches the shown text, such as "Java 17", or the value of the major role, so a list
            // that displays either form can be searched.
            if (index.data(Qt::DisplayRole).toString() == major || index.data(BaseVersionList::JavaMajorRole).toString() == major) {
                page->majorList()->view()->setCurrentIndex(index);
                // A major without runtimes runs into the timeout and gives false, so call this
                // only for a major that has at least one published.
                return QTest::qWaitFor([page] { return !page->runtimeList()->isLoading() && rows(page->runtimeList()) > 0; }, 10000);
            }
        }
        return false;
    }
    // Call this after pickMajor() has returned true. A row that does not exist yields an invalid
    // index, which selects nothing.
    static void pickRuntime(Java::InstallJavaPage* page, int row)
    {
        page->runtimeList()->view()->setCurrentIndex(page->runtimeList()->view()->model()->index(row, 0));
    }
    // Hidden and system entries are included, so that a leftover staging folder with a leading
    // dot, or a dangling link, would show up in the comparisons.
    QStringList javaFolderEntries() const
    {
        return QDir(javaDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    }

private Q_SLOTS:
    // Runs once before the first test; the platform name cannot change between tests.
    void initTestCase() { m_platform = SysInfo::getSupportedJavaArchitecture(); }

    // The order follows the dependencies: the services live in the temporary folder, and the
    // metadata server needs a listening HTTP server before its base URL is read. The URL override
    // is set before a test opens a dialog, so the lists load from the local server.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_services = std::make_unique<JavaTestServices>(m_dir->path());
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_meta = std::make_unique<JavaMetaServer>(*m_server);
        m_services->set(QStringLiteral("MetaURLOverride"), m_meta->baseUrl());
        QVERIFY(QDir().mkpath(javaDir()));
    }
    // Runs after a failed test too, so message boxes that a test left open are closed here before
    // the services go. The rest is released so that users go before what they use: metadata server
    // before HTTP server, services before their folder.
    void cleanup()
    {
        JavaUiTest::closeBoxes();
        m_meta.reset();
        m_services.reset();
        m_server.reset();
        m_dir.reset();
    }

    // Checks the dialog as constructed, without showing it or waiting for a list. Nothing is
    // selected yet, so Download has to be disabled.
    void pagesAndButtons()
    {
        publish({});
        Java::InstallDialog dialog(QString(), nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Install Java"));
        QCOMPARE(dialog.size(), QSize(840, 480));
        QStringList ids;
        QStringList names;
        for (Java::InstallJavaPage* page : dialog.pages()) {
            ids.append(page->id());
            names.append(page->displayName());
        }
        QCOMPARE(ids, kVendors);
        QCOMPARE(names, (QStringList{"Mojang", "Adoptium", "Azul Zulu", "IBM Semeru Open"}));
        QVERIFY(dialog.recommendedCheck()->isChecked());
        QCOMPARE(dialog.downloadButton()->text(), QStringLiteral("Download"));
        QVERIFY(!dialog.downloadButton()->isEnabled());
    }

    void recommendedFiltersEveryPage_data()
    {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<int>("recommendedRows");
        // Majors 8, 17 and 21 are published, so the filter drops 8 and leaves two rows.
        QTest::newRow("game needs 17 and 21") << QByteArray(R"("compatibleJavaMajors": [17, 21])") << 2;
        // A game that names no majors gives the filter nothing to go by, and the three rows stay.
        QTest::newRow("game names none") << QByteArray() << 3;
    }
    // Opens the dialog for an instance whose game states its Java majors and checks that the
    // Recommended box filters the lists of the four vendors, then lifts and restores the filter.
    void recommendedFiltersEveryPage()
    {
        QFETCH(QByteArray, patch);
        QFETCH(int, recommendedRows);
        publish({});
        GameInstanceFolder folder(m_dir->filePath(QStringLiteral("instances/one")));
        // The closing brace is left off so that the row's patch can be appended as one more
        // member; writePatch() below receives the text with the brace added.
        QByteArray file = R"({"formatVersion": 1, "uid": "net.minecraft", "version": "1.21")";
        if (!patch.isEmpty())
            file += ", " + patch;
        folder.writePatch(QStringLiteral("net.minecraft"), file + "}");
        folder.writeComponents(R"([{"uid": "net.minecraft", "important": true}])");
        auto instance = folder.open(m_services->settings());
        QVERIFY(GameInstanceFolder::load(*instance));

        Java::InstallDialog dialog(QString(), instance.get());
        dialog.show();
        // show() waits for the page's load, so the row count is not taken from a half-filled list.
        for (const QString& uid : kVendors) {
            Java::InstallJavaPage* page = show(dialog, uid);
            QVERIFY(page);
            QCOMPARE(rows(page->majorList()), recommendedRows);
        }
        UiShots::save(&dialog, QStringLiteral("JavaInstallDialog"));
        dialog.recommendedCheck()->setChecked(false);
        // The four lists are loaded by now, and the counts are compared without waiting: unticking
        // the box has to refilter the pages that are not shown as well, and at once.
        for (Java::InstallJavaPage* page : dialog.pages())
            QCOMPARE(rows(page->majorList()), 3);
        dialog.recommendedCheck()->setChecked(true);
        QCOMPARE(rows(dialog.pages().last()->majorList()), recommendedRows);
    }

    // Follows one successful install from the first selection to the files on disk, with an older
    // folder of the same name in the way.
    void downloadReplacesTheFolderOnlyWhenComplete()
    {
        if (m_platform.isEmpty())
            QSKIP("No Java platform name on this machine");
        const QByteArray archive = runtimeArchive();
        publish({archiveRuntime("java-runtime-gamma", "/jre17.tar.gz", archive)});
        // An older runtime of that name is replaced only by a complete one.
        const QString target = QDir(javaDir()).filePath(QStringLiteral("java-runtime-gamma"));
        // The marker is not part of the archive. If it is gone at the end, the old folder was
        // replaced and not merged with the new files.
        QVERIFY(!TestUtil::writeFile(QDir(target).filePath(QStringLiteral("old-marker")), "old").isEmpty());

        Java::InstallDialog dialog(QString(), nullptr);
        dialog.show();
        Java::InstallJavaPage* page = show(dialog, kVendors.first());
        QVERIFY(page);
        QVERIFY(!dialog.downloadButton()->isEnabled());
        // With a major but no runtime picked, Download does nothing.
        dialog.done(QDialog::Accepted);
        QVERIFY(dialog.isVisible());
        QVERIFY(pickMajor(page, QStringLiteral("Java 17")));
        pickRuntime(page, 0);
        QVERIFY(dialog.downloadButton()->isEnabled());
        // Switching pages follows the selection of the page shown.
        show(dialog, kVendors.at(1));
        // No runtime is picked on the second page, so the button goes off; coming back turns it on
        // again, which shows that the first page kept its selection.
        QVERIFY(!dialog.downloadButton()->isEnabled());
        show(dialog, kVendors.first());
        QVERIFY(dialog.downloadButton()->isEnabled());

        // Attached after the refused done() above, so the single signal counted below belongs to
        // the download.
        QSignalSpy finished(&dialog, &QDialog::finished);
        // A double click on the runtime starts the download.
        const QModelIndex runtime = page->runtimeList()->view()->currentIndex();
        // The signal is emitted by hand instead of simulating the mouse. The checks follow with no
        // wait, so the download and the unpacking have to finish before this statement returns.
        Q_EMIT page->runtimeList()->view()->doubleClicked(runtime);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(QFileInfo(QDir(target).filePath(QStringLiteral("bin/java"))).isExecutable());
        QVERIFY(!QFileInfo::exists(QDir(target).filePath(QStringLiteral("old-marker"))));
        // No staging or backup folder is left.
        QCOMPARE(javaFolderEntries(), QStringList{"java-runtime-gamma"});
    }

    // The counterpart of the test above: the archive arrives but does not match the hash in its
    // entry, so the older folder has to survive untouched.
    void failedDownloadKeepsWhatWasThere()
    {
        if (m_platform.isEmpty())
            QSKIP("No Java platform name on this machine");
        const QByteArray archive = runtimeArchive();
        publish({archiveRuntime("java-runtime-gamma", "/jre17.tar.gz", archive, 17, QString(64, QLatin1Char('0')))});
        const QString target = QDir(javaDir()).filePath(QStringLiteral("java-runtime-gamma"));
        QVERIFY(!TestUtil::writeFile(QDir(target).filePath(QStringLiteral("old-marker")), "old").isEmpty());

        Java::InstallDialog dialog(QString(), nullptr);
        dialog.show();
        Java::InstallJavaPage* page = show(dialog, kVendors.first());
        QVERIFY(pickMajor(page, QStringLiteral("Java 17")));
        pickRuntime(page, 0);
        // Nothing is queued, yet the error box is still recorded in seen(). The object has to
        // exist before the click, because the box comes up during it.
        DialogAnswers answers;
        dialog.downloadButton()->click();
        // A download that fails closes the dialog as rejected, unlike an unusable entry, which
        // leaves it open for another choice.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QVERIFY(QFileInfo::exists(QDir(target).filePath(QStringLiteral("old-marker"))));
        // The old folder is the only entry, so neither a partial download nor a backup stays
        // behind.
        QCOMPARE(javaFolderEntries(), QStringList{"java-runtime-gamma"});
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Error"));
        QVERIFY2(answers.seen().first().text.startsWith(QStringLiteral("Java download failed: ")), qPrintable(answers.seen().first().text));
    }

    void unusableEntriesKeepTheDialogOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown download type") << "java-runtime-gamma"
                                               << "torrent"
                                               << "Could not determine Java download type!";
        // Joined to the Java folder, this name would resolve to a folder beside it, outside the
        // managed area.
        QTest::newRow("a name that leaves the folder") << "../escaped"
                                                       << "archive"
                                                       << "The Java runtime \"../escaped\" has a name that cannot be used as a folder.";
    }
    // Covers entries that are refused before anything is fetched: the server counts no request for
    // the archive and the Java folder stays empty.
    void unusableEntriesKeepTheDialogOpen()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, message);
        if (m_platform.isEmpty())
            QSKIP("No Java platform name on this machine");
        const QByteArray archive = runtimeArchive();
        m_server->route("/jre17.tar.gz", Response::ok(archive));
        // Built directly because the type varies. The checksum is the right one, so only the name
        // or the type can be the cause of the refusal.
        publish({JavaMetaServer::runtime(name, m_platform, QJsonObject{{"major", 17}}, type, m_server->url("/jre17.tar.gz").toString(),
                                         "sha256", JavaMetaServer::sha256(archive))});
        Java::InstallDialog dialog(QString(), nullptr);
        dialog.show();
        Java::InstallJavaPage* page = show(dialog, kVendors.first());
        QVERIFY(pickMajor(page, QStringLiteral("Java 17")));
        pickRuntime(page, 0);
        dialog.downloadButton()->click();
        QVERIFY(dialog.isVisible());
        // The box is still open after click() has returned, so it does not block; cleanup() closes
        // it.
        const QList<QMessageBox*> boxes = JavaUiTest::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first()->text(), message);
        QCOMPARE(m_server->hits("/jre17.tar.gz"), 0);
        QVERIFY(javaFolderEntries().isEmpty());
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("escaped"))));
    }

    // Installs a runtime through the settings page's Download button and expects the page's own
    // list to pick it up without a manual refresh.
    void javaPageListsTheDownloadedRuntime()
    {
        if (m_platform.isEmpty())
            QSKIP("No Java platform name on this machine");
        publish({archiveRuntime("java-runtime-gamma", "/jre17.tar.gz", runtimeArchive())});
        JavaPage page;
        QTRY_VERIFY_WITH_TIMEOUT(!page.managedJavaList()->isLoading(), 20000);
        QCOMPARE(page.managedJavas()->count(), 0);
        DialogAnswers answers;
        // Set at the end of the callback. QVERIFY cannot be used inside it, because the macro
        // returns without a value and the callback has to return an int, so an early exit is
        // noticed by checking this flag after the click.
        bool driven = false;
        // Queued before the click, which does not return until the dialog has been answered. The
        // value returned is the dialog's result as the page sees it.
        answers.queue([&driven](QDialog* dialog) -> int {
            auto* install = qobject_cast<Java::InstallDialog*>(dialog);
            if (!install)
                return QDialog::Rejected;
            install->show();
            Java::InstallJavaPage* mojang = show(*install, kVendors.first());
            if (!mojang || !pickMajor(mojang, QStringLiteral("Java 17")))
                return QDialog::Rejected;
            pickRuntime(mojang, 0);
            install->downloadButton()->click();
            driven = true;
            return install->result();
        });
        page.findChild<QPushButton*>(QStringLiteral("downloadJavaButton"))->click();
        QVERIFY(driven);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Install Java"));
        QVERIFY(QFileInfo(QDir(javaDir()).filePath(QStringLiteral("java-runtime-gamma/bin/java"))).isExecutable());
        // The list is reloaded in the background after the install, hence the polling instead of a
        // plain comparison.
        QTRY_COMPARE_WITH_TIMEOUT(page.managedJavas()->count(), 1, 20000);
    }

    // The Download buttons of the Java settings and of the setup wizard delete the Install Java
    // dialog as soon as it returns: a failed download is told before that, and the user reads the
    // reason before the dialog goes.
    void failedDownloadIsToldBeforeTheDialogGoes_data()
    {
        QTest::addColumn<bool>("wizard");
        QTest::addColumn<bool>("missing");  // the address answers 404; else the checksum is wrong
        QTest::newRow("settings page, 404") << false << true;
        QTest::newRow("settings page, wrong checksum") << false << false;
        QTest::newRow("setup wizard, 404") << true << true;
        QTest::newRow("setup wizard, wrong checksum") << true << false;
    }
    // Runs the two callers of the dialog with two kinds of failure. The install callback is still
    // inside its click on Download when the error box appears, so the second callback runs nested
    // in the first and can see whether the dialog is still up.
    void failedDownloadIsToldBeforeTheDialogGoes()
    {
        QFETCH(bool, wizard);
        QFETCH(bool, missing);
        if (m_platform.isEmpty())
            QSKIP("No Java platform name on this machine");
        const QByteArray archive = runtimeArchive();
        // For the 404 rows the entry keeps the correct checksum, so that the status is the only
        // thing wrong.
        QJsonObject runtime =
            archiveRuntime("java-runtime-gamma", "/jre17.tar.gz", archive, 17, missing ? QString() : QString(64, QLatin1Char('0')));
        // Replaces the answer that archiveRuntime() has just set for this route.
        if (missing)
            m_server->route("/jre17.tar.gz", Response::withStatus(404));
        publish({runtime});

        // Just one of the two is created. They are declared out here so that the owner of the
        // button outlives the click.
        std::unique_ptr<JavaPage> page;
        std::unique_ptr<JavaWizardWidget> wizardWidget;
        QPushButton* download = nullptr;
        if (wizard) {
            wizardWidget = std::make_unique<JavaWizardWidget>();
            download = wizardWidget->javaDownloadBtn;
        } else {
            page = std::make_unique<JavaPage>();
            QTRY_VERIFY_WITH_TIMEOUT(!page->managedJavaList()->isLoading(), 20000);
            download = page->findChild<QPushButton*>(QStringLiteral("downloadJavaButton"));
        }
        QVERIFY(download);

        DialogAnswers answers;
        // Turns null when the dialog is destroyed, which lets the code below test for the deletion
        // without touching a dead object.
        QPointer<Java::InstallDialog> install;
        bool driven = false;
        answers.queue([&](QDialog* dialog) -> int {
            install = qobject_cast<Java::InstallDialog*>(dialog);
            if (!install)
                return QDialog::Rejected;
            install->show();
            Java::InstallJavaPage* mojang = show(*install, kVendors.first());
            if (!mojang || !pickMajor(mojang, QStringLiteral("Java 17")))
                return QDialog::Rejected;
            pickRuntime(mojang, 0);
            install->downloadButton()->click();
            driven = true;
            return install->result();
        });
        bool dialogStillShown = false;
        // Answers the error box. The visibility is read before accept(), while the user would
        // still be reading the message.
        answers.queue([&](QDialog* box) -> int {
            dialogStillShown = install && install->isVisible();
            box->accept();
            return QDialog::Accepted;
        });
        download->click();
        QVERIFY(driven);
        // Shows that the failure came from the download itself and not from an entry refused
        // beforehand.
        QVERIFY(m_server->hits("/jre17.tar.gz") > 0);

        // Entry 0 is the install dialog and entry 1 the error box, in the order they appeared.
        QCOMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen().at(1).title, QStringLiteral("Error"));
        const QString text = answers.seen().at(1).text;
        // The length check makes sure that a reason follows the fixed prefix.
        QVERIFY2(text.startsWith(QStringLiteral("Java download failed: ")) && text.size() > QStringLiteral("Java download failed: ").size(),
                 qPrintable(text));
        QVERIFY(dialogStillShown);
        // A deletion asked for with deleteLater() waits for the event loop, which does not run
        // here, so the pending deletions are carried out by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!install);
        QVERIFY(javaFolderEntries().isEmpty());
        if (page)
            QCOMPARE(page->managedJavas()->count(), 0);
    }
};

// Supplies main() with an application object. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(JavaInstallDialogTest)
#include "tst_JavaInstallDialog.moc"
