/*
 * Exercises a tree of paths split at "/", in which a node is either a member or just a folder on
 * the way to one. Inserting, asking and removing all depend on that difference: covers() and
 * cover() look for a member at or above a path, while exists() and find() also accept a folder in
 * between. Most cases insert a few paths and compare the answers or the remaining members from
 * toStringList().
 */
#include <QTest>

#include "SeparatorPrefixTree.h"

using Tree = SeparatorPrefixTree<'/'>;

class SeparatorPrefixTreeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void insertingAFolderReplacesWhatLayBelow()
    {
        Tree tree;
        // The order matters: "a" inserted after "a/b" drops it, while the next test inserts "a"
        // first and keeps both.
        tree.insert("a/b");
        tree.insert("a");
        QCOMPARE(tree.toStringList(), QStringList{"a"});
        QVERIFY(!tree.exists("a/b"));
    }

    void deeperMembersComeFirst()
    {
        Tree tree;
        tree.insert("c");
        tree.insert("a");
        tree.insert("a/b");
        // Members below a folder are listed before the folder, and siblings are sorted by name, so
        // "c" comes last although it was inserted first.
        QCOMPARE(tree.toStringList(), (QStringList{"a/b", "a", "c"}));
    }

    void queries_data()
    {
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("covered");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<bool>("exists");
        QTest::newRow("file in member folder") << QStringList{"mods"} << "mods/x.jar" << true << "mods" << false;
        QTest::newRow("member folder") << QStringList{"mods"} << "mods" << true << "mods" << true;
        // "mods" exists as the folder above a member but is no member itself, so it covers
        // nothing.
        QTest::newRow("folder above member") << QStringList{"mods/x.jar"} << "mods" << false << QString() << true;
        QTest::newRow("deep cover") << QStringList{"a/b"} << "a/b/c/d" << true << "a/b" << false;
        // Inserting "a" last removes "a/b/c". The path is then covered by "a" but no longer
        // exists.
        QTest::newRow("shortest cover") << QStringList{"a/b/c", "a"} << "a/b/c" << true << "a" << false;
        QTest::newRow("case matters") << QStringList{"Mods"} << "mods/x" << false << QString() << false;
        QTest::newRow("empty tree") << QStringList{} << "a" << false << QString() << false;
        // An empty last component joins as nothing, so the cover reads as its folder.
        QTest::newRow("empty component") << QStringList{"a/"} << "a/" << true << "a" << true;
    }
    void queries()
    {
        QFETCH(QStringList, members);
        QFETCH(QString, path);
        QFETCH(bool, covered);
        QFETCH(QString, cover);
        QFETCH(bool, exists);
        Tree tree;
        for (const QString& member : members)
            tree.insert(member);
        QCOMPARE(tree.covers(path), covered);
        QCOMPARE(tree.cover(path), cover);
        // Null and empty strings compare equal, so this tells "no cover" from a cover that is an
        // empty string.
        QCOMPARE(tree.cover(path).isNull(), cover.isNull());
        QCOMPARE(tree.exists(path), exists);
    }

    void findGivesTheNode()
    {
        Tree tree;
        tree.insert("mods/x.jar");
        const Tree* mods = tree.find("mods");
        QVERIFY(mods);
        // The folder node was made on the way to x.jar and is not a member.
        QVERIFY(!mods->contained());
        QCOMPARE(mods->children().size(), 1);
        QVERIFY(!tree.find("mods/y.jar"));
        Tree other;
        other.insert("mods");
        // find() needs a node for the whole path; a member above it is not enough, although
        // covers() would accept it.
        QVERIFY(!other.find("mods/x.jar"));
    }

    void removal_data()
    {
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("below a member fails") << QStringList{"a"} << "a/b" << false << QStringList{"a"};
        // Removing a path that is itself a member takes out that member alone, and "a/b" stays.
        QTest::newRow("member with members below") << QStringList{"a", "a/b"} << "a" << true << QStringList{"a/b"};
        // Here "a" is only a folder, so its removal takes everything below it.
        QTest::newRow("folder removes all below") << QStringList{"a/b", "a/c", "d"} << "a" << true << QStringList{"d"};
        QTest::newRow("empty tree") << QStringList{} << "a" << false << QStringList{};
        // "b" is left without members and goes too; pruning stops at "a", which still holds "d".
        QTest::newRow("prunes up to a sibling") << QStringList{"a/b/c", "a/d"} << "a/b/c" << true << QStringList{"a/d"};
        QTest::newRow("case matters") << QStringList{"mods"} << "Mods" << false << QStringList{"mods"};
    }
    void removal()
    {
        QFETCH(QStringList, members);
        QFETCH(QString, path);
        QFETCH(bool, removed);
        QFETCH(QStringList, left);
        Tree tree;
        for (const QString& member : members)
            tree.insert(member);
        QCOMPARE(tree.remove(path), removed);
        QCOMPARE(tree.toStringList(), left);
    }

    void removalPrunesEmptyFolders()
    {
        Tree tree;
        tree.insert("a/b/c");
        QCOMPARE(tree.removeInternal("a/b/c"), Tree::RemovalResult::Succeeded);
        // Both empty folders are gone with the member, and the root is a leaf again.
        QVERIFY(!tree.exists("a"));
        QVERIFY(tree.leaf());
    }

    void keysSortByCodeUnits()
    {
        Tree tree;
        tree.insert("a");
        tree.insert("B");
        tree.insert("Mods");
        tree.insert("mods");
        // Upper case sorts first: B is 66, M 77, a 97 and m 109.
        QCOMPARE(tree.toStringList(), (QStringList{"B", "Mods", "a", "mods"}));
    }

    void copiesAreDeep()
    {
        Tree tree;
        tree.insert("a/b");
        Tree copy = tree;
        // Changing the copy must leave the original's nodes alone; shared children would make
        // "a/b" vanish from both.
        copy.remove("a/b");
        QVERIFY(tree.exists("a/b"));
        QVERIFY(!copy.exists("a"));
        tree.clear();
        QCOMPARE(tree.toStringList(), QStringList{});
    }
};

QTEST_GUILESS_MAIN(SeparatorPrefixTreeTest)
#include "tst_SeparatorPrefixTree.moc"
