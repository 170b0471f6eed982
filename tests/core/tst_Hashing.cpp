/*
 * Compares Hashing::hash and Murmur2::hash with independent sources: the system's digest commands,
 * fixed digests and a plain MurmurHash2 written out below. Data reaches the code under test
 * through files, buffers and two special classes, one that fails halfway and one whose content
 * changes between passes. Many cases also check that the device ends up closed and that an error
 * gives an empty result, not the digest of partial data. Files go into one temporary folder shared
 * by the whole test object, so their names must not clash.
 */
#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "Hashing.h"
#include "Murmur2.h"
#include "QIODeviceReader.h"
#include "TestUtil.h"

using Hashing::Algorithm;

namespace {

// The published one-shot MurmurHash2, seed 1, over bytes already stripped of whitespace.
quint32 referenceMurmur2(const QByteArray& data)
{
    const quint32 m = 0x5bd1e995;
    auto len = static_cast<quint32>(data.size());
    // The length is part of the starting value, so the number of kept bytes must be known before
    // the first block is mixed in. For the three bytes of "abc" the start is 1 ^ 3 = 2.
    quint32 h = 1 ^ len;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    while (len >= 4) {
        // The block is put together byte by byte, lowest first, so the result does not depend on
        // the machine's byte order. The cast on the last byte keeps the shift by 24 out of the
        // sign bit of int.
        quint32 k = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | quint32(bytes[3]) << 24;
        k *= m;
        k ^= k >> 24;
        k *= m;
        h *= m;
        h ^= k;
        bytes += 4;
        len -= 4;
    }
    // The one to three bytes left over are XORed in from the highest down, then multiplied once.
    // For "abc" the start value 2 becomes 0x636263 before that multiplication. With nothing left
    // over no case applies.
    switch (len) {
        case 3:
            h ^= bytes[2] << 16;
            [[fallthrough]];
        case 2:
            h ^= bytes[1] << 8;
            [[fallthrough]];
        case 1:
            h ^= bytes[0];
            h *= m;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

QByteArray stripWhitespace(const QByteArray& data)
{
    QByteArray kept;
    // Exactly these four characters are dropped. Others that isspace would accept, such as a
    // vertical tab, count as data, and the set must agree with the one Murmur2::hash skips.
    for (char c : data)
        if (c != '\t' && c != '\n' && c != '\r' && c != ' ')
            kept.append(c);
    return kept;
}

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    // fillRange counts whole 32-bit values, so up to three bytes at the end are left for the loop.
    // For 200003 bytes it fills 200000 and the loop sets the last 3. The fixed seed makes every
    // run use the same data.
    generator.fillRange(reinterpret_cast<quint32*>(data.data()), size / 4);
    for (qsizetype i = size / 4 * 4; i < size; i++)
        data[i] = static_cast<char>(generator.generate());
    return data;
}

// What the system's own digest command prints for the file.
QString commandDigest(const QString& command, const QString& path)
{
    QProcess process;
    process.start(command, {path});
    // A command that is missing, too slow or unsuccessful gives a text that can never equal a hex
    // digest, so the comparison fails and shows which command was at fault.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(command);
    // The commands print the digest, then spaces and the file name, so the part before the first
    // space is the digest.
    return QString::fromLatin1(process.readAllStandardOutput()).section(' ', 0, 0);
}

// Gives some bytes, then fails the way a disk error does.
class FailingDevice : public QIODevice {
public:
    FailingDevice(QByteArray data, bool sequential) : m_data(std::move(data)), m_sequential(sequential) {}
    bool isSequential() const override { return m_sequential; }
    // As a file it claims twice the bytes it delivers, so the failure comes well before the stated
    // end. As a stream it reports 0, and the size gives no hint at all.
    qint64 size() const override { return m_sequential ? 0 : m_data.size() * 2; }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        // All the data is handed out first, and only the read after that returns -1. By then the
        // hash has already taken in valid bytes.
        if (m_given >= m_data.size())
            return -1;
        const qint64 n = std::min<qint64>(max, m_data.size() - m_given);
        memcpy(out, m_data.constData() + m_given, n);
        m_given += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    bool m_sequential;
    qint64 m_given = 0;
};

// A reader over bytes that may come out shorter on the second pass.
class ShrinkingReader : public Murmur2::Reader {
public:
    // The first argument is what the counting pass sees, the second what is read after
    // goToBeginning. The second may also be longer than the first.
    ShrinkingReader(QByteArray first, QByteArray second) : m_passes{std::move(first), std::move(second)} {}
    int read(char* buffer, int length) override
    {
        const QByteArray& data = m_passes[m_pass];
        const int n = std::min<int>(length, static_cast<int>(data.size() - m_position));
        memcpy(buffer, data.constData() + m_position, n);
        m_position += n;
        return n;
    }
    bool eof() override { return m_position >= m_passes[m_pass].size(); }
    void goToBeginning() override
    {
        // Going back to the beginning switches to the second content for good, so a caller that
        // rewinds before its first read would never see the first one.
        m_pass = 1;
        m_position = 0;
    }
    void close() override {}

private:
    QByteArray m_passes[2];
    int m_pass = 0;
    qsizetype m_position = 0;
};

}  // namespace

class HashingTest : public QObject {
    Q_OBJECT

private:
    // Files stay here until the test object is destroyed, so a later check can reuse one that an
    // earlier check wrote.
    QTemporaryDir m_dir;

