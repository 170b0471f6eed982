#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <chrono>

class QTcpServer;
class QTcpSocket;

// Takes the browser's answer to an interactive sign-in on a loopback address: one HTTP GET of the
// callback address, whose query carries the answer, is answered with a short page. Anyone on this
// machine can connect, so a connection gets a request's worth of bytes and a few seconds: one that
// sends more, or takes longer, is closed and the listener goes on waiting. Owned by the sign-in step.
class LoopbackReplyListener : public QObject {
    Q_OBJECT
public:
    // Far more than a browser's request line and headers with the answer's query need.
    static constexpr int MaxRequestBytes = 16 * 1024;
    // Connections waiting for their request at one time; a newer one pushes out the oldest, so
    // idle peers cannot keep the browser out.
    static constexpr int MaxWaitingConnections = 16;
    static constexpr std::chrono::milliseconds DefaultRequestTimeout{10000};

    explicit LoopbackReplyListener(QObject* parent = nullptr);
    ~LoopbackReplyListener() override;

    // Listens on 127.0.0.1, on a port the system picks.
    bool listen();
    bool isListening() const;
    quint16 port() const;
    // The address the browser is sent back to: "http://127.0.0.1:<port>/".
    QString callback() const;

    // The text of the page the browser shows for an answer the receiver accepted.
    void setCallbackText(const QString& text) { m_callbackText = text; }
    void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }

    // Stops listening and drops the connections still waiting; an answer on its way is sent, and one
    // held still gets its verdict.
    void close();

    // The verdict on the answer of callbackReceived, given while the signal is handled or, once held,
    // later: the browser is shown the callback text, or the reason it was refused. An answer neither
    // judged nor held is refused.
    void acceptCallback();
    void refuseCallback(const QString& reason);
    // While callbackReceived is handled: the verdict comes later (what the answer brings is still to
    // be tried). The browser's connection waits for it within the request time; past that it is shown
    // a page that claims nothing.
    void holdCallback();

Q_SIGNALS:
    // The query of a request for the callback address, name to value. Whose answer it is, the
    // receiver decides, through a direct connection.
    void callbackReceived(const QVariantMap& values);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QByteArray& status, const QByteArray& body);
    void drop(QTcpSocket* socket);
    // The connection awaiting a verdict: the one being judged, else the one held.
    QTcpSocket* takeJudged();
    static QByteArray page(const QString& text);

    QTcpServer* m_server;
    QList<QTcpSocket*> m_waiting;
    // The connection whose answer callbackReceived is judging.
    QTcpSocket* m_judged = nullptr;
    // The connection whose verdict comes later.
    QPointer<QTcpSocket> m_held;
    QString m_callbackText;
    std::chrono::milliseconds m_requestTimeout = DefaultRequestTimeout;
};
