/*
 * Drives a ServersPage against a real servers.dat in a temporary instance and checks what the user
 * and the disk end up with. A test usually writes the list first, then builds and opens the page,
 * acts through its named actions and widgets, and compares the model, the file or the dialogs
 * seen. The instance and the services are shared through members that are rebuilt around each
 * test, so no list or launch record carries over. Saving is delayed by an interval, so tests that
 * look at the file either shorten it and wait or force the write another way.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "DialogAnswers.h"
#include "FileSystem.h"
#include "GameInstanceFolder.h"
#include "ServersModel.h"
#include "ShellTestServices.h"
#include "ShownText.h"
#include "UiShots.h"
#include "pages/instance/ServersPage.h"
#include "widgets/Toast.h"

namespace {

// The text of the newest toast over the page's window.
QString shownToast(QWidget& page)
{
    // The search starts at the top-level window, so a toast is found even if it is not a child of
    // the page. With no toast the result is an empty string, and a comparison with expected text
    // fails instead of reading from an empty list.
    const QList<Toast*> toasts = page.window()->findChildren<Toast*>();
    return toasts.isEmpty() ? QString() : toasts.last()->text();
}
Server named(const QString& name, const QString& address)
{
    Server server;
    server.name = name;
    server.address = address;
    return server;
}
}  // namespace

// Qt Test runs the private slots as tests, apart from init, cleanup and the _data functions, which
// feed rows to the test of the same name.
class ServersPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ShellTestServices> m_services;
    std::shared_ptr<MinecraftInstance> m_instance;

    // Writes the file directly, without going through a page. Call it before the page is built, or
    // call load() on the model afterwards, as the unreadable file test does.
    void writeServers(const QList<Server>& servers)
    {
        FS::write(QDir(m_instance->gameRoot()).filePath(QStringLiteral("servers.dat")), ServersModel::encode(servers));
    }
    // Looks up by object name and gives null when nothing matches, so the names in the tests have
    // to follow those set in the page.
    static QAction* action(ServersPage& page, const char* name) { return page.findChild<QAction*>(QLatin1String(name)); }
    static void select(ServersPage& page, int row)
    {
        auto* view = page.findChild<QTreeView*>(QStringLiteral("serversView"));
        // The index comes from the view's own model, which is the one its selection model accepts.
        // ClearAndSelect with Rows moves the selection along with the current index, so both point
        // at the same full row.
        view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    static QStringList names(ServersPage& page)
    {
        QStringList list;
        for (int row = 0; row < page.model()->rowCount(); ++row)
            list.append(page.model()->at(row)->name);
        return list;
    }

private Q_SLOTS:
    // Runs before each test and each data row. The services come before the instance because
    // opening it needs their settings, and the game folder is created here so that servers.dat has
    // a place to go.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        GameInstanceFolder folder(QDir(m_dir->path()).filePath(QStringLiteral("instances/inst")));
        folder.writeComponents("[]");
        m_instance = folder.open(m_services->settings());
        QDir().mkpath(m_instance->gameRoot());
    }
    void cleanup()
    {
        // Released in the reverse order of init: the instance before the services whose settings
        // it was opened with, and the directory last, since destroying it deletes the files.
        m_instance.reset();
        m_services.reset();
        m_dir.reset();
    }

    void addPlacesAfterTheCurrentRow_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("expected");
        // With no current row (-1) the new server lands at 0, ahead of both existing ones.
        // Otherwise it goes to the selected row plus one, so 1 gives 2, the end of the two-row
        // list.
        QTest::newRow("none") << -1 << 0;
        QTest::newRow("first") << 0 << 1;
        QTest::newRow("last") << 1 << 2;
    }
    void addPlacesAfterTheCurrentRow()
    {
        QFETCH(int, selected);
        QFETCH(int, expected);
        writeServers(
            {named(QStringLiteral("One"), QStringLiteral("one.example")), named(QStringLiteral("Two"), QStringLiteral("two.example"))});
        ServersPage page(m_instance);
        page.opened();
        if (selected >= 0)
            select(page, selected);
        action(page, "actionAdd")->trigger();
        QCOMPARE(page.currentRow(), expected);
        QCOMPARE(page.model()->at(expected)->name, QStringLiteral("Minecraft Server"));
        QCOMPARE(page.findChild<QLineEdit*>(QStringLiteral("nameLine"))->text(), QStringLiteral("Minecraft Server"));
        page.closed();
    }

    void editsReachTheListAndTheFile()
    {
        writeServers({named(QStringLiteral("One"), QStringLiteral("one.example"))});
        ServersPage page(m_instance);
        page.resize(800, 500);
        page.opened();
        // A short interval lets the delayed save happen well within the time QTRY_VERIFY waits
        // below.
        page.model()->setSaveInterval(50);
        select(page, 0);
        auto* name = page.findChild<QLineEdit*>(QStringLiteral("nameLine"));
        // Selecting the old text first makes the typed keys replace "One" rather than add to it.
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Renamed"));
        QCOMPARE(page.model()->data(page.model()->index(0, 0)).toString(), QStringLiteral("Renamed"));
        page.findChild<QComboBox*>(QStringLiteral("resourceComboBox"))->setCurrentIndex(2);
        QCOMPARE(page.model()->at(0)->resourcePolicy, ServerResourcePolicy::Never);
        QTRY_VERIFY(!page.model()->isSavePending());
        // A second model reads the folder afresh, so these values come from the disk and not from
        // the page's memory.
        ServersModel reread(m_instance->gameRoot());
        reread.load();
        QCOMPARE(reread.at(0)->name, QStringLiteral("Renamed"));
        QCOMPARE(reread.at(0)->resourcePolicy, ServerResourcePolicy::Never);
        UiShots::save(&page, QStringLiteral("ServersPage"));
        page.closed();
    }

    void movesKeepTheCurrentServer()
    {
        writeServers({named(QStringLiteral("A"), QStringLiteral("a")), named(QStringLiteral("B"), QStringLiteral("b"))});
        ServersPage page(m_instance);
        page.opened();
        select(page, 0);
        // Row 0 is already the top, so moving up changes nothing. Moving down then turns A, B into
        // B, A with A still current at row 1, and a further move down stops at the end.
        action(page, "actionMove_Up")->trigger();
        QCOMPARE(page.currentRow(), 0);
        action(page, "actionMove_Down")->trigger();
        QCOMPARE(page.currentRow(), 1);
        QCOMPARE(names(page), QStringList({QStringLiteral("B"), QStringLiteral("A")}));
        action(page, "actionMove_Down")->trigger();
        QCOMPARE(page.currentRow(), 1);
        page.closed();
    }

    void removeAsksFirst()
    {
        writeServers({named(QStringLiteral("A"), QStringLiteral("a")), named(QStringLiteral("B"), QStringLiteral("b"))});
        ServersPage page(m_instance);
        page.opened();
        select(page, 1);
        {
            // No answer is queued here, and the list must still hold two servers afterwards: only
            // a confirmed question removes one. The scope ends this object before the next one is
            // made.
            DialogAnswers answers;
            action(page, "actionRemove")->trigger();
            QCOMPARE(answers.seen().first().title, QStringLiteral("Confirm Removal"));
            QVERIFY(answers.seen().first().text.startsWith(QStringLiteral("You are about to remove \"B\".")));
        }
        QCOMPARE(page.model()->rowCount(), 2);
        // Removing a server above the current one keeps the same server current.
        DialogAnswers answers;
        answers.queueButton(QMessageBox::Yes);
        page.model()->removeServer(0);
        // B was current at row 1. With A gone from above it, the current row has to drop to 0 to
        // stay on B.
        QCOMPARE(page.currentRow(), 0);
        QCOMPARE(page.model()->at(page.currentRow())->name, QStringLiteral("B"));
        page.closed();
    }

    // The answer comes later: what changed while the question was open does not point the removal
    // at another server.
    void removeTakesTheServerAskedAbout_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("left");
        // B at row 1 is asked about, then C becomes current before Yes is given. B must go,
        // leaving A and C. If the game starts meanwhile, Yes removes nothing and all three stay.
        QTest::newRow("another server made current") << "current" << QStringList{QStringLiteral("A"), QStringLiteral("C")};
        QTest::newRow("the game started") << "running" << QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    }
    void removeTakesTheServerAskedAbout()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, left);
        writeServers({named(QStringLiteral("A"), QStringLiteral("a")), named(QStringLiteral("B"), QStringLiteral("b")),
                      named(QStringLiteral("C"), QStringLiteral("c"))});
        ServersPage page(m_instance);
        page.opened();
        select(page, 1);
        DialogAnswers answers;
        // The handler runs while the question is open, so the change happens between asking and
        // answering. It then answers Yes in both cases.
        answers.queue([&](QDialog* dialog) {
            if (meanwhile == QLatin1String("current"))
                select(page, 2);
            else
                m_instance->setRunning(true);
            return DialogAnswers::answerButton(QMessageBox::Yes)(dialog);
        });
        action(page, "actionRemove")->trigger();
        QCOMPARE(answers.seen().size(), 1);
        QVERIFY(answers.seen().first().text.startsWith(QStringLiteral("You are about to remove \"B\".")));
        QCOMPARE(names(page), left);
        m_instance->setRunning(false);
        page.closed();
    }

    void joinLaunchesIntoTheServer()
    {
        writeServers({named(QStringLiteral("A"), QStringLiteral("play.example:25570"))});
        ServersPage page(m_instance);
        page.opened();
        select(page, 0);
        action(page, "actionJoin")->trigger();
        QCOMPARE(m_services->launched.size(), 1);
        // Compares pointers: the launch must be for this very instance.
        QCOMPARE(m_services->launched.first(), m_instance.get());
        page.closed();
    }

    void failedSaveIsShownOnce()
    {
        // A file where the game folder should be: the list cannot be written there.
        QDir(m_instance->gameRoot()).removeRecursively();
        FS::write(m_instance->gameRoot(), "x");
        ServersPage page(m_instance);
        page.opened();
        page.model()->setSaveInterval(10);
        DialogAnswers answers;
        // Has to be set before the save is attempted. Qt Test also fails the test if the announced
        // warning never arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to save server list:")));
        action(page, "actionAdd")->trigger();
        QTRY_COMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Error"));
        // Several 10 ms save intervals pass in this wait, so a retry that reported the failure
        // again would raise the count above 1.
        QTest::qWait(60);
        QCOMPARE(answers.seen().size(), 1);
        page.closed();
    }

    // A file that is there but cannot be read is never replaced: the page says so, and adding
    // is refused with the reason instead of showing a server that would be lost.
    void unreadableFileIsToldAndEditsRefused()
    {
        const QString path = QDir(m_instance->gameRoot()).filePath(QStringLiteral("servers.dat"));
        // The length is given because the literal contains zero bytes, at which the constructor
        // would otherwise stop. It is 6 bytes, the 7 letters of the word and 5 more, 18 in all.
        const QByteArray garbage("\x0a\x00\x00\x09\x00\x07servers\x0a\x00\x00\x00\x05", 18);
        FS::write(path, garbage);
        ServersPage page(m_instance);
        page.resize(800, 500);
        page.opened();
        auto* notice = page.findChild<QLabel*>(QStringLiteral("loadErrorLabel"));
        QVERIFY(notice);
        // isVisibleTo asks whether the label would show if the page did, so it works without the
        // page being on screen.
        QVERIFY(notice->isVisibleTo(&page));
        QVERIFY(notice->text().startsWith(QStringLiteral("The server list %1 could not be read").arg(path)));
        UiShots::save(&page, QStringLiteral("ServersPageUnreadable"));

        DialogAnswers answers;
        action(page, "actionAdd")->trigger();
        QTRY_COMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Server list cannot be changed"));
        QVERIFY(answers.seen().first().text.contains(path));
        QCOMPARE(page.model()->rowCount(), 0);
        QVERIFY(!page.findChild<QLineEdit*>(QStringLiteral("nameLine"))->isEnabled());
        // The refused edit must leave the file byte for byte as it was.
        QCOMPARE(FS::read(path), garbage);

        // Readable again (the game wrote it anew): the notice goes and edits are taken.
        writeServers({named(QStringLiteral("A"), QStringLiteral("a"))});
        page.model()->load();
        QVERIFY(!notice->isVisibleTo(&page));
        action(page, "actionAdd")->trigger();
        // One server read from the new file plus the one just added.
        QCOMPARE(page.model()->rowCount(), 2);
        page.closed();
    }

    // The notice names the file, whose path holds the instance's folder: shown as written.
    void unreadableFileNoticeShowsThePathAsWritten()
    {
        // The folder name holds something that looks like a bold tag. A label that took its text
        // as rich text would swallow the tag and show a different path.
        GameInstanceFolder folder(QDir(m_dir->path()).filePath(QStringLiteral("instances/a <b>b")));
        folder.writeComponents("[]");
        const std::shared_ptr<MinecraftInstance> instance = folder.open(m_services->settings());
        QDir().mkpath(instance->gameRoot());
        const QString path = QDir(instance->gameRoot()).filePath(QStringLiteral("servers.dat"));
        FS::write(path, QByteArray("\x0a\x00\x00\x09\x00\x07servers\x0a\x00\x00\x00\x05", 18));
        ServersPage page(instance);
        page.opened();
        auto* notice = page.findChild<QLabel*>(QStringLiteral("loadErrorLabel"));
        QVERIFY(notice);
        const QStringList texts = ShownText::texts(notice);
        QVERIFY2(ShownText::anyContains(texts, QStringLiteral("The server list %1 could not be read").arg(path)),
                 qPrintable(texts.join(QLatin1Char('|'))));
        page.closed();
    }

    void runningGameLocksEditsButNotCopy()
    {
        writeServers({named(QStringLiteral("A"), QStringLiteral("a.example"))});
        ServersPage page(m_instance);
        page.opened();
        // A minute is far longer than the test, so the timer cannot be what writes the pending
        // edit; starting the game has to do it.
        page.model()->setSaveInterval(60000);
        select(page, 0);
        page.model()->setServerName(0, QStringLiteral("pending"));
        m_instance->setRunning(true);
        // The pending edit is written before the lock.
        QVERIFY(!page.model()->isSavePending());
        QVERIFY(!action(page, "actionAdd")->isEnabled());
        QVERIFY(!action(page, "actionJoin")->isEnabled());
        QVERIFY(!page.findChild<QLineEdit*>(QStringLiteral("nameLine"))->isEnabled());
        QVERIFY(action(page, "actionCopy_Address")->isEnabled());
        action(page, "actionCopy_Address")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("a.example"));
        QCOMPARE(shownToast(page), QStringLiteral("Server address copied to clipboard."));
        m_instance->setRunning(false);
        QVERIFY(action(page, "actionAdd")->isEnabled());
        page.closed();
    }
};

// The class is declared in a source file, so its moc output is included here, after the class it
// refers to.
QTEST_MAIN(ServersPageTest)
#include "tst_ServersPage.moc"
