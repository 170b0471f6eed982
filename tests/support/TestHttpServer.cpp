/*
 * Answers HTTP requests from scripted routes on the loopback interface, over plain TCP or TLS, as
 * HTTP/1.1 or HTTP/2. Each accepted socket passes to a connection object that owns it, reads
 * requests, asks the server's answer() for a response and paces the bytes out, and that deletes
 * itself when the socket disconnects. Sending is driven by the socket: pump() queues up to a
 * watermark and is called again as bytes leave. The server holds what the connections share:
 * routes, recorded requests and the count of body bytes. It all runs on the event loop, so a
 * handler that blocks holds up the other connections too.
 */
#include "TestHttpServer.h"

#include "TestUtil.h"

#include <sys/socket.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>
#include <limits>
#include <map>
#include <memory>

namespace {

constexpr qint64 kWriteWatermark = 1 << 20;  // keep at most this much queued in the socket
constexpr int kDefaultPiece = 256 * 1024;
// A request head still without its end beyond this size closes the connection.
constexpr qint64 kMaxHead = 64 * 1024;

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// What the socket still has to send; over TLS the encrypted bytes too, which the watermark must count
// for a fast answer not to pile up in the socket.
qint64 queuedBytes(const QTcpSocket* socket)
{
    const auto* tls = qobject_cast<const QSslSocket*>(socket);
    return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
}

// Calls back whenever the socket has sent some of what was queued.
template <typename Slot>
void onBytesSent(QTcpSocket* socket, QObject* context, Slot slot)
{
    // Over TLS the amount counted by queuedBytes() also shrinks when encrypted bytes leave, and
    // only the second signal reports that. Without it a pump() that stopped at the watermark could
    // wait for a call that does not come.
    QObject::connect(socket, &QTcpSocket::bytesWritten, context, slot);
    if (auto* tls = qobject_cast<QSslSocket*>(socket))
        QObject::connect(tls, &QSslSocket::encryptedBytesWritten, context, slot);
}

// Such an answer ends with its head whatever the headers say; bytes sent after it would be read as
// the start of the next answer.
bool hasNoBody(int status, const QByteArray& method)
{
    return method == "HEAD" || (status >= 100 && status < 200) || status == 204 || status == 304;
}

}  // namespace

// One accepted connection: reads requests one after the other (keep-alive and pipelining) and writes
// each scripted answer, paced and broken as the answer asks.
class TestHttpConnection : public QObject {
public:
    TestHttpConnection(TestHttpServer* server, QTcpSocket* socket, int id) : QObject(server), m_server(server), m_socket(socket), m_id(id)
    {
        socket->setParent(this);
        // Heads and bodies go out in separate writes; without this, delayed acknowledgements stall every
        // small answer on a kept-alive connection.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, [this] { readMore(); });
        onBytesSent(socket, this, [this] { pump(); });
        // Deletion waits for the event loop, and timers or signals may still call in before it
        // happens; m_closed makes those calls return.
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            m_closed = true;
            deleteLater();
        });
        // Bytes that came in before the signals were connected raise no new signal, so they are
        // read here.
        readMore();
    }

