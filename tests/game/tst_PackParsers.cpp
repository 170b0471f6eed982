/*
 * Runs the parsers for data, resource, texture and shader packs and for world saves on archives
 * and folders built on the spot. Most slots write their input through archive() or folder(), hand
 * the path to a pack object, call the matching process function and then read the result back from
 * the pack. The JSON tests skip the disk output and feed bytes straight to processMCMeta or
 * processComponent. Icons go through a TestIconCache, whose insert count shows whether one was
 * loaded, and expected complaints are checked with a MessageCapture. The last slot drives the same
 * parsers through their tasks.
 */
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "MessageCapture.h"
#include "TestArchive.h"
#include "TestIconCache.h"
#include "TestImage.h"
#include "TestUtil.h"
#include "content/DataPackUtils.h"
#include "content/LocalDataPackParseTask.h"
#include "content/LocalShaderPackParseTask.h"
#include "content/LocalTexturePackParseTask.h"
#include "content/ResourcePack.h"
#include "content/ShaderPack.h"
#include "content/ShaderPackUtils.h"
#include "content/TexturePack.h"
#include "content/TexturePackUtils.h"
#include "content/WorldSave.h"
#include "content/WorldSaveUtils.h"

using TestArchive::Entry;

// Both types are used as test columns, which QVariant can carry only once they are registered.
Q_DECLARE_METATYPE(QList<Entry>)
Q_DECLARE_METATYPE(PackFormat)

namespace {

// Reads a stored sample below the content folder of the test data; the name is relative to that
// folder.
QByteArray fixture(const QString& name)
{
    return TestUtil::readData("content/" + name);
}

QByteArray png(int size)
{
    return TestImage::png(size, size, Qt::green);
}

// Wraps the value in an array, because a JSON document is parsed here from an object or array at
// the top level, while a component may be a bare string, number or boolean. For example 1.5 is
// parsed as [1.5] and its first element is passed on.
QString component(const QByteArray& json)
{
    return DataPackUtils::processComponent(QJsonDocument::fromJson("[" + json + "]").array().first());
}

using TestUtil::writeFile;

// Shared by many archives and folders below; dataPackArchives expects its format of 15, so change
// both together.
const QByteArray s_mcmeta = "{\"pack\":{\"pack_format\":15,\"description\":\"A pack\"}}";

}  // namespace

class PackParsersTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Raised before every use and shared by archive() and folder(), so no two inputs of a run get
    // the same path, even across the rows of one slot.
    int m_counter = 0;

    // Writes the entries in the given order, which some rows depend on, and returns the path. The
    // first call of a run yields pack1.zip.
    QString archive(const QList<Entry>& entries, const QString& suffix = ".zip")
    {
        return TestArchive::writeZip(m_dir.filePath(QString("pack%1%2").arg(++m_counter).arg(suffix)), entries);
    }
    // Returns the path of a new folder holding the given files. The folder is made before the
    // loop, so an empty map still gives an existing, empty folder. A key may contain a subfolder,
    // as in shaders/final.fsh; only the top folder is made here, so writeFile has to create the
    // rest.
    QString folder(const QMap<QString, QByteArray>& files)
    {
        const QString path = m_dir.filePath(QString("folder%1").arg(++m_counter));
        QDir().mkpath(path);
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            writeFile(path + "/" + it.key(), it.value());
        }
        return path;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Samples of complete files. The second has an empty description and must still be valid,
    // since its format of 9 is enough.
    void realMcmetaFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("description");
        QTest::newRow("resource pack") << "pack.mcmeta--appleskin-resourcepack" << 6 << "AppleSkin resources";
        QTest::newRow("data pack, empty description") << "pack.mcmeta--radpack-aero-recipes-datapack" << 9 << "";
        QTest::newRow("extra keys") << "pack.mcmeta--smartbrainlib" << 15 << "SmartBrainLib Resources";
    }
    void realMcmetaFiles()
    {
        QFETCH(QString, file);
        ResourcePack pack;
        QVERIFY(DataPackUtils::processMCMeta(&pack, fixture(file)));
        QTEST(pack.packFormat(), "format");
        QTEST(pack.description(), "description");
        QVERIFY(pack.valid());
    }

    // Each fragment is placed inside the pack object by formats(). A value that can't be used
    // leaves its field at 0.
    void formats_data()
    {
        QTest::addColumn<QByteArray>("pack");
        QTest::addColumn<int>("format");
        QTest::addColumn<PackFormat>("min");
        QTest::addColumn<PackFormat>("max");
        QTest::newRow("single number") << QByteArray("\"pack_format\":15") << 15 << PackFormat{0, 0} << PackFormat{0, 0};
        // A pair and a plain number may be mixed: 88 is read as 88.0.
        QTest::newRow("pair and number") << QByteArray("\"min_format\":[82,0],\"max_format\":88") << 0 << PackFormat{82, 0}
                                         << PackFormat{88, 0};
        // A missing minor number becomes 0, and in the next row the elements after the second are
        // dropped, so [94,1,7] gives 94.1.
        QTest::newRow("one-element array") << QByteArray("\"min_format\":[94]") << 0 << PackFormat{94, 0} << PackFormat{0, 0};
        QTest::newRow("longer array") << QByteArray("\"max_format\":[94,1,7]") << 0 << PackFormat{0, 0} << PackFormat{94, 1};
        // A quoted number is not converted.
        QTest::newRow("text") << QByteArray("\"max_format\":\"88\"") << 0 << PackFormat{0, 0} << PackFormat{0, 0};
        // A fraction is not rounded or cut to 15; the format stays 0.
        QTest::newRow("fraction") << QByteArray("\"pack_format\":15.5") << 0 << PackFormat{0, 0} << PackFormat{0, 0};
    }
    void formats()
    {
        QFETCH(QByteArray, pack);
        QFETCH(PackFormat, min);
        QFETCH(PackFormat, max);
        DataPack data;
        // The call must succeed even for the rows without a usable format: reading the file and
        // having a valid pack are separate questions.
        QVERIFY(DataPackUtils::processMCMeta(&data, "{\"pack\":{\"description\":\"d\"," + pack + "}}"));
        QTEST(data.packFormat(), "format");
        QCOMPARE(data.minPackFormat(), min);
        QCOMPARE(data.maxPackFormat(), max);
    }

    // An empty warning column means that nothing may be logged; otherwise exactly one warning is
    // expected, starting with that text.
    void mcmetaFailures_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("warning");
        // Bytes after the closing brace must not spoil the object before them, nor cause a
        // warning.
        QTest::newRow("stray bytes after it") << QByteArray(s_mcmeta + "\n\x1a garbage") << true << "";
        QTest::newRow("no pack") << QByteArray("{\"other\":{}}") << false << "JsonException:";
        // A missing description is reported but doesn't fail the file, unlike a missing pack
        // object.
        QTest::newRow("no description") << QByteArray("{\"pack\":{\"pack_format\":4}}") << true << "Invalid component type!";
        QTest::newRow("not JSON") << QByteArray("{\"pack\":") << false << "Failed to parse JSON:";
    }
    void mcmetaFailures()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(QString, warning);
        DataPack pack;
        MessageCapture capture;
        // QFETCH made a local copy, so moving from it leaves the row's data intact; json is not
        // read again after this.
        QCOMPARE(DataPackUtils::processMCMeta(&pack, std::move(json)), ok);
        if (warning.isEmpty()) {
            QCOMPARE(capture.count(QtWarningMsg), 0);
        } else {
            // The count is checked first, so the search below can only match the one warning there
            // is.
            QCOMPARE(capture.count(QtWarningMsg), 1);
            const auto& messages = capture.messages();
            QVERIFY(std::any_of(messages.cbegin(), messages.cend(),
                                [&](const auto& m) { return m.type == QtWarningMsg && m.text.startsWith(warning); }));
        }
    }

    // Pairs of a text component and the HTML it must turn into, compared character by character,
    // so the nesting of tags and the order of styles matter.
    void components_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("html");
        QTest::newRow("text and bold object") << QByteArray("[\"A \",{\"text\":\"B\",\"bold\":true}]")
                                              << "A <span style=\"font-weight: bold;\">B</span>";
        // Underline is applied to each part by itself, because an enclosing tag could not be
        // switched off for C. A and B get their own tags, while C opts out.
        QTest::newRow("underline passes down")
            << QByteArray("{\"text\":\"A\",\"underlined\":true,\"extra\":[{\"text\":\"B\"},{\"text\":\"C\",\"underlined\":false}]}")
            << "<u>A</u><u>B</u>C";
        QTest::newRow("strikethrough inside underline")
            << QByteArray("{\"text\":\"A\",\"underlined\":true,\"strikethrough\":true}") << "<s><u>A</u></s>";
        // Colour and slant work the other way round: one span encloses the text and its extras, so
        // B inherits from A's span. An explicit false for italic is written out as a normal style.
        QTest::newRow("styles enclose the extras") << QByteArray("{\"text\":\"A\",\"color\":\"gold\",\"italic\":false,\"extra\":[\"B\"]}")
                                                   << "<span style=\"color: gold; font-style: normal;\">AB</span>";
        QTest::newRow("hexadecimal colour") << QByteArray("{\"text\":\"A\",\"color\":\"#FFAA00\"}")
                                            << "<span style=\"color: #FFAA00;\">A</span>";
        // A colour with anything beyond a plain name or hexadecimal value is dropped as a whole,
        // and the text remains without a span.
        QTest::newRow("colour carrying more style") << QByteArray("{\"text\":\"A\",\"color\":\"red; background-image: url(x)\"}") << "A";
        QTest::newRow("colour leaving the attribute") << QByteArray("{\"text\":\"A\",\"color\":\"red\\\" onclick=\\\"x\"}") << "A";
        // The address goes into an attribute, so its ampersand and quotes must be escaped there.
        QTest::newRow("web link")
            << QByteArray("{\"text\":\"site\",\"clickEvent\":{\"action\":\"open_url\",\"value\":\"https://example.com/?a=1&b=\\\"2\\\"\"}}")
            << "<a href=\"https://example.com/?a=1&amp;b=&quot;2&quot;\">site</a>";
        // A link with this scheme keeps its text but gets no anchor; the same holds for the file
        // and empty addresses below.
        QTest::newRow("script link") << QByteArray(
                                            "{\"text\":\"x\",\"clickEvent\":{\"action\":\"open_url\",\"value\":\"javascript:alert(1)\"}}")
                                     << "x";
        QTest::newRow("file link") << QByteArray(
                                          "{\"text\":\"x\",\"clickEvent\":{\"action\":\"open_url\",\"value\":\"file:///etc/passwd\"}}")
                                   << "x";
        QTest::newRow("empty link") << QByteArray("{\"text\":\"x\",\"clickEvent\":{\"action\":\"open_url\",\"value\":\"\"}}") << "x";
        // The action decides, not the value: a web address under another action makes no link.
        QTest::newRow("other action") << QByteArray(
                                             "{\"text\":\"x\",\"clickEvent\":{\"action\":\"run_command\",\"value\":\"https://a.b\"}}")
                                      << "x";
        // Plain strings and the text member are both escaped, so their markup is shown as text.
        QTest::newRow("markup in a string is escaped")
            << QByteArray("\"<img src=x onerror=alert(1)> & more\"") << "&lt;img src=x onerror=alert(1)&gt; &amp; more";
        QTest::newRow("markup in text is escaped") << QByteArray("{\"text\":\"<b>bold</b>\"}") << "&lt;b&gt;bold&lt;/b&gt;";
        // Numbers are printed with six significant digits, so 1234567 loses its last digit and
        // switches to exponent form, while 1.5 is unchanged.
        QTest::newRow("number") << QByteArray("1234567") << "1.23457e+06";
        QTest::newRow("small number") << QByteArray("1.5") << "1.5";
        QTest::newRow("boolean") << QByteArray("true") << "true";
        // Neither member adds output, and there is no text, so the result is empty.
        QTest::newRow("ignored members") << QByteArray("{\"translate\":\"key\",\"obfuscated\":true}") << "";
    }
    void components()
    {
        QFETCH(QByteArray, json);
        QTEST(component(json), "html");
    }

    // The order inside each list is the order of entries in the archive, so the same files appear
    // both ways round.
    void dataPackArchives_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("icon");
        const Entry mcmeta = TestArchive::file("pack.mcmeta", s_mcmeta);
        const Entry icon = TestArchive::file("pack.png", png(16));
        QTest::newRow("mcmeta and icon") << QList<Entry>{mcmeta, icon} << true << true;
        QTest::newRow("icon first") << QList<Entry>{icon, mcmeta} << true << true;
        QTest::newRow("no icon") << QList<Entry>{mcmeta} << true << false;
        // A broken icon costs the icon only, wherever the archive stores it.
        QTest::newRow("broken icon first") << QList<Entry>{TestArchive::file("pack.png", "junk"), mcmeta} << true << false;
        // Only an entry at the root counts; the same file one folder down makes the parse fail.
        QTest::newRow("mcmeta in a top folder") << QList<Entry>{TestArchive::file("top/pack.mcmeta", s_mcmeta)} << false << false;
        // Here the icon is fine, but without a readable pack.mcmeta the pack must not keep it.
        QTest::newRow("broken mcmeta") << QList<Entry>{TestArchive::file("pack.mcmeta", "{"), icon} << false << false;
    }
    void dataPackArchives()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(bool, ok);
        QFETCH(bool, icon);
        TestIconCache cache;
        ResourcePack pack{QFileInfo(archive(entries))};
        QCOMPARE(DataPackUtils::process(&pack, DataPackUtils::ProcessingLevel::Full), ok);
        QCOMPARE(!pack.image(QSize(0, 0)).isNull(), icon);
        if (ok)
            QCOMPARE(pack.packFormat(), 15);
    }

    // The icon is stored ahead of pack.mcmeta, so a reader going through the archive in order
    // meets it first; no insert shows that the Basic level passed it over.
    void basicLevelReadsNoIcon()
    {
        TestIconCache cache;
        DataPack pack{QFileInfo(archive({TestArchive::file("pack.png", png(16)), TestArchive::file("pack.mcmeta", s_mcmeta)}))};
        QVERIFY(DataPackUtils::process(&pack, DataPackUtils::ProcessingLevel::Basic));
        QCOMPARE(cache.inserts, 0);
    }

    // Folders are read with the default level, which includes the icon, as the 64x64 image proves.
    void dataPackFolders()
    {
        TestIconCache cache;
        DataPack full{QFileInfo(folder({{"pack.mcmeta", s_mcmeta}, {"pack.png", png(16)}}))};
        QVERIFY(DataPackUtils::process(&full));
        QCOMPARE(full.image(QSize(0, 0)).size(), QSize(64, 64));

        DataPack noIcon{QFileInfo(folder({{"pack.mcmeta", s_mcmeta}}))};
        QVERIFY(DataPackUtils::process(&noIcon));

        // Created only now, so the single warning counted below belongs to the empty folder.
        MessageCapture capture;
        DataPack empty{QFileInfo(folder({}))};
        QVERIFY(!DataPackUtils::process(&empty));
        QCOMPARE(capture.count(QtWarningMsg), 1);
        // A failed count check leaves the slot, so first() is never called on an empty list.
        QVERIFY(capture.messages().first().text.contains("does not have a valid pack.mcmeta"));

        // No such file is ever written, so the path is neither a file nor a folder.
        DataPack plain{QFileInfo(m_dir.filePath("nothing.txt"))};
        QVERIFY(!DataPackUtils::process(&plain));
    }

    // Inserts tell whether an icon reached the cache: one for a readable icon at the full level,
    // none for a broken one or at the Basic level.
    void texturePacks_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<bool>("basic");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("inserts");
        const Entry text = TestArchive::file("pack.txt", "Old pack\nby me");
        QTest::newRow("text and icon") << QList<Entry>{text, TestArchive::file("pack.png", png(8))} << false << "Old pack\nby me" << 1;
        QTest::newRow("no pack.txt") << QList<Entry>{TestArchive::file("readme.txt", "x")} << false << "" << 0;
        QTest::newRow("broken icon first") << QList<Entry>{TestArchive::file("pack.png", "junk"), text} << false << "Old pack\nby me" << 0;
        QTest::newRow("basic skips the icon") << QList<Entry>{TestArchive::file("pack.png", png(8)), text} << true << "Old pack\nby me"
                                              << 0;
    }
    void texturePacks()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(bool, basic);
        TestIconCache cache;
        TexturePack pack{QFileInfo(archive(entries))};
        // Success is expected for every archive, even one without pack.txt, which only leaves the
        // description empty.
        QVERIFY(
            TexturePackUtils::process(pack, basic ? TexturePackUtils::ProcessingLevel::Basic : TexturePackUtils::ProcessingLevel::Full));
        QTEST(pack.description(), "description");
        QTEST(cache.inserts, "inserts");
    }

    void texturePackFolders()
    {
        TexturePack withText{QFileInfo(folder({{"pack.txt", "Folder pack"}}))};
        QVERIFY(TexturePackUtils::process(withText));
        QCOMPARE(withText.description(), QString("Folder pack"));

        TexturePack withoutText{QFileInfo(folder({{"pack.png", png(8)}}))};
        // A folder is stricter than an archive: without pack.txt it is refused, even though it has
        // an icon.
        QVERIFY(!TexturePackUtils::process(withoutText));
    }

    // The folder must be named shaders, in any case, and may sit at the root or inside a top
    // folder. A file whose name merely ends in the word doesn't count.
    void shaderPacks_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<bool>("shader");
        QTest::newRow("root folder") << QList<Entry>{TestArchive::file("shaders/final.fsh", "x")} << true;
        QTest::newRow("folder entry in capitals") << QList<Entry>{TestArchive::folder("Shaders/")} << true;
        QTest::newRow("inside a top folder") << QList<Entry>{TestArchive::file("BSL v8/shaders/final.fsh", "x")} << true;
        QTest::newRow("no shaders") << QList<Entry>{TestArchive::file("shader.txt", "x")} << false;
        QTest::newRow("a file named shaders") << QList<Entry>{TestArchive::file("myshaders", "x")} << false;
    }
    void shaderPacks()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(bool, shader);
        ShaderPack pack{QFileInfo(archive(entries))};
        QCOMPARE(ShaderPackUtils::process(pack), shader);
        // The pack's own validity has to agree with the returned result, because process sets the
        // status that valid() looks at.
        QCOMPARE(pack.valid(), shader);
    }

    // The same rule for folders: shaders must be a folder, so shaders.txt is not enough. A path
    // that doesn't exist is refused with a warning.
    void shaderPackFolders()
    {
        ShaderPack pack{QFileInfo(folder({{"shaders/final.fsh", "x"}}))};
        QVERIFY(ShaderPackUtils::process(pack));
        ShaderPack none{QFileInfo(folder({{"shaders.txt", "x"}}))};
        QVERIFY(!ShaderPackUtils::process(none));

        MessageCapture capture;
        ShaderPack plain{QFileInfo(m_dir.filePath("nothing.txt"))};
        QVERIFY(!ShaderPackUtils::process(plain));
        QCOMPARE(capture.count(QtWarningMsg, "Invalid type for shader pack parse task!"), 1);
    }

    // One folder with level.dat gives SINGLE and that folder's name. Folders below saves give
    // MULTI and the name of the first one, here A.
    void worldSaves_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<WorldSaveFormat>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("single") << QList<Entry>{TestArchive::file("MyWorld/region/r.0.0.mca", "x"),
                                                TestArchive::file("MyWorld/level.dat", "x")}
                                << WorldSaveFormat::SINGLE << "MyWorld";
        QTest::newRow("multi") << QList<Entry>{TestArchive::file("saves/A/level.dat", "x"), TestArchive::file("saves/B/level.dat", "x")}
                               << WorldSaveFormat::MULTI << "A";
        // Once there is a saves folder, worlds beside it are passed over, even when they are
        // stored first: the name is B, not Other.
        QTest::newRow("multi ignores the rest")
            << QList<Entry>{TestArchive::file("Other/level.dat", "x"), TestArchive::file("saves/B/level.dat", "x")}
            << WorldSaveFormat::MULTI << "B";
        // There is no folder to take a name from, so the save is not recognised; one level too
        // deep fails as well.
        QTest::newRow("level.dat at the root") << QList<Entry>{TestArchive::file("level.dat", "x")} << WorldSaveFormat::INVALID << "";
        QTest::newRow("two folders deep") << QList<Entry>{TestArchive::file("a/b/level.dat", "x")} << WorldSaveFormat::INVALID << "";
        // Unlike the shaders folder, level.dat is matched with its exact case.
        QTest::newRow("other case") << QList<Entry>{TestArchive::file("World/LEVEL.DAT", "x")} << WorldSaveFormat::INVALID << "";
    }
    void worldSaves()
    {
        QFETCH(QList<Entry>, entries);
        WorldSave save{QFileInfo(archive(entries))};
        // The outcome is read from the save itself, which keeps INVALID and an empty name when
        // nothing fits.
        WorldSaveUtils::process(save);
        QTEST(save.saveFormat(), "format");
        QTEST(save.saveDirName(), "name");
    }

    // A world save is accepted only as an archive; a folder with the right content is refused with
    // a warning.
    void worldSaveOfAFolder()
    {
        MessageCapture capture;
        WorldSave save{QFileInfo(folder({{"World/level.dat", "x"}}))};
        WorldSaveUtils::process(save);
        QVERIFY(!save.valid());
        QCOMPARE(capture.count(QtWarningMsg, "Invalid type for world save parse task!"), 1);
    }

    // The results are checked right after start(), with no event loop in between, so each task
    // must finish its work inside that call. The packs are declared before the tasks that use them
    // and so outlive them.
    void parseTasks()
    {
        DataPack data{QFileInfo(archive({TestArchive::file("pack.mcmeta", s_mcmeta)}))};
        LocalDataPackParseTask dataTask(7, &data);
        QCOMPARE(dataTask.token(), 7);
        QVERIFY(!dataTask.canAbort());
        dataTask.start();
        QVERIFY(dataTask.wasSuccessful());

        DataPack broken{QFileInfo(archive({TestArchive::file("readme.txt", "x")}))};
        LocalDataPackParseTask brokenTask(8, &broken);
        brokenTask.start();
        QCOMPARE(brokenTask.getState(), Task::State::Failed);
        QCOMPARE(brokenTask.failReason(), QString("process failed"));

        TexturePack texture{QFileInfo(archive({TestArchive::file("pack.txt", "x")}))};
        LocalTexturePackParseTask textureTask(1, texture);
        // The abort comes before the start and doesn't prevent the parse: the description is
        // filled in, and only the way the task ends changes.
        QVERIFY(textureTask.abort());
        // The spy is attached after abort(), so the one signal it counts was sent during start().
        QSignalSpy aborted(&textureTask, &Task::aborted);
        textureTask.start();
        QCOMPARE(aborted.count(), 1);
        QCOMPARE(texture.description(), QString("x"));

        TexturePack notTexture{QFileInfo(m_dir.filePath("missing.zip"))};
        LocalTexturePackParseTask failing(2, notTexture);
        // A failed parse outranks a requested abort: the task ends as Failed with its reason, not
        // as aborted.
        failing.abort();
        failing.start();
        QCOMPARE(failing.getState(), Task::State::Failed);
        QCOMPARE(failing.failReason(), QString("this is not a texture pack"));

        ShaderPack shader{QFileInfo(archive({TestArchive::file("shaders/a.fsh", "x")}))};
        LocalShaderPackParseTask shaderTask(3, shader);
        shaderTask.start();
        QVERIFY(shaderTask.wasSuccessful());
        ShaderPack notShader{QFileInfo(archive({TestArchive::file("a.txt", "x")}))};
        LocalShaderPackParseTask shaderFailing(4, notShader);
        shaderFailing.start();
        QCOMPARE(shaderFailing.failReason(), QString("this is not a shader pack"));
    }
};

// As the test class lives in a .cpp file, its moc file must be included after it.
QTEST_MAIN(PackParsersTest)
#include "tst_PackParsers.moc"
