/*
 * Tests the zip reader against archives made on the spot: it lists entries, finds them by name,
 * unpacks them and refuses files it cannot handle. Each test writes its bytes into a shared
 * temporary folder, opens a reader on that path and looks at isOpen before using the entries.
 * Damage is produced by changing single bytes at offsets given by the zip format. The last test
 * compares the two ways of reading, with a kept list and with a callback for each entry.
 */
#include <algorithm>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "TestArchive.h"
#include "archive/ZipCentralDirectory.h"

namespace {

// Returns false on a short write as well as on a failed open. The file is closed on return, so a
// reader can open it right after.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

const QByteArray s_fabric = "{\"schemaVersion\":1,\"id\":\"fabricmod\",\"version\":\"2.0\"}";

}  // namespace

class ZipCentralDirectoryTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // One entry for each case the reader must tell apart: a folder, a long run that compresses
    // well, an empty file and small texts. exactness_data relies on there being five.
    QList<TestArchive::Entry> sample() const
    {
        return {TestArchive::file("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"), TestArchive::folder("com/"),
                TestArchive::file("com/A.class", QByteArray(5000, 'a')), TestArchive::file("empty.txt", ""),
                TestArchive::file("fabric.mod.json", s_fabric)};
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void entriesInDataOrder()
    {
        const QString path = m_dir.filePath("sample.jar");
        QVERIFY(TestArchive::write(path, "zip", sample()));
        const ZipCentralDirectory zip(path);
        QVERIFY(zip.isOpen());
        QStringList names;
        for (const auto& entry : zip.entries())
            names.append(QString::fromUtf8(entry.name));
        QCOMPARE(names, (QStringList{"META-INF/MANIFEST.MF", "com/", "com/A.class", "empty.txt", "fabric.mod.json"}));
        QVERIFY(zip.entries().at(1).isFolder);
        // A folder has no data to read, so the result holds no value. The empty file below does
        // hold one, an empty array, and callers can tell the two apart.
        QVERIFY(!zip.read(zip.entries().at(1)));

        QCOMPARE(zip.read(*zip.find("com/A.class")).value(), QByteArray(5000, 'a'));
        QCOMPARE(zip.read(*zip.find("empty.txt")).value(), QByteArray());
        QCOMPARE(zip.read(*zip.find("fabric.mod.json")).value(), s_fabric);
        // Names are matched with their case.
        QVERIFY(!zip.find("FABRIC.MOD.JSON"));
    }

    void storedEntriesAndDataDescriptors()
    {
        const QString stored = m_dir.filePath("stored.jar");
        const QString folder = m_dir.filePath("stored-src");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(folder + "/fabric.mod.json", s_fabric));
        // Stores the entry uncompressed, which is method 0 in the zip format, so the reader has to
        // copy the data instead of inflating it.
        QVERIFY(TestArchive::bsdtar(folder, {"--format", "zip", "--options", "zip:compression=store", "-cf", stored, "fabric.mod.json"}));
        const ZipCentralDirectory zip(stored);
        QVERIFY(zip.isOpen());
        QCOMPARE(zip.entries().front().method, quint16(0));
        QCOMPARE(zip.read(zip.entries().front()).value(), s_fabric);

        const QString sizeless = m_dir.filePath("sizeless.jar");
        // When a zip is written as a stream, the sizes follow the data in a descriptor and the
        // local header lacks them. Reading then depends on the sizes in the central directory.
        QVERIFY(TestArchive::write(sizeless, "zip", sample(), true));
        const ZipCentralDirectory streamed(sizeless);
        QVERIFY(streamed.isOpen());
        QCOMPARE(streamed.read(*streamed.find("com/A.class")).value(), QByteArray(5000, 'a'));
    }

    void prefixedArchive()
    {
        const QString path = m_dir.filePath("prefixed.jar");
        // The script in front shifts the whole zip, so offsets counted from the zip's own start no
        // longer match positions in the file. The reader has to allow for that shift.
        QVERIFY(writeFile(path, "#!/bin/sh\nexec java -jar \"$0\"\n" + TestArchive::bytes("zip", sample())));
        const ZipCentralDirectory zip(path);
        QVERIFY(zip.isOpen());
        QCOMPARE(zip.read(*zip.find("fabric.mod.json")).value(), s_fabric);
    }

    void damagedData()
    {
        const QString path = m_dir.filePath("damaged.jar");
        QByteArray data = TestArchive::bytes("zip", {TestArchive::file("fabric.mod.json", s_fabric)});
        // The first byte of the entry's data, after its local header, name and extra field.
        const auto le16 = [&data](qsizetype at) { return quint8(data[at]) | (quint8(data[at + 1]) << 8); };
        // A local header has 30 fixed bytes, with the name's length at 26 and the extra field's at
        // 28. "fabric.mod.json" has 15 characters, so without an extra field the data starts at 30
        // + 15 = 45.
        const qsizetype at = 30 + le16(26) + le16(28);
        // XOR with a nonzero value changes the byte whatever it was, while the file's length and
        // its directory stay intact.
        data[at] = static_cast<char>(data[at] ^ 0x55);
        QVERIFY(writeFile(path, data));
        const ZipCentralDirectory zip(path);
        QVERIFY(zip.isOpen());
        // The damage shows only when the entry is read. Opening succeeds because the directory is
        // still whole.
        QVERIFY(!zip.read(zip.entries().front()));
    }

    void notForThisReader_data()
    {
        QTest::addColumn<QByteArray>("data");
        const QByteArray zip = TestArchive::bytes("zip", sample());
        QTest::newRow("tar") << TestArchive::bytes("tar", sample());
        QTest::newRow("text") << QByteArray("just some text that is long enough to look for an end record");
        QTest::newRow("empty") << QByteArray();
        // The end record sits at the tail of a zip, so the first half has none.
        QTest::newRow("cut in half") << zip.left(zip.size() / 2);
        QByteArray badOffset = zip;
        badOffset[badOffset.size() - 6] = '\x7f';  // central directory offset beyond the file
        QTest::newRow("offset out of range") << badOffset;
    }
    void notForThisReader()
    {
        QFETCH(QByteArray, data);
        const QString path = m_dir.filePath("other.jar");
        QVERIFY(writeFile(path, data));
        QVERIFY(!ZipCentralDirectory(path).isOpen());
        // A path that does not exist gives a reader that is not open, the same outcome as for
        // unsuitable content.
        QVERIFY(!ZipCentralDirectory(m_dir.filePath("missing.jar")).isOpen());
    }

    // A jar is listed whatever follows its end record; only a zip that fills its file exactly
    // is vouched for as a whole. Walked without keeping the list, the entries are the same.
    void exactness_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("exact");
        const QByteArray zip = TestArchive::bytes("zip", sample());
        // Finds the signature of the end record, searching from the back because the record closes
        // the archive.
        const qsizetype end = zip.lastIndexOf("PK\x05\x06");
        QByteArray fewer = zip;
        // Bytes 8 and 10 of the end record begin the entry counts for this disk and for the whole
        // archive. Both drop from 5 to 4, so they still agree with each other but not with the
        // directory.
        fewer[end + 8] = fewer[end + 10] = 4;  // one record more than the end record counts
        QTest::newRow("plain") << zip << true;
        // Bytes in front do not cost exactness, bytes after the end record do.
        QTest::newRow("stub in front") << "#!/bin/sh\n" + zip << true;
        QTest::newRow("bytes after the end record") << zip + "junk" << false;
        QTest::newRow("fewer entries than records") << fewer << false;
    }
    void exactness()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, exact);
        const QString path = m_dir.filePath("exact.jar");
        QVERIFY(writeFile(path, data));
        const ZipCentralDirectory listed(path);
        QVERIFY(listed.isOpen());
        QCOMPARE(listed.isExact(), exact);
        QList<QByteArray> listedNames;
        for (const auto& entry : listed.entries())
            listedNames.append(entry.name);

        QList<QByteArray> visitedNames;
        // With a callback the reader hands over the entries one at a time and its own list stays
        // empty, as checked below.
        const ZipCentralDirectory walked(path, [&visitedNames](const ZipCentralDirectory::Entry& entry) {
            // Builds the array from pointer and length, which copies the bytes, so the collected
            // name does not depend on the entry's buffer after the callback returns.
            visitedNames.append(QByteArray(entry.name.constData(), entry.name.size()));
        });
        QVERIFY(walked.isOpen());
        QCOMPARE(walked.isExact(), exact);
        QVERIFY(walked.entries().empty());
        // The two ways need not deliver the entries in the same order, so both lists are sorted
        // and only their contents are compared.
        std::sort(listedNames.begin(), listedNames.end());
        std::sort(visitedNames.begin(), visitedNames.end());
        QCOMPARE(visitedNames, listedNames);
    }
};

QTEST_GUILESS_MAIN(ZipCentralDirectoryTest)
#include "tst_ZipCentralDirectory.moc"
