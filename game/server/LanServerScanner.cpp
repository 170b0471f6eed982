/*
 * Collects LAN game announcements from a multicast UDP socket into a list and signals when that
 * list changes. start() binds the socket; its readyRead drives readPendingDatagrams(), which
 * parses through take() and hands changes to sendWhenDue() for rate limiting, while a one-second
 * timer drops silent games. handleDatagram() and the sweep signal directly, outside that limit.
 * m_games and m_heard are parallel lists, so an insertion or removal must touch both at the same
 * index.
 */
#include "server/LanServerScanner.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QTimer>
#include <QUdpSocket>
#include <chrono>

namespace {

Q_LOGGING_CATEGORY(lanDiscoveryLog, "launcher.net.landiscovery")

const QHostAddress& multicastGroup()
{
    static const QHostAddress group(QStringLiteral("224.0.2.60"));
    return group;
}

}  // namespace

LanServerScanner::LanServerScanner(QObject* parent)
    : QObject(parent),
      m_clock([] {
          return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
      }),
      m_updateTimer(new QTimer(this)),
      m_sweepTimer(new QTimer(this))
{
    qRegisterMetaType<LanGame>();
    qRegisterMetaType<QList<LanGame>>();
    m_updateTimer->setSingleShot(true);
    m_updateTimer->setInterval(UpdateIntervalMs);
    // A timeout with nothing pending leaves the timer stopped, so the next change goes out at
    // once. Otherwise the gathered list is sent and a new interval begins: changes at 0, 100 and
    // 200 ms give signals at 0 and about 250 ms.
    connect(m_updateTimer, &QTimer::timeout, this, [this] {
        if (!m_updatePending)
            return;
        m_updatePending = false;
        Q_EMIT gamesChanged(m_games);
        m_updateTimer->start();
    });
    m_sweepTimer->setInterval(1000);
    connect(m_sweepTimer, &QTimer::timeout, this, &LanServerScanner::removeStaleGames);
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
    m_heard.clear();
}

bool LanServerScanner::start()
{
    if (m_socket)
        return true;

    auto* socket = new QUdpSocket(this);
    if (!socket->bind(QHostAddress::AnyIPv4, m_port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        qCWarning(lanDiscoveryLog) << "Failed to bind LAN discovery socket on port" << m_port << ":" << socket->errorString();
        // m_socket is still null here, so start() can be called again after a failed bind.
        delete socket;
        return false;
    }

    const bool joined =
        m_interface.isValid() ? socket->joinMulticastGroup(multicastGroup(), m_interface) : socket->joinMulticastGroup(multicastGroup());
    if (!joined)
        qCWarning(lanDiscoveryLog) << "Failed to join LAN discovery multicast group:" << socket->errorString();

    m_socket = socket;
    connect(socket, &QUdpSocket::readyRead, this, &LanServerScanner::readPendingDatagrams);
    m_sweepTimer->start();
    return true;
}

void LanServerScanner::readPendingDatagrams()
{
    // A bounded share per turn: the socket reports the rest on the next one, so a peer that sends
    // faster than they can be read does not hold the event loop.
    bool changed = false;
    for (int read = 0; read < MaxDatagramsPerReading && m_socket && m_socket->hasPendingDatagrams(); ++read) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        if (!datagram.isValid())
            continue;
        // take() stands left of || so that it runs for every valid datagram; the other way round,
        // the first change would skip the rest of the batch.
        changed = take(datagram.data(), datagram.senderAddress().toString()) || changed;
    }
    if (changed)
        sendWhenDue();
}

void LanServerScanner::sendWhenDue()
{
    if (m_updateTimer->isActive()) {
        m_updatePending = true;
        return;
    }
    Q_EMIT gamesChanged(m_games);
    m_updateTimer->start();
}

void LanServerScanner::handleDatagram(const QByteArray& data, const QString& senderAddress)
{
    if (take(data, senderAddress))
        Q_EMIT gamesChanged(m_games);
}

void LanServerScanner::removeStaleGames()
{
    if (dropStale())
        Q_EMIT gamesChanged(m_games);
}

bool LanServerScanner::dropStale()
{
    const qint64 now = m_clock();
    bool dropped = false;
    // Runs backwards, so a removal shifts only entries already visited.
    for (qsizetype i = m_games.size() - 1; i >= 0; --i) {
        if (now - m_heard.at(i) > GameLifetimeMs) {
            m_games.removeAt(i);
            m_heard.removeAt(i);
            dropped = true;
        }
    }
    return dropped;
}

bool LanServerScanner::take(const QByteArray& data, const QString& senderAddress)
{
    static const QRegularExpression announcement(QStringLiteral("^\\[MOTD\\](.*?)\\[/MOTD\\]\\[AD\\](\\d+)\\[/AD\\]$"),
                                                 QRegularExpression::DotMatchesEverythingOption);

    const QRegularExpressionMatch match = announcement.match(QString::fromUtf8(data));
    if (!match.hasMatch())
        return false;

    bool ok = false;
    const uint port = match.captured(2).toUInt(&ok, 10);
    // toUInt() clears ok on overflow, and the range check makes the later cast to quint16
    // lossless.
    if (!ok || port < 1 || port > 65535)
        return false;

    // Cut before the comparison below, so a long text that repeats equals the stored one and
    // counts as no change.
    const QString motd = match.captured(1).left(MaxMotdLength);
    const qint64 now = m_clock();
    for (qsizetype i = 0; i < m_games.size(); ++i) {
        LanGame& game = m_games[i];
        if (game.address == senderAddress && game.port == port) {
            // Renewed even when the text is the same, or a steadily announcing game would go stale
            // after 10 seconds.
            m_heard[i] = now;
            if (game.motd == motd)
                return false;
            game.motd = motd;
            return true;
        }
    }

    // A flood of made-up announcements must not grow the list without end; those that have gone
    // quiet make room.
    const bool dropped = m_games.size() >= MaxGames && dropStale();
    // Still full: the newcomer is ignored, but games dropped just above have already changed the
    // list, so that is what gets reported.
    if (m_games.size() >= MaxGames)
        return dropped;
    m_games.append(LanGame{motd, senderAddress, static_cast<quint16>(port)});
    m_heard.append(now);
    return true;
}

quint16 LanServerScanner::localPort() const
{
    return m_socket ? m_socket->localPort() : 0;
}
