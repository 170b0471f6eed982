/*
 * Runs hashing tasks against real files and checks both the digest and the signals that each run
 * sends. Expected digests come from command-line checksum tools, an independent implementation,
 * while the fingerprint case compares with a fixed number. Most cases go through runToEnd(), which
 * records one run as a list of strings, so order and extra signals are checked together with the
 * values. The abort cases drive the task by hand, because they must act while its job is queued or
 * blocked in a read. Files go into one temporary directory shared by the cases.
 */
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Hasher.h"
#include "TestUtil.h"

using Hashing::Algorithm;
using Hashing::Hasher;

namespace {

// The tools print the digest, a space and then the file name, so the first space-separated field
// is the digest. If the tool cannot be started there is no output and the result is empty, which
// makes a comparison with a real digest fail.
QString commandDigest(const QString& command, const QString& path)
{
    QProcess process;
    process.start(command, {path});
    process.waitForFinished(30000);
    return QString::fromLatin1(process.readAllStandardOutput()).section(' ', 0, 0);
}

// Runs the hasher to its end and returns what it sent, in order.
QStringList runToEnd(Hasher* hasher)
{
    QStringList events;
    // Destroying this object on return cuts the connections below. Their lambdas refer to the
    // local list, so without it a second run of the same hasher would write to a list that no
    // longer exists.
    QObject context;
    QObject::connect(hasher, &Hasher::resultsReady, &context, [&](const QString& hash) { events << "result " + hash; });
    QObject::connect(hasher, &Task::succeeded, &context, [&] { events << "succeeded"; });
    QObject::connect(hasher, &Task::failed, &context, [&](const QString& reason) { events << "failed " + reason; });
    QObject::connect(hasher, &Task::aborted, &context, [&] { events << "aborted"; });
    QSignalSpy finished(hasher, &Task::finished);
    hasher->start();
    // wait() runs the event loop and counts signals that arrive after it is called. A hasher that
    // finished inside start() would therefore be recorded as timed out as well.
    if (!finished.wait(10000))
        events << "timed out";
    return events;
}

}  // namespace

class HasherTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Names are relative to the shared directory, so cases or rows that use the same name replace
    // each other's content.
    QString writeFile(const QString& name, const QByteArray& content) { return TestUtil::writeFile(m_dir.filePath(name), content); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void hashesAFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("command");
        QTest::newRow("sha1") << "sha1"
                              << "sha1sum";
        QTest::newRow("sha256") << "sha256"
                                << "sha256sum";
        QTest::newRow("sha512") << "sha512"
                                << "sha512sum";
        QTest::newRow("md5") << "md5"
                             << "md5sum";
    }

    void hashesAFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, command);
        // The content is 300,004 bytes long and its last four differ from the rest, so a digest
        // that stopped early or dropped the tail would not match.
        const QString path = writeFile("mod.jar", QByteArray(300'000, 'z') + "tail");
        auto hasher = makeShared<Hasher>(path, name);
        const QString expected = commandDigest(command, path);
        QCOMPARE(runToEnd(hasher.get()), (QStringList{"result " + expected, "succeeded"}));
        QCOMPARE(hasher->getResult(), expected);
        QVERIFY(hasher->wasSuccessful());
    }

    void fingerprint()
    {
        auto hasher = makeShared<Hasher>(writeFile("abc.txt", "a b\nc"), Algorithm::Murmur2);
        // This algorithm's result is sent as decimal text, unlike the hexadecimal digests of the
        // other cases.
        QCOMPARE(runToEnd(hasher.get()), (QStringList{"result 1621425345", "succeeded"}));
    }

    void failsWithoutDigest_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("algorithm");
        QTest::newRow("missing file") << "does-not-exist.jar"
                                      << "sha1";
        // The file exists for this row, so the upper-case name is what makes it fail: algorithm
        // names are matched with regard to case.
        QTest::newRow("unknown algorithm") << "present.jar"
                                           << "SHA1";
        // Reading a process's memory at address 0 fails: a read error on an open file.
        QTest::newRow("read error") << "/proc/self/mem"
                                    << "sha512";
        QTest::newRow("read error, fingerprint") << "/proc/self/mem"
                                                 << "murmur2";
    }

    void failsWithoutDigest()
    {
        QFETCH(QString, path);
        QFETCH(QString, algorithm);
        writeFile("present.jar", "content");
        // Absolute paths are used as they are; the others are resolved inside the temporary
        // directory.
        const QString fullPath = path.startsWith('/') ? path : m_dir.filePath(path);
        // ignoreMessage() also fails the test if the message never comes, so it is registered just
        // for the rows that open the file and then fail to read it.
        if (fullPath.startsWith("/proc"))
            QTest::ignoreMessage(QtCriticalMsg, "Failed to read JAR to create hash!");
        auto hasher = makeShared<Hasher>(fullPath, algorithm);
        // The different causes end alike: one failed signal with the same reason, and no result
        // signal before it.
        QCOMPARE(runToEnd(hasher.get()), QStringList{"failed Empty hash!"});
        QCOMPARE(hasher->getState(), Task::State::Failed);
        QVERIFY(hasher->getResult().isEmpty());
    }

    void restartsWithTheFileAsItIsNow()
    {
        const QString path = writeFile("changing.jar", "one");
        auto hasher = makeShared<Hasher>(path, Algorithm::Sha1);
        // The same object is run twice. The second run has to read the file again and replace the
        // stored result, not send the first one once more.
        runToEnd(hasher.get());
        const QString first = hasher->getResult();
        writeFile("changing.jar", "two");
        QCOMPARE(runToEnd(hasher.get()), (QStringList{"result " + commandDigest("sha1sum", path), "succeeded"}));
        QVERIFY(hasher->getResult() != first);
    }

    void createHasher_data()
    {
        QTest::addColumn<int>("provider");
        QTest::addColumn<Algorithm>("algorithm");
        QTest::newRow("Modrinth") << 0 << Algorithm::Sha512;
        QTest::newRow("CurseForge") << 1 << Algorithm::Murmur2;
    }

    void createHasher()
    {
        QFETCH(int, provider);
        QFETCH(Algorithm, algorithm);
        const QString path = writeFile("resource.zip", "pack");
        auto hasher = Hashing::createHasher(path, static_cast<ModPlatform::ResourceProvider>(provider));
        QVERIFY(hasher);
        QCOMPARE(hasher->getAlgorithm(), algorithm);
        QCOMPARE(hasher->getPath(), path);
        QCOMPARE(hasher->getState(), Task::State::Inactive);
        const QStringList events = runToEnd(hasher.get());
        QCOMPARE(events.size(), 2);
        // The digest is compared for Sha512 alone; for Murmur2 the two recorded events are all
        // that is checked of the run.
        if (algorithm == Algorithm::Sha512)
            QCOMPARE(hasher->getResult(), commandDigest("sha512sum", path));
    }

    void createHasherForUnknownPlatform()
    {
        QTest::ignoreMessage(QtCriticalMsg, "[Hashing] Unrecognized mod platform!");
        // 2 is outside the values used in createHasher(). The factory answers with a null pointer
        // and a critical message, so callers have to check what they get.
        QVERIFY(!Hashing::createHasher(m_dir.filePath("x"), static_cast<ModPlatform::ResourceProvider>(2)));
    }

    void providerHashTypes()
    {
        using ModPlatform::ResourceProvider;
        QCOMPARE(ModPlatform::ProviderCapabilities::hashType(ResourceProvider::Flame), (QStringList{"sha1", "md5", "murmur2"}));
        QCOMPARE(ModPlatform::ProviderCapabilities::hashType(ResourceProvider::Modrinth), (QStringList{"sha512", "sha1"}));
        // An unknown provider is not refused here, as it is by createHasher(): it gets the same
        // list as Modrinth. The order of the names is compared too.
        QCOMPARE(ModPlatform::ProviderCapabilities::hashType(static_cast<ResourceProvider>(9)), (QStringList{"sha512", "sha1"}));
    }

    void abortBeforeTheJobRuns()
    {
        // Keep the pool busy so that the hasher's job is still waiting when it is aborted.
        auto* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        QSemaphore release;
        // This job occupies the single thread until the semaphore is released, so a job started
        // after it has to queue.
        pool->start([&release] { release.acquire(); });

        auto hasher = makeShared<Hasher>(writeFile("waiting.jar", "data"), Algorithm::Sha1);
        QSignalSpy results(hasher.get(), &Hasher::resultsReady);
        QSignalSpy finished(hasher.get(), &Task::finished);
        hasher->start();
        // abort() accepts the request while the job is queued, but finished must still arrive
        // during the wait below, after the thread has been released.
        QVERIFY(hasher->abort());
        release.release();
        QVERIFY(finished.wait(10000));
        QCOMPARE(hasher->getState(), Task::State::AbortedByUser);
        QCOMPARE(results.count(), 0);
        QVERIFY(!hasher->abort());

        // The blocking job refers to the local semaphore, so it has to be over before this method
        // returns. The old thread limit is then put back for later cases.
        pool->waitForDone();
        pool->setMaxThreadCount(threads);
    }

    void abortLetsTheRunningDigestFinish()
    {
        // A named pipe keeps the job reading until the test has written and closed it.
        const QString fifo = m_dir.filePath("pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        auto hasher = makeShared<Hasher>(fifo, Algorithm::Sha1);
        QSignalSpy results(hasher.get(), &Hasher::resultsReady);
        QSignalSpy finished(hasher.get(), &Task::finished);
        hasher->start();

        int writer = -1;
        QDeadlineTimer deadline(10000);
        while (writer < 0 && !deadline.hasExpired()) {
            // With O_NONBLOCK, opening a pipe for writing fails until some reader has it open.
            // Success therefore proves that the job has reached the file, and failure means trying
            // again shortly.
            writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (writer < 0)
                QTest::qWait(5);
        }
        QVERIFY2(writer >= 0, "the job never opened the pipe");
        QVERIFY(hasher->abort());
        // The job is blocked reading, so the accepted abort does not end the task yet. Writing the
        // 8 bytes and closing the pipe gives the reader its end of file.
        QVERIFY(hasher->isRunning());
        QCOMPARE(::write(writer, "streamed", 8), 8);
        ::close(writer);

        QVERIFY(finished.wait(10000));
        QCOMPARE(hasher->getState(), Task::State::AbortedByUser);
        // The digest could be completed, yet the abort wins: no result is sent.
        QCOMPARE(results.count(), 0);
    }
};

QTEST_GUILESS_MAIN(HasherTest)
#include "tst_Hasher.moc"
