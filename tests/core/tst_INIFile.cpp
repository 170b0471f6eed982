/*
 * Checks how settings files are read, upgraded and saved, down to value types, log messages and
 * leftover files. Files with no version or an older one must come out of INIFile in the 1.3 form,
 * while 1.3 and unknown versions load as they stand. Input comes from sample files, from bytes
 * built in place, or from QSettings, which serves as the reference writer. The failure tests look
 * at the return value and then at the map, the log or the folder, because a failed load or save
 * must leave what was there before.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include "FileSizeLimit.h"
#include "MessageCapture.h"
#include "ScopedEnvironmentVariable.h"
#include "TestUtil.h"
#include "settings/INIFile.h"

namespace {

// A stored value as Qt's writer puts it: the stream (of version 4.0) after "@Variant(", each
// byte escaped.
QByteArray variantText(const QByteArray& stream)
{
    QByteArray text = "@Variant(";
    // The cast to uchar keeps bytes from 0x80 up from turning negative where char is signed. The
    // digits need no zero padding: byte 0 becomes \x0, and what follows is a backslash or the
    // closing bracket, neither of them a hex digit, so the escape ends there.
    for (const char byte : stream)
        text += "\\x" + QByteArray::number(uchar(byte), 16);
    return text + ')';
}

// QDataStream stores numbers with the high byte first, so this builds the type ids, lengths and
// counts of a stored variant: 0x7ffffff0 becomes 7f ff ff f0. The buffer must have four bytes, as
// qToBigEndian writes that many without a check.
QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The tests put the path in for %1 and look for the resulting text in the log, so a change of
// wording in the loader or the saver has to be made here too.
const QString loadFormatError =
    QStringLiteral("A format error occurred while loading INI file \"%1\" (is the file malformed or corrupted?)");
const QString saveAccessError = QStringLiteral("An access error occurred while saving INI file \"%1\" (is the file read-only?)");

}  // namespace

// Qt Test runs each private slot as a test, and a slot with a partner of the same name plus _data
// once per row of that partner's table, so the two names must change together. Tests build their
// own map and, where they write, their own temporary folder, so none depends on what another left
// behind.
class INIFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void legacyText_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("spaces around key and value") << "name" << QVariant("My Instance");
        QTest::newRow("trailing comment") << "notes" << QVariant("plays well");
        QTest::newRow("escaped hash") << "hashtag" << QVariant("C#");
        QTest::newRow("doubled backslash") << "path" << QVariant("C:\\games\\mc");
        QTest::newRow("line feed and tab") << "multi" << QVariant("first\nsecond\tthird");
        // Surrounding quotes go when the text between them holds a separator, as in a,b here. The
        // next row has none and keeps its quotes as part of the value. The helpers test pins the
        // same rule on unquote() alone.
        QTest::newRow("quoted with comma") << "quoted" << QVariant("a,b");
        QTest::newRow("quoted without separator") << "plainquoted" << QVariant("\"ab\"");
        QTest::newRow("backslash at the end") << "trailing" << QVariant("end");
        QTest::newRow("later line wins") << "dup" << QVariant("two");
        QTest::newRow("geometry stays text") << "MainWindowGeometry" << QVariant("AdnQywAD");
        QTest::newRow("tool bar state to base64") << "WideBarVisibility_main" << QVariant("YWI=");
        // A single name still becomes a JSON array, so code that reads this key has one form to
        // parse whatever the number of instances.
        QTest::newRow("linked instances to JSON") << "linkedInstances" << QVariant("[\"solo\"]");
        QTest::newRow("environment text kept") << "Env" << QVariant("FOO=1");
        QTest::newRow("no spaces") << "iconKey" << QVariant("flame");
        QTest::newRow("version mark added") << "ConfigVersion" << QVariant("1.3");
    }

    void legacyText()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        INIFile ini;
        QVERIFY(ini.loadFile(TestUtil::dataPath("settings/legacy.cfg")));
        QCOMPARE(ini.value(key), value);
        // The type is checked besides the value: the legacy format yields text for every row, even
        // for "1.3", which looks like a number. The casts give QCOMPARE two operands of the same
        // type.
        QCOMPARE(ini.value(key).typeId(), int(QMetaType::QString));
    }

    void legacyTextSkipsComments()
    {
        INIFile ini;
        QVERIFY(ini.loadFile(TestUtil::dataPath("settings/legacy.cfg")));
        // Fifteen is the number of rows in legacyText_data, which have distinct keys. A comment
        // line taken for an entry would raise it, and so does a key added to the sample file,
        // which then needs a row there and a new number here.
        QCOMPARE(ini.size(), 15);
        for (const QString& key : ini.keys())
            QVERIFY2(!key.contains('#') && !key.contains(';') && !key.contains(' '), qPrintable(key));
    }

    // A file without a version mark counts as the oldest format, even with no text at all. Loading
    // succeeds, and the upgrade adds the version as the one entry.
    void emptyFileIsLegacy()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("empty.cfg");
        TestUtil::writeFile(path, "");
        INIFile ini;
        QVERIFY(ini.loadFile(path));
        QCOMPARE(ini.keys(), QStringList{"ConfigVersion"});
        QCOMPARE(ini.value("ConfigVersion"), QVariant("1.3"));
    }

    void version11_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("quoted with comma") << "quotedComma" << QVariant("a,b");
        QTest::newRow("quoted with semicolon") << "quotedSemicolon" << QVariant("x;y");
        QTest::newRow("quoted without separator") << "quotedPlain" << QVariant("\"ab\"");
        // Quotes are removed as a pair. With the closing one absent, the opening one belongs to
        // the value, although there is a comma.
        QTest::newRow("only an opening quote") << "half" << QVariant("\"a,b");
        QTest::newRow("bytes to base64") << "WideBarVisibility_main" << QVariant("AQI=");
        QTest::newRow("plain") << "name" << QVariant("Plain");
        QTest::newRow("version raised") << "ConfigVersion" << QVariant("1.3");
    }

    void version11()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        INIFile ini;
        QVERIFY(ini.loadFile(TestUtil::dataPath("settings/v11.cfg")));
        QCOMPARE(ini.value(key), value);
    }

    void version12_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("loaded");
        // Three bytes fill four base64 characters, with no padding: 01 02 ff splits into the
        // six-bit groups 0, 16, 11 and 63, which are A, Q, L and /. The four bytes of "cols" in
        // the next row need two padding signs.
        QTest::newRow("tool bar state") << "WideBarVisibility_main" << QVariant(QByteArray("\x01\x02\xff", 3)) << QVariant("AQL/");
        QTest::newRow("column state") << "UI/Mods_Page/Columns" << QVariant(QByteArray("cols")) << QVariant("Y29scw==");
        // Being under UI/ is not enough for the conversion: this key differs from the row above in
        // its last part and stays a byte array.
        QTest::newRow("other UI bytes") << "UI/Mods_Page/Other" << QVariant(QByteArray("raw")) << QVariant(QByteArray("raw"));
        // Geometry becomes a string of the same characters, not base64 of them. Encoding it like
        // the tool bar state would change the stored text.
        QTest::newRow("window geometry") << "MainWindowGeometry" << QVariant(QByteArray("geo")) << QVariant("geo");
        QTest::newRow("download geometry") << "ShaderDownloadGeometry" << QVariant(QByteArray("sh")) << QVariant("sh");
        // Names are matched with their letter case, so a small m at the start leaves the value a
        // byte array.
        QTest::newRow("similar name untouched") << "mainWindowGeometry" << QVariant(QByteArray("geo")) << QVariant(QByteArray("geo"));
        QTest::newRow("linked instances") << "linkedInstances" << QVariant(QStringList{"a", "b c"}) << QVariant("[\"a\",\"b c\"]");
        // The expected text can be fixed because QVariantMap keeps its keys sorted, which puts A
        // before B in the JSON.
        QTest::newRow("environment") << "Env" << QVariant(QVariantMap{{"A", "1"}, {"B", "x y"}}) << QVariant("{\"A\":\"1\",\"B\":\"x y\"}");
        // This row writes ConfigVersion a second time in version12(), with the same value, so the
        // file still counts as 1.2.
        QTest::newRow("version raised") << "ConfigVersion" << QVariant("1.2") << QVariant("1.3");
    }

    void version12()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, loaded);
        QTemporaryDir dir;
        const QString path = dir.filePath("old.cfg");
        {
            // The inner block matters: the writer's destructor puts the settings on disk. With the
            // writer still alive, loadFile() could find no file or an incomplete one.
            QSettings writer(path, QSettings::IniFormat);
            writer.setValue("ConfigVersion", "1.2");
            writer.setValue(key, stored);
        }
        INIFile ini;
        QVERIFY(ini.loadFile(path));
        QCOMPARE(ini.value(key), loaded);
        QCOMPARE(ini.value("ConfigVersion"), QVariant("1.3"));
    }

    // Version 2.0 stands for a format the reader does not know. It must be neither lowered to 1.3
    // nor converted, as the program that wrote it may give the same keys another meaning.
    void currentAndUnknownVersionsLoadAsRead_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("version");
        QTest::newRow("1.3") << "settings/v13.cfg"
                             << "1.3";
        QTest::newRow("2.0") << "settings/v20.cfg"
                             << "2.0";
    }

    void currentAndUnknownVersionsLoadAsRead()
    {
        QFETCH(QString, file);
        QFETCH(QString, version);
        INIFile ini;
        QVERIFY(ini.loadFile(TestUtil::dataPath(file)));
        QCOMPARE(ini.value("ConfigVersion"), QVariant(version));
        // In a 1.2 file the upgrade would turn this key and the next into base64 text. Still being
        // byte arrays shows that no conversion ran.
        QCOMPARE(ini.value("WideBarVisibility_main"), QVariant(QByteArray("abc")));
        QCOMPARE(ini.value("UI/Mods_Page/Columns"), QVariant(QByteArray("xyz")));
        QCOMPARE(ini.value("JvmArgs"), QVariant("-Da=1,-Db=2"));
        QCOMPARE(ini.size(), 5);
    }

    // loadFile() adds to the map instead of replacing it. Keys found in the file overwrite, others
    // stay, so "name" goes from "replaced" through the first file's value to the last file's. A
    // caller that wants just the file's content has to start with an empty map.
    void loadMergesIntoMap()
    {
        INIFile ini;
        ini.insert("onlyBefore", "kept");
        ini.insert("name", "replaced");
        QVERIFY(ini.loadFile(TestUtil::dataPath("settings/v13.cfg")));
        QVERIFY(ini.loadFile(TestUtil::dataPath("settings/legacy.cfg")));
        QCOMPARE(ini.value("onlyBefore"), QVariant("kept"));
        QCOMPARE(ini.value("name"), QVariant("My Instance"));
        QCOMPARE(ini.value("JvmArgs"), QVariant("-Da=1,-Db=2"));  // only the first file had it
    }

    void quickRewriteOfSameLengthIsSeen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.cfg");
        // The three names have five letters each, so the file keeps its size and, written this
        // fast, perhaps its time stamp. A reader that reused cached content when both match would
        // return the previous name.
        for (const char* name : {"alpha", "bravo", "delta"}) {
            TestUtil::writeFile(path, QByteArray("ConfigVersion=1.3\nname=") + name + "\n");
            INIFile ini;
            QVERIFY(ini.loadFile(path));
            QCOMPARE(ini.value("name"), QVariant(name));
        }
    }

    // Keys that the format cannot hold as they are must not make the whole save fail. Empty groups
    // are dropped on reading, so "/lead" comes back as "lead", and "a//b" and "a/b" fall together.
    // The test does not ask which of those two values wins, nor what becomes of the empty key.
    void oddKeysDoNotBlockSaving()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("odd.cfg");
        INIFile ini;
        ini.insert("", "empty key");
        ini.insert("a//b", 1);
        ini.insert("a/b", 2);
        ini.insert("/lead", 3);
        ini.insert("back\\slash", 4);
        ini.insert("with space=and equals", 5);
        QVERIFY(ini.saveFile(path));
        INIFile loaded;
        QVERIFY(loaded.loadFile(path));
        // Plain numbers are stored as text without a type, so the test converts them before
        // comparing.
        QCOMPARE(loaded.value("lead").toInt(), 3);
        QCOMPARE(loaded.value("back\\slash").toInt(), 4);
        QCOMPARE(loaded.value("with space=and equals").toInt(), 5);
    }

    // A file that does not exist is an ordinary case, such as a first start: the load returns
    // false, logs nothing and leaves the map alone. A file that exists but cannot be read is
    // logged, see unreadableFileIsReported().
    void missingFileFailsQuietly()
    {
        QTemporaryDir dir;
        INIFile ini;
        ini.insert("kept", 1);
        MessageCapture log;
        QVERIFY(!ini.loadFile(dir.filePath("nothing.cfg")));
        QCOMPARE(log.messages().size(), 0);
        QCOMPARE(ini.keys(), QStringList{"kept"});
    }

    void malformedFileIsReportedAndLeftAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("malformed.cfg");
        // The test works on a copy, so a loader that did write could not alter the sample for
        // later runs.
        QVERIFY(QFile::copy(TestUtil::dataPath("settings/malformed.cfg"), path));
        const QByteArray before = TestUtil::readFile(path);
        // Equal bytes alone would not reveal a rewrite with the same content, so the time of the
        // last change is compared as well. The folder listing at the end shows that no visible
        // backup or lock file was added.
        const QDateTime modified = QFileInfo(path).lastModified();
        INIFile ini;
        ini.insert("kept", 1);
        MessageCapture log;
        QVERIFY(!ini.loadFile(path));
        QCOMPARE(log.count(QtCriticalMsg, loadFormatError.arg(path)), 1);
        QCOMPARE(ini.keys(), QStringList{"kept"});
        QCOMPARE(TestUtil::readFile(path), before);
        QCOMPARE(QFileInfo(path).lastModified(), modified);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"malformed.cfg"});
    }

    void unreadableFileIsReported()
    {
        QTemporaryDir dir;
        // A folder in place of the file fails to open as one for any user, whereas permission bits
        // do not hold back root.
        const QString path = dir.filePath("folder.cfg");
        QVERIFY(QDir().mkdir(path));
        INIFile ini;
        MessageCapture log;
        QVERIFY(!ini.loadFile(path));
        QCOMPARE(log.count(QtCriticalMsg, "An access error occurred while loading INI file \"" + path + "\""), 1);
        QVERIFY(ini.isEmpty());
    }

    // Keys as people write them by hand: escapes decoded, empty groups dropped, the rest as it is.
    void handWrittenKeys_data()
    {
        // The text is put behind a version line inside [General], so a row can open a section of
        // its own. The expected keys are a list because a line may yield none.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("plain") << QByteArray("name=1") << QStringList{"name"};
        QTest::newRow("in a group") << QByteArray("UI/Page=1") << QStringList{"UI/Page"};
        QTest::newRow("empty group inside") << QByteArray("a//b=1") << QStringList{"a/b"};
        QTest::newRow("leading slash") << QByteArray("/lead=1") << QStringList{"lead"};
        QTest::newRow("trailing slash") << QByteArray("trail/=1") << QStringList{"trail"};
        // With empty groups dropped nothing is left of this key, so the entry is skipped instead
        // of being stored under an empty name.
        QTest::newRow("only a slash") << QByteArray("/=1") << QStringList{};
        // Two hex digits after the percent sign give one character: 0x41 is A. The form %U in the
        // next row takes four digits. A percent sign without digits, as in "50%", is kept as text.
        QTest::newRow("percent escape") << QByteArray("%41bc=1") << QStringList{"Abc"};
        QTest::newRow("wide escape") << QByteArray("x%U00e9=1") << QStringList{QString::fromUtf8("x\u00e9")};
        // A bare backslash counts as a group separator. A key that really contains one survives
        // saving because the writer escapes it, see oddKeysDoNotBlockSaving().
        QTest::newRow("backslash is a slash") << QByteArray("x\\y=1") << QStringList{"x/y"};
        QTest::newRow("lone percent") << QByteArray("50%=1") << QStringList{"50%"};
        QTest::newRow("spaces around") << QByteArray("  spaced key\t =1") << QStringList{"spaced key"};
        // The literal is split because a hex escape takes in every hex digit that follows: written
        // in one piece, \x9f and the letter e would merge into one oversized escape.
        QTest::newRow("non-ASCII") << QByteArray(
                                          "gr\xc3\xbc\xc3\x9f"
                                          "e=1")
                                   << QStringList{QString::fromUtf8("grüße")};
        QTest::newRow("in a section") << QByteArray("[Group]\nkey=1") << QStringList{"Group/key"};
        QTest::newRow("section and group") << QByteArray("[Group]\nsub/key=1") << QStringList{"Group/sub/key"};
        QTest::newRow("back in General") << QByteArray("[Group]\n[General]\nkey=1") << QStringList{"key"};
    }

    // Values as people write them by hand: spaces and tabs around them go, the rest stays.
    void handWrittenValues_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("plain") << QByteArray("v=My Pack") << QVariant("My Pack");
        QTest::newRow("spaces and tabs around") << QByteArray("v= \t My Pack \t ") << QVariant("My Pack");
        // Files with Windows line ends leave a carriage return at the end of the line. It goes,
        // and so does the space before it.
        QTest::newRow("carriage return") << QByteArray("v=x \r") << QVariant("x");
        QTest::newRow("non-ASCII") << QByteArray("v=Gr\xc3\xbc\xc3\x9f\xc3\xa9 ") << QVariant(QString::fromUtf8("Grüßé"));
        // 0xC3 opens a two-byte character that the space does not complete. The space must still
        // be cut, and the broken byte is decoded just as fromUtf8() does it.
        QTest::newRow("invalid UTF-8 before a space") << QByteArray("v=a\xc3 ") << QVariant(QString::fromUtf8("a\xc3"));
        QTest::newRow("empty") << QByteArray("v=") << QVariant(QString());
        QTest::newRow("only spaces") << QByteArray("v=   ") << QVariant(QString());
        // A hash sign does not start a comment in a value here, while a semicolon does, as the
        // next row shows. To keep a semicolon the value has to be quoted.
        QTest::newRow("hash kept") << QByteArray("v=#1 and more") << QVariant("#1 and more");
        QTest::newRow("comment cut") << QByteArray("v=a ; note") << QVariant("a");
        QTest::newRow("quoted keeps spaces") << QByteArray("v=\" a \"") << QVariant(" a ");
        QTest::newRow("escape") << QByteArray("v=a\\tb ") << QVariant("a\tb");
        // An unquoted comma turns the value into a list, and the spaces around each element go as
        // well. This is why text with commas is stored in quotes.
        QTest::newRow("list") << QByteArray("v=a , b") << QVariant(QStringList{"a", "b"});
        QTest::newRow("stored bytes") << QByteArray("v=@ByteArray(xy)") << QVariant(QByteArray("xy"));
    }

    void handWrittenValues()
    {
        QFETCH(QByteArray, line);
        QFETCH(QVariant, value);
        INIFile ini;
        // loadData() is called directly since the "stored bytes" row expects @ByteArray(xy) to be
        // decoded. The overload of loadFile() that takes bytes leaves such forms as text, see
        // outsideTextIsPlain().
        QVERIFY(ini.loadData(QByteArray("[General]\nConfigVersion=1.3\n") + line + "\n", QString()));
        QCOMPARE(ini.value("v"), value);
        // Qt treats a null and an empty string as equal, so the comparison above cannot tell them
        // apart. The rows with an empty value expect a null one.
        QCOMPARE(ini.value("v").toString().isNull(), value.toString().isNull());
    }

    void handWrittenKeys()
    {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, keys);
        INIFile ini;
        QVERIFY(ini.loadFile(QByteArray("[General]\nConfigVersion=1.3\n") + line + "\n"));
        // The version line is there to keep the upgrade out. It goes before the comparison, so
        // that a row lists just the keys its own line produced.
        ini.remove("ConfigVersion");
        QCOMPARE(ini.keys(), keys);
    }

    // The bytes have no section of their own, and the dots in the keys are no group separators.
    // The result carries ConfigVersion too, so code that walks over all keys has to expect it.
    void loadFromPropertiesBytes()
    {
        QFile file(TestUtil::dataPath("settings/forgeversion.properties"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        INIFile ini;
        QVERIFY(ini.loadFile(file.readAll()));
        QCOMPARE(ini.keys(),
                 (QStringList{"ConfigVersion", "forge.build.number", "forge.major.number", "forge.minor.number", "forge.revision.number"}));
        QCOMPARE(ini.get("forge.build.number", "0"), QVariant("1614"));
        QCOMPARE(ini.get("forge.missing", "0"), QVariant("0"));
    }

    void helpers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unquoted");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("comma") << "\"a,b\""
                               << "a,b";
        QTest::newRow("equals") << "\"a=b\""
                                << "a=b";
        QTest::newRow("no separator") << "\"ab\""
                                      << "\"ab\"";
        QTest::newRow("no quotes") << "a,b"
                                   << "a,b";
        // The outer pair goes, but the text between is not decoded: the backslash before the inner
        // quote remains.
        QTest::newRow("inner quotes untouched") << "\"a\\\",b\""
                                                << "a\\\",b";
    }

    void helpers()
    {
        QFETCH(QString, text);
        QFETCH(QString, unquoted);
        QCOMPARE(unquote(text), unquoted);
    }

    void saveAndLoadBack()
    {
        QTemporaryDir dir;
        // Neither "sub" nor "folder" exists yet, so saveFile() has to create both.
        const QString path = dir.filePath("sub/folder/round.cfg");
        INIFile ini;
        ini.insert("text", "a, b; \"c\" = d\nsecond line #not a comment");
        ini.insert("json", "[{\"name\":\"A\",\"settings\":{\"JvmArgs\":\"-Dx=1,2\"}}]");
        ini.insert("number", 4096);
        ini.insert("flag", true);
        // The length is needed because the data starts with a zero byte, at which a plain C string
        // would end. The value would then be empty.
        ini.insert("bytes", QByteArray("\x00\x01zz", 4));
        ini.insert("UI/Mods_Page/Columns", "c29tZQ==");
        ini.insert("spaces ", " padded ");
        ini.insert("unicode", QString::fromUtf8("Grüße ✓"));
        QVERIFY(ini.saveFile(path));
        // saveFile() puts the version into the map itself, not just into the file. The comparison
        // of the keys below relies on it.
        QCOMPARE(ini.value("ConfigVersion"), QVariant("1.3"));

        INIFile loaded;
        QVERIFY(loaded.loadFile(path));
        QCOMPARE(loaded.keys(), ini.keys());
        // Both sides are compared as text because the number and the flag lose their type on the
        // way: 4096 comes back as "4096". The bytes are checked once more below without a detour
        // through text.
        for (auto it = ini.cbegin(); it != ini.cend(); ++it)
            QCOMPARE(loaded.value(it.key()).toString(), it.value().toString());
        QCOMPARE(loaded.value("bytes").toByteArray(), QByteArray("\x00\x01zz", 4));
        // Group and others must have no read or write access. The mask leaves the owner's bits out
        // of it: mode 0600 passes, 0644 does not.
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
    }

    // Saving replaces the file with the map's content, so "stale" disappears instead of being
    // merged. The version 1.3 is filled in just where the map has none. An existing 2.0 stays.
    void saveKeepsOtherVersionAndDropsOldContent()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.cfg");
        TestUtil::writeFile(path, "ConfigVersion=1.3\nstale=1\n");
        INIFile ini;
        ini.insert("ConfigVersion", "2.0");
        ini.insert("fresh", "yes");
        QVERIFY(ini.saveFile(path));
        INIFile loaded;
        QVERIFY(loaded.loadFile(path));
        QCOMPARE(loaded.keys(), (QStringList{"ConfigVersion", "fresh"}));
        QCOMPARE(loaded.value("ConfigVersion"), QVariant("2.0"));
    }

    void failedSaveLeavesOldFileWhole_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("limit");
        QTest::newRow("large") << 64 * 1024 << 16 * 1024;
        // Fits in a write buffer: the failure shows only when it is flushed.
        QTest::newRow("small") << 6000 << 4096;
    }

    void failedSaveLeavesOldFileWhole()
    {
        QFETCH(int, size);
        QFETCH(int, limit);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.cfg");
        const QByteArray old = "ConfigVersion=1.3\nname=old\n";
        TestUtil::writeFile(path, old);

        INIFile ini;
        ini.insert("name", QString(size, 'x'));
        MessageCapture log;
        bool saved;
        {
            // The braces are needed: with round brackets the line would declare a function. They
            // in turn forbid a narrowing conversion, hence the cast. The block ends the limit
            // before the checks, so that it cannot affect what the test itself writes.
            FileSizeLimit limited{rlim_t(limit)};
            saved = ini.saveFile(path);
        }
        QVERIFY(!saved);
        QCOMPARE(log.count(QtCriticalMsg, saveAccessError.arg(path)), 1);
        QCOMPARE(TestUtil::readFile(path), old);
        // Hidden files are listed too, so a partly written temporary file left beside the settings
        // would show up even with a leading dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.cfg"});
    }

    // Settings never pass through the system's temporary folder: with one that cannot be
    // written, loading and saving still work.
    void unusableTemporaryFolderChangesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.cfg");
        TestUtil::writeFile(path, "ConfigVersion=1.3\nname=kept\nother=1\n");
        // A path below a plain file can be neither opened nor created, whoever runs the test.
        const QString notAFolder = TestUtil::writeFile(dir.filePath("plain-file"), "x");
        // Qt takes the temporary folder from TMPDIR on Unix. The variable must change after the
        // QTemporaryDir above is made, as that one needs a working folder itself.
        ScopedEnvironmentVariable tmp("TMPDIR", notAFolder + "/tmp");

        INIFile ini;
        QVERIFY(ini.loadFile(path));
        QCOMPARE(ini.value("name"), QVariant("kept"));
        QCOMPARE(ini.value("other"), QVariant("1"));
        ini.insert("name", "changed");
        QVERIFY(ini.saveFile(path));
        INIFile loaded;
        QVERIFY(loaded.loadFile(path));
        QCOMPARE(loaded.value("name"), QVariant("changed"));
        QCOMPARE(loaded.value("other"), QVariant("1"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"plain-file", "settings.cfg"}));
    }

    // Loading writes nothing: a limit on file writes (a full disk) cannot cut what is read.
    void loadIsWholeWhenWritesFail()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.cfg");
        QByteArray text = "ConfigVersion=1.3\n";
        // The lines come to about 35 KB, far above the limit of 4096 bytes set below. A loader
        // that went through a temporary copy would lose most of them.
        for (int i = 0; i < 2000; ++i)
            text += "key" + QByteArray::number(i) + "=value " + QByteArray::number(i) + "\n";
        TestUtil::writeFile(path, text);
        INIFile ini;
        bool loaded;
        {
            FileSizeLimit limit(4096);
            loaded = ini.loadFile(path);
        }
        QVERIFY(loaded);
        // The 2000 keys and ConfigVersion. The value checked next stands on the last line, the
        // first to be lost if the text were cut.
        QCOMPARE(ini.size(), 2001);
        QCOMPARE(ini.value("key1999"), QVariant("value 1999"));
    }

    // The reader follows Qt's writer: whatever it stores reads back the same.
    void readsWhatQtWrites_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("plain") << "name" << QVariant("My Instance");
        QTest::newRow("spaces kept") << "padded" << QVariant("  both ends  ");
        QTest::newRow("quotes and separators") << "text" << QVariant("a, b; \"c\" = d");
        QTest::newRow("line breaks and tabs") << "lines" << QVariant("one\ntwo\r\tthree");
        // The closing backslash is the hard part: if it is not read as an escaped pair, it takes
        // the closing quote with it.
        QTest::newRow("backslashes") << "path" << QVariant("C:\\games\\mc\\");
        QTest::newRow("hash and semicolon") << "comment" << QVariant("#not ;a comment");
        QTest::newRow("non-ASCII") << "unicode" << QVariant(QString::fromUtf8("Grüße ✓ 𝄞"));
        QTest::newRow("control characters") << "control" << QVariant(QString::fromUtf8("a\x01b\x7f"));
        // The writer doubles a leading @ to tell plain text from its stored forms, and the reader
        // has to take one off again.
        QTest::newRow("leading at sign") << "at" << QVariant("@Variant(not really)");
        QTest::newRow("list") << "list" << QVariant(QStringList{"a", " b ", "c,d", "@e"});
        // Six bytes, the length given because of the zero at the start. The data itself ends in a
        // bracket, so the reader must not take the first closing bracket for the end of
        // @ByteArray( ).
        QTest::newRow("bytes") << "bytes" << QVariant(QByteArray("\x00\x01\xff(x)", 6));
        QTest::newRow("map") << "Env" << QVariant(QVariantMap{{"A", "1"}, {"B", QStringList{"x", "y"}}, {"C", 3}});
        QTest::newRow("key in a group") << "UI/Mods_Page/Columns" << QVariant("x");
        QTest::newRow("key with odd characters") << "with space=and;semi%" << QVariant("v");
        // A real group called General must stay apart from the section [General], whose keys carry
        // no prefix.
        QTest::newRow("general group") << "General/name" << QVariant("g");
        QTest::newRow("empty") << "empty" << QVariant("");
    }

    void readsWhatQtWrites()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QTemporaryDir dir;
        const QString path = dir.filePath("qt.cfg");
        {
            QSettings writer(path, QSettings::IniFormat);
            // Marking the file as 1.3 keeps the upgrade away, so the "Env" map comes back as a
            // map. In a 1.2 file it would become JSON text.
            writer.setValue("ConfigVersion", "1.3");
            writer.setValue(key, value);
        }
        INIFile ini;
        QVERIFY(ini.loadFile(path));
        QCOMPARE(ini.value(key), value);
        // The version and the row's key. A value broken over two lines or split at a wrong place
        // would add a third entry.
        QCOMPARE(ini.size(), 2);
    }

    // Values of types the program never writes, or that claim more than they hold, stay text:
    // no value makes the reader allocate beyond what the file holds.
    void storedValuesOfOtherTypesStayText_data()
    {
        QTest::addColumn<QByteArray>("value");
        // The stream is a type id, a length and the data. The length claims 2147483632 bytes while
        // four follow, so it has to be checked against what is left before memory is reserved.
        QTest::newRow("bytes claiming 2 GiB") << variantText(bigEndian32(QMetaType::QByteArray) + bigEndian32(0x7ffffff0u) + "abcd");
        QTest::newRow("text claiming 4 GiB") << variantText(bigEndian32(QMetaType::QString) + bigEndian32(0xfffffff0u) + "ab");
        QTest::newRow("map claiming 4 billion entries") << variantText(bigEndian32(QMetaType::QVariantMap) + bigEndian32(0xffffffffu));
        QTest::newRow("list claiming 4 billion entries") << variantText(bigEndian32(QMetaType::QStringList) + bigEndian32(0xffffffffu));
        QTest::newRow("image") << variantText(bigEndian32(QMetaType::QImage) + bigEndian32(0xffffffffu) + bigEndian32(0xffffffffu));
        QByteArray nested;
        // Each round opens a list with one entry, so the lengths are true and the data is small,
        // 320 bytes for the 40 levels. The depth alone makes the reader refuse it, before
        // recursion can use up the stack.
        for (int i = 0; i < 40; ++i)
            nested += bigEndian32(QMetaType::QVariantList) + bigEndian32(1);
        QTest::newRow("nested too deep") << variantText(nested + bigEndian32(QMetaType::Int) + bigEndian32(7));
        // The integer 7 is complete, but two bytes remain. The value is then refused as a whole
        // instead of being read as 7.
        QTest::newRow("bytes left over") << variantText(bigEndian32(QMetaType::Int) + bigEndian32(7) + "zz");
    }

    void storedValuesOfOtherTypesStayText()
    {
        QFETCH(QByteArray, value);
        QTemporaryDir dir;
        const QString path = dir.filePath("hostile.cfg");
        TestUtil::writeFile(path, "ConfigVersion=1.3\nhostile=\"" + value + "\"\nafter=1\n");
        INIFile ini;
        QVERIFY(ini.loadFile(path));
        QCOMPARE(ini.value("hostile").typeId(), int(QMetaType::QString));
        // The entry behind the refused one must still arrive: a bad value costs its own decoding,
        // not the rest of the file.
        QCOMPARE(ini.value("after"), QVariant("1"));
    }

    // Text from elsewhere (a file inside a mod) is plain text, stored forms included.
    void outsideTextIsPlain()
    {
        INIFile ini;
        // The doubled backslashes put the escapes into the text as they would stand in a file.
        // Decoded, "b" would be the integer 7: type id 2, then the value, with \a for 7. In "c"
        // both @ signs stay, although one would go when reading a stored value.
        QVERIFY(ini.loadFile(QByteArray("a=@ByteArray(abc)\nb=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\a)\nc=@@x\nd=@Invalid()\n")));
        QCOMPARE(ini.value("a"), QVariant("@ByteArray(abc)"));
        QCOMPARE(ini.value("b").typeId(), int(QMetaType::QString));
        QCOMPARE(ini.value("c"), QVariant("@@x"));
        QCOMPARE(ini.value("d"), QVariant("@Invalid()"));
    }

    void saveOntoFolderFails()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("folder.cfg");
        QVERIFY(QDir().mkdir(path));
        INIFile ini;
        ini.insert("a", 1);
        MessageCapture log;
        QVERIFY(!ini.saveFile(path));
        QCOMPARE(log.count(QtCriticalMsg, saveAccessError.arg(path)), 1);
        // The folder must survive: a save that removed the target before moving the new file into
        // place would lose it.
        QVERIFY(QFileInfo(path).isDir());
    }
};

// No GUI application is needed, as QImage appears just as a type id. The moc output is included
// below because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(INIFileTest)
#include "tst_INIFile.moc"
