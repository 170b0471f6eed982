#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
