// A game server's status reply, served from a local socket to the client that pings servers.
#include "FuzzSupport.h"
#include "server/McClient.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    static QTcpServer server;
    if (!server.isListening() && !server.listen(QHostAddress::LocalHost))
        return 0;
    const QByteArray reply = Fuzz::bytes(data, size);
    QObject::disconnect(&server, &QTcpServer::newConnection, nullptr, nullptr);
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            // Answer once the request is in, as a server would, then hang up.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, reply] {
                socket->readAll();
                socket->write(reply);
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    QEventLoop loop;
    McClient client(nullptr, QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), server.serverPort());
    client.setTimeout(500);
    QObject::connect(&client, &McClient::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(900, &loop, &QEventLoop::quit);
    client.getStatusData();
    loop.exec();
    return 0;
}
