#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

// A game server on 127.0.0.1 that speaks just enough of the status exchange for tests: it
// records what each client sent and, once the status request has arrived, answers with the
// scripted bytes, in pieces when asked. It can also stay silent or hang up instead.
class TestStatusServer : public QObject {
    Q_OBJECT
public:
    enum class Behaviour { Answer, Silent, CloseAtOnce };

    explicit TestStatusServer(QObject* parent = nullptr);

    bool listen();
    quint16 port() const { return m_server.serverPort(); }

    void setBehaviour(Behaviour behaviour) { m_behaviour = behaviour; }
    // The bytes of the reply, each piece written on its own with a pause after it.
    void setReply(const QList<QByteArray>& pieces, int pauseMs = 30)
    {
        m_pieces = pieces;
        m_pauseMs = pauseMs;
    }
    // Whether to hang up after the reply.
    void setCloseAfterReply(bool close) { m_closeAfterReply = close; }

    // A whole status reply framed as the protocol does, with the JSON text given.
    static QByteArray statusReply(const QByteArray& json, int packetId = 0);
    static QByteArray varInt(quint32 value);

    // Everything each connection sent, in order of connection.
    QList<QByteArray> received() const { return m_received; }

private:
    void onConnection();

    QTcpServer m_server;
    Behaviour m_behaviour = Behaviour::Answer;
    QList<QByteArray> m_pieces;
    int m_pauseMs = 30;
    bool m_closeAfterReply = false;
    QList<QByteArray> m_received;
};
