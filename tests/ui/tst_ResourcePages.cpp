/*
 * Drives the instance pages for mods, packs and data packs through their real widgets, on folders,
 * archives and settings built in a temporary directory. A typical test builds an instance, puts
 * archives into its folder, waits for rescan() to fill the folder model, opens a page on that
 * model and selects rows by their shown names. Answers to dialogs are queued in DialogAnswers
 * before an action is triggered, because a modal dialog holds up the call that opened it. The
 * checks then read the dialogs seen, the files on disk, the settings and the model. init() and
 * cleanup() rebuild the shared folder and services around each data row, so a row starts from a
 * new directory.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "DialogAnswers.h"
#include "FakeModPlatforms.h"
#include "FileSystem.h"
#include "GameInstanceFolder.h"
#include "Json.h"
#include "MinecraftInstanceInfo.h"
#include "ScopedCurrentFolder.h"
#include "ScopedEnvironmentVariable.h"
#include "ShellTestServices.h"
#include "ShownText.h"
#include "TestArchive.h"
#include "TestHttpServer.h"
#include "TestIconCache.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "content/DataPackFolderModel.h"
#include "content/ModFolderModel.h"
#include "content/ResourcePackFolderModel.h"
#include "content/ShaderPackFolderModel.h"
#include "content/TexturePackFolderModel.h"
#include "content/modplatform/Packwiz.h"
#include "dialogs/MessageBoxUserPrompt.h"
#include "pages/BasePageContainer.h"
#include "pages/instance/CoreModFolderPage.h"
#include "pages/instance/DataPackPage.h"
#include "pages/instance/GlobalDataPackPage.h"
#include "pages/instance/ModFolderPage.h"
#include "pages/instance/NilModFolderPage.h"
#include "pages/instance/ResourcePackPage.h"
#include "pages/instance/ShaderPackPage.h"
#include "pages/instance/TexturePackPage.h"
#include "resourcedownload/ResourceDownloadDialog.h"
#include "settings/SettingsObject.h"
#include "widgets/InfoFrame.h"
#include "widgets/ModListView.h"
#include "widgets/Toast.h"

namespace {

// The default game of makeInstance(). packPagesFollowTheTraits() replaces the exact text "type":
// "release" in a copy of it to add a trait, so the spacing of that pair matters as well as its
// value.
const QByteArray modernGame =
    R"({"formatVersion": 1, "uid": "net.minecraft", "name": "Minecraft", "version": "1.20.1", "type": "release",
        "releaseTime": "2023-06-12T13:25:51+00:00", "mainClass": "net.minecraft.client.main.Main"})";
const QByteArray legacyGame =
    R"({"formatVersion": 1, "uid": "net.minecraft", "name": "Minecraft", "version": "1.5.2", "type": "release",
        "releaseTime": "2013-04-25T15:45:00+00:00", "mainClass": "net.minecraft.client.Minecraft"})";
// The offset makes this 13:08:56 UTC. coreModsOnlyForOldForge() uses it as the edge case on the
// later side: Forge on this game no longer gets the core mods page.
const QByteArray cutoffGame =
    R"({"formatVersion": 1, "uid": "net.minecraft", "name": "Minecraft", "version": "1.6.1", "type": "release",
        "releaseTime": "2013-06-25T15:08:56+02:00", "mainClass": "net.minecraft.client.main.Main"})";
const QByteArray lithiumGame =
    R"({"formatVersion": 1, "uid": "net.minecraft", "name": "Minecraft", "version": "1.19.2", "type": "release",
        "releaseTime": "2022-08-05T11:57:05+00:00", "mainClass": "net.minecraft.client.main.Main"})";
// makeInstance() reads the uid out of a loader patch and uses it both to name the patch and to
// list the component, so the two cannot disagree.
const QByteArray forge = R"({"formatVersion": 1, "uid": "net.minecraftforge", "name": "Forge", "version": "7.8.1.738"})";
const QByteArray fabric = R"({"formatVersion": 1, "uid": "net.fabricmc.fabric-loader", "name": "Fabric Loader", "version": "0.15.0"})";

// A Fabric mod jar with its id, the mods it requires and an optional homepage.
// Records the texts of the cells a view draws.
struct PaintedTexts : QStyledItemDelegate {
    // Mutable because paint() is const in the base class, yet has to record.
    mutable QStringList texts;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The text is read at the moment of drawing, so a test can tell a cell drawn with old data
        // from one drawn after the change.
        texts.append(index.data().toString());
        QStyledItemDelegate::paint(painter, option, index);
    }
};

// Counts the paints of a widget.
struct PaintCount : QObject {
    int count = 0;
    // Item views draw on their viewport, so the tests pass view.viewport() and not the view. The
    // filter goes away with this object, which lets a counter be created in the middle of a test
    // to count from there on.
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // False passes the event on, so the widget still draws; the counter observes without
        // holding a paint back.
        return false;
    }
};

// A shown list of the rows "row0", "row1" and so on, unsorted; the delegate must outlive it.
struct ShownList {
    // Declared before the view, so it is destroyed after it and the view does not outlive the
    // model it shows.
    QStandardItemModel model;
    ModListView view;
    explicit ShownList(int rows, QAbstractItemDelegate* delegate = nullptr)
    {
        for (int row = 0; row < rows; ++row)
            model.appendRow(new QStandardItem(QStringLiteral("row%1").arg(row)));
        // Without sorting, a shown row has the same number as its model row. The tests depend on
        // that when they hand indexAt(...).row() straight to model.item().
        view.setSortingEnabled(false);
        if (delegate)
            view.setItemDelegate(delegate);
        view.setModel(&model);
        view.resize(400, 300);
        view.show();
    }
    // Once its first drawing is done.
    bool settled()
    {
        // False when the window is not exposed within the default timeout; the callers stop the
        // test then.
        if (!QTest::qWaitForWindowExposed(&view))
            return false;
        // Runs the event loop a little longer, so paints that follow the exposure are over before
        // a test installs its PaintCount.
        QTest::qWait(20);
        return true;
    }
};

// Writes an archive holding just a fabric.mod.json. The shown name is the id in upper case: id
// "beta" in beta.jar is listed as "BETA", so tests select by "BETA" and look for "beta.jar" on
// disk.
bool makeJar(const QString& path, const QString& id, const QStringList& requires_ = {}, const QString& homepage = {})
{
    // Each jar depends on the game; the ids in requires_ are added with "*", any version. These
    // entries form the chain that removingALibraryMindsItsDependents() walks.
    QJsonObject depends{{"minecraft", "1.20.1"}};
    for (const QString& dependency : requires_)
        depends.insert(dependency, "*");
    QJsonObject json{{"schemaVersion", 1}, {"id", id}, {"version", "1.0"}, {"name", id.toUpper()}, {"depends", depends}};
    // Left out altogether when no homepage is given, so the mod has none instead of an empty one.
    if (!homepage.isEmpty())
        json.insert("contact", QJsonObject{{"homepage", homepage}});
    // Makes the mods folder on the first jar, so a test that uses this helper need not create it.
    FS::ensureFilePathExists(path);
    return TestArchive::write(path, "zip", {TestArchive::file("fabric.mod.json", QJsonDocument(json).toJson())});
}

// Records the links the program opens instead of starting a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // URL handlers belong to the whole process, not to one page. The file and javascript schemes
    // are caught as well, so a link that ought to be refused shows up in opened and fails the
    // comparison instead of reaching the desktop.
    UrlCatcher()
    {
        // The handler is called by its name through the meta-object system, so open() has to stay
        // a slot with this spelling and a QUrl argument.
        for (const char* scheme : {"https", "http", "javascript", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~UrlCatcher() override
    {
        // The list must match the one in the constructor: a scheme left registered would still
        // point at this destroyed object when a later test opens a link.
        for (const char* scheme : {"https", "http", "javascript", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

// A container that shows one page and counts its refreshes.
class OnePageContainer : public BasePageContainer {
public:
    // Ignores the requested id and reports whether a page has been set at all.
    bool selectPage(const QString&) override { return selected; }
    BasePage* selectedPage() const override { return selected; }
    void refreshContainer() override { ++refreshes; }
    bool requestClose() override { return false; }
    // Not owned. While it is null the container reports no selected page, which is how
    // globalDataPacksFollowTheSettings() begins before it marks its page as selected.
    BasePage* selected = nullptr;
    int refreshes = 0;
};

// A Fabric mod jar of that id and version as bytes: each version's digests are its own.
QByteArray jarBytes(const QString& id, const QString& version)
{
    const QJsonObject json{{"schemaVersion", 1}, {"id", id}, {"version", version}, {"name", id.toUpper()}};
    return TestArchive::bytes("zip", {TestArchive::file("fabric.mod.json", QJsonDocument(json).toJson())});
}

// The platform record of an installed file.
void writeRecord(const QString& modsFolder,
                 const QString& file,
                 const QString& slug,
                 ModPlatform::ResourceProvider provider,
                 const QVariant& projectId,
                 const QVariant& fileId,
                 const QString& hash = QString())
{
    // The slug doubles as the record's name and as the stem of its file: slug "beta" ends up in
    // .index/beta.pw.toml, the path metadataRemovalTakesTheModsAskedAbout() looks for. A model
    // reads the record at its next scan, so a rescan() follows the call.
    Packwiz::V1::Mod record;
    record.slug = slug;
    record.name = slug;
    record.filename = file;
    record.provider = provider;
    record.projectId = projectId;
    record.fileId = fileId;
    record.hashFormat = QStringLiteral("sha512");
    // Empty unless the caller passes one. successfulUpdateClearsThePendingCount() gives the digest
    // of the very bytes it writes to disk, so that record and file agree.
    record.hash = hash;
    record.loaders = ModPlatform::ModLoaderType::Fabric;
    record.mode = provider == ModPlatform::ResourceProvider::Flame ? QStringLiteral("metadata:curseforge") : QStringLiteral("url");
    Packwiz::V1::updateModIndex(QDir(modsFolder + "/.index"), record);
}

// Returns the first recorded object whose key has the given value, or an empty object when none
// matches or the file does not parse.
QJsonObject recordedObject(const QString& file, const QString& id, const QString& key = QStringLiteral("id"))
{
    const QJsonDocument document = QJsonDocument::fromJson(TestUtil::readData(QStringLiteral("modupdates/") + file));
    // A file may hold an array or a single object. Wrapping the single one lets both run through
    // the same loop.
    const QJsonArray all = document.isArray() ? document.array() : QJsonArray{document.object()};
    for (const QJsonValue& value : all)
        if (value.toObject().value(key).toString() == id)
            return value.toObject();
    return {};
}

// What the platform dialogs learn of a game instance, as the application answers it.
struct InstalledInstanceInfo {
    // The installed pointer leads into this object. The destructor body runs before the member
    // info is destroyed, so the pointer is taken back while it is still valid. Tests declare this
    // ahead of the instance and the page for the same reason.
    InstalledInstanceInfo() { GameInstanceInfo::install(&info); }
    ~InstalledInstanceInfo() { GameInstanceInfo::install(nullptr); }
    MinecraftInstanceInfo info;
};

// Finds an action by its object name anywhere below the page; null when there is none of that
// name.
template <class Page>
QAction* action(Page* page, const char* name)
{
    // The template keyword is required because page has a dependent type; without it the < would
    // be parsed as a comparison.
    return page->template findChild<QAction*>(QString::fromLatin1(name));
}

}  // namespace

// Qt Test runs the private slots as tests, pairs a slot with the one of the same name plus _data,
// and calls init() and cleanup() around each row. Helpers therefore stand outside the slots
// section; moved into it, those without parameters would run as tests of their own.
class ResourcePagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Built on the path of m_dir, so it has to be made after the folder and released before it.
    std::unique_ptr<ShellTestServices> m_services;
    std::unique_ptr<TestIconCache> m_icons;
    // Removed files go to a trash inside the test's folder.
    std::unique_ptr<ScopedEnvironmentVariable> m_dataHome;

    // Writes the component patches and list of an instance, then opens and loads it. An empty
    // loader gives an instance without a mod loader. The folder is the same at each call, so two
    // instances within one test would share their files.
    std::shared_ptr<MinecraftInstance> makeInstance(const QByteArray& game = modernGame, const QByteArray& loader = fabric)
    {
        GameInstanceFolder folder(QDir(m_dir->path()).filePath(QStringLiteral("instances/inst")));
        folder.writePatch(QStringLiteral("net.minecraft"), game);
        // Built up as text and closed at the end. With Fabric it becomes [{"uid": "net.minecraft",
        // "important": true}, {"uid": "net.fabricmc.fabric-loader"}]; with an empty loader only
        // the first entry remains.
        QByteArray components = "[{\"uid\": \"net.minecraft\", \"important\": true}";
        if (!loader.isEmpty()) {
            const QString uid = Json::requireObject(QJsonDocument::fromJson(loader)).value("uid").toString();
            folder.writePatch(uid, loader);
            components += ", {\"uid\": \"" + uid.toUtf8() + "\"}";
        }
        folder.writeComponents(components + "]");
        std::shared_ptr<MinecraftInstance> instance = folder.open(m_services->settings());
        GameInstanceFolder::load(*instance);
        return instance;
    }

    // Every address the platform dialogs and the game version list reach, on the test's server.
    void useServer(const TestHttpServer& server)
    {
        // The callers start the server before they call this and create the instance after it, so
        // the addresses are in place before anything of the instance or its pages could ask for
        // them.
        m_services->modrinthBase = server.url(QStringLiteral("/v2"), QStringLiteral("localhost")).toString();
        m_services->flameBase = server.url(QStringLiteral("/v1")).toString();
        m_services->set(QStringLiteral("MetaURLOverride"), server.url(QStringLiteral("/meta/")).toString());
    }

    // Spelled out here instead of asked from an instance, so it must agree with the
    // "instances/inst" folder of makeInstance().
    QString modsFolder() const { return QDir(m_dir->path()).filePath(QStringLiteral("instances/inst/minecraft/mods")); }

    // Reads the folder again and waits for both stages: the scan that finds the files, then the
    // parse tasks that read a name out of each. Returning after the first stage would leave rows
    // that do not yet have their parsed names. False when either stage takes longer than five
    // seconds.
    static bool rescan(ResourceFolderModel* model)
    {
        // The spy exists before update() begins. wait() reports a signal that arrives while it
        // runs the event loop, so this relies on the scan finishing later and not inside update()
        // itself.
        QSignalSpy finished(model, &ResourceFolderModel::updateFinished);
        model->update();
        if (!finished.wait(5000))
            return false;
        QDeadlineTimer deadline(5000);
        while (model->hasPendingParseTasks() && !deadline.hasExpired())
            QTest::qWait(5);
        // Delivers what the last parse has posted, so the model and its views are up to date when
        // the caller looks at them.
        QCoreApplication::processEvents();
        return !model->hasPendingParseTasks();
    }

    // Selects the view rows whose name column reads one of the names.
    static void selectByName(ExternalResourcesPage* page, const QStringList& names)
    {
        // Each column is compared, so the position of the name column does not matter. The match
        // is exact and case-sensitive: "BETA" selects, "beta" does not.
        auto* tree = page->findChild<ModListView*>(QStringLiteral("treeView"));
        // The old selection goes first, so the names replace it instead of adding to it, and an
        // empty list simply clears it.
        tree->clearSelection();
        QAbstractItemModel* model = tree->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                if (names.contains(model->index(row, column).data().toString())) {
                    // The indexes come from the tree's own model, the one with filter and order
                    // applied, so a filtered row cannot be selected. This changes the selection
                    // but not the current row; a test that needs a current row sets it separately.
                    tree->selectionModel()->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
                    break;
                }
            }
        }
    }

    // Names of files and folders in code point order, so "alpha.jar.disabled" comes before
    // "beta.jar" in the expected lists.
    QStringList filesOnDisk() const
    {
        // Without QDir::Hidden, dot names stay out on Unix, among them the .index folder with the
        // platform records. The expected lists can thus name just the mods.
        QStringList names = QDir(modsFolder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("data-home"))));
        // Set before the services exist, so whatever they look up from it lands in the test's
        // folder and not in that of the person running the tests.
        m_dataHome = std::make_unique<ScopedEnvironmentVariable>("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("data-home")));
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        m_icons = std::make_unique<TestIconCache>();
    }
    // Takes the members down in the reverse order of init(): the services were given the folder's
    // path and the variable points into it, so the folder is removed last. Pages and instances are
    // locals of the test and have gone by now.
    void cleanup()
    {
        m_icons.reset();
        m_services.reset();
        m_dataHome.reset();
        m_dir.reset();
    }

    void listViewStretchesTheTitledColumn_data()
    {
        QTest::addColumn<QString>("firstTitle");
        QTest::addColumn<int>("stretched");
        QTest::newRow("titled first column") << "Name" << 0;
        QTest::newRow("untitled check-box column") << QString() << 1;
    }
    // The stretch falls to the first column with a title: section 0 when it reads "Name", section
    // 1 when the first title is empty. The remaining sections stay adjustable by the user.
    void listViewStretchesTheTitledColumn()
    {
        QFETCH(QString, firstTitle);
        QFETCH(int, stretched);
        QStandardItemModel model(2, 4);
        // The titles are set before setModel(), so they are there when the view decides which
        // column to stretch.
        model.setHorizontalHeaderLabels({firstTitle, "B", "C", "D"});
        ModListView view;
        view.setModel(&model);
        for (int section = 0; section < 4; ++section)
            QCOMPARE(view.header()->sectionResizeMode(section), section == stretched ? QHeaderView::Stretch : QHeaderView::Interactive);
        QVERIFY(!view.header()->stretchLastSection());

        // A list shorter than the number of columns changes the leading sections and leaves the
        // others as they were. With one mode given, section 0 fits its contents, while section 1
        // is still stretched in the untitled case and still interactive in the titled one.
        view.setResizeModes({QHeaderView::ResizeToContents});
        QCOMPARE(view.header()->sectionResizeMode(0), QHeaderView::ResizeToContents);
        QCOMPARE(view.header()->sectionResizeMode(stretched == 0 ? 1 : 1),
                 stretched == 1 ? QHeaderView::Stretch : QHeaderView::Interactive);
        // An empty list resets nothing: section 0 keeps the mode it was given just before.
        view.setResizeModes({});
        QCOMPARE(view.header()->sectionResizeMode(0), QHeaderView::ResizeToContents);

        // Files can be dropped on the list, but rows cannot be dragged out of it.
        QCOMPARE(view.dragDropMode(), QAbstractItemView::DropOnly);
        QVERIFY(view.viewport()->acceptDrops());
        QCOMPARE(view.selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(view.selectionMode(), QAbstractItemView::ExtendedSelection);
    }

    void listViewRepaintsTheColumnsRightOfAResizedOne_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    // Widening a column moves the ones after it, so that area needs new drawing. In a
    // right-to-left view the following columns lie to the left, which is why both directions are
    // tested.
    void listViewRepaintsTheColumnsRightOfAResizedOne()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QStandardItemModel model(3, 4);
        model.setHorizontalHeaderLabels({"A", "B", "C", "D"});
        ModListView view;
        view.setLayoutDirection(direction);
        view.setModel(&model);
        // Column "A" has a title and was stretched by setModel(). Making it interactive leaves no
        // stretched column that could shrink to absorb the wider section 1, so the total width
        // really grows.
        view.setResizeModes({QHeaderView::Interactive});
        view.resize(600, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::qWait(50);
        // All columns fit at first, so a scroll range above 0 later can come from nowhere but the
        // resize.
        QCOMPARE(view.horizontalScrollBar()->maximum(), 0);

        // Adds up the regions of several paint events, since one change may be drawn in pieces. No
        // Q_OBJECT is needed: eventFilter() is a plain virtual function.
        struct PaintRegion : QObject {
            QRegion painted;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    painted += static_cast<QPaintEvent*>(event)->region();
                return false;
            }
        } paints;
        // Installed after the waits above, so the first drawing of the window does not count
        // towards the region.
        view.viewport()->installEventFilter(&paints);
        // Wider than the viewport: the columns from the resized one on are drawn again and the
        // scroll bar reaches the new width.
        view.header()->resizeSection(1, 600);
        // The scroll range and the repaint may follow through the event loop, so both are polled
        // instead of read once.
        QTRY_VERIFY(view.horizontalScrollBar()->maximum() > 0);
        QTRY_VERIFY(!paints.painted.isEmpty());
        const QRect viewport = view.viewport()->rect();
        // In a viewport 580 wide with column 0 taking 100, left to right gives x = 100 and an area
        // of 480 up to the right edge. Right to left, column 0 covers 480 to 580 and the 600 wide
        // column 1 starts at x = -120, so the area runs from 0 to -120 + 600 = 480.
        const int x = view.columnViewportPosition(1);
        const QRect right = direction == Qt::LeftToRight ? QRect(x, 0, viewport.width() - x, viewport.height())
                                                         : QRect(0, 0, x + view.columnWidth(1), viewport.height());
        QVERIFY(paints.painted.contains(right.intersected(viewport)));
    }

    // Loading, the rows wait for the interval, then are drawn once, as they are by then: with
    // their data and their heights.
    void listViewHoldsPaintsWhileLoading()
    {
        PaintedTexts painted;
        ShownList list(5, &painted);
        QStandardItemModel& model = list.model;
        ModListView& view = list.view;
        QVERIFY(list.settled());
        // At least one drawing has to be over, or a paint still due from showing the window would
        // be counted as a break of the hold.
        QTRY_VERIFY(!painted.texts.isEmpty());
        PaintCount paints(view.viewport());

        QElapsedTimer held;
        held.start();
        view.setLoading(true);
        QVERIFY(view.paintsHeld());
        model.item(0)->setText(QStringLiteral("changed"));
        // A new height besides a new text: the final paint has to lay the rows out again, not
        // merely redraw the cells in their old places.
        model.item(0)->setSizeHint(QSize(50, 60));
        // Half the interval leaves room for the check to run before the held paint falls due.
        QTest::qWait(ModListView::LoadingPaintIntervalMs / 2);
        // A machine too busy to come back within the interval has drawn them by then.
        if (held.elapsed() < ModListView::LoadingPaintIntervalMs)
            QCOMPARE(paints.count, 0);

        // Cleared just before the hold ends, so the list holds what the releasing paint draws and
        // nothing from before.
        painted.texts.clear();
        view.setLoading(false);
        QVERIFY(!view.paintsHeld());
        // The counter has been running since before the hold, so a total of 1 covers both claims:
        // nothing was drawn during the hold and one paint followed it.
        QTRY_COMPARE(paints.count, 1);
        // The polling above stops as soon as the count reaches 1. This wait gives a second paint
        // the chance to appear and fail the next check.
        QTest::qWait(30);
        QCOMPARE(paints.count, 1);
        QVERIFY(painted.texts.contains("changed"));
        QVERIFY2(!painted.texts.contains("row0"), qPrintable(painted.texts.join(',')));
        // Row 0 has the height of its new size hint, and row 1 begins where it ends: 0 + 60 = 60.
        QCOMPARE(view.visualRect(model.index(0, 0)).height(), 60);
        QCOMPARE(view.visualRect(model.index(1, 0)).top(), 60);
    }

    // Changes that go on draw the rows once per interval at the most, and not never.
    void listViewDrawsAtIntervalsWhileLoadingGoesOn()
    {
        ShownList list(5);
        QStandardItemModel& model = list.model;
        ModListView& view = list.view;
        QVERIFY(list.settled());
        PaintCount paints(view.viewport());
        view.setLoading(true);
        QElapsedTimer elapsed;
        elapsed.start();
        // Changes a row about every 5 ms for a bit over three intervals, going round the five
        // visible rows, so there is a reason to draw at each moment. qWait() runs the event loop,
        // without which no held paint could be released.
        for (int step = 0; elapsed.elapsed() < 3 * ModListView::LoadingPaintIntervalMs + 50; ++step) {
            model.item(step % 5)->setText(QString::number(step));
            QTest::qWait(5);
        }
        // Measured again, because the last wait may run past the limit of the loop and the allowed
        // number of paints grows with the time really spent.
        const qint64 ms = elapsed.elapsed();
        view.setLoading(false);
        QVERIFY2(paints.count >= 1, "never drawn while loading");
        // Whole intervals that have passed, plus one for a paint at the edge. If the interval were
        // 100 ms and the loop ended at 352 ms, at most 352 / 100 + 1 = 4 paints would be allowed.
        QVERIFY2(paints.count <= ms / ModListView::LoadingPaintIntervalMs + 1, qPrintable(QString::number(paints.count)));
    }

    // The user moves or uses the list: it is drawn as it goes for the rest of the loading.
    void listViewDrawsLiveOnceUsed_data()
    {
        QTest::addColumn<QString>("use");
        QTest::newRow("key") << "key";
        QTest::newRow("click") << "click";
        QTest::newRow("wheel") << "wheel";
        QTest::newRow("scroll bar") << "scroll bar";
    }
    void listViewDrawsLiveOnceUsed()
    {
        QFETCH(QString, use);
        // Far more rows than fit into 300 pixels, so the wheel and the scroll bar have somewhere
        // to go.
        ShownList list(200);
        QStandardItemModel& model = list.model;
        ModListView& view = list.view;
        QVERIFY(list.settled());
        view.setLoading(true);
        QVERIFY(view.paintsHeld());
        if (use == "key") {
            QTest::keyClick(&view, Qt::Key_Down);
        } else if (use == "click") {
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        } else if (use == "wheel") {
            // Qt Test's key and click helpers are used for the other cases; the wheel event is
            // built by hand and sent to the viewport, with the position in both local and global
            // coordinates. The angle of -120 is one notch downwards.
            const QPointF at(20, 20);
            QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(view.viewport(), &wheel);
        } else {
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
        }
        // The hold has ended by the time the input call returns, before the event loop runs again.
        QVERIFY(!view.paintsHeld());
        // Waits for the paint the input itself causes, lets remaining events through and then
        // resets the count. What is counted afterwards belongs to the text change below.
        PaintCount paints(view.viewport());
        QTRY_VERIFY(paints.count > 0);
        QCoreApplication::processEvents();
        paints.count = 0;
        // The input may have scrolled the list, so the changed row is looked up at the top of the
        // viewport. A change to a row out of sight would need no paint and prove nothing.
        model.item(view.indexAt(QPoint(5, 5)).row())->setText(QStringLiteral("changed"));
        QVERIFY(!view.paintsHeld());
        QTRY_VERIFY(paints.count > 0);
        QVERIFY(!view.paintsHeld());
        // Using the list ends the holding back, not the loading: that state stays until
        // setLoading(false).
        QVERIFY(view.loading());
        view.setLoading(false);
    }

    void colorCodes_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("html");
        // The section sign that introduces a code; the character after it selects the colour or
        // style. Each expected string is written with this variable, so the sign appears as text
        // only where it should survive.
        const QString s = QString(QChar(0x00A7));
        QTest::newRow("empty") << QString() << "<html></html>";
        // The codes nest: "c" opens the red span, "l" opens bold inside it, and "r" closes both in
        // reverse order, </b> before </span>. The "!" after the reset is outside of them.
        QTest::newRow("colour, bold, reset") << s + "c" + s + "lHot" + s + "r!"
                                             << "<html><span style=\"color: #FF5555;\"><b>Hot</b></span>!</html>";
        QTest::newRow("unknown code stays") << s + "kx"
                                            << "<html>" + s + "kx</html>";
        QTest::newRow("upper case is no code") << s + "Ax"
                                               << "<html>" + s + "Ax</html>";
        // No character follows the sign, so there is no code to read and the sign is kept as text.
        QTest::newRow("sign at the end") << "x" + s << "<html>x" + s + "</html>";
        // The style carries on across the line break, and a tag still open at the end of the text
        // is closed there without a reset code.
        QTest::newRow("line feeds") << s + "oa\nb"
                                    << "<html><i>a<br>b</i></html>";
    }
    void colorCodes()
    {
        QFETCH(QString, input);
        QFETCH(QString, html);
        QCOMPARE(InfoFrame::renderColorCodes(input), html);
    }

    void infoFrameCutsLongTexts()
    {
        InfoFrame frame;
        // A picture alone does not make the frame appear; the first text does.
        frame.setImage(QPixmap(8, 8));
        QVERIFY(frame.isHidden());
        auto* description = frame.findChild<QLabel*>(QStringLiteral("descriptionLabel"));
        // 289 characters fit and are shown as they are, without any wrapping markup.
        frame.setDescription(QString(289, QLatin1Char('a')));
        QVERIFY(!frame.isHidden());
        QCOMPARE(description->text(), QString(289, QLatin1Char('a')));
        frame.setDescription(QString(400, QLatin1Char('b')));
        QVERIFY(description->text().contains(QStringLiteral("#mod_desc")));
        // Of the 400 letters, no unbroken run of 291 may remain. The exact cut is checked on the
        // licence below.
        QVERIFY(!description->text().contains(QString(291, QLatin1Char('b'))));

        auto* license = frame.findChild<QLabel*>(QStringLiteral("licenseLabel"));
        // One character over the limit: 291 letters are cut to 287, and with the three dots of the
        // link that makes 290 visible characters.
        frame.setLicense(QString(291, QLatin1Char('l')));
        QCOMPARE(license->text(), "<html><body>" + QString(287, QLatin1Char('l')) + "<a href=\"#mod_desc\">...</a></body></html>");
        frame.clear();
        QVERIFY(frame.isHidden());

        // Links in a short text open only when they are web addresses.
        UrlCatcher catcher;
        frame.setDescription(QStringLiteral("<a href=\"file:///etc/passwd\">x</a> <a href=\"https://example.org/\">y</a>"));
        // Emitted directly instead of clicked, since the decision about the address is made where
        // the signal arrives. Both links are followed, yet the catcher may hold just the web one.
        Q_EMIT description->linkActivated(QStringLiteral("file:///etc/passwd"));
        Q_EMIT description->linkActivated(QStringLiteral("https://example.org/"));
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl("https://example.org/")});
    }

    void basePageNotesAndEnablingRules()
    {
        auto instance = makeInstance();
        QVERIFY(makeJar(modsFolder() + "/alpha.jar", "alpha", {}, "https://example.org/alpha"));
        QVERIFY(makeJar(modsFolder() + "/beta.jar", "beta"));
        QVERIFY(makeJar(modsFolder() + "/gamma.jar", "gamma", {}, "javascript:alert(1)"));
        ModFolderModel* model = instance->loaderModList().get();
        QVERIFY(rescan(model));

        ModFolderPage page(instance.get(), model);
        QStringList notes;
        // Each call is kept as id and text joined. The text brings its own leading blank, so the
        // id "mods" gives "mods (3 installed)".
        page.headerInfoCallback = [&notes](const QString& id, const QString& info) { notes.append(id + info); };
        // The callback was set after the page was built, so another update is started to get a
        // count reported through it.
        model->update();
        // value() returns an empty string for index -1, so this can be polled while no note has
        // arrived yet; last() on an empty list would stop the program in a debug build.
        QTRY_COMPARE(notes.value(notes.size() - 1), QStringLiteral("mods (3 installed)"));

        QAction* remove = action(&page, "actionRemoveItem");
        QAction* homepage = action(&page, "actionViewHomepage");
        QAction* change = action(&page, "actionChangeVersion");
        QVERIFY(!remove->isEnabled());
        // Downloads and version changes go through the platform download dialogs.
        for (const char* name : {"actionDownloadItem", "actionChangeVersion"})
            QVERIFY2(action(&page, name)->isVisible(), name);
        QVERIFY(action(&page, "actionUpdateItem")->isVisible());
        QVERIFY(action(&page, "actionResetItemMetadata")->isVisible());
        QVERIFY(action(&page, "actionExportMetadata")->isVisible());

        // This mod has neither a homepage nor a platform record, so removal is offered while the
        // homepage and version actions are not.
        selectByName(&page, {"BETA"});
        QVERIFY(remove->isEnabled());
        QVERIFY(!homepage->isEnabled());
        QVERIFY(!change->isEnabled());
        QCOMPARE(notes.last(), QStringLiteral("mods (3 installed, 1 selected)"));

        // One mod with a homepage among the selected is enough to enable the action; BETA simply
        // contributes no link.
        selectByName(&page, {"ALPHA", "BETA"});
        QVERIFY(homepage->isEnabled());
        QCOMPARE(notes.last(), QStringLiteral("mods (3 installed, 2 selected)"));

        UrlCatcher catcher;
        homepage->trigger();
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl("https://example.org/alpha")});

        // A homepage that is no web address is neither opened nor linked.
        selectByName(&page, {"GAMMA"});
        // Whether the action is disabled or refuses the address itself, the catcher must still
        // hold nothing but the link opened before.
        homepage->trigger();
        QCOMPARE(catcher.opened.size(), 1);
        // The details heading needs a current row, which selectByName() does not set.
        auto* tree = page.findChild<ModListView*>(QStringLiteral("treeView"));
        for (int row = 0; row < tree->model()->rowCount(); ++row) {
            if (tree->model()->index(row, ModFolderModel::NameColumn).data().toString() == "GAMMA")
                tree->setCurrentIndex(tree->model()->index(row, 0));
        }
        // The name is still shown for such a mod. Just the address is missing, so the heading must
        // contain the one and not the other.
        const QString heading = page.findChild<QLabel*>(QStringLiteral("nameLabel"))->text();
        QVERIFY2(heading.contains("GAMMA") && !heading.contains("javascript"), qPrintable(heading));

        page.resize(900, 400);
        UiShots::save(&page, QStringLiteral("ModFolderPage"));
    }

    void removalQuestions_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("firstText");
        // Removing nothing or a single file asks no question. A folder or several rows bring
        // "Confirm Removal", a running game brings "Confirm Delete", and where both apply they
        // come one after the other in that order.
        QTest::newRow("nothing") << QStringList() << false << QStringList() << QString();
        QTest::newRow("one file") << QStringList{"BETA"} << false << QStringList() << QString();
        QTest::newRow("one folder") << QStringList{"folder"} << false << QStringList{"Confirm Removal"}
                                    << "You are about to remove the folder \"folder\".\nThis may be permanent and it will be gone from the "
                                       "parent folder.\n\nAre you sure?";
        QTest::newRow("two rows") << QStringList{"BETA", "GAMMA"} << false << QStringList{"Confirm Removal"}
                                  << "You are about to remove 2 items.\nThis may be permanent and they will be gone from the "
                                     "folder.\n\nAre you sure?";
        QTest::newRow("one file while running") << QStringList{"BETA"} << true << QStringList{"Confirm Delete"}
                                                << "If you remove mods while the game is running it may crash your game.\nAre you "
                                                   "sure you want to do this?";
        QTest::newRow("two rows while running") << QStringList{"BETA", "GAMMA"} << true << QStringList{"Confirm Removal", "Confirm Delete"}
                                                << "You are about to remove 2 items.\nThis may be permanent and they will be gone from "
                                                   "the folder.\n\nAre you sure?";
    }
    void removalQuestions()
    {
        QFETCH(QStringList, selected);
        QFETCH(bool, running);
        QFETCH(QStringList, titles);
        QFETCH(QString, firstText);
        auto instance = makeInstance();
        for (const char* id : {"beta", "gamma"})
            QVERIFY(makeJar(modsFolder() + "/" + id + ".jar", id));
        // A folder that is no mod jar: it is listed under its own name, not in upper case like the
        // jars.
        QVERIFY(QDir().mkpath(modsFolder() + "/folder"));
        ModFolderModel* model = instance->loaderModList().get();
        QVERIFY(rescan(model));
        ModFolderPage page(instance.get(), model);
        // Set after the page exists, so the page has to learn of the running game later than its
        // construction.
        instance->setRunning(running);
        selectByName(&page, selected);

        {
            // Every question answered No: nothing goes.
            DialogAnswers answers;
            const QStringList before = filesOnDisk();
            auto* tree = page.findChild<ModListView*>(QStringLiteral("treeView"));
            QTest::keyClick(tree, Qt::Key_Delete);
            QStringList seen;
            for (const auto& box : answers.seen())
                seen.append(box.title);
            // A refused first question ends the removal, so the second one is not reached: of
            // "Confirm Removal" and "Confirm Delete" just the first is seen.
            QCOMPARE(seen, titles.mid(0, 1));
            // Where no question is expected, the key press removes a selected file at once. The
            // "one file" row has already lost beta.jar here, so the comparison with the earlier
            // list applies only to rows that asked.
            if (!titles.isEmpty()) {
                QCOMPARE(answers.seen().first().text, firstText);
                QCOMPARE(filesOnDisk(), before);
            }
        }
        {
            // Yes to every question removes exactly the selection.
            DialogAnswers answers;
            // One answer for each expected question; a removal that asks twice needs two.
            for (int i = 0; i < titles.size(); ++i)
                answers.queueButton(QMessageBox::Yes);
            // Read from the disk again because the block above may have removed a file.
            // removeAll() on a name that has already gone changes nothing.
            QStringList expected = filesOnDisk();
            // Turns shown names back into file names: "BETA" becomes "beta.jar", while "folder" is
            // the same in both.
            for (const QString& name : selected)
                expected.removeAll(name == "folder" ? name : name.toLower() + ".jar");
            // trigger() does nothing on a disabled action. Enabling it by force makes the row
            // without a selection reach the removal code, which must then find nothing to do.
            action(&page, "actionRemoveItem")->setEnabled(true);
            action(&page, "actionRemoveItem")->trigger();
            QStringList seen;
            for (const auto& box : answers.seen())
                seen.append(box.title);
            QCOMPARE(seen, titles);
            QCOMPARE(filesOnDisk(), expected);
        }
        instance->setRunning(false);
    }

    // The update of the selected resources asks first while the game runs; what happens to the
    // list meanwhile does not point the check at others, nor widen it to all of them. Every page
    // whose update takes the selection is judged.
    void updateChecksWhatWasChosenBeforeTheQuestion_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("meanwhile");
        // Four kinds with three events each give twelve rows.
        for (const char* kind : {"mods", "resourcepacks", "shaderpacks", "texturepacks"}) {
            QTest::addRow("%s, another selected", kind) << QString::fromLatin1(kind) << "select";
            QTest::addRow("%s, selection cleared", kind) << QString::fromLatin1(kind) << "clear";
            QTest::addRow("%s, the chosen one removed", kind) << QString::fromLatin1(kind) << "remove";
        }
    }
    void updateChecksWhatWasChosenBeforeTheQuestion()
    {
        QFETCH(QString, kind);
        QFETCH(QString, meanwhile);
        auto instance = makeInstance();
        // The kind is also the name of the folder below the game root, which is why the data
        // column uses these spellings.
        const QString folder = QDir(instance->gameRoot()).filePath(kind);
        ResourceFolderModel* model = nullptr;
        std::unique_ptr<ExternalResourcesPage> page;
        if (kind == QLatin1String("mods")) {
            for (const char* id : {"beta", "gamma"})
                QVERIFY(makeJar(folder + "/" + id + ".jar", id));
            model = instance->loaderModList().get();
            page = std::make_unique<ModFolderPage>(instance.get(), instance->loaderModList().get());
        } else {
            QVERIFY(QDir().mkpath(folder));
            // Plain archives without pack data are enough for the lists; the contents do not
            // matter for the question which of them gets checked.
            for (const char* id : {"beta", "gamma"})
                QVERIFY(TestArchive::write(folder + "/" + id + ".zip", "zip", {TestArchive::file("readme.txt", id)}));
            if (kind == QLatin1String("resourcepacks")) {
                model = instance->resourcePackList().get();
                page = std::make_unique<ResourcePackPage>(instance.get(), instance->resourcePackList().get());
            } else if (kind == QLatin1String("texturepacks")) {
                model = instance->texturePackList().get();
                page = std::make_unique<TexturePackPage>(instance.get(), instance->texturePackList().get());
            } else {
                model = instance->shaderPackList().get();
                page = std::make_unique<ShaderPackPage>(instance.get(), instance->shaderPackList().get());
            }
        }
        QVERIFY(rescan(model));
        // What a row shows depends on the kind: an upper-case mod name or some name of a pack. The
        // shown name is therefore looked up through the file's stem instead of being assumed.
        const auto nameOf = [model](const QString& stem) {
            for (const Resource::Ptr& resource : model->allSharedResources()) {
                if (resource->fileinfo().completeBaseName() == stem)
                    return resource->name();
            }
            return QString();
        };
        const QString beta = nameOf(QStringLiteral("beta"));
        const QString gamma = nameOf(QStringLiteral("gamma"));
        QVERIFY(!beta.isEmpty() && !gamma.isEmpty());
        instance->setRunning(true);
        // The checks below return from the function when they fail; the guard resets the running
        // state on that path as well.
        const auto stop = qScopeGuard([&instance] { instance->setRunning(false); });
        selectByName(page.get(), {beta});

        DialogAnswers answers;
        // Runs while the question is open and changes the list before it answers Yes. The page's
        // code goes on after that, when a fresh look at the selection would give it another
        // answer.
        answers.queue([&](QDialog* dialog) {
            if (meanwhile == QLatin1String("select"))
                selectByName(page.get(), {gamma});
            else if (meanwhile == QLatin1String("clear"))
                page->findChild<ModListView*>(QStringLiteral("treeView"))->clearSelection();
            else if (!QDir(folder).remove(QFileInfo(QDir(folder).entryList({QStringLiteral("beta.*")}).value(0)).fileName()) ||
                     !rescan(model))
                return int(QMessageBox::No);
            return DialogAnswers::answerButton(QMessageBox::Yes)(dialog);
        });
        // Each one without metadata asks for its provider, by name; answered with Cancel.
        QStringList named;
        // Two handlers for one chosen resource: if the check widened to the whole list, the second
        // would be used too and both names would end up in named.
        for (int i = 0; i < 2; ++i) {
            // Reads the resource's name out of the label between the quotes and then cancels, so
            // no real platform lookup starts.
            answers.queue([&named](QDialog* dialog) {
                for (QLabel* label : dialog->findChildren<QLabel*>()) {
                    const QRegularExpressionMatch match =
                        QRegularExpression(QStringLiteral("The resource '([^']*)' does not have")).match(label->text());
                    if (match.hasMatch())
                        named.append(match.captured(1));
                }
                dialog->reject();
                return int(QDialog::Rejected);
            });
        }
        action(page.get(), "actionUpdateItem")->trigger();
        QVERIFY(!answers.seen().isEmpty());
        QCOMPARE(answers.seen().first().title, QStringLiteral("Confirm Update"));
        // With beta still in the folder, it is the one asked about, even though gamma or nothing
        // is selected by then. Once beta is removed, nothing of the choice is left and no provider
        // is asked for.
        QCOMPARE(named, meanwhile == QLatin1String("remove") ? QStringList() : QStringList{beta});
    }

    // Removing the metadata of several mods asks first; a rescan meanwhile that takes a mod above
    // them shifts the rows, and the metadata removed is still that of the mods asked about.
    void metadataRemovalTakesTheModsAskedAbout()
    {
        auto instance = makeInstance();
        for (const char* id : {"alpha", "beta", "gamma", "delta"})
            QVERIFY(makeJar(modsFolder() + "/" + id + ".jar", id));
        ModFolderModel* model = instance->loaderModList().get();
        QVERIFY(rescan(model));
        // In the model's own order: the first has no metadata and goes meanwhile, the next two
        // are asked about, the last is left alone.
        QStringList stems;
        // The scan's order is not fixed by the test, so each mod gets its role from its position
        // here and not from its name.
        for (const Resource::Ptr& resource : model->allSharedResources())
            stems.append(resource->fileinfo().completeBaseName());
        QCOMPARE(stems.size(), 4);
        // The last three get a record, the first does not. The second rescan() below is needed for
        // the model to pick the records up.
        for (const QString& stem : stems.mid(1))
            writeRecord(modsFolder(), stem + ".jar", stem, ModPlatform::ResourceProvider::Modrinth, QString("project-" + stem),
                        QString("file-" + stem));
        QVERIFY(rescan(model));
        ModFolderPage page(instance.get(), model);
        selectByName(&page, {stems.at(1).toUpper(), stems.at(2).toUpper()});
        // Looks at the record file itself, which is what the removal has to delete; the model's
        // view of it could lag behind.
        const auto recorded = [this](const QString& id) { return QFileInfo::exists(modsFolder() + "/.index/" + id + ".pw.toml"); };

        DialogAnswers answers;
        answers.queue([&](QDialog* dialog) {
            if (!QFile::remove(modsFolder() + "/" + stems.at(0) + ".jar") || !rescan(model))
                return int(QMessageBox::No);
            // The rows go in slices after the scan: the answer comes once the mod's row has gone.
            QDeadlineTimer deadline(5000);
            while (model->size() != 3 && !deadline.hasExpired())
                QTest::qWait(5);
            return DialogAnswers::answerButton(QMessageBox::Yes)(dialog);
        });
        // Makes sure the trigger reaches the page, whatever the selection rules say about this
        // action.
        action(&page, "actionResetItemMetadata")->setEnabled(true);
        action(&page, "actionResetItemMetadata")->trigger();
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Confirm Removal"));
        // The two mods asked about stood in rows 1 and 2 and now stand in 0 and 1. Rows remembered
        // by number would point at the second of them and the last mod, whose record must still be
        // there.
        QCOMPARE(model->size(), 3);
        QVERIFY(!recorded(stems.at(1)));
        QVERIFY(!recorded(stems.at(2)));
        QVERIFY(recorded(stems.at(3)));
    }

    // The details panel tells of the selected mod only: once the selected one is removed, the
    // row that takes its place is current but not selected, and the panel says nothing of it.
    void detailsFollowTheSelection()
    {
        auto instance = makeInstance();
        for (const char* id : {"alpha", "beta", "gamma"})
            QVERIFY(makeJar(modsFolder() + "/" + id + ".jar", id));
        ModFolderModel* model = instance->loaderModList().get();
        QVERIFY(rescan(model));
        ModFolderPage page(instance.get(), model);
        page.resize(900, 400);
        // The test clicks at pixel positions and asks for isVisible(), both of which need a window
        // that is really shown.
        page.show();
        auto* tree = page.findChild<ModListView*>(QStringLiteral("treeView"));
        // In ascending order GAMMA follows BETA, so there is a row to move up and become current
        // when BETA goes.
        tree->sortByColumn(ModFolderModel::NameColumn, Qt::AscendingOrder);
        auto* name = page.findChild<QLabel*>(QStringLiteral("nameLabel"));
        // Looked up anew before each use, since an index kept from earlier is no longer good after
        // rows have gone. Invalid when no row shows the name.
        const auto rowOf = [tree](const QString& shown) {
            for (int row = 0; row < tree->model()->rowCount(); ++row) {
                if (tree->model()->index(row, ModFolderModel::NameColumn).data().toString() == shown)
                    return tree->model()->index(row, ModFolderModel::NameColumn);
            }
            return QModelIndex();
        };
        const auto clickRow = [tree](const QModelIndex& index) {
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
        };
        clickRow(rowOf("BETA"));
        QVERIFY(name->isVisible());
        QVERIFY2(name->text().contains("BETA"), qPrintable(name->text()));

        QTest::keyClick(tree, Qt::Key_Delete);
        // A single file goes without a question, but its row leaves the list later, after the
        // folder is read again.
        QTRY_VERIFY(!rowOf("BETA").isValid());
        QVERIFY(!action(&page, "actionRemoveItem")->isEnabled());
        QVERIFY(tree->selectionModel()->selectedRows().isEmpty());
        // Hidden or empty are both accepted; what matters is that no other mod's name is shown.
        QVERIFY2(!name->isVisible() || name->text().isEmpty(), qPrintable(name->text()));

        clickRow(rowOf("GAMMA"));
        QVERIFY(name->isVisible());
        QVERIFY2(name->text().contains("GAMMA"), qPrintable(name->text()));
        // Taking the row out of the selection, with the focus left on it, empties the panel too.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, tree->visualRect(rowOf("GAMMA")).center());
        QVERIFY(tree->selectionModel()->selectedRows().isEmpty());
        QVERIFY2(!name->isVisible() || name->text().isEmpty(), qPrintable(name->text()));
    }

    // Add File on each page opens the chooser in the central mods folder ("mods" in the data
    // folder by default, maybe not made yet), with no name typed in.
    void addFileStartsInTheCentralFolder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("made");
        QTest::newRow("mods, folder not made yet") << "mods" << false;
        QTest::newRow("mods") << "mods" << true;
        QTest::newRow("resource packs") << "resourcepacks" << true;
        QTest::newRow("shader packs") << "shaderpacks" << false;
    }
    void addFileStartsInTheCentralFolder()
    {
        QFETCH(QString, kind);
        QFETCH(bool, made);
        auto instance = makeInstance();
        // The temporary folder may be reached through a symbolic link. With the resolved path the
        // later comparison does not fail over two spellings of one folder.
        const QString data = QFileInfo(m_dir->path()).canonicalFilePath();
        if (made)
            QVERIFY(QDir(data).mkpath(QStringLiteral("mods")));
        // The setting is the relative path "mods", so the current folder decides where it leads.
        // It is restored when the test ends.
        ScopedCurrentFolder inData(data);
        m_services->set(QStringLiteral("CentralModsDir"), QStringLiteral("mods"));
        std::unique_ptr<ExternalResourcesPage> page;
        if (kind == QLatin1String("mods"))
            page = std::make_unique<ModFolderPage>(instance.get(), instance->loaderModList().get());
        else if (kind == QLatin1String("resourcepacks"))
            page = std::make_unique<ResourcePackPage>(instance.get(), instance->resourcePackList().get());
        else
            page = std::make_unique<ShaderPackPage>(instance.get(), instance->shaderPackList().get());
        QString openedIn;
        // A marker instead of an empty text: if no chooser opened, the final comparison with the
        // empty string fails.
        QString typed = QStringLiteral("<no chooser>");
        DialogAnswers answers;
        answers.queue([&](QDialog* dialog) {
            // The line edit of that name belongs to Qt's own file dialog. A native chooser would
            // have no such child to read.
            auto* chooser = qobject_cast<QFileDialog*>(dialog);
            openedIn = chooser->directory().absolutePath();
            typed = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            return int(QDialog::Rejected);
        });
        action(page.get(), "actionAddItem")->trigger();
        // A central folder that does not exist yet cannot be opened, so the chooser starts in its
        // parent, the data folder.
        QCOMPARE(openedIn, made ? QDir(data).filePath(QStringLiteral("mods")) : data);
        QCOMPARE(typed, QString());
    }

    void actionsFollowTheFilterAndSort()
    {
        auto instance = makeInstance();
        for (const char* id : {"alpha", "beta", "gamma", "delta"})
            QVERIFY(makeJar(modsFolder() + "/" + id + ".jar", id));
        ModFolderModel* model = instance->loaderModList().get();
        QVERIFY(rescan(model));
        ModFolderPage page(instance.get(), model);
        auto* tree = page.findChild<ModListView*>(QStringLiteral("treeView"));
        // Descending order and a filter together make the shown rows differ from the model's. An
        // action that mixed up the two numberings would hit the wrong files below.
        tree->sortByColumn(ModFolderModel::NameColumn, Qt::DescendingOrder);
        // The filter is a regular expression without regard to case: "^(a|g)" finds ALPHA and
        // GAMMA and leaves out BETA and DELTA.
        page.findChild<QLineEdit*>(QStringLiteral("filterEdit"))->setText(QStringLiteral("^(a|g)"));
        QCOMPARE(tree->model()->rowCount(), 2);
        QCOMPARE(tree->model()->index(0, ModFolderModel::NameColumn).data().toString(), QStringLiteral("GAMMA"));

        // Activation toggles every selected row, whichever row was activated.
        tree->selectAll();
        Q_EMIT tree->activated(tree->model()->index(0, 0));
        // selectAll() covers the two shown rows, so the filtered ones, beta.jar and delta.jar,
        // keep their names. Disabling a mod means adding ".disabled" to its file name.
        QTRY_COMPARE(filesOnDisk(), (QStringList{"alpha.jar.disabled", "beta.jar", "delta.jar", "gamma.jar.disabled"}));

        // The toggle renamed files, so the model is brought up to date before the next selection
        // by name.
        QVERIFY(rescan(model));
        selectByName(&page, {"GAMMA"});
        action(&page, "actionEnableItem")->trigger();
        QCOMPARE(filesOnDisk(), (QStringList{"alpha.jar.disabled", "beta.jar", "delta.jar", "gamma.jar"}));
        QVERIFY(rescan(model));
        selectByName(&page, {"GAMMA"});
        QTest::keyClick(tree, Qt::Key_Delete);
        QCOMPARE(filesOnDisk(), (QStringList{"alpha.jar.disabled", "beta.jar", "delta.jar"}));

        // Plus adds files through the file chooser, as every install from outside: not under a name
        // the page would not list, and not writable by others.
        const QString outside = QDir(m_dir->path()).filePath("extra.jar");
        QVERIFY(makeJar(outside, "extra"));
        // Read and write for owner, user, group and others, one hexadecimal digit each. The copy
        // in the mods folder must not take these over as they are.
        QVERIFY(QFile::setPermissions(outside, QFileDevice::Permissions(0x6666)));
        const QString hidden = QDir(m_dir->path()).filePath(".dropped.jar");
        QVERIFY(makeJar(hidden, "dropped"));
        QString caption;
        // Stands in for the file chooser and keeps the caption it was asked with. It returns one
        // file to accept and one to refuse, so the test sees that a refusal does not stop the
        // other file.
        page.chooseFiles = [&](const QString& c, const QString&, const QString&) {
            caption = c;
            return QStringList{outside, hidden};
        };
        DialogAnswers answers;
        QTest::keyClick(tree, Qt::Key_Plus);
        QCOMPARE(caption, QStringLiteral("Select Mods"));
        QVERIFY(filesOnDisk().contains("extra.jar"));
        QVERIFY(!QFileInfo::exists(modsFolder() + "/.dropped.jar"));
        // What was not added is told, with why, in one notice for the whole choice.
        QTRY_COMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Not added"));
        QCOMPARE(answers.seen().first().text,
                 QStringLiteral(".dropped.jar was not added: \".dropped.jar\" is not a plain file name, so the page would not show it."));
        // The mask leaves out the digit of the current user and compares the other three: 6 for
        // the owner is read and write, 4 for group and others is read alone, although the source
        // allowed them 6.
        QCOMPARE(QFile::permissions(modsFolder() + "/extra.jar") & QFileDevice::Permissions(0x6066), QFileDevice::Permissions(0x6044));
    }

    void parsedRowsTakeTheirOrderAndFilterOnceParsingSettles()
    {
        auto instance = makeInstance();
        // File names sort the other way round from the parsed names.
        QVERIFY(makeJar(modsFolder() + "/a.jar", "zulu"));
        QVERIFY(makeJar(modsFolder() + "/b.jar", "alpha"));
        QVERIFY(makeJar(modsFolder() + "/c.jar", "mike"));
        ModFolderModel* model = instance->loaderModList().get();
        PaintedTexts painted;  // outlives the page, whose view only watches it
        ModFolderPage page(instance.get(), model);
        auto* tree = page.findChild<ModListView*>(QStringLiteral("treeView"));
        tree->sortByColumn(ModFolderModel::NameColumn, Qt::AscendingOrder);
        // Set for the name column alone, so the recorded texts are names and not versions or
        // dates.
        tree->setItemDelegateForColumn(ModFolderModel::NameColumn, &painted);
        page.resize(900, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Typed before the names are known: it matches no file name, only a parsed name.
        auto* search = page.findChild<QLineEdit*>(QStringLiteral("filterEdit"));
        search->setText(QStringLiteral("^(alpha|zulu)$"));
        // Shown while it loads, the list waits for the parsed names and their order.
        QList<bool> loadingWhileParsed;
        // Notes at each change of a row whether the view was still loading. The tree is the
        // context object, so the connection ends with it and the lambda cannot touch a destroyed
        // view.
        connect(model, &ResourceFolderModel::dataChanged, tree, [&] { loadingWhileParsed.append(tree->loading()); });
        page.opened();
        QVERIFY(rescan(model));
        // Guards the next check, which an empty list would pass without having shown anything.
        QVERIFY(!loadingWhileParsed.isEmpty());
        QVERIFY(!loadingWhileParsed.contains(false));
        QVERIFY(!tree->loading());
        // The last two names drawn count, since earlier paints may have shown other states. a.jar
        // is ZULU and b.jar is ALPHA, so this order is the one by parsed name and not by file;
        // MIKE is filtered out.
        QTRY_COMPARE(painted.texts.mid(painted.texts.size() - 2), (QStringList{"ALPHA", "ZULU"}));
        const auto shownNames = [tree] {
            QStringList names;
            for (int row = 0; row < tree->model()->rowCount(); ++row)
                names.append(tree->model()->index(row, ModFolderModel::NameColumn).data().toString());
            return names;
        };
        QCOMPARE(shownNames(), (QStringList{"ALPHA", "ZULU"}));
        search->clear();
        // Clearing the filter brings the third row back in its sorted place, with no further scan.
        QCOMPARE(shownNames(), (QStringList{"ALPHA", "MIKE", "ZULU"}));

        // Later changes re-sort at once again.
        tree->sortByColumn(ModFolderModel::NameColumn, Qt::DescendingOrder);
        QCOMPARE(shownNames(), (QStringList{"ZULU", "MIKE", "ALPHA"}));
        page.closed();
    }

    void hideableColumnsFollowTheStoredVisibility()
    {
        auto instance = makeInstance();
        QVERIFY(makeJar(modsFolder() + "/alpha.jar", "alpha"));
        ModFolderModel* model = instance->loaderModList().get();
        // "Version" is missing from the map: hidden; "Provider" is false: hidden.
        m_services->settings()->getOrRegisterSetting(QStringLiteral("UI/mods_Page/ColumnsVisibility"), QString());
        // A JSON object from column title to visibility, stored as text. It is set before the page
        // is built, so the page has to apply it on construction.
        m_services->set(QStringLiteral("UI/mods_Page/ColumnsVisibility"),
                        QStringLiteral("{\"Image\":true,\"Last Modified\":true,\"Provider\":false}"));
        ModFolderPage page(instance.get(), model);
        auto* tree = page.findChild<ModListView*>(QStringLiteral("treeView"));
        QVERIFY(tree->isColumnHidden(ModFolderModel::VersionColumn));
        QVERIFY(tree->isColumnHidden(ModFolderModel::ProviderColumn));
        QVERIFY(!tree->isColumnHidden(ModFolderModel::ImageColumn));
        // The name is missing from the map as well but stays visible: it is not among the columns
        // that can be hidden.
        QVERIFY(!tree->isColumnHidden(ModFolderModel::NameColumn));

        // A global change reaches the page while the instance does not override it.
        m_services->set(QStringLiteral("UI/mods_Page/ColumnsVisibility"), QStringLiteral("{\"Version\":true,\"Provider\":true}"));
        // The page follows the change without being rebuilt. "Image" is absent from the new map,
        // so that column is now hidden while the other two appear.
        QVERIFY(!tree->isColumnHidden(ModFolderModel::VersionColumn));
        QVERIFY(tree->isColumnHidden(ModFolderModel::ImageColumn));

        // From here on the instance has its own visibility. The empty global map would otherwise
        // hide the version column.
        instance->settings()->set(QStringLiteral("UI/mods_Page/ColumnsOverride"), true);
        m_services->set(QStringLiteral("UI/mods_Page/ColumnsVisibility"), QStringLiteral("{}"));
        QVERIFY(!tree->isColumnHidden(ModFolderModel::VersionColumn));
    }

    void folderIsWatchedOnlyWhileOpen()
    {
        auto instance = makeInstance();
        ModFolderModel* model = instance->loaderModList().get();
        ModFolderPage page(instance.get(), model);
        // Building a page does not start the watching; opened() and closed() switch it on and off.
        QVERIFY(!model->isWatching());
        page.opened();
        QVERIFY(model->isWatching());
        page.closed();
        QVERIFY(!model->isWatching());
    }

    void missingModLoaderIsOfferedFirst()
    {
        // The loader dialog loads its version lists from here.
        TestHttpServer meta;
        QVERIFY(meta.listen());
        m_services->set(QStringLiteral("MetaURLOverride"), meta.url(QStringLiteral("/meta/")).toString());
        // An empty loader patch: an instance with the game alone, which is what makes the page
        // offer a loader.
        auto instance = makeInstance(modernGame, QByteArray());
        ModFolderModel* model = instance->loaderModList().get();
        QVERIFY(makeJar(modsFolder() + "/alpha.jar", "alpha"));
        QVERIFY(rescan(model));
        ModFolderPage page(instance.get(), model);
        // Gives the update a visible end straight after the loader offer. The error box in the
        // last block is the sign that the action went on, with no platform needed.
        m_services->set(QStringLiteral("ModMetadataDisabled"), true);
        {
            DialogAnswers answers;
            answers.queueButton(QMessageBox::No);
            action(&page, "actionUpdateItem")->trigger();
            QCOMPARE(answers.seen().size(), 1);
            QCOMPARE(answers.seen()[0].title, QStringLiteral("Missing Mod Loader"));
        }
        {
            // Cancelling the loader dialog stops the action.
            DialogAnswers answers;
            // Just the first box gets a queued answer. The loader dialog that follows finds none
            // and counts as cancelled.
            answers.queueButton(QMessageBox::Yes);
            action(&page, "actionUpdateItem")->trigger();
            QCOMPARE(answers.seen().size(), 2);
            QCOMPARE(answers.seen()[1].className, QStringLiteral("InstallLoaderDialog"));
        }
        {
            // An accepted loader dialog continues into the update, which metadata being off refuses.
            DialogAnswers answers;
            answers.queueButton(QMessageBox::Yes);
            // Accepts the dialog without choosing a loader, so it is the dialog's result that lets
            // the action continue.
            answers.queue([](QDialog*) { return int(QDialog::Accepted); });
            action(&page, "actionUpdateItem")->trigger();
            QCOMPARE(answers.seen().size(), 3);
            QCOMPARE(answers.seen()[2].title, QStringLiteral("Error"));
            QCOMPARE(answers.seen()[2].text, QStringLiteral("Mod updates are unavailable when metadata is disabled!"));
        }
    }

    // A version change offers the missing mod loader first; the mod whose version changes is
    // the one selected when it was asked for.
    void versionChangeKeepsItsModThroughTheLoaderOffer()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        useServer(server);
        auto instance = makeInstance(modernGame, QByteArray());
        for (const char* id : {"alpha", "beta"}) {
            QVERIFY(makeJar(modsFolder() + "/" + id + ".jar", id));
            // Both mods get a record. Without one, changing the version would not be possible, and
            // BETA needs its own so that it could wrongly be taken.
            writeRecord(modsFolder(), QString::fromLatin1(id) + ".jar", QString::fromLatin1(id), ModPlatform::ResourceProvider::Modrinth,
                        QString(QStringLiteral("project-") + id), QString(QStringLiteral("file-") + id));
        }
        ModFolderModel* model = instance->loaderModList().get();
        QVERIFY(rescan(model));
        ModFolderPage page(instance.get(), model);
        selectByName(&page, {"ALPHA"});
        DialogAnswers answers;
        // Moves the selection to the other mod while the offer is open. Had the page read the
        // selection after the answer, it would go on with BETA.
        answers.queue([&page](QDialog* dialog) {
            selectByName(&page, {"BETA"});
            return DialogAnswers::answerButton(QMessageBox::Yes)(dialog);
        });
        answers.queue([](QDialog*) { return int(QDialog::Accepted); });
        action(&page, "actionChangeVersion")->setEnabled(true);
        action(&page, "actionChangeVersion")->trigger();
        // What follows the loader dialog may open later, through the event loop, so the third
        // dialog is waited for. More than three are accepted.
        QTRY_VERIFY(answers.seen().size() >= 3);
        QCOMPARE(answers.seen().at(0).title, QStringLiteral("Missing Mod Loader"));
        QCOMPARE(answers.seen().at(1).className, QStringLiteral("InstallLoaderDialog"));
        // What follows (the version dialog, or its word that the platform is missing) names the mod.
        QString after;
        // Titles and texts are joined, so the name is found wherever the dialog states it.
        for (const DialogAnswers::Seen& seen : answers.seen().mid(2))
            after += seen.title + QLatin1Char('\n') + seen.text + QLatin1Char('\n');
        QVERIFY2(after.contains(QStringLiteral("alpha")), qPrintable(after));
        QVERIFY2(!after.contains(QStringLiteral("beta")), qPrintable(after));
    }

    void exportListTakesTheSelectionInNameOrder_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("listed");
        // Exact character order: upper-case names before lower-case ones.
        QTest::newRow("nothing selected: every mod") << QStringList{} << QStringList{"Beta", "Gamma", "alpha", "zeta"};
        // The names are given as zeta, Gamma, alpha and listed as Gamma, alpha, zeta: "G" is
        // character 71, "a" is 97 and "z" is 122.
        QTest::newRow("selection, not in selection order")
            << QStringList{"zeta", "Gamma", "alpha"} << QStringList{"Gamma", "alpha", "zeta"};
    }
    void exportListTakesTheSelectionInNameOrder()
    {
        QFETCH(QStringList, selected);
        QFETCH(QStringList, listed);
        auto instance = makeInstance();
        ModFolderModel* model = instance->loaderModList().get();
        // makeJar() shows each id in upper case, which would hide the order under test. This one
        // takes the shown name separately, so "Beta" and "alpha" can stand side by side.
        const auto jar = [this](const QString& file, const QString& id, const QString& name) {
            const QJsonObject json{{"schemaVersion", 1}, {"id", id}, {"version", "1.0"}, {"name", name}};
            return TestArchive::write(modsFolder() + "/" + file, "zip",
                                      {TestArchive::file("fabric.mod.json", QJsonDocument(json).toJson())});
        };
        QVERIFY(QDir().mkpath(modsFolder()));
        QVERIFY(jar("zeta.jar", "zeta", "zeta"));
        QVERIFY(jar("alpha.jar", "alpha", "alpha"));
        QVERIFY(jar("beta.jar", "beta", "Beta"));
        // A disabled mod is exported like the others.
        QVERIFY(jar("gamma.jar.disabled", "gamma", "Gamma"));
        QVERIFY(rescan(model));
        ModFolderPage page(instance.get(), model);
        selectByName(&page, selected);

        DialogAnswers answers;
        QStringList html;
        QStringList lines;
        // Reads the text in the format the dialog opens with, then switches to the entry at index
        // 2, which lists bare names one per line. Both are copied out here because the dialog is
        // gone after the trigger.
        answers.queue([&](QDialog* dialog) {
            auto* text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("finalText"));
            html = text->toPlainText().split('\n');
            dialog->findChild<QComboBox*>(QStringLiteral("formatComboBox"))->setCurrentIndex(2);
            lines = text->toPlainText().split('\n');
            return int(QDialog::Rejected);
        });
        action(&page, "actionExportMetadata")->trigger();
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().className, QStringLiteral("ExportToModListDialog"));
        QCOMPARE(lines, listed);
        // The dialog opens on the HTML list.
        QVERIFY(html.first().startsWith(QStringLiteral("<")));
    }

    void exportListOutlivesARescan()
    {
        auto instance = makeInstance();
        ModFolderModel* model = instance->loaderModList().get();
        for (const char* id : {"alpha", "beta"})
            QVERIFY(makeJar(modsFolder() + "/" + id + ".jar", id));
        QVERIFY(rescan(model));
        ModFolderPage page(instance.get(), model);
        // Becomes null when the mod is destroyed and does not keep it alive, so it shows whether
        // something else does.
        QPointer<Mod> beta;
        for (Mod* mod : model->allMods())
            if (mod->name() == "BETA")
                beta = mod;
        QVERIFY(beta);

        DialogAnswers answers;
        bool kept = false;
        QStringList lines;
        answers.queue([&](QDialog* dialog) {
            // The folder loses a listed mod while the dialog is open.
            QFile::remove(modsFolder() + "/beta.jar");
            // The point is made only if the model has really dropped its row, leaving 1 of 2 mods.
            // Otherwise the handler leaves kept at false and the test fails.
            if (!rescan(model) || model->size() != 1)
                return int(QDialog::Rejected);
            // A deleteLater() is carried out when its event is delivered, which need not happen
            // inside a nested dialog. Sending those events now destroys any mod that is merely
            // scheduled for deletion, so kept tells more than that its time had not yet come.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            kept = !beta.isNull();
            // Switching the format makes the dialog write its list again, now from a mod the model
            // no longer has.
            dialog->findChild<QComboBox*>(QStringLiteral("formatComboBox"))->setCurrentIndex(2);
            lines = dialog->findChild<QPlainTextEdit*>(QStringLiteral("finalText"))->toPlainText().split('\n');
            return int(QDialog::Rejected);
        });
        action(&page, "actionExportMetadata")->trigger();
        QCOMPARE(answers.seen().size(), 1);
        QVERIFY(kept);
        QCOMPARE(lines, (QStringList{"ALPHA", "BETA"}));
    }

    void updateCheckOutlivesARescan()
    {
        auto instance = makeInstance();
        ModFolderModel* model = instance->loaderModList().get();
        QVERIFY(makeJar(modsFolder() + "/alpha.jar", "alpha"));
        QVERIFY(rescan(model));
        ModFolderPage page(instance.get(), model);
        // Watches the one mod of the model, as the export test does with its QPointer. The update
        // check must hold on to the resource while its row goes away.
        const QPointer<Resource> alpha = &model->at(0);
        DialogAnswers answers;
        bool kept = false;
        // The mod goes from the folder while the provider question waits.
        answers.queue([&](QDialog* dialog) {
            QFile::remove(modsFolder() + "/alpha.jar");
            // kept is set only after the model is empty and pending deletions are done, so a
            // rescan that failed cannot pass for success.
            if (rescan(model) && model->size() == 0) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                kept = !alpha.isNull();
            }
            dialog->findChild<QPushButton*>(QStringLiteral("skipOneButton"))->click();
            return dialog->result();
        });
        answers.queueButton(QMessageBox::Ok);
        action(&page, "actionUpdateItem")->trigger();
        QVERIFY(kept);
        QCOMPARE(answers.seen().size(), 2);
        // The closing message still names the mod, although both its file and its row are gone.
        QCOMPARE(answers.seen()[1].text, QStringLiteral("'ALPHA' is up-to-date! :)"));
    }

    void downloadDialogOpensWithoutWaiting_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("rescans");
        QTest::newRow("cancelled") << int(QDialog::Rejected) << false;
        // Nothing chosen: the empty download runs at once, and the folder is read again.
        QTest::newRow("accepted") << int(QDialog::Accepted) << true;
    }
    void downloadDialogOpensWithoutWaiting()
    {
        QFETCH(int, result);
        QFETCH(bool, rescans);
        auto instance = makeInstance();
        ModFolderModel* model = instance->loaderModList().get();
        QVERIFY(makeJar(modsFolder() + "/alpha.jar", "alpha"));
        QVERIFY(rescan(model));
        ModFolderPage page(instance.get(), model);
        DialogAnswers answers;
        answers.queue([result](QDialog*) { return result; });
        // Created after the first scan, so it counts the scans the dialog causes and starts at
        // zero.
        QSignalSpy scans(model, &ResourceFolderModel::updateFinished);
        action(&page, "actionDownloadItem")->trigger();
        // The dialog is open and the page goes on.
        QCOMPARE(answers.seen().size(), 0);
        // The dialog is a child of the page and deletes itself once answered, hence the QPointer:
        // a plain pointer could not be checked afterwards.
        QPointer<ResourceDownload::ModDownloadDialog> dialog = page.findChild<ResourceDownload::ModDownloadDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Download mods"));
        // The queued handler gets its turn when the event loop runs, which this polling does.
        QTRY_COMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen()[0].className, QStringLiteral("ResourceDownload::ModDownloadDialog"));
        // Once answered it goes.
        QTRY_VERIFY(dialog.isNull());
        if (rescans) {
            QTRY_VERIFY(scans.size() > 0);
        } else {
            // That something does not happen can only be shown by waiting a while; 100 ms are
            // allowed for an unwanted scan to finish.
            QTest::qWait(100);
            QCOMPARE(scans.size(), 0);
        }
    }

    void changeVersionOpensWithoutWaiting()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        FakeModPlatforms platforms(server);
        useServer(server);
        platforms.addModrinthProject(recordedObject("modrinth-projects.json", "gvQqBUqZ"));
        // Declared before the instance and the page, so it is still installed when they are
        // destroyed.
        InstalledInstanceInfo info;
        auto instance = makeInstance();
        ModFolderModel* model = instance->loaderModList().get();
        QVERIFY(makeJar(modsFolder() + "/alpha.jar", "alpha"));
        writeRecord(modsFolder(), "alpha.jar", "alpha", ModPlatform::ResourceProvider::Modrinth, "gvQqBUqZ", "7scJ9RTg");
        QVERIFY(rescan(model));
        ModFolderPage page(instance.get(), model);
        selectByName(&page, {"ALPHA"});
        // Enabled here because a platform record exists; basePageNotesAndEnablingRules() shows the
        // same action disabled for a mod without one.
        QVERIFY(action(&page, "actionChangeVersion")->isEnabled());
        DialogAnswers answers;
        action(&page, "actionChangeVersion")->trigger();
        QCOMPARE(answers.seen().size(), 0);
        QPointer<ResourceDownload::ModDownloadDialog> dialog = page.findChild<ResourceDownload::ModDownloadDialog*>();
        QVERIFY(dialog);
        // The title takes the name from the platform record, "alpha", not the "ALPHA" that the jar
        // gives and the list shows.
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Change alpha version"));
        QTRY_COMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen()[0].className, QStringLiteral("ResourceDownload::ModDownloadDialog"));
        QTRY_VERIFY(dialog.isNull());
    }

    void changeVersionWithoutItsPlatformTellsWhy()
    {
        // No CurseForge in this build's services: a mod of it cannot change its version here.
        TestHttpServer server;
        QVERIFY(server.listen());
        useServer(server);
        InstalledInstanceInfo info;
        auto instance = makeInstance();
        ModFolderModel* model = instance->loaderModList().get();
        QVERIFY(makeJar(modsFolder() + "/alpha.jar", "alpha"));
        // The project and file ids of this provider are numbers, those of Modrinth are texts. The
        // parameters are QVariant to take both.
        writeRecord(modsFolder(), "alpha.jar", "alpha", ModPlatform::ResourceProvider::Flame, 238222, 4600001);
        QVERIFY(rescan(model));
        ModFolderPage page(instance.get(), model);
        page.show();
        selectByName(&page, {"ALPHA"});
        action(&page, "actionChangeVersion")->trigger();
        // The dialog closes itself at once; the box saying why stays with the page.
        QTRY_VERIFY(!page.findChild<ResourceDownload::ModDownloadDialog*>());
        // Gives the box time to vanish. If it belonged to the dialog instead of the page, it would
        // go down with it and not be found below.
        QTest::qWait(50);
        QMessageBox* shown = nullptr;
        // Found by its exact text, as the page may own other message boxes.
        for (QMessageBox* box : page.findChildren<QMessageBox*>())
            if (box->text() == QStringLiteral("alpha cannot be changed here: its platform is not available."))
                shown = box;
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->windowTitle(), QStringLiteral("Error"));
        UiShots::save(shown, QStringLiteral("ModFolderPage-ChangeVersionUnavailable"));
        shown->close();
    }

    void successfulUpdateClearsThePendingCount_data()
    {
        QTest::addColumn<int>("pending");
        QTest::newRow("updates counted") << 2;
        QTest::newRow("none counted") << 0;
    }
    void successfulUpdateClearsThePendingCount()
    {
        QFETCH(int, pending);
        TestHttpServer server;
        QVERIFY(server.listen());
        FakeModPlatforms platforms(server);
        useServer(server);
        platforms.addModrinthProject(recordedObject("modrinth-projects.json", "gvQqBUqZ"));
        const QByteArray oldJar = jarBytes("lithium", "0.10.4");
        // The server offers the installed version with exactly the bytes that lie on disk, so the
        // file's digest belongs to a version the platform knows. The newer version has bytes of
        // its own.
        platforms.addModrinthVersion(recordedObject("modrinth-lithium-versions.json", "7scJ9RTg"), oldJar);
        const QJsonObject newest =
            platforms.addModrinthVersion(recordedObject("modrinth-lithium-versions.json", "m6sVgAi6"), jarBytes("lithium", "0.11.1"));
        // The update saves under the platform's file name, which is taken from the served version
        // instead of being written out here.
        const QString newFile = newest.value("files").toArray().first().toObject().value("filename").toString();

        auto instance = makeInstance(lithiumGame);
        ModFolderModel* model = instance->loaderModList().get();
        QVERIFY(QDir().mkpath(modsFolder()));
        // Written as raw bytes, because the digest in the record must match. The name lithium.jar
        // differs from that of the update, so the check that the old file is gone means something.
        TestUtil::writeFile(modsFolder() + "/lithium.jar", oldJar);
        writeRecord(modsFolder(), "lithium.jar", "lithium", ModPlatform::ResourceProvider::Modrinth, "gvQqBUqZ", "7scJ9RTg",
                    FakeModPlatforms::sha512(oldJar));
        QVERIFY(rescan(model));
        // Set before the spy below is created, so the signal this may send is not counted.
        instance->setModUpdateCount(pending);
        ModFolderPage page(instance.get(), model);
        QSignalSpy changed(instance.get(), &BaseInstance::propertiesChanged);

        DialogAnswers answers;
        answers.queue([](QDialog*) { return int(QDialog::Accepted); });
        action(&page, "actionUpdateItem")->trigger();
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen()[0].className, QStringLiteral("ResourceUpdateDialog"));
        // The download runs on after the dialog is accepted, so the new file is waited for before
        // the rest is checked.
        QTRY_VERIFY(QFile::exists(modsFolder() + "/" + newFile));
        QVERIFY(!QFile::exists(modsFolder() + "/lithium.jar"));
        QCOMPARE(instance->modUpdateCount(), 0);
        QCOMPARE(instance->hasModUpdates(), false);
        // Going from 2 to 0 reports one change. With the count already at 0, clearing it must stay
        // silent.
        QCOMPARE(changed.size(), pending ? 1 : 0);
    }

    void metadataOffRefusesUpdatesNotDownloads()
    {
        auto instance = makeInstance();
        ModFolderModel* model = instance->loaderModList().get();
        QVERIFY(makeJar(modsFolder() + "/alpha.jar", "alpha"));
        QVERIFY(rescan(model));
        ModFolderPage page(instance.get(), model);
        // Switched off after the page was built, so the page has to look at the setting when the
        // action is used.
        m_services->set(QStringLiteral("ModMetadataDisabled"), true);
        DialogAnswers answers;
        action(&page, "actionDownloadItem")->trigger();
        // Downloads need no metadata: at most the download dialog itself opened, no refusal.
        const qsizetype before = answers.seen().size();
        // The download dialog opens without waiting and may not have been answered yet, so the
        // list can still be empty here. The count before the update is therefore remembered and
        // not assumed.
        for (const auto& seen : answers.seen())
            QCOMPARE(seen.className, QStringLiteral("ResourceDownload::ModDownloadDialog"));
        action(&page, "actionUpdateItem")->trigger();
        // One box and no provider question: the refusal comes before the mod is looked at.
        QCOMPARE(answers.seen().size(), before + 1);
        QCOMPARE(answers.seen().last().text, QStringLiteral("Mod updates are unavailable when metadata is disabled!"));
    }

    void updateCheckWithNothingToUpdate()
    {
        auto instance = makeInstance();
        ModFolderModel* model = instance->loaderModList().get();
        QVERIFY(makeJar(modsFolder() + "/alpha.jar", "alpha"));
        QVERIFY(rescan(model));
        ModFolderPage page(instance.get(), model);
        DialogAnswers answers;
        // The mod has no metadata: the provider question, skipped, leaves nothing to check.
        answers.queue([](QDialog* dialog) {
            dialog->findChild<QPushButton*>(QStringLiteral("skipOneButton"))->click();
            return dialog->result();
        });
        answers.queueButton(QMessageBox::Ok);
        action(&page, "actionUpdateItem")->trigger();
        QCOMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen()[0].className, QStringLiteral("ChooseProviderDialog"));
        QCOMPARE(answers.seen()[1].title, QStringLiteral("Update checker"));
        // A single resource is named in the message. For several, the plural form with the kind is
        // used, as packUpdateCheckNamesItsKind() expects.
        QCOMPARE(answers.seen()[1].text, QStringLiteral("'ALPHA' is up-to-date! :)"));
    }

    void removingALibraryMindsItsDependents_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("rescanned");
        QTest::addColumn<QStringList>("after");
        // app needs middle and middle needs lib, so lib has two dependents, one of them indirect.
        // Cancel keeps everything, No removes lib alone, and Yes removes it and disables both
        // dependents. other.jar depends on none of them and stays as it is in each case.
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << QStringList{"app.jar", "lib.jar", "middle.jar", "other.jar"};
        QTest::newRow("no") << int(QMessageBox::No) << false << QStringList{"app.jar", "middle.jar", "other.jar"};
        QTest::newRow("yes") << int(QMessageBox::Yes) << false << QStringList{"app.jar.disabled", "middle.jar.disabled", "other.jar"};
        // Files that go while the question waits move every row after them up.
        QTest::newRow("no, rows moved meanwhile") << int(QMessageBox::No) << true << QStringList{"app.jar", "middle.jar", "other.jar"};
        QTest::newRow("yes, rows moved meanwhile")
            << int(QMessageBox::Yes) << true << QStringList{"app.jar.disabled", "middle.jar.disabled", "other.jar"};
    }
    void removingALibraryMindsItsDependents()
    {
        QFETCH(int, answer);
        QFETCH(bool, rescanned);
        QFETCH(QStringList, after);
        auto instance = makeInstance();
        ModFolderModel* model = instance->loaderModList().get();
        // Extra files that are deleted while the question is open. They are gone before the final
        // comparison, so the expected lists do not mention them.
        const QStringList fillers{"aa.jar", "ab.jar", "ac.jar"};
        if (rescanned) {
            // Found first, so their rows come before the others'.
            for (const QString& filler : fillers)
                QVERIFY(makeJar(modsFolder() + "/" + filler, filler.chopped(4)));
            // A scan of their own puts the fillers into the model first; the jars written
            // afterwards are appended by the second scan.
            QVERIFY(rescan(model));
        }
        QVERIFY(makeJar(modsFolder() + "/lib.jar", "lib"));
        QVERIFY(makeJar(modsFolder() + "/middle.jar", "middle", {"lib"}));
        QVERIFY(makeJar(modsFolder() + "/app.jar", "app", {"middle"}));
        QVERIFY(makeJar(modsFolder() + "/other.jar", "other"));
        QVERIFY(rescan(model));
        ModFolderPage page(instance.get(), model);
        selectByName(&page, {"LIB"});
        DialogAnswers answers;
        if (rescanned) {
            // Rows of the model itself, not of the sorted view, since it is the model's numbering
            // that shifts when files go.
            const auto rowOf = [model](const QString& file) {
                for (int row = 0; row < model->size(); ++row)
                    if (model->at(row).fileinfo().fileName() == file)
                        return row;
                return -1;
            };
            // The case only shows something when a filler row lies before the library's.
            QVERIFY(rowOf("aa.jar") < rowOf("lib.jar"));
            answers.queue([=, this](QDialog* box) {
                for (const QString& filler : fillers)
                    QFile::remove(modsFolder() + "/" + filler);
                // Seven files less three fillers leaves four. If the fillers held rows 0 to 2, a
                // library in row 3 would now be in row 0, and a remembered 3 would point at
                // another mod. Cancel on failure leaves lib.jar in place, so the file check fails.
                if (!rescan(model) || model->size() != 4)
                    return int(QMessageBox::Cancel);
                return DialogAnswers::answerButton(QMessageBox::StandardButton(answer))(box);
            });
        } else {
            answers.queueButton(QMessageBox::StandardButton(answer));
        }
        QTest::keyClick(page.findChild<ModListView*>(QStringLiteral("treeView")), Qt::Key_Delete);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen()[0].title, QStringLiteral("Confirm Disable"));
        // Two mods, although just middle names lib directly: app is counted through middle.
        QCOMPARE(answers.seen()[0].text,
                 QStringLiteral("The mods you are trying to delete are required by 2 mods.\nDo you want to disable them?"));
        QCOMPARE(filesOnDisk(), after);
    }

    void metadataResetAsksOnlyForSeveral()
    {
        auto instance = makeInstance();
        for (const char* id : {"alpha", "beta"})
            QVERIFY(makeJar(modsFolder() + "/" + id + ".jar", id));
        ModFolderModel* model = instance->loaderModList().get();
        QVERIFY(rescan(model));
        ModFolderPage page(instance.get(), model);
        DialogAnswers answers;
        selectByName(&page, {"ALPHA"});
        // For one mod the metadata goes without a question; two or more bring the box checked
        // below.
        action(&page, "actionResetItemMetadata")->trigger();
        QCOMPARE(answers.seen().size(), 0);
        selectByName(&page, {"ALPHA", "BETA"});
        action(&page, "actionResetItemMetadata")->trigger();
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen()[0].text, QStringLiteral("You are about to remove the metadata for 2 mods.\nAre you sure?"));
    }

    void modProfiles()
    {
        auto instance = makeInstance();
        for (const char* id : {"alpha", "beta", "gamma"})
            QVERIFY(makeJar(modsFolder() + "/" + id + ".jar", id));
        ModFolderModel* model = instance->loaderModList().get();
        QVERIFY(rescan(model));
        ModFolderPage page(instance.get(), model);
        auto* combo = page.findChild<QComboBox*>(QStringLiteral("profileCombo"));
        // Reads the box anew at each call, because its entries change with the settings.
        auto items = [combo] {
            QStringList texts;
            for (int i = 0; i < combo->count(); ++i)
                texts.append(combo->itemText(i));
            return texts;
        };
        QCOMPARE(items(), QStringList{"(No profile)"});
        // Makes a handler that types the given name into the input dialog and accepts it. The cast
        // presumes that the next dialog is such an input, so it must be queued in the right place.
        auto named = [](const QString& name) {
            return [name](QDialog* dialog) {
                static_cast<QInputDialog*>(dialog)->setTextValue(name);
                return int(QDialog::Accepted);
            };
        };

        {
            // Blanks create nothing; "Save Profile" without an active one asks for a name; the name is trimmed.
            DialogAnswers answers;
            // Three blanks are empty after trimming, so no profile comes of them. "  main " is
            // stored as "main", as the setting below shows.
            answers.queue(named(QStringLiteral("   ")));
            action(&page, "actionNewProfile")->trigger();
            QCOMPARE(items(), QStringList{"(No profile)"});
            answers.queue(named(QStringLiteral("  main ")));
            action(&page, "actionSaveProfile")->trigger();
            QCOMPARE(answers.seen().size(), 2);
            QCOMPARE(answers.seen()[1].title, QStringLiteral("New mod profile"));
        }
        QCOMPARE(instance->settings()->get("ActiveModProfile").toString(), QStringLiteral("main"));
        // The profiles are one setting: a JSON object, kept as text, from profile name to the ids
        // of its enabled mods. The ids are sorted before comparing, since their order is not part
        // of the rule.
        const QJsonObject saved = QJsonDocument::fromJson(instance->settings()->get("ModProfiles").toString().toUtf8()).object();
        QCOMPARE(saved.keys(), QStringList{"main"});
        QStringList keys;
        for (const QJsonValue& key : saved.value("main").toArray())
            keys.append(key.toString());
        keys.sort();
        QCOMPARE(keys, (QStringList{"alpha", "beta", "gamma"}));
        // The stored text is compact JSON. No id or name here contains a blank, so one that is
        // found could only come from indentation or from an untrimmed name.
        QVERIFY(!instance->settings()->get("ModProfiles").toString().contains(' '));

        // Written past the page, straight into the settings: the box has to follow such changes
        // too.
        instance->settings()->set("ModProfiles", QStringLiteral("{\"main\":[\"alpha\",\"beta\",\"gamma\"],\"beta\":[\"beta\"],"
                                                                "\"Alpha\":[],\"Zed\":[\"alpha\"]}"));
        instance->settings()->set("ActiveModProfile", QStringLiteral("Zed"));
        // Upper-case names sort before lower-case ones, after the fixed first entry. "Zed" is
        // active and therefore current at index 2.
        QCOMPARE(items(), (QStringList{"(No profile)", "Alpha", "Zed", "beta", "main"}));
        QCOMPARE(combo->currentIndex(), 2);

        // Applying enables exactly the profile's mods.
        Q_EMIT combo->activated(3);
        // Entry 3 is "beta", whose list holds just that mod, so alpha and gamma are disabled on
        // disk. The signal is emitted by hand because setting the index from code does not count
        // as the user's choice.
        QCOMPARE(instance->settings()->get("ActiveModProfile").toString(), QStringLiteral("beta"));
        QCOMPARE(filesOnDisk(), (QStringList{"alpha.jar.disabled", "beta.jar", "gamma.jar.disabled"}));
        QCOMPARE(combo->currentIndex(), 3);

        // "(No profile)" touches no mod.
        Q_EMIT combo->activated(0);
        // No active profile is stored as an empty text, not under the label shown in the box.
        QCOMPARE(instance->settings()->get("ActiveModProfile").toString(), QString());
        QCOMPARE(filesOnDisk(), (QStringList{"alpha.jar.disabled", "beta.jar", "gamma.jar.disabled"}));

        {
            DialogAnswers answers;
            action(&page, "actionDeleteProfile")->trigger();
            QCOMPARE(answers.seen().size(), 1);
            QCOMPARE(answers.seen()[0].text, QStringLiteral("No active profile to delete."));
        }
        instance->settings()->set("ActiveModProfile", QStringLiteral("main"));
        {
            DialogAnswers answers;
            answers.queueButton(QMessageBox::Yes);
            action(&page, "actionDeleteProfile")->trigger();
            QCOMPARE(answers.seen()[0].text, QStringLiteral("Delete profile \"main\"?"));
        }
        QCOMPARE(items(), (QStringList{"(No profile)", "Alpha", "Zed", "beta"}));
        // Deleting the active profile falls back to the first entry and leaves the mods as they
        // are, although "main" listed all three.
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(filesOnDisk(), (QStringList{"alpha.jar.disabled", "beta.jar", "gamma.jar.disabled"}));
    }

    // A profile's name is typed by the user: the questions and the notices name it as it is.
    void modProfileNamesAreShownAsWritten_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // Both names look like markup. Shown as rich text, the first would lose its tags and the
        // second would turn into a link.
        const QString italics = QStringLiteral("a <i>b</i>");
        const QString link = QStringLiteral("<a href=\"smb://host/share\">x</a>");
        QTest::newRow("overwrite question, italics")
            << "new" << italics << QStringLiteral("A profile named \"a <i>b</i>\" already exists.");
        QTest::newRow("overwrite question, link") << "new" << link << QStringLiteral("A profile named \"%1\" already exists.").arg(link);
        QTest::newRow("delete question, italics") << "delete" << italics << QStringLiteral("Delete profile \"a <i>b</i>\"?");
        QTest::newRow("delete question, link") << "delete" << link << QStringLiteral("Delete profile \"%1\"?").arg(link);
        QTest::newRow("saved notice") << "save" << italics << QStringLiteral("Profile \"a <i>b</i>\" saved.");
        QTest::newRow("deleted notice") << "deleted" << link << QStringLiteral("Profile \"%1\" deleted.").arg(link);
        QTest::newRow("applied notice") << "apply" << italics << QStringLiteral("Profile \"a <i>b</i>\" applied.");
    }
    void modProfileNamesAreShownAsWritten()
    {
        QFETCH(QString, step);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        auto instance = makeInstance();
        QVERIFY(makeJar(modsFolder() + "/alpha.jar", "alpha"));
        ModFolderModel* model = instance->loaderModList().get();
        QVERIFY(rescan(model));
        // Built through QJsonDocument so that the quotes in the link's name are escaped properly.
        instance->settings()->set("ModProfiles", QString::fromUtf8(QJsonDocument(QJsonObject{{name, QJsonArray{"alpha"}}}).toJson()));
        // The overwrite question needs a stored profile of that name, not an active one. The other
        // steps act on the active profile or start from it.
        if (step != QLatin1String("new"))
            instance->settings()->set("ActiveModProfile", name);
        ModFolderPage page(instance.get(), model);
        DialogAnswers answers;
        QStringList texts;
        QStringList links;
        // Collects the texts and links of the dialog it answers, then says No, so the profile is
        // neither overwritten nor deleted.
        const auto noteQuestion = ShownText::noteShown(texts, links, DialogAnswers::answerButton(QMessageBox::No));
        if (step == QLatin1String("new")) {
            answers.queue([name](QDialog* dialog) {
                static_cast<QInputDialog*>(dialog)->setTextValue(name);
                return int(QDialog::Accepted);
            });
            // Second in the queue: the input dialog for the name comes first, then the question
            // about the profile that already has it.
            answers.queue(noteQuestion);
            action(&page, "actionNewProfile")->trigger();
        } else if (step == QLatin1String("delete")) {
            answers.queue(noteQuestion);
            action(&page, "actionDeleteProfile")->trigger();
        } else if (step == QLatin1String("deleted")) {
            answers.queueButton(QMessageBox::Yes);
            action(&page, "actionDeleteProfile")->trigger();
        } else if (step == QLatin1String("save")) {
            action(&page, "actionSaveProfile")->trigger();
        } else {
            auto* combo = page.findChild<QComboBox*>(QStringLiteral("profileCombo"));
            // The only stored profile follows the fixed "(No profile)" entry, so it has index 1,
            // and its name appears unchanged in the box.
            QCOMPARE(combo->itemText(1), name);
            Q_EMIT combo->activated(1);
        }
        // Saving, deleting and applying end in a notice on the page instead of a question. Nothing
        // was collected from a dialog then, so the notice is read.
        if (texts.isEmpty()) {
            const Toast* toast = page.findChild<Toast*>();
            QVERIFY(toast);
            texts = ShownText::texts(toast);
            links = ShownText::links(toast);
        }
        QVERIFY2(ShownText::anyContains(texts, shown), qPrintable(texts.join(QLatin1Char('|'))));
        // A name with an <a> tag must not have become a link, neither in a question nor in a
        // notice.
        QCOMPARE(links, QStringList());
    }

    void coreModsOnlyForOldForge_data()
    {
        QTest::addColumn<QByteArray>("game");
        QTest::addColumn<QByteArray>("loader");
        QTest::addColumn<bool>("shown");
        // The page needs both an old game and Forge. Each of the other rows breaks one condition:
        // a game at or after the cut-off, another loader, or no loader.
        QTest::newRow("old forge") << legacyGame << forge << true;
        QTest::newRow("forge at the cut-off") << cutoffGame << forge << false;
        QTest::newRow("modern forge") << modernGame << forge << false;
        QTest::newRow("old fabric") << legacyGame << fabric << false;
        QTest::newRow("old vanilla") << legacyGame << QByteArray() << false;
    }
    void coreModsOnlyForOldForge()
    {
        QFETCH(QByteArray, game);
        QFETCH(QByteArray, loader);
        QFETCH(bool, shown);
        auto instance = makeInstance(game, loader);
        CoreModFolderPage page(instance.get(), instance->coreModList().get());
        QCOMPARE(page.shouldDisplay(), shown);
        QCOMPARE(page.id(), QStringLiteral("coremods"));
        QCOMPARE(page.displayName(), QStringLiteral("Core Mods"));
    }

    void nilModsOnceTheFolderExists()
    {
        auto instance = makeInstance();
        ModFolderModel* nilMods = instance->nilModList().get();
        // Removes the folder in case it already exists, so the page starts from the state without
        // one.
        QDir(nilMods->dir()).removeRecursively();
        NilModFolderPage page(instance.get(), nilMods);
        QVERIFY(!page.shouldDisplay());
        QVERIFY(QDir().mkpath(nilMods->dir().absolutePath()));
        // The same page object changes its answer, so the folder is looked up at each call and not
        // once at construction.
        QVERIFY(page.shouldDisplay());
    }

    void globalDataPacksFollowTheSettings()
    {
        auto instance = makeInstance();
        GlobalDataPackPage page(instance.get());
        OnePageContainer container;
        // Set before any setting changes, so the container can count each refresh the page asks
        // for.
        page.setParentContainer(&container);
        QCOMPARE(page.id(), QStringLiteral("datapacks"));
        QVERIFY(!page.shouldDisplay());
        QVERIFY(!page.innerPage());
        QCOMPARE(page.displayName(), QString());

        instance->settings()->set(QStringLiteral("GlobalDataPacksEnabled"), true);
        QVERIFY(page.shouldDisplay());
        // Switching the feature on changes whether the page is listed, which the container has to
        // learn.
        QCOMPARE(container.refreshes, 1);
        QVERIFY(page.innerPage());
        QCOMPARE(page.displayName(), QStringLiteral("Data Packs"));
        QCOMPARE(page.helpPage(), QStringLiteral("Data-packs"));
        // A QPointer because the model may be deleted when the folder setting changes; the later
        // check has to cope with that.
        QPointer<DataPackFolderModel> first = instance->dataPackList().get();
        QCOMPARE(QDir(first->dir()).absolutePath(), QDir(instance->gameRoot()).filePath(QStringLiteral("datapacks")));

        // Selected: a new folder moves the watching along, and the old model lives until its page is gone.
        container.selected = &page;
        // The page is now both selected in its container and open, the state in which a replaced
        // inner page has to be opened in turn.
        page.opened();
        QVERIFY(first->isWatching());
        instance->settings()->set(QStringLiteral("GlobalDataPacksPath"), QStringLiteral("other"));
        DataPackFolderModel* second = instance->dataPackList().get();
        QVERIFY(second != first.data());
        QVERIFY(second->isWatching());
        // The old model may already be deleted or still be waiting for it; if it lives, it must
        // have stopped watching.
        QVERIFY(!first || !first->isWatching());
        // A new folder changes what the page shows but not whether it is listed, so the count
        // stays at 1. Switching the feature off below makes it 2.
        QCOMPARE(container.refreshes, 1);

        instance->settings()->set(QStringLiteral("GlobalDataPacksEnabled"), false);
        QVERIFY(!page.innerPage());
        QCOMPARE(container.refreshes, 2);
    }

    void packPagesFollowTheTraits_data()
    {
        QTest::addColumn<QString>("trait");
        QTest::addColumn<bool>("resourcePacks");
        QTest::addColumn<bool>("texturePacks");
        QTest::newRow("none") << QString() << true << false;
        QTest::newRow("texturepacks") << "texturepacks" << false << true;
        QTest::newRow("no-texturepacks") << "no-texturepacks" << false << false;
    }
    void packPagesFollowTheTraits()
    {
        QFETCH(QString, trait);
        QFETCH(bool, resourcePacks);
        QFETCH(bool, texturePacks);
        QByteArray game = modernGame;
        if (!trait.isEmpty()) {
            // Replaces the type entry by itself plus a trait list. For "texturepacks" the text
            // becomes "type": "release", "+traits": ["texturepacks"].
            const QByteArray traits = QByteArray("\"type\": \"release\", \"+traits\": [\"") + trait.toUtf8() + QByteArray("\"]");
            game.replace(QByteArray("\"type\": \"release\""), traits);
        }
        auto instance = makeInstance(game);
        // Makes sure the trait has arrived in the instance. Had the replacement found no match,
        // the row for "no-texturepacks" would fail here and not further down for a less clear
        // reason.
        QCOMPARE(instance->traits().contains(trait), !trait.isEmpty());
        ResourcePackPage resource(instance.get(), instance->resourcePackList().get());
        TexturePackPage texture(instance.get(), instance->texturePackList().get());
        ShaderPackPage shader(instance.get(), instance->shaderPackList().get());
        QCOMPARE(resource.shouldDisplay(), resourcePacks);
        QCOMPARE(texture.shouldDisplay(), texturePacks);
        // No trait takes the shader page away, in contrast to the two pack pages.
        QVERIFY(shader.shouldDisplay());
    }

    void packMetadataResetAsksWithTheKind()
    {
        auto instance = makeInstance();
        const QString folder = instance->resourcePackList()->dir().absolutePath();
        for (const char* name : {"one.zip", "two.zip"})
            QVERIFY(TestArchive::write(folder + "/" + name, "zip",
                                       {TestArchive::file("pack.mcmeta", R"({"pack": {"pack_format": 15, "description": "A pack"}})")}));
        ResourcePackFolderModel* model = instance->resourcePackList().get();
        QVERIFY(rescan(model));
        ResourcePackPage page(instance.get(), model);
        auto* tree = page.findChild<ModListView*>(QStringLiteral("treeView"));
        // Selecting by name is not needed, as both packs are meant: two rows are what makes the
        // question appear.
        tree->selectAll();
        DialogAnswers answers;
        action(&page, "actionResetItemMetadata")->trigger();
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen()[0].text, QStringLiteral("You are about to remove the metadata for 2 resource packs.\nAre you sure?"));
        page.resize(900, 400);
        UiShots::save(&page, QStringLiteral("ResourcePackPage"));
    }

    void packUpdateCheckNamesItsKind()
    {
        auto instance = makeInstance();
        const QString folder = instance->resourcePackList()->dir().absolutePath();
        for (const char* name : {"one.zip", "two.zip"})
            QVERIFY(TestArchive::write(folder + "/" + name, "zip",
                                       {TestArchive::file("pack.mcmeta", R"({"pack": {"pack_format": 15, "description": "A pack"}})")}));
        ResourcePackFolderModel* model = instance->resourcePackList().get();
        QVERIFY(rescan(model));
        ResourcePackPage page(instance.get(), model);
        QVERIFY(action(&page, "actionUpdateItem")->isVisible());
        DialogAnswers answers;
        // Neither pack has metadata: "Skip all" at the first question leaves nothing to check.
        answers.queue([](QDialog* dialog) {
            // One click answers for both packs, so a single provider question is followed by the
            // closing message. Two dialogs are seen in total, not three.
            dialog->findChild<QPushButton*>(QStringLiteral("skipAllButton"))->click();
            return dialog->result();
        });
        answers.queueButton(QMessageBox::Ok);
        action(&page, "actionUpdateItem")->trigger();
        QCOMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen()[0].className, QStringLiteral("ChooseProviderDialog"));
        QCOMPARE(answers.seen()[1].title, QStringLiteral("Update checker"));
        QCOMPARE(answers.seen()[1].text, QStringLiteral("All resource packs are up-to-date! :)"));
    }

    void messageBoxPromptAnswers()
    {
        MessageBoxUserPrompt prompt;
        DialogAnswers answers;
        answers.queueButton(QMessageBox::Yes);
        answers.queueButton(QMessageBox::Cancel);
        // The third value offers Cancel; the same question is asked again further down with it
        // switched off.
        UserPrompt::Question question{QStringLiteral("Confirm"), QStringLiteral("Sure?"), true, QStringLiteral("Do it"), QString()};
        QCOMPARE(prompt.ask(question), UserPrompt::Answer::Yes);
        QCOMPARE(prompt.ask(question), UserPrompt::Answer::Cancel);
        question.offerCancel = false;
        // No answer is queued for this third call. The box is then declined, and without a Cancel
        // button that has to come back as No.
        QCOMPARE(prompt.ask(question), UserPrompt::Answer::No);
        QCOMPARE(answers.seen().size(), 3);
        QCOMPARE(answers.seen()[0].title, QStringLiteral("Confirm"));
    }
};

// Supplies main() with an application object for the widgets. The generated file is included below
// because UrlCatcher and ResourcePagesTest declare Q_OBJECT in this source file and not in a
// header.
QTEST_MAIN(ResourcePagesTest)
#include "tst_ResourcePages.moc"