    QString writeFile(const QString& name, const QByteArray& content) { return TestUtil::writeFile(m_dir.filePath(name), content); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void algorithmNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Algorithm>("algorithm");
        QTest::newRow("md4") << "md4" << Algorithm::Md4;
        QTest::newRow("md5") << "md5" << Algorithm::Md5;
        QTest::newRow("sha1") << "sha1" << Algorithm::Sha1;
        QTest::newRow("sha256") << "sha256" << Algorithm::Sha256;
        QTest::newRow("sha512") << "sha512" << Algorithm::Sha512;
        QTest::newRow("murmur2") << "murmur2" << Algorithm::Murmur2;
        // Names must match exactly: no change of case, no hyphen and no trimming, so anything else
        // gives Unknown.
        QTest::newRow("capitals") << "SHA1" << Algorithm::Unknown;
        QTest::newRow("hyphen") << "sha-1" << Algorithm::Unknown;
        QTest::newRow("padded") << " sha1" << Algorithm::Unknown;
        QTest::newRow("empty") << "" << Algorithm::Unknown;
    }

    void algorithmNames()
    {
        QFETCH(QString, name);
        QFETCH(Algorithm, algorithm);
        QCOMPARE(Hashing::algorithmFromString(name), algorithm);
    }

    void matchesSystemCommands_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << "empty" << QByteArray();
        QTest::newRow("one byte") << "one" << QByteArray("x");
        QTest::newRow("text") << "text" << QByteArray("modid = \"example\"\nversion = \"1.2.3\"\r\n");
        // Content that ends exactly on the buffer boundary needs one more read to find the end,
        // while the next row leaves a last piece of 123 bytes. Both are places where a loop can
        // lose or repeat data.
        QTest::newRow("exactly one buffer") << "buffer" << randomBytes(1024 * 1024, 1);
        QTest::newRow("past the buffer") << "large" << randomBytes(3 * 1024 * 1024 + 123, 2);
    }

