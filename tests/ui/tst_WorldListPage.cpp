/*
 * Drives the world list page of a game instance against real files in a temporary folder, and
 * checks what reaches the disk, the clipboard, the tree view and the dialogs. The fixture builds a
 * fresh folder, services and instance holding one world before each test and drops them
 * afterwards, so tests share no state. A typical test opens the page, selects the first row,
 * queues dialog answers, triggers a named action and then compares the saves folder or the
 * recorded dialogs. Answers have to be queued before the trigger, because a dialog can open and
 * finish inside it. Results that arrive through the event loop are polled with the QTRY macros.
 */
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <optional>
#include <sstream>

#include "DialogAnswers.h"
#include "FileSystem.h"
#include "GZip.h"
#include "GameInstanceFolder.h"
#include "LockedFile.h"
#include "ShellTestServices.h"
#include "ShownText.h"
#include "TestArchive.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "WorldList.h"
#include "nbt/io/stream_writer.h"
#include "nbt/nbt_tags.h"
#include "pages/PageContainer.h"
#include "pages/PageView.h"
#include "pages/instance/DataPackPage.h"
#include "pages/instance/WorldListPage.h"
#include "widgets/Toast.h"
#include "widgets/WideBar.h"

namespace {

// A level.dat whose level data holds just these values.
QByteArray levelDatWith(nbt::tag_compound data)
{
    // The values go one level down, under "Data" in an unnamed root tag, and the written bytes are
    // gzipped, so the result can be stored as a level.dat without further work.
    nbt::tag_compound root;
    root.put("Data", std::move(data));
    std::ostringstream out;
    nbt::io::write_tag("", root, out);
    QByteArray compressed;
    GZip::zip(QByteArray::fromStdString(out.str()), compressed);
    return compressed;
}

// Toasts are looked up from the page's window, not from the page, so one parented elsewhere in
// that window is found too. The last child found is taken as the current one, and a window without
// toasts gives an empty string.
QString shownToast(QWidget& page)
{
    const QList<Toast*> toasts = page.window()->findChildren<Toast*>();
    return toasts.isEmpty() ? QString() : toasts.last()->text();
}

// Deletions skip the desktop trash and stay in the test's folder.
class SandboxedRun {
public:
    // The marker file is written before its path is handed over, so the path names an existing
    // file from the start. It lies in the test's folder and goes away with it.
    explicit SandboxedRun(const QString& folder) : m_marker(QDir(folder).filePath(QStringLiteral("flatpak-info")))
    {
        FS::write(m_marker, "x");
        FS::setFlatpakMarkerForTesting(m_marker);
    }
    // The override is global to the process, so it is taken back here. As a destructor this also
    // runs when a failed check leaves the test early, and later tests do not inherit the marker.
    ~SandboxedRun() { FS::setFlatpakMarkerForTesting(QString()); }

private:
    QString m_marker;
};

}  // namespace

