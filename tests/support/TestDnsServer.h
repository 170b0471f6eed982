#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QUdpSocket;

// A tiny DNS responder on 127.0.0.1 port 53 for tests of service-record lookups: it answers
// SRV questions from a table, "no records" for names listed as empty, and NXDOMAIN for the
// rest. Port 53 needs privileges; listen() tells whether it could bind. Lives on the thread
// that creates it; the DNS client may ask from any thread.
class TestDnsServer : public QObject {
    Q_OBJECT
public:
    struct ServiceRecord {
        QString target;
        quint16 port = 0;
        quint16 priority = 0;
        quint16 weight = 0;
    };

    explicit TestDnsServer(QObject* parent = nullptr);
    ~TestDnsServer() override;

    bool listen();
    QHostAddress address() const { return QHostAddress(QHostAddress::LocalHost); }

    void addServiceRecord(const QString& name, const ServiceRecord& record) { m_records[name.toLower()].append(record); }
    void addEmptyName(const QString& name) { m_empty.insert(name.toLower()); }

    // The names asked for, in order.
    QStringList questions() const { return m_questions; }

private:
    void readQueries();
    QByteArray answer(const QByteArray& query);

    QUdpSocket* m_socket = nullptr;
    QHash<QString, QList<ServiceRecord>> m_records;
    QSet<QString> m_empty;
    QStringList m_questions;
};
