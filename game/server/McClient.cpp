#include "server/McClient.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonParseError>

#include "Exception.h"
#include "Json.h"

namespace {

constexpr int protocolVersion = 640;
constexpr int statusState = 1;

void writeVarInt(QByteArray& out, int value)
{
    auto bits = static_cast<quint32>(value);
    while (bits >= 0x80) {
        out.append(static_cast<char>((bits & 0x7f) | 0x80));
        bits >>= 7;
    }
    out.append(static_cast<char>(bits));
}

void writeString(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    writeVarInt(out, static_cast<int>(utf8.size()));
    out.append(utf8);
}

void writeUnsignedShort(QByteArray& out, quint16 value)
{
    out.append(static_cast<char>(value >> 8));
    out.append(static_cast<char>(value & 0xff));
}

// Whether buffer starts with a whole VarInt (or with five bytes, which readVarInt judges).
bool holdsVarInt(const QByteArray& buffer)
{
    const qsizetype limit = qMin<qsizetype>(buffer.size(), 5);
    for (qsizetype i = 0; i < limit; ++i) {
        if (!(static_cast<quint8>(buffer.at(i)) & 0x80))
            return true;
    }
    return buffer.size() >= 5;
}

}  // namespace

McClient::McClient(QObject* parent, QString domain, QString ip, quint16 port)
    : QObject(parent), m_domain(std::move(domain)), m_ip(std::move(ip)), m_port(port)
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this,
            [this] { emitFail(tr("The server did not answer within %n second(s)", nullptr, (m_timeoutMs + 999) / 1000)); });
}

void McClient::getStatusData()
{
    connect(&m_socket, &QTcpSocket::connected, this, &McClient::sendRequest);
    connect(&m_socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { emitFail(QStringLiteral("Socket disconnected: ") + m_socket.errorString()); });
    if (m_timeoutMs > 0)
        m_timeout.start(m_timeoutMs);
    m_socket.connectToHost(m_ip, m_port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void McClient::sendRequest()
{
    qDebug() << "Connected to socket successfully";

    QByteArray handshake;
    writeVarInt(handshake, 0);
    writeVarInt(handshake, protocolVersion);
    writeString(handshake, m_domain);
    writeUnsignedShort(handshake, m_port);
    writeVarInt(handshake, statusState);

    QByteArray packet;
    writeVarInt(packet, static_cast<int>(handshake.size()));
    packet.append(handshake);
    m_socket.write(packet);
    m_socket.flush();

    static const QByteArray statusRequest("\x01\x00", 2);
    m_socket.write(statusRequest);
    m_socket.flush();

    connect(&m_socket, &QTcpSocket::readyRead, this, &McClient::readRawResponse);
}

int McClient::readVarInt(QByteArray& buffer)
{
    quint32 value = 0;
    for (int i = 0; i < 5; ++i) {
        if (i >= buffer.size())
            throw Exception(QStringLiteral("No more bytes to read"));
        const auto byte = static_cast<quint8>(buffer.at(i));
        value |= static_cast<quint32>(byte & 0x7f) << (7 * i);
        if (!(byte & 0x80)) {
            buffer.remove(0, i + 1);
            return static_cast<int>(value);
        }
    }
    throw Exception(QStringLiteral("VarInt is too big"));
}

void McClient::readRawResponse()
{
    if (m_readState == ReadState::Done)
        return;
    m_response.append(m_socket.readAll());

    try {
        if (m_readState == ReadState::WaitingForLength) {
            // Read the length as soon as it is whole: a short reply may never bring more bytes.
            if (!holdsVarInt(m_response))
                return;
            m_wantedLength = readVarInt(m_response);
            if (m_wantedLength < 0 || m_wantedLength > MaxPacketLength) {
                emitFail(tr("The server announced a reply of %1 bytes, which is not a valid length").arg(m_wantedLength));
                return;
            }
            m_readState = ReadState::LengthKnown;
        }

        if (m_response.size() < m_wantedLength)
            return;
        if (m_response.size() > m_wantedLength) {
            qDebug().nospace().noquote() << "Warning: Packet length doesn't match actual packet size (" << m_wantedLength << " expected vs "
                                         << m_response.size() << " received)";
        }
        parseResponse();
    } catch (const Exception& e) {
        emitFail(e.cause());
    }
}

void McClient::parseResponse()
{
    qDebug() << "Received response successfully";

    const int packetId = readVarInt(m_response);
    if (packetId != 0) {
        emitFail(QStringLiteral("Packet ID doesn't match expected value (0x00 vs 0x%1)").arg(static_cast<quint32>(packetId), 0, 16));
        return;
    }
    readVarInt(m_response);  // the JSON text's length; the rest of the packet is the text

    QJsonParseError error;
    const QJsonDocument document = Json::parseUntilGarbage(m_response, &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug() << "Failed to parse JSON:" << error.errorString();
        emitFail(error.errorString());
        return;
    }
    emitSucceed(document.object());
}

void McClient::emitSucceed(const QJsonObject& data)
{
    if (m_reported)
        return;
    endExchange();
    Q_EMIT succeeded(data);
    Q_EMIT finished();
}

void McClient::emitFail(const QString& error)
{
    if (m_reported)
        return;
    qDebug() << "Minecraft server ping for status error:" << error;
    endExchange();
    Q_EMIT failed(error);
    Q_EMIT finished();
}

void McClient::endExchange()
{
    m_reported = true;
    m_readState = ReadState::Done;
    m_timeout.stop();
    // Whatever the socket reports from now on belongs to an exchange already reported.
    m_socket.disconnect(this);
    m_socket.abort();
}
