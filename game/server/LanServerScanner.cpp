#include "server/LanServerScanner.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QUdpSocket>

namespace {

Q_LOGGING_CATEGORY(lanDiscoveryLog, "launcher.net.landiscovery")

const QHostAddress& multicastGroup()
{
    static const QHostAddress group(QStringLiteral("224.0.2.60"));
    return group;
}

}  // namespace

LanServerScanner::LanServerScanner(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<LanGame>();
    qRegisterMetaType<QList<LanGame>>();
}

LanServerScanner::~LanServerScanner()
{
    if (!m_socket)
        return;
    if (m_interface.isValid())
        m_socket->leaveMulticastGroup(multicastGroup(), m_interface);
    else
        m_socket->leaveMulticastGroup(multicastGroup());
    m_socket->close();
    m_socket->deleteLater();
    m_socket = nullptr;
    m_games.clear();
}

bool LanServerScanner::start()
{
    if (m_socket)
        return true;

    auto* socket = new QUdpSocket(this);
    if (!socket->bind(QHostAddress::AnyIPv4, DiscoveryPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        qCWarning(lanDiscoveryLog) << "Failed to bind LAN discovery socket on port" << DiscoveryPort << ":" << socket->errorString();
        delete socket;
        return false;
    }

    const bool joined =
        m_interface.isValid() ? socket->joinMulticastGroup(multicastGroup(), m_interface) : socket->joinMulticastGroup(multicastGroup());
    if (!joined)
        qCWarning(lanDiscoveryLog) << "Failed to join LAN discovery multicast group:" << socket->errorString();

    m_socket = socket;
    connect(socket, &QUdpSocket::readyRead, this, &LanServerScanner::readPendingDatagrams);
    return true;
}

void LanServerScanner::readPendingDatagrams()
{
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        if (!datagram.isValid())
            continue;
        handleDatagram(datagram.data(), datagram.senderAddress().toString());
    }
}

void LanServerScanner::handleDatagram(const QByteArray& data, const QString& senderAddress)
{
    static const QRegularExpression announcement(QStringLiteral("^\\[MOTD\\](.*?)\\[/MOTD\\]\\[AD\\](\\d+)\\[/AD\\]$"),
                                                 QRegularExpression::DotMatchesEverythingOption);

    const QRegularExpressionMatch match = announcement.match(QString::fromUtf8(data));
    if (!match.hasMatch())
        return;

    bool ok = false;
    const uint port = match.captured(2).toUInt(&ok, 10);
    if (!ok || port < 1 || port > 65535)
        return;

    const QString motd = match.captured(1).left(MaxMotdLength);
    for (LanGame& game : m_games) {
        if (game.address == senderAddress && game.port == port) {
            if (game.motd != motd) {
                game.motd = motd;
                Q_EMIT gamesChanged(m_games);
            }
            return;
        }
    }

    // A flood of made-up announcements must not grow the list without end.
    if (m_games.size() >= MaxGames)
        return;
    m_games.append(LanGame{motd, senderAddress, static_cast<quint16>(port)});
    Q_EMIT gamesChanged(m_games);
}