// Test fixture whose private helpers prepare worlds and a fake editor and reach into the page by
// object name. The private slots are the tests, and a slot ending in _data supplies the rows for
// the slot of the same name.
class WorldListPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared between the folder it works in and the instance that uses its settings. Members are
    // destroyed in reverse order, so this order also holds if cleanup did not run.
    std::unique_ptr<ShellTestServices> m_services;
    std::shared_ptr<MinecraftInstance> m_instance;

    // Derived from the instance's game root, so it can be called only between init and cleanup.
    QString saves() const { return QDir(m_instance->gameRoot()).filePath(QStringLiteral("saves")); }
    static QByteArray levelData()
    {
        // A data file that cannot be opened gives an empty array, which addWorld turns into a
        // failed check. The level stored here is named "Multi 5" and has the seed 4294967295,
        // values that several tests compare against.
        QFile level(TestUtil::dataPath(QStringLiteral("nbt/level.dat")));
        return level.open(QIODevice::ReadOnly) ? level.readAll() : QByteArray();
    }
    // The folder name and the level name are independent: with the default level, the folder "My
    // World" holds a world shown as "Multi 5". A failed check in here returns from this helper
    // only and marks the test as failed, while the calling test runs on.
    void addWorld(const QString& folder, const QByteArray& level = levelData())
    {
        QVERIFY(!level.isEmpty());
        FS::write(QDir(saves()).filePath(folder + QStringLiteral("/level.dat")), level);
    }
    static QByteArray tagBomb()
    {
        QFile level(TestUtil::dataPath(QStringLiteral("nbt/tagbomb-level.dat")));
        return level.open(QIODevice::ReadOnly) ? level.readAll() : QByteArray();
    }
    // Builds a new World from the folder on each call, so the answer comes from the disk and not
    // from the list the page shows.
    QString levelNameIn(const QString& folder) const { return World(QFileInfo(QDir(saves()).filePath(folder))).levelName(); }
    // Hidden entries are included so that leftovers with a dot name fail a comparison. QDir sorts
    // by name by default, which lets tests compare against a list in alphabetical order.
    QStringList savesEntries() const { return QDir(saves()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }
    // A stand-in for the world editor: a shell script that runs the given body.
    QString writeEditor(const QString& body, bool executable = true)
    {
        // The tool is a folder with the script inside it, and the setting points at the folder.
        // With executable set to false the script still exists but lacks the execute bit, so
        // starting it fails.
        const QString tool = m_dir->filePath(QStringLiteral("mcedit"));
        FS::write(tool + QStringLiteral("/mcedit.sh"), (QStringLiteral("#!/bin/sh\n") + body).toUtf8());
        QFile::setPermissions(tool + QStringLiteral("/mcedit.sh"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                       (executable ? QFileDevice::ExeOwner : QFileDevice::Permissions()));
        m_services->settings()->set(QStringLiteral("MCEditPath"), tool);
        return tool;
    }
    // Finds an action by its object name. The result is null for an unknown name and callers use
    // it unchecked, so renaming an action in the page means changing the names here as well.
    static QAction* action(WorldListPage& page, const char* name) { return page.findChild<QAction*>(QLatin1String(name)); }
    static void selectFirst(WorldListPage& page)
    {
        auto* view = page.findChild<QTreeView*>(QStringLiteral("worldTreeView"));
        // The rows may arrive after opened() has returned, so the event loop runs until there is
        // one. Without the wait, index(0, 0) could be invalid and nothing would be selected.
        QTRY_VERIFY(view->model()->rowCount() > 0);
        // Sets the current index and selects the whole row in one call, so that actions find a
        // world whether they look at the current index or at the selection.
        view->selectionModel()->setCurrentIndex(view->model()->index(0, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

private Q_SLOTS:
    // Runs before every test and before every data row, so a row that deletes or renames worlds
    // does not affect the next one.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        // Registered here so that the instance is opened with the setting known, and writeEditor
        // can later set it by name.
        m_services->settings()->registerSetting(QStringLiteral("MCEditPath"), QString());
        GameInstanceFolder folder(QDir(m_dir->path()).filePath(QStringLiteral("instances/inst")));
        folder.writeComponents("[]");
        m_instance = folder.open(m_services->settings());
        addWorld(QStringLiteral("My World"));
    }
    void cleanup()
    {
        // Released in the reverse order of init: the instance was opened with the services'
        // settings, and both work on files in the folder that goes last.
        m_instance.reset();
        m_services.reset();
        m_dir.reset();
    }

    void noJoinWithoutQuickPlay()
    {
        WorldListPage page(m_instance);
        page.opened();
        selectFirst(page);
        QVERIFY(!action(page, "actionJoin")->isEnabled());
        QVERIFY(!page.findChild<WideBar*>(QStringLiteral("toolBar"))->actions().contains(action(page, "actionJoin")));
        // The seed action being enabled proves that a world is selected, so the disabled join
        // action above is not merely the result of an empty selection.
        QVERIFY(action(page, "actionCopy_Seed")->isEnabled());
        // Nothing is compared after this trigger. The page just has to come through it and still
        // be usable for the picture and for closed().
        action(page, "actionJoin")->trigger();
        UiShots::save(&page, QStringLiteral("WorldListPage"));
        page.closed();
    }

    void mceditGetsTheWorldFolderOnly()
    {
        const QString tool = m_dir->filePath(QStringLiteral("mcedit"));
        const QString record = m_dir->filePath(QStringLiteral("argv.txt"));
        // The script appends each argument on a line of its own. One argument with a space, such
        // as a path ending in "My World", stays one line, while a second argument would add a line
        // and fail the comparison.
        FS::write(tool + QStringLiteral("/mcedit.sh"),
                  QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n").arg(record).toUtf8());
        QFile::setPermissions(tool + QStringLiteral("/mcedit.sh"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The setting holds a folder, and this static lookup has to find the script inside it.
        QCOMPARE(WorldListPage::mceditProgram(tool), tool + QStringLiteral("/mcedit.sh"));
        m_services->settings()->set(QStringLiteral("MCEditPath"), tool);

        WorldListPage page(m_instance);
        page.opened();
        selectFirst(page);
        action(page, "actionMCEdit")->trigger();
        QTRY_VERIFY(QFile::exists(record));
        // The shell creates the file before printf has written to it, so the content is polled as
        // well and not read once as soon as the file exists.
        QTRY_COMPARE(QString::fromUtf8(FS::read(record)), QDir(saves()).filePath(QStringLiteral("My World")) + QLatin1Char('\n'));
        page.closed();
    }

    void mceditWithoutEditorSaysSo()
    {
        WorldListPage page(m_instance);
        page.opened();
        selectFirst(page);
        // Has to exist before the trigger, as it records the dialogs that appear while it lives.
        DialogAnswers answers;
        action(page, "actionMCEdit")->trigger();
        QTRY_COMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("No MCEdit found or set up!"));
        QCOMPARE(answers.seen().first().text,
                 QStringLiteral("You do not have MCEdit set up or it was moved.\nYou can set it up in the global settings."));
        page.closed();
    }

    // Started from its own folder, once however often the action comes while it is starting.
    void mceditStartsOnceFromItsFolder()
    {
        const QString record = m_dir->filePath(QStringLiteral("runs.txt"));
        // Every run appends its working directory, so the file counts the starts as well as naming
        // the folder. The -P option resolves symbolic links, which is why the expected path
        // further down is the canonical one.
        const QString tool = writeEditor(QStringLiteral("pwd -P >> '%1'\n").arg(record));
        WorldListPage page(m_instance);
        page.opened();
        selectFirst(page);
        DialogAnswers answers;
        action(page, "actionMCEdit")->trigger();
        // Follows the first trigger without returning to the event loop, so the first start cannot
        // have been reported as finished in between.
        action(page, "actionMCEdit")->trigger();
        QTRY_VERIFY(QFile::exists(record));
        // Gives a wrongly started second editor time to append its line. Without the pause, the
        // comparison could pass before that line is written.
        QTest::qWait(300);
        QCOMPARE(QString::fromUtf8(FS::read(record)), QFileInfo(tool).canonicalFilePath() + QLatin1Char('\n'));
        QCOMPARE(answers.seen().size(), 0);
        page.closed();
    }

    void mceditFailureIsTold_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("executable");
        // The script sends itself the signal, so this editor does start and then dies.
        QTest::newRow("crashes") << "kill -SEGV $$\n" << true;
        // Here the body does not run at all, because the script has no execute bit. Both rows must
        // lead to the same message.
        QTest::newRow("cannot start") << "exit 0\n" << false;
    }

    void mceditFailureIsTold()
    {
        QFETCH(QString, body);
        QFETCH(bool, executable);
        writeEditor(body, executable);
        // The page is a child of this window, which deletes it when the test ends, also after a
        // failed check. That is why the page is created with new and not deleted by hand.
        QWidget window;
        auto* page = new WorldListPage(m_instance, &window);
        page->opened();
        selectFirst(*page);
        DialogAnswers answers;
        action(*page, "actionMCEdit")->trigger();
        QTRY_COMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("MCEdit failed to start!"));
        QCOMPARE(answers.seen().first().text, QStringLiteral("MCEdit failed to start.\nIt may be necessary to reinstall it."));
        // The failure ended the start: the editor can be tried again.
        action(*page, "actionMCEdit")->trigger();
        QTRY_COMPARE(answers.seen().size(), 2);
        page->closed();
    }

    void mceditOutlivesThePage()
    {
        const QString record = m_dir->filePath(QStringLiteral("late.txt"));
        // The editor writes its file only after half a second, when the page is long gone. An
        // editor that was stopped together with the page would leave no file.
        writeEditor(QStringLiteral("sleep 0.5\necho done > '%1'\n").arg(record));
        {
            WorldListPage page(m_instance);
            page.opened();
            selectFirst(page);
            action(page, "actionMCEdit")->trigger();
            // Lets the event loop run so the script can get going, yet stays well below its half
            // second of sleep.
            QTest::qWait(100);
            page.closed();
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 5000);
    }

    void deleteAsksFirst()
    {
        WorldListPage page(m_instance);
        page.opened();
        selectFirst(page);
        {
            // No answer is queued, so the dialog is recorded but not confirmed, and the world must
            // still be there afterwards. The inner scope ends this recorder before the next one is
            // made.
            DialogAnswers answers;
            action(page, "actionRemove")->trigger();
            QCOMPARE(answers.seen().size(), 1);
            QCOMPARE(answers.seen().first().title, QStringLiteral("Confirm Deletion"));
        }
        QVERIFY(QFileInfo::exists(QDir(saves()).filePath(QStringLiteral("My World"))));
        DialogAnswers answers;
        answers.queueButton(QMessageBox::Yes);
        action(page, "actionRemove")->trigger();
        // Checks that the folder has left the saves folder, not by which way it was removed. The
        // wait allows for a removal that ends after the trigger has returned.
        QTRY_VERIFY(!QFileInfo::exists(QDir(saves()).filePath(QStringLiteral("My World"))));
        page.closed();
    }

    void copySeed()
    {
        WorldListPage page(m_instance);
        page.opened();
        selectFirst(page);
        action(page, "actionCopy_Seed")->trigger();
        // This seed is 2 to the power of 32 minus 1, which does not fit a signed 32-bit number.
        // Passing it through an int would typically put -1 on the clipboard.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("4294967295"));
        QCOMPARE(shownToast(page), QStringLiteral("World seed copied to clipboard."));
        page.closed();
    }

    void copySeedKeepsTheSign()
    {
        // Takes away the world that init added, so the first row can only be the one created
        // below.
        QVERIFY(QDir(saves()).removeRecursively());
        nbt::tag_compound data;
        // A seed is a signed 64-bit value. Read as unsigned, -4242 would be copied as
        // 18446744073709547374.
        data.put("RandomSeed", nbt::tag_long(-4242));
        addWorld(QStringLiteral("Negative"), levelDatWith(std::move(data)));
        WorldListPage page(m_instance);
        page.opened();
        selectFirst(page);
        action(page, "actionCopy_Seed")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("-4242"));
        page.closed();
    }

    // The saves folder changes while the confirmation waits: the world asked about is deleted,
    // not whichever world holds its row by then.
    void deleteFindsTheWorldAgain()
    {
        SandboxedRun sandbox(m_dir->path());
        WorldListPage page(m_instance);
        page.opened();
        selectFirst(page);
        DialogAnswers answers;
        // The queued function runs while the confirmation is open, between the question and the
        // answer. That is the moment at which a remembered row number would go stale.
        answers.queue([this](QDialog* dialog) {
            addWorld(QStringLiteral("Another World"));
            // Refreshes the list at once, so the test does not depend on when a change in the
            // folder is noticed.
            m_instance->worldList()->update();
            return DialogAnswers::answerButton(QMessageBox::Yes)(dialog);
        });
        action(page, "actionRemove")->trigger();
        QCOMPARE(answers.seen().size(), 1);
        // Both worlds carry the level name "Multi 5", so it is the folder name left on disk that
        // tells which of them was deleted.
        QCOMPARE(savesEntries(), QStringList{QStringLiteral("Another World")});
        page.closed();
    }

    // The saves folder changes (the running game, a world added from outside) while the name dialog
    // is open, or while the question about changing a world while the game runs is: the world asked
    // about is the one renamed or copied, or the user learns it is gone.
    void renameAndCopyFindTheWorldAgain_data()
    {
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<bool>("worldStays");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("gameRuns");
        // Four cases, each with the game stopped and running, give eight rows. The entries are
        // what the saves folder must hold at the end: a rename turns "My World" into "New", a copy
        // keeps both, and a world that is gone leaves just "Another World".
        for (const bool gameRuns : {false, true}) {
            const QString when = gameRuns ? QStringLiteral(", game running") : QString();
            QTest::addRow("rename, rows moved%s", qPrintable(when)) << "actionRename" << true << QStringList{"Another World", "New"} << gameRuns;
            QTest::addRow("copy, rows moved%s", qPrintable(when))
                << "actionCopy" << true << QStringList{"Another World", "My World", "New"} << gameRuns;
            QTest::addRow("rename, world gone%s", qPrintable(when)) << "actionRename" << false << QStringList{"Another World"} << gameRuns;
            QTest::addRow("copy, world gone%s", qPrintable(when)) << "actionCopy" << false << QStringList{"Another World"} << gameRuns;
        }
    }
    void renameAndCopyFindTheWorldAgain()
    {
        QFETCH(QString, actionName);
        QFETCH(bool, worldStays);
        QFETCH(QStringList, entries);
        QFETCH(bool, gameRuns);
        m_instance->setRunning(gameRuns);
        // The check macros return from the test when they fail, so the running state is reset by a
        // guard and not by a last line that might not be reached.
        const auto stopped = qScopeGuard([this] { m_instance->setRunning(false); });
        WorldListPage page(m_instance);
        page.opened();
        selectFirst(page);
        const auto changeTheSaves = [&] {
            addWorld(QStringLiteral("Another World"));
            if (!worldStays)
                QDir(QDir(saves()).filePath(QStringLiteral("My World"))).removeRecursively();
            m_instance->worldList()->update();
        };
        DialogAnswers answers;
        // A running game brings one more dialog, the question, in front of the name dialog. The
        // change is then made there, so the world has to be looked up again after the question,
        // before a name is asked for.
        if (gameRuns) {
            answers.queue([&](QDialog* dialog) {
                changeTheSaves();
                return DialogAnswers::answerButton(QMessageBox::Yes)(dialog);
            });
        }
        answers.queue([&](QDialog* dialog) {
            // When the world vanished during the question, this answer meets the notice instead of
            // the name dialog. The cast gives null for it, and the notice is simply closed.
            auto* input = qobject_cast<QInputDialog*>(dialog);
            if (!input)
                return int(QDialog::Rejected);
            // With the game running, the change was already made during the question and must not
            // happen twice.
            if (!gameRuns)
                changeTheSaves();
            input->setTextValue(QStringLiteral("New"));
            return int(QDialog::Accepted);
        });
        action(page, actionName.toLatin1().constData())->trigger();
        if (gameRuns)
            QCOMPARE(answers.seen().first().text,
                     QStringLiteral("Changing a world while Minecraft is running is potentially unsafe.\nDo you wish to proceed?"));
        if (worldStays) {
            // With the game running these are the question and the name dialog, otherwise just the
            // name dialog. One more would mean that an error was reported.
            QCOMPARE(answers.seen().size(), gameRuns ? 2 : 1);
            QCOMPARE(answers.seen().last().title, QStringLiteral("World name"));
        } else {
            // After the name dialog, or instead of it once the question is answered.
            QTRY_COMPARE(answers.seen().size(), 2);
            if (!gameRuns)
                QCOMPARE(answers.seen().first().title, QStringLiteral("World name"));
            QVERIFY(answers.seen().at(1).text.contains(QStringLiteral("no longer in the saves folder")));
        }
        QCOMPARE(savesEntries(), entries);
        // The added world must keep its own name, which shows that the new name was not written to
        // the world that came in from outside.
        QCOMPARE(levelNameIn(QStringLiteral("Another World")), QStringLiteral("Multi 5"));
        // Holds for the rename and for the copy: the name typed in becomes both the folder name
        // and the level name stored inside.
        if (worldStays)
            QCOMPARE(levelNameIn(QStringLiteral("New")), QStringLiteral("New"));
        page.closed();
    }

    // The page opens sorted by name from A to Z; a renamed world stays the current one, also once
    // the saves folder's watcher has read the moved folder, so the next Delete asks about it.
    void orderAndCurrentWorldAfterRename()
    {
        QVERIFY(QDir(saves()).removeRecursively());
        // The lower-case "alpha" is deliberate test data: by plain character codes the order would
        // be Bravo, Charlie, alpha, so only sorting without regard to case gives the order
        // expected below.
        for (const auto& [folder, name] : {std::pair{"b", "Bravo"}, std::pair{"a", "alpha"}, std::pair{"c", "Charlie"}}) {
            nbt::tag_compound data;
            data.put("LevelName", std::string(name));
            addWorld(QString::fromLatin1(folder), levelDatWith(std::move(data)));
        }
        WorldListPage page(m_instance);
        page.opened();
        auto* view = page.findChild<QTreeView*>(QStringLiteral("worldTreeView"));
        // Reads the names through the view's own model, row by row, so the result is in the order
        // the user sees.
        const auto shownNames = [view] {
            QStringList names;
            for (int row = 0; row < view->model()->rowCount(); ++row)
                names.append(view->model()->index(row, 0).data(WorldList::NameRole).toString());
            return names;
        };
        QTRY_COMPARE(shownNames(), (QStringList{"alpha", "Bravo", "Charlie"}));
        // Row 1 is Bravo. Renamed to Zulu it moves to row 2, so a page that kept the row number
        // would end up on Charlie.
        view->setCurrentIndex(view->model()->index(1, 0));

        DialogAnswers answers;
        answers.queue([](QDialog* dialog) {
            auto* input = qobject_cast<QInputDialog*>(dialog);
            if (!input)
                return int(QDialog::Rejected);
            input->setTextValue(QStringLiteral("Zulu"));
            return int(QDialog::Accepted);
        });
        action(page, "actionRename")->trigger();
        QCOMPARE(answers.seen().size(), 1);
        QTRY_COMPARE(shownNames(), (QStringList{"alpha", "Charlie", "Zulu"}));
        QCOMPARE(view->currentIndex().data(WorldList::NameRole).toString(), QStringLiteral("Zulu"));
        // The current index and the selection are separate in Qt, and after a rebuild one can be
        // right without the other, so both are checked.
        QVERIFY(view->selectionModel()->isRowSelected(view->currentIndex().row(), QModelIndex()));
        // The folder moved with the name: the watcher rebuilds the list once more.
        QTest::qWait(300);
        QCOMPARE(view->currentIndex().data(WorldList::NameRole).toString(), QStringLiteral("Zulu"));
        // No answer is queued for this question, as just its text matters: it has to name Zulu.
        action(page, "actionRemove")->trigger();
        QCOMPARE(answers.seen().size(), 2);
        QVERIFY2(answers.seen().last().text.contains(QStringLiteral("\"Zulu\"")), qPrintable(answers.seen().last().text));
        page.closed();
    }

    // A rename that cannot be done says why, and the world keeps its old name, on disk and shown.
    void renameFailureIsTold_data()
    {
        // The path to lock is relative to the game root. Locking the world's folder stops the
        // write of level.dat inside it, while locking saves stops the folder itself from being
        // renamed.
        QTest::addColumn<QString>("locked");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("reason");
        // The new name's folder form is the folder's own: only level.dat changes.
        QTest::newRow("level.dat cannot be written") << "saves/My World"
                                                     << "My World"
                                                     << "Its level.dat could not be written: ";
        QTest::newRow("folder cannot be renamed") << "saves"
                                                  << "New"
                                                  << "Its folder could not be renamed to New.";
    }
    void renameFailureIsTold()
    {
        QFETCH(QString, locked);
        QFETCH(QString, newName);
        QFETCH(QString, reason);
        const QStringList entries = savesEntries();
        WorldListPage page(m_instance);
        page.opened();
        selectFirst(page);
        auto* view = page.findChild<QTreeView*>(QStringLiteral("worldTreeView"));
        QCOMPARE(view->model()->index(0, 0).data().toString(), QStringLiteral("Multi 5"));

        // Held in an optional so that it can be released in the middle of the test, and is still
        // released if a check returns early.
        std::optional<LockedFile> lock;
        lock.emplace(QDir(m_instance->gameRoot()).filePath(locked));
        // If the lock had no effect, the rename would succeed and the checks further down would
        // fail for a misleading reason.
        QVERIFY2(lock->active(), "the folder could not be locked");
        DialogAnswers answers;
        answers.queue([&](QDialog* dialog) {
            static_cast<QInputDialog*>(dialog)->setTextValue(newName);
            return int(QDialog::Accepted);
        });
        action(page, "actionRename")->trigger();
        QTRY_COMPARE(answers.seen().size(), 2);
        // Released before the checks read the folders again. The failure has been reported by now,
        // so this cannot let the rename through.
        lock.reset();
        QCOMPARE(answers.seen().last().title, QStringLiteral("Rename World"));
        const QString text = answers.seen().last().text;
        // Just the beginning is compared, because the reason for level.dat ends in a colon and
        // leaves room for details that this test does not fix.
        QVERIFY2(text.startsWith(QStringLiteral("The world \"Multi 5\" was not renamed: ") + reason), qPrintable(text));

        QCOMPARE(savesEntries(), entries);
        // In the second row level.dat lies in a folder that is not itself locked, so this also
        // shows that a failed folder rename leaves no new name behind in the file.
        QCOMPARE(levelNameIn(QStringLiteral("My World")), QStringLiteral("Multi 5"));
        // Reads the worlds anew, so the name shown next reflects the disk and not a row left over
        // from before.
        m_instance->worldList()->update();
        QTRY_COMPARE(view->model()->index(0, 0).data().toString(), QStringLiteral("Multi 5"));
        page.closed();
    }

    // A level name comes from a downloaded level.dat: the boxes that name the world show it as
    // written, with no link to follow.
    void levelNameIsShownAsWritten_data()
    {
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<QString>("title");
        QTest::newRow("delete question") << "actionRemove"
                                         << "Confirm Deletion";
        QTest::newRow("gone meanwhile") << "actionRename"
                                        << "Rename World";
        QTest::newRow("copy failed") << "actionCopy"
                                     << "Copy World";
    }
    void levelNameIsShownAsWritten()
    {
        QFETCH(QString, actionName);
        QFETCH(QString, title);
        // Contains a link and italics, so a label that treated the name as rich text would lose
        // the tags and gain a link, and both effects are checked below.
        const QString levelName = QStringLiteral("<a href=\"smb://host/share\">x</a> <i>y</i>");
        QVERIFY(QDir(saves()).removeRecursively());
        nbt::tag_compound data;
        data.put("LevelName", levelName.toStdString());
        addWorld(QStringLiteral("Linked"), levelDatWith(std::move(data)));
        WorldListPage page(m_instance);
        page.opened();
        selectFirst(page);
        DialogAnswers answers;
        // Deletion asks its question at once, so its first dialog is already the one to inspect.
        // Rename and copy open the name dialog first and need an answer for it.
        if (actionName != QLatin1String("actionRemove")) {
            answers.queue([&](QDialog* dialog) {
                // The world goes while the name is asked for; the rename looks again and finds it
                // gone, the copy finds nothing to copy.
                QDir(QDir(saves()).filePath(QStringLiteral("Linked"))).removeRecursively();
                if (actionName == QLatin1String("actionRename"))
                    m_instance->worldList()->update();
                static_cast<QInputDialog*>(dialog)->setTextValue(QStringLiteral("New"));
                return int(QDialog::Accepted);
            });
        }
        QStringList texts;
        QStringList links;
        // Queued last, so it receives the box that names the world, and fills both lists while
        // that box is still open.
        answers.queue(ShownText::noteShown(texts, links));
        action(page, actionName.toLatin1().constData())->trigger();
        // Both queued answers must be used up. Otherwise the last recorded dialog could be the
        // name dialog and not the box under test.
        QTRY_COMPARE(answers.pending(), 0);
        QCOMPARE(answers.seen().last().title, title);
        // The name is expected in quotes with its tags intact.
        QVERIFY2(ShownText::anyContains(texts, QStringLiteral("\"") + levelName + QStringLiteral("\"")),
                 qPrintable(texts.join(QLatin1Char('|'))));
        QCOMPARE(links, QStringList());
        page.closed();
    }

    // A world whose level.dat cannot be read is shown as such, to be deleted.
    void unreadableWorldIsShown()
    {
        addWorld(QStringLiteral("Broken"), tagBomb());
        WorldListPage page(m_instance);
        page.resize(900, 500);
        page.opened();
        auto* view = page.findChild<QTreeView*>(QStringLiteral("worldTreeView"));
        QTRY_COMPARE(view->model()->rowCount(), 2);
        QModelIndex broken;
        // The row is searched for by its text, so the test does not rely on the sort order. A
        // world without a readable level name is listed under its folder name, "Broken", while the
        // intact one appears as "Multi 5".
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            if (view->model()->index(row, 0).data().toString() == QStringLiteral("Broken"))
                broken = view->model()->index(row, 0);
        }
        QVERIFY(broken.isValid());
        QCOMPARE(broken.siblingAtColumn(WorldList::InfoColumn).data().toString(),
                 QStringLiteral("Unreadable: the level.dat of this world could not be read."));
        view->selectionModel()->setCurrentIndex(broken, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QVERIFY(action(page, "actionRemove")->isEnabled());
        // These actions must be off for a world that cannot be read, while deleting stays
        // possible. The name is passed as the message, so a failure tells which action was
        // enabled.
        for (const char* name : {"actionRename", "actionCopy", "actionCopy_Seed", "actionMCEdit", "actionData_Packs"})
            QVERIFY2(!action(page, name)->isEnabled(), name);
        UiShots::save(&page, QStringLiteral("WorldListPageUnreadable"));

        // Created just before the deletion it is meant for, and in effect until the test returns.
        SandboxedRun sandbox(m_dir->path());
        DialogAnswers answers;
        answers.queueButton(QMessageBox::Yes);
        action(page, "actionRemove")->trigger();
        QVERIFY(answers.seen().first().text.startsWith(QStringLiteral("You are about to delete \"Broken\".")));
        QCOMPARE(savesEntries(), QStringList{QStringLiteral("My World")});
        page.closed();
    }

    // Worlds that are not installed are told, all in one notice.
    void addTellsWhatWasRefused()
    {
        QDir().mkpath(m_dir->filePath(QStringLiteral("picked")));
        // The archive holds a valid level.dat, so its refusal can only come from the second entry,
        // whose path climbs out of the target folder.
        const QString escaping = TestArchive::writeZip(
            m_dir->filePath(QStringLiteral("picked/Escaping.zip")),
            {TestArchive::file(QStringLiteral("level.dat"), levelData()), TestArchive::file(QStringLiteral("../../x"), "x")});
        const QString bomb = TestArchive::writeZip(m_dir->filePath(QStringLiteral("picked/Bomb.zip")),
                                                   {TestArchive::file(QStringLiteral("level.dat"), tagBomb())});
        DialogAnswers answers;
        WorldListPage page(m_instance);
        page.opened();
        // Both archives are picked in a single file dialog. Together with one shared notice that
        // makes two dialogs, where a notice for each archive would make three.
        answers.queueFiles({escaping, bomb});
        action(page, "actionAdd")->trigger();
        QTRY_COMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen().at(1).title, QStringLiteral("World not added"));
        const QString text = answers.seen().at(1).text;
        QVERIFY2(text.contains(QStringLiteral("Escaping.zip was not added: ")) && text.contains(QStringLiteral("\"../../x\"")),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Bomb.zip was not added: Its level.dat could not be read.")), qPrintable(text));
        // Neither archive may leave a trace: the sorted list, hidden entries included, is the same
        // as before.
        QCOMPARE(savesEntries(), QStringList{QStringLiteral("My World")});
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("instances/x"))));
        page.closed();
    }

    void addNamesAVisibleFolder()
    {
        QDir().mkpath(m_dir->filePath(QStringLiteral("picked")));
        nbt::tag_compound data;
        // The folder is named after the stored level name, so this name tries to climb out of the
        // saves folder. The expected result is a folder "x" directly inside it.
        data.put("LevelName", std::string("../../x"));
        const QString zip = TestArchive::writeZip(m_dir->filePath(QStringLiteral("picked/Climbing.zip")),
                                                  {TestArchive::file(QStringLiteral("level.dat"), levelDatWith(std::move(data)))});
        DialogAnswers answers;
        WorldListPage page(m_instance);
        page.opened();
        answers.queueFiles({zip});
        action(page, "actionAdd")->trigger();
        // Compared without waiting, so the installation must have finished by the time the trigger
        // returns. The row count in the view may follow later and is polled.
        QCOMPARE(savesEntries(), (QStringList{QStringLiteral("My World"), QStringLiteral("x")}));
        QTRY_COMPARE(page.findChild<QTreeView*>(QStringLiteral("worldTreeView"))->model()->rowCount(), 2);
        page.closed();
    }

    void addInstallsWorldZips()
    {
        QDir().mkpath(m_dir->filePath(QStringLiteral("picked")));
        // The world lies one folder down in this archive, whereas other tests put level.dat at the
        // top. Both layouts have to be accepted.
        const QString zip = TestArchive::writeZip(m_dir->filePath(QStringLiteral("picked/Second.zip")),
                                                  {TestArchive::file(QStringLiteral("Second/level.dat"), levelData())});
        DialogAnswers answers;
        WorldListPage page(m_instance);
        page.opened();
        QVERIFY(action(page, "actionAdd")->isVisible());
        answers.queueFiles({zip});
        action(page, "actionAdd")->trigger();
        // The new folder is named after the level name stored in the world.
        QTRY_COMPARE(QDir(saves()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
        // The file dialog is the first one recorded, and its title shows that the action asks for
        // archives.
        QCOMPARE(answers.seen().first().title, QStringLiteral("Select a Minecraft world zip"));
        page.closed();
    }

    // An added world follows the rules of every install from outside: the game can write its
    // folders, whatever modes the archive gave them, and its data packs page lists every data pack
    // installed, none hidden by its name or behind a link.
    void addedWorldIsTheUsers_data()
    {
        using TestArchive::file;
        using TestArchive::folder;
        using TestArchive::withMode;
        QTest::addColumn<QList<TestArchive::Entry>>("entries");
        // The read-only modes would keep the game from writing into the world if they were taken
        // over. The datapacks folder holds one hidden and one visible archive, and just the
        // visible one may arrive.
        QTest::newRow("read-only folders, hidden data pack")
            << QList<TestArchive::Entry>{file(QStringLiteral("Second/level.dat"), levelData()),
                                         withMode(folder(QStringLiteral("Second/region/")), 0555),
                                         withMode(file(QStringLiteral("Second/region/r.0.0.mca"), "r"), 0444),
                                         file(QStringLiteral("Second/datapacks/.hidden.zip"), "h"),
                                         file(QStringLiteral("Second/datapacks/shown.zip"), "s"),
                                         withMode(folder(QStringLiteral("Second/datapacks/")), 0555)};
        // Here datapacks is a link to a hidden folder, and region is writable for everyone. This
        // covers the opposite error in the modes: too many rights instead of too few.
        QTest::newRow("linked data packs") << QList<TestArchive::Entry>{
            file(QStringLiteral("Second/level.dat"), levelData()), withMode(folder(QStringLiteral("Second/region/")), 0777),
            file(QStringLiteral("Second/.packs/.hidden.zip"), "h"),
            TestArchive::symbolicLink(QStringLiteral("Second/datapacks"), ".packs")};
    }

    void addedWorldIsTheUsers()
    {
        QFETCH(QList<TestArchive::Entry>, entries);
        QDir().mkpath(m_dir->filePath(QStringLiteral("picked")));
        const QString zip = TestArchive::writeZip(m_dir->filePath(QStringLiteral("picked/Second.zip")), entries);
        DialogAnswers answers;
        WorldListPage page(m_instance);
        page.opened();
        answers.queueFiles({zip});
        action(page, "actionAdd")->trigger();
        QTRY_COMPARE(savesEntries().size(), 2);
        // The name of the new folder is not assumed: it is whatever remains once the known world
        // is taken off the list.
        QStringList added = savesEntries();
        added.removeAll(QStringLiteral("My World"));
        const QString world = QDir(saves()).filePath(added.first());
        const auto modeOf = [](const QString& path) {
            struct stat info {};
            // Uses lstat, which describes a link itself and not its target. The mask keeps the
            // permission and special bits and drops the file type, and a path that does not exist
            // gives -1.
            return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
        };
        for (const QString& path : {QStringLiteral("region"), QStringLiteral("region/r.0.0.mca"), QStringLiteral("datapacks")}) {
            const int mode = modeOf(world + QLatin1Char('/') + path);
            // A path can be absent by design, such as the region file, which the row with the
            // linked folder does not contain.
            if (mode < 0)
                continue;
            // The owner must be able to write, and the set-user, set-group and sticky bits as well
            // as write access for group and others must be off. So 0555 fails the first part, 0777
            // fails the second because 022 remains, and 0755 passes.
            QVERIFY2((mode & 0200) && !(mode & 07022), qPrintable(path + QStringLiteral(": ") + QString::number(mode, 8)));
        }
        QVERIFY(!QFileInfo(world + QStringLiteral("/datapacks")).isSymLink());
        QVERIFY(!QFileInfo::exists(world + QStringLiteral("/datapacks/.hidden.zip")));
        // Ties the two together: if the folder was installed, the visible pack must be in it, and
        // if the folder was left out as a whole, there is no pack to expect.
        QCOMPARE(QFileInfo::exists(world + QStringLiteral("/datapacks/shown.zip")),
                 QFileInfo::exists(world + QStringLiteral("/datapacks")));
        // What was kept out is told, as the other installs tell it.
        QTRY_COMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen().at(1).title, QStringLiteral("World added in part"));
        const QString told = answers.seen().at(1).text;
        // The start and the end are fixed, while the part between them depends on the folder name
        // and on what was left out, so there just the datapacks path is looked for.
        QVERIFY2(told.startsWith(QStringLiteral("Second.zip was added without saves/")) && told.contains(QStringLiteral("/datapacks")) &&
                     told.endsWith(QStringLiteral("no page would show them.")),
                 qPrintable(told));
        page.closed();
    }

    void dataPacksDialogCreatesTheFolder()
    {
        DialogAnswers answers;
        bool hasPage = false;
        bool listHidden = false;
        // The dialog is examined while it is open, and the findings are kept in local variables to
        // be checked later. The check macros return without a value, which a function that has to
        // return a dialog result cannot do.
        answers.queue([&](QDialog* dialog) {
            hasPage = dialog->findChild<DataPackPage*>() != nullptr;
            auto* container = dialog->findChild<PageContainer*>();
            // Stays false when there is no container, so a missing one fails the later check
            // instead of crashing here.
            listHidden = container && container->pageList()->isHidden();
            UiShots::save(dialog, QStringLiteral("WorldDataPacksDialog"));
            return int(QDialog::Rejected);
        });
        WorldListPage page(m_instance);
        page.opened();
        selectFirst(page);
        QVERIFY(action(page, "actionData_Packs")->isVisible());
        QVERIFY(action(page, "actionData_Packs")->isEnabled());
        action(page, "actionData_Packs")->trigger();
        QTRY_COMPARE(answers.seen().size(), 1);
        QVERIFY(answers.seen().first().title.startsWith(QStringLiteral("Data packs for ")));
        QVERIFY(hasPage);
        QVERIFY(listHidden);
        // The world was set up with nothing but a level.dat, so this folder can only have come
        // from opening the dialog.
        QTRY_VERIFY(QFileInfo(QDir(saves()).filePath(QStringLiteral("My World/datapacks"))).isDir());
        page.closed();
    }
};

// Supplies a main function with a QApplication, which the widgets need, and runs the private
// slots. The moc output is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(WorldListPageTest)
#include "tst_WorldListPage.moc"
