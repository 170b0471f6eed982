/*
 * Opens an instance window on a temporary instance filled with long-named content and checks that
 * the name lists on its pages show those names uncut. makeInstance writes the files, cutOnPage
 * picks the lists of a page and waits for their rows, and cutNames compares the room a name has
 * with the room it needs. Faults are gathered as text and checked after the last page, so one run
 * reports them together. Further checks cover a copied world and a server list that has to be
 * scrolled.
 */
#include <QAbstractItemView>
#include <QAction>
#include <QHeaderView>
#include <QInputDialog>
#include <QListView>
#include <QScopeGuard>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <sstream>

#include "DialogAnswers.h"
#include "FileSystem.h"
#include "GZip.h"
#include "GameInstanceFolder.h"
#include "ServersModel.h"
#include "ShellTestServices.h"
#include "TestArchive.h"
#include "TestImage.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "instancewindow/InstanceWindow.h"
#include "nbt/io/stream_writer.h"
#include "nbt/nbt_tags.h"
#include "pages/BasePage.h"
#include "pages/PageContainer.h"
#include "pages/PageModel.h"
#include "pages/instance/WorldListPage.h"
#include "profile/PackProfile.h"

namespace {

const QByteArray modernGame =
    R"({"formatVersion": 1, "uid": "net.minecraft", "name": "Minecraft", "version": "1.20.1", "type": "release",
        "releaseTime": "2023-06-12T13:25:51+00:00", "mainClass": "net.minecraft.client.main.Main"})";
// The trait is what makes this game list texture packs, so its test row expects that page where
// the modern game expects resource packs.
const QByteArray legacyGame =
    R"({"formatVersion": 1, "uid": "net.minecraft", "name": "Minecraft", "version": "1.5.2", "type": "release",
        "releaseTime": "2013-04-25T15:45:00+00:00", "mainClass": "net.minecraft.client.Minecraft",
        "+traits": ["texturepacks"]})";

const QByteArray packMeta = R"({"pack": {"pack_format": 15, "description": "A pack"}})";

// Names as long as players give them.
const QStringList longNames{QStringLiteral("Alpha Meadow Survival World"), QStringLiteral("Beta Northern Lights Build"),
                            QStringLiteral("Gamma Deep Ocean Monument Run")};

// A level.dat of a world of that name.
QByteArray levelDatNamed(const QString& name)
{
    // Only the name differs from world to world. The values sit in a "Data" compound inside an
    // unnamed root, and the written bytes are gzipped, which is the layout of a level.dat.
    nbt::tag_compound data;
    data.put("LevelName", nbt::tag_string(name.toStdString()));
    data.put("LastPlayed", nbt::tag_long(1700000000000));
    data.put("GameType", nbt::tag_int(0));
    nbt::tag_compound root;
    root.put("Data", std::move(data));
    std::ostringstream out;
    nbt::io::write_tag("", root, out);
    QByteArray compressed;
    GZip::zip(QByteArray::fromStdString(out.str()), compressed);
    return compressed;
}

// The first column of a tree that is titled "Name", or -1.
int nameColumn(const QTreeView* tree)
{
    // The title is compared with the English word, so the tests need an untranslated header. With
    // another title the result is -1, cutOnPage passes the tree over, and the page is missing from
    // the list of seen ones.
    const QAbstractItemModel* model = tree->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() == QLatin1String("Name"))
            return column;
    }
    return -1;
}

}  // namespace