private:
    // Where the reader stands in the byte stream. A sized request goes Head, Body, Answering; a
    // chunked one goes Head, then ChunkSize and ChunkData by turns, and after the zero chunk
    // ChunkTrailer and Answering. While Answering, pipelined bytes stay in the buffer until
    // finishAnswer() goes back to Head.
    enum class Phase { Head, Body, ChunkSize, ChunkData, ChunkTrailer, Answering };

    void readMore()
    {
        if (m_closed)
            return;
        m_buffer += m_socket->readAll();
        parse();
    }

    // Takes complete units off the front of m_buffer and returns when the next one is incomplete;
    // the following readMore() resumes in the same phase.
    void parse()
    {
        while (!m_closed && m_phase != Phase::Answering) {
            if (m_phase == Phase::Head) {
                const qsizetype end = m_buffer.indexOf("\r\n\r\n");
                if (end < 0) {
                    if (m_buffer.size() > kMaxHead)
                        m_socket->disconnectFromHost();
                    return;
                }
                if (!parseHead(m_buffer.left(end)))
                    return;
                m_buffer.remove(0, end + 4);
                continue;
            }
            if (m_phase == Phase::Body) {
                // Without a Content-Length m_bodyLeft is 0, so this passes at once and the request
                // goes out with an empty body.
                if (m_buffer.size() < m_bodyLeft)
                    return;
                m_request.body += m_buffer.left(m_bodyLeft);
                m_buffer.remove(0, m_bodyLeft);
                // dispatch() may answer at once and come back into parse() through finishAnswer().
                // The loop then goes on with the phase and buffer the inner call left, so nothing
                // read before this call may be used after it.
                dispatch();
                continue;
            }
            if (m_phase == Phase::ChunkSize || m_phase == Phase::ChunkTrailer) {
                const qsizetype end = m_buffer.indexOf("\r\n");
                if (end < 0)
                    return;
                const QByteArray line = m_buffer.left(end);
                m_buffer.remove(0, end + 2);
                // Trailer fields are dropped; the empty line after them ends the request.
                if (m_phase == Phase::ChunkTrailer) {
                    if (line.isEmpty())
                        dispatch();
                    continue;
                }
                bool ok = false;
                // Chunk sizes are hexadecimal and may carry an extension after a semicolon:
                // "1a;x=y" means 26 bytes.
                m_bodyLeft = line.split(';').first().trimmed().toLongLong(&ok, 16);
                if (!ok) {
                    m_socket->disconnectFromHost();
                    return;
                }
                m_phase = m_bodyLeft == 0 ? Phase::ChunkTrailer : Phase::ChunkData;
                continue;
            }
            if (m_phase == Phase::ChunkData) {
                // A line break follows the chunk's data, so two more bytes are awaited here and
                // removed below, but not added to the body.
                if (m_buffer.size() < m_bodyLeft + 2)
                    return;
                m_request.body += m_buffer.left(m_bodyLeft);
                m_buffer.remove(0, m_bodyLeft + 2);
                m_phase = Phase::ChunkSize;
            }
        }
    }

    // Fills m_request from the head and picks the phase that reads the body. False means that the
    // connection is being closed and the caller must stop parsing.
    bool parseHead(const QByteArray& head)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> start = lines.first().trimmed().split(' ');
        if (start.size() < 2) {
            m_socket->disconnectFromHost();
            return false;
        }
        // A fresh request, so that headers, query and body of the previous one on this connection
        // do not carry over.
        m_request = TestHttpServer::Request();
        m_request.method = start.at(0);
        m_request.target = start.at(1);
        m_request.connection = m_id;
        m_http10 = start.size() > 2 && start.at(2) == "HTTP/1.0";
        // The target is cut at the question mark before the path is decoded, so an encoded one
        // stays part of the path: "/a%3Fb?x=1" gives the path "/a?b" and the query x=1.
        const qsizetype question = m_request.target.indexOf('?');
        const QByteArray rawPath = question < 0 ? m_request.target : m_request.target.left(question);
        m_request.path = QUrl::fromPercentEncoding(rawPath);
        if (question >= 0)
            m_request.query = QUrlQuery(QString::fromUtf8(m_request.target.mid(question + 1)));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            m_request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        // A client that sends this header may hold its body back until the interim answer arrives;
        // without it both sides could wait for each other.
        if (m_request.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0)
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        // Chunked coding takes precedence over a Content-Length. With neither header the length
        // converts to 0.
        if (m_request.header("Transfer-Encoding").toLower().contains("chunked")) {
            m_phase = Phase::ChunkSize;
        } else {
            m_bodyLeft = m_request.header("Content-Length").toLongLong();
            m_phase = Phase::Body;
        }
        return true;
    }

    void dispatch()
    {
        // Set before the answer is made: it stops parse() for as long as the answer is pending, a
        // delay included, so answers leave in the order of their requests.
        m_phase = Phase::Answering;
        m_response = m_server->answer(m_request);
        // Has to happen before abort(), which closes the descriptor the option is set on.
        if (m_response.resetConnection) {
            // A linger of zero makes the close a reset instead of an orderly end.
            const linger reset{1, 0};
            ::setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
        }
        if (m_response.dropConnection || m_response.resetConnection) {
            m_socket->abort();
            return;
        }
        if (m_response.delayMs > 0)
            QTimer::singleShot(m_response.delayMs, this, [this] { startAnswer(); });
        else
            startAnswer();
    }

    // Turns m_response into a head and into the counters that pump() works on. From here
    // m_bodyLeft, which counted the request's bytes, counts the bytes of the answer still to send.
    void startAnswer()
    {
        if (m_closed)
            return;
        const TestHttpServer::Response& r = m_response;
        m_headOnly = hasNoBody(r.status, m_request.method);
        m_body = r.body;
        m_file.reset();
        qint64 length = m_body.size();
        if (!r.bodyFile.isEmpty()) {
            m_file = std::make_unique<QFile>(r.bodyFile);
            // A file that cannot be opened gives an empty body, with the status left as the route
            // set it.
            if (!m_file->open(QIODevice::ReadOnly)) {
                m_file.reset();
                length = 0;
            } else {
                length = m_file->size();
            }
        }
        // length is left alone, so that an answer to HEAD still announces the size that the body
        // would have.
        m_bodyLeft = m_headOnly ? 0 : length;
        // An empty body cannot be repeated: nextPiece() takes a remainder by its size, which must
        // not be zero.
        if (r.endless && !m_headOnly && !m_body.isEmpty())
            m_bodyLeft = std::numeric_limits<qint64>::max();
        // Only what is sent is cut, not what is announced: a body of 100 bytes with a limit of 40
        // still says Content-Length 100, and the connection closes after 40.
        if (r.sendLimit >= 0)
            m_bodyLeft = qMin(m_bodyLeft, r.sendLimit);
        m_sent = 0;
        m_chunked = r.framing == TestHttpServer::Response::Framing::Chunked && !m_headOnly;
        const bool wantsClose = m_http10 || sameName(m_request.header("Connection"), "close");
        // The connection is kept only when the client does not ask for its end and can tell from
        // the framing where the answer stops. An answer cut short, without end or delimited by the
        // close cannot be followed by another.
        m_closeAfter = r.closeConnection || wantsClose || r.sendLimit >= 0 || r.endless ||
                       r.framing == TestHttpServer::Response::Framing::CloseDelimited;

        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' +
                          (r.reason.isEmpty() ? TestHttpServer::reasonPhrase(r.status) : r.reason) + "\r\n";
        bool userLength = false;
        for (const auto& [name, value] : r.headers) {
            userLength = userLength || sameName(name, "Content-Length");
            head += name + ": " + value + "\r\n";
        }
        // At most one framing header is added. Chunked comes first; a length is added only when
        // the route gave none of its own and the status may carry one, and announcedLength may
        // differ on purpose from the real size.
        if (m_chunked) {
            head += "Transfer-Encoding: chunked\r\n";
        } else if (!userLength && !r.endless && r.framing == TestHttpServer::Response::Framing::ContentLength &&
                   !(r.status == 304 || r.status == 204 || (r.status >= 100 && r.status < 200))) {
            head += "Content-Length: " + QByteArray::number(r.announcedLength >= 0 ? r.announcedLength : length) + "\r\n";
        }
        if (m_closeAfter)
            head += "Connection: close\r\n";
        head += "\r\n";
        // Only stored here; the first write() sends it, together with the first body bytes if
        // there are any.
        m_pendingHead = head;
        m_writing = true;
        pump();
    }

    // May return fewer bytes than asked, so callers must count the piece itself. An endless body
    // is read in rounds: with a body of 10 bytes and 27 sent, reading goes on at offset 7 and
    // yields at most 3.
    QByteArray nextPiece(qint64 size)
    {
        if (m_file)
            return m_file->read(size);
        if (m_response.endless)
            return m_body.mid(m_sent % m_body.size(), size);
        return m_body.mid(m_sent, size);
    }

    // An empty argument sends a head that is still pending on its own, and otherwise adds nothing
    // to the stream.
    void write(const QByteArray& bytes)
    {
        // The head travels with the first piece of the body, in one segment when it is small.
        if (!m_pendingHead.isEmpty()) {
            m_socket->write(m_pendingHead + bytes);
            m_pendingHead.clear();
        } else {
            m_socket->write(bytes);
        }
    }

    // Sends as much of the answer as limits allow. It is called by startAnswer(), by the socket
    // when bytes have left and by the interval timer, so it must bear calls at times when there is
    // nothing to do; the first check turns those away.
    void pump()
    {
        if (!m_writing || m_closed || m_waitingInterval)
            return;
        const TestHttpServer::Response& r = m_response;
        const int pieceSize = r.chunkSize > 0 ? r.chunkSize : kDefaultPiece;
        while (m_bodyLeft > 0 && queuedBytes(m_socket) < kWriteWatermark) {
            qint64 size = qMin<qint64>(pieceSize, m_bodyLeft);
            // The last piece is shortened to end exactly at the stall: with pieces of 256 bytes
            // and a stall after 300, the pieces are 256 and 44, and the next turn of the loop
            // stops.
            if (r.stallAfter >= 0) {
                if (m_sent >= r.stallAfter) {
                    // With a stall at 0 no piece has carried the head yet, so it goes out alone
                    // here.
                    write({});
                    return;  // hold the connection open without sending anything more
                }
                size = qMin(size, r.stallAfter - m_sent);
            }
            const QByteArray piece = nextPiece(size);
            // A file may hold less than its size said at the start. Taking this as the end keeps
            // the loop from turning for ever without progress.
            if (piece.isEmpty()) {
                m_bodyLeft = 0;
                break;
            }
            if (m_chunked)
                write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            else
                write(piece);
            m_sent += piece.size();
            m_bodyLeft -= piece.size();
            // Counts body bytes when they are queued, without chunk framing; the client may not
            // have received them yet.
            m_server->m_bodyBytesSent += piece.size();
            // No pause follows the last piece, so the end of the answer comes right after it.
            // During a pause the socket still reports sent bytes and calls pump();
            // m_waitingInterval keeps those calls from sending the next piece too soon.
            if (r.chunkIntervalMs > 0 && m_bodyLeft > 0) {
                m_waitingInterval = true;
                QTimer::singleShot(r.chunkIntervalMs, this, [this] {
                    m_waitingInterval = false;
                    pump();
                });
                return;
            }
        }
        // The loop stopped at the watermark; the socket calls again when it has sent some of the
        // queue.
        if (m_bodyLeft > 0)
            return;
        // Reached when the stall lies exactly at the end of the body, as with 100 bytes and a
        // stall after 100: all bytes are out, but the answer is not finished and the connection
        // stays open.
        if (r.stallAfter >= 0 && m_sent >= r.stallAfter) {
            write({});
            return;
        }
        finishAnswer();
    }

    void finishAnswer()
    {
        // A chunked answer that was cut short gets no closing zero chunk, so that the client can
        // tell it is incomplete.
        const bool cutShort = m_response.sendLimit >= 0;
        if (m_chunked && !cutShort)
            write("0\r\n\r\n");
        else
            write({});
        // Cleared before the disconnect: the socket still sends its queue then, and each report of
        // sent bytes calls pump(), which would otherwise finish the answer again.
        m_writing = false;
        m_file.reset();
        if (m_closeAfter) {
            m_socket->disconnectFromHost();
            return;
        }
        m_phase = Phase::Head;
        // The client may have sent its next request already; its bytes are in m_buffer and no new
        // signal would announce them.
        parse();
    }

    TestHttpServer* m_server;
    QTcpSocket* m_socket;
    int m_id;
    QByteArray m_buffer;
    Phase m_phase = Phase::Head;
    // Bytes of the request body or chunk still to read, and during the answer the bytes still to
    // send. The two uses do not overlap, as parse() rests while answering.
    qint64 m_bodyLeft = 0;
    bool m_http10 = false;
    bool m_closed = false;
    TestHttpServer::Request m_request;

    TestHttpServer::Response m_response;
    QByteArray m_body;
    std::unique_ptr<QFile> m_file;
    qint64 m_sent = 0;
    bool m_headOnly = false;
    bool m_chunked = false;
    bool m_closeAfter = false;
    bool m_writing = false;
    bool m_waitingInterval = false;
    QByteArray m_pendingHead;
};

