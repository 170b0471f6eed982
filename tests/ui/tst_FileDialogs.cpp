/*
 * Drives the four file chooser helpers without a user and checks what they return, where they open
 * and when their dialogs are destroyed. A DialogAnswers object is made first and given a queue of
 * answers; the choosers opened after that take them in turn, and one that finds the queue empty is
 * rejected. One test does without it and answers from a timer, so that the chooser runs a real
 * event loop. The tests that need files work in temporary folders, and the data-driven one also
 * moves the process's current folder and puts it back.
 */
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "DialogAnswers.h"
#include "FileDialogs.h"

class FileDialogsTest : public QObject {
    Q_OBJECT

private:
    // Leaves an empty file at the path and returns its absolute path, the form the helpers are
    // expected to give back. The file is closed when the function ends, before a chooser lists the
    // folder.
    static QString touch(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return QFileInfo(path).absoluteFilePath();
    }

private Q_SLOTS:
    void choosesWhatTheAnswerPicks()
    {
        QTemporaryDir dir;
        const QString a = touch(dir.filePath("a.jar"));
        // The space checks that two picked files come back as two entries, not split inside a
        // name.
        const QString b = touch(dir.filePath("b c.jar"));
        QDir(dir.path()).mkdir("folder");

        DialogAnswers answers;
        // Answers are used first in, first out, so they must follow the order of the calls below:
        // one file, two files, a name that does not exist yet, a folder.
        answers.queueFiles({a});
        answers.queueFiles({a, b});
        answers.queueFiles({dir.filePath("new.zip")});
        answers.queueFiles({dir.filePath("folder")});
        QCOMPARE(FileDialogs::openFile(nullptr, "Open", dir.path()), a);
        QCOMPARE(FileDialogs::openFiles(nullptr, "Open", dir.path()), (QStringList{a, b}));
        QCOMPARE(FileDialogs::saveFile(nullptr, "Save", dir.filePath("x.zip"), "Zip (*.zip)"), dir.filePath("new.zip"));
        QCOMPARE(FileDialogs::existingFolder(nullptr, "Folder", dir.path()), dir.filePath("folder"));
        // Index 2 is the third chooser, the save one.
        QCOMPARE(answers.seen().value(2).title, QString("Save"));
    }

    // The answer comes first; the chooser goes once the event loop runs, leaving nothing behind.
    void theChooserGoesAfterItsAnswer()
    {
        QTemporaryDir dir;
        QWidget parent;
        DialogAnswers answers;
        QPointer<QDialog> shown;
        // Wraps the usual answer to keep hold of the dialog: chooseFiles() returns a callable,
        // which is run at once on this chooser. The QPointer turns null by itself when the dialog
        // is destroyed.
        answers.queue([&shown, &dir](QDialog* chooser) {
            shown = chooser;
            return DialogAnswers::chooseFiles({dir.filePath("new.zip")})(chooser);
        });
        QCOMPARE(FileDialogs::saveFile(&parent, "Save", dir.filePath("x.zip")), dir.filePath("new.zip"));
        QVERIFY(shown && !shown->isVisible());
        // No event loop runs around a test function, so the posted deletion is delivered by hand.
        // Until then the dialog is hidden but alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!shown);
        QVERIFY(parent.findChildren<QFileDialog*>().isEmpty());
    }

    // Run outside every event loop, as before the program's own starts, the chooser lasts through
    // the loop it runs itself.
    void aChooserRunOutsideEveryLoopLastsThroughItsOwn()
    {
        QTemporaryDir dir;
        const QString a = touch(dir.filePath("a.jar"));
        QTimer answer;
        answer.setInterval(10);
        // Polls every 10 ms, because the chooser appears only inside openFile(), which blocks
        // until this slot closes the dialog.
        connect(&answer, &QTimer::timeout, [&a, &answer] {
            if (auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                // Stopped before the wait below, which processes events and would otherwise let
                // the timer fire again while this answer is under way.
                answer.stop();
                // Once the shown chooser is activated (when the window system says so, before or
                // after the first answer) its name box has the focus, and selectFile() no longer
                // types the name there: activated here, and the name typed, so the answer takes
                // either way.
                chooser->activateWindow();
                const bool active = QTest::qWaitForWindowActive(chooser);
                auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (!active || !name || !name->hasFocus()) {
                    // QFAIL returns from this lambda alone, so the chooser is closed first;
                    // otherwise openFile() would go on waiting.
                    static_cast<QDialog*>(chooser)->reject();
                    QFAIL("The chooser did not take the focus to its name box");
                }
                name->setText(a);
                // QFileDialog keeps accept() protected, so it is called through QDialog; as it is
                // virtual, the file dialog's own version still runs.
                static_cast<QDialog*>(chooser)->accept();
            }
        });
        answer.start();
        QCOMPARE(FileDialogs::openFile(nullptr, "Open", dir.path()), a);
    }

