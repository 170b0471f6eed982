/*
 * Answers DNS queries over UDP from tables filled by the test. Each datagram is parsed, its name
 * noted in lower case, and a reply built from the query's own id and question plus the records
 * found; a malformed query gets no reply at all. Names are matched in lower case on both sides, so
 * the tables must be filled through the adding methods.
 */
#include "TestDnsServer.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace {

constexpr quint16 typeSrv = 33;

void putShort(QByteArray& out, quint16 value)
{
    out.append(static_cast<char>(value >> 8));
    out.append(static_cast<char>(value & 0xff));
}

quint16 getShort(const QByteArray& in, qsizetype at)
{
    return static_cast<quint16>((static_cast<quint8>(in.at(at)) << 8) | static_cast<quint8>(in.at(at + 1)));
}

// Writes each label after its length and ends with a zero byte: "a.bc" becomes 1 'a' 2 'b' 'c' 0.
QByteArray encodeName(const QString& name)
{
    QByteArray out;
    const QStringList labels = name.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (const QString& label : labels) {
        const QByteArray bytes = label.toUtf8();
        out.append(static_cast<char>(bytes.size()));
        out.append(bytes);
    }
    out.append('\0');
    return out;
}

}  // namespace

TestDnsServer::TestDnsServer(QObject* parent) : QObject(parent)
{
}

TestDnsServer::~TestDnsServer() = default;

bool TestDnsServer::listen()
{
    m_socket = new QUdpSocket(this);
    if (!m_socket->bind(QHostAddress(QHostAddress::LocalHost), 53)) {
        // Leaves no half-made socket behind, so listen() may be tried again.
        delete m_socket;
        m_socket = nullptr;
        return false;
    }
    connect(m_socket, &QUdpSocket::readyRead, this, &TestDnsServer::readQueries);
    return true;
}

void TestDnsServer::readQueries()
{
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        const QByteArray reply = answer(datagram.data());
        if (!reply.isEmpty())
            m_socket->writeDatagram(reply, datagram.senderAddress(), static_cast<quint16>(datagram.senderPort()));
    }
}

QByteArray TestDnsServer::answer(const QByteArray& query)
{
    // The header takes 12 bytes and the shortest question 5: a zero byte for the name, two for the
    // type, two for the class.
    if (query.size() < 17)
        return {};

    // The question: labels from byte 12 on, then its type and class.
    qsizetype at = 12;
    QStringList labels;
    while (at < query.size() && query.at(at) != 0) {
        const int length = static_cast<quint8>(query.at(at));
        // A label has at most 63 bytes; larger values are compression pointers, which are not
        // followed here.
        if (length > 63 || at + 1 + length > query.size())
            return {};
        labels.append(QString::fromUtf8(query.mid(at + 1, length)));
        at += 1 + length;
    }
    // Here at stands on the name's closing zero byte, so that byte and four more must be present.
    if (at + 5 > query.size())
        return {};
    const QByteArray question = query.mid(12, at + 5 - 12);
    const quint16 type = getShort(query, at + 1);
    const QString name = labels.join(QLatin1Char('.')).toLower();
    m_questions.append(name);

    QList<ServiceRecord> records;
    quint16 rcode = 0;
    // A known name asked for with another type keeps rcode 0 and gets no records: the name exists,
    // the data does not.
    if (type == typeSrv && m_records.contains(name))
        records = m_records.value(name);
    else if (!m_empty.contains(name) && !m_records.contains(name))
        rcode = 3;  // NXDOMAIN

    QByteArray reply;
    reply.append(query.left(2));      // id
    putShort(reply, 0x8180 | rcode);  // a recursive answer
    putShort(reply, 1);               // questions
    putShort(reply, static_cast<quint16>(records.size()));
    putShort(reply, 0);
    putShort(reply, 0);
    reply.append(question);
    for (const ServiceRecord& record : records) {
        // The two top bits mark a pointer, the rest is the offset 12, where the question's name
        // starts.
        putShort(reply, 0xc00c);  // the name of the question
        putShort(reply, typeSrv);
        putShort(reply, 1);  // class IN
        putShort(reply, 0);
        putShort(reply, 60);  // ttl
        QByteArray data;
        putShort(data, record.priority);
        putShort(data, record.weight);
        putShort(data, record.port);
        data.append(encodeName(record.target));
        putShort(reply, static_cast<quint16>(data.size()));
        reply.append(data);
    }
    return reply;
}