namespace {

enum H2FrameType : quint8 {
    Data = 0x0,
    Headers = 0x1,
    RstStream = 0x3,
    Settings = 0x4,
    Ping = 0x6,
    GoAway = 0x7,
    WindowUpdate = 0x8,
    Continuation = 0x9
};
constexpr quint8 kEndStream = 0x1;  // also ACK on SETTINGS and PING
constexpr quint8 kEndHeaders = 0x4;
constexpr quint8 kPadded = 0x8;
constexpr quint8 kPriority = 0x20;
constexpr qint64 kH2DefaultWindow = 65535;
constexpr qint64 kH2FramePayload = 16384;  // the smallest maximum a peer may announce
// What an HTTP/2 client sends first, before any frame.
const QByteArray kH2Preface = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";

// A frame is a 9-byte head and its payload: 24 bits of length, type, flags, and a 31-bit stream
// number whose top bit stays 0. A payload of 300 bytes starts with 00 01 2c. Stream 0 means the
// connection itself.
QByteArray h2Frame(quint8 type, quint8 flags, quint32 stream, const QByteArray& payload = {})
{
    QByteArray frame(9, Qt::Uninitialized);
    const quint32 length = quint32(payload.size());
    frame[0] = char(length >> 16);
    frame[1] = char(length >> 8);
    frame[2] = char(length);
    frame[3] = char(type);
    frame[4] = char(flags);
    qToBigEndian<quint32>(stream & 0x7fffffffu, frame.data() + 5);
    return frame + payload;
}

QByteArray h2WindowUpdate(quint32 stream, quint32 increment)
{
    QByteArray payload(4, Qt::Uninitialized);
    qToBigEndian<quint32>(increment, payload.data());
    return h2Frame(WindowUpdate, 0, stream, payload);
}

// An HPACK integer whose first byte keeps the bits above the prefix.
void hpackInteger(QByteArray& out, quint8 high, int prefixBits, qint64 value)
{
    // A value below the limit fits into the prefix. Otherwise the prefix is filled with ones and
    // the rest follows in groups of 7 bits, lowest first, the top bit meaning that more follow.
    // With a 7-bit prefix, 300 gives 7f, then 173 as ad 01; 127 itself gives 7f 00.
    const qint64 limit = (1 << prefixBits) - 1;
    if (value < limit) {
        out += char(high | quint8(value));
        return;
    }
    out += char(high | quint8(limit));
    value -= limit;
    while (value >= 128) {
        out += char(0x80 | (value & 0x7f));
        value >>= 7;
    }
    out += char(value);
}

// A header field as a literal never added to the peer's table, its strings without Huffman coding.
void hpackLiteral(QByteArray& out, const QByteArray& name, const QByteArray& value)
{
    // The zero byte announces a literal with a new name. The high bit of each length is the
    // Huffman mark and stays 0.
    out += char(0x00);
    hpackInteger(out, 0x00, 7, name.size());
    // HTTP/2 demands field names in lower case, while routes may spell them as they like.
    out += name.toLower();
    hpackInteger(out, 0x00, 7, value.size());
    out += value;
}

}  // namespace

