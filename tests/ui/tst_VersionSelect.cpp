/*
 * Tests the version picker from the bottom up: first the proxy model that picks columns, sorts,
 * filters and searches, then two smaller adapter models, then the selection widget, and last the
 * dialog around it. Apart from the foreign-model test and the metadata test, the cases feed these
 * classes from TestList, an in-memory version list whose rows, provided roles, loaded flag and
 * load result are set by the test. A load runs from getLoadTask() through LoadTask, which writes
 * back into the same list and then reports success or failure. The list is declared before the
 * model, widget or dialog that uses it, so it is destroyed after them.
 */
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "BaseVersionList.h"
#include "Index.h"
#include "MetaVersionList.h"
#include "ShownToolTip.h"
#include "SizeChecks.h"
#include "TestHttpServer.h"
#include "TestMetadataRepo.h"
#include "TestServices.h"
#include "UiShots.h"
#include "icons/PixmapCache.h"
#include "versionselect/AllVersionProxyModel.h"
#include "versionselect/VersionBasicModel.h"
#include "versionselect/VersionListView.h"
#include "versionselect/VersionProxyModel.h"
#include "versionselect/VersionSelectDialog.h"
#include "versionselect/VersionSelectWidget.h"

namespace {
// A version with plain fields that a test can set. descriptor() and name() both return id, so an
// expected name in a test is also the version's id.
struct Item : BaseVersion {
    QString id;
    QString parent;
    QString type = QStringLiteral("release");
    qint64 sort = 0;
    bool recommended = false;
    bool latest = false;
    QString descriptor() const override { return id; }
    QString name() const override { return id; }
    QString typeString() const override { return type; }
};

using ItemPtr = std::shared_ptr<Item>;

// Builds a version from the fields the tests vary most. type stays "release" and latest stays
// false, so a test that needs another value sets it on the returned pointer. An empty parent
// stands for a version tied to no game version.
ItemPtr item(const QString& id, qint64 sort, bool recommended = false, const QString& parent = {})
{
    auto result = std::make_shared<Item>();
    result->id = id;
    result->sort = sort;
    result->recommended = recommended;
    result->parent = parent;
    return result;
}

// LoadTask needs only a pointer to the list, while TestList creates LoadTask objects in its body.
// The forward declaration breaks that circle, and executeTask() is defined below, where both types
// are complete.
class TestList;

// The list's load: hands over the versions queued by the test, then succeeds or fails.
class LoadTask : public Task {
    Q_OBJECT
public:
    explicit LoadTask(TestList* list) : m_list(list) {}
    bool forced = false;

protected:
    void executeTask() override;

private:
    // Not owned. The task writes to the list when it runs, so the list has to outlive every task
    // it handed out.
    TestList* m_list;
};

// The stand-alone source model of the tests. Its public fields are the controls: items holds the
// current rows, nextLoad the rows a load brings, and failWith the error of a load, where an empty
// string means success. Writing to items directly sends no model signals, so a change that an
// attached proxy should see goes through setItems(), append(), setParentOf() or removeLast().
class TestList : public BaseVersionList {
    Q_OBJECT
public:
    QList<ItemPtr> items;
    QList<ItemPtr> nextLoad;
    bool loaded = false;
    QString failWith;
    // Returned by providesRoles(). A test that changes this after the proxy is attached has to set
    // the source model again for the change to count.
    RoleList roles{VersionItemRole, VersionRole, VersionIdRole, ParentGameVersionRole,      RecommendedRole,
                   LatestRole,      TypeRole,    SortRole,      VersionProxyModel::TimeRole};
    QList<bool> loads;  // the force flag of every load task asked for
    // Counts the tasks that really ran, while loads counts the tasks asked for. Comparing the two
    // shows whether a requested task was also started.
    int starts = 0;

    // Makes a new task for each call and notes the force flag at once, so loads is filled even if
    // the task is never started.
    Task::Ptr getLoadTask(bool forceReload) override
    {
        loads.append(forceReload);
        auto task = makeShared<LoadTask>(this);
        task->forced = forceReload;
        return task;
    }
    // Reports a flag and does not look at the rows, so a test can have an empty list that counts
    // as loaded, or a list with rows that does not.
    bool isLoaded() override { return loaded; }
    // There is no range check here, so the index must lie between 0 and count() - 1.
    BaseVersion::Ptr at(int index) const override { return items.at(index); }
    int count() const override { return int(items.size()); }
    void sortVersions() override {}
    RoleList providesRoles() const override { return roles; }
    // Mutable because data() is const and still has to count its calls.
    mutable QHash<int, int> reads;  // data() calls per role
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Counted ahead of the validity check, so that calls with an invalid index show up in the
        // numbers too.
        reads[role]++;
        if (!index.isValid() || index.row() >= count())
            return {};
        const ItemPtr& it = items.at(index.row());
        // The roles that come straight from Item's fields are answered here. The others, such as
        // VersionRole, are left to the base class.
        switch (role) {
            case ParentGameVersionRole:
                return it->parent;
            case RecommendedRole:
                return it->recommended;
            case LatestRole:
                return it->latest;
            case SortRole:
                return it->sort;
            case VersionProxyModel::TimeRole:
                // The sort key doubles as the release time in seconds since 1970, in UTC. A key of
                // 400 gives 1970-01-01 00:06:40, so a higher key is also a later release.
                return QDateTime::fromSecsSinceEpoch(it->sort, Qt::UTC);
            default:
                return BaseVersionList::data(index, role);
        }
    }
    // Replaces the rows inside a model reset, which makes attached models drop what they hold
    // about the old rows.
    void setItems(const QList<ItemPtr>& list)
    {
        beginResetModel();
        items = list;
        endResetModel();
    }
    void append(const ItemPtr& entry)
    {
        // count() is still the old size here, which is the number of the new row: with four rows,
        // first and last are both 4. The entry may be added only after this call.
        beginInsertRows({}, count(), count());
        items.append(entry);
        endInsertRows();
    }
    // A row's game version changes in place.
    void setParentOf(int row, const QString& parent)
    {
        items[row]->parent = parent;
        // No roles are named, which in Qt means that any of them may have changed. A model that
        // keeps copies of the row's values has to read them all again.
        Q_EMIT dataChanged(index(row), index(row));
    }
    // The list must not be empty, since the row announced is count() - 1. As with inserting, the
    // announcement comes before the change and the closing call after it.
    void removeLast()
    {
        beginRemoveRows({}, count() - 1, count() - 1);
        items.removeLast();
        endRemoveRows();
    }
    // Does nothing, because LoadTask puts its rows in place through setItems().
    void updateListData(QList<BaseVersion::Ptr>) override {}

