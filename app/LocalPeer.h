#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

#include "LockedFile.h"

class QLocalServer;

// Names both the local socket and the lock file of one data folder and version.
using ApplicationId = QString;

// The single-instance channel. The first copy for an id takes an advisory lock on an
// owner-only file in the user's runtime folder and listens on a local socket of the same name; later copies
// find the lock taken and hand their command over as one length-prefixed message, answered
// "ack". Only processes of the same user are listened to. The Application owns the peer.
class LocalPeer : public QObject {
    Q_OBJECT

public:
    LocalPeer(QObject* parent, const ApplicationId& appId);
    ~LocalPeer() override;

    // False when this copy owns the id (claiming it now if nobody does), true when another does.
    bool isClient();

    // Sends one message to the owner; true only when the owner answered "ack".
    bool sendMessage(const QByteArray& message, int timeout);

    ApplicationId applicationId() const { return m_id; }

    // Where the lock file for an id lives: the user's runtime folder when there is one, else
    // the system temporary folder.
    static QString lockFilePath(const ApplicationId& appId);

    // A larger announced length is refused before anything is allocated.
    static constexpr quint32 maxMessageSize = 1024 * 1024;

Q_SIGNALS:
    void messageReceived(const QByteArray& message);

public Q_SLOTS:
    void receiveConnection();

private:
    ApplicationId m_id;
    QString m_socketName;
    std::unique_ptr<QLocalServer> m_server;
    LockedFile m_lockFile;
};