// One connection that chose HTTP/2: keeps the flow-control windows the client grants, answers each
// stream once its request has ended, and sends no more body than the windows allow.
class TestHttp2Connection : public QObject {
public:
    TestHttp2Connection(TestHttpServer* server, QTcpSocket* socket, int id) : QObject(server), m_server(server), m_socket(socket), m_id(id)
    {
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, [this] { readMore(); });
        onBytesSent(socket, this, [this] { pump(); });
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            m_closed = true;
            deleteLater();
        });
        // The server's side must open with a SETTINGS frame, even an empty one, which leaves the
        // defaults in force.
        m_socket->write(h2Frame(Settings, 0, 0));
        readMore();
    }

private:
    // One request and its answer. It is created by the first frame that names the stream and
    // erased when the answer has been sent or the client resets the stream. The window is signed
    // because a smaller initial window may push it below zero.
    struct Stream {
        qint64 window = 0;
        bool headersEnded = false;
        bool requestEnded = false;
        bool answering = false;
        QByteArray body;  // of the request, then of the answer
        std::unique_ptr<QFile> file;
        bool endless = false;
        qint64 left = 0;
        qint64 sent = 0;
    };

    void readMore()
    {
        if (m_closed)
            return;
        m_buffer += m_socket->readAll();
        if (!m_prefaceSeen) {
            if (m_buffer.size() < kH2Preface.size())
                return;
            if (!m_buffer.startsWith(kH2Preface)) {
                m_socket->abort();
                return;
            }
            m_buffer.remove(0, kH2Preface.size());
            m_prefaceSeen = true;
        }
        while (!m_closed && m_buffer.size() >= 9) {
            const auto* head = reinterpret_cast<const uchar*>(m_buffer.constData());
            const qsizetype length = (qsizetype(head[0]) << 16) | (qsizetype(head[1]) << 8) | qsizetype(head[2]);
            // The frame is still incomplete; it stays in the buffer with its head until more bytes
            // arrive.
            if (m_buffer.size() < 9 + length)
                break;
            const quint8 type = head[3];
            const quint8 flags = head[4];
            // head points into m_buffer, so the fields and the payload are taken out before the
            // remove below changes the buffer.
            const quint32 stream = qFromBigEndian<quint32>(head + 5) & 0x7fffffffu;
            const QByteArray payload = m_buffer.mid(9, length);
            m_buffer.remove(0, 9 + length);
            handle(type, flags, stream, payload);
        }
        // The frames just handled may have opened a window or started an answer. answerWhenReady()
        // sends only the head, so this call is what starts the body.
        pump();
    }

    Stream& streamFor(quint32 id)
    {
        auto found = m_streams.find(id);
        if (found == m_streams.end()) {
            found = m_streams.emplace(id, Stream()).first;
            found->second.window = m_initialWindow;
        }
        return found->second;
    }

    // The payload of a frame that may be padded, without its padding.
    static QByteArray unpadded(quint8 flags, const QByteArray& payload, qsizetype skip = 0)
    {
        qsizetype padding = 0;
        qsizetype offset = 0;
        // The first byte tells how much padding stands at the end: for 03 'a' 'b' 'c' 00 00 00 the
        // offset is 1, the padding 3, and 7 - 1 - 3 = 3 bytes remain. The qMax() below keeps a
        // padding larger than the payload from giving a negative count, which mid() could take for
        // "all the rest".
        if ((flags & kPadded) && !payload.isEmpty()) {
            padding = uchar(payload.at(0));
            offset = 1;
        }
        offset += skip;
        return payload.mid(offset, qMax<qsizetype>(0, payload.size() - offset - padding));
    }

    void handle(quint8 type, quint8 flags, quint32 id, const QByteArray& payload)
    {
        switch (type) {
            case Settings:
                // On SETTINGS this bit marks an acknowledgement, which must not be acknowledged in
                // turn.
                if (flags & kEndStream)
                    return;
                // Each setting takes 6 bytes: a 16-bit number and a 32-bit value.
                for (qsizetype i = 0; i + 6 <= payload.size(); i += 6) {
                    const auto* entry = reinterpret_cast<const uchar*>(payload.constData() + i);
                    const quint16 setting = qFromBigEndian<quint16>(entry);
                    const qint64 value = qFromBigEndian<quint32>(entry + 2);
                    if (setting == 0x4) {  // the initial window of every stream, open ones included
                        // Open streams move by the difference, so what they have already spent
                        // stays counted. A stream at 45535 of 65535 goes to -10000 when the
                        // initial window becomes 10000, and sends again once updates bring it
                        // above zero. m_initialWindow therefore changes only after the loop.
                        for (auto& [streamId, stream] : m_streams)
                            stream.window += value - m_initialWindow;
                        m_initialWindow = value;
                    }
                }
                m_socket->write(h2Frame(Settings, kEndStream, 0));
                return;
            case Ping:
                if (!(flags & kEndStream))
                    m_socket->write(h2Frame(Ping, kEndStream, 0, payload));
                return;
            case WindowUpdate: {
                if (payload.size() < 4)
                    return;
                // Stream 0 stands for the connection's own window. An update for a stream that is
                // already finished is ignored; using operator[] unchecked would create it anew.
                const qint64 increment = qFromBigEndian<quint32>(payload.constData()) & 0x7fffffffu;
                if (id == 0)
                    m_window += increment;
                else if (m_streams.count(id))
                    m_streams[id].window += increment;
                return;
            }
            case Headers:
            case Continuation: {
                Stream& stream = streamFor(id);
                // The end of the request is marked on HEADERS even when the header block goes on
                // in CONTINUATION frames, so the two ends are noted separately and both are
                // awaited.
                if (type == Headers && (flags & kEndStream))
                    stream.requestEnded = true;
                // The header block itself is not decoded.
                if (flags & kEndHeaders)
                    stream.headersEnded = true;
                answerWhenReady(id);
                return;
            }
            case Data: {
                Stream& stream = streamFor(id);
                stream.body += unpadded(flags, payload);
                // What the client sent is taken in at once, so its windows are given back at once.
                if (!payload.isEmpty()) {
                    // The full payload is given back, padding included, because flow control
                    // counts the padding as well.
                    m_socket->write(h2WindowUpdate(0, quint32(payload.size())));
                    m_socket->write(h2WindowUpdate(id, quint32(payload.size())));
                }
                if (flags & kEndStream)
                    stream.requestEnded = true;
                answerWhenReady(id);
                return;
            }
            case RstStream:
                // Whatever was left of the answer is dropped with the stream, and pump() no longer
                // finds it.
                m_streams.erase(id);
                return;
            case GoAway:
                m_socket->disconnectFromHost();
                return;
            default:
                return;  // priorities and frames of extensions
        }
    }

    // Called after each frame that may complete a request; answers once, when the headers and the
    // request have both ended. It uses the response's status, headers, body or file, and endless;
    // delays, limits, stalls and framing have no effect over HTTP/2.
    void answerWhenReady(quint32 id)
    {
        Stream& stream = m_streams[id];
        if (!stream.headersEnded || !stream.requestEnded || stream.answering)
            return;
        stream.answering = true;
        TestHttpServer::Request request;
        // The request carries no method, path or headers, since the header block is not decoded;
        // handlers see this mark, the connection and the body.
        request.http2 = true;
        request.connection = m_id;
        // Moved out because the same field holds the body of the answer from here on.
        request.body = std::exchange(stream.body, {});
        const TestHttpServer::Response response = m_server->answer(request);

        QByteArray block;
        if (response.status == 200)
            block += char(0x88);  // ":status: 200" in the static table
        else
            hpackLiteral(block, ":status", QByteArray::number(response.status));
        for (const auto& [name, value] : response.headers)
            hpackLiteral(block, name, value);
        stream.body = response.body;
        qint64 length = stream.body.size();
        if (!response.bodyFile.isEmpty()) {
            stream.file = std::make_unique<QFile>(response.bodyFile);
            length = stream.file->open(QIODevice::ReadOnly) ? stream.file->size() : 0;
        }
        stream.endless = response.endless && !stream.body.isEmpty();
        stream.left = stream.endless ? std::numeric_limits<qint64>::max() : length;
        if (!stream.endless)
            hpackLiteral(block, "content-length", QByteArray::number(length));
        // An answer without a body has to end its stream on this frame, as pump() sends nothing
        // for a stream with nothing left.
        m_socket->write(h2Frame(Headers, kEndHeaders | (stream.left == 0 ? kEndStream : 0), id, block));
        if (stream.left == 0)
            m_streams.erase(id);
    }

    // Goes through the streams in the order of their numbers, so a lower one uses up the
    // connection's window before the next gets a turn.
    void pump()
    {
        if (m_closed)
            return;
        for (auto it = m_streams.begin(); it != m_streams.end();) {
            Stream& stream = it->second;
            // Both windows must be open. With each at 65535 and a large body, three frames of
            // 16384 bytes go out and a fourth of 16383; then the stream waits for WINDOW_UPDATE
            // frames.
            while (stream.answering && stream.left > 0 && m_window > 0 && stream.window > 0 && queuedBytes(m_socket) < kWriteWatermark) {
                const qint64 size = qMin(qMin(kH2FramePayload, stream.left), qMin(m_window, stream.window));
                QByteArray piece = stream.file      ? stream.file->read(size)
                                   : stream.endless ? stream.body.mid(stream.sent % stream.body.size(), size)
                                                    : stream.body.mid(stream.sent, size);
                // The file ended early. The empty frame written below still carries the end mark,
                // so the client does not wait for more.
                if (piece.isEmpty())
                    stream.left = 0;
                stream.sent += piece.size();
                stream.left = stream.left == 0 ? 0 : stream.left - piece.size();
                m_window -= piece.size();
                stream.window -= piece.size();
                m_server->m_bodyBytesSent += piece.size();
                m_socket->write(h2Frame(Data, stream.left == 0 ? kEndStream : 0, it->first, piece));
            }
            if (stream.answering && stream.left == 0)
                it = m_streams.erase(it);
            else
                ++it;
        }
    }

    TestHttpServer* m_server;
    QTcpSocket* m_socket;
    int m_id;
    QByteArray m_buffer;
    bool m_prefaceSeen = false;
    bool m_closed = false;
    qint64 m_window = kH2DefaultWindow;  // of the connection, which the client's SETTINGS do not change
    qint64 m_initialWindow = kH2DefaultWindow;
    std::map<quint32, Stream> m_streams;
};