    // Creates the object with its constructor arguments forwarded and hands the raw pointer
    // straight to the shared pointer, so there is no moment in which an unowned object is passed
    // around.
    template <typename T, typename... Args>
    static shared_qobject_ptr<T> makeShared(Args&&... args)
    {
        return shared_qobject_ptr<T>(new T(std::forward<Args>(args)...));
    }
};

// Fills the list before it reports the result, so whoever listens for the end of the task already
// finds the new rows. The rows are put in place on failure as well, which lets a test have a load
// that brings versions and still fails.
void LoadTask::executeTask()
{
    m_list->starts++;
    // An empty nextLoad leaves the present rows alone and sends no reset. A test that fills the
    // list by hand can thus run a load without losing its rows.
    if (!m_list->nextLoad.isEmpty())
        m_list->setItems(m_list->nextLoad);
    // Set before either signal goes out and also when the load fails, so isLoaded() is true from
    // the first load on.
    m_list->loaded = true;
    if (!m_list->failWith.isEmpty())
        emitFailed(m_list->failWith);
    else
        emitSucceeded();
}

// Reads one column from top to bottom as text, so that a single comparison checks row count, order
// and content together. An invalid value turns into an empty string.
QStringList column(const QAbstractItemModel& model, int role = Qt::DisplayRole, int col = 0)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); row++)
        result.append(model.data(model.index(row, col), role).toString());
    return result;
}

QStringList headers(const QAbstractItemModel& model)
{
    QStringList result;
    for (int section = 0; section < model.columnCount(); section++)
        result.append(model.headerData(section, Qt::Horizontal).toString());
    return result;
}

// The shared sample, deliberately out of sort order. By falling sort key it reads 1.20.1 (400),
// 1.20.1-rc1 (300), 1.20 (200), 1.19.4 (100). Two versions are recommended, 1.20.1 and 1.19.4, and
// only 1.19.4 has a parent, "x". Many expected lists below depend on these values, so a change
// here touches them too.
QList<ItemPtr> gameVersions()
{
    return {item("1.19.4", 100, true, "x"), item("1.20.1-rc1", 300), item("1.20.1", 400, true), item("1.20", 200)};
}

