#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkInterface>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "server/LanGame.h"

class QTimer;
class QUdpSocket;

// Listens for the announcements that games send when they open a world to the local network
// (UDP multicast group 224.0.2.60, port 4445) and keeps the announced games that still announce
// themselves, at most MaxGames of them, in the order they first appeared. The LAN games dialog
// owns one while it is open. GUI thread only.
class LanServerScanner : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 DiscoveryPort = 4445;
    static constexpr int MaxGames = 256;
    static constexpr int MaxMotdLength = 256;
    // Games announce themselves every second or two; one silent for this long has closed.
    static constexpr qint64 GameLifetimeMs = 10000;
    // What arrives on the socket reaches gamesChanged at most once in this time, however fast
    // announcements come.
    static constexpr int UpdateIntervalMs = 250;
    // Datagrams taken in one reading; the rest wait for the next turn of the event loop.
    static constexpr int MaxDatagramsPerReading = 256;

    explicit LanServerScanner(QObject* parent = nullptr);
    ~LanServerScanner() override;

    // Joins the group on this interface instead of the one the system picks (tests use the
    // loopback interface). Takes effect at start().
    void setMulticastInterface(const QNetworkInterface& interface) { m_interface = interface; }

    // Listens on this port instead of the discovery port; 0 lets the system pick (tests use a port
    // of their own). Takes effect at start().
    void setPort(quint16 port) { m_port = port; }
    // The port the socket is bound to; 0 while not listening.
    quint16 localPort() const;

    // Where the scanner reads the time, in milliseconds on a clock that never goes back (tests
    // move their own).
    using Clock = std::function<qint64()>;
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // True when the socket is bound; joining the group may still have failed (logged).
    bool start();

    // Takes one datagram and sends the list at once when it changed. What the socket brings is
    // gathered instead, so that a flood costs no more than a few lists a second.
    void handleDatagram(const QByteArray& data, const QString& senderAddress);

    QList<LanGame> games() const { return m_games; }

Q_SIGNALS:
    void gamesChanged(QList<LanGame> games);

public Q_SLOTS:
    void readPendingDatagrams();
    // Forgets the games not heard from for GameLifetimeMs; runs on its own every second while
    // listening.
    void removeStaleGames();

private:
    // Takes one datagram into the list; true when the list changed.
    bool take(const QByteArray& data, const QString& senderAddress);
    bool dropStale();
    void sendWhenDue();

    QPointer<QUdpSocket> m_socket;
    QList<LanGame> m_games;
    // When each game of m_games, at the same place, was last heard from.
    QList<qint64> m_heard;
    QNetworkInterface m_interface;
    quint16 m_port = DiscoveryPort;
    Clock m_clock;
    QTimer* m_updateTimer;
    bool m_updatePending = false;
    QTimer* m_sweepTimer;
};