// The first header of that name wins, in any spelling of case. A header that was not sent gives an
// empty array, just like one sent without a value; hasHeader() tells the two apart.
QByteArray TestHttpServer::Request::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return {};
}

bool TestHttpServer::Request::hasHeader(const QByteArray& name) const
{
    for (const auto& pair : headers) {
        if (sameName(pair.first, name))
            return true;
    }
    return false;
}

QString TestHttpServer::Request::formField(const QString& name) const
{
    // Plus signs become spaces before the percent codes are decoded, so an encoded plus survives:
    // "1+2%2B3" gives "1 2+3".
    const auto decode = [](QByteArray text) { return QString::fromUtf8(QByteArray::fromPercentEncoding(text.replace('+', ' '))); };
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key = equals < 0 ? pair : pair.left(equals);
        if (decode(key) == name)
            return equals < 0 ? QStringLiteral("") : decode(pair.mid(equals + 1));
    }
    return {};
}

TestHttpServer::Response& TestHttpServer::Response::header(const QByteArray& name, const QByteArray& value)
{
    // Appends without replacing, so a name may be sent several times, as Set-Cookie needs.
    headers.append({name, value});
    return *this;
}

TestHttpServer::Response TestHttpServer::Response::ok(const QByteArray& body, const QByteArray& contentType)
{
    Response r;
    r.body = body;
    r.header("Content-Type", contentType);
    return r;
}

