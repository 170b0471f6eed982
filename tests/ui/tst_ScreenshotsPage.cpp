/*
 * Drives a ScreenshotsPage over a temporary folder of generated pictures and checks listing,
 * thumbnails, renaming, copying, deleting, drops and uploads. Before each test, init() points the
 * home folders, the Flatpak marker and the upload address at test-owned places, and cleanup() puts
 * them back. A typical test writes its pictures, opens the page, waits for the rows to load,
 * selects by name and triggers an action. DialogAnswers supplies the replies to message boxes and
 * records what they said, so replies must be queued before the action that asks. Uploads go to a
 * local TestHttpServer whose routes hold the canned replies.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include "DialogAnswers.h"
#include "FileSystem.h"
#include "ImgurUpload.h"
#include "LockedFile.h"
#include "ScopedCurrentFolder.h"
#include "ScopedEnvironmentVariable.h"
#include "ShellTestServices.h"
#include "TestHttpServer.h"
#include "TestImage.h"
#include "UiShots.h"
#include "pages/instance/ScreenshotsPage.h"
#include "pages/instance/screenshots/FilterModel.h"
#include "pages/instance/screenshots/ScreenshotsFSModel.h"
#include "pages/instance/screenshots/ThumbnailRunnable.h"
#include "widgets/Toast.h"
#include "widgets/WideBar.h"

using Response = TestHttpServer::Response;

namespace {

// The text of the newest toast over the page's window.
QString shownToast(QWidget& page)
{
    // Relies on findChildren() listing children in the order they were added, so the last is the
    // newest. With no toast the result is an empty string, which fails a comparison without a
    // crash.
    const QList<Toast*> toasts = page.window()->findChildren<Toast*>();
    return toasts.isEmpty() ? QString() : toasts.last()->text();
}

// The smallest rectangle holding every pixel that is not fully transparent.
QRect opaqueArea(const QImage& image)
{
    // Starts as a null rectangle. Uniting a null rectangle with another gives the other, so the
    // first visible pixel sets the area and later ones grow it. A fully transparent image returns
    // the null rectangle.
    QRect area;
    for (int y = 0; y < image.height(); y++)
        for (int x = 0; x < image.width(); x++)
            if (qAlpha(image.pixel(x, y)) > 0)
                area |= QRect(x, y, 1, 1);
    return area;
}

// Derives every value from the id, so a test can tell replies apart: "One" gives a link ending in
// "One.png" and the delete hash "DHOne". Album requests are checked for that "DH" prefix.
QByteArray imageReply(const QString& id)
{
    const QString link = QStringLiteral("https://i.example/%1.png").arg(id);
    return QStringLiteral("{\"success\": true, \"data\": {\"id\": \"%1\", \"link\": \"%2\", \"deletehash\": \"DH%1\"}}")
        .arg(id, link)
        .toUtf8();
}

}  // namespace

// The fixture members are rebuilt by init() for every test function and every data row, so no
// files, routes or settings carry over from one to the next.
class ScreenshotsPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The services, both environment values and the screenshots folder all use paths inside m_dir,
    // so the folder must be created first and removed last.
    std::unique_ptr<ShellTestServices> m_services;
    std::unique_ptr<ScopedEnvironmentVariable> m_home;
    std::unique_ptr<ScopedEnvironmentVariable> m_xdg;
    std::unique_ptr<TestHttpServer> m_server;
    // The upload address and client id are global to the process. They are kept here so that
    // cleanup() can restore them even after a test that failed halfway.
    QString m_savedBase;
    QString m_savedClient;

    QString folder() const { return m_dir->filePath(QStringLiteral("game/screenshots")); }
    // Writes a solid red PNG into the watched folder and returns its full path. An existing file
    // of that name is overwritten, and the default size of 64 by 36 serves tests that do not care
    // about the picture.
    QString shot(const QString& name, int width = 64, int height = 36) const
    {
        const QString path = QDir(folder()).filePath(name);
        FS::write(path, TestImage::png(width, height, Qt::red));
        return path;
    }
    static QListView* view(ScreenshotsPage& page) { return page.findChild<QListView*>(QStringLiteral("listView")); }
    static QAction* action(ScreenshotsPage& page, const char* name) { return page.findChild<QAction*>(QLatin1String(name)); }
    // The folder is read asynchronously, so tests must wait here before they touch rows. Events
    // are processed during the wait, and the result is false if the count is not reached within 10
    // seconds. Rows are counted below the view's root index, because the model is a tree of the
    // file system and its own top level is not the screenshots folder.
    static bool waitForRows(ScreenshotsPage& page, int rows)
    {
        return QTest::qWaitFor(
            [&] {
                QListView* list = view(page);
                return list->model() && list->model()->rowCount(list->rootIndex()) == rows;
            },
            10000);
    }
    // Selects the shown items whose names are given (without ".png").
    static void select(ScreenshotsPage& page, const QStringList& names)
    {
        // Drops the old selection, then adds each match, so several names can be selected
        // together. A name that is not shown is skipped without an error; a test would notice only
        // through its later checks.
        QListView* list = view(page);
        list->selectionModel()->clearSelection();
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); row++) {
            const QModelIndex index = list->model()->index(row, 0, list->rootIndex());
            if (names.contains(index.data().toString()))
                list->selectionModel()->select(index, QItemSelectionModel::Select);
        }
    }
    QStringList enabledActions(ScreenshotsPage& page) const
    {
        // The result follows the fixed order of this list, and the expected lists in
        // actionStates_data() must use the same order. mid(6) cuts off the word "action":
        // "actionCopy_File_s" becomes "Copy_File_s".
        QStringList enabled;
        for (const char* name :
             {"actionUpload", "actionCopy_Image", "actionCopy_File_s", "actionDelete", "actionRename", "actionView_Folder"})
            if (action(page, name)->isEnabled())
                enabled.append(QString::fromLatin1(name).mid(6));
        return enabled;
    }

private Q_SLOTS:
    // Runs before every test and data row. The environment and upload settings have to be in place
    // before a page is built, since the tests build their pages right afterwards.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        // The home trash takes only files of the home volume: both live in the test folder.
        m_home = std::make_unique<ScopedEnvironmentVariable>("HOME", m_dir->path());
        m_xdg = std::make_unique<ScopedEnvironmentVariable>("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("xdg")));
        // No file is created at this path, so the tests run as if outside Flatpak until one of
        // them points the marker at a file that exists.
        FS::setFlatpakMarkerForTesting(m_dir->filePath(QStringLiteral("no-flatpak-info")));
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_savedBase = ImgurUpload::apiBaseUrl();
        m_savedClient = ImgurUpload::clientId();
        // Both functions return references to the stored values, so assigning to the call changes
        // the setting for the whole process.
        ImgurUpload::apiBaseUrl() = m_server->url(QStringLiteral("/3/")).toString();
        ImgurUpload::clientId() = QStringLiteral("test-client");
        QDir().mkpath(folder());
        QDir().mkpath(m_dir->filePath(QStringLiteral("xdg")));
    }
    // Also runs after a failed test. The global values are restored first, then the members are
    // released in the reverse of the order in which init() made them, the temporary folder last.
    void cleanup()
    {
        ImgurUpload::apiBaseUrl() = m_savedBase;
        ImgurUpload::clientId() = m_savedClient;
        FS::setFlatpakMarkerForTesting(QString());
        m_server.reset();
        m_xdg.reset();
        m_home.reset();
        m_services.reset();
        m_dir.reset();
    }

    // Thumbnails

    void thumbnailGeometry_data()
    {
        // The longer side is scaled to 256 and the shorter one is centred. For 1920 by 1080 the
        // height is 1080 * 256 / 1920 = 144, which leaves (256 - 144) / 2 = 56 rows above and
        // below. The square is scaled down to fill everything.
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QRect>("picture");
        QTest::newRow("landscape") << QSize(1920, 1080) << QRect(0, 56, 256, 144);
        QTest::newRow("portrait") << QSize(1080, 1920) << QRect(56, 0, 144, 256);
        QTest::newRow("square") << QSize(300, 300) << QRect(0, 0, 256, 256);
    }
    void thumbnailGeometry()
    {
        QFETCH(QSize, source);
        QFETCH(QRect, picture);
        // RGB32 carries no transparency, so any transparent pixel in the thumbnail must come from
        // the padding that makeThumbnail() adds.
        QImage image(source, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QImage thumbnail = ThumbnailRunnable::makeThumbnail(image);
        QCOMPARE(thumbnail.size(), QSize(256, 256));
        QCOMPARE(opaqueArea(thumbnail), picture);
        // Corner pixels must be either fully opaque or fully clear; opaqueArea() alone would
        // accept a half-transparent edge.
        QCOMPARE(qAlpha(thumbnail.pixel(0, 0)), picture.contains(0, 0) ? 255 : 0);
    }

    void namesAndRenames()
    {
        // Only the lower-case ".png" ending is hidden: "plain.png" shows as "plain" while
        // "shout.PNG" keeps its full name. The text file must not be listed, hence two rows from
        // three files.
        shot(QStringLiteral("plain.png"));
        shot(QStringLiteral("shout.PNG"));
        FS::write(QDir(folder()).filePath(QStringLiteral("notes.txt")), "not a picture");
        ScreenshotsPage page(folder());
        page.opened();
        QVERIFY(waitForRows(page, 2));
        QStringList names;
        QAbstractItemModel* model = view(page)->model();
        for (int row = 0; row < 2; row++)
            names.append(model->index(row, 0, view(page)->rootIndex()).data().toString());
        // Sorted so that the comparison does not depend on the order the model lists the files in.
        names.sort();
        QCOMPARE(names, (QStringList{"plain", "shout.PNG"}));

        select(page, {QStringLiteral("plain")});
        const QModelIndex plain = view(page)->selectionModel()->selectedIndexes().first();
        // The new name is given without an ending, as it is shown, and the model must add ".png"
        // to the file itself.
        QVERIFY(model->setData(plain, QStringLiteral("holiday")));
        QTRY_VERIFY(QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("holiday.png"))));
        QVERIFY(!QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("plain.png"))));
        page.closed();
    }

    // Rename through the action, typed into the editor under the thumbnail.
    void renameInPlace_data()
    {
        // "file" must exist after the attempt, so the refused cases name the unchanged
        // "plain.png". An empty "refusal" means that no message box may appear.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("plain name") << "holiday"
                                    << "holiday.png" << QString();
        QTest::newRow("slash") << "a/b"
                               << "plain.png"
                               << "The name \"a/b\" cannot be used: a screenshot's name cannot hold \"/\".";
        QTest::newRow("empty") << ""
                               << "plain.png"
                               << "A screenshot's name cannot be empty.";
        QTest::newRow("taken") << "other"
                               << "plain.png"
                               << "The screenshot could not be renamed to \"other\".";
    }
    void renameInPlace()
    {
        QFETCH(QString, typed);
        QFETCH(QString, file);
        QFETCH(QString, refusal);
        const QString plain = shot(QStringLiteral("plain.png"), 320, 180);
        const QString other = shot(QStringLiteral("other.png"), 320, 180);
        DialogAnswers answers;
        ScreenshotsPage page(folder());
        page.resize(700, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.opened();
        QVERIFY(waitForRows(page, 2));
        // With both thumbnails finished, none is still being made while the editor is open, and
        // the saved picture shows real images.
        QTRY_VERIFY(page.filterModel()->hasFreshThumbnail(plain) && page.filterModel()->hasFreshThumbnail(other));
        select(page, {QStringLiteral("plain")});
        action(page, "actionRename")->trigger();
        QLineEdit* editor = nullptr;
        // The view creates its editor as a child of the viewport. The assignment sits inside the
        // condition so that every retry looks the editor up again.
        QTRY_VERIFY((editor = view(page)->viewport()->findChild<QLineEdit*>()) && editor->isVisible());
        QCOMPARE(editor->text(), QStringLiteral("plain"));
        // The whole line of text shows, not a strip through its middle.
        QVERIFY2(editor->height() >= editor->sizeHint().height(),
                 qPrintable(QStringLiteral("%1 < %2").arg(editor->height()).arg(editor->sizeHint().height())));
        QVERIFY(view(page)->viewport()->rect().contains(editor->geometry()));
        if (typed == QLatin1String("holiday"))
            UiShots::save(&page, QStringLiteral("ScreenshotsPage-rename"));

        editor->selectAll();
        QTest::keyClicks(editor, typed);
        // Typing an empty string sends no keys, which would leave the selected "plain" in place.
        // The editor has to be emptied directly to test an empty name.
        if (typed.isEmpty())
            editor->clear();
        QTest::keyClick(editor, Qt::Key_Return);
        // In the refused cases this file was there all along and the check passes at once, so the
        // message box is waited for separately below.
        QTRY_VERIFY(QFileInfo::exists(QDir(folder()).filePath(file)));
        QVERIFY(QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("other.png"))));
        if (refusal.isEmpty()) {
            QVERIFY(answers.seen().isEmpty());
        } else {
            QTRY_COMPARE(answers.seen().size(), 1);
            QCOMPARE(answers.seen().first().title, QStringLiteral("Rename failed"));
            QCOMPARE(answers.seen().first().text, refusal);
        }
        page.closed();
    }

    // Follows one picture through its states: first request, cached icon, overwrite on disk,
    // removal and return. jobsStarted() tells whether a request started new work or was answered
    // from what the model already had.
    void oneJobPerPathAndRefreshAfterChange()
    {
        const QString path = shot(QStringLiteral("a.png"), 320, 180);
        ScreenshotsPage page(folder());
        page.opened();
        QVERIFY(waitForRows(page, 1));
        FilterModel* model = page.filterModel();
        const QModelIndex index = model->index(0, 0, view(page)->rootIndex());
        // No events are processed between these requests, so they all arrive before the first
        // result can be delivered. A path with a job under way must not get another one.
        for (int i = 0; i < 20; i++)
            model->data(index, Qt::DecorationRole);
        QCOMPARE(model->jobsStarted(), 1);
        QTRY_VERIFY(model->hasFreshThumbnail(path));
        QVERIFY(model->isWatched(path));
        // A fresh thumbnail must be served from the cache, so the count stays at 1.
        model->data(index, Qt::DecorationRole);
        QCOMPARE(model->jobsStarted(), 1);

        // Overwritten on disk: the old icon stays until the new one is made.
        QSignalSpy layout(model, &QAbstractItemModel::layoutChanged);
        FS::write(path, TestImage::png(180, 320, Qt::green));
        // At least 2 rather than exactly 2, because one overwrite can be noticed as more than one
        // change.
        QTRY_VERIFY(model->jobsStarted() >= 2);
        QTRY_VERIFY(model->hasFreshThumbnail(path));
        QVERIFY(!layout.isEmpty());
        QVERIFY(model->isWatched(path));

        // Removed and made again: watched again once shown.
        QFile::remove(path);
        QTRY_VERIFY(!model->isWatched(path));
        shot(QStringLiteral("a.png"));
        QVERIFY(waitForRows(page, 1));
        // The index is fetched anew, since a plain QModelIndex must not be kept across the removal
        // of its row. Asking for the icon is what makes the model watch the path again.
        model->data(model->index(0, 0, view(page)->rootIndex()), Qt::DecorationRole);
        QVERIFY(model->isWatched(path));
        page.closed();
    }

    void corruptPictureIsNotRetried()
    {
        const QString path = QDir(folder()).filePath(QStringLiteral("broken.png"));
        // Begins like a PNG signature but holds no image, so the file is listed by its ending and
        // then fails to load.
        FS::write(path, "\x89PNG but not really");
        ScreenshotsPage page(folder());
        page.opened();
        QVERIFY(waitForRows(page, 1));
        FilterModel* model = page.filterModel();
        const QModelIndex index = model->index(0, 0, view(page)->rootIndex());
        model->data(index, Qt::DecorationRole);
        // waitForDone() blocks without processing events. The worker has ended afterwards, but its
        // report is still queued for this thread, which is why the test then lets events run.
        QVERIFY(model->pool()->waitForDone(10000));
        QTest::qWait(20);  // the queued failure report
        QCoreApplication::processEvents();
        for (int i = 0; i < 5; i++)
            model->data(index, Qt::DecorationRole);
        // The failure has to be remembered: five more requests start no second job, otherwise
        // every repaint would try the broken file again.
        QCOMPARE(model->jobsStarted(), 1);
        QVERIFY(!model->hasFreshThumbnail(path));
        page.closed();
    }

    void dropsFromTheFolderAreRefused()
    {
        const QString inside = shot(QStringLiteral("in.png"));
        const QString outside = m_dir->filePath(QStringLiteral("elsewhere/out.png"));
        FS::write(outside, TestImage::png(4, 4, Qt::red));
        ScreenshotsPage page(folder());
        page.opened();
        QVERIFY(waitForRows(page, 1));
        ScreenshotsFSModel* model = page.folderModel();
        // The row and column of -1 used below, together with this parent, mean a drop onto the
        // folder itself and not between two items.
        const QModelIndex root = model->index(folder());
        QMimeData own;
        own.setUrls({QUrl::fromLocalFile(inside)});
        QVERIFY(!model->canDropMimeData(&own, Qt::CopyAction, -1, -1, root));
        QMimeData foreign;
        foreign.setUrls({QUrl::fromLocalFile(outside)});
        // A picture from elsewhere is accepted at the same place, which shows that the refusal
        // above depends on the source and not on the target.
        QVERIFY(model->canDropMimeData(&foreign, Qt::CopyAction, -1, -1, root));
        page.closed();
    }

    // The page

    void actionStates_data()
    {
        // "Copy_Image" needs exactly one screenshot, while renaming stays available for two. One
        // read-only file in the selection turns off both deleting and renaming for all of it.
        // Viewing the folder needs no selection.
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("enabled");
        QTest::newRow("nothing") << QStringList{} << QStringList{"View_Folder"};
        QTest::newRow("one") << QStringList{"a"} << QStringList{"Upload", "Copy_Image", "Copy_File_s", "Delete", "Rename", "View_Folder"};
        QTest::newRow("two") << QStringList{"a", "b"} << QStringList{"Upload", "Copy_File_s", "Delete", "Rename", "View_Folder"};
        QTest::newRow("read-only among them") << QStringList{"a", "locked"} << QStringList{"Upload", "Copy_File_s", "View_Folder"};
    }
    void actionStates()
    {
        QFETCH(QStringList, selected);
        QFETCH(QStringList, enabled);
        shot(QStringLiteral("a.png"));
        shot(QStringLiteral("b.png"));
        // Declared before the page, so the file stays locked until the page is gone. The check of
        // active() stops the test early where the lock has no effect, instead of reporting wrong
        // action states.
        LockedFile locked(shot(QStringLiteral("locked.png")));
        QVERIFY2(locked.active(), "the file could not be locked");
        ScreenshotsPage page(folder());
        page.resize(700, 400);
        page.opened();
        QVERIFY(waitForRows(page, 3));
        select(page, selected);
        QCOMPARE(enabledActions(page), enabled);
        if (selected.size() == 1)
            UiShots::save(&page, QStringLiteral("ScreenshotsPage"));
        page.closed();
    }

    void copyFilesAsUrls()
    {
        const QString a = shot(QStringLiteral("x.png"));
        const QString b = shot(QStringLiteral("y.png"));
        ScreenshotsPage page(folder());
        page.opened();
        QVERIFY(waitForRows(page, 2));
        select(page, {QStringLiteral("x"), QStringLiteral("y")});
        action(page, "actionCopy_File_s")->trigger();
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data);
        // Sorted because the order of the clipboard's URLs is not part of what is tested; "x.png"
        // sorts before "y.png", as in the expected list.
        QList<QUrl> urls = data->urls();
        std::sort(urls.begin(), urls.end());
        QCOMPARE(urls, (QList<QUrl>{QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
        QVERIFY(data->hasFormat(QStringLiteral("text/uri-list")));
        page.closed();
    }

    void deleteAsksThenTrashes_data()
    {
        // The wording changes with the number selected: one is "the selected screenshot" and "it",
        // three are counted and become "they". Every selection includes "a", the file looked for
        // in the trash afterwards.
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("flatpak");
        QTest::addColumn<QString>("question");
        QTest::newRow("one") << QStringList{"a"} << false
                             << "You are about to delete the selected screenshot.\nThis may be permanent and it will be gone from the "
                                "folder.\n\nAre you sure?";
        QTest::newRow("three in flatpak") << QStringList{"a", "b", "c"} << true
                                          << "You are about to delete 3 screenshots.\nThis may be permanent and they will be gone from "
                                             "the folder.\n\nAre you sure?";
    }
    void deleteAsksThenTrashes()
    {
        QFETCH(QStringList, selected);
        QFETCH(bool, flatpak);
        QFETCH(QString, question);
        for (const char* name : {"a", "b", "c"})
            shot(QString::fromLatin1(name) + QStringLiteral(".png"));
        // Creating the file and pointing the marker at it makes the program believe it runs in
        // Flatpak. cleanup() resets the marker, so later tests are not affected.
        if (flatpak) {
            FS::write(m_dir->filePath(QStringLiteral("flatpak-info")), "");
            FS::setFlatpakMarkerForTesting(m_dir->filePath(QStringLiteral("flatpak-info")));
        }
        DialogAnswers answers;
        ScreenshotsPage page(folder());
        page.opened();
        QVERIFY(waitForRows(page, 3));
        select(page, selected);
        // Answers No first to show that a refusal leaves the file alone, then repeats the action
        // with Yes. The checks follow trigger() directly, because the question is answered before
        // it returns.
        answers.queueButton(QMessageBox::No);
        action(page, "actionDelete")->trigger();
        QCOMPARE(answers.seen().last().title, QStringLiteral("Confirm Deletion"));
        QCOMPARE(answers.seen().last().text, question);
        QVERIFY(QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("a.png"))));
        answers.queueButton(QMessageBox::Yes);
        action(page, "actionDelete")->trigger();
        for (const QString& name : selected)
            QVERIFY(!QFileInfo::exists(QDir(folder()).filePath(name + QStringLiteral(".png"))));
        // The trash of the home volume lies under XDG_DATA_HOME, which init() moved into the test
        // folder. In the Flatpak case the file is gone from the screenshots folder but must not
        // turn up here.
        const QString trashed = m_dir->filePath(QStringLiteral("xdg/Trash/files/a.png"));
        QCOMPARE(QFileInfo::exists(trashed), !flatpak);
        page.closed();
    }

    // A selected screenshot goes while the question is open, and the folder's model drops its row:
    // the other selected one is still deleted or uploaded, nothing else is touched, and the working
    // folder (the data folder in the program) stays.
    void aSelectedScreenshotGoneWhileAskedAbout_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("flatpak");
        QTest::newRow("delete") << "actionDelete" << false;
        QTest::newRow("delete in flatpak") << "actionDelete" << true;
        QTest::newRow("upload") << "actionUpload" << false;
    }
    void aSelectedScreenshotGoneWhileAskedAbout()
    {
        QFETCH(QString, action);
        QFETCH(bool, flatpak);
        // To QDir an empty path means the current folder, so a deletion that lost its path could
        // hit this one. The test therefore works from a folder of its own, and "keep.txt" shows at
        // the end that it was left alone.
        const QString working = m_dir->filePath(QStringLiteral("working"));
        QVERIFY(QDir().mkpath(working));
        FS::write(FS::PathCombine(working, QStringLiteral("keep.txt")), "kept");
        const ScopedCurrentFolder workingFolder(working);
        QVERIFY(workingFolder.entered());
        if (flatpak) {
            FS::write(m_dir->filePath(QStringLiteral("flatpak-info")), "");
            FS::setFlatpakMarkerForTesting(m_dir->filePath(QStringLiteral("flatpak-info")));
        }
        m_server->route(QStringLiteral("/3/image"), Response::ok(imageReply(QStringLiteral("I")), "application/json"));
        m_server->route(QStringLiteral("/3/album"), Response::ok(R"({"success": true, "data": {"id": "Alb"}})", "application/json"));
        for (const char* name : {"a", "b", "c"})
            shot(QString::fromLatin1(name) + QStringLiteral(".png"));
        DialogAnswers answers;
        ScreenshotsPage page(folder());
        page.opened();
        QVERIFY(waitForRows(page, 3));
        select(page, {QStringLiteral("a"), QStringLiteral("b")});
        bool dropped = false;
        // Runs while the question is open. It removes "a.png" and lets events pass until the model
        // has dropped the row, and only then answers Yes, so the action goes on with a selection
        // that has changed under it.
        answers.queue([&](QDialog*) {
            QFile::remove(QDir(folder()).filePath(QStringLiteral("a.png")));
            dropped = waitForRows(page, 2);
            return int(QMessageBox::Yes);
        });
        // The local string "action" hides the member function of that name, hence the this->. The
        // temporary from toLatin1() lives until the end of the statement, so the pointer stays
        // valid during the call.
        this->action(page, action.toLatin1().constData())->trigger();
        QVERIFY(dropped);
        if (action == QLatin1String("actionDelete")) {
            QCOMPARE(answers.seen().last().title, QStringLiteral("Confirm Deletion"));
            QVERIFY(!QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("b.png"))));
        } else {
            // The file that went cannot be read, so the upload fails and makes no album.
            QTRY_VERIFY(answers.seen().size() >= 2);
            QCOMPARE(answers.seen().last().title, QStringLiteral("Failed to upload screenshots!"));
            QVERIFY(m_server->requestsTo(QStringLiteral("/3/album")).isEmpty());
            QVERIFY(QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("b.png"))));
        }
        // "c" was never selected, so its survival shows that the vanished row did not shift the
        // action onto a neighbour.
        QVERIFY(QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("c.png"))));
        QVERIFY(QFileInfo::exists(FS::PathCombine(working, QStringLiteral("keep.txt"))));
        page.closed();
    }

    void toolBarStateIsStoredPerPage()
    {
        ScreenshotsPage page(folder());
        page.opened();
        page.closed();
        // Closing the page writes the toolbar's state as Base64 text. The setting's name ends in
        // the page's own name, which keeps it apart from other pages.
        const QString stored = m_services->settings()->get(QStringLiteral("WideBarVisibility_screenshots")).toString();
        QVERIFY(!stored.isEmpty());
        QCOMPARE(QByteArray::fromBase64(stored.toUtf8()), page.findChild<WideBar*>(QStringLiteral("toolBar"))->getVisibilityState());
    }

    void uploadHiddenWithoutClientId()
    {
        // Must happen before the page is built, as the action's visibility is checked straight
        // after construction. cleanup() restores the id.
        ImgurUpload::clientId().clear();
        ScreenshotsPage page(folder());
        QVERIFY(!action(page, "actionUpload")->isVisible());
    }

    void uploadOne()
    {
        // The route is set up before the page exists, so the handler captures this pointer by
        // reference and reads it only when a request arrives. It is filled in below, before the
        // upload starts.
        ScreenshotsPage* uploading = nullptr;
        // Starts as true so that the check for false at the end also fails if the handler never
        // ran.
        bool leaveAllowed = true;
        m_server->route(QStringLiteral("/3/image"), [&](const TestHttpServer::Request&) {
            // While the upload runs, the container may not leave or close the page.
            leaveAllowed = uploading->apply();
            return Response::ok(imageReply(QStringLiteral("One")), "application/json");
        });
        shot(QStringLiteral("a.png"));
        DialogAnswers answers;
        ScreenshotsPage page(folder());
        uploading = &page;
        page.opened();
        QVERIFY(waitForRows(page, 1));
        select(page, {QStringLiteral("a")});
        answers.queueButton(QMessageBox::Yes);
        action(page, "actionUpload")->trigger();
        // trigger() returns only after the upload has finished, so the dialogs, requests,
        // clipboard and toast can be checked without waiting.
        QCOMPARE(answers.seen().first().title, QStringLiteral("Confirm Upload"));
        QCOMPARE(answers.seen().first().text,
                 QStringLiteral("You are about to upload the selected screenshot to 127.0.0.1.\nYou should double-check for personal "
                                "information.\n\nAre you sure?"));
        QCOMPARE(m_server->requestsTo(QStringLiteral("/3/image")).size(), 1);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("https://i.example/One.png"));
        QCOMPARE(shownToast(page), QStringLiteral("Link copied to clipboard."));
        QVERIFY(!leaveAllowed);
        // The same call that was refused during the upload must succeed again once it is over.
        QVERIFY(page.apply());
        page.closed();
    }

    void uploadThreeMakesAnAlbum()
    {
        // Numbers the replies, so the three images get the ids 1, 2 and 3 and the delete hashes
        // DH1, DH2 and DH3.
        int served = 0;
        m_server->route(QStringLiteral("/3/image"), [&served](const TestHttpServer::Request&) {
            return Response::ok(imageReply(QString::number(++served)), "application/json");
        });
        m_server->route(QStringLiteral("/3/album"),
                        Response::ok(R"({"success": true, "data": {"id": "Alb", "deletehash": "ADH"}})", "application/json"));
        for (const char* name : {"a", "b", "c"})
            shot(QString::fromLatin1(name) + QStringLiteral(".png"));
        DialogAnswers answers;
        ScreenshotsPage page(folder());
        page.opened();
        QVERIFY(waitForRows(page, 3));
        select(page, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        answers.queueButton(QMessageBox::Yes);
        action(page, "actionUpload")->trigger();
        QVERIFY(answers.seen().first().text.startsWith(QStringLiteral("You are about to upload 3 screenshots to 127.0.0.1.")));
        QCOMPARE(m_server->requestsTo(QStringLiteral("/3/image")).size(), 3);
        const auto albums = m_server->requestsTo(QStringLiteral("/3/album"));
        QCOMPARE(albums.size(), 1);
        // Several images are grouped by their delete hashes in one form-encoded request. Only the
        // start and the end of the body are compared, which leaves the order of the hashes open;
        // the spaces in the title must arrive as %20.
        QByteArray hashes = albums.first().body;
        QVERIFY2(hashes.startsWith("deletehashes=DH") && hashes.endsWith("&title=Minecraft%20Screenshots&privacy=hidden"), hashes);
        // With an album the clipboard gets one link, built from the album's id, and not the links
        // of the single images.
        QCOMPARE(QApplication::clipboard()->text(), ImgurUpload::albumWebBase() + QStringLiteral("/a/Alb"));
        page.closed();
    }

    void failedSecondUploadMakesNoAlbum()
    {
        int served = 0;
        // Picks the failing picture by file name and not by request count, so the test does not
        // depend on the upload order. The HTTP status is still a success, so the failure must be
        // read from the "success" field in the body.
        m_server->route(QStringLiteral("/3/image"), [&served](const TestHttpServer::Request& request) {
            if (request.body.contains("filename=\"b.png\""))
                return Response::ok(R"({"success": false, "data": {"error": "refused"}})", "application/json");
            return Response::ok(imageReply(QString::number(++served)), "application/json");
        });
        m_server->route(QStringLiteral("/3/album"), Response::ok(R"({"success": true, "data": {"id": "Alb"}})", "application/json"));
        for (const char* name : {"a", "b", "c"})
            shot(QString::fromLatin1(name) + QStringLiteral(".png"));
        QApplication::clipboard()->setText(QStringLiteral("before"));
        DialogAnswers answers;
        ScreenshotsPage page(folder());
        page.opened();
        QVERIFY(waitForRows(page, 3));
        select(page, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        answers.queueButton(QMessageBox::Yes);
        action(page, "actionUpload")->trigger();
        // The first message box is the upload question and the second reports the failure.
        QTRY_VERIFY(answers.seen().size() >= 2);
        QCOMPARE(answers.seen().last().title, QStringLiteral("Failed to upload screenshots!"));
        QVERIFY(m_server->requestsTo(QStringLiteral("/3/album")).isEmpty());
        // The user's clipboard must survive a failed upload, even when some images were accepted
        // before it.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        page.closed();
    }

    void albumWithoutIdIsUnknownError()
    {
        m_server->route(QStringLiteral("/3/image"), Response::ok(imageReply(QStringLiteral("I")), "application/json"));
        // The album reply claims success but has no id, so no link can be built. Two screenshots
        // are needed to get this far, as a single one is uploaded without an album.
        m_server->route(QStringLiteral("/3/album"), Response::ok(R"({"success": true, "data": {}})", "application/json"));
        for (const char* name : {"a", "b"})
            shot(QString::fromLatin1(name) + QStringLiteral(".png"));
        QApplication::clipboard()->setText(QStringLiteral("before"));
        DialogAnswers answers;
        ScreenshotsPage page(folder());
        page.opened();
        QVERIFY(waitForRows(page, 2));
        select(page, {QStringLiteral("a"), QStringLiteral("b")});
        answers.queueButton(QMessageBox::Yes);
        action(page, "actionUpload")->trigger();
        QCOMPARE(answers.seen().last().title, QStringLiteral("Failed to upload screenshots!"));
        // The server gave no error text to pass on, so the page falls back to a general one.
        QCOMPARE(answers.seen().last().text, QStringLiteral("Unknown error"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        page.closed();
    }
};

// The widgets and the clipboard need the QApplication that QTEST_MAIN creates before it runs the
// tests.
QTEST_MAIN(ScreenshotsPageTest)
#include "tst_ScreenshotsPage.moc"
