#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "InstanceList.h"
#include "TestArchive.h"
#include "TestHttpServer.h"
#include "TestServices.h"

// Downloads and instance creation on a disk that fills up: a child process runs them with its file
// size capped below what they must write. They fail, and nothing half-written is left where the
// program would later take it for whole.
class FullDiskTest : public QObject {
    Q_OBJECT

private:
    static QStringList filesBelow(const QString& folder)
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(folder).relativeFilePath(it.next()));
        files.sort();
        return files;
    }

    // Runs the child while this thread keeps serving its requests.
    static int run(const QStringList& args, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QSignalSpy finished(&child, &QProcess::finished);
        child.start(QStringLiteral(SAVE_LOOP), args);
        if (!child.waitForStarted() || !finished.wait(60000))
            return -1;
        return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    }

private Q_SLOTS:
    void downloadThatCannotBeWrittenLeavesNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("finalPath");
        QTest::newRow("library") << "library"
                                 << "libraries/org/x/x/1/x-1.jar";
        QTest::newRow("asset") << "asset"
                               << "assets/objects/ab/object";
        QTest::newRow("instance") << "instance"
                                  << "instances/a/minecraft/mods/mod.jar";
    }
    void downloadThatCannotBeWrittenLeavesNoFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, finalPath);
        QByteArray body(1024 * 1024, '\0');
        for (qsizetype i = 0; i < body.size(); ++i)
            body[i] = char((i * 7919) % 251);
        TestHttpServer server;
        QVERIFY(server.listen());
        server.route(QStringLiteral("/file"), TestHttpServer::Response::ok(body));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TARVEL_EXPECTED_SHA1"),
                           QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex()));
        const QString url = server.url(QStringLiteral("/file")).toString();

        // With room the same download succeeds, so the failure below is the disk's.
        QTemporaryDir roomy;
        QCOMPARE(run({QStringLiteral("download"), kind, roomy.path(), url, QStringLiteral("-1")}, environment), 0);
        QCOMPARE(QFileInfo(roomy.filePath(finalPath)).size(), body.size());

        QTemporaryDir full;
        QCOMPARE(run({QStringLiteral("download"), kind, full.path(), url, QString::number(body.size() / 2)}, environment), 3);
        QVERIFY2(!QFileInfo::exists(full.filePath(finalPath)), qPrintable(filesBelow(full.path()).join(", ")));
        // Nothing of the body is left anywhere: a later run starts from scratch.
        for (const QString& file : filesBelow(full.path()))
            QVERIFY2(QFileInfo(full.filePath(file)).size() < body.size() / 4 || file.startsWith("metacache"), qPrintable(file));
    }

    void instanceCreationOnAFullDiskLeavesNoInstance()
    {
        TestServices services;
        QTemporaryDir dir;
        QByteArray big(2 * 1024 * 1024, '\0');
        for (qsizetype i = 0; i < big.size(); ++i)
            big[i] = char((i * 104729) % 253);
        const QString zip =
            TestArchive::writeZip(dir.filePath("pack.zip"), {TestArchive::file("instance.cfg", "InstanceType=OneSix\nname=Pack\n"),
                                                             TestArchive::file("mmc-pack.json", R"({"formatVersion":1,"components":[]})"),
                                                             TestArchive::file(".minecraft/world.bin", big)});
        const QString data = dir.filePath("data");
        QDir().mkpath(data);

        QCOMPARE(run({QStringLiteral("create"), data, zip, QString::number(big.size() / 2)}), 3);
        // The staging folders' common parent may stay; the staging folder itself goes.
        QVERIFY2(filesBelow(data + "/instances").isEmpty(), qPrintable(filesBelow(data + "/instances").join(", ")));
        QCOMPARE(QDir(data + "/instances/.tmp").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        InstanceList list(services.settings(), data + "/instances", nullptr);
        list.loadList();
        QCOMPARE(list.count(), 0);

        // The same pack with room is one instance: the failure above was the disk's.
        QCOMPARE(run({QStringLiteral("create"), data, zip, QStringLiteral("-1")}), 0);
        list.loadList();
        QCOMPARE(list.count(), 1);
    }
};

QTEST_GUILESS_MAIN(FullDiskTest)
#include "tst_FullDisk.moc"