TestHttpServer::Response TestHttpServer::Response::withStatus(int status, const QByteArray& body)
{
    Response r;
    r.status = status;
    r.body = body;
    return r;
}

TestHttpServer::Response TestHttpServer::Response::redirect(int status, const QByteArray& location)
{
    Response r;
    r.status = status;
    r.header("Location", location);
    return r;
}

// Keeps just the path; the file is opened anew for each answer, so a route made from this follows
// later changes to the file.
TestHttpServer::Response TestHttpServer::Response::file(const QString& path)
{
    Response r;
    r.bodyFile = path;
    return r;
}

TestHttpServer::TestHttpServer(QObject* parent) : QObject(parent)
{
}

TestHttpServer::~TestHttpServer() = default;

// May be called again to start over: the old listener goes, while connections already accepted
// belong to their own objects and stay. With port 0 the system picks a free one, which port() then
// tells.
bool TestHttpServer::listen(quint16 port)
{
    delete m_server;
    m_tls = false;
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &TestHttpServer::accept);
    return m_server->listen(QHostAddress::LocalHost, port);
}

bool TestHttpServer::listenTls(const QList<QSslCertificate>& chain, const QSslKey& key, quint16 port)
{
    delete m_server;
    m_tls = true;
    auto* server = new QSslServer(this);
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    // Clients are not asked for a certificate.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    // Listed in order of preference, so a client that offers both protocols gets HTTP/2.
    if (m_offerHttp2)
        config.setAllowedNextProtocols({QSslConfiguration::ALPNProtocolHTTP2, QSslConfiguration::NextProtocolHttp1_1});
    server->setSslConfiguration(config);
    m_server = server;
    // A QSslServer queues a socket only after its handshake, and this signal follows the queueing.
    // accept() relies on that, as it reads the protocol that the handshake chose.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &TestHttpServer::accept);
    return m_server->listen(QHostAddress::LocalHost, port);
}

