#include "LoopbackReplyListener.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <utility>

#include "AccountsLogging.h"

namespace {

// Where the request line and headers end, or -1 while they have not all come.
qsizetype headerEnd(const QByteArray& data)
{
    const qsizetype crlf = data.indexOf("\r\n\r\n");
    const qsizetype lf = data.indexOf("\n\n");
    if (crlf < 0)
        return lf;
    return lf < 0 ? crlf : qMin(crlf, lf);
}

}  // namespace

LoopbackReplyListener::LoopbackReplyListener(QObject* parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackReplyListener::onNewConnection);
}

LoopbackReplyListener::~LoopbackReplyListener() = default;

bool LoopbackReplyListener::listen()
{
    return m_server->isListening() || m_server->listen(QHostAddress::LocalHost, 0);
}

bool LoopbackReplyListener::isListening() const
{
    return m_server->isListening();
}

quint16 LoopbackReplyListener::port() const
{
    return m_server->serverPort();
}

QString LoopbackReplyListener::callback() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(port());
}

void LoopbackReplyListener::close()
{
    m_server->close();
    const QList<QTcpSocket*> waiting = m_waiting;
    for (QTcpSocket* socket : waiting)
        drop(socket);
}

void LoopbackReplyListener::onNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // Qt reads no further than this, so a peer that never ends its request holds no more.
        socket->setReadBufferSize(MaxRequestBytes);
        // A peer that goes away is forgotten at once, so that nothing later touches its socket.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_waiting.removeOne(socket);
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        QTimer::singleShot(m_requestTimeout, socket, [this, socket] {
            // An answered connection is left to finish sending.
            if (!m_waiting.contains(socket))
                return;
            qCDebug(authCredentialsLogC) << "Closing a sign-in listener connection that sent no request in time";
            drop(socket);
        });
        m_waiting.append(socket);
        if (m_waiting.size() > MaxWaitingConnections) {
            qCDebug(authCredentialsLogC) << "Too many connections to the sign-in listener; closing the oldest";
            drop(m_waiting.first());
        }
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void LoopbackReplyListener::onReadyRead(QTcpSocket* socket)
{
    if (!m_waiting.contains(socket))
        return;
    const QByteArray data = socket->peek(socket->bytesAvailable());
    const qsizetype end = headerEnd(data);
    if (end < 0) {
        if (data.size() >= MaxRequestBytes) {
            qCDebug(authCredentialsLogC) << "Closing a sign-in listener connection whose request is too long";
            drop(socket);
        }
        return;
    }

    const QByteArray requestLine = data.left(data.indexOf('\n')).trimmed();
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() != 3 || parts.at(0) != "GET" || !parts.at(1).startsWith('/') || !parts.at(2).startsWith("HTTP/1.")) {
        answer(socket, "400 Bad Request", "Bad request");
        return;
    }
    const QByteArray& target = parts.at(1);
    const qsizetype question = target.indexOf('?');
    if (target.left(question) != "/") {
        answer(socket, "404 Not Found", "Not found");
        return;
    }

    QVariantMap values;
    if (question >= 0) {
        const QUrlQuery query(QString::fromUtf8(target.mid(question + 1)));
        for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
            values.insert(name, value);
    }
    // The browser is answered once the receiver has judged what it brought.
    m_waiting.removeOne(socket);
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    m_judged = socket;
    const QPointer<LoopbackReplyListener> alive(this);
    Q_EMIT callbackReceived(values);
    if (alive && m_judged == socket)
        refuseCallback(tr("The launcher is not waiting for this answer. Return to the launcher and sign in from there."));
}

QTcpSocket* LoopbackReplyListener::takeJudged()
{
    if (QTcpSocket* socket = std::exchange(m_judged, nullptr))
        return socket;
    return std::exchange(m_held, nullptr).data();
}

void LoopbackReplyListener::acceptCallback()
{
    if (QTcpSocket* socket = takeJudged())
        answer(socket, "200 OK", page(m_callbackText));
}

void LoopbackReplyListener::refuseCallback(const QString& reason)
{
    if (QTcpSocket* socket = takeJudged())
        answer(socket, "400 Bad Request", page(reason));
}

void LoopbackReplyListener::holdCallback()
{
    QTcpSocket* socket = std::exchange(m_judged, nullptr);
    if (!socket)
        return;
    m_held = socket;
    QTimer::singleShot(m_requestTimeout, socket, [this, socket] {
        if (m_held != socket)
            return;
        m_held.clear();
        qCDebug(authCredentialsLogC) << "The sign-in's verdict took longer than the browser is held";
        answer(socket, "200 OK", page(tr("The sign-in goes on in the launcher. Return to it to see whether it succeeded.")));
    });
}

QByteArray LoopbackReplyListener::page(const QString& text)
{
    const QString title = QCoreApplication::applicationName().toHtmlEscaped();
    return QStringLiteral("<html><head><title>%1</title></head><body>%2</body></html>").arg(title, text.toHtmlEscaped()).toUtf8();
}

void LoopbackReplyListener::answer(QTcpSocket* socket, const QByteArray& status, const QByteArray& body)
{
    m_waiting.removeOne(socket);
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    socket->write("HTTP/1.0 " + status + "\r\nContent-Type: text/html; charset=\"utf-8\"\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    // Into the system's hands at once: the step may let go of the listener as soon as it has the answer.
    socket->flush();
    socket->disconnectFromHost();
}

void LoopbackReplyListener::drop(QTcpSocket* socket)
{
    m_waiting.removeOne(socket);
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}
