/*
 * Checks how QuickPlayBar turns the servers.dat of a game root into chips, tool tips and click
 * signals. A test builds the file's bytes with serversFile or reads a real sample, writeRoot puts
 * them in a named root, and setGameRoot hands that path to the bar. The bar loads later, from the
 * event loop, so tests read the result through chips(), which runs the pending events first. Slots
 * ending in _data fill rows for the slot of the same name. The temporary folder is renewed for
 * each run, so tests and rows can reuse a root name such as "game".
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <sstream>

#include "FileSystem.h"
#include "ShownText.h"
#include "ShownToolTip.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "home/QuickPlayBar.h"
#include "nbt/io/stream_writer.h"
#include "nbt/nbt_tags.h"

using Entry = QMap<QString, QString>;
using Entries = QList<Entry>;

// "servers.dat" bytes: a root compound (named as given) with a "servers" list of the entries.
static QByteArray serversFile(const Entries& entries, const std::string& rootName = std::string())
{
    nbt::tag_compound root;
    // The element type is set before any entry is added, so it does not depend on there being a
    // first one.
    nbt::tag_list list(nbt::tag_type::Compound);
    for (const Entry& entry : entries) {
        nbt::tag_compound server;
        // Each pair becomes a string tag. A key missing from the entry gives no tag at all, while
        // an empty value gives a tag holding an empty string; the rows in files_data use both
        // cases.
        for (auto it = entry.cbegin(); it != entry.cend(); ++it)
            server.put(it.key().toStdString(), it.value().toStdString());
        list.push_back(std::move(server));
    }
    root.put("servers", std::move(list));
    std::ostringstream out;
    nbt::io::write_tag(rootName, root, out);
    const std::string bytes = out.str();
    // The length is passed because NBT holds zero bytes, which would end a plain C string early.
    // The bytes are copied, so the result outlives the local string.
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// Counts from 1, so numbered(2) gives "Server 1" at s1.example.org and "Server 2" at
// s2.example.org. List indexes still start at 0: entry [1] is "Server 2".
static Entries numbered(int count)
{
    Entries entries;
    for (int i = 1; i <= count; ++i)
        entries.append({{QStringLiteral("name"), QStringLiteral("Server %1").arg(i)},
                        {QStringLiteral("ip"), QStringLiteral("s%1.example.org").arg(i)}});
    return entries;
}

static QString pngBase64()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before it is saved.
    image.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to take it from.
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

class HomeQuickPlayTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Makes the folder in every case but writes servers.dat only for non-null bytes, so a default
    // QByteArray() stands for a root without the file. Writing the same name again within one test
    // replaces the contents.
    QString writeRoot(const QString& name, const QByteArray& bytes)
    {
        const QString root = m_dir->filePath(name);
        QDir().mkpath(root);
        if (!bytes.isNull())
            FS::write(QDir(root).filePath(QStringLiteral("servers.dat")), bytes);
        return root;
    }

    // The chips on show, after the deferred reload ran and the old chips are gone.
    static QList<QToolButton*> chips(QuickPlayBar& bar)
    {
        QCoreApplication::processEvents();
        // processEvents() does not by itself deliver the deletions queued by deleteLater(), so
        // they are sent here. Otherwise chips of the previous root could still be found as
        // children. The search ignores visibility: chips hidden for lack of room are returned too.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return bar.findChildren<QToolButton*>(QStringLiteral("quickPlayChip"));
    }

    static QStringList texts(const QList<QToolButton*>& buttons)
    {
        QStringList out;
        for (QToolButton* button : buttons)
            out.append(button->text());
        return out;
    }

    // Asks isHidden() and not isVisible(), since most tests never show the bar and a child of an
    // unshown window is never visible. The label must exist whether or not there are chips, as the
    // pointer is used unchecked.
    static bool emptyShown(QuickPlayBar& bar) { return !bar.findChild<QLabel*>(QStringLiteral("quickPlayEmpty"))->isHidden(); }

private Q_SLOTS:
    // QTest calls init and cleanup around every data row as well as every test, so no servers.dat
    // is left over from the row before. Resetting the pointer removes the folder from disk.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() { m_dir.reset(); }

    void files_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        const QByteArray real = TestUtil::readData(QStringLiteral("nbt/servers.dat"));
        QTest::newRow("the real file") << real << QStringList{"Minecraft Server"};
        QTest::newRow("truncated") << real.left(real.size() / 2) << QStringList{};
        // The hex bytes go in front of the real file, whose own bytes stay uncompressed.
        QTest::newRow("gzip") << QByteArray::fromHex("1f8b0800000000000003") + real << QStringList{};
        QTest::newRow("not nbt") << QByteArray("this is not a server list") << QStringList{};
        // The entries are good and only the root's name differs from the other built files, yet no
        // chip is expected.
        QTest::newRow("named root") << serversFile(numbered(2), "root") << QStringList{};
        // A null array makes writeRoot skip the file, so the root exists but is empty.
        QTest::newRow("missing file") << QByteArray() << QStringList{};
        QTest::newRow("seven servers, first five")
            << serversFile(numbered(7)) << QStringList{"Server 1", "Server 2", "Server 3", "Server 4", "Server 5"};
        Entries gap = numbered(7);
        // Index 1 is "Server 2". Skipped entries do not count towards the five: of seven servers,
        // 1, 3, 4, 5 and 6 are shown.
        gap[1][QStringLiteral("ip")] = QString();
        QTest::newRow("empty address skipped") << serversFile(gap)
                                               << QStringList{"Server 1", "Server 3", "Server 4", "Server 5", "Server 6"};
        QTest::newRow("no name shows address") << serversFile({{{QStringLiteral("ip"), QStringLiteral("play.example.org:25570")}}})
                                               << QStringList{"play.example.org:25570"};
        // The longest name kept whole has 22 characters. One of 23 is cut to its first 21 plus the
        // ellipsis, which makes 22 again.
        QTest::newRow("22 and 23 characters")
            << serversFile({{{QStringLiteral("name"), QString(22, QLatin1Char('a'))}, {QStringLiteral("ip"), QStringLiteral("a")}},
                            {{QStringLiteral("name"), QString(23, QLatin1Char('b'))}, {QStringLiteral("ip"), QStringLiteral("b")}}})
            << QStringList{QString(22, QLatin1Char('a')), QString(21, QLatin1Char('b')) + QStringLiteral("…")};
    }

    void files()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        QuickPlayBar bar;
        bar.setGameRoot(writeRoot(QStringLiteral("game"), bytes));
        QCOMPARE(texts(chips(bar)), expected);
        // The empty label and the chips exclude each other: the label shows exactly when no chip
        // is expected, whether the file is missing, unreadable or refused.
        QCOMPARE(emptyShown(bar), expected.isEmpty());
    }

    void chipsCarryAddressAndIcon()
    {
        const Entries entries = {
            {{QStringLiteral("name"), QStringLiteral("With icon")},
             {QStringLiteral("ip"), QStringLiteral("icon.example.org")},
             {QStringLiteral("icon"), pngBase64()}},
            {{QStringLiteral("name"), QStringLiteral("Bad icon")},
             {QStringLiteral("ip"), QStringLiteral("bad.example.org:25566")},
             {QStringLiteral("icon"), QStringLiteral("bm90IGFuIGltYWdl")}},
        };
        QuickPlayBar bar;
        QCOMPARE(bar.objectName(), QStringLiteral("quickPlayBar"));
        QCOMPARE(bar.height(), 56);
        bar.setGameRoot(writeRoot(QStringLiteral("game"), serversFile(entries)));
        const QList<QToolButton*> shown = chips(bar);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QCOMPARE(shown.at(0)->iconSize(), QSize(20, 20));
        // An icon that gives no picture costs only the icon: the server keeps its chip, with text
        // alone.
        QCOMPARE(shown.at(1)->toolButtonStyle(), Qt::ToolButtonTextOnly);
        QCOMPARE(shown.at(1)->toolTip(), QStringLiteral("bad.example.org:25566"));

        // The spy must exist before the click, as it records only signals sent after it was made.
        QSignalSpy clicked(&bar, &QuickPlayBar::serverClicked);
        QTest::mouseClick(shown.at(1), Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
        // The first index picks the signal, the second its argument. The address arrives with its
        // port, just as the file has it.
        QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("bad.example.org:25566"));
        bar.resize(640, 56);
        UiShots::save(&bar, QStringLiteral("home-quick-play"));
    }

    // A pack's servers.dat chooses the address: its tip shows it as written, and a click joins it.
    void addressShowsInTheTipAsWritten()
    {
        const QString address = QStringLiteral("<img src=\"/etc/hostname\"><b>play.example.org</b>");
        QuickPlayBar bar;
        bar.setGameRoot(writeRoot(QStringLiteral("game"),
                                  serversFile({{{QStringLiteral("name"), QStringLiteral("Pack")}, {QStringLiteral("ip"), address}}})));
        const QList<QToolButton*> shown = chips(bar);
        QCOMPARE(shown.size(), 1);
        // Qt shows a tool tip as rich text when it looks like markup, so the stored tip may differ
        // from the address. The comparison therefore goes through shownToolTip.
        QCOMPARE(shownToolTip(shown.at(0)->toolTip()), address);
        QSignalSpy clicked(&bar, &QuickPlayBar::serverClicked);
        QTest::mouseClick(shown.at(0), Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).toString(), address);
    }

    // A server's name, which may come with a pack, reads as written on its chip and takes no
    // shortcut key: Alt and a letter of it launch nothing.
    // A name too long for a chip is shortened there and whole in its tip, above the address.
    void shortenedNameIsWholeInTheTip()
    {
        // With its tags the name has 41 characters, well past the 22 a chip shows, and the markup
        // must come through to the tip unchanged.
        const QString name = QStringLiteral("<b>A server</b> whose name goes on and on");
        QuickPlayBar bar;
        bar.setGameRoot(writeRoot(QStringLiteral("game"), serversFile({{{QStringLiteral("name"), name},
                                                                        {QStringLiteral("ip"), QStringLiteral("mc.example.org")}}})));
        const QList<QToolButton*> shown = chips(bar);
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.at(0)->text().endsWith(QStringLiteral("\u2026")));
        QCOMPARE(shownToolTip(shown.at(0)->toolTip()), name + QStringLiteral("\nmc.example.org"));
    }

    // In button text Qt reads a single & as the mark of a shortcut key and shows && as one &. Each
    // row gives a name, the text the chip must show, and the key that Alt would trigger if the &
    // were taken as a mark.
    void namesWithAmpersandsShowAsWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("key");
        QTest::newRow("letter after it") << "R&D Server"
                                         << "R&D Server" << int(Qt::Key_D);
        QTest::newRow("between words") << "Tom & Jerry"
                                       << "Tom & Jerry" << int(Qt::Key_Space);
        QTest::newRow("doubled") << "Fish&&Chips"
                                 << "Fish&&Chips" << int(Qt::Key_C);
        QTest::newRow("first") << "&Survival"
                               << "&Survival" << int(Qt::Key_S);
        // The name has 23 characters and the & is the 21st, the last one kept, so it stands right
        // before the ellipsis.
        QTest::newRow("last kept") << "Twenty-one character&s!"
                                   << "Twenty-one character&\u2026" << int(Qt::Key_S);
        // Here the & is the 19th of 25 characters. The cut after 21 keeps "&Go", so shortening
        // must count the characters of the name as written, not any added to protect the &.
        QTest::newRow("before the cut") << "Twenty characters &Go now"
                                        << "Twenty characters &Go\u2026" << int(Qt::Key_G);
    }
    void namesWithAmpersandsShowAsWritten()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(int, key);
        QuickPlayBar bar;
        bar.setGameRoot(writeRoot(QStringLiteral("game"), serversFile({{{QStringLiteral("name"), name},
                                                                        {QStringLiteral("ip"), QStringLiteral("mc.example.org")}}})));
        bar.show();
        bar.activateWindow();
        // Shortcuts work only in the active window. Without this wait, the key press could do
        // nothing and the click count of 0 would prove nothing.
        QVERIFY(QTest::qWaitForWindowActive(&bar));
        const QList<QToolButton*> shownChips = chips(bar);
        QCOMPARE(shownChips.size(), 1);
        QToolButton* chip = shownChips.first();
        QSignalSpy clicked(&bar, &QuickPlayBar::serverClicked);
        QTest::keyClick(&bar, Qt::Key(key), Qt::AltModifier);
        // A shortcut presses a button as if clicked and lets go of it a moment later.
        QTest::qWait(300);
        QCOMPARE(clicked.size(), 0);
        QCOMPARE(ShownText::onButton(chip->text()), shown);
        // Covers every key, not just the one pressed: the chip's text defines no shortcut at all.
        QCOMPARE(QKeySequence::mnemonic(chip->text()), QKeySequence());
        // A shortened name is whole in the tip, as written.
        const QString address = QStringLiteral("mc.example.org");
        // When the chip shows the full name, the tip is the address alone. For "Twenty-one
        // character&s!" it is the name, a line break, then the address.
        QCOMPARE(shownToolTip(chip->toolTip()), shown == name ? address : name + QLatin1Char('\n') + address);
    }

    void emptyRootShowsNothing()
    {
        QuickPlayBar bar;
        bar.setGameRoot(writeRoot(QStringLiteral("game"), serversFile(numbered(2))));
        // Chips must be there first, so that the empty root is seen to remove them.
        QCOMPARE(chips(bar).size(), 2);
        bar.setGameRoot(QString());
        QCOMPARE(chips(bar).size(), 0);
        QVERIFY(emptyShown(bar));
    }

    void unchangedFileIsReadOnce()
    {
        const QString a = writeRoot(QStringLiteral("a"), serversFile(numbered(1)));
        const QString b = writeRoot(QStringLiteral("b"), serversFile(numbered(2)));
        QuickPlayBar bar;
        bar.setGameRoot(a);
        QCOMPARE(texts(chips(bar)), QStringList{"Server 1"});
        bar.setGameRoot(b);
        QCOMPARE(chips(bar).size(), 2);

        // New contents under the old time: a second read would show them.
        const QString file = QDir(a).filePath(QStringLiteral("servers.dat"));
        // Taken before the write, which would change it, and put back afterwards.
        const QDateTime modified = QFileInfo(file).lastModified();
        FS::write(file, serversFile(numbered(3)));
        {
            // setFileTime needs an open file. The inner block closes it before the bar looks at
            // the file again.
            QFile touch(file);
            QVERIFY(touch.open(QIODevice::ReadWrite));
            QVERIFY(touch.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        bar.setGameRoot(a);
        // The contents kept for root a survive the switch to b, and the modification time alone
        // decides whether they still hold: the file now has three servers and another size, yet
        // one chip is expected.
        QCOMPARE(texts(chips(bar)), QStringList{"Server 1"});

        // A changed time is a changed file.
        {
            QFile touch(file);
            QVERIFY(touch.open(QIODevice::ReadWrite));
            // Ten whole seconds, so the change also shows on file systems that store times
            // coarsely.
            QVERIFY(touch.setFileTime(modified.addSecs(10), QFileDevice::FileModificationTime));
        }
        // The bar is already on a, so going to b first makes the next call a real change of root.
        bar.setGameRoot(b);
        bar.setGameRoot(a);
        QCOMPARE(chips(bar).size(), 3);
    }

    void rootChangesInOnePassReloadOnceForTheLast()
    {
        const QString first = writeRoot(QStringLiteral("first"), serversFile(numbered(1)));
        const QString second = writeRoot(QStringLiteral("second"), serversFile(numbered(2)));
        const QString third = writeRoot(QStringLiteral("third"), serversFile(numbered(3)));
        QuickPlayBar bar;
        bar.setGameRoot(first);
        bar.setGameRoot(second);
        bar.setGameRoot(third);
        // Searches directly, as chips() would run the event loop. No chip yet means setGameRoot
        // itself loads nothing.
        QCOMPARE(bar.findChildren<QToolButton*>(QStringLiteral("quickPlayChip")).size(), 0);
        // The roots hold one, two and three servers, so the count tells which of them was loaded.
        QCOMPARE(chips(bar).size(), 3);
        QCOMPARE(bar.gameRoot(), third);
    }

    void chipsThatDoNotFitAreLeftOut_data()
    {
        QTest::addColumn<int>("nameLength");
        QTest::newRow("ordinary names") << 9;
        QTest::newRow("the longest names") << 40;
    }

    // Five chips never widen the bar: it asks for no more than its caption, and at any width
    // shows the first chips that fit whole, in order, and none after the first left out.
    void chipsThatDoNotFitAreLeftOut()
    {
        QFETCH(int, nameLength);
        Entries entries = numbered(5);
        // All five names are equal and wide. The row with 40 letters goes past the 22-character
        // limit, so its chips carry the longest text a chip can have.
        for (Entry& entry : entries)
            entry[QStringLiteral("name")] = QString(nameLength, QLatin1Char('W'));
        QuickPlayBar bar;
        bar.setGameRoot(writeRoot(QStringLiteral("game"), serversFile(entries)));
        const QList<QToolButton*> shown = chips(bar);
        QCOMPARE(shown.size(), 5);
        const int caption = bar.findChild<QLabel*>(QStringLiteral("quickPlayCaption"))->minimumSizeHint().width();
        QVERIFY2(bar.minimumSizeHint().width() <= caption + 60, qPrintable(QString::number(bar.minimumSizeHint().width())));
        int allFit = 0;
        // Runs from the narrowest width the bar accepts to the one it asks for.
        for (int width : {bar.minimumSizeHint().width(), 400, 700, 1000, bar.sizeHint().width()}) {
            bar.resize(width, bar.height());
            bar.show();
            QCoreApplication::processEvents();
            int visible = 0;
            for (QToolButton* chip : shown) {
                if (chip->isHidden())
                    continue;
                // Catches a gap. If chips 0 and 1 are visible, 2 is hidden and 3 is visible, the
                // count is 2 while the index is 3.
                QCOMPARE(visible, int(shown.indexOf(chip)));
                ++visible;
                // A chip's position is relative to its parent, so it is mapped into the bar before
                // the two areas are compared.
                const QRect place(chip->mapTo(&bar, QPoint(0, 0)), chip->size());
                QVERIFY2(bar.rect().contains(place), qPrintable(QStringLiteral("%1 at width %2").arg(chip->text()).arg(width)));
                QVERIFY(chip->width() >= chip->sizeHint().width());
            }
            // Overwritten on each pass, so after the loop it holds the count for the last width,
            // the bar's own size hint, where all five must fit.
            allFit = visible;
        }
        QCOMPARE(allFit, 5);
    }
};

// Creates the application and runs the private slots in turn. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(HomeQuickPlayTest)
#include "tst_HomeQuickPlay.moc"
