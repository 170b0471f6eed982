#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

// One status exchange with a game server: the handshake and the status request, answered by
// a JSON document. The exchange ends in succeeded or failed, then finished, once; it gives up
// after the time-out, so a server that accepts and never answers cannot hold it. The owner
// deletes the client after finished. GUI thread only.
class McClient : public QObject {
    Q_OBJECT
public:
    // The largest packet the protocol can frame (a three-byte length); a status reply is far smaller.
    static constexpr int MaxPacketLength = (1 << 21) - 1;

    // domain is sent in the handshake as typed; ip and port are where to connect.
    McClient(QObject* parent, QString domain, QString ip, quint16 port);

    // Milliseconds from the start of the exchange until it fails; 0 or less waits for ever.
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    void getStatusData();

    // Takes the first VarInt off the front of buffer. Throws Exception when it is longer than
    // five bytes or the buffer ends inside it.
    static int readVarInt(QByteArray& buffer);

Q_SIGNALS:
    void succeeded(QJsonObject data);
    void failed(QString error);
    void finished();

public Q_SLOTS:
    void readRawResponse();

private:
    enum class ReadState { WaitingForLength, LengthKnown, Done };

    void sendRequest();
    void parseResponse();
    void emitFail(const QString& error);
    void emitSucceed(const QJsonObject& data);
    void endExchange();

    QString m_domain;
    QString m_ip;
    quint16 m_port;
    QTcpSocket m_socket;
    QTimer m_timeout;
    int m_timeoutMs = 0;
    ReadState m_readState = ReadState::WaitingForLength;
    int m_wantedLength = 0;
    QByteArray m_response;
    bool m_reported = false;
};
