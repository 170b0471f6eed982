#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

// Turns a server address as the user typed it into an IP address and port: the service
// record "_minecraft._tcp.<host>" names the host and port when there is one, else the typed
// host and port are used. One resolver serves one resolution, which ends in succeeded or
// failed, then finished; the owner deletes it after finished. GUI thread only.
class McResolver : public QObject {
    Q_OBJECT
public:
    McResolver(QObject* parent, QString domain, int port);

    // Asks this DNS server for the service record instead of the system's (tests).
    void setNameserver(const QHostAddress& nameserver) { m_nameserver = nameserver; }

    void pingWithDomainSRV(const QString& domain, int port);
    void pingWithDomainA(const QString& host, int port);
    void emitFail(const QString& error);

Q_SIGNALS:
    void succeeded(QString ip, int port);
    void failed(QString error);
    void finished();

private:
    QString m_domain;
    int m_port;
    QHostAddress m_nameserver;
};
