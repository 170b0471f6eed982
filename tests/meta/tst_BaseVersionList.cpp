#include <QSignalSpy>
#include <QTest>

#include "BaseVersionList.h"

namespace {

class Item : public BaseVersion {
public:
    Item(QString id, QString name, QString type = QStringLiteral("release"))
        : m_id(std::move(id)), m_name(std::move(name)), m_type(std::move(type))
    {
    }
    QString descriptor() const override { return m_id; }
    QString name() const override { return m_name; }
    QString typeString() const override { return m_type; }

private:
    QString m_id;
    QString m_name;
    QString m_type;
};

class ItemList : public BaseVersionList {
public:
    QList<BaseVersion::Ptr> items;

    Task::Ptr getLoadTask(bool) override { return nullptr; }
    bool isLoaded() override { return true; }
    BaseVersion::Ptr at(int i) const override { return items.at(i); }
    int count() const override { return int(items.size()); }
    void sortVersions() override {}
    void updateListData(QList<BaseVersion::Ptr> versions) override { items = versions; }
};

BaseVersion::Ptr item(const QString& id, const QString& name)
{
    return std::make_shared<Item>(id, name);
}

}  // namespace

class BaseVersionListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyList()
    {
        ItemList list;
        QCOMPARE(list.rowCount(), 0);
        QVERIFY(!list.getRecommended());
        QVERIFY(!list.findVersion(QStringLiteral("x")));
    }

    void roles()
    {
        ItemList list;
        list.items = {item(QStringLiteral("17"), QStringLiteral("java17")), item(QStringLiteral("a"), QStringLiteral("java")),
                      item(QStringLiteral("b"), QStringLiteral("Java8")), item(QStringLiteral("c"), QStringLiteral("javafx"))};
        const QModelIndex first = list.index(0);
        QCOMPARE(list.data(first, BaseVersionList::VersionRole).toString(), QStringLiteral("java17"));
        QCOMPARE(list.data(first, BaseVersionList::VersionIdRole).toString(), QStringLiteral("17"));
        QCOMPARE(list.data(first, BaseVersionList::TypeRole).toString(), QStringLiteral("release"));
        QCOMPARE(list.data(first, BaseVersionList::VersionItemRole).value<BaseVersion::Ptr>(), list.items.first());
        QCOMPARE(list.data(first, BaseVersionList::JavaMajorRole).toString(), QStringLiteral("Java 17"));
        QCOMPARE(list.data(list.index(1), BaseVersionList::JavaMajorRole).toString(), QStringLiteral("Java "));
        QCOMPARE(list.data(list.index(2), BaseVersionList::JavaMajorRole).toString(), QStringLiteral("Java8"));
        QCOMPARE(list.data(list.index(3), BaseVersionList::JavaMajorRole).toString(), QStringLiteral("Java fx"));
        QVERIFY(!list.data(first, Qt::DisplayRole).isValid());
        QVERIFY(!list.data(first, BaseVersionList::RecommendedRole).isValid());
        QVERIFY(!list.data(list.index(4), BaseVersionList::VersionRole).isValid());
        QVERIFY(!list.data(QModelIndex(), BaseVersionList::VersionRole).isValid());
        QCOMPARE(list.rowCount(first), 0);
        QCOMPARE(list.columnCount(first), 0);
        QCOMPARE(list.columnCount(), 1);

        QCOMPARE(list.providesRoles(), (QList<int>{256, 257, 258, 262}));
        const auto names = list.roleNames();
        QCOMPARE(names.value(266), QByteArray("javaMajor"));
        QCOMPARE(names.value(267), QByteArray("architecture"));
        QVERIFY(!names.contains(256) && !names.contains(268));
        QCOMPARE(names.value(Qt::DisplayRole), QByteArray("display"));
    }

    void lookups()
    {
        ItemList list;
        list.items = {item(QStringLiteral("x"), QStringLiteral("first")), item(QStringLiteral("x"), QStringLiteral("second"))};
        QCOMPARE(list.findVersion(QStringLiteral("x"))->name(), QStringLiteral("first"));
        QVERIFY(!list.findVersion(QStringLiteral("X")));
        QCOMPARE(list.getRecommended()->name(), QStringLiteral("first"));
    }

    void baseOrdering()
    {
        Item a(QStringLiteral("1"), QStringLiteral("same"));
        Item b(QStringLiteral("2"), QStringLiteral("same"));
        QVERIFY(!(a < b) && !(a > b));
        Item upper(QStringLiteral("1"), QStringLiteral("Beta"));
        Item lower(QStringLiteral("2"), QStringLiteral("alpha"));
        QVERIFY(upper < lower);
        QVERIFY(lower > upper);
    }
};

QTEST_GUILESS_MAIN(BaseVersionListTest)
#include "tst_BaseVersionList.moc"
