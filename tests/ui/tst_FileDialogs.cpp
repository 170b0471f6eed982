#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "DialogAnswers.h"
#include "FileDialogs.h"

class FileDialogsTest : public QObject {
    Q_OBJECT

private:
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
        const QString b = touch(dir.filePath("b c.jar"));
        QDir(dir.path()).mkdir("folder");

        DialogAnswers answers;
        answers.queueFiles({a});
        answers.queueFiles({a, b});
        answers.queueFiles({dir.filePath("new.zip")});
        answers.queueFiles({dir.filePath("folder")});
        QCOMPARE(FileDialogs::openFile(nullptr, "Open", dir.path()), a);
        QCOMPARE(FileDialogs::openFiles(nullptr, "Open", dir.path()), (QStringList{a, b}));
        QCOMPARE(FileDialogs::saveFile(nullptr, "Save", dir.filePath("x.zip"), "Zip (*.zip)"), dir.filePath("new.zip"));
        QCOMPARE(FileDialogs::existingFolder(nullptr, "Folder", dir.path()), dir.filePath("folder"));
        QCOMPARE(answers.seen().value(2).title, QString("Save"));
    }

    // The answer comes first; the chooser goes once the event loop runs, leaving nothing behind.
    void theChooserGoesAfterItsAnswer()
    {
        QTemporaryDir dir;
        QWidget parent;
        DialogAnswers answers;
        QPointer<QDialog> shown;
        answers.queue([&shown, &dir](QDialog* chooser) {
            shown = chooser;
            return DialogAnswers::chooseFiles({dir.filePath("new.zip")})(chooser);
        });
        QCOMPARE(FileDialogs::saveFile(&parent, "Save", dir.filePath("x.zip")), dir.filePath("new.zip"));
        QVERIFY(shown && !shown->isVisible());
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
        connect(&answer, &QTimer::timeout, [&a] {
            if (auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                chooser->selectFile(a);
                static_cast<QDialog*>(chooser)->accept();
            }
        });
        answer.start();
        QCOMPARE(FileDialogs::openFile(nullptr, "Open", dir.path()), a);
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
