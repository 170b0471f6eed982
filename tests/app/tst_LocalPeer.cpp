/*
 * Checks that of several copies sharing an id one becomes the owner and the others hand their
 * messages to it. A lock file decides who owns the id and a local socket carries the messages. A
 * helper program, started as "own", "send" or "fake", plays the other process and reports in lines
 * on its standard output. All processes share one temporary folder, while each test gets a new id
 * and ends its helpers, so that no test meets the locks or sockets of another. The message format
 * and the lock file class are also tested on their own.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <memory>

#include <sys/prctl.h>
#include <csignal>

#include "ApplicationMessage.h"
#include "Json.h"
#include "LocalPeer.h"
#include "LockedFile.h"

namespace {

QByteArray activateMessage()
{
    return ApplicationMessage{QStringLiteral("activate"), {}}.serialize();
}

QByteArray importMessage(const QString& url)
{
    return ApplicationMessage{QStringLiteral("import"), {{QStringLiteral("url"), url}}}.serialize();
}

// Puts a four-byte big-endian length before the body. The length is passed separately so that it
// can be false: frame(100, ten bytes) announces 90 bytes that never come.
QByteArray frame(quint32 length, const QByteArray& body)
{
    // The bytes may start uninitialized because the next line overwrites all four.
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian<quint32>(length, bytes.data());
    return bytes + body;
}

}  // namespace

class LocalPeerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_tempRoot;
    QString m_id;
    // Raised before use, so the ids run zqtest1, zqtest2 and so on. init() runs before each data
    // row too, which gives every row its own id.
    int m_counter = 0;
    // Owns the helpers. startHelper() hands out plain pointers, which survive growth of the vector
    // but end with cleanup().
    std::vector<std::unique_ptr<QProcess>> m_helpers;

    // Starts the helper and waits for its "ready" line when asked to.
    QProcess* startHelper(const QStringList& arguments, bool waitReady)
    {
        auto process = std::make_unique<QProcess>();
        // Keeps error output apart, so that warnings of the helper cannot mix with the lines the
        // tests read.
        process->setProcessChannelMode(QProcess::SeparateChannels);
        // An owner helper would otherwise outlive a test that was killed.
        process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process->start(QStringLiteral(LOCALPEER_HELPER), arguments);
        // On an early return the local pointer destroys the process, so callers need only check
        // for null.
        if (!process->waitForStarted(5000))
            return nullptr;
        if (waitReady) {
            QElapsedTimer timer;
            timer.start();
            // Waits in steps of 100 ms for a whole line. A helper that prints nothing within 10 s
            // fails the comparison below and gives null.
            while (!process->canReadLine() && timer.elapsed() < 10000)
                process->waitForReadyRead(100);
            // Reading the line also removes it, so a test that reads on finds the "message" lines
            // first.
            if (process->readLine().trimmed() != "ready")
                return nullptr;
        }
        m_helpers.push_back(std::move(process));
        return m_helpers.back().get();
    }

    static QList<QByteArray> outputLines(QProcess* process)
    {
        // Takes all output read so far, so a second call returns only what came later. The final
        // line feed leaves an empty piece, which is removed next.
        QList<QByteArray> lines = process->readAllStandardOutput().split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tempRoot.isValid());
        // Lock files go to the runtime folder and sockets to the system temporary folder; keep
        // both in ours.
        qputenv("TMPDIR", QFile::encodeName(m_tempRoot.path()));
        // Helpers inherit both variables, which is why they look for sockets and lock files in the
        // same place as this process.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_tempRoot.path()));
        // Tests below build socket paths from QDir::tempPath(), so it must really follow TMPDIR.
        QCOMPARE(QDir::tempPath(), m_tempRoot.path());
        QVERIFY(QFileInfo(QStringLiteral(LOCALPEER_HELPER)).isExecutable());
    }

    void init() { m_id = QStringLiteral("zqtest%1").arg(++m_counter); }

    void cleanup()
    {
        // A test that stopped at a failed check can leave its helper running. Waiting after the
        // kill makes sure it is gone before the next test starts.
        for (auto& helper : m_helpers) {
            if (helper->state() != QProcess::NotRunning) {
                helper->kill();
                helper->waitForFinished(5000);
            }
        }
        m_helpers.clear();
    }

    void serializeIsCompactJson()
    {
        const QByteArray bytes = importMessage(QStringLiteral("https://example.org/a b"));
        QVERIFY(!bytes.contains(' ') || bytes.contains("a b"));
        QVERIFY(!bytes.contains('\n'));
        const QJsonObject object = QJsonDocument::fromJson(bytes).object();
        QCOMPARE(object.value("command").toString(), QStringLiteral("import"));
        QCOMPARE(object.value("args").toObject().value("url").toString(), QStringLiteral("https://example.org/a b"));
        // The exact text also fixes the key order: QJsonObject sorts its keys, so args comes
        // before command.
        QCOMPARE(activateMessage(), QByteArray(R"({"args":{},"command":"activate"})"));
    }

    void parseReadsWhatSerializeWrote()
    {
        const ApplicationMessage launch{
            QStringLiteral("launch"),
            {{QStringLiteral("id"), QStringLiteral("inst")}, {QStringLiteral("offline_enabled"), QStringLiteral("true")}}};
        const ApplicationMessage back = ApplicationMessage::parse(launch.serialize());
        QCOMPARE(back.command, launch.command);
        QCOMPARE(back.args, launch.args);

        // Values of the wrong type are not refused. The number 3 as command reads as an empty
        // string, the object "o" keeps its key, and "s" beside them is still read. Only input that
        // is not an object throws, as the next test shows.
        const ApplicationMessage odd = ApplicationMessage::parse(R"({"command":3,"args":{"id":"x","n":5,"o":{},"s":"ok"}})");
        QCOMPARE(odd.command, QString());
        QCOMPARE(odd.args.value("n"), QString());
        QVERIFY(odd.args.contains("o"));
        QCOMPARE(odd.args.value("s"), QStringLiteral("ok"));
        QVERIFY(ApplicationMessage::parse(R"({"command":"activate"})").args.isEmpty());
    }

    void parseRefusesWhatIsNotAnObject_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not json") << QByteArray("activate");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("empty") << QByteArray();
    }

    void parseRefusesWhatIsNotAnObject()
    {
        QFETCH(QByteArray, bytes);
        // Must be set before the call. It also makes the message a requirement: the test fails if
        // parse() throws without logging it.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Exception: .*ApplicationMessage"));
        QVERIFY_THROWS_EXCEPTION(Json::JsonException, ApplicationMessage::parse(bytes));
    }

    void ownerReceivesMessagesFromAnotherProcessInOrder()
    {
        LocalPeer owner(nullptr, m_id);
        QVERIFY(!owner.isClient());
        // Asked twice because the answer must hold: a peer that owns the id does not turn into a
        // client when asked again.
        QVERIFY(!owner.isClient());
        QSignalSpy received(&owner, &LocalPeer::messageReceived);

        const QList<QByteArray> sent{activateMessage(), importMessage(QStringLiteral("/home/u/pack.zip")),
                                     importMessage(QStringLiteral("https://example.org/pack.mrpack"))};
        QStringList arguments{QStringLiteral("send"), m_id};
        for (const QByteArray& message : sent)
            arguments << QString::fromUtf8(message);
        QProcess* sender = startHelper(arguments, false);
        QVERIFY(sender);

        // The owner lives in this thread and needs the event loop to answer. QTRY runs it; a
        // blocking waitForFinished() would leave the sender without its acknowledgements.
        QTRY_VERIFY_WITH_TIMEOUT(sender->state() == QProcess::NotRunning, 20000);
        QCOMPARE(sender->exitCode(), 0);
        QCOMPARE(outputLines(sender), (QList<QByteArray>{"acknowledged", "acknowledged", "acknowledged"}));
        QCOMPARE(received.count(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(received.at(i).at(0).toByteArray(), sent.at(i));
    }

    void laterCopyHandsOverToRunningOwner()
    {
        QProcess* owner = startHelper({QStringLiteral("own"), m_id}, true);
        QVERIFY(owner);

        LocalPeer later(nullptr, m_id);
        QVERIFY(later.isClient());
        // The owner is another process here, so this call may block the thread while it waits for
        // the reply.
        QVERIFY(later.sendMessage(activateMessage(), 2000));
        QTRY_VERIFY(owner->canReadLine());
        QCOMPARE(owner->readLine().trimmed(), "message " + activateMessage());

        // A clean exit of the owner frees the id for the next copy.
        owner->write("quit\n");
        QVERIFY(owner->waitForFinished(5000));
        QCOMPARE(owner->exitCode(), 0);
        // The socket file goes with a clean exit but the lock file stays. Ownership is the lock
        // held on that file, not its existence.
        QVERIFY(!QFileInfo::exists(QDir(QDir::tempPath()).filePath(m_id)));
        QVERIFY(QFileInfo::exists(LocalPeer::lockFilePath(m_id)));
        // The same object was a client above. The role is looked up afresh, so it can take over
        // the free id.
        QVERIFY(!later.isClient());
    }

    void ownerGoneBeforeSendingMakesThisCopyTheOwner()
    {
        QProcess* owner = startHelper({QStringLiteral("own"), m_id}, true);
        QVERIFY(owner);
        LocalPeer later(nullptr, m_id);
        QVERIFY(later.isClient());

        owner->write("quit\n");
        QVERIFY(owner->waitForFinished(5000));
        // The role found by isClient() can be out of date by the time of sending. A failed send is
        // therefore followed by asking again, which here makes this copy the owner.
        QVERIFY(!later.sendMessage(activateMessage(), 2000));
        QVERIFY(!later.isClient());
    }

    void crashedOwnerDoesNotBlockTheNextCopy()
    {
        QProcess* crashed = startHelper({QStringLiteral("own"), m_id}, true);
        QVERIFY(crashed);
        // Unlike "quit", a kill leaves the helper no chance to tidy up.
        crashed->kill();
        QVERIFY(crashed->waitForFinished(5000));
        // The socket file stays behind; the lock died with the process.
        QVERIFY(QFileInfo::exists(QDir(QDir::tempPath()).filePath(m_id)));

        LocalPeer next(nullptr, m_id);
        QVERIFY(!next.isClient());
        QSignalSpy received(&next, &LocalPeer::messageReceived);
        // Holding the lock is not enough: the new owner must also listen under the same name
        // despite the leftover socket file, which a delivered message proves.
        QProcess* sender = startHelper({QStringLiteral("send"), m_id, QString::fromUtf8(activateMessage())}, false);
        QVERIFY(sender);
        QTRY_VERIFY_WITH_TIMEOUT(sender->state() == QProcess::NotRunning, 20000);
        QCOMPARE(sender->exitCode(), 0);
        QCOMPARE(received.count(), 1);
    }

    void replyMustBeExactlyAck_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("acknowledged");
        QTest::newRow("ack") << "ack" << true;
        // The wrong replies differ in one way each: a mere prefix, other letters of the same
        // length, and another case.
        QTest::newRow("short reply") << "ac" << false;
        QTest::newRow("other bytes") << "nak" << false;
        QTest::newRow("upper case") << "ACK" << false;
        QTest::newRow("no reply") << "-" << false;
    }

    void replyMustBeExactlyAck()
    {
        QFETCH(QString, reply);
        QFETCH(bool, acknowledged);
        // The fake owner makes the peer below a client and then answers with the bytes of the row.
        QVERIFY(startHelper({QStringLiteral("fake"), m_id, reply}, true));
        LocalPeer later(nullptr, m_id);
        QVERIFY(later.isClient());
        QCOMPARE(later.sendMessage(activateMessage(), 2000), acknowledged);
    }

    void brokenConnectionsAreDroppedUnanswered_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nothing") << QByteArray();
        // The size is given because a plain string constructor would stop at the first zero byte
        // and yield an empty array.
        QTest::newRow("half a length") << QByteArray("\0\0", 2);
        QTest::newRow("message cut short") << frame(100, QByteArray(10, 'x'));
        // The largest length 32 bits can hold, followed by only two bytes.
        QTest::newRow("absurd length") << frame(0xFFFFFFFFu, QByteArray("{}"));
    }

    void brokenConnectionsAreDroppedUnanswered()
    {
        QFETCH(QByteArray, bytes);
        LocalPeer owner(nullptr, m_id);
        QVERIFY(!owner.isClient());
        QSignalSpy received(&owner, &LocalPeer::messageReceived);

        QLocalSocket client;
        client.connectToServer(m_id);
        QVERIFY(client.waitForConnected(2000));
        // The row without bytes skips the write, since waitForBytesWritten() returns false when
        // there is nothing to write.
        if (!bytes.isEmpty()) {
            client.write(bytes);
            QVERIFY(client.waitForBytesWritten(2000));
        }
        client.disconnectFromServer();

        // Still in time after the disconnect: the owner handles the connection only once qWait()
        // below runs the event loop.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^QtLocalPeer: Message reception failed"));
        QElapsedTimer timer;
        timer.start();
        QTest::qWait(300);
        // The peer hung up, so no 30 s wait for a length that never comes.
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(received.count(), 0);
    }

    void unopenableLockFileMeansNoOwnership()
    {
        // Stands in for a temporary folder we may not write to (root ignores permissions).
        QVERIFY(QDir().mkpath(LocalPeer::lockFilePath(m_id)));
        QTest::ignoreMessage(QtWarningMsg, "QtLockedFile::lock(): file is not opened");
        LocalPeer peer(nullptr, m_id);
        // Without the lock a peer does not claim the id, even though nobody else owns it. It
        // counts as a client, and sending then fails for want of an owner.
        QVERIFY(peer.isClient());
        // One ignoreMessage() covers one message, and sendMessage() brings up the warning a second
        // time.
        QTest::ignoreMessage(QtWarningMsg, "QtLockedFile::lock(): file is not opened");
        QVERIFY(!peer.sendMessage(activateMessage(), 200));
    }

    void lockFileIsPrivateToTheUser()
    {
        const QString runtime = m_tempRoot.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        const QString path = LocalPeer::lockFilePath(m_id);
        QCOMPARE(QFileInfo(path).absolutePath(), runtime);

        // One left readable by others, as older versions made it, is tightened on opening.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        {
            LocalPeer peer(nullptr, m_id);
            QVERIFY(!peer.isClient());
            // Qt reports the current user's rights as well as the owner's, so both pairs of flags
            // are expected.
            QCOMPARE(QFile::permissions(path),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        }
        // A new one is owner-only from the start.
        QVERIFY(QFile::remove(path));
        {
            LockedFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The user flags are masked out, which leaves owner, group and others to compare.
            QCOMPARE(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }

        // Without a usable runtime folder the temporary folder takes it.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_tempRoot.filePath(QStringLiteral("missing"))));
        // A folder that is named but does not exist is treated like an unset variable, which is
        // checked next.
        QCOMPARE(QFileInfo(LocalPeer::lockFilePath(m_id)).absolutePath(), QDir::tempPath());
        qunsetenv("XDG_RUNTIME_DIR");
        QCOMPARE(QFileInfo(LocalPeer::lockFilePath(m_id)).absolutePath(), QDir::tempPath());
        // The environment is shared by the whole process, so later tests need the common folder
        // back.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_tempRoot.path()));
    }

    void lockedFileRules()
    {
        const QString path = m_tempRoot.filePath(QStringLiteral("rules-lockfile"));
        LockedFile file(path);
        QTest::ignoreMessage(QtWarningMsg, "QtLockedFile::lock(): file is not opened");
        // Locking and unlocking both need an open file; before that they warn and return false.
        QVERIFY(!file.lock(LockedFile::WriteLock, false));
        QTest::ignoreMessage(QtWarningMsg, "QtLockedFile::unlock(): file is not opened");
        QVERIFY(!file.unlock());
        QTest::ignoreMessage(QtWarningMsg, "QtLockedFile::open(): Truncate mode not allowed.");
        // Truncating on opening would empty the file before a lock could be taken, so the mode is
        // refused.
        QVERIFY(!file.open(QIODevice::ReadWrite | QIODevice::Truncate));

        QVERIFY(file.open(QIODevice::ReadWrite));
        // The mask picks out reading by the group and reading or writing by others; none of these
        // may remain.
        QCOMPARE(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        // Unlocking an open file that holds no lock succeeds and changes nothing.
        QVERIFY(file.unlock());
        QVERIFY(file.lock(LockedFile::WriteLock, false));
        QCOMPARE(file.lockMode(), LockedFile::WriteLock);
        QVERIFY(file.unlock());
        QVERIFY(!file.isLocked());
    }
};

QTEST_GUILESS_MAIN(LocalPeerTest)
#include "tst_LocalPeer.moc"