    // Where a chooser opens and what it has typed as the name. A start that names no file is a
    // folder to open in, even one not made yet; only a file that is there, or a name to save
    // under, is typed in.
    void startsWhereTheCallerMeans_data()
    {
        // helper names the function to call, start is what it is given, folder and name are what
        // the chooser must show. {dir} stands for the temporary folder, whose path is known only
        // when the test runs.
        QTest::addColumn<QString>("helper");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("open files in a folder") << "openFiles"
                                                << "{dir}/mods"
                                                << "{dir}/mods"
                                                << "";
        QTest::newRow("open files in a folder not made yet") << "openFiles"
                                                             << "{dir}/central"
                                                             << "{dir}"
                                                             << "";
        // Resolved against the current folder, which the test sets to {dir}; central is missing
        // there, so the chooser opens in {dir}.
        QTest::newRow("open files in a relative folder not made yet") << "openFiles"
                                                                      << "central"
                                                                      << "{dir}"
                                                                      << "";
        // z, y and x are all missing, so finding a folder to open in means climbing three levels
        // to {dir}.
        QTest::newRow("open files deep in folders not made yet") << "openFiles"
                                                                 << "{dir}/x/y/z"
                                                                 << "{dir}"
                                                                 << "";
        QTest::newRow("open a file in a folder not made yet") << "openFile"
                                                              << "{dir}/central"
                                                              << "{dir}"
                                                              << "";
        QTest::newRow("open a file that is there") << "openFile"
                                                   << "{dir}/a.jar"
                                                   << "{dir}"
                                                   << "a.jar";
        QTest::newRow("folder not made yet") << "existingFolder"
                                             << "{dir}/central"
                                             << "{dir}"
                                             << "";
        QTest::newRow("save under a name") << "saveFile"
                                           << "{dir}/x.zip"
                                           << "{dir}"
                                           << "x.zip";
    }
    void startsWhereTheCallerMeans()
    {
        QFETCH(QString, helper);
        QFETCH(QString, start);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QTemporaryDir dir;
        // The current folder is reported with symbolic links resolved, so a temporary path that
        // goes through one would not match the folder opened for the relative start.
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        touch(QDir(root).filePath("a.jar"));
        QDir(root).mkdir("mods");
        const QString previous = QDir::currentPath();
        QDir::setCurrent(root);
        // Declared after dir, so it runs before dir is removed, and also when a failed QCOMPARE
        // returns early.
        const auto back = qScopeGuard([&previous] { QDir::setCurrent(previous); });
        start.replace("{dir}", root);
        folder.replace("{dir}", root);

        QString openedIn;
        // A value no row expects: without a name field the test fails, even in rows that expect an
        // empty name.
        QString typed = QStringLiteral("<no name field>");
        DialogAnswers answers;
        answers.queue([&](QDialog* dialog) {
            auto* chooser = qobject_cast<QFileDialog*>(dialog);
            openedIn = chooser->directory().absolutePath();
            if (auto* field = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                typed = field->text();
            // Nothing is picked, so the helpers' return values are ignored below.
            return int(QDialog::Rejected);
        });
        if (helper == "openFiles")
            FileDialogs::openFiles(nullptr, "Open", start);
        else if (helper == "openFile")
            FileDialogs::openFile(nullptr, "Open", start);
        else if (helper == "existingFolder")
            FileDialogs::existingFolder(nullptr, "Folder", start);
        else
            FileDialogs::saveFile(nullptr, "Save", start);
        QCOMPARE(openedIn, folder);
        QCOMPARE(typed, name);
    }

    void cancellingGivesNothing()
    {
        DialogAnswers answers;  // no answer queued: the chooser is rejected
        QVERIFY(FileDialogs::openFile(nullptr, "Open").isEmpty());
        QVERIFY(FileDialogs::openFiles(nullptr, "Open").isEmpty());
        QVERIFY(FileDialogs::saveFile(nullptr, "Save").isEmpty());
    }
};

QTEST_MAIN(FileDialogsTest)
#include "tst_FileDialogs.moc"