bool TestHttpServer::listenTls()
{
    QFile certFile(TestUtil::dataPath(QStringLiteral("net/tls/server.pem")));
    QFile keyFile(TestUtil::dataPath(QStringLiteral("net/tls/server.key")));
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
    const QSslKey key(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    if (chain.isEmpty() || key.isNull())
        return false;
    return listenTls(chain, key);
}

QSslCertificate TestHttpServer::testCertificateAuthority()
{
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(TestUtil::dataPath(QStringLiteral("net/tls/ca.pem")));
    return certs.isEmpty() ? QSslCertificate() : certs.first();
}

void TestHttpServer::accept()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        auto* tls = qobject_cast<QSslSocket*>(socket);
        // A plain socket gives a null tls and so gets HTTP/1.1. The running count serves as the
        // connection's id, which lets a test see whether two requests shared a connection.
        if (tls && tls->sslConfiguration().nextNegotiatedProtocol() == QSslConfiguration::ALPNProtocolHTTP2)
            new TestHttp2Connection(this, socket, ++m_connectionCount);
        else
            new TestHttpConnection(this, socket, ++m_connectionCount);
    }
}

quint16 TestHttpServer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QUrl TestHttpServer::url(const QString& pathAndQuery, const QString& host) const
{
    const QString scheme = m_tls ? QStringLiteral("https") : QStringLiteral("http");
    // The path goes in last, because a later arg() could take a "%20" in it for a placeholder. It
    // is appended as given, so it needs its own leading slash.
    return QUrl(QStringLiteral("%1://%2:%3%4").arg(scheme, host).arg(port()).arg(pathAndQuery));
}

void TestHttpServer::route(const QString& path, const Response& response)
{
    m_routes.insert(path, [response](const Request&) { return response; });
}

void TestHttpServer::route(const QString& path, Handler handler)
{
    m_routes.insert(path, std::move(handler));
}

void TestHttpServer::routeSequence(const QString& path, const QList<Response>& responses)
{
    // The position is shared through a pointer, so copies of the handler advance it together. The
    // last response repeats: a list of 503 and 200 answers 503, 200, 200 and so on.
    auto next = std::make_shared<qsizetype>(0);
    m_routes.insert(path, [responses, next](const Request&) {
        if (responses.isEmpty())
            return Response::withStatus(404);
        const Response r = responses.at(qMin(*next, responses.size() - 1));
        ++*next;
        return r;
    });
}

