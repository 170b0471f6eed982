/*
 * Checks three parts of the legacy FTB support: PackFetchTask::parseAndAddPacks() turning XML into
 * Modpack records, FilterModel sorting and searching them, and PrivatePackManager keeping pack
 * codes in a text file. The parser gets its bytes directly, from a data file or from strings in
 * the test. The code files live in temporary directories, so the tests share no state.
 */
#include <QFile>
#include <QStandardItemModel>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include "TestUtil.h"
#include "legacy_ftb/FilterModel.h"
#include "legacy_ftb/PackFetchTask.h"
#include "legacy_ftb/PrivatePackManager.h"

using LegacyFTB::Modpack;
using LegacyFTB::ModpackList;
using LegacyFTB::PackType;

class LegacyFTBPackListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsAList()
    {
        ModpackList list;
        // One blank pack goes in first, so the parsed packs start at index 1.
        list.append(Modpack{});
        QVERIFY(LegacyFTB::PackFetchTask::parseAndAddPacks(TestUtil::readData("legacy_ftb/modpacks.xml"), PackType::ThirdParty, list));
        QCOMPARE(list.size(), 4);  // appended after what was there; "Modpack" is no pack
        const Modpack& dw = list[1];
        QCOMPARE(dw.name, QStringLiteral("Direwolf20"));
        QCOMPARE(dw.oldVersions, (QStringList{"1.0.3", "1.0.2", "1.0.1"}));
        // Records that the attribute had empty parts; the list checked above is already free of
        // them.
        QVERIFY(dw.hadEmptyVersions);
        QVERIFY(!dw.broken);
        QCOMPARE(dw.description, QStringLiteral("Direwolf20's pack.<br>Play along."));
        QCOMPARE(dw.mods, QStringLiteral("Applied Energistics; Buildcraft; Thermal Expansion"));
        QCOMPARE(dw.dir, QStringLiteral("Direwolf20"));
        QCOMPARE(dw.url, QStringLiteral("Direwolf20.zip"));
        QCOMPARE(dw.logo, QStringLiteral("Direwolf20Logo.png"));
        QCOMPARE(dw.mcVersion, QStringLiteral("1.7.10"));
        QCOMPARE(dw.author, QStringLiteral("FTB Team"));
        // Equals the type passed to parseAndAddPacks() above.
        QCOMPARE(dw.type, PackType::ThirdParty);
        // No old version: the current one stands in.
        QCOMPARE(list[2].oldVersions, QStringList{"2.0"});
        QVERIFY(list[2].hadEmptyVersions);
        // Nested, without any version: kept, but broken.
        QCOMPARE(list[3].name, QStringLiteral("Nested"));
        QVERIFY(list[3].broken);
        QVERIFY(list[3].oldVersions.isEmpty());
    }

    // Empty parts are dropped and remembered in hadEmpty: "1.2;;1.1;" splits into 1.2, an empty
    // part, 1.1 and another empty part, which leaves two versions. If none is left, the current
    // version fills in. A pack is broken only when that is empty as well.
    void oldVersionsCleanUp_data()
    {
        QTest::addColumn<QString>("oldVersions");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("hadEmpty");
        QTest::addColumn<bool>("broken");
        QTest::newRow("clean") << "1.2;1.1"
                               << "1.3" << QStringList{"1.2", "1.1"} << false << false;
        QTest::newRow("empty parts") << "1.2;;1.1;"
                                     << "1.3" << QStringList{"1.2", "1.1"} << true << false;
        QTest::newRow("empty, current used") << ""
                                             << "2.0" << QStringList{"2.0"} << true << false;
        QTest::newRow("nothing at all") << ""
                                        << "" << QStringList{} << true << true;
    }
    void oldVersionsCleanUp()
    {
        QFETCH(QString, oldVersions);
        QFETCH(QString, version);
        QFETCH(QStringList, expected);
        QFETCH(bool, hadEmpty);
        QFETCH(bool, broken);
        // The values go into the XML without escaping, so new rows must not contain quotes,
        // ampersands or angle brackets.
        const QByteArray xml =
            "<list><modpack name=\"P\" oldVersions=\"" + oldVersions.toUtf8() + "\" version=\"" + version.toUtf8() + "\"/></list>";
        ModpackList list;
        QVERIFY(LegacyFTB::PackFetchTask::parseAndAddPacks(xml, PackType::Public, list));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].oldVersions, expected);
        QCOMPARE(list[0].hadEmptyVersions, hadEmpty);
        QCOMPARE(list[0].broken, broken);
    }

    void encodingsAndBrokenDocuments_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("wellFormed");
        QTest::addColumn<int>("packs");
        const QString text =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><l><modpack name=\"Caf\u00e9\" version=\"1\"/></l>");
        // Writes a byte order mark in front, so the data agrees with the UTF-16 named in its XML
        // declaration.
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        QTest::newRow("UTF-16 with BOM") << QByteArray(utf16(text)) << true << 1;
        // The single byte E9 is "é" in ISO-8859-1 but not valid UTF-8 at this place, so the name
        // comes out right only if the declared encoding is followed.
        QTest::newRow("Latin-1 declared")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><l><modpack name=\"Caf\xe9\" version=\"1\"/></l>") << true << 1;
        QTest::newRow("HTML error page") << QByteArray("<html><body><h1>404 Not Found</h1><hr><p>nginx</body></html>") << false << 0;
        QTest::newRow("empty") << QByteArray() << false << 0;
        // Pack A is complete before the cut, yet no pack is expected: a malformed document must
        // leave the list untouched.
        QTest::newRow("cut short after a pack") << QByteArray("<l><modpack name=\"A\" version=\"1\"/><modpack name=") << false << 0;
        QTest::newRow("no packs") << QByteArray("<l><other/></l>") << true << 0;
    }
    void encodingsAndBrokenDocuments()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, wellFormed);
        QFETCH(int, packs);
        ModpackList list;
        // Must be set up before the parser runs. Qt Test also fails the row if the announced
        // warning never comes, so this checks the message with its two trailing numbers, each of
        // which may be negative.
        if (!wellFormed)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to fetch modpack data: .+ -?\\d+:-?\\d+!$"));
        QCOMPARE(LegacyFTB::PackFetchTask::parseAndAddPacks(data, PackType::Private, list), wellFormed);
        QCOMPARE(list.size(), packs);
        // Every row that expects a pack uses this name, and a new one has to do the same.
        if (packs)
            QCOMPARE(list[0].name, QStringLiteral("Caf\u00e9"));
    }

    // What a tab's list view shows: the page sorts descending, so by name A to Z, by game version
    // newest first; "#code" finds a private pack by its whole code.
    void filterAndSort_data()
    {
        QTest::addColumn<int>("sorting");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("shown");
        // Versions compare by number, part by part: 1.20.1, 1.12.2, 1.7.10, 1.6.4. Compared as
        // text, 1.7.10 would come before 1.20.1.
        QTest::newRow("by game version") << int(LegacyFTB::FilterModel::ByGameVersion) << ""
                                         << QStringList{"pack 10", "Alpha", "pack 2", "beta"};
        // Numbers inside names count as numbers too, so "pack 2" comes before "pack 10".
        QTest::newRow("by name") << int(LegacyFTB::FilterModel::ByName) << "" << QStringList{"Alpha", "beta", "pack 2", "pack 10"};
        QTest::newRow("name part, any case") << int(LegacyFTB::FilterModel::ByName) << "PACK" << QStringList{"pack 2", "pack 10"};
        QTest::newRow("private code") << int(LegacyFTB::FilterModel::ByName) << "#secret" << QStringList{"beta"};
        QTest::newRow("private code, part only") << int(LegacyFTB::FilterModel::ByName) << "#secr" << QStringList{};
    }
    void filterAndSort()
    {
        QFETCH(int, sorting);
        QFETCH(QString, term);
        QFETCH(QStringList, shown);
        QStandardItemModel source;
        // This order matches none of the expected lists, so a filter that did not sort would be
        // noticed.
        const QList<std::pair<QString, QString>> packs{{"pack 2", "1.7.10"}, {"Alpha", "1.12.2"}, {"beta", "1.6.4"}, {"pack 10", "1.20.1"}};
        for (const auto& [name, game] : packs) {
            Modpack pack;
            pack.name = name;
            pack.mcVersion = game;
            pack.packCode = name == "beta" ? "secret" : QString();
            // The text is what the test reads back as the name, while the filter gets the whole
            // Modpack through Qt::UserRole. appendRow() hands the item over to the model, so it is
            // not deleted here.
            auto* item = new QStandardItem(name);
            item->setData(QVariant::fromValue(pack), Qt::UserRole);
            source.appendRow(item);
        }
        LegacyFTB::FilterModel filter;
        // Checks the default before the row's own sorting replaces it.
        QCOMPARE(filter.sorting(), LegacyFTB::FilterModel::ByGameVersion);
        QCOMPARE(filter.availableSortings().size(), 2);
        filter.setSourceModel(&source);
        filter.setSorting(LegacyFTB::FilterModel::Sorting(sorting));
        filter.setSearchTerm(term);
        filter.sort(0, Qt::DescendingOrder);
        QStringList names;
        for (int row = 0; row < filter.rowCount(); ++row)
            names.append(filter.index(row, 0).data().toString());
        QCOMPARE(names, shown);
    }

    void privateCodesAreKeptOwnerOnly()
    {
        QTemporaryDir dir;
        // The file does not exist yet, so the first load() warns and leaves the set empty. The
        // inner block ends the first manager's life before the file is examined; save() is not
        // called explicitly. Removing an unknown code must do no harm.
        const QString path = dir.filePath("private_packs.txt");
        {
            LegacyFTB::PrivatePackManager codes(path);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to read third party FTB pack codes from"));
            codes.load();
            QVERIFY(codes.packCodes().isEmpty());
            codes.add("alpha");
            codes.add("beta");
            codes.add("gamma");
            codes.remove("beta");
            codes.remove("never there");
        }
        // The mask keeps the read, write and execute bits of owner, user, group and others. Qt
        // reports the current user's rights next to the owner's, so both appear here, and any bit
        // for group or others would fail the comparison.
        QCOMPARE(QFile::permissions(path) & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        QByteArray written = TestUtil::readFile(path);
        // Newlines stand between codes and not after the last one. The order of the codes is left
        // open, since they are compared as a set.
        QVERIFY(!written.endsWith('\n'));
        LegacyFTB::PrivatePackManager again(path);
        again.load();
        QCOMPARE(again.packCodes(), (QSet<QString>{"alpha", "gamma"}));
    }

    void codesFileReadAsWritten()
    {
        QTemporaryDir dir;
        const QString path = TestUtil::writeFile(dir.filePath("private_packs.txt"), "one\n\ntwo\r\nthree");
        LegacyFTB::PrivatePackManager codes(path);
        codes.load();
        // Only "\n" separates codes: the blank line is skipped, but the "\r" stays part of
        // "two\r".
        QCOMPARE(codes.packCodes(), (QSet<QString>{"one", "two\r", "three"}));
        // Unchanged codes never rewrite the file.
        const QDateTime before = QFileInfo(path).lastModified();
        codes.save();
        // The blank line is not among the loaded codes, so a file written anew from them would
        // differ in its bytes.
        QCOMPARE(TestUtil::readFile(path), QByteArray("one\n\ntwo\r\nthree"));
        QCOMPARE(QFileInfo(path).lastModified(), before);
    }
};

QTEST_GUILESS_MAIN(LegacyFTBPackListTest)
#include "tst_LegacyFTBPackList.moc"
