/*
 * Tests the Java settings page on a temporary launcher folder: removing managed runtimes, the
 * texts of an empty and a failed list, the mouse wheel and the saving of JVM arguments. init()
 * writes two fake runtimes before a page exists, and the page finds them in the background, so
 * tests poll the list before they select or compare anything. Answers to confirmation boxes are
 * queued before the click that opens the box.
 */
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "DialogAnswers.h"
#include "JavaInstall.h"
#include "JavaInstallList.h"
#include "JavaTestServices.h"
#include "JavaUiTestSupport.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "WheelOverBoxes.h"
#include "java/JavaSettingsWidget.h"
#include "pages/global/JavaPage.h"
#include "versionselect/VersionListView.h"
#include "versionselect/VersionSelectWidget.h"

class JavaPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<JavaTestServices> m_services;

    QString javaFolder(const QString& name) const { return QDir(m_services->javaFolder()).filePath(name); }

    // Selects the runtime whose executable lies in that managed folder.
    static bool select(JavaPage& page, const QString& folder)
    {
        // Returns false when no entry matches, for instance because the list has not finished
        // loading, so wait for the expected count first.
        JavaInstallList* list = page.managedJavas();
        for (int row = 0; row < list->count(); ++row) {
            auto java = std::dynamic_pointer_cast<JavaInstall>(list->at(row));
            // The slashes make the name match a whole path component. Without them "jdk-17.0.1"
            // would also be found in ".../jdk-17.0.12/bin/java" and the wrong runtime could be
            // selected.
            if (java && java->path.contains(QLatin1Char('/') + folder + QLatin1Char('/'))) {
                page.managedJavaList()->view()->setCurrentIndex(list->index(row, 0));
                return true;
            }
        }
        return false;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_services = std::make_unique<JavaTestServices>(m_dir->path());
        // One folder name is a prefix of the other on purpose of the removal test: a loose match
        // on the name would hit both.
        QVERIFY(FakeJava::writeRuntime(javaFolder(QStringLiteral("jdk-17.0.1/bin/java")), "17.0.1"));
        QVERIFY(FakeJava::writeRuntime(javaFolder(QStringLiteral("jdk-17.0.12/bin/java")), "17.0.12"));
    }
    void cleanup()
    {
        JavaUiTest::closeBoxes();
        m_services.reset();
        m_dir.reset();
    }

    void removeOffersTheRightFolder_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    // Removes 17.0.12 and checks that its neighbour 17.0.1 stays, once with the question confirmed
    // and once with it declined.
    void removeOffersTheRightFolder()
    {
        QFETCH(bool, confirm);
        JavaPage page;
        QCOMPARE(page.id(), QStringLiteral("java-settings"));
        QTRY_COMPARE_WITH_TIMEOUT(page.managedJavas()->count(), 2, 20000);
        QVERIFY(select(page, QStringLiteral("jdk-17.0.12")));
        page.findChild<QTabWidget*>()->setCurrentIndex(1);
        page.resize(700, 500);
        UiShots::save(&page, QStringLiteral("JavaPageInstallations"));
        DialogAnswers answers;
        answers.queueButton(confirm ? QMessageBox::Yes : QMessageBox::No);
        page.findChild<QPushButton*>(QStringLiteral("removeJavaButton"))->click();
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().at(0).title, QStringLiteral("Confirm Deletion"));
        QCOMPARE(answers.seen().at(0).text,
                 QStringLiteral("You are about to remove  the Java installation named \"jdk-17.0.12\".\nAre you sure?"));
        // With Yes the folder has to be gone and with No it has to be there, so existence is the
        // opposite of confirm.
        QCOMPARE(QFileInfo::exists(javaFolder(QStringLiteral("jdk-17.0.12"))), !confirm);
        QVERIFY(QFileInfo::exists(javaFolder(QStringLiteral("jdk-17.0.1/bin/java"))));
        // A removal updates the list later, so the count is polled. After No it should stay at 2.
        QTRY_COMPARE_WITH_TIMEOUT(page.managedJavas()->count(), confirm ? 1 : 2, 20000);
    }

    // A runtime that is a link into a JDK elsewhere: Remove takes the link away and leaves the JDK,
    // which is not the launcher's, as it was.
    void removeOfALinkedRuntimeKeepsItsTarget()
    {
        // Inside the temporary folder but outside the managed Java folder, so it plays a JDK that
        // the system owns.
        const QString outside = m_dir->filePath(QStringLiteral("system/jdk-21"));
        QVERIFY(FakeJava::writeRuntime(outside + QStringLiteral("/bin/java"), "21.0.2"));
        // A second file besides bin/java, to notice a recursive delete that went through the link.
        TestUtil::writeFile(outside + QStringLiteral("/lib/modules"), "m");
        // The first argument is the existing target and the second the link to create.
        QVERIFY(QFile::link(outside, javaFolder(QStringLiteral("jdk-21"))));
        JavaPage page;
        // The two runtimes from init() plus the linked one.
        QTRY_COMPARE_WITH_TIMEOUT(page.managedJavas()->count(), 3, 20000);
        QVERIFY(select(page, QStringLiteral("jdk-21")));
        DialogAnswers answers;
        answers.queueButton(QMessageBox::Yes);
        page.findChild<QPushButton*>(QStringLiteral("removeJavaButton"))->click();
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().at(0).text,
                 QStringLiteral("You are about to remove  the Java installation named \"jdk-21\".\nAre you sure?"));
        // exists() follows links and gives false for a dangling one as well, so the link itself
        // has to be checked separately.
        QVERIFY(!QFileInfo(javaFolder(QStringLiteral("jdk-21"))).isSymLink());
        QVERIFY(!QFileInfo::exists(javaFolder(QStringLiteral("jdk-21"))));
        QVERIFY(QFileInfo::exists(outside + QStringLiteral("/bin/java")));
        QVERIFY(QFileInfo::exists(outside + QStringLiteral("/lib/modules")));
        QVERIFY(QFileInfo::exists(javaFolder(QStringLiteral("jdk-17.0.1/bin/java"))));
        QTRY_COMPARE_WITH_TIMEOUT(page.managedJavas()->count(), 2, 20000);
    }

    void managedListStretchesItsPathAndShowsAFailedLoad()
    {
        // The runtimes from init() are deleted before the page is built, so its first load finds
        // an empty folder.
        QVERIFY(QDir(javaFolder(QStringLiteral("jdk-17.0.1"))).removeRecursively());
        QVERIFY(QDir(javaFolder(QStringLiteral("jdk-17.0.12"))).removeRecursively());
        JavaPage page;
        VersionSelectWidget* list = page.managedJavaList();
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), 20000);
        QCOMPARE(list->view()->header()->sectionResizeMode(2), QHeaderView::Stretch);
        QCOMPARE(list->view()->accessibleDescription(), QStringLiteral("No managed Java versions are installed"));
        // What the list's load task reports when it fails.
        list->onTaskFailed(QStringLiteral("cannot read the Java folder"));
        QCOMPARE(list->view()->accessibleDescription(), QStringLiteral("Couldn't load the managed Java list!"));
        page.findChild<QTabWidget*>()->setCurrentIndex(1);
        page.resize(700, 500);
        UiShots::save(&page, QStringLiteral("JavaPageInstallations-failed"));
        // A refresh that succeeds has to replace the failure text with the one for an empty list.
        page.findChild<QPushButton*>(QStringLiteral("refreshJavaButton"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), 20000);
        QCOMPARE(list->view()->accessibleDescription(), QStringLiteral("No managed Java versions are installed"));
    }

    void wheelLeavesUnfocusedBoxesAlone()
    {
        JavaPage page;
        page.resize(700, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Without this guard the comparison below would also pass on a page where no box was found
        // to try.
        QVERIFY(!wheelableBoxes(&page).isEmpty());
        QCOMPARE(boxesTheWheelChanges(&page), QStringList());
    }

    // A questionable argument is reported but does not block saving: apply() still returns true,
    // the text is stored unchanged and one warning appears.
    void applyKeepsRefusedArgumentsAndWarnsOnce()
    {
        JavaPage page;
        page.javaSettings()->jvmArgsTextBox->setPlainText(QStringLiteral("-Xmx2G"));
        DialogAnswers answers;
        QVERIFY(page.apply());
        QCOMPARE(m_services->settings()->get(QStringLiteral("JvmArgs")).toString(), QStringLiteral("-Xmx2G"));
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().at(0).title, QStringLiteral("JVM arguments warning"));
    }
};

QTEST_MAIN(JavaPageTest)
#include "tst_JavaPage.moc"
