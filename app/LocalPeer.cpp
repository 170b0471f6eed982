#include "LocalPeer.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <thread>

namespace {

constexpr int lengthWaitMs = 30000;
constexpr int dataWaitMs = 2000;
// Reception blocks the GUI thread; a peer that trickles its bytes must not hold it for long.
constexpr int receptionLimitMs = 30000;
constexpr int ackWaitMs = 1000;

// The socket lives in a shared folder; a process of another user must not reach us, nor
// we it, even when it got there first.
bool peerIsSameUser(const QLocalSocket& socket)
{
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    const int fd = int(socket.socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        qWarning("QtLocalPeer: could not read the credentials of the other side");
        return false;
    }
    if (credentials.uid != ::getuid()) {
        qWarning("QtLocalPeer: refused a connection from another user (uid %u)", unsigned(credentials.uid));
        return false;
    }
    return true;
}

}  // namespace

LocalPeer::LocalPeer(QObject* parent, const ApplicationId& appId)
    : QObject(parent), m_id(appId), m_socketName(appId), m_server(std::make_unique<QLocalServer>())
{
    m_lockFile.setFileName(lockFilePath(m_id));
    m_lockFile.open(QIODevice::ReadWrite);
}

LocalPeer::~LocalPeer()
{
    // The socket goes before the lock: once the lock is free a new owner may listen on the
    // same name, and removing our socket after that would remove theirs.
    m_server.reset();
    if (m_lockFile.isOpen()) {
        if (m_lockFile.isLocked())
            m_lockFile.unlock();
        m_lockFile.close();
    }
}

QString LocalPeer::lockFilePath(const ApplicationId& appId)
{
    // The user's runtime folder is private to the user; the shared temporary folder is only
    // the fall-back, where the lock file's owner and permissions are checked on opening.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const bool usable = !runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir();
    return QDir(usable ? runtime : QDir::tempPath()).absolutePath() + u'/' + appId + u"-lockfile";
}

bool LocalPeer::isClient()
{
    if (m_lockFile.isLocked())
        return false;
    if (!m_lockFile.lock(LockedFile::WriteLock, false))
        return true;

    // Owner-only access; Qt binds in a private folder and renames the socket into place,
    // which also replaces a socket left behind by a copy that crashed.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    bool listening = m_server->listen(m_socketName);
    if (!listening && m_server->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(m_socketName);
        listening = m_server->listen(m_socketName);
    }
    if (!listening)
        qWarning("QtSingleCoreApplication: listen on local socket failed, %s", qPrintable(m_server->errorString()));
    connect(m_server.get(), &QLocalServer::newConnection, this, &LocalPeer::receiveConnection);
    return false;
}

bool LocalPeer::sendMessage(const QByteArray& message, int timeout)
{
    if (!isClient())
        return false;

    QLocalSocket socket;
    bool connected = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        socket.connectToServer(m_socketName, QIODevice::ReadWrite);
        connected = socket.waitForConnected(timeout / 2);
        if (connected || attempt > 0)
            break;
        // sleep_for resumes after signals until the whole pause has passed.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    if (!connected)
        return false;
    if (!peerIsSameUser(socket))
        return false;

    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(message.size()), frame.data());
    frame += message;
    socket.write(frame);
    if (!socket.waitForBytesWritten(timeout))
        return false;
    if (!socket.waitForReadyRead(timeout))
        return false;
    return socket.read(3) == "ack";
}

void LocalPeer::receiveConnection()
{
    std::unique_ptr<QLocalSocket> socket(m_server->nextPendingConnection());
    if (!socket)
        return;
    auto drop = [&socket](const char* why) {
        qWarning("QtLocalPeer: Message reception failed %s", why);
        socket->close();
    };
    if (!peerIsSameUser(*socket)) {
        socket->close();
        return;
    }

    // A peer that goes away, or stays silent for a whole wait, is dropped without an answer.
    const QDeadlineTimer deadline(receptionLimitMs);
    while (socket->bytesAvailable() < 4) {
        if (deadline.hasExpired())
            return drop("(time limit reached)");
        if (!socket->waitForReadyRead(int(qMin<qint64>(lengthWaitMs, deadline.remainingTime()))) && socket->bytesAvailable() < 4)
            return drop(qPrintable(socket->errorString()));
    }
    char prefix[4];
    if (socket->read(prefix, 4) != 4)
        return drop(qPrintable(socket->errorString()));
    const quint32 length = qFromBigEndian<quint32>(prefix);
    if (length > maxMessageSize)
        return drop(qPrintable(QStringLiteral("(announced length %1 is too large)").arg(length)));

    QByteArray message(qsizetype(length), Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < length && !deadline.hasExpired()) {
        if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(int(qMin<qint64>(dataWaitMs, deadline.remainingTime()))) &&
            socket->bytesAvailable() == 0)
            break;
        const qint64 got = socket->read(message.data() + filled, length - filled);
        if (got < 0)
            return drop(qPrintable(socket->errorString()));
        filled += got;
    }
    // A message cut short is not acted upon: its tail would be garbage.
    if (filled < length)
        return drop(qPrintable(QStringLiteral("(%1 of %2 bytes arrived)").arg(filled).arg(length)));

    socket->write("ack", 3);
    socket->waitForBytesWritten(ackWaitMs);
    if (socket->state() != QLocalSocket::UnconnectedState)
        socket->waitForDisconnected(ackWaitMs);
    socket->close();
    socket.reset();
    Q_EMIT messageReceived(message);
}
