#pragma once

#include <QHostAddress>
#include <QPointer>
#include <QString>

#include "LaunchStep.h"
#include "MinecraftTarget.h"

class McResolver;

// Before the game joins a server typed without a port, asks the DNS for the server's service
// record "_minecraft._tcp.<host>" and writes the address and port it names into the launch's
// shared join target, for the steps after it. A lookup that finds nothing keeps the typed host
// and port; it never stops the launch.
class LookupServerAddress : public LaunchStep {
    Q_OBJECT
public:
    LookupServerAddress(LaunchTask* parent, QString lookupAddress, MinecraftTargetPtr target);
    ~LookupServerAddress() override;

    bool canAbort() const override { return true; }

    // Asks this DNS server instead of the system's (tests).
    void setNameserver(const QHostAddress& nameserver) { m_nameserver = nameserver; }

public Q_SLOTS:
    bool abort() override;

protected:
    void executeTask() override;

private:
    void onResolved(const QString& address, int port);
    void onFailed(const QString& error);

    QString m_lookupAddress;
    MinecraftTargetPtr m_target;
    QHostAddress m_nameserver;
    QPointer<McResolver> m_resolver;
};