    void matchesSystemCommands()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        const QString path = writeFile(file, content);
        const QList<std::pair<Algorithm, QString>> commands = {
            {Algorithm::Md5, "md5sum"}, {Algorithm::Sha1, "sha1sum"}, {Algorithm::Sha256, "sha256sum"}, {Algorithm::Sha512, "sha512sum"}};
        for (const auto& [algorithm, command] : commands) {
            // The file is passed in unopened: hash opens it itself and must close it again, which
            // is checked for each algorithm.
            QFile device(path);
            const QString digest = Hashing::hash(&device, algorithm);
            QCOMPARE(digest, commandDigest(command, path));
            QVERIFY(!device.isOpen());
        }
    }

    void md4_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << QByteArray() << "31d6cfe0d16ae931b73c59d7e0c089c0";
        QTest::newRow("abc") << QByteArray("abc") << "a448017aaf21d8525fc10ae87aa6729d";
    }

    void md4()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, digest);
        QBuffer buffer(&content);
        QCOMPARE(Hashing::hash(&buffer, Algorithm::Md4), digest);
    }

    void murmur2_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("fingerprint");
        // With no kept bytes only the seed 1 is finished off: 1 * 0x5bd1e995, XORed with its own
        // value shifted right by 15 (0xb7a3), is 0x5bd15e36, or 1540447798 in decimal. Input made
        // only of whitespace must give the same.
        QTest::newRow("empty") << QByteArray() << "1540447798";
        QTest::newRow("abc") << QByteArray("abc") << "1621425345";
        QTest::newRow("abc with whitespace") << QByteArray("a b\nc\r\t") << "1621425345";
        QTest::newRow("only whitespace") << QByteArray(" \t\r\n\n ") << "1540447798";
    }

    void murmur2()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, fingerprint);
        QFile file(writeFile("murmur", content));
        QCOMPARE(Hashing::hash(&file, Algorithm::Murmur2), fingerprint);
        QVERIFY(!file.isOpen());
    }

    void murmur2MatchesReference_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("bufferSize");
        // One to nine bytes cover every tail length from 0 to 3 with up to two full blocks. The
        // bytes 0x80 and 0xff expose a signed char that is widened wrongly. The literal is split
        // because the letters a to f would otherwise be read as part of the hex escape.
        for (int kept = 1; kept <= 9; kept++)
            QTest::addRow("%d kept bytes", kept) << QByteArray(
                                                        "\x80\xff"
                                                        "abcdefg")
                                                        .left(kept)
                                                 << Murmur2::defaultBufferSize;
        // Read three bytes at a time, the kept bytes a, b, c and d arrive in three different
        // chunks, so a block has to be collected across reads before e is left as the tail.
        QTest::newRow("block and tail of one, spread out") << QByteArray(" a\tb\r\nc d\n\ne ") << 3;
        QByteArray spaced = randomBytes(200'003, 3);
        // The index moves in steps of 7, so i % 4 runs through 0, 3, 2, 1 and all four whitespace
        // characters are used. The chunk size 13 is no multiple of 4, which keeps blocks and
        // chunks out of step.
        for (qsizetype i = 0; i < spaced.size(); i += 7)
            spaced[i] = " \t\r\n"[i % 4];
        QTest::newRow("small chunks") << spaced << 13;
        QTest::newRow("past the 4 MiB buffer") << randomBytes(Murmur2::defaultBufferSize + 4099, 4) << Murmur2::defaultBufferSize;
    }

    void murmur2MatchesReference()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, bufferSize);
        QBuffer buffer(&content);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        Hashing::QIODeviceReader reader(&buffer);
        // Murmur2::hash is called directly because the buffer size can be chosen here. The device
        // has to be opened first, as this path bypasses the opening done by Hashing::hash.
        const auto fingerprint = Murmur2::hash(&reader, bufferSize);
        QVERIFY(fingerprint.has_value());
        QCOMPARE(*fingerprint, referenceMurmur2(stripWhitespace(content)));
    }

    void murmur2IgnoresWhitespaceOfAFile()
    {
        QByteArray content = randomBytes(50'000, 5);
        for (qsizetype i = 0; i < content.size(); i += 5)
            content[i] = " \t\r\n"[i % 4];
        QFile spaced(writeFile("spaced", content));
        QFile stripped(writeFile("stripped", stripWhitespace(content)));
        const QString fingerprint = Hashing::hash(&spaced, Algorithm::Murmur2);
        // Two failed runs would both give an empty string and compare equal, so the result must be
        // shown to be non-empty first.
        QVERIFY(!fingerprint.isEmpty());
        QCOMPARE(fingerprint, Hashing::hash(&stripped, Algorithm::Murmur2));
    }

    void murmur2OfAChangingFileGivesNothing()
    {
        // Eight bytes are counted in the first pass but only five come in the second. The length
        // is already mixed into the hash by then, so no valid fingerprint is possible and the
        // result must be empty.
        ShrinkingReader reader("abcdefgh", "abcde");
        QVERIFY(!Murmur2::hash(&reader).has_value());
        ShrinkingReader grown("abc", "abcdefgh");
        QVERIFY(!Murmur2::hash(&grown).has_value());
    }

    void deviceHandling()
    {
        QByteArray content("open already");
        QBuffer open(&content);
        QVERIFY(open.open(QIODevice::ReadOnly));
        // A device that is already open is accepted, and it is closed afterwards all the same. The
        // file written here under the name open is used again at the end of this test.
        QCOMPARE(Hashing::hash(&open, Algorithm::Sha1), commandDigest("sha1sum", writeFile("open", content)));
        QVERIFY(!open.isOpen());

        QBuffer unknown(&content);
        // Unknown is turned down before the device is opened, unlike values outside the
        // enumeration, which are hashed further down.
        QVERIFY(Hashing::hash(&unknown, Algorithm::Unknown).isEmpty());
        QVERIFY(!unknown.isOpen());

        QFile missing(m_dir.filePath("does-not-exist"));
        for (auto algorithm : {Algorithm::Sha256, Algorithm::Murmur2})
            QVERIFY(Hashing::hash(&missing, algorithm).isEmpty());
        QVERIFY(Hashing::hash(nullptr, Algorithm::Sha1).isEmpty());

        // Values outside the enumeration digest as SHA-1.
        QBuffer outside(&content);
        QCOMPARE(Hashing::hash(&outside, static_cast<Algorithm>(42)), commandDigest("sha1sum", m_dir.filePath("open")));
    }

    void readErrorGivesNoDigest_data()
    {
        QTest::addColumn<Algorithm>("algorithm");
        QTest::addColumn<bool>("sequential");
        // Each algorithm gets two rows, one per kind of device. The number in the row name is the
        // enum value, since the name is built with printf formatting.
        for (auto algorithm : {Algorithm::Md4, Algorithm::Md5, Algorithm::Sha1, Algorithm::Sha256, Algorithm::Sha512, Algorithm::Murmur2}) {
            const int value = static_cast<int>(algorithm);
            QTest::addRow("algorithm %d, file", value) << algorithm << false;
            QTest::addRow("algorithm %d, stream", value) << algorithm << true;
        }
    }

    void readErrorGivesNoDigest()
    {
        QFETCH(Algorithm, algorithm);
        QFETCH(bool, sequential);
        // More than 3 MiB is read successfully before the error, so a loop that treats the error
        // as the end of the data would return a digest that looks valid.
        FailingDevice device(randomBytes(3 * 1024 * 1024 + 5, 6), sequential);
        QTest::ignoreMessage(QtCriticalMsg, "Failed to read JAR to create hash!");
        QCOMPARE(Hashing::hash(&device, algorithm), QString());
        QVERIFY(!device.isOpen());
    }

    void fourBytesStep()
    {
        // One block of four, then a tail of one: the fingerprint of five kept bytes.
        const unsigned char bytes[] = {'a', 'b', 'c', 'd', 'e'};
        // The fields are the running hash and the bytes still to come. The caller prepares the
        // hash as seed XOR length, here 1 ^ 5 = 4.
        Murmur2::IncrementalHashInfo info{1 ^ 5u, 5};
        Murmur2::FourBytes_MurmurHash2(bytes, info);
        QCOMPARE(info.len, 1u);
        // Only one byte remains behind this pointer, so the step has to go by len and must not
        // read a whole block.
        Murmur2::FourBytes_MurmurHash2(bytes + 4, info);
        QCOMPARE(info.len, 0u);
        // The reference value includes the final mixing, so the step that brings len to 0 must
        // have done that as well.
        QCOMPARE(info.h, referenceMurmur2("abcde"));
    }
};

QTEST_GUILESS_MAIN(HashingTest)
#include "tst_Hashing.moc"