// Every list page of an instance with a name, at the size the instance window opens at: the names
// of the rows read whole, as the view draws them.
class ListPageNamesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after the directory it works in, so it is also destroyed before it; cleanup() keeps
    // the same order.
    std::unique_ptr<ShellTestServices> m_services;

    // An instance whose every content folder holds a few items of long names.
    std::shared_ptr<MinecraftInstance> makeInstance(const QByteArray& game)
    {
        // The patch and the component list have to be on disk before the instance is opened and
        // loaded from them.
        GameInstanceFolder folder(QDir(m_dir->path()).filePath(QStringLiteral("instances/inst")));
        folder.writePatch(QStringLiteral("net.minecraft"), game);
        folder.writeComponents("[{\"uid\": \"net.minecraft\", \"important\": true}]");
        std::shared_ptr<MinecraftInstance> instance = folder.open(m_services->settings());
        // The data pack folder is a setting of the instance. The relative path names the same
        // "datapacks" folder that the loop below fills under the game root.
        instance->settings()->set(QStringLiteral("GlobalDataPacksEnabled"), true);
        instance->settings()->set(QStringLiteral("GlobalDataPacksPath"), QStringLiteral("datapacks"));
        GameInstanceFolder::load(*instance);
        const QDir root(instance->gameRoot());
        QList<Server> servers;
        for (const QString& name : longNames) {
            FS::write(root.filePath(QStringLiteral("saves/%1/level.dat").arg(name)), levelDatNamed(name));
            const QByteArray pack = TestArchive::bytes(QStringLiteral("zip"), {TestArchive::file(QStringLiteral("pack.mcmeta"), packMeta)});
            // The four folders are filled for either game; which of them gets looked at depends on
            // the pages the window displays.
            for (const char* folderName : {"resourcepacks", "texturepacks", "shaderpacks", "datapacks"})
                FS::write(root.filePath(QStringLiteral("%1/%2.zip").arg(QLatin1String(folderName), name)), pack);
            FS::write(root.filePath(QStringLiteral("mods/%1.jar").arg(name)),
                      TestArchive::bytes(QStringLiteral("zip"), {TestArchive::file(QStringLiteral("a.txt"), "a")}));
            FS::write(root.filePath(QStringLiteral("screenshots/%1.png").arg(name)), TestImage::png(64, 36, Qt::green));
            Server server;
            server.name = name;
            server.address = QStringLiteral("127.0.0.1:9");
            servers.append(server);
        }
        // Servers share one file, unlike the other content, so it is written once after the loop
        // has collected them.
        FS::write(root.filePath(QStringLiteral("servers.dat")), ServersModel::encode(servers));
        return instance;
    }

    // What of the view's rows does not read whole: one line per cut name.
    static QStringList cutNames(QAbstractItemView* view)
    {
        // The view must be a QTreeView or a QListView, since the second half uses the list pointer
        // unchecked; cutOnPage lets no other kind through.
        QStringList cut;
        QAbstractItemModel* model = view->model();
        // Rows are counted below the view's root index, as a view may show just one branch of its
        // model.
        const QModelIndex root = view->rootIndex();
        if (auto* tree = qobject_cast<QTreeView*>(view)) {
            const int column = nameColumn(tree);
            if (column < 0)
                return {};
            // The size hint covers the cell but not the indentation a tree draws in front of it.
            // That applies to the column shown first, hence the visual index: columns can be
            // moved. With a hint of 180 and an indentation of 20, a column of 190 is reported as
            // "190 of 200".
            const int indent = tree->rootIsDecorated() && tree->header()->visualIndex(column) == 0 ? tree->indentation() : 0;
            for (int row = 0; row < model->rowCount(root); ++row) {
                const QModelIndex index = model->index(row, column, root);
                const int needed = view->sizeHintForIndex(index).width() + indent;
                if (tree->columnWidth(column) < needed)
                    cut.append(QStringLiteral("%1: %2 of %3").arg(index.data().toString()).arg(tree->columnWidth(column)).arg(needed));
            }
            // Room the columns leave is the names' too, as a stretched column would take it.
            const int used = tree->header()->length();
            // Columns adding up to 650 in a viewport of 700 give "50 px of 700 left empty".
            // Columns wider than the viewport are no fault here, since the view can scroll
            // sideways.
            if (used < tree->viewport()->width())
                cut.append(QStringLiteral("%1 px of %2 left empty").arg(tree->viewport()->width() - used).arg(tree->viewport()->width()));
            return cut;
        }
        // A grid of pictures: the name under each, on as many lines as the view wraps it to.
        auto* list = qobject_cast<QListView*>(view);
        // Qt's common style keeps this same distance between an item's edge and its text, so the
        // measured width is the one the text is drawn in.
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex index = model->index(row, 0, root);
            const QString text = index.data().toString();
            // A valid grid size fixes the cell for the whole list; without one the item's own
            // rectangle counts.
            const QSize item = list->gridSize().isValid() ? list->gridSize() : view->visualRect(index).size();
            const int width = item.width() - 2 * margin;
            // The height of 10000 leaves the width as the one limit on wrapping. A single word
            // wider than the item cannot be broken by TextWordWrap, so it comes back as a needed
            // width above the room.
            const QSize needed = list->wordWrap()
                                     ? view->fontMetrics().boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text).size()
                                     : QSize(view->fontMetrics().horizontalAdvance(text), view->fontMetrics().height());
            // The name gets what the icon and two margins leave. An item of 150x120 with a 64 px
            // icon and a margin of 3 has 144x50 for text, so three lines of 17 px, 51 in total,
            // are cut.
            const QSize room(width, item.height() - view->iconSize().height() - 2 * margin);
            if (needed.width() > room.width() || needed.height() > room.height())
                cut.append(QStringLiteral("%1: %2x%3 of %4x%5")
                               .arg(text)
                               .arg(room.width())
                               .arg(room.height())
                               .arg(needed.width())
                               .arg(needed.height()));
        }
        return cut;
    }

