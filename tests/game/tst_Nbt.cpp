/*
 * Checks an NBT reader and writer, and the tag tree between them, down to single bytes. Small
 * documents are built by hand with the helpers below, parsed into a tree by readDoc, and compared
 * either as a tree or as the bytes that writeDoc and payloadOf produce from it. Expected failures
 * are matched by exception type and in places by message too. Sample files from the test data
 * folder must come back byte for byte after being read and written. Qt Test runs the private slots
 * as tests, except that a slot ending in _data supplies the rows its namesake picks up with
 * QFETCH. The tests share no state, so their order does not matter.
 */
#include <QFile>
#include <QTest>

#include <cmath>
#include <sstream>

#include "GZip.h"
#include "TestUtil.h"
#include "nbt/io/stream_reader.h"
#include "nbt/io/stream_writer.h"
#include "nbt/nbt_tags.h"

using namespace nbt;

namespace {

// Taking ints lets a test write 255 for the byte 0xff without a cast at each use. Zero bytes
// survive because the string grows by push_back and is never treated as a C string.
std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list)
        s.push_back(static_cast<char>(b));
    return s;
}

// An unreadable file gives an empty string, just as an empty file does. A caller that doesn't
// check for this gets the input_error for empty input from readDoc.
std::string fileBytes(const QString& name)
{
    QFile f(TestUtil::dataPath("nbt/" + name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    return data.toStdString();
}

// Parses through the stream overload and lets io::input_error pass to the caller. Bytes left in
// the stream after the root are not looked at here.
std::unique_ptr<tag_compound> readDoc(const std::string& data, std::string* name = nullptr, endian::endian order = endian::big)
{
    std::istringstream in(data);
    auto [rootName, root] = io::read_compound(in, order);
    if (name)
        *name = rootName;
    // The explicit move is required: root is a structured binding, not a local variable, so a
    // plain return would try to copy the unique_ptr and fail to compile.
    return std::move(root);
}

// Writes a complete named tag: type byte, name, then payload. It is the counterpart of readDoc,
// while payloadOf below leaves out the type and the name.
std::string writeDoc(const std::string& name, const tag& t, endian::endian order = endian::big)
{
    std::ostringstream out;
    io::write_tag(name, t, out, order);
    return out.str();
}

std::string payloadOf(const tag& t, endian::endian order = endian::big)
{
    std::ostringstream out;
    io::stream_writer writer(out, order);
    t.write_payload(writer);
    return out.str();
}

// A root compound whose payload is the given entry bytes followed by the End byte.
std::string rootWith(const std::string& entries)
{
    // The prefix is type 10 (compound) and a two-byte name length of 0. Without entries the result
    // is the smallest whole document, 10 0 0 0.
    return bytes({10, 0, 0}) + entries + bytes({0});
}

// Builds a chain of compounds, each the only entry "c" of the one above, with innermost as the
// entries of the deepest. The root is not counted in depth: nested(2) is the root, c, and c inside
// it.
std::string nested(int depth, const std::string& innermost = {})
{
    std::string open;
    for (int i = 0; i < depth; ++i)
        open += bytes({10, 0, 1}) + "c";
    // One End byte for each opened level; rootWith adds the one for the root.
    std::string close(depth, '\0');
    return rootWith(open + innermost + close);
}

}  // namespace

class NbtTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a damaged document with the exact message expected, so a row also fixes the
    // step at which the reader gives up. Rows that test truncation are spelled out in full, since
    // rootWith would add an End byte that could be taken for the absent data.
    void readFailures_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("message");

        auto row = [](const char* name, const std::string& input, const char* message) {
            QTest::newRow(name) << QByteArray::fromStdString(input) << QString::fromLatin1(message);
        };
        row("empty input", "", "Error reading tag type");
        // Type 0 ends a compound and so cannot start a document.
        row("first byte 0", bytes({0}), "Invalid tag type: 0");
        row("root not a compound", bytes({8, 0, 0, 0, 0}), "Tag is not a compound");
        row("type 13", bytes({13}), "Invalid tag type: 13");
        // The type byte is reported unsigned, as 255 and not as -1.
        row("type 255", bytes({255}), "Invalid tag type: 255");
        row("root name cut", bytes({10, 0, 5, 'a'}), "Error reading string");
        row("no end of compound", bytes({10, 0, 0}), "Error reading tag type");
        // The name claims five bytes and two follow. The type was read first, so the message can
        // name the tag whose key broke off.
        row("end inside a name", bytes({10, 0, 0, 3, 0, 5, 'a', 'b'}), "Error reading key of tag_int");
        row("invalid entry type", rootWith(bytes({13})), "Invalid tag type: 13");
        row("int cut", bytes({10, 0, 0, 3, 0, 1, 'i', 0, 0}), "Error reading tag_int");
        row("double cut", bytes({10, 0, 0, 6, 0, 1, 'd', 0, 0, 0, 0}), "Error reading tag_double");
        row("string payload cut", bytes({10, 0, 0, 8, 0, 1, 's', 0, 9, 'a'}), "Error reading tag_string");
        // Counts are signed 32-bit numbers, so four bytes of 255 read as -1.
        row("list count -1", rootWith(bytes({9, 0, 1, 'l', 1, 255, 255, 255, 255})), "Error reading length of tag_list");
        // The count of a list of End elements is otherwise ignored, see endListIgnoresItsCount,
        // but a negative one is still refused.
        row("end list count -1", rootWith(bytes({9, 0, 1, 'l', 0, 255, 255, 255, 255})), "Error reading length of tag_list");
        row("byte array count -1", rootWith(bytes({7, 0, 1, 'a', 255, 255, 255, 255})), "Error reading length of tag_byte_array");
        row("int array count -1", rootWith(bytes({11, 0, 1, 'a', 255, 255, 255, 255})), "Error reading length of generic array tag");
        row("long array count -1", rootWith(bytes({12, 0, 1, 'a', 255, 255, 255, 255})), "Error reading length of tag_long_array");
        row("long array cut", bytes({10, 0, 0, 12, 0, 1, 'a', 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1}),
            "Error reading contents of tag_long_array");
        // A count near the limit with nothing behind it must end in the error, not in exhausted memory.
        row("huge byte array", bytes({10, 0, 0, 7, 0, 1, 'a', 0x7f, 0xff, 0xff, 0xff, 1, 2, 3}),
            "Error reading contents of tag_byte_array");
        row("huge int array", bytes({10, 0, 0, 11, 0, 1, 'a', 0x7f, 0xff, 0xff, 0xff, 1}), "Error reading contents of generic array tag");
        // The list claims 2147483647 ints and holds one. The first is read and the second fails,
        // so the error comes from the element and not from the list.
        row("huge list", bytes({10, 0, 0, 9, 0, 1, 'l', 3, 0x7f, 0xff, 0xff, 0xff, 0, 0, 0, 1}), "Error reading tag_int");
        row("1025 nested compounds", nested(1025), "Too deeply nested");
        // The limit applies to tags of every kind tried here, not just to compounds: 1024 nested
        // compounds are accepted, but a byte inside the last one would sit one level too deep.
        row("a tag inside the 1024th compound", nested(1024, bytes({1, 0, 1, 'b', 5})), "Too deeply nested");
    }

    void readFailures()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, message);
        std::istringstream in(input.toStdString());
        try {
            // The result is dropped because only the exception matters. Reaching the next line
            // means that the input was accepted.
            io::read_compound(in);
            QFAIL("no error");
        } catch (const io::input_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }

    void nestingUpToTheLimit()
    {
        auto root = readDoc(nested(1024));
        const tag_compound* level = root.get();
        int depth = 0;
        // Asking for the type as well ends the walk cleanly at the innermost compound, which has
        // no entry "c"; at() would throw there.
        while (level->has_key("c", tag_type::Compound)) {
            level = &level->at("c").as<tag_compound>();
            ++depth;
        }
        QCOMPARE(depth, 1024);
        QCOMPARE(level->size(), std::size_t(0));

        // Lists count as levels too.
        auto listChain = [](int levels, const std::string& innermost) {
            // The first list needs a type and a name as an entry of the root. Each further one is
            // an unnamed element and takes only five bytes in its parent: element type 9 and count
            // 1. So levels = 1024 gives the named list and 1023 rounds of the loop, and innermost
            // has to supply the element type, count and elements of the last list.
            std::string chain = bytes({9, 0, 1, 'l'});
            for (int i = 1; i < levels; ++i)
                chain += bytes({9, 0, 0, 0, 1});
            return rootWith(chain + innermost);
        };
        // The innermost list is empty, so the 1024th level holds no further tag. The int in the
        // next document would be on level 1025.
        QVERIFY(readDoc(listChain(1024, bytes({0, 0, 0, 0, 0}))));
        std::istringstream in(listChain(1024, bytes({3, 0, 0, 0, 1, 0, 0, 0, 7})));
        QVERIFY_THROWS_EXCEPTION(io::input_error, io::read_compound(in));
    }

    // A few bytes per empty compound on the wire, a heap object each in memory: the reader
    // bounds the tags of one document.
    void tagsUpToTheLimit()
    {
        auto emptyCompounds = [](std::size_t count) {
            std::string list = bytes({9, 0, 1, 'l', 10});
            // Writes the count as four bytes, highest first: 0x01020304 becomes 1, 2, 3, 4.
            for (int shift = 24; shift >= 0; shift -= 8)
                list.push_back(static_cast<char>((count >> shift) & 0xff));
            // An empty compound as a list element is nothing but its End byte, so count zero bytes
            // are count compounds.
            list.append(count, '\0');
            return rootWith(list);
        };
        // The root and the list are tags too.
        const std::size_t fits = io::stream_reader::max_tags - 2;
        auto root = readDoc(emptyCompounds(fits));
        QCOMPARE(root->at("l").as<tag_list>().size(), fits);

        // One compound over the limit. This goes through the in-memory overload while the accepted
        // document went through a stream, so both ways in are exercised.
        const std::string tooMany = emptyCompounds(fits + 1);
        try {
            io::read_compound(tooMany.data(), tooMany.size());
            QFAIL("no error");
        } catch (const io::input_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Too many tags"));
        }
    }

    // Reading in place gives what the stream reader gives, and stops at the buffer's end.
    void readFromMemory()
    {
        const std::string data = fileBytes("bigtest.nbt");
        QVERIFY(!data.empty());
        auto [name, root] = io::read_compound(data.data(), data.size());
        QCOMPARE(*root, *readDoc(data));
        // The last byte is the End byte of the root. Everything before it is intact, so the reader
        // can only notice the loss by checking the buffer's end.
        const std::string cut = data.substr(0, data.size() - 1);
        QVERIFY_THROWS_EXCEPTION(io::input_error, io::read_compound(cut.data(), cut.size()));
    }

    // The document holds x = 1, x = 2 and y = 9. The second x must still be read to its end
    // although it is dropped, or the reader would lose its place and never find y.
    void repeatedNameKeepsTheFirst()
    {
        auto root = readDoc(rootWith(bytes({3, 0, 1, 'x', 0, 0, 0, 1, 3, 0, 1, 'x', 0, 0, 0, 2, 1, 0, 1, 'y', 9})));
        QCOMPARE(root->size(), std::size_t(2));
        QCOMPARE(root->at("x").as<tag_int>().get(), 1);
        QCOMPARE(root->at("y").as<tag_byte>().get(), 9);
        // Written back once, in the order read.
        QCOMPARE(writeDoc("", *root), rootWith(bytes({3, 0, 1, 'x', 0, 0, 0, 1, 1, 0, 1, 'y', 9})));
    }

    // The list has element type 0 and a count of 5, but no elements follow. If the reader tried to
    // consume five of them, it would run into the entry n = 42. The count is not remembered
    // either: the list is written back with 0.
    void endListIgnoresItsCount()
    {
        auto root = readDoc(rootWith(bytes({9, 0, 1, 'l', 0, 0, 0, 0, 5, 1, 0, 1, 'n', 42})));
        const auto& list = root->at("l").as<tag_list>();
        QCOMPARE(list.size(), std::size_t(0));
        QCOMPARE(list.el_type(), tag_type::Null);
        QCOMPARE(root->at("n").as<tag_byte>().get(), 42);
        QCOMPARE(payloadOf(list), bytes({0, 0, 0, 0, 0}));
    }

    // Pairs UTF-8 text with its form on the wire, a two-byte length followed by the encoded bytes.
    // The explicit sizes are needed because QByteArray would otherwise stop at the first NUL.
    void strings_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("empty") << QByteArray() << QByteArray("\x00\x00", 2);
        // The literal is split because a hex escape takes in all hex digits that follow, so
        // "\x03abc" would be read as a single escape.
        QTest::newRow("ascii") << QByteArray("abc")
                               << QByteArray(
                                      "\x00\x03"
                                      "abc",
                                      5);
        QTest::newRow("two-byte") << QByteArray("\xc3\xa9") << QByteArray("\x00\x02\xc3\xa9", 4);
        // A NUL is encoded as c0 80, so the length counts four bytes for three characters. The
        // literal is split before the b for the same reason as above.
        QTest::newRow("nul") << QByteArray("a\0b", 3)
                             << QByteArray(
                                    "\x00\x04"
                                    "a\xc0\x80"
                                    "b",
                                    6);
        // U+1F600 travels as its two surrogate halves.
        QTest::newRow("beyond BMP") << QByteArray("\xf0\x9f\x98\x80") << QByteArray("\x00\x06\xed\xa0\xbd\xed\xb8\x80", 8);
    }

    // Checks both directions separately, so an encoding mistake cannot be hidden by a matching one
    // in the decoder.
    void strings()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, wire);
        const tag_string t(text.toStdString());
        QCOMPARE(QByteArray::fromStdString(payloadOf(t)), wire);

        std::istringstream in(wire.toStdString());
        io::stream_reader reader(in);
        QCOMPARE(QByteArray::fromStdString(reader.read_string()), text);
    }

    // The length field has 16 bits, so 65535 bytes is the longest string; with the field itself
    // that makes 65537 bytes of output.
    void stringLengthLimit()
    {
        std::ostringstream ok;
        io::stream_writer(ok).write_string(std::string(65535, 'x'));
        QCOMPARE(ok.str().size(), std::size_t(65537));

        // Gives the message of the length_error, or an empty string if nothing was thrown. It also
        // requires the stream to be marked as failed, so that a caller who only looks at the
        // stream notices the refusal.
        auto tooLong = [](const std::string& s) -> QString {
            std::ostringstream out;
            try {
                io::stream_writer(out).write_string(s);
            } catch (const std::length_error& e) {
                return out.fail() ? QString::fromUtf8(e.what()) : QStringLiteral("stream not failed");
            }
            return {};
        };
        QCOMPARE(tooLong(std::string(65536, 'x')), QStringLiteral("String is too long for NBT (65536 > 65535)"));
        // The limit is that of the encoded bytes: each NUL takes two.
        QCOMPARE(tooLong(std::string(40000, '\0')), QStringLiteral("String is too long for NBT (80000 > 65535)"));
    }

    // As 16 bits, -2 is 0xfffe, whose two bytes differ and so reveal a missing swap. The order
    // travels as an int and is cast back in the test.
    void byteOrder_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QByteArray>("intOne");
        QTest::addColumn<QByteArray>("shortMinusTwo");
        QTest::newRow("big") << int(endian::big) << QByteArray("\x00\x00\x00\x01", 4) << QByteArray("\xff\xfe", 2);
        QTest::newRow("little") << int(endian::little) << QByteArray("\x01\x00\x00\x00", 4) << QByteArray("\xfe\xff", 2);
    }

    void byteOrder()
    {
        QFETCH(int, order);
        QFETCH(QByteArray, intOne);
        QFETCH(QByteArray, shortMinusTwo);
        const auto e = static_cast<endian::endian>(order);
        QCOMPARE(QByteArray::fromStdString(payloadOf(tag_int(1), e)), intOne);
        QCOMPARE(QByteArray::fromStdString(payloadOf(tag_short(-2), e)), shortMinusTwo);
        QCOMPARE(payloadOf(tag_double(1.5), e).size(), std::size_t(8));
    }

    void writerOrderAndShapes()
    {
        QCOMPARE(payloadOf(tag_list()), bytes({0, 0, 0, 0, 0}));

        // The entries are put in as b, a, ab and come out as a, ab, b. Each takes a type, a name
        // and one value byte, and the final 0 closes the compound.
        tag_compound c;
        c.put("b", tag_byte(1));
        c.put("a", tag_byte(2));
        c.put("ab", tag_byte(3));
        QCOMPARE(payloadOf(c), bytes({1, 0, 1, 'a', 2, 1, 0, 2, 'a', 'b', 3, 1, 0, 1, 'b', 1, 0}));

        // Added entries follow the read ones, in name order; replaced ones keep their place.
        auto root = readDoc(rootWith(bytes({1, 0, 1, 'z', 1, 1, 0, 1, 'm', 2})));
        root->put("c", tag_byte(3));
        root->put("a", tag_byte(4));
        root->put("z", tag_byte(5));
        QCOMPARE(writeDoc("", *root), rootWith(bytes({1, 0, 1, 'z', 5, 1, 0, 1, 'm', 2, 1, 0, 1, 'a', 4, 1, 0, 1, 'c', 3})));
        // Iteration goes by name throughout, unlike writing: the same compound was just written as
        // z, m, a, c.
        std::vector<std::string> walked;
        for (const auto& [name, v] : *root)
            walked.push_back(name);
        QCOMPARE(walked, (std::vector<std::string>{"a", "c", "m", "z"}));
    }

    // A tree can be brought into states that have no valid encoding. The writer detects them only
    // while writing, so it throws and fails the stream instead of leaving output that looks
    // complete.
    void writerRefusals()
    {
        tag_list list;
        list.push_back(tag_int(1));
        list.push_back(tag_int(2));
        // Assigning through the index is not checked against the element type, whereas push_back
        // would refuse the string.
        list[1] = value(tag_string("x"));
        std::ostringstream out;
        io::stream_writer writer(out);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, list.write_payload(writer));
        QVERIFY(out.fail());
        // The element before the offending one is already in the stream.
        QCOMPARE(out.str(), bytes({3, 0, 0, 0, 2, 0, 0, 0, 1}));

        tag_compound c;
        // Indexing a name that does not exist creates an entry with an empty value, which has no
        // type to write.
        c["empty"];
        std::ostringstream out2;
        io::stream_writer writer2(out2);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, c.write_payload(writer2));

        tag_list empties;
        empties.push_back(value());
        std::ostringstream out3;
        io::stream_writer writer3(out3);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, empties.write_payload(writer3));
    }

    void realFilesRoundTrip_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("gzipped");
        QTest::newRow("bigtest") << "bigtest.nbt" << false;
        QTest::newRow("bigtest gzipped") << "bigtest.nbt.gz" << true;
        QTest::newRow("level.dat") << "level.dat" << true;
        QTest::newRow("servers.dat") << "servers.dat" << false;
    }

    // The byte comparison works because a compound that was read remembers the order of its
    // entries; sorting them by name would change the output. The copy must carry that order along
    // as well.
    void realFilesRoundTrip()
    {
        QFETCH(QString, file);
        QFETCH(bool, gzipped);
        QByteArray data = QByteArray::fromStdString(fileBytes(file));
        QVERIFY(!data.isEmpty());
        if (gzipped) {
            QByteArray inflated;
            QVERIFY(GZip::unzip(data, inflated));
            data = inflated;
        }
        std::string name;
        auto root = readDoc(data.toStdString(), &name);
        QCOMPARE(QByteArray::fromStdString(writeDoc(name, *root)), data);

        // A copy is equal and writes the same bytes.
        tag_compound copy(*root);
        QVERIFY(copy == *root);
        QCOMPARE(QByteArray::fromStdString(writeDoc(name, copy)), data);

        // Only the unpacked bytes are compared, since equal content can be compressed into
        // different gzip data.
        if (gzipped) {
            QByteArray again;
            QVERIFY(GZip::zip(data, again));
            QByteArray back;
            QVERIFY(GZip::unzip(again, back));
            QCOMPARE(back, data);
        }
    }

    void bigtestContent()
    {
        std::string name;
        auto root = readDoc(fileBytes("bigtest.nbt"), &name);
        QCOMPARE(name, std::string("Level"));
        QCOMPARE(root->at("longTest").as<tag_long>().get(), std::int64_t(9223372036854775807LL));
        QCOMPARE(root->at("shortTest").as<tag_short>().get(), std::int16_t(32767));
        QCOMPARE(root->at("intTest").as<tag_int>().get(), 2147483647);
        QCOMPARE(root->at("byteTest").as<tag_byte>().get(), std::int8_t(127));
        QCOMPARE(static_cast<const std::string&>(root->at("stringTest")),
                 std::string("HELLO WORLD THIS IS A TEST STRING \xc3\x85\xc3\x84\xc3\x96!"));
        QCOMPARE(root->at("doubleTest").as<tag_double>().get(), 0.49312871321823148);
        QCOMPARE(root->at("floatTest").as<tag_float>().get(), 0.49823147058486938f);
        const value& egg = root->at("nested compound test").at("egg");
        QCOMPARE(static_cast<const std::string&>(egg.at("name")), std::string("Eggbert"));
        QCOMPARE(egg.at("value").as<tag_float>().get(), 0.5f);
        const auto& longs = root->at("listTest (long)").as<tag_list>();
        QCOMPARE(longs.el_type(), tag_type::Long);
        QCOMPARE(longs.size(), std::size_t(5));
        QCOMPARE(longs[4].as<tag_long>().get(), std::int64_t(15));
        const auto& bytesArray =
            root->at("byteArrayTest (the first 1000 values of (n*n*255+n*7)%100, starting with n=0 (0, 62, 34, 16, 8, ...))")
                .as<tag_byte_array>();
        QCOMPARE(bytesArray.size(), std::size_t(1000));
        // For n = 1 this is 262 % 100 = 62 and for n = 2 it is 1034 % 100 = 34, as the tag's name
        // says. The largest intermediate value, at n = 999, is about 254 million and fits an int.
        for (int n = 0; n < 1000; ++n)
            QCOMPARE(int(bytesArray[n]), (n * n * 255 + n * 7) % 100);
    }

    // In little-endian order the length of "Level" is written as 05 00, which a big-endian reader
    // takes for 1280. The parse goes astray from there and must end in an input_error, not in a
    // plausible tree.
    void otherByteOrderIsNotMisread()
    {
        auto root = readDoc(fileBytes("bigtest.nbt"));
        const std::string little = writeDoc("Level", *root, endian::little);
        QVERIFY(little != fileBytes("bigtest.nbt"));
        std::istringstream in(little);
        QVERIFY_THROWS_EXCEPTION(io::input_error, io::read_compound(in));

        std::string name;
        auto back = readDoc(little, &name, endian::little);
        QVERIFY(*back == *root);
    }

    // Covers how lookups fail: at() on something that is not a compound, or a conversion to the
    // wrong type, gives bad_cast, while an absent name gives out_of_range. Unlike operator[], at()
    // does not create the entry.
    void treeAccess()
    {
        value v(tag_compound{});
        v["s"] = value(tag_string("text"));
        v["i"] = value(tag_int(3));
        QCOMPARE(static_cast<const std::string&>(v.at("s")), std::string("text"));
        QVERIFY_THROWS_EXCEPTION(std::bad_cast, (void)static_cast<const std::string&>(v.at("i")));
        QVERIFY_THROWS_EXCEPTION(std::bad_cast, v.at("i").at("x"));
        try {
            v.at("missing");
            QFAIL("no error");
        } catch (const std::out_of_range& e) {
            QCOMPARE(std::string(e.what()), std::string("map::at"));
        }
        value empty;
        QCOMPARE(empty.get_type(), tag_type::Null);
        QVERIFY_THROWS_EXCEPTION(std::bad_cast, empty.at("x"));
        QVERIFY_THROWS_EXCEPTION(std::bad_cast, empty.as<tag_int>());

        auto& c = v.as<tag_compound>();
        QVERIFY(c.has_key("i", tag_type::Int));
        QVERIFY(!c.has_key("i", tag_type::Long));
        // Leaves an entry without a value. Asked by name alone it exists, but has_key with a type
        // does not match it, even for Null.
        c["hole"];
        QVERIFY(c.has_key("hole"));
        QVERIFY(!c.has_key("hole", tag_type::Null));

        // The bool says whether the name was new, so it is false both times. The difference is in
        // the effect: insert keeps the old 3, while put replaces it, even with another type.
        QVERIFY(!c.insert("i", tag_int(9)).second);
        QCOMPARE(c.at("i").as<tag_int>().get(), 3);
        QVERIFY(!c.put("i", tag_long(9)).second);
        QCOMPARE(c.at("i").get_type(), tag_type::Long);

        tag_list list;
        list.push_back(tag_int(1));
        // The first element fixed the type as Int. A refused push_back must leave both the size
        // and the type as they were.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, list.push_back(tag_short(1)));
        QCOMPARE(list.size(), std::size_t(1));
        QCOMPARE(list.el_type(), tag_type::Int);
        // The condition is always true; the expression has the type value, so the element arrives
        // as a value and not as a tag.
        list.push_back(std::string("a") == "a" ? value(tag_int(2)) : value());
        QCOMPARE(list.size(), std::size_t(2));

        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, tag::create(tag_type::End));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, tag::create(tag_type::Null));
        QCOMPARE(tag::create(tag_type::Long_Array)->get_type(), tag_type::Long_Array);
    }

    void copyMoveAndEquality()
    {
        tag_compound c;
        c.put("list", tag_list(tag_type::Int));
        c.at("list").as<tag_list>().push_back(tag_int(5));
        c.put("s", std::string("x"));
        auto copy = c.clone();
        QVERIFY(*copy == c);
        // Changes an int two levels down in the clone. The original still holding 5 shows that the
        // copy is deep.
        copy->as<tag_compound>().at("list").as<tag_list>()[0].as<tag_int>().set(6);
        QVERIFY(!(*copy == c));
        QCOMPARE(c.at("list").as<tag_list>()[0].as<tag_int>().get(), 5);

        auto moved = std::move(c).move_clone();
        QCOMPARE(c.size(), std::size_t(0));
        QCOMPARE(moved->as<tag_compound>().size(), std::size_t(2));

        tag_list l(tag_type::Int);
        l.push_back(tag_int(1));
        tag_list target;
        // Moving out of a list also resets its element type to Null, so the source is like a new
        // list. A primitive, further down, keeps its number when moved from.
        target.assign(std::move(l));
        QCOMPARE(target.el_type(), tag_type::Int);
        QCOMPARE(l.size(), std::size_t(0));
        QCOMPARE(l.el_type(), tag_type::Null);
        QVERIFY_THROWS_EXCEPTION(std::bad_cast, target.assign(tag_int(1)));

        tag_primitive<int> p(7);
        tag_int other;
        other.assign(std::move(p));
        QCOMPARE(other.get(), 7);
        QCOMPARE(p.get(), 7);

        // Numbers compare by the floating point rules and not by their bits: NaN differs from
        // itself, and 0.0 equals -0.0.
        QVERIFY(!(tag_double(NAN) == tag_double(NAN)));
        QVERIFY(tag_float(0.0f) == tag_float(-0.0f));
        // Comparing through the base class shows that the tag types count too, although both
        // numbers are 1.
        QVERIFY(!(static_cast<const tag&>(tag_int(1)) == static_cast<const tag&>(tag_long(1))));
        QVERIFY(value() == value());
        QVERIFY(!(value() == value(tag_int(0))));
        QVERIFY(!(tag_list(tag_type::Int) == tag_list(tag_type::Long)));
        tag_int_array ints{1, 2};
        // The inner parentheses keep the comma in the braces from splitting the macro's argument.
        QVERIFY(ints == (tag_int_array{1, 2}));
    }
};

// Nothing here needs a window system, so a core application is enough.
QTEST_GUILESS_MAIN(NbtTest)
#include "tst_Nbt.moc"
