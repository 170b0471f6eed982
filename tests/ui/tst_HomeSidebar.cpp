/*
 * Drives the instance sidebar against real instance folders written into a temporary directory.
 * Tests describe their instances as short text rows; load() turns these into config files, has the
 * list scan them and assigns the groups. makeSidebar() then puts the sidebar's sorting and
 * filtering model on top of that list, and the tests read back the shown names, send keys, call
 * the delegate or look at grabbed pixels. Rows are loaded before the sidebar is made, and each
 * sidebar is a local of its test, so it is gone before cleanup() takes down the list it points to.
 */
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "InstanceList.h"
#include "ShellTestServices.h"
#include "TestInstanceKind.h"
#include "Time.h"
#include "UiShots.h"
#include "home/InstanceSidebar.h"
#include "home/InstanceSidebarDelegate.h"
#include "home/InstanceSidebarModel.h"

// One instance of a table: "id|name|pinned|last launch|group|seconds played".
struct InstanceRow {
    QString id, name, group;
    bool pinned = false;
    // Milliseconds since the epoch; 0 stands for never launched. Tables that only need an order
    // use small numbers such as 5 and 9.
    qint64 lastLaunch = 0;
    qint64 played = 0;
};

class HomeSidebarTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Built on the path of m_dir. Its instances field points at m_instances without owning it.
    std::unique_ptr<ShellTestServices> m_services;
    // No test calls it; it is created before the list and destroyed after it, so it is there for
    // as long as instances exist.
    std::unique_ptr<TestInstanceFactory> m_factory;
    // The source model below each sidebar, handed out as a raw pointer, so it has to outlive the
    // sidebars made in a test.
    std::unique_ptr<InstanceList> m_instances;

    // A subfolder, not the temporary directory itself, so a test can move an instance folder next
    // to it and out of the list's sight.
    QString instancesPath() const { return m_dir->filePath(QStringLiteral("instances")); }

    // Fields are taken by position with value(), which gives an empty string past the end, so
    // trailing fields may be left out: "c|Vanilla" gives id c, name Vanilla, not pinned, launch 0,
    // no group, 0 seconds played. toLongLong() turns an empty field into 0 as well.
    static InstanceRow parse(const QString& line)
    {
        const QStringList parts = line.split(QLatin1Char('|'));
        InstanceRow row;
        row.id = parts.value(0);
        row.name = parts.value(1);
        row.pinned = parts.value(2) == QLatin1String("pinned");
        row.lastLaunch = parts.value(3).toLongLong();
        row.group = parts.value(4);
        row.played = parts.value(5).toLongLong();
        return row;
    }

    // Writes one config per row, scans once, and sets the groups last, because they are given to
    // the list by instance id and so wait until the scan has read the folders.
    void load(const QStringList& lines)
    {
        QHash<QString, QString> groups;
        for (const QString& line : lines) {
            const InstanceRow row = parse(line);
            QByteArray config = "InstanceType=OneSix\nname=" + row.name.toUtf8() + "\n";
            if (row.pinned)
                config += "Pinned=true\n";
            config += "lastLaunchTime=" + QByteArray::number(row.lastLaunch) + "\n";
            config += "totalTimePlayed=" + QByteArray::number(row.played) + "\n";
            // A failed QVERIFY leaves load() but not the test that called it; that test carries on
            // and may report further failures that come from this one.
            QVERIFY(writeTestInstance(QDir(instancesPath()).filePath(row.id), config));
            if (!row.group.isEmpty())
                groups.insert(row.id, row.group);
        }
        m_instances->loadList();
        for (auto it = groups.cbegin(); it != groups.cend(); ++it)
            m_instances->setInstanceGroup(it.key(), it.value());
    }

    // The caller owns the sidebar, while the model only borrows the list. The sort is asked for
    // here, so a test sees the final order from its first read and later changes have an order to
    // keep.
    std::unique_ptr<InstanceSidebar> makeSidebar(QAction* add = nullptr)
    {
        auto sidebar = std::make_unique<InstanceSidebar>(add);
        sidebar->model()->setSourceModel(m_instances.get());
        sidebar->model()->sort(0, Qt::AscendingOrder);
        return sidebar;
    }

    // Reads the display text of column 0 from top to bottom, so one comparison covers the order
    // and the filter together. A model without rows gives an empty list.
    static QStringList shownNames(const QAbstractItemModel* model)
    {
        QStringList names;
        for (int row = 0; row < model->rowCount(); ++row)
            names.append(model->index(row, 0).data().toString());
        return names;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each row of its data table, so
    // no row sees instances left by another.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        m_factory = std::make_unique<TestInstanceFactory>();
        QDir().mkpath(instancesPath());
        m_instances = std::make_unique<InstanceList>(m_services->settings(), instancesPath(), nullptr);
        // The list needs the settings of the services for its constructor, so the pointer back to
        // it can only be filled in afterwards.
        m_services->instances = m_instances.get();
    }

    // Undoes init() backwards: the services first forget the list so that they never hold a
    // dangling pointer, the list goes before the settings it was given, and the directory goes
    // last because destroying it deletes the files.
    void cleanup()
    {
        m_services->instances = nullptr;
        m_instances.reset();
        m_factory.reset();
        m_services.reset();
        m_dir.reset();
    }

    // Works on an empty list, as only the set-up of the widgets matters. The object names are
    // checked because look-ups such as findChild() go by them.
    void panelLayout()
    {
        QAction add(QStringLiteral("Add Instance"));
        auto sidebar = makeSidebar(&add);
        QCOMPARE(sidebar->objectName(), QStringLiteral("instanceSidebar"));
        // Read before the sidebar is shown, so this is the width it gives itself and not one from
        // a window.
        QCOMPARE(sidebar->width(), 300);
        auto* button = sidebar->findChild<QToolButton*>(QStringLiteral("sidebarAddButton"));
        QVERIFY(button);
        // The button must carry the very action passed in; as its default action, that action
        // supplies the text, the enabled state and the trigger.
        QCOMPARE(button->defaultAction(), &add);
        QCOMPARE(sidebar->searchField()->placeholderText(), QStringLiteral("Search instances…"));
        QVERIFY(sidebar->searchField()->isClearButtonEnabled());
        QListView* list = sidebar->listView();
        QCOMPARE(list->objectName(), QStringLiteral("instanceSidebarList"));
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        // Only the edit key opens the editor, F2 on most platforms; a double click must not start
        // a rename.
        QCOMPARE(list->editTriggers(), QAbstractItemView::EditKeyPressed);
        QCOMPARE(list->contextMenuPolicy(), Qt::CustomContextMenu);
        // With equal row sizes the view need not measure each row, which counts with a thousand of
        // them. It holds only while the height does not depend on the instance.
        QVERIFY(list->uniformItemSizes());
        // Without tracking, the view gets mouse moves only while a button is pressed and could not
        // follow the pointer over its rows.
        QVERIFY(list->hasMouseTracking());
    }

    // The rows go through the sort keys by rank: pinned, then latest launch, then name. The ids a,
    // b, c are never in the expected order, so sorting by folder name would not pass.
    void order_data()
    {
        QTest::addColumn<QStringList>("instances");
        QTest::addColumn<QStringList>("expected");
        // Digits compare as numbers: plain text order would put "Pack 10" before "pack 2".
        QTest::newRow("natural names, case ignored")
            << QStringList{"a|Pack 10", "b|pack 2", "c|Pack 1"} << QStringList{"Pack 1", "pack 2", "Pack 10"};
        QTest::newRow("pinned never launched above recent")
            << QStringList{"a|Recent||1700000000000", "b|Pinned|pinned|0"} << QStringList{"Pinned", "Recent"};
        QTest::newRow("latest launch first") << QStringList{"a|Old||1000", "b|Newest||3000", "c|Middle||2000", "d|Never||0"}
                                             << QStringList{"Newest", "Middle", "Old", "Never"};
        // Free has the latest launch, 99, and still comes last, since a pin outweighs the launch
        // time. Late leads the pinned ones with 9, and the tie at 5 goes to Alpha by name.
        QTest::newRow("pinned among themselves by launch then name")
            << QStringList{"a|Zed|pinned|5", "b|Alpha|pinned|5", "c|Late|pinned|9", "d|Free||99"}
            << QStringList{"Late", "Alpha", "Zed", "Free"};
    }

    void order()
    {
        QFETCH(QStringList, instances);
        QFETCH(QStringList, expected);
        load(instances);
        auto sidebar = makeSidebar();
        QCOMPARE(shownNames(sidebar->model()), expected);
    }

    // The order is worked out twice, by the model and by std::sort over plain keys, and the two
    // must agree. After that a row far down is selected and scrolled to.
    void thousandInstancesInOrderWithTheSelectionInView()
    {
        // Every seventh pinned, launch times in ten buckets, names with numbers: the expected order
        // is pinned first, then the later bucket, then the number.
        QStringList lines;
        struct Key {
            bool pinned;
            qint64 launch;
            int number;
        };
        QList<Key> keys;
        for (int i = 0; i < 1000; ++i) {
            // 37 * i modulo 10 scatters the launch times: i = 0, 1, 2, 3 give 0, 7000, 4000, 1000.
            // Neighbouring numbers thus land far apart, and the bucket 0 holds the never launched
            // ones.
            const Key key{i % 7 == 0, qint64((i * 37) % 10) * 1000, i};
            keys.append(key);
            // Each arg() fills the lowest place left, so i is passed twice, for the id and for the
            // name. i = 21 gives "i21|Pack 21|pinned|7000".
            lines.append(QStringLiteral("i%1|Pack %2|%3|%4").arg(i).arg(i).arg(key.pinned ? "pinned" : "").arg(key.launch));
        }
        load(lines);
        // The numbers are unique, so no two keys are equal and std::sort, which is not stable,
        // still has just one possible result.
        std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
            if (a.pinned != b.pinned)
                return a.pinned;
            if (a.launch != b.launch)
                return a.launch > b.launch;
            return a.number < b.number;
        });
        QStringList expected;
        for (const Key& key : keys)
            expected.append(QStringLiteral("Pack %1").arg(key.number));

        auto sidebar = makeSidebar();
        QCOMPARE(shownNames(sidebar->model()), expected);

        sidebar->resize(300, 500);
        sidebar->show();
        QVERIFY(QTest::qWaitForWindowExposed(sidebar.get()));
        // The view works on the sidebar's model, so the list's own index has to be mapped first.
        // 500 is not a multiple of 7 and falls into bucket 0, which puts it at row 957: behind 143
        // pinned rows, 772 later launches and 42 smaller numbers.
        const QModelIndex target = sidebar->model()->mapFromSource(m_instances->getInstanceIndexById(QStringLiteral("i500")));
        sidebar->listView()->setCurrentIndex(target);
        // The view lays its rows out from the event loop, again once the scroll bar took its room.
        QTRY_COMPARE(sidebar->listView()->visualRect(target).width(), sidebar->listView()->viewport()->width());
        // Asked for again once the layout has settled, as a scroll made along with the selection
        // may have used row positions that no longer hold.
        sidebar->listView()->scrollTo(target);
        const QRect shown = sidebar->listView()->visualRect(target);
        // The message prints the row's rectangle and the viewport's size, since a failed
        // contains() alone would tell neither.
        QVERIFY2(sidebar->listView()->viewport()->rect().contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                                                         .arg(shown.x())
                                                                                         .arg(shown.y())
                                                                                         .arg(shown.width())
                                                                                         .arg(shown.height())
                                                                                         .arg(sidebar->listView()->viewport()->width())
                                                                                         .arg(sidebar->listView()->viewport()->height())));
    }

    // Gamma has the oldest launch and starts last; the pin alone must lift it to the top, with no
    // call to sort() and no return to the event loop in between.
    void pinningResorts()
    {
        load({"a|Alpha||300", "b|Beta||200", "c|Gamma||100"});
        auto sidebar = makeSidebar();
        QCOMPARE(shownNames(sidebar->model()), (QStringList{"Alpha", "Beta", "Gamma"}));
        m_instances->getInstanceById(QStringLiteral("c"))->setPinned(true);
        QCOMPARE(shownNames(sidebar->model()), (QStringList{"Gamma", "Alpha", "Beta"}));
    }

    // The order and the search follow an instance's change after both have been used once.
    void changesResortAndRefilter_data()
    {
        // All three instances start unpinned and never launched, so only their names order them
        // before the change. The rows with an empty search check the order, the two with "alp"
        // check the filter.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("renamed, by name") << "b"
                                          << "rename:Aaron" << QString() << QStringList{"Aaron", "Alpha", "Gamma"};
        QTest::newRow("launched, to the top") << "c"
                                              << "launch" << QString() << QStringList{"Gamma", "Alpha", "Beta"};
        QTest::newRow("pinned, to the top") << "b"
                                            << "pin" << QString() << QStringList{"Beta", "Alpha", "Gamma"};
        QTest::newRow("renamed out of the search") << "a"
                                                   << "rename:Omega"
                                                   << "alp" << QStringList{};
        QTest::newRow("renamed into the search") << "c"
                                                 << "rename:Alps"
                                                 << "alp" << QStringList{"Alpha", "Alps"};
    }

    void changesResortAndRefilter()
    {
        QFETCH(QString, id);
        QFETCH(QString, change);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        load({"a|Alpha||0", "b|Beta||0", "c|Gamma||0"});
        auto sidebar = makeSidebar();
        QCOMPARE(shownNames(sidebar->model()), (QStringList{"Alpha", "Beta", "Gamma"}));
        // Set before the change, so the model has already accepted or refused each row and must
        // decide again about the changed one.
        sidebar->model()->setFilterText(search);
        const BaseInstance::Ptr instance = m_instances->getInstanceById(id);
        // mid(7) drops the seven characters of "rename:", so "rename:Aaron" gives "Aaron". A
        // launch is made by marking the instance as running, and a change that is neither of these
        // pins it.
        if (change.startsWith(QStringLiteral("rename:")))
            instance->setName(change.mid(7));
        else if (change == QLatin1String("launch"))
            instance->setMinecraftRunning(true, QDateTime());
        else
            instance->setPinned(true);
        // Read straight after the change, so the model has to have followed it already, not at
        // some later turn of the event loop.
        QCOMPARE(shownNames(sidebar->model()), expected);
    }

    // No instance was ever launched or pinned, so the expected names are in alphabetical order.
    void filter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty shows all") << QString() << QStringList{"Creative", "Hard core", "Vanilla"};
        // No name contains "modded"; Creative can only be found through its group, Modded, and
        // with the case ignored.
        QTest::newRow("group name matches") << QStringLiteral("modded") << QStringList{"Creative"};
        QTest::newRow("name, any case") << QStringLiteral("VAN") << QStringList{"Vanilla"};
        // A filter that trimmed its text would take this for an empty one and show all three; only
        // "Hard core" has a blank.
        QTest::newRow("a blank matches only blanks") << QStringLiteral(" ") << QStringList{"Hard core"};
        QTest::newRow("nothing") << QStringLiteral("zzz") << QStringList{};
    }

    // Sets the text on the model itself, past the search field and its timer, which
    // typingRefiltersOnceAfterAPause() covers.
    void filter()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        load({"a|Creative||0|Modded", "b|Hard core||0|Survival", "c|Vanilla"});
        auto sidebar = makeSidebar();
        sidebar->model()->setFilterText(text);
        QCOMPARE(shownNames(sidebar->model()), expected);
    }

    void typingRefiltersOnceAfterAPause()
    {
        load({"a|Alpha", "b|Bravo"});
        auto sidebar = makeSidebar();
        QSignalSpy fired(sidebar->searchTimer(), &QTimer::timeout);
        QTest::keyClicks(sidebar->searchField(), QStringLiteral("bravo"));
        // Right after the last key the model must still be unfiltered: the text sits in the field
        // until the timer fires.
        QCOMPARE(sidebar->model()->filterText(), QString());
        QCOMPARE(sidebar->model()->rowCount(), 2);
        QTRY_COMPARE(sidebar->model()->filterText(), QStringLiteral("bravo"));
        // One timeout for five keys shows that each key puts off the pending search instead of
        // adding another one.
        QCOMPARE(fired.size(), 1);
        QCOMPARE(shownNames(sidebar->model()), QStringList{"Bravo"});
    }

    void findAndEscapeKeys()
    {
        load({"a|Alpha", "b|Bravo"});
        auto sidebar = makeSidebar();
        sidebar->show();
        // An exposed window is not enough here: widgets get the keyboard focus only in the active
        // window.
        QVERIFY(QTest::qWaitForWindowActive(sidebar.get()));
        sidebar->searchField()->setText(QStringLiteral("alp"));
        sidebar->listView()->setFocus();
        // Sent to the list, so the shortcut is shown to work while the focus is away from the
        // search field. The Find sequence stands for the platform's own keys.
        QTest::keySequence(sidebar->listView(), QKeySequence::Find);
        QTRY_VERIFY(sidebar->searchField()->hasFocus());
        // The old text comes back selected, so the next typing replaces it.
        QCOMPARE(sidebar->searchField()->selectedText(), QStringLiteral("alp"));
        QTRY_COMPARE(sidebar->model()->rowCount(), 1);

        // Escape empties the field at once, while the focus and the full list may follow a little
        // later, hence the two waiting checks.
        QTest::keyClick(sidebar->searchField(), Qt::Key_Escape);
        QVERIFY(sidebar->searchField()->text().isEmpty());
        QTRY_VERIFY(sidebar->listView()->hasFocus());
        QTRY_COMPARE(sidebar->model()->rowCount(), 2);
    }

    // emitted tells whether the delegate announces the commit, stored what the instance is called
    // afterwards.
    void rename_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("emitted");
        QTest::addColumn<QString>("stored");
        QTest::newRow("trimmed") << QStringLiteral("  New name  ") << true << QStringLiteral("New name");
        QTest::newRow("blanks only change nothing") << QStringLiteral("   ") << false << QStringLiteral("Old");
        QTest::newRow("cut to 128") << QString(200, QLatin1Char('x')) << true << QString(128, QLatin1Char('x'));
        // The signal goes out even if nothing differs, so a receiver must not take it as proof of
        // a change.
        QTest::newRow("same name still reported") << QStringLiteral("Old") << true << QStringLiteral("Old");
    }

    // Hands a loose line edit to setModelData(), as a view does on commit, so neither a window nor
    // focus is needed.
    void rename()
    {
        QFETCH(QString, typed);
        QFETCH(bool, emitted);
        QFETCH(QString, stored);
        load({"a|Old"});
        auto sidebar = makeSidebar();
        QSignalSpy changed(sidebar->delegate(), &InstanceSidebarDelegate::textChanged);
        QLineEdit editor;
        editor.setText(typed);
        const QModelIndex index = sidebar->model()->index(0, 0);
        sidebar->delegate()->setModelData(&editor, sidebar->model(), index);
        QCOMPARE(changed.size(), emitted ? 1 : 0);
        if (emitted) {
            // The signal carries the id, the old name and the new name as it is stored, trimmed
            // and cut, not as it was typed.
            QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("a"));
            QCOMPARE(changed.at(0).at(1).toString(), QStringLiteral("Old"));
            QCOMPARE(changed.at(0).at(2).toString(), stored);
        }
        QCOMPARE(m_instances->getInstanceById(QStringLiteral("a"))->name(), stored);
    }

    // The folder of the instance goes (deleted, moved to the trash) while its name is being
    // edited: the commit changes nothing and makes no folder with only its settings in it.
    void renameOfAGoneInstanceMakesNoFolder_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::newRow("deleted") << false;
        QTest::newRow("moved away") << true;
    }
    // Goes through the real view with F2, typing and Return, so that the editor is open at the
    // moment the folder disappears.
    void renameOfAGoneInstanceMakesNoFolder()
    {
        QFETCH(bool, moved);
        load({"a|Old"});
        // Held here: the list drops the instance once it notices the folder is gone.
        const BaseInstance::Ptr instance = m_instances->getInstanceById(QStringLiteral("a"));
        auto sidebar = makeSidebar();
        sidebar->show();
        QVERIFY(QTest::qWaitForWindowExposed(sidebar.get()));
        QListView* view = sidebar->listView();
        view->setFocus();
        view->setCurrentIndex(sidebar->model()->index(0, 0));
        QTest::keyClick(view, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        // The view creates the editor as a child of its viewport. The assignment sits inside the
        // condition so that the pointer is kept once the look-up succeeds.
        QTRY_VERIFY((editor = view->viewport()->findChild<QLineEdit*>()) != nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("New name"));

        const QString folder = QDir(instancesPath()).filePath(QStringLiteral("a"));
        if (moved)
            QVERIFY(QDir().rename(folder, m_dir->filePath(QStringLiteral("trashed-a"))));
        else
            QVERIFY(QDir(folder).removeRecursively());
        QTest::keyClick(editor, Qt::Key_Return);
        // A view deletes a closed editor from the event loop, so its absence shows that the edit
        // is over before the disk is looked at.
        QTRY_VERIFY(!view->viewport()->findChild<QLineEdit*>());

        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(instance->name(), QStringLiteral("Old"));
    }

    // The rows sit on both sides of each change of unit. Units are cut, not rounded: 3599999 ms is
    // just short of 60 minutes and gives 59.
    void playedLine_data()
    {
        QTest::addColumn<qint64>("ago");
        QTest::addColumn<qint64>("played");
        QTest::addColumn<QString>("expected");
        QTest::newRow("59 999 ms") << qint64(59999) << qint64(0) << QStringLiteral("Played just now");
        // A negative age puts the launch after now, as happens when the clock is set back; it
        // reads like a fresh launch.
        QTest::newRow("in the future") << qint64(-5000) << qint64(0) << QStringLiteral("Played just now");
        QTest::newRow("one minute") << qint64(60000) << qint64(0) << QStringLiteral("Played 1 minute(s) ago");
        QTest::newRow("59 minutes") << qint64(3599999) << qint64(0) << QStringLiteral("Played 59 minute(s) ago");
        QTest::newRow("one hour") << qint64(3600000) << qint64(0) << QStringLiteral("Played 1 hour(s) ago");
        QTest::newRow("23 hours") << qint64(86399999) << qint64(0) << QStringLiteral("Played 23 hour(s) ago");
        // The play time is in seconds and follows a middle dot only if it is not 0. It is built
        // with the same Time function, so this test does not tie down its wording.
        QTest::newRow("one day, with play time")
            << qint64(86400000) << qint64(90) << QStringLiteral("Played 1 day(s) ago · ") + Time::prettifyDuration(90, false);
    }

    void playedLine()
    {
        QFETCH(qint64, ago);
        QFETCH(qint64, played);
        QFETCH(QString, expected);
        // now is passed in, which keeps the result free of the real clock. For "one hour" the
        // launch is 1700000000000 - 3600000 = 1699996400000.
        const qint64 now = 1700000000000;
        QCOMPARE(InstanceSidebarDelegate::playedText(now - ago, played, now), expected);
    }

    // A launch time of 0 and a negative one both count as never, and recorded play time is shown
    // all the same.
    void neverPlayed()
    {
        QCOMPARE(InstanceSidebarDelegate::playedText(0, 0, 1700000000000), QStringLiteral("Never played"));
        QCOMPARE(InstanceSidebarDelegate::playedText(-1, 3600, 1700000000000),
                 QStringLiteral("Never played · ") + Time::prettifyDuration(3600, false));
    }

    void rowHeightAndEditor()
    {
        InstanceSidebarDelegate delegate;
        QStyleOptionViewItem option;
        option.rect = QRect(0, 100, 280, 60);
        QFont small;
        small.setPixelSize(6);
        // The style option keeps the font and its metrics in separate fields, so both are set
        // together; otherwise the delegate could measure with the previous font.
        option.font = small;
        option.fontMetrics = QFontMetrics(small);
        QCOMPARE(delegate.sizeHint(option, QModelIndex()), QSize(280, 52));
        QFont large;
        large.setPixelSize(40);
        option.font = large;
        option.fontMetrics = QFontMetrics(large);
        // Two lines of text plus 18 pixels, once that exceeds the minimum of 52 that the small
        // font falls back to.
        QCOMPARE(delegate.sizeHint(option, QModelIndex()).height(), 2 * QFontMetrics(large).height() + 18);
        QVERIFY(delegate.sizeHint(option, QModelIndex()).height() > 52);

        QLineEdit editor;
        delegate.updateEditorGeometry(&editor, option, QModelIndex());
        // The row starts at 0,100. The editor begins 56 pixels in and 8 down, at 56,108, and is
        // 280 - 56 - 10 = 214 wide and 60 - 16 = 44 high, which leaves 10 pixels on the right and
        // 8 below.
        QCOMPARE(editor.geometry(), QRect(56, 108, 280 - 56 - 10, 60 - 16));
    }

    void paintsCards()
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // These ages count from the real clock, as the painted text does not get a fixed time: two
        // minutes for Starred, three days for Modded pack. The empty field before 7200 is the
        // group.
        load({"a|Starred|pinned|" + QString::number(now - 120000) + "||7200", "b|Fresh||0",
              "c|Modded pack||" + QString::number(now - 3 * 86400000LL)});
        auto sidebar = makeSidebar();
        sidebar->resize(300, 400);
        sidebar->show();
        QVERIFY(QTest::qWaitForWindowExposed(sidebar.get()));
        // Row 1 is Modded pack, not Fresh: Starred leads by its pin, and Fresh, never launched,
        // comes last as the idle row 2.
        sidebar->listView()->setCurrentIndex(sidebar->model()->index(1, 0));

        // The selected card is tinted with the highlight colour; an idle row is not.
        const QImage image = sidebar->listView()->viewport()->grab().toImage();
        const QRect selected = sidebar->listView()->visualRect(sidebar->model()->index(1, 0));
        const QRect idle = sidebar->listView()->visualRect(sidebar->model()->index(2, 0));
        // Both samples come from the same spot of their cards, so a difference cannot be due to
        // the position.
        const QColor base = image.pixelColor(idle.left() + 6, idle.center().y());
        const QColor tinted = image.pixelColor(selected.left() + 6, selected.center().y());
        QVERIFY2(tinted != base, qPrintable(tinted.name() + QLatin1Char(' ') + base.name()));
        QVERIFY(selected.height() >= 52);
        UiShots::save(sidebar.get(), QStringLiteral("home-instance-sidebar"));
    }
};

// The macro supplies a main() with the application object that widgets need. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(HomeSidebarTest)
#include "tst_HomeSidebar.moc"