private Q_SLOTS:
    // QTest runs this before each test function and each data row, so no run sees the worlds or
    // servers another one left behind.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        // The loopback address keeps requests built on this URL on the local machine.
        m_services->set(QStringLiteral("MetaURLOverride"), QStringLiteral("http://127.0.0.1:9/"));
    }
    void cleanup()
    {
        m_services.reset();
        m_dir.reset();
    }

    // What of the shown page's name lists does not read whole; the ids of the pages looked at
    // go to seen. A filled page's lists are awaited until they hold the long names.
    static QStringList cutOnPage(BasePage* page, QStringList& seen, bool filled)
    {
        // QTest does not run this as a test, although it stands among the slots, because it takes
        // parameters and returns a value.
        QStringList faults;
        auto* widget = dynamic_cast<QWidget*>(page);
        for (QAbstractItemView* view : widget->findChildren<QAbstractItemView*>()) {
            if (!view->isVisible() || !view->model())
                continue;
            auto* tree = qobject_cast<QTreeView*>(view);
            // Headers are item views as well and findChildren returns them too. They drop out
            // here, being neither tree nor list, as do trees without a "Name" column.
            if (tree ? nameColumn(tree) < 0 : qobject_cast<QListView*>(view) == nullptr)
                continue;
            // The pages given the long names show them all; any other list is judged as it is.
            const int rows = filled ? int(longNames.size()) : 1;
            // A list that stays short of its rows is passed over without a fault and without an
            // entry in seen, which the caller then notices for the pages it requires. Pages not
            // marked as filled are judged at once if they have at least one row.
            if (!QTest::qWaitFor([view, rows] { return view->model()->rowCount(view->rootIndex()) >= rows; }, filled ? 5000 : 0))
                continue;
            // Column widths may be adjusted by events that the new rows have queued, so these run
            // before anything is measured.
            QCoreApplication::processEvents();
            seen.append(page->id());
            for (const QString& cut : cutNames(view))
                faults.append(page->id() + QStringLiteral(" - ") + cut);
        }
        return faults;
    }

    void namesReadWhole_data()
    {
        QTest::addColumn<QByteArray>("game");
        QTest::addColumn<QSize>("size");         // invalid: as the window opens
        QTest::addColumn<QStringList>("lists");  // the pages that must have been looked at
        const QStringList modern{"mods", "resourcepacks", "datapacks", "shaderpacks", "worlds", "servers", "screenshots"};
        QTest::newRow("modern game, as opened") << modernGame << QSize() << modern;
        QTest::newRow("modern game, 841x600") << modernGame << QSize(841, 600) << modern;
        QTest::newRow("modern game, 1600x900") << modernGame << QSize(1600, 900) << modern;
        // Pages not named here are still judged when they show rows; the list just says which ones
        // may not be missing.
        QTest::newRow("legacy game, as opened") << legacyGame << QSize() << QStringList{"texturepacks", "worlds"};
    }
    void namesReadWhole()
    {
        QFETCH(QByteArray, game);
        QFETCH(QSize, size);
        QFETCH(QStringList, lists);
        auto instance = makeInstance(game);
        auto* window = new InstanceWindow(instance);
        // A failing QVERIFY returns from the function at once; the guard closes the window on
        // those paths too.
        const auto closeWindow = qScopeGuard([window] { window->close(); });
        QVERIFY(QTest::qWaitForWindowExposed(window));
        if (size.isValid())
            window->resize(size);
        auto* container = window->findChild<PageContainer*>();
        QVERIFY(container);
        // The window reads the component list again as it opens; the pack pages listed follow
        // the game's traits once that ends.
        QTRY_VERIFY(!instance->packProfile()->currentUpdateTask());
        QStringList seen;
        QStringList faults;
        for (BasePage* page : container->pageModel()->pages()) {
            if (!page->shouldDisplay() || !window->selectPage(page->id()))
                continue;
            QTRY_VERIFY2(dynamic_cast<QWidget*>(page)->isVisible(), qPrintable(page->id()));
            faults += cutOnPage(page, seen, lists.contains(page->id()));
        }
        // Without this check, a page whose list was hidden or stayed empty would pass simply by
        // having no faults.
        for (const QString& id : lists)
            QVERIFY2(seen.contains(id), qPrintable(seen.join(QLatin1Char(' '))));
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QString::number(window->size().width()) + QStringLiteral("px wide:\n") + faults.join(QLatin1Char('\n'))));

        // A copy of a world, named after it, reads apart from the original.
        QVERIFY(window->selectPage(QStringLiteral("worlds")));
        auto* worlds = window->findChild<WorldListPage*>();
        auto* tree = worlds->findChild<QTreeView*>(QStringLiteral("worldTreeView"));
        // Searches column 0 from the first row and stops at the first exact match, so the result
        // holds one index or none.
        const QModelIndexList original =
            tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, longNames.first(), 1, Qt::MatchExactly);
        QCOMPARE(original.size(), 1);
        tree->setCurrentIndex(original.first());
        const QString copyName = longNames.first() + QStringLiteral(" Copy");
        DialogAnswers answers;
        // Queued before the action is triggered, so that the answer is ready when the name dialog
        // opens.
        answers.queue([copyName](QDialog* dialog) {
            qobject_cast<QInputDialog*>(dialog)->setTextValue(copyName);
            return int(QDialog::Accepted);
        });
        worlds->findChild<QAction*>(QStringLiteral("actionCopy"))->trigger();
        QCOMPARE(answers.seen().size(), 1);
        // The copy may turn up in the model some time after the dialog is accepted, so the row is
        // polled for.
        QTRY_VERIFY(!tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, copyName, 1, Qt::MatchExactly).isEmpty());
        QCoreApplication::processEvents();
        // The copy's name has 32 characters against 29 for the longest original, so a column sized
        // for the first three worlds may be too narrow for it.
        const QStringList cut = cutNames(tree);
        // Saved ahead of the check, so the picture exists when the check fails as well.
        UiShots::save(window, QStringLiteral("InstanceWindow-worlds-long-names"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // A list longer than the view: the names of rows that come into view read whole too.
    void namesScrolledIntoViewReadWhole()
    {
        auto instance = makeInstance(modernGame);
        QList<Server> servers;
        for (int i = 0; i < 80; ++i) {
            Server server;
            // Rows 0 to 78 are named S00 to S78. The last row alone is long, so the widest name is
            // the one furthest from the rows shown first.
            server.name = i < 79 ? QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'))
                                 : QStringLiteral("Omega Northern Lights Creative Build Server For Old Friends");
            server.address = QStringLiteral("127.0.0.1:9");
            servers.append(server);
        }
        // Replaces the three servers makeInstance wrote, and does so before the window opens and
        // reads the file.
        FS::write(QDir(instance->gameRoot()).filePath(QStringLiteral("servers.dat")), ServersModel::encode(servers));
        auto* window = new InstanceWindow(instance);
        const auto closeWindow = qScopeGuard([window] { window->close(); });
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->selectPage(QStringLiteral("servers")));
        auto* tree = window->findChild<QTreeView*>(QStringLiteral("serversView"));
        QVERIFY(tree);
        QTRY_COMPARE(tree->model()->rowCount(), 80);
        const QModelIndex last = tree->model()->index(79, 0);
        QCoreApplication::processEvents();
        // Makes sure the long name starts out of view. If the window had room for the 80 rows,
        // scrolling would change nothing and the check below would not test it.
        QVERIFY(!tree->viewport()->rect().intersects(tree->visualRect(last)));
        tree->scrollToBottom();
        QCoreApplication::processEvents();
        QVERIFY(tree->viewport()->rect().intersects(tree->visualRect(last)));
        // Goes through the 80 rows, not just the visible ones, so the column has to fit the long
        // name and still leave no empty room.
        const QStringList cut = cutNames(tree);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(ListPageNamesTest)
#include "tst_ListPageNames.moc"
