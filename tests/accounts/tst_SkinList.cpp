/*
 * Runs SkinList against real files in a temporary folder and compares what its rows say with what
 * lies on disk. A typical test fills the folder first, then constructs the list, because the
 * constructor already reads the folder, takes in the account's skin and writes index.json. Later
 * changes reach the list through update(), through its own edit methods, or through the folder
 * watch, which needs a running event loop. Results are checked from both sides: rows and entries
 * through the model, files and index by reading them back from disk.
 */
#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "FileSystem.h"
#include "MessageCapture.h"
#include "MinecraftAccount.h"
#include "skins/SkinList.h"

namespace {

// One solid colour, so a single pixel is enough to tell later which file a texture came from. The
// width is fixed at 64; a height of 64 or 32 gives a size the list accepts.
QImage skinImage(int height = 64, QRgb colour = qRgba(90, 60, 30, 255))
{
    QImage image(64, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Encodes in memory, in the form the profile's skin.data takes. QBuffer writes straight into the
// byte array, so the bytes are complete once save() returns.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Reads the index from disk instead of asking the list, so it shows what was really written. A
// missing file, broken JSON and an object without "skins" all give an empty array; a size of 1 or
// more therefore proves a readable index.
QJsonArray indexOf(const QString& folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("index.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("skins")).toArray();
}

// Keeps the order of the rows, so comparing with this list checks the sorting as well as the
// content.
QStringList names(const SkinList& list)
{
    QStringList out;
    for (int row = 0; row < list.rowCount(); ++row)
        out << list.index(row).data().toString();
    return out;
}

}  // namespace

class SkinListTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Only the path: init() does not create the folder. put() makes it when a test needs files
    // there, and tests without any file hand the list a path that does not exist yet.
    QString m_skins;

    // Creates the folders of the file's own path, which lets a name such as "sub/inner.png" work.
    // The encoding follows the format argument and not the suffix, and an existing file of that
    // name is replaced.
    QString put(const QString& name, const QImage& image = skinImage(), const char* format = "PNG")
    {
        const QString path = QDir(m_skins).filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        image.save(path, format);
        return path;
    }
    // Writes beside the skins folder, where the list does not look: for sources to install or
    // drop, and for files an index entry must not reach.
    QString outside(const QString& name, const QImage& image = skinImage(), const char* format = "PNG")
    {
        const QString path = m_dir->filePath(name);
        image.save(path, format);
        return path;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so no row sees
    // files left by another.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_skins = m_dir->filePath(QStringLiteral("skins"));
    }
    // Runs after a failed check too, where the test function has returned early; that is why the
    // marker set in deleting() is put back here. The lists are locals of the test functions and
    // are gone before the folder is removed.
    void cleanup()
    {
        FS::setFlatpakMarkerForTesting(QString());
        m_dir.reset();
    }

    void accountSkinIsBroughtIn()
    {
        auto account = MinecraftAccount::createOffline(QStringLiteral("Steve"));
        account->profile().skin.url = QStringLiteral("https://textures.example/texture/abc");
        account->profile().skin.data = png(skinImage());
        account->profile().skin.variant = QStringLiteral("slim");
        account->profile().currentCape = QStringLiteral("cape-a");
        // The profile has to be complete before this line, since the checks below follow without
        // any update().
        SkinList list(nullptr, m_skins, account);
        QCOMPARE(names(list), QStringList{QStringLiteral("Steve")});
        QVERIFY(QFileInfo::exists(QDir(m_skins).filePath(QStringLiteral("Steve.png"))));
        const SkinModel* entry = list.skin(QStringLiteral("Steve"));
        QVERIFY(entry);
        QCOMPARE(entry->model(), SkinModel::SLIM);
        QCOMPARE(entry->capeId(), QStringLiteral("cape-a"));
        QCOMPARE(entry->url(), account->profile().skin.url);
        // The account's skin is the only file, so its row is 0; -1 would mean that no row matches.
        QCOMPARE(list.getSelectedAccountSkin(), 0);
        const QJsonArray index = indexOf(m_skins);
        QCOMPARE(index.size(), 1);
        QCOMPARE(index.at(0).toObject().value(QStringLiteral("url")).toString(), account->profile().skin.url);
    }

    // An account without a skin address wears none of the folder's skins, though skins imported
    // from files have no address either.
    void emptyAddressMatchesNoSkin_data()
    {
        QTest::addColumn<bool>("listed");  // whether the index lists the files, without address
        QTest::newRow("not listed") << false;
        QTest::newRow("listed") << true;
    }
    void emptyAddressMatchesNoSkin()
    {
        QFETCH(bool, listed);
        put(QStringLiteral("first.png"));
        put(QStringLiteral("second.png"));
        if (listed) {
            const QJsonArray skins{QJsonObject{{QStringLiteral("name"), QStringLiteral("first")}},
                                   QJsonObject{{QStringLiteral("name"), QStringLiteral("second")}}};
            FS::write(QDir(m_skins).filePath(QStringLiteral("index.json")),
                      QJsonDocument(QJsonObject{{QStringLiteral("skins"), skins}}).toJson());
        }
        SkinList list(nullptr, m_skins, MinecraftAccount::createOffline(QStringLiteral("Alex")));
        QCOMPARE(list.rowCount(), 2);
        // The entries and the account both have an empty address here. Comparing the two without
        // looking for emptiness would pick row 0.
        QCOMPARE(list.getSelectedAccountSkin(), -1);
        SkinList noAccount(nullptr, m_skins, nullptr);
        QCOMPARE(noAccount.getSelectedAccountSkin(), -1);
    }

    void accountSkinNeverOverwritesAndStaysInside()
    {
        // Takes the name that "evil/name" gives once the slash becomes a dash. The account's skin
        // then needs a further name, and the count of 2 shows that it got one.
        put(QStringLiteral("evil-name.png"), skinImage(64, qRgba(1, 2, 3, 255)));
        auto account = MinecraftAccount::createOffline(QStringLiteral("x"));
        account->profile().name = QStringLiteral("evil/name");
        account->profile().skin.url = QStringLiteral("https://textures.example/texture/abc");
        // A colour other than that of the existing file, so that file cannot pass for the
        // account's skin and a second one has to be written.
        account->profile().skin.data = png(skinImage(64, qRgba(200, 100, 50, 255)));
        SkinList list(nullptr, m_skins, account);
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(QImage(QDir(m_skins).filePath(QStringLiteral("evil-name.png"))).pixel(0, 0), qRgba(1, 2, 3, 255));
        const int row = list.getSelectedAccountSkin();
        QVERIFY(row >= 0);
        // Compares the file's own folder with the skins folder, so a file in a subfolder "evil"
        // would fail as well.
        QCOMPARE(QFileInfo(list.skin(list.index(row).data().toString())->path()).absolutePath(), QDir(m_skins).absolutePath());
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("evil"))));
    }

    // What a custom skin server may serve that is no skin of the game's layout: never written,
    // neither on the first read nor on the reads its own write would cause.
    void accountSkinThatIsNoSkinIsNotWritten_data()
    {
        QTest::addColumn<QByteArray>("data");
        // The first two rows are valid PNG data that differ in size alone: 128x128 is wrong both
        // ways, 64x48 has the right width but a wrong height. Their pixels are not filled because
        // the test does not look at them. The third row cannot be decoded at all.
        QTest::newRow("high resolution") << png(QImage(128, 128, QImage::Format_ARGB32));
        QTest::newRow("64x48") << png(QImage(64, 48, QImage::Format_ARGB32));
        QTest::newRow("not an image") << QByteArray("<html>not found</html>");
    }
    void accountSkinThatIsNoSkinIsNotWritten()
    {
        QFETCH(QByteArray, data);
        put(QStringLiteral("mine.png"));
        auto account = MinecraftAccount::createOffline(QStringLiteral("Steve"));
        account->profile().skin.url = QStringLiteral("https://skins.example/hd/steve");
        account->profile().skin.data = data;
        SkinList list(nullptr, m_skins, account);
        // Each further read is another chance to write a copy, which would show up as a second
        // file name below.
        QVERIFY(list.update());
        QVERIFY(list.update());
        // The folder watch gets its turn as well.
        QTest::qWait(300);
        QCOMPARE(QDir(m_skins).entryList({QStringLiteral("*.png")}, QDir::Files), QStringList{QStringLiteral("mine.png")});
        QCOMPARE(names(list), QStringList{QStringLiteral("mine")});
        // The account does have an address here, but no row holds its skin, so nothing may be
        // selected.
        QCOMPARE(list.getSelectedAccountSkin(), -1);
    }

    // A file that holds the account's skin already is taken for it: no copy is written, whatever
    // the file is called and whether the index lists it.
    void accountSkinAlreadyInTheFolderIsNotCopied_data()
    {
        // The first two rows use the profile's name, "Steve", with and without an index entry. In
        // the third the file is called "favourite", so the name cannot lead to it and the content
        // has to.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("listed");
        QTest::newRow("profile name, not listed") << "Steve" << false;
        QTest::newRow("profile name, listed without address") << "Steve" << true;
        QTest::newRow("other name, listed without address") << "favourite" << true;
    }
    void accountSkinAlreadyInTheFolderIsNotCopied()
    {
        QFETCH(QString, file);
        QFETCH(bool, listed);
        // The same byte array goes into the file and into the profile, so the two are equal byte
        // for byte.
        const QByteArray bytes = png(skinImage(64, qRgba(12, 34, 56, 255)));
        FS::write(QDir(m_skins).filePath(file + QStringLiteral(".png")), bytes);
        // Has another colour than the account's skin. It must stay an ordinary entry, which the
        // check for its empty address below confirms.
        put(QStringLiteral("other.png"));
        if (listed) {
            // The index says CLASSIC while the account says SLIM. Once the file is taken for the
            // account's skin, the account's model and cape count, as the checks below expect.
            const QJsonArray skins{QJsonObject{{QStringLiteral("name"), file}, {QStringLiteral("model"), QStringLiteral("CLASSIC")}}};
            FS::write(QDir(m_skins).filePath(QStringLiteral("index.json")),
                      QJsonDocument(QJsonObject{{QStringLiteral("skins"), skins}}).toJson());
        }
        auto account = MinecraftAccount::createOffline(QStringLiteral("Steve"));
        account->profile().skin.url = QStringLiteral("https://textures.example/texture/steve");
        account->profile().skin.data = bytes;
        account->profile().skin.variant = QStringLiteral("SLIM");
        account->profile().currentCape = QStringLiteral("cape-a");
        SkinList list(nullptr, m_skins, account);
        QVERIFY(list.update());
        // The file under test and other.png; a copy of the account's skin would make it 3.
        QCOMPARE(QDir(m_skins).entryList({QStringLiteral("*.png")}, QDir::Files).size(), 2);
        const int row = list.getSelectedAccountSkin();
        QVERIFY(row >= 0);
        QCOMPARE(list.index(row).data().toString(), file);
        QCOMPARE(list.skin(file)->model(), SkinModel::SLIM);
        QCOMPARE(list.skin(file)->capeId(), QStringLiteral("cape-a"));
        QCOMPARE(list.skin(QStringLiteral("other"))->url(), QString());
        // Looks through the whole index, because the entry's place depends on the file name:
        // "favourite" sorts before "other".
        bool indexed = false;
        for (const QJsonValue& value : indexOf(m_skins))
            indexed |= value.toObject().value(QStringLiteral("url")).toString() == account->profile().skin.url;
        QVERIFY(indexed);
    }

    // Of five files two become rows. The 64x32 one is accepted; large.png has the wrong size,
    // upper.PNG does not match the lower-case suffix, and sub/inner.png lies in a subfolder, which
    // is not searched. "b" is written before "a", so the expected order comes from sorting and not
    // from creation.
    void folderWithoutIndex()
    {
        put(QStringLiteral("b.png"));
        put(QStringLiteral("a.png"), skinImage(32));
        put(QStringLiteral("large.png"), QImage(128, 128, QImage::Format_ARGB32));
        put(QStringLiteral("upper.PNG"));
        put(QStringLiteral("sub/inner.png"));
        SkinList list(nullptr, m_skins, nullptr);
        QCOMPARE(names(list), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(list.skin(QStringLiteral("a"))->model(), SkinModel::CLASSIC);
        // The constructor wrote the index by itself, with entries for the accepted files alone.
        QCOMPARE(indexOf(m_skins).size(), 2);
        // Without an account no row is the account's.
        QCOMPARE(list.getSelectedAccountSkin(), -1);
    }

    // The files are read together: each row keeps its own file's texture and preview, and what
    // the index says of it.
    void manySkinsReadTogether()
    {
        QJsonArray skins;
        QStringList expected;
        // Pads to two digits so that sorting by name gives the order of creation. Without it
        // "skin10" would come before "skin2" and the comparison with expected would fail.
        const auto nameOf = [](int i) { return QStringLiteral("skin%1").arg(i, 2, 10, QLatin1Char('0')); };
        // Gives each file its own colour and stays within 0 to 255: the last one, i = 47, has red
        // 235 and blue 59.
        const auto colourOf = [](int i) { return qRgba(i * 5, 100, 200 - i * 3, 255); };
        for (int i = 0; i < 48; ++i) {
            put(nameOf(i) + QStringLiteral(".png"), skinImage(i % 3 == 0 ? 32 : 64, colourOf(i)));
            expected << nameOf(i);
            // Only even numbers are listed. So skin04 is SLIM with "cape4", skin06 is CLASSIC with
            // "cape6", and skin05, which has no entry, must come out CLASSIC with no cape.
            if (i % 2 == 0)
                skins.append(QJsonObject{{QStringLiteral("name"), nameOf(i)},
                                         {QStringLiteral("model"), i % 4 == 0 ? QStringLiteral("SLIM") : QStringLiteral("CLASSIC")},
                                         {QStringLiteral("capeId"), QStringLiteral("cape%1").arg(i)}});
        }
        // Has an index entry but a wrong size. It is missing from expected, so being listed does
        // not make a file a skin.
        put(QStringLiteral("small.png"), QImage(16, 16, QImage::Format_ARGB32));
        skins.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("small")}});
        FS::write(QDir(m_skins).filePath(QStringLiteral("index.json")),
                  QJsonDocument(QJsonObject{{QStringLiteral("skins"), skins}}).toJson());
        SkinList list(nullptr, m_skins, nullptr);
        QCOMPARE(names(list), expected);
        for (int i = 0; i < 48; ++i) {
            const SkinModel* entry = list.skin(nameOf(i));
            QVERIFY(entry);
            QCOMPARE(entry->texture().pixel(8, 8), colourOf(i));
            QCOMPARE(entry->model(), i % 4 == 0 ? SkinModel::SLIM : SkinModel::CLASSIC);
            QCOMPARE(entry->capeId(), i % 2 == 0 ? QStringLiteral("cape%1").arg(i) : QString());
            // Computed again from the entry's own texture and model, so a preview that landed in
            // another row would show the wrong colour.
            QCOMPARE(entry->preview(), SkinModel::generatePreviews(entry->texture(), entry->model() == SkinModel::SLIM));
        }
    }

    void indexEntriesOfGoneFilesAndOddNamesAreDropped()
    {
        put(QStringLiteral("kept.png"));
        // This file exists, so "../escaped" does point at an image. The entry must be dropped for
        // its name, unlike "gone", which has no file.
        outside(QStringLiteral("escaped.png"));
        QJsonArray skins{QJsonObject{{QStringLiteral("name"), QStringLiteral("kept")}, {QStringLiteral("model"), QStringLiteral("SLIM")}},
                         QJsonObject{{QStringLiteral("name"), QStringLiteral("gone")}},
                         QJsonObject{{QStringLiteral("name"), QStringLiteral("../escaped")}}};
        FS::write(QDir(m_skins).filePath(QStringLiteral("index.json")),
                  QJsonDocument(QJsonObject{{QStringLiteral("skins"), skins}}).toJson());
        SkinList list(nullptr, m_skins, nullptr);
        QCOMPARE(names(list), QStringList{QStringLiteral("kept")});
        QCOMPARE(list.skin(QStringLiteral("kept"))->model(), SkinModel::SLIM);
    }

    void brokenIndexIsLoggedAndReplaced()
    {
        put(QStringLiteral("one.png"));
        FS::write(QDir(m_skins).filePath(QStringLiteral("index.json")), "{ not json");
        // Has to exist before the list, because the message is logged while the constructor reads
        // the index.
        MessageCapture log;
        SkinList list(nullptr, m_skins, nullptr);
        QVERIFY(log.countContaining(QtCriticalMsg, QStringLiteral("Couldn't load skins json:")) > 0);
        // The broken text would read back as an empty array, so 1 means a valid index has taken
        // its place.
        QCOMPARE(indexOf(m_skins).size(), 1);
    }

    void saveWritesOnlyAfterAChange()
    {
        put(QStringLiteral("one.png"));
        {
            // Built and destroyed at once to leave a finished index behind. The second list then
            // finds everything in order and has nothing of its own to save.
            SkinList first(nullptr, m_skins, nullptr);
        }
        const QString indexPath = QDir(m_skins).filePath(QStringLiteral("index.json"));
        SkinList list(nullptr, m_skins, nullptr);
        // Another manager writes meanwhile; this one changed nothing and leaves that alone.
        FS::write(indexPath, "{\"skins\":[]}");
        list.save();
        // Compared byte for byte, so even writing the same content in another layout would fail.
        QCOMPARE(FS::read(indexPath), QByteArray("{\"skins\":[]}"));
        // The change is made on the entry and not through a method of the list, and save() still
        // has to notice it. The list's own entry then replaces the empty array in the file.
        list.skin(QStringLiteral("one"))->setCapeId(QStringLiteral("cape-b"));
        list.save();
        QCOMPARE(indexOf(m_skins).at(0).toObject().value(QStringLiteral("capeId")).toString(), QStringLiteral("cape-b"));
    }

    void installNumbersUpTo256()
    {
        SkinList list(nullptr, m_skins, nullptr);
        const QString source = outside(QStringLiteral("skin.png"));
        // An empty string means success; a refusal returns its message. The same source goes in
        // three times, and the third copy is skin2.png.
        QCOMPARE(list.installSkin(source), QString());
        QCOMPARE(list.installSkin(source), QString());
        QCOMPARE(list.installSkin(source), QString());
        QVERIFY(QFileInfo::exists(QDir(m_skins).filePath(QStringLiteral("skin2.png"))));
        // Fills the numbers from 3 to 256 behind the list's back. Nothing here returns to the
        // event loop, so the folder watch has not reported these files, and the install must still
        // find the names taken.
        for (int number = 3; number <= 256; ++number)
            QFile::copy(source, QDir(m_skins).filePath(QStringLiteral("skin%1.png").arg(number)));
        QCOMPARE(list.installSkin(source), QStringLiteral("Unable to copy file"));
    }

    void installRefuses_data()
    {
        // Holds a keyword instead of a path, because Qt Test calls the data function before
        // init(), when this test's temporary folder does not exist yet.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "empty"
                               << "Path is empty.";
        QTest::newRow("missing") << "missing"
                                 << "File doesn't exist.";
        QTest::newRow("folder") << "folder"
                                << "Not a file.";
        QTest::newRow("jpeg") << "jpeg"
                              << "Skin images must be 64x64 or 64x32 pixel PNG files.";
        QTest::newRow("large") << "large"
                               << "Skin images must be 64x64 or 64x32 pixel PNG files.";
    }
    void installRefuses()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        SkinList list(nullptr, m_skins, nullptr);
        // Stays empty for the "empty" row, which has no branch below. The two image rows are wrong
        // in one respect each: the JPEG is 64x64 and only its format is refused, the large one is
        // a PNG and only its size is. The conversion to RGB32 drops the alpha channel, which JPEG
        // cannot store.
        QString path;
        if (kind == QLatin1String("missing"))
            path = m_dir->filePath(QStringLiteral("nothing.png"));
        else if (kind == QLatin1String("folder"))
            path = m_dir->path();
        else if (kind == QLatin1String("jpeg"))
            path = outside(QStringLiteral("photo.jpg"), skinImage().convertToFormat(QImage::Format_RGB32), "JPEG");
        else if (kind == QLatin1String("large"))
            path = outside(QStringLiteral("large.png"), QImage(128, 128, QImage::Format_ARGB32));
        QCOMPARE(list.installSkin(path), message);
    }

    void renaming()
    {
        put(QStringLiteral("one.png"));
        put(QStringLiteral("two.png"));
        SkinList list(nullptr, m_skins, nullptr);
        // Sets values that differ from those of a freshly found file, so the end of the test can
        // tell whether the rename carried them over.
        list.skin(QStringLiteral("one"))->setUrl(QStringLiteral("https://textures.example/1"));
        list.skin(QStringLiteral("one"))->setModel(SkinModel::SLIM);
        const QModelIndex first = list.index(0);
        // A skin's present name is accepted and changes nothing. The three calls after it must be
        // refused: a name taken by another row, a name that leads out of the folder, and a role
        // other than EditRole.
        QVERIFY(list.setData(first, QStringLiteral("one"), Qt::EditRole));
        QVERIFY(!list.setData(first, QStringLiteral("two"), Qt::EditRole));
        QVERIFY(!list.setData(first, QStringLiteral("../out"), Qt::EditRole));
        QVERIFY(!list.setData(first, QStringLiteral("three"), Qt::DisplayRole));
        QVERIFY(QFileInfo::exists(QDir(m_skins).filePath(QStringLiteral("one.png"))));
        QVERIFY(list.setData(first, QStringLiteral("three"), Qt::EditRole));
        QVERIFY(QFileInfo::exists(QDir(m_skins).filePath(QStringLiteral("three.png"))));
        QVERIFY(!QFileInfo::exists(QDir(m_skins).filePath(QStringLiteral("one.png"))));
        // Reads the folder again, so the address and model must hold beyond the rename itself,
        // under the new name.
        list.update();
        const SkinModel* renamed = list.skin(QStringLiteral("three"));
        QVERIFY(renamed);
        QCOMPARE(renamed->url(), QStringLiteral("https://textures.example/1"));
        QCOMPARE(renamed->model(), SkinModel::SLIM);
    }

    void deleting()
    {
        put(QStringLiteral("one.png"));
        put(QStringLiteral("two.png"));
        // The marker lies outside the skins folder and is set before the first deletion. With it
        // in place, deleteSkin() with true as its second argument must return false and leave the
        // file alone.
        const QString marker = m_dir->filePath(QStringLiteral("flatpak-info"));
        FS::write(marker, "[Application]\n");
        FS::setFlatpakMarkerForTesting(marker);
        SkinList list(nullptr, m_skins, nullptr);
        QVERIFY(!list.deleteSkin(QStringLiteral("one"), true));
        QVERIFY(QFileInfo::exists(QDir(m_skins).filePath(QStringLiteral("one.png"))));
        QVERIFY(!list.deleteSkin(QStringLiteral("none"), false));
        // Attached after the two refused calls, so it counts the successful deletion alone. One
        // rowsRemoved signal means the row is taken out singly and not by resetting the model.
        QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
        QVERIFY(list.deleteSkin(QStringLiteral("one"), false));
        QCOMPARE(removed.count(), 1);
        QVERIFY(!QFileInfo::exists(QDir(m_skins).filePath(QStringLiteral("one.png"))));
        QCOMPARE(names(list), QStringList{QStringLiteral("two")});
        // The index is down to one entry already, though the test called neither save() nor
        // update().
        QCOMPARE(indexOf(m_skins).size(), 1);
    }

    // An update reads only the files that changed since their last read: unchanged ones keep the
    // texture already read (the same image), changed ones are read again.
    void updateRereadsOnlyChangedFiles_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("reread");
        QTest::newRow("untouched") << "untouched" << false;
        QTest::newRow("rewritten, same size") << "rewritten" << true;
        // Size and modification time both equal the old ones in this row, so those two cannot
        // reveal the change.
        QTest::newRow("rewritten, old time put back") << "time kept" << true;
        QTest::newRow("removed") << "removed" << true;
    }
    void updateRereadsOnlyChangedFiles()
    {
        QFETCH(QString, change);
        QFETCH(bool, reread);
        const QString path = put(QStringLiteral("changing.png"), skinImage(64, qRgba(10, 20, 30, 255)));
        put(QStringLiteral("steady.png"));
        SkinList list(nullptr, m_skins, nullptr);
        // Copies of a QImage share the cache key, while an image loaded again gets a new one.
        // Equal keys therefore mean the file was not read again, which comparing pixels could not
        // show.
        const qint64 steadyKey = list.skin(QStringLiteral("steady"))->texture().cacheKey();
        const qint64 changingKey = list.skin(QStringLiteral("changing"))->texture().cacheKey();
        // Time and size are noted before the file is touched; the new file is matched against them
        // below.
        const QDateTime modified = QFileInfo(path).lastModified();
        const qint64 size = QFileInfo(path).size();
        QRgb newColour = 0;
        if (change != QLatin1String("untouched")) {
            QVERIFY(QFile::remove(path));
            if (change != QLatin1String("removed")) {
                // Another colour whose file has the same size, so only the times tell.
                for (int red = 40; red < 250; ++red) {
                    newColour = qRgba(red, 50, 60, 255);
                    put(QStringLiteral("changing.png"), skinImage(64, newColour));
                    if (QFileInfo(path).size() == size)
                        break;
                }
                // How well a PNG packs depends on its colour, so the loop tries reds from 40
                // upwards until the size matches. If none did, the test stops here instead of
                // passing because of a different size.
                QCOMPARE(QFileInfo(path).size(), size);
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadWrite));
                // Going back a full minute makes the times differ however coarsely the file system
                // stores them. Opening with ReadWrite keeps the content, and setFileTime() needs
                // an open file.
                QVERIFY(file.setFileTime(change == QLatin1String("time kept") ? modified : modified.addSecs(-60),
                                         QFileDevice::FileModificationTime));
            }
        }
        QVERIFY(list.update());
        // Holds for all four rows: a change to one file must not cause its neighbour to be read
        // again.
        QCOMPARE(list.skin(QStringLiteral("steady"))->texture().cacheKey(), steadyKey);
        const SkinModel* changing = list.skin(QStringLiteral("changing"));
        // No entry is left whose texture could be compared, so this row ends here.
        if (change == QLatin1String("removed")) {
            QVERIFY(!changing);
            QCOMPARE(names(list), QStringList{QStringLiteral("steady")});
            return;
        }
        QVERIFY(changing);
        QCOMPARE(changing->texture().cacheKey() != changingKey, reread);
        QCOMPARE(changing->texture().pixel(8, 8), reread ? newColour : qRgba(10, 20, 30, 255));
    }

    // What another list wrote into the index reaches an entry whose file did not change.
    void indexChangesReachUnchangedFiles()
    {
        put(QStringLiteral("one.png"));
        SkinList list(nullptr, m_skins, nullptr);
        const qint64 key = list.skin(QStringLiteral("one"))->texture().cacheKey();
        QCOMPARE(list.skin(QStringLiteral("one"))->model(), SkinModel::CLASSIC);
        const QJsonArray skins{QJsonObject{{QStringLiteral("name"), QStringLiteral("one")},
                                           {QStringLiteral("capeId"), QStringLiteral("cape-c")},
                                           {QStringLiteral("url"), QStringLiteral("https://textures.example/one")},
                                           {QStringLiteral("model"), QStringLiteral("SLIM")}}};
        FS::write(QDir(m_skins).filePath(QStringLiteral("index.json")),
                  QJsonDocument(QJsonObject{{QStringLiteral("skins"), skins}}).toJson());
        QVERIFY(list.update());
        const SkinModel* entry = list.skin(QStringLiteral("one"));
        // The same key as before: the image was kept although the entry's other values were
        // replaced.
        QCOMPARE(entry->texture().cacheKey(), key);
        QCOMPARE(entry->model(), SkinModel::SLIM);
        QCOMPARE(entry->capeId(), QStringLiteral("cape-c"));
        QCOMPARE(entry->url(), QStringLiteral("https://textures.example/one"));
        // The preview depends on the model, so going from CLASSIC to SLIM must draw it again even
        // though the texture stays. The next check makes sure the two previews differ for this
        // image; otherwise an outdated one would go unnoticed.
        QCOMPARE(entry->preview(), SkinModel::generatePreviews(entry->texture(), true));
        QVERIFY(entry->preview() != SkinModel::generatePreviews(entry->texture(), false));
    }

    void drops()
    {
        SkinList list(nullptr, m_skins, nullptr);
        QMimeData web;
        web.setUrls({QUrl(QStringLiteral("https://example.org/skin.png"))});
        // Only the acceptance is checked here. The comparison at the end finds "dropped" as the
        // single name, so this address has added no row by then.
        QVERIFY(list.dropMimeData(&web, Qt::CopyAction, -1, -1, {}));
        QMimeData local;
        local.setUrls({QUrl::fromLocalFile(outside(QStringLiteral("dropped.png")))});
        // The list takes copies only. A move is refused, and the next line makes sure the file was
        // not brought in regardless.
        QVERIFY(!list.dropMimeData(&local, Qt::MoveAction, -1, -1, {}));
        QVERIFY(!QFileInfo::exists(QDir(m_skins).filePath(QStringLiteral("dropped.png"))));
        QVERIFY(list.dropMimeData(&local, Qt::CopyAction, -1, -1, {}));
        // The file must be there as soon as the drop returns, while its row may come later, once
        // the event loop has run.
        QVERIFY(QFileInfo::exists(QDir(m_skins).filePath(QStringLiteral("dropped.png"))));
        // The folder watch brings the new file in.
        QTRY_COMPARE(names(list), QStringList{QStringLiteral("dropped")});
    }

    // Another folder is read once, and is watched from then on.
    void switchingFolderReadsItOnceAndWatchesIt()
    {
        put(QStringLiteral("first.png"));
        const QString other = m_dir->filePath(QStringLiteral("other"));
        QVERIFY(QDir().mkpath(other));
        QVERIFY(skinImage().save(QDir(other).filePath(QStringLiteral("second.png")), "PNG"));
        SkinList list(nullptr, m_skins, nullptr);
        QCOMPARE(names(list), QStringList{QStringLiteral("first")});
        // Attached after construction, so the first read of the original folder is not counted.
        QSignalSpy reads(&list, &QAbstractItemModel::modelReset);
        list.directoryChanged(other);
        QCOMPARE(reads.count(), 1);
        QCOMPARE(names(list), QStringList{QStringLiteral("second")});
        // Written after the switch and without telling the list, so the row can only come from a
        // watch on the new folder. The wait below keeps the event loop running until it appears.
        QVERIFY(skinImage().save(QDir(other).filePath(QStringLiteral("third.png")), "PNG"));
        QTRY_COMPARE(names(list), (QStringList{QStringLiteral("second"), QStringLiteral("third")}));
    }
};

// Supplies main() with the application object that the event loop and the folder watch need. The
// moc file is included below because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(SkinListTest)
#include "tst_SkinList.moc"
