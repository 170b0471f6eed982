#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkInterface>
#include <QObject>
#include <QPointer>
#include <QString>

#include "server/LanGame.h"

class QUdpSocket;

// Listens for the announcements that games send when they open a world to the local network
// (UDP multicast group 224.0.2.60, port 4445) and keeps the announced games, at most
// MaxGames of them, in the order they first appeared. The LAN games dialog owns one while it
// is open. GUI thread only.
class LanServerScanner : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 DiscoveryPort = 4445;
    static constexpr int MaxGames = 256;
    static constexpr int MaxMotdLength = 256;

    explicit LanServerScanner(QObject* parent = nullptr);
    ~LanServerScanner() override;

    // Joins the group on this interface instead of the one the system picks (tests use the
    // loopback interface). Takes effect at start().
    void setMulticastInterface(const QNetworkInterface& interface) { m_interface = interface; }

    // True when the socket is bound; joining the group may still have failed (logged).
    bool start();

    void handleDatagram(const QByteArray& data, const QString& senderAddress);

    QList<LanGame> games() const { return m_games; }

Q_SIGNALS:
    void gamesChanged(QList<LanGame> games);

public Q_SLOTS:
    void readPendingDatagrams();

private:
    QPointer<QUdpSocket> m_socket;
    QList<LanGame> m_games;
    QNetworkInterface m_interface;
};
