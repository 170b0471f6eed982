#include "server/McResolver.h"

#include <QDebug>
#include <QDnsLookup>
#include <QHostInfo>

McResolver::McResolver(QObject* parent, QString domain, int port) : QObject(parent), m_domain(std::move(domain)), m_port(port)
{
}

void McResolver::pingWithDomainSRV(const QString& domain, int port)
{
    // An IP address has no service record; asking the DNS for one only costs a round trip.
    QHostAddress literal;
    if (literal.setAddress(domain)) {
        pingWithDomainA(domain, port);
        return;
    }

    auto* lookup = new QDnsLookup(QDnsLookup::SRV, QStringLiteral("_minecraft._tcp.%1").arg(domain), this);
    if (!m_nameserver.isNull())
        lookup->setNameserver(m_nameserver);
    connect(lookup, &QDnsLookup::finished, this, [this, lookup, domain, port] {
        lookup->deleteLater();
        if (lookup->error() != QDnsLookup::NoError) {
            qDebug().noquote()
                << QStringLiteral("Warning: SRV record lookup failed (%1), trying A record lookup").arg(lookup->errorString());
            pingWithDomainA(domain, port);
            return;
        }
        const QList<QDnsServiceRecord> records = lookup->serviceRecords();
        if (records.isEmpty()) {
            qDebug() << "Warning: no SRV entries found for domain, trying A record lookup";
            pingWithDomainA(domain, port);
            return;
        }
        const QDnsServiceRecord& record = records.first();
        pingWithDomainA(record.target(), record.port());
    });
    lookup->lookup();
}

void McResolver::pingWithDomainA(const QString& host, int port)
{
    QHostInfo::lookupHost(host, this, [this, port](const QHostInfo& info) {
        if (info.error() != QHostInfo::NoError) {
            emitFail(QStringLiteral("A record lookup failed"));
            return;
        }
        const QList<QHostAddress> addresses = info.addresses();
        if (addresses.isEmpty()) {
            emitFail(QStringLiteral("No A entries found for domain"));
            return;
        }
        Q_EMIT succeeded(addresses.first().toString(), port);
        Q_EMIT finished();
    });
}

void McResolver::emitFail(const QString& error)
{
    qDebug() << "DNS resolver error:" << error;
    Q_EMIT failed(error);
    Q_EMIT finished();
}
