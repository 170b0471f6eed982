/*
 * Runs one query through McResolver and lets the launch go on whether or not it finds something.
 * executeTask() starts the query, and control comes back through onResolved() or onFailed(), or
 * through abort() if the launch is stopped first. Those three act only while the step is running,
 * so a late result cannot end it twice. The resolver has no parent, and the QPointer to it turns
 * null once it has deleted itself.
 */
#include "LookupServerAddress.h"

#include "server/McResolver.h"

LookupServerAddress::LookupServerAddress(LaunchTask* parent, QString lookupAddress, MinecraftTargetPtr target)
    : LaunchStep(parent), m_lookupAddress(std::move(lookupAddress)), m_target(std::move(target))
{
}

LookupServerAddress::~LookupServerAddress()
{
    // Null when no query was started or the resolver is already gone; deleting null does nothing.
    delete m_resolver.data();
}

void LookupServerAddress::executeTask()
{
    if (!m_target || m_lookupAddress.isEmpty()) {
        emitSucceeded();
        return;
    }
    // An IP address has no service record: the game joins it as typed.
    if (QHostAddress literal; literal.setAddress(m_lookupAddress)) {
        emitSucceeded();
        return;
    }

    Q_EMIT logLine(tr("Looking up the address of the server %1...").arg(m_lookupAddress), MessageLevel::Launcher);
    m_resolver = new McResolver(nullptr, m_lookupAddress, m_target->port);
    if (!m_nameserver.isNull())
        m_resolver->setNameserver(m_nameserver);
    connect(m_resolver.data(), &McResolver::succeeded, this, &LookupServerAddress::onResolved);
    connect(m_resolver.data(), &McResolver::failed, this, &LookupServerAddress::onFailed);
    connect(m_resolver.data(), &McResolver::finished, m_resolver.data(), &QObject::deleteLater);
    m_resolver->pingWithDomainSRV(m_lookupAddress, m_target->port);
}

void LookupServerAddress::onResolved(const QString& address, int port)
{
    if (!isRunning())
        return;
    // quint16 would wrap a port out of range, 70000 becoming 4464, so such a record counts as a
    // failed lookup and the target stays as it was.
    if (port < 1 || port > 65535) {
        onFailed(tr("the service record names the port %1").arg(port));
        return;
    }
    m_target->address = address;
    m_target->port = quint16(port);
    Q_EMIT logLine(tr("The server %1 is at %2, port %3.").arg(m_lookupAddress, address).arg(port), MessageLevel::Launcher);
    emitSucceeded();
}

void LookupServerAddress::onFailed(const QString& error)
{
    if (!isRunning())
        return;
    Q_EMIT logLine(tr("Could not look up the server %1 (%2); the game joins it as typed.").arg(m_lookupAddress, error),
                   MessageLevel::Warning);
    emitSucceeded();
}

bool LookupServerAddress::abort()
{
    if (!isRunning())
        return false;
    if (m_resolver) {
        // Cut off first, so that no result reaches this step after it has reported the abort.
        m_resolver->disconnect(this);
        m_resolver->deleteLater();
    }
    emitAborted();
    return true;
}