void TestHttpServer::routePrefix(const QString& prefix, Handler handler)
{
    // A prefix set before gets the new handler in its old place, so no prefix is listed twice.
    for (qsizetype i = 0; i < m_prefixes.size(); ++i) {
        if (m_prefixes.at(i).first == prefix) {
            m_prefixes[i].second = std::move(handler);
            return;
        }
    }
    m_prefixes.append({prefix, std::move(handler)});
    // Longest first, since answer() takes the first match: "/a/b/" must be tried before "/a/".
    std::sort(m_prefixes.begin(), m_prefixes.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

void TestHttpServer::routeResource(const QString& path,
                                   const QByteArray& body,
                                   const QByteArray& etag,
                                   const QDateTime& lastModified,
                                   const HeaderList& extraHeaders)
{
    route(path, [=](const Request& request) {
        Response r;
        for (const auto& h : extraHeaders)
            r.header(h.first, h.second);
        if (!etag.isEmpty())
            r.header("ETag", etag);
        if (lastModified.isValid())
            r.header("Last-Modified", httpDate(lastModified));

        bool notModified = false;
        // If-None-Match takes precedence: when it is there the date is not looked at, even if no
        // tag matches. Tags are compared byte for byte after trimming.
        if (request.hasHeader("If-None-Match")) {
            const QList<QByteArray> tags = request.header("If-None-Match").split(',');
            for (const QByteArray& tag : tags) {
                const QByteArray t = tag.trimmed();
                notModified = notModified || t == "*" || (!etag.isEmpty() && t == etag);
            }
        } else if (request.hasHeader("If-Modified-Since") && lastModified.isValid()) {
            const QDateTime since = parseHttpDate(request.header("If-Modified-Since"));
            // Compared in whole seconds, because an HTTP date has no fractions: a resource changed
            // at 0.7 seconds past would otherwise look newer than the date it was sent with.
            notModified = since.isValid() && since.toSecsSinceEpoch() >= lastModified.toSecsSinceEpoch();
        }
        if (notModified) {
            r.status = 304;
        } else {
            r.body = body;
        }
        return r;
    });
}

void TestHttpServer::serveDirectory(const QString& prefix, const QString& folder)
{
    const QString root = QDir(folder).canonicalPath();
    routePrefix(prefix, [prefix, root](const Request& request) {
        const QString relative = request.path.mid(prefix.size());
        // cleanPath() resolves the ".." parts before the check below. With the root "/srv/data",
        // "../x" becomes "/srv/x" and gets a 404; the slash in the check also keeps out
        // "/srv/data2".
        const QString candidate = QDir::cleanPath(root + QLatin1Char('/') + relative);
        const QFileInfo info(candidate);
        if (!candidate.startsWith(root + QLatin1Char('/')) || !info.isFile())
            return Response::withStatus(404);
        return Response::file(candidate);
    });
}

void TestHttpServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

// Requests recorded so far and open connections are kept; until new routes are set, every request
// gets a 404.
void TestHttpServer::clearRoutes()
{
    m_routes.clear();
    m_prefixes.clear();
    m_fallback = nullptr;
}

TestHttpServer::Response TestHttpServer::answer(const Request& request)
{
    if (m_recording)
        m_requests.append(request);
    // Emitted before the lookup, so a directly connected receiver can still set the route for this
    // very request.
    Q_EMIT requestReceived(request);
    // One over HTTP/2 has no path to route by.
    const auto exact = request.http2 ? m_routes.constEnd() : m_routes.constFind(request.path);
    if (exact != m_routes.constEnd())
        return (*exact)(request);
    for (const auto& [prefix, handler] : m_prefixes) {
        if (!request.http2 && request.path.startsWith(prefix))
            return handler(request);
    }
    if (m_fallback)
        return m_fallback(request);
    return Response::withStatus(404, "not found");
}

QList<TestHttpServer::Request> TestHttpServer::requestsTo(const QString& path) const
{
    QList<Request> result;
    for (const Request& r : m_requests) {
        if (r.path == path)
            result.append(r);
    }
    return result;
}

// Counts recorded requests, so those that came while recording was off are missing.
int TestHttpServer::hits(const QString& path) const
{
    return int(requestsTo(path).size());
}

QByteArray TestHttpServer::httpDate(const QDateTime& time)
{
    // The C locale gives English day and month names whatever the system's language. GMT is
    // literal text in the pattern, so the time must be converted to UTC first.
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
}

QDateTime TestHttpServer::parseHttpDate(const QByteArray& text)
{
    const QDateTime local = QLocale::c().toDateTime(QString::fromLatin1(text.trimmed()), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!local.isValid())
        return {};
    // The quoted GMT tells the parser nothing about the zone, so "08:00:00 GMT" comes out as 08:00
    // local time; the same date and time are taken again as UTC.
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

QByteArray TestHttpServer::reasonPhrase(int status)
{
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 203:
            return "Non-Authoritative Information";
        case 204:
            return "No Content";
        case 206:
            return "Partial Content";
        case 300:
            return "Multiple Choices";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 408:
            return "Request Timeout";
        case 410:
            return "Gone";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        // A status outside the table still gets a word, so the status line keeps its usual three
        // parts; a route can set its own reason instead.
        default:
            return "Status";
    }
}
