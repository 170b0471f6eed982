#pragma once

#include <QHostAddress>
#include <QString>

#include "Task.h"

// Asks one game server how many players are online: resolves the address (service record
// first), then runs one status exchange. The servers page runs one per saved server and reads
// onlinePlayers() after finished. Cannot be aborted; the exchange gives up after the
// "RequestTimeout" setting.
class ServerPingTask : public Task {
    Q_OBJECT
public:
    ServerPingTask(QString domain, int port);

    // -1 until a status reply arrived; then its online count, or 0 when it held none.
    int onlinePlayers() const { return m_onlinePlayers; }

    // Asks this DNS server for the service record instead of the system's (tests).
    void setNameserver(const QHostAddress& nameserver) { m_nameserver = nameserver; }

protected:
    void executeTask() override;

private:
    void queryStatus(const QString& ip, int port);

    QString m_domain;
    int m_port;
    int m_onlinePlayers = -1;
    QHostAddress m_nameserver;
};