// Gives an empty string when nothing is selected, so a comparison with a name fails cleanly and
// does not dereference a null pointer.
QString selectedName(const VersionSelectWidget& widget)
{
    const BaseVersion::Ptr version = widget.selectedVersion();
    return version ? version->name() : QString();
}
}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data only fills the table
// for the slot of the same name, which then runs once for each row and reads it with QFETCH. The
// class has no fields, so each test builds the objects it needs.
class VersionSelectTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The roles go in as the list provides them and the headers come out in the proxy's own order.
    // In "everything" TypeRole is first and VersionRole last, yet Version is the first column and
    // Type the last. Roles such as SortRole or RecommendedRole produce no column.
    void columnsFollowProvidedRoles_data()
    {
        QTest::addColumn<QList<int>>("roles");
        QTest::addColumn<QStringList>("expected");
        using L = BaseVersionList;
        QTest::newRow("none") << QList<int>{} << QStringList{};
        QTest::newRow("game versions") << QList<int>{L::VersionItemRole,         L::VersionRole, L::VersionIdRole, L::ParentGameVersionRole,
                                                     L::RecommendedRole,         L::LatestRole,  L::TypeRole,      L::SortRole,
                                                     VersionProxyModel::TimeRole}
                                       << QStringList{"Version", "Released", "Type"};
        QTest::newRow("installed javas") << QList<int>{L::VersionItemRole, L::VersionRole, L::ArchitectureRole, L::PathRole}
                                         << QStringList{"Version", "Architecture", "Path"};
        QTest::newRow("java runtimes") << QList<int>{L::VersionRole, L::JavaNameRole, VersionProxyModel::TimeRole, L::TypeRole}
                                       << QStringList{"Version", "Java Name", "Released", "Type"};
        QTest::newRow("everything") << QList<int>{L::TypeRole,     L::BranchRole, VersionProxyModel::TimeRole, L::JavaMajorRole,
                                                  L::JavaNameRole, L::PathRole,   L::ArchitectureRole,         L::VersionRole}
                                    << QStringList{"Version",       "Architecture", "Path",   "Java Name",
                                                   "Major Version", "Released",     "Branch", "Type"};
    }
    void columnsFollowProvidedRoles()
    {
        QFETCH(QList<int>, roles);
        QFETCH(QStringList, expected);
        TestList list;
        list.roles = roles;
        list.setItems(gameVersions());
        VersionProxyModel proxy;
        proxy.setSourceModel(&list);
        QCOMPARE(headers(proxy), expected);
        // The number of rows does not depend on the columns: with no roles at all there are still
        // four rows. No cell can be addressed then, which is why index(0, 0) is expected to be
        // invalid in that case.
        QCOMPARE(proxy.rowCount(), 4);
        if (expected.isEmpty())
            QVERIFY(!proxy.index(0, 0).isValid());
        else
            QCOMPARE(proxy.headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("The name of the version."));
    }

    // The source has two strings but is not a BaseVersionList, so the proxy is expected to show no
    // rows and no columns, just as if it had no source.
    void notAListCountsAsNone()
    {
        QStringListModel other({"a", "b"});
        VersionProxyModel proxy;
        proxy.setSourceModel(&other);
        QCOMPARE(proxy.rowCount(), 0);
        QCOMPARE(proxy.columnCount(), 0);
    }

    void sortsNewestFirstAndKeepsEqualKeysInOrder()
    {
        TestList list;
        list.setItems({item("b", 5), item("old", 1), item("a", 5), item("new", 9)});
        VersionProxyModel proxy;
        proxy.setSourceModel(&list);
        // "b" and "a" share the key 5 and keep the order of the list, b before a. Sorting ties by
        // name would turn them round.
        QCOMPARE(column(proxy), (QStringList{"new", "b", "a", "old"}));
        // The top row is "new" with key 9, nine seconds into 1970 in UTC, so the Released column
        // holds the first of January.
        QCOMPARE(proxy.data(proxy.index(0, 1)).toDate(), QDate(1970, 1, 1));
        QCOMPARE(proxy.data(proxy.index(0, 0), Qt::ToolTipRole).toString(), QStringLiteral("new"));
    }

    // An empty parent in the table means that no filter is set. With equals("x") only 1.19.4
    // passes. With equalsOrEmpty("x") the three versions without a parent pass as well, and
    // equalsOrEmpty("nope") drops just 1.19.4, whose parent is neither empty nor "nope".
    void searchAndFilters_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<bool>("exactIfPresent");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no search") << ""
                                   << "" << false << QStringList{"1.20.1", "1.20.1-rc1", "1.20", "1.19.4"};
        QTest::newRow("rc ignores case") << "RC"
                                         << "" << false << QStringList{"1.20.1-rc1"};
        QTest::newRow("exact unknown parent") << ""
                                              << "nope" << false << QStringList{};
        QTest::newRow("exact parent") << ""
                                      << "x" << false << QStringList{"1.19.4"};
        QTest::newRow("exact or empty") << ""
                                        << "x" << true << QStringList{"1.20.1", "1.20.1-rc1", "1.20", "1.19.4"};
        QTest::newRow("exact or empty unknown") << ""
                                                << "nope" << true << QStringList{"1.20.1", "1.20.1-rc1", "1.20"};
    }
    void searchAndFilters()
    {
        QFETCH(QString, search);
        QFETCH(QString, parent);
        QFETCH(bool, exactIfPresent);
        QFETCH(QStringList, expected);
        TestList list;
        list.setItems(gameVersions());
        VersionProxyModel proxy;
        // Attached before the source is set, so the tester also watches the change from an empty
        // model to a filled one, and every signal the search and the filter cause after it.
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setSourceModel(&list);
        proxy.setSearch(search);
        if (!parent.isEmpty())
            proxy.setFilter(BaseVersionList::ParentGameVersionRole,
                            exactIfPresent ? Filters::equalsOrEmpty(parent) : Filters::equals(parent));
        QCOMPARE(column(proxy), expected);
    }

    // A keystroke reads nothing from the list again; what the list changes is read afresh, also
    // after the same list was set again (as a page does on a refresh).
    void searchReadsTheListOnceAndFollowsItsChanges_data()
    {
        QTest::addColumn<bool>("setAgain");
        QTest::newRow("set once") << false;
        QTest::newRow("set again") << true;
    }
    void searchReadsTheListOnceAndFollowsItsChanges()
    {
        QFETCH(bool, setAgain);
        TestList list;
        list.setItems(gameVersions());
        VersionProxyModel proxy;
        proxy.setSourceModel(&list);
        if (setAgain)
            proxy.setSourceModel(&list);
        proxy.setFilter(BaseVersionList::ParentGameVersionRole, Filters::equalsOrEmpty("x"));
        QCOMPARE(column(proxy), (QStringList{"1.20.1", "1.20.1-rc1", "1.20", "1.19.4"}));
        // Filtering and reading the column above have already made the proxy fetch what it needs.
        // From here the counters show only what the searches cost.
        list.reads.clear();
        // The searches both narrow and widen the result, and the last one brings all rows back.
        // Even rows that return have to come from values the proxy already holds, so the three
        // counters stay at 0.
        for (const char* search : {"1", "1.", "1.2", "1.20", "1.2", ""})
            proxy.setSearch(search);
        QCOMPARE(list.reads.value(BaseVersionList::VersionRole), 0);
        QCOMPARE(list.reads.value(BaseVersionList::ParentGameVersionRole), 0);
        QCOMPARE(list.reads.value(BaseVersionList::SortRole), 0);
        proxy.setSearch("1.20");
        QCOMPARE(column(proxy), (QStringList{"1.20.1", "1.20.1-rc1", "1.20"}));
        // 1.20 now belongs to another game version; a new version comes.
        list.setParentOf(3, "y");
        // Source row 3 is 1.20. Its parent was empty and is now "y", which equalsOrEmpty("x")
        // rejects, so the row leaves although it still matches the search.
        QCOMPARE(column(proxy), (QStringList{"1.20.1", "1.20.1-rc1"}));
        list.append(item("1.20.2", 500));
        QCOMPARE(column(proxy), (QStringList{"1.20.2", "1.20.1", "1.20.1-rc1"}));
        proxy.setFilter(BaseVersionList::ParentGameVersionRole, Filters::equals("y"));
        // The search for "1.20" is still in force next to the new filter. Only 1.20 has the parent
        // "y", and it was hidden a moment ago, so this also shows that the changed parent was
        // stored.
        QCOMPARE(column(proxy), QStringList{"1.20"});
    }

    // The rows a keystroke takes away and brings back move in one layout change; a row that stays
    // keeps its selection, and equal release times stay in the list's order.
    void searchIsOneLayoutChange()
    {
        TestList list;
        list.setItems({item("b 1", 5), item("old 1", 1), item("a 2", 5), item("new 2", 9), item("c 1", 5)});
        VersionProxyModel proxy;
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setSourceModel(&list);
        QCOMPARE(column(proxy), (QStringList{"new 2", "b 1", "a 2", "c 1", "old 1"}));
        QItemSelectionModel selection(&proxy);
        // Row 3 is "c 1". The selection model follows it by persistent index, so the proxy has to
        // move those indexes itself when rows shift.
        selection.setCurrentIndex(proxy.index(3, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QSignalSpy removed(&proxy, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&proxy, &QAbstractItemModel::rowsInserted);
        QSignalSpy layout(&proxy, &QAbstractItemModel::layoutChanged);
        proxy.setSearch("1");
        QCOMPARE(column(proxy), (QStringList{"b 1", "c 1", "old 1"}));
        // The search drops "new 2" and "a 2", which stood above, so "c 1" moves from row 3 to row
        // 1. Clearing the search moves it back, and the selection goes with it both ways.
        QCOMPARE(selection.currentIndex().data().toString(), QStringLiteral("c 1"));
        QCOMPARE(selection.selectedRows().size(), 1);
        proxy.setSearch("");
        QCOMPARE(column(proxy), (QStringList{"new 2", "b 1", "a 2", "c 1", "old 1"}));
        QCOMPARE(selection.currentIndex().data().toString(), QStringLiteral("c 1"));
        QCOMPARE(removed.size(), 0);
        QCOMPARE(inserted.size(), 0);
        // One layout change for each of the two searches so far. The spies for removed and
        // inserted rows stay empty, as a search does not announce rows one by one.
        QCOMPARE(layout.size(), 2);
        proxy.setSearch("new");
        // "c 1" does not contain "new". Its persistent index must become invalid and not point at
        // whichever row now has its number.
        QVERIFY(!selection.currentIndex().isValid());
    }

    // Filters are kept by role. If the second were added to the first, no version could have both
    // "nope" and "x" as parent and the result would stay empty.
    void newFilterForARoleReplacesTheOld()
    {
        TestList list;
        list.setItems(gameVersions());
        VersionProxyModel proxy;
        proxy.setSourceModel(&list);
        proxy.setFilter(BaseVersionList::ParentGameVersionRole, Filters::equals("nope"));
        QCOMPARE(proxy.rowCount(), 0);
        proxy.setFilter(BaseVersionList::ParentGameVersionRole, Filters::equals("x"));
        QCOMPARE(column(proxy), QStringList{"1.19.4"});
    }

    // Rows count in the proxy's order. Unfiltered, the recommended rows are 0 (1.20.1) and 3
    // (1.19.4), and the last one wins. The search for "1.20" hides row 3, which leaves 1.20.1.
    // When no visible row is recommended the answer is row 0, and with no rows it is an invalid
    // index.
    void recommendedIsTheLastRecommendedRow()
    {
        TestList list;
        list.setItems(gameVersions());
        VersionProxyModel proxy;
        proxy.setSourceModel(&list);
        QCOMPARE(proxy.getRecommended().data().toString(), QStringLiteral("1.19.4"));
        proxy.setSearch("1.20");
        QCOMPARE(proxy.getRecommended().data().toString(), QStringLiteral("1.20.1"));
        proxy.setSearch("rc");
        QCOMPARE(proxy.getRecommended().row(), 0);
        proxy.setSearch("none at all");
        QVERIFY(!proxy.getRecommended().isValid());
        list.roles.removeAll(BaseVersionList::RecommendedRole);
        proxy.setSearch({});
        // The list still answers RecommendedRole with true for 1.19.4, but no longer says that it
        // provides the role. Setting the source again makes the proxy take up the new roles, and
        // it then falls back to row 0 instead of row 3.
        proxy.setSourceModel(&list);
        QCOMPARE(proxy.getRecommended().row(), 0);
    }

    // The mark is meant for the eye only. VersionRole and the tooltip keep the bare "1.20", so
    // code that compares version names is not thrown off by the suffix.
    void installedMarkOnlyInTheDisplay()
    {
        TestList list;
        list.setItems(gameVersions());
        VersionProxyModel proxy;
        proxy.setSourceModel(&list);
        proxy.setCurrentVersion("1.20");
        const QModelIndex index = proxy.index(2, 0);
        QCOMPARE(index.data().toString(), QStringLiteral("1.20 (installed)"));
        QCOMPARE(index.data(BaseVersionList::VersionRole).toString(), QStringLiteral("1.20"));
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), QStringLiteral("1.20"));
        // 1.20.1 begins with the current version's name but is another version, so it must not get
        // the mark.
        QCOMPARE(proxy.index(0, 0).data().toString(), QStringLiteral("1.20.1"));
        QVERIFY(index.data(BaseVersionList::VersionItemRole).value<BaseVersion::Ptr>());
        QVERIFY(!proxy.index(0, 1).data(BaseVersionList::BranchRole).isValid());
    }

    // Version ids come from the metadata server; the tip shows them as written.
    void toolTipShowsTheIdAsWritten_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("image") << "<img src=\"x.png\">1.20";
        QTest::newRow("bold") << "<b>1.20</b>";
        QTest::newRow("entity") << "&lt;b&gt;1.20";
        QTest::newRow("plain") << "1.20";
    }
    void toolTipShowsTheIdAsWritten()
    {
        QFETCH(QString, id);
        TestList list;
        list.setItems({item(id, 1)});
        VersionProxyModel proxy;
        proxy.setSourceModel(&list);
        // Qt shows a tooltip as rich text if it looks like markup. Taken that way, "<b>1.20</b>"
        // would lose its tags and "&lt;b&gt;1.20" would read "<b>1.20". The comparison is
        // therefore made on the text as displayed, not on the raw role value.
        QCOMPARE(shownToolTip(proxy.index(0, 0).data(Qt::ToolTipRole).toString()), id);
    }

    // A latest or recommended version explains its icon in the tooltip, and any other shows its
    // name there. The keys 900, 400 and 100 put the three versions in rows 0, 1 and 2 in the order
    // they are listed.
    void decorationAndTooltips()
    {
        PixmapCache cache;
        TestList list;
        auto latest = item("snap", 900);
        latest->latest = true;
        list.setItems({latest, item("1.20.1", 400, true), item("plain", 100)});
        VersionProxyModel proxy;
        proxy.setSourceModel(&list);
        QCOMPARE(proxy.index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Latest"));
        QCOMPARE(proxy.index(1, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Recommended"));
        QCOMPARE(proxy.index(2, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("plain"));
        QCOMPARE(proxy.index(0, 0).data(Qt::DecorationRole).userType(), QMetaType::QIcon);
        const QVariant blank = proxy.index(2, 0).data(Qt::DecorationRole);
        // A row with nothing to mark still returns a picture, a 16 by 16 pixmap, and not an empty
        // value. The type differs from the marked rows, which return a QIcon.
        QCOMPARE(blank.userType(), QMetaType::QPixmap);
        QCOMPARE(blank.value<QPixmap>().size(), QSize(16, 16));
        QPixmap cached;
        QVERIFY(PixmapCache::find(QStringLiteral("placeholder"), &cached));
        // Equal cache keys mean that both pixmaps share the same contents. The proxy thus hands
        // out the stored placeholder each time and does not draw a new one per call.
        QCOMPARE(proxy.index(2, 0).data(Qt::DecorationRole).value<QPixmap>().cacheKey(), cached.cacheKey());
        QVERIFY(!proxy.index(2, 1).data(Qt::DecorationRole).isValid());
    }

    void changesArePassedOn()
    {
        TestList list;
        list.setItems(gameVersions());
        VersionProxyModel proxy;
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setSourceModel(&list);
        QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
        const QModelIndex top = proxy.sourceModel()->index(0, 0);
        // The slot is called directly with a range in column 0, rows 0 to 1. One signal has to
        // come out, and its bottom right corner is in column 2, the last of Version, Released and
        // Type, since a changed version can affect each of its cells.
        proxy.sourceDataChanged(top, proxy.sourceModel()->index(1, 0));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(1).toModelIndex().column(), 2);
        QStandardItemModel tree;
        auto* folder = new QStandardItem("folder");
        folder->appendRow(new QStandardItem("child"));
        tree.appendRow(folder);
        // The first index is a child of the folder and the second is the folder itself. They have
        // different parents and so form no valid range, and the proxy must not pass anything on:
        // the count stays at 1.
        proxy.sourceDataChanged(tree.index(0, 0, tree.index(0, 0)), tree.index(0, 0));
        QCOMPARE(changed.size(), 1);
        list.append(item("2.0", 999));
        // The new version is the last row of the list but has the highest key, so the proxy has to
        // place it on top. Removing the list's last row then takes away that top row.
        QCOMPARE(column(proxy).first(), QStringLiteral("2.0"));
        list.removeLast();
        QCOMPARE(proxy.rowCount(), 4);
    }

    // VersionBasicModel answers VersionItemRole with the name as text and gives no tooltip.
    // AllVersionProxyModel puts an extra row on top of the source rows.
    void adapters()
    {
        TestList list;
        list.setItems({item("a", 3), item("b", 2), item("c", 1)});
        VersionBasicModel basic;
        basic.setSourceModel(&list);
        QCOMPARE(basic.data(basic.index(1, 0), BaseVersionList::VersionItemRole).toString(), QStringLiteral("b"));
        QVERIFY(!basic.data(basic.index(1, 0), Qt::ToolTipRole).isValid());

        AllVersionProxyModel all;
        all.setSourceModel(&list);
        QCOMPARE(all.rowCount(), 4);
        QCOMPARE(all.data(all.index(0, 0)).toString(), QStringLiteral("All Versions"));
        // The extra row has an empty version and the item value "all", so callers can tell it from
        // a real one. The source rows follow in their own order.
        QCOMPARE(column(all, BaseVersionList::VersionRole), (QStringList{"", "a", "b", "c"}));
        QCOMPARE(all.data(all.index(0, 0), BaseVersionList::VersionItemRole).toString(), QStringLiteral("all"));
        QVERIFY(all.data(all.index(3, 0), BaseVersionList::VersionItemRole).value<BaseVersion::Ptr>());
        QCOMPARE(all.flags(all.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // The extra row shifts the others by one: proxy row 3 is source row 2, and source row 0 is
        // proxy row 1.
        QCOMPARE(all.mapToSource(all.index(3, 0)).row(), 2);
        QCOMPARE(all.mapFromSource(list.index(0, 0)).row(), 1);
    }

    void widgetPreselectsCurrentThenRecommended_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");
        QTest::newRow("current") << "1.20"
                                 << "1.20";
        QTest::newRow("unknown current") << "9.9"
                                         << "1.19.4";
        QTest::newRow("no current") << ""
                                    << "1.19.4";
    }
    // The current version wins if the list has it. An unknown or empty one falls back to the
    // recommended row, which is 1.19.4 as the last recommended one.
    void widgetPreselectsCurrentThenRecommended()
    {
        QFETCH(QString, current);
        QFETCH(QString, expected);
        TestList list;
        list.setItems(gameVersions());
        list.loaded = true;
        VersionSelectWidget widget;
        QSignalSpy selected(&widget, &VersionSelectWidget::selectedVersionChanged);
        // Has to come before initialize(): the list is already loaded, so the row is chosen within
        // that call, without waiting for a task.
        widget.setCurrentVersion(current);
        widget.initialize(&list);
        QVERIFY(list.loads.isEmpty());
        QCOMPARE(selectedName(widget), expected);
        QVERIFY(!selected.isEmpty());
        QCOMPARE(selected.last().at(0).value<BaseVersion::Ptr>()->name(), expected);
    }

    void widgetLoadsAnUnloadedList()
    {
        TestList list;
        list.nextLoad = gameVersions();
        VersionSelectWidget widget;
        widget.resize(500, 400);
        widget.show();
        widget.initialize(&list);
        // The list is not marked as loaded, so one load is asked for, and without force. The rows
        // may arrive only later, which is why the next check waits for the selection.
        QCOMPARE(list.loads, QList<bool>{false});
        QTRY_COMPARE(selectedName(widget), QStringLiteral("1.19.4"));
        QVERIFY(!widget.findChild<QProgressBar*>("sneakyProgressBar")->isVisible());
        QVERIFY(!widget.isLoading());
        UiShots::save(&widget, QStringLiteral("VersionSelectWidget"));
    }

    void searchSelectsFirstMatchAndKeysMove()
    {
        TestList list;
        list.setItems(gameVersions());
        list.loaded = true;
        VersionSelectWidget widget;
        widget.show();
        widget.initialize(&list);
        QLineEdit* search = widget.searchField();
        QTest::keyClicks(search, "1.20");
        // Before the search 1.19.4 was selected as the recommended version. The text filters it
        // out, and the choice goes to the first match.
        QCOMPARE(selectedName(widget), QStringLiteral("1.20.1"));
        // The key goes to the search field, yet the selection in the list moves, so the user can
        // type and choose without changing focus.
        QTest::keyClick(search, Qt::Key_Down);
        QCOMPARE(selectedName(widget), QStringLiteral("1.20.1-rc1"));
        QTest::keyClick(search, Qt::Key_Up);
        QCOMPARE(selectedName(widget), QStringLiteral("1.20.1"));
        // Up on row 0 is the field's own key.
        QTest::keyClick(search, Qt::Key_Up);
        QCOMPARE(selectedName(widget), QStringLiteral("1.20.1"));
        QTest::keyClick(search, Qt::Key_Down);
        search->selectAll();
        QTest::keyClick(search, Qt::Key_Backspace);
        QCOMPARE(widget.proxy()->rowCount(), 4);
        // When the rows come back the selected version is kept. The widget neither returns to the
        // first row nor to the recommended one.
        QCOMPARE(selectedName(widget), QStringLiteral("1.20.1-rc1"));
    }

    // A search that leaves no row shows the empty text and tells that nothing is selected; clearing
    // it brings the rows back.
    void searchForNothingShowsTheEmptyText()
    {
        TestList list;
        list.setItems(gameVersions());
        list.loaded = true;
        VersionSelectWidget widget;
        widget.resize(600, 400);
        widget.show();
        widget.initialize(&list);
        QVERIFY(widget.selectedVersion());
        QSignalSpy changed(&widget, &VersionSelectWidget::selectedVersionChanged);
        VersionListView* view = widget.view();
        // Taken while rows are shown. The view can tell where the bubble would be, so the same
        // spot can be compared with and without it.
        const QRect bubble = view->emptyBubbleRect();
        const QColor windowText = view->palette().color(QPalette::WindowText);
        QTest::keyClicks(widget.searchField(), "zz");
        QCOMPARE(widget.proxy()->rowCount(), 0);
        QVERIFY(!widget.selectedVersion());
        QVERIFY(!changed.isEmpty());
        // The signal must come with a null version. Without it a listener would go on using the
        // version that the search has just hidden.
        QVERIFY(!changed.last().at(0).value<BaseVersion::Ptr>());
        // The spot is three pixels inside the bubble's left edge at half height, close enough to
        // the edge to hit the fill and not a letter. The bubble is filled with the palette's
        // window text colour.
        QCOMPARE(view->viewport()->grab().toImage().pixelColor(bubble.left() + 3, bubble.center().y()), windowText);
        widget.searchField()->selectAll();
        QTest::keyClick(widget.searchField(), Qt::Key_Backspace);
        QCOMPARE(widget.proxy()->rowCount(), 4);
        // Nothing was selected when the rows returned, so the first row is taken, not 1.19.4 as
        // before the search.
        QCOMPARE(selectedName(widget), QStringLiteral("1.20.1"));
        QVERIFY(view->viewport()->grab().toImage().pixelColor(bubble.left() + 3, bubble.center().y()) != windowText);
    }

    void downWithoutCurrentRowSelectsRowZero()
    {
        TestList list;
        list.setItems(gameVersions());
        VersionSelectWidget widget;
        widget.show();
        // The source is given straight to the proxy and initialize() is left out, so no row has
        // been preselected and the Down key starts from nothing.
        widget.proxy()->setSourceModel(&list);
        QVERIFY(!widget.selectedVersion());
        QTest::keyClick(widget.searchField(), Qt::Key_Down);
        QCOMPARE(selectedName(widget), QStringLiteral("1.20.1"));
    }

    // The load delivers its four versions and then fails. The error box has to appear, but the
    // rows that did arrive stay usable and the recommended one is selected.
    void failedLoadShowsErrorAndStillPreselects()
    {
        TestList list;
        list.nextLoad = gameVersions();
        list.failWith = QStringLiteral("server said no");
        VersionSelectWidget widget;
        widget.show();
        widget.initialize(&list);
        QTRY_VERIFY(widget.findChild<QMessageBox*>("listUpdateFailedBox"));
        auto* box = widget.findChild<QMessageBox*>("listUpdateFailedBox");
        QCOMPARE(box->windowTitle(), QStringLiteral("Error"));
        QCOMPARE(box->text(), QStringLiteral("List update failed:\nserver said no"));
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QVERIFY(!widget.findChild<QProgressBar*>("sneakyProgressBar")->isVisible());
        QCOMPARE(selectedName(widget), QStringLiteral("1.19.4"));
        box->close();
    }

    // The owner's text for a failed load takes the empty text's place until a load works again;
    // without one, a failed load shows the empty text.
    void failedLoadShowsTheErrorText_data()
    {
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QString>("shownAfterFailure");
        QTest::newRow("with an error text") << "Couldn't load the list!"
                                            << "Couldn't load the list!";
        QTest::newRow("without") << QString() << "Nothing here";
    }
    void failedLoadShowsTheErrorText()
    {
        QFETCH(QString, errorText);
        QFETCH(QString, shownAfterFailure);
        TestList list;
        list.failWith = QStringLiteral("server said no");
        VersionSelectWidget widget;
        widget.setEmptyString(QStringLiteral("Nothing here"));
        if (!errorText.isEmpty())
            widget.setEmptyErrorString(errorText);
        widget.show();
        widget.initialize(&list);
        QTRY_VERIFY(widget.findChild<QMessageBox*>("listUpdateFailedBox"));
        // The view gives the text it shows as its accessible description, so the test can read it
        // without looking at pixels.
        QCOMPARE(widget.view()->accessibleDescription(), shownAfterFailure);
        widget.findChild<QMessageBox*>("listUpdateFailedBox")->close();
        list.failWith.clear();
        // nextLoad is empty, so this load succeeds without bringing a row. The list is still
        // empty, and only the text may change, from the error back to the plain one.
        widget.loadList(true);
        QTRY_VERIFY(!widget.isLoading());
        QCOMPARE(widget.view()->accessibleDescription(), QStringLiteral("Nothing here"));
    }

    // A column that fits its contents fits the rows in view, over a long list and after a search.
    void fittedColumnFitsTheRowsInView()
    {
        const QString wide = QStringLiteral("1.99-a-rather-long-experimental-snapshot-name");
        QList<ItemPtr> items;
        // The keys 0 to 2999 lie below the 5000 of the wide name, which puts that name in row 0
        // and so in view. The other names are short, so the column gets wide enough only if that
        // row is measured.
        for (int i = 0; i < 3000; ++i)
            items.append(item(QStringLiteral("1.0.%1").arg(i), i));
        items.append(item(wide, 5000));
        TestList list;
        list.setItems(items);
        list.loaded = true;
        VersionSelectWidget widget;
        widget.resize(900, 400);
        // Column 1 takes up the spare width, which leaves column 0 to be sized by its contents.
        widget.setResizeOn(1);
        widget.initialize(&list);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QCOMPARE(widget.proxy()->index(0, 0).data().toString(), wide);
        QHeaderView* header = widget.view()->header();
        // The width of the bare text. The section also has to hold icon and margins, so the checks
        // ask for at least this much and not for an exact size.
        const int needed = widget.view()->fontMetrics().horizontalAdvance(wide);
        QTRY_VERIFY(header->sectionSize(0) >= needed);

        widget.searchField()->setFocus();
        QTest::keyClicks(widget.searchField(), QStringLiteral("snap"));
        QTRY_COMPARE(widget.proxy()->rowCount(), 1);
        QTRY_VERIFY(header->sectionSize(0) >= needed);

        // Measured again in a larger font.
        QFont larger = widget.view()->font();
        larger.setPointSize(larger.pointSize() * 2);
        widget.view()->setFont(larger);
        const int neededLarger = QFontMetrics(larger).horizontalAdvance(wide);
        // Guards the check after it: if the larger font made no difference in width, the old
        // column size would pass without having been measured again.
        QVERIFY(neededLarger > needed);
        QTRY_VERIFY(header->sectionSize(0) >= neededLarger);
    }

    // The empty text fits its list at every size and font: the bubble stays clear of the
    // viewport's edges, and no letter is drawn outside it.
    void emptyTextFitsEverySize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("pointSize");
        QTest::newRow("roomy") << QSize(600, 400) << 9;
        QTest::newRow("short box") << QSize(420, 110) << 9;
        QTest::newRow("short box, large font") << QSize(420, 110) << 20;
        QTest::newRow("narrow box, large font") << QSize(220, 150) << 16;
        QTest::newRow("tiny box, large font") << QSize(200, 90) << 24;
    }
    // Draws the view and looks at each pixel. Outside the bubble everything must have the
    // background colour, and inside there must be something other than the fill, or an empty
    // bubble would pass.
    void emptyTextFitsEverySize()
    {
        QFETCH(QSize, size);
        QFETCH(int, pointSize);
        TestList list;
        list.loaded = true;
        VersionSelectWidget widget;
        QFont font = widget.font();
        font.setPointSize(pointSize);
        widget.setFont(font);
        widget.resize(size);
        widget.show();
        widget.setEmptyString(QStringLiteral("No versions are currently available for Minecraft 1.12.2-pre3"));
        widget.initialize(&list);
        VersionListView* view = widget.view();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        const QImage drawn = view->viewport()->grab().toImage();
        const QRect bubble = view->emptyBubbleRect();
        QVERIFY(view->viewport()->rect().contains(bubble));
        // The corner pixel serves as the background sample. It is usable only because the bubble
        // stays clear of the viewport's edges.
        const QColor background = drawn.pixelColor(0, 0);
        const QColor windowText = view->palette().color(QPalette::WindowText);
        int outside = 0;
        int letters = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                if (!bubble.contains(x, y))
                    outside += pixel != background ? 1 : 0;
                else if (bubble.adjusted(6, 6, -6, -6).contains(x, y))
                    letters += pixel != windowText ? 1 : 0;
            }
        }
        QCOMPARE(outside, 0);
        QVERIFY(letters > 0);
        if (pointSize == 20)
            UiShots::save(&widget, QStringLiteral("VersionSelectWidget-empty-large-font"));
    }

    // In a narrow column the empty text gets smaller before a word is broken; only a word that
    // even the smallest size cannot hold is broken, and no letter is lost.
    void emptyTextBreaksWordsLast_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wholeWords");
        QTest::newRow("narrow column") << "Couldn't load or download the Java version lists!" << 150 << true;
        QTest::newRow("narrow column, roomy height") << "No Java versions are currently available in the meta." << 140 << true;
        QTest::newRow("a word too long for any size") << "Nothing for Pneumonoultramicroscopicsilicovolcanoconiosis here" << 140 << false;
    }
    // Compares the words on the drawn lines with the words of the text. The width is small enough
    // to force several lines, and the height of 420 leaves room for them.
    void emptyTextBreaksWordsLast()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(bool, wholeWords);
        TestList list;
        list.loaded = true;
        VersionSelectWidget widget;
        widget.resize(width, 420);
        widget.show();
        widget.setEmptyString(text);
        widget.initialize(&list);
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        const QStringList lines = widget.view()->emptyTextLines();
        QVERIFY(lines.size() > 1);
        const QStringList words = text.split(QLatin1Char(' '));
        bool allWhole = true;
        for (const QString& line : lines) {
            for (const QString& word : line.split(QLatin1Char(' ')))
                allWhole = allWhole && words.contains(word);
        }
        // Compared for equality, so the overlong word really has to be broken in its case. On
        // failure the lines are printed with slashes between them.
        QVERIFY2(allWhole == wholeWords, qPrintable(lines.join(QStringLiteral(" / "))));
        // Line breaks replace spaces, so both sides are compared without spaces. This finds lost
        // and doubled letters, and also any hyphen added at a break.
        QCOMPARE(lines.join(QString()).remove(QLatin1Char(' ')), QString(text).remove(QLatin1Char(' ')));
        QVERIFY(widget.view()->viewport()->rect().contains(widget.view()->emptyBubbleRect()));
    }

    void emptyBubbleFollowsTheRows()
    {
        TestList list;
        list.loaded = true;
        VersionSelectWidget widget;
        widget.resize(600, 400);
        widget.show();
        widget.setEmptyString(QStringLiteral("No versions are currently available for Minecraft 1.12"));
        widget.initialize(&list);
        VersionListView* view = widget.view();
        QCOMPARE(view->accessibleDescription(), QStringLiteral("No versions are currently available for Minecraft 1.12"));
        QImage empty = view->viewport()->grab().toImage();
        const QRect bubble = view->emptyBubbleRect();
        QVERIFY(view->viewport()->rect().contains(bubble));
        QCOMPARE(bubble.center(), view->viewport()->rect().center());
        const QColor windowText = view->palette().color(QPalette::WindowText);
        QCOMPARE(empty.pixelColor(bubble.left() + 3, bubble.center().y()), windowText);
        UiShots::save(&widget, QStringLiteral("VersionSelectWidget-empty"));
        // One row is enough to remove the bubble, and taking it away again brings the bubble back.
        // The view has to repaint on both changes without a new call to initialize().
        list.append(item("1.0", 1));
        QCOMPARE(view->viewport()->grab().toImage().pixelColor(bubble.left() + 3, bubble.center().y()) == windowText, false);
        list.removeLast();
        QCOMPARE(view->viewport()->grab().toImage().pixelColor(bubble.left() + 3, bubble.center().y()), windowText);
    }

    void dialogLoadsOnOpenAndRefreshForces()
    {
        TestList list;
        list.setItems(gameVersions());
        list.loaded = true;
        VersionSelectDialog dialog(&list, QStringLiteral("Choose Minecraft version"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Choose Minecraft version"));
        QVERIFY2(SizeChecks::roomyFault(&dialog).isEmpty(), qPrintable(SizeChecks::roomyFault(&dialog)));
        dialog.setResizeOn(1);
        dialog.prepare();
        // Unlike the bare widget, the dialog asks for a load even though the list says it is
        // loaded. The load is not forced, and as the task finishes within prepare() the checks
        // need no waiting.
        QCOMPARE(list.loads, QList<bool>{false});
        QCOMPARE(list.starts, 1);
        QCOMPARE(selectedName(*dialog.widget()), QStringLiteral("1.19.4"));
        QCOMPARE(dialog.widget()->view()->header()->sectionResizeMode(1), QHeaderView::Stretch);
        // The user's choice survives a reload.
        dialog.widget()->view()->setCurrentIndex(dialog.widget()->proxy()->index(1, 0));
        auto* refresh = dialog.findChild<QPushButton*>("refreshButton");
        QCOMPARE(refresh->text(), QStringLiteral("&Refresh"));
        QCOMPARE(refresh->toolTip(), QStringLiteral("Reloads the version list."));
        // nextLoad is empty, so the rows stay as they are during this forced load. Its end must
        // not move the selection from 1.20.1-rc1 back to the recommended 1.19.4.
        refresh->click();
        QCOMPARE(list.loads, (QList<bool>{false, true}));
        QCOMPARE(selectedName(*dialog.widget()), QStringLiteral("1.20.1-rc1"));
        UiShots::save(&dialog, QStringLiteral("VersionSelectDialog"));
        dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.selectedVersion()->name(), QStringLiteral("1.20.1-rc1"));
    }

    // With nothing to choose, OK still closes the dialog as accepted, so callers have to expect a
    // null version along with an accepted result. The false in the constructor call disables the
    // Cancel button.
    void dialogWithoutRowsAcceptsNull()
    {
        TestList list;
        list.loaded = true;
        VersionSelectDialog dialog(&list, QStringLiteral("Pick"), nullptr, false);
        QVERIFY(!dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->isEnabled());
        // exec() blocks until the dialog closes, so the click is queued beforehand and runs in the
        // dialog's own event loop.
        QTimer::singleShot(0, &dialog, [&] { dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click(); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(list.loads, QList<bool>{false});
        QVERIFY(!dialog.selectedVersion());
    }

    // Runs the dialog on a real metadata list that is fetched over HTTP from a test server. The
    // directory, services and server are declared first, so they outlast the dialog that depends
    // on them.
    void metadataListThroughTheDialog()
    {
        QTemporaryDir dir;
        TestServices services(dir.path());
        TestHttpServer server;
        QVERIFY(server.listen());
        TestMetadataRepo repo(server);
        // The address must be in place before the list is fetched from the index below, or the
        // load would not go to the test server.
        services.set(QStringLiteral("MetaURLOverride"), repo.baseUrl());
        repo.addVersion("net.minecraft", "1.20.1", {}, true, "2023-06-12T13:25:51+00:00");
        repo.addVersion("net.minecraft", "23w31a", {{"type", "snapshot"}}, false, "2023-08-01T12:00:00+00:00");
        repo.addVersion("net.minecraft", "b1.7.3", {{"type", "old_beta"}}, false, "2011-07-08T00:00:00+00:00");
        repo.addVersion("net.minecraft", "a1.2.6", {{"type", "old_alpha"}}, false, "2010-12-03T00:00:00+00:00");
        repo.publish();
        Meta::VersionList::Ptr list = services.metadataIndex()->get("net.minecraft");
        // The dialog gets a raw pointer. The shared pointer declared before it keeps the list
        // alive until the dialog is gone.
        VersionSelectDialog dialog(list.get(), QStringLiteral("Choose Minecraft version"));
        // Set before prepare(), so it is in force when the rows arrive. The snapshot and the
        // old_alpha version are dropped, which leaves 1.20.1 and b1.7.3, newest first.
        dialog.widget()->setFilter(BaseVersionList::TypeRole, Filters::regexp(QRegularExpression("(release)|(old_beta)")));
        dialog.prepare();
        // The load goes through network requests and needs the event loop, hence the waiting check
        // with a limit of 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.widget()->isLoading(), 20000);
        VersionProxyModel* proxy = dialog.widget()->proxy();
        QCOMPARE(headers(*proxy), (QStringList{"Version", "Released", "Type"}));
        QCOMPARE(column(*proxy), (QStringList{"1.20.1", "b1.7.3"}));
        QCOMPARE(proxy->index(0, 1).data().toDate(), QDate(2023, 6, 12));
        QCOMPARE(proxy->index(1, 2).data().toString(), QStringLiteral("old_beta"));
        QVERIFY(dialog.widget()->selectedVersion());
        QCOMPARE(dialog.widget()->selectedVersion()->descriptor(), QStringLiteral("1.20.1"));
        UiShots::save(&dialog, QStringLiteral("VersionSelectDialog-metadata"));
    }
};

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(VersionSelectTest)
#include "tst_VersionSelect.moc"
