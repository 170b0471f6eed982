/*
 * Plays the server side of a status exchange, driven by the event loop. Each accepted socket gets
 * its own slot in m_received, and its incoming bytes collect there until they end with the status
 * request. The scripted pieces then go out on timers, so the test's event loop must keep running
 * for them to be sent.
 */
#include "TestStatusServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

TestStatusServer::TestStatusServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TestStatusServer::onConnection);
}

bool TestStatusServer::listen()
{
    // Port 0 lets the system pick a free port, which port() reports afterwards.
    return m_server.listen(QHostAddress(QHostAddress::LocalHost), 0);
}

QByteArray TestStatusServer::varInt(quint32 value)
{
    QByteArray out;
    // Seven bits per byte, lowest first, with the top bit set while more follow: 300 gives 0xAC
    // (44 + 128), then 0x02.
    while (value >= 0x80) {
        out.append(static_cast<char>((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.append(static_cast<char>(value));
    return out;
}

QByteArray TestStatusServer::statusReply(const QByteArray& json, int packetId)
{
    // For "{}" and id 0 the body is 00 02 7B 7D, and the outer length 04 goes in front.
    const QByteArray body = varInt(static_cast<quint32>(packetId)) + varInt(static_cast<quint32>(json.size())) + json;
    return varInt(static_cast<quint32>(body.size())) + body;
}

void TestStatusServer::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The handler keeps an index, not a reference, because later connections append to the
        // list and may move its elements.
        const qsizetype index = m_received.size();
        m_received.append(QByteArray());
        if (m_behaviour == Behaviour::CloseAtOnce) {
            socket->disconnectFromHost();
            continue;
        }
        auto answered = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, index, answered] {
            m_received[index].append(socket->readAll());
            // The status request (length 1, id 0) follows the handshake.
            if (*answered || m_behaviour != Behaviour::Answer || !m_received[index].endsWith(QByteArray("\x01\x00", 2)))
                return;
            *answered = true;
            // The client may hang up between pieces, and the socket then deletes itself; the guard
            // turns null and the remaining timers do nothing.
            QPointer<QTcpSocket> guard(socket);
            for (qsizetype i = 0; i < m_pieces.size(); ++i) {
                const QByteArray piece = m_pieces.at(i);
                const bool last = i + 1 == m_pieces.size();
                // Delays count from the request: three pieces with a 30 ms pause go out at 0, 30
                // and 60 ms.
                QTimer::singleShot(m_pauseMs * static_cast<int>(i), this, [this, guard, piece, last] {
                    if (!guard)
                        return;
                    guard->write(piece);
                    guard->flush();
                    if (last && m_closeAfterReply)
                        guard->disconnectFromHost();
                });
            }
        });
    }
}
