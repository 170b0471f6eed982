/*
 * Drives an IconPickerDialog against an IconList built from the bundled icon folders plus a
 * temporary user folder, covering filtering, removal, adding, folder opening and double-click
 * choice. Before each test a fresh folder with three user icons is written, then the services and
 * the list are built on it, and the services borrow the list; cleanup takes these apart in
 * reverse. Widgets are looked up by object name and icons are identified by the key under
 * Qt::UserRole, so the tests depend on both staying stable.
 */
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "BuiltinIconTheme.h"
#include "DialogAnswers.h"
#include "FileSystem.h"
#include "SizeChecks.h"
#include "TestImage.h"
#include "TestServices.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "dialogs/IconPickerDialog.h"
#include "icons/IconList.h"

// Stays outside the anonymous namespace because Q_INIT_RESOURCE declares an external function and
// cannot be used inside a namespace. Explicit registration matters when resources come from a
// static library, where the linker may drop them.
static void registerIconBundles()
{
    Q_INIT_RESOURCE(quorvik);
    Q_INIT_RESOURCE(instanceicons);
}

namespace {
const QStringList builtinFolders{QStringLiteral(":/icons/quorvik/32x32/instances/"), QStringLiteral(":/icons/quorvik/50x50/instances/"),
                                 QStringLiteral(":/icons/quorvik/128x128/instances/"),
                                 QStringLiteral(":/icons/quorvik/scalable/instances/")};

// Creates the parent folder first, so callers can name files in folders that do not exist yet,
// such as icons/ or new/.
void writePng(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    TestUtil::writeFile(path, TestImage::png(16, 16, Qt::red));
}

// Reads the view's own model rather than the IconList, so the result holds just the rows left
// after filtering, in display order. A position in this list is therefore also a row number in
// that model.
QStringList shownKeys(QListView* view)
{
    QStringList keys;
    for (int row = 0; row < view->model()->rowCount(); row++)
        keys.append(view->model()->index(row, 0).data(Qt::UserRole).toString());
    return keys;
}

// Records the folders handed to the desktop instead of opening them.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // Has to be a slot taking a QUrl, since QDesktopServices finds it by name through the
    // meta-object system.
    void open(const QUrl& url) { urls.append(url); }
};
}  // namespace

class IconPickerDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        registerIconBundles();
        m_theme = std::make_unique<BuiltinIconTheme>();
    }
    void cleanupTestCase() { m_theme.reset(); }

    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        m_iconsPath = m_folder->filePath("icons");
        // The names matter: CurseForge_123 must land under modpacks and not under custom, while
        // mypack and Catpack are both custom and only Catpack contains "cat".
        writePng(m_iconsPath + "/CurseForge_123.png");
        writePng(m_iconsPath + "/mypack.png");
        writePng(m_iconsPath + "/Catpack.png");
        m_services = std::make_unique<TestServices>();
        m_icons = std::make_unique<IconList>(builtinFolders, m_iconsPath);
        // m_icons keeps ownership; the services hold a plain pointer, so the list must stay alive
        // while a dialog uses it.
        m_services->iconStore = m_icons.get();
    }
    void cleanup()
    {
        m_icons.reset();
        m_services.reset();
        m_folder.reset();
    }

    // The category number is the combo box item's data, not its row. mustShow and mustHide are
    // samples rather than full lists, so new bundled icons do not break a row.
    void categoriesAndSearch_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("mustShow");
        QTest::addColumn<QStringList>("mustHide");
        QTest::newRow("all") << 0 << "" << QStringList{"bee", "bee_legacy", "mypack"} << QStringList{};
        QTest::newRow("legacy") << 2 << "" << QStringList{"bee_legacy", "flame_legacy"} << QStringList{"bee", "mypack"};
        QTest::newRow("modern") << 1 << "" << QStringList{"bee", "flame"} << QStringList{"bee_legacy", "mypack"};
        QTest::newRow("modpacks") << 3 << "" << QStringList{"CurseForge_123"} << QStringList{"mypack", "bee"};
        QTest::newRow("custom") << 4 << "" << QStringList{"mypack", "Catpack"} << QStringList{"CurseForge_123", "bee"};
        QTest::newRow("custom and search") << 4 << "cat" << QStringList{"Catpack"} << QStringList{"mypack"};
    }
    void categoriesAndSearch()
    {
        QFETCH(int, category);
        QFETCH(QString, search);
        QFETCH(QStringList, mustShow);
        QFETCH(QStringList, mustHide);
        IconPickerDialog dialog;
        QVERIFY2(SizeChecks::roomyFault(&dialog).isEmpty(), qPrintable(SizeChecks::roomyFault(&dialog)));
        auto* combo = dialog.findChild<QComboBox*>("contextCombo");
        QCOMPARE(combo->itemText(0), QStringLiteral("All"));
        QCOMPARE(combo->count(), 6);  // with the separator
        // Goes through findData because the separator occupies a row of its own and shifts the
        // entries behind it.
        combo->setCurrentIndex(combo->findData(category));
        // An empty search sends no keys. The shown keys are read right afterwards without running
        // the event loop, so filtering has to take effect synchronously.
        QTest::keyClicks(dialog.findChild<QLineEdit*>("searchLine"), search);
        const QStringList shown = shownKeys(dialog.findChild<QListView*>("iconView"));
        for (const QString& key : mustShow)
            QVERIFY2(shown.contains(key), qPrintable(key));
        for (const QString& key : mustHide)
            QVERIFY2(!shown.contains(key), qPrintable(key));
        // True for the last data row alone, so a single picture is saved.
        if (category == 4 && !search.isEmpty())
            UiShots::save(&dialog, QStringLiteral("IconPickerDialog-custom"));
    }

    void removeFollowsTheSelection()
    {
        IconPickerDialog dialog;
        auto* view = dialog.findChild<QListView*>("iconView");
        auto* remove = dialog.findChild<QPushButton*>("removeIconButton");
        dialog.preselect("bee");
        QCOMPARE(view->selectionModel()->selectedIndexes().first().data(Qt::UserRole).toString(), QStringLiteral("bee"));
        QVERIFY(!remove->isEnabled());
        dialog.preselect("mypack");
        QVERIFY(remove->isEnabled());
        QCOMPARE(dialog.selectedIconKey, QStringLiteral("mypack"));
        // Delete on a built-in icon removes nothing.
        dialog.preselect("bee");
        const int before = m_icons->rowCount();
        // The key goes straight to the view and bypasses the disabled button, so the keyboard path
        // needs its own refusal for built-in icons.
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(m_icons->rowCount(), before);
        QVERIFY(m_icons->findIcon("bee"));
    }

    void deleteInsideFlatpakRemovesForGood()
    {
        const QString marker = m_folder->filePath("flatpak-info");
        TestUtil::writeFile(marker, "[Application]\n");
        FS::setFlatpakMarkerForTesting(marker);
        IconPickerDialog dialog;
        dialog.preselect("mypack");
        QTest::keyClick(dialog.findChild<QListView*>("iconView"), Qt::Key_Delete);
        // Restored before the checks, because a failing QVERIFY leaves the function at once and
        // later tests would still see the fake marker.
        FS::setFlatpakMarkerForTesting(QStringLiteral("/.flatpak-info"));
        QVERIFY(!QFile::exists(m_iconsPath + "/mypack.png"));
        // The file must be gone immediately, but the list entry is polled, which leaves time for
        // the list to catch up through the event loop.
        QTRY_VERIFY(!m_icons->findIcon("mypack"));
    }

    void addInstallsOnlyAcceptedExtensions()
    {
        const QString upper = m_folder->filePath("new/Shiny.PNG");
        const QString lower = m_folder->filePath("new/shiny.png");
        writePng(upper);
        writePng(lower);
        QString seenFilter;
        DialogAnswers answers;
        // Queued before the key press that opens the file dialog. The title and filters are
        // captured while that dialog exists, then chooseFiles answers it with both paths; just the
        // lower-case extension may be installed.
        answers.queue([&](QDialog* dialog) {
            seenFilter = dialog->windowTitle() + "|" + qobject_cast<QFileDialog*>(dialog)->nameFilters().join(";");
            return DialogAnswers::chooseFiles({upper, lower})(dialog);
        });
        IconPickerDialog dialog;
        QTest::keyClick(dialog.findChild<QListView*>("iconView"), Qt::Key_Plus);
        QCOMPARE(seenFilter, QStringLiteral("Select Icons|Icons (*.svg *.png *.ico *.gif *.jpg *.jpeg *.webp)"));
        QVERIFY(QFile::exists(m_iconsPath + "/shiny.png"));
        QVERIFY(!QFile::exists(m_iconsPath + "/Shiny.PNG"));
    }

    void openFolderOfABuiltinOpensTheUserFolder()
    {
        // With the user folder gone, the final isDir check proves that opening it creates it
        // again.
        QDir(m_iconsPath).removeRecursively();
        OpenedUrls opened;
        QDesktopServices::setUrlHandler("file", &opened, "open");
        IconPickerDialog dialog;
        dialog.preselect("bee");
        dialog.findChild<QPushButton*>("openFolderButton")->click();
        // Unset before the comparisons, which may return early while the handler object is a local
        // about to be destroyed.
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(opened.urls.size(), 1);
        QCOMPARE(QDir(opened.urls.first().toLocalFile()).absolutePath(), QDir(m_iconsPath).absolutePath());
        QVERIFY(QFileInfo(m_iconsPath).isDir());
    }

    void doubleClickChoosesAndAccepts()
    {
        IconPickerDialog dialog;
        auto* view = dialog.findChild<QListView*>("iconView");
        // The last row is the one most likely to need scrolling, which makes it a useful test of
        // the preselection being brought into view.
        const QString lastKey = shownKeys(view).last();
        bool lastShown = false;
        // The second turn of the event loop comes after the picker's queued scroll.
        QTimer::singleShot(0, &dialog, [&] {
            QTimer::singleShot(0, &dialog, [&] {
                const QModelIndex last = view->model()->index(view->model()->rowCount() - 1, 0);
                // Partial visibility is enough, since the rectangles only have to intersect. The
                // result is stored and checked after the dialog has closed.
                lastShown = view->viewport()->rect().intersects(view->visualRect(last)) && view->selectionModel()->isSelected(last);
                UiShots::save(&dialog, QStringLiteral("IconPickerDialog"));
                const QModelIndex grass = view->model()->index(int(shownKeys(view).indexOf("grass")), 0);
                Q_EMIT view->doubleClicked(grass);
                // If the double click did not close the dialog, this ends its event loop, so the
                // test fails on the result code instead of hanging.
                if (dialog.isVisible())
                    dialog.reject();
            });
        });
        QCOMPARE(dialog.execWithSelection(lastKey), int(QDialog::Accepted));
        QVERIFY(lastShown);
        QCOMPARE(dialog.selectedIconKey, QStringLiteral("grass"));
    }

private:
    // Lives for the whole run, unlike the members below, which are rebuilt for each test.
    std::unique_ptr<BuiltinIconTheme> m_theme;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<IconList> m_icons;
    QString m_iconsPath;
};

QTEST_MAIN(IconPickerDialogTest)
#include "tst_IconPickerDialog.moc"
