/*
 * Builds a ReviewMessageBox from made-up entries and checks its tree rows, check marks, texts,
 * clipboard copies and dialog results. Where a test has a _data function, that function fills a
 * table, and the test of the same name runs once for each row. Every test makes its own box on the
 * stack, so no widget is shared, but the clipboard belongs to the whole application and the copy
 * tests put a known text there first. Tests that send the copy key or close the dialog by key wait
 * until the window is active, since keyboard input depends on it.
 */
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "SizeChecks.h"
#include "UiShots.h"
#include "dialogs/ReviewMessageBox.h"

using Entry = ReviewMessageBox::ResourceEntry;
// Lets Entry be used as a column type: QTest::addColumn and QFETCH need the type to be known to
// Qt's meta-type system.
Q_DECLARE_METATYPE(Entry)

class ReviewMessageBoxTest : public QObject {
    Q_OBJECT

    static QTreeWidget* tree(ReviewMessageBox& box) { return box.findChild<QTreeWidget*>(QStringLiteral("modTreeWidget")); }
    static QPushButton* toggle(ReviewMessageBox& box) { return box.findChild<QPushButton*>(QStringLiteral("toggleDepsButton")); }

    // Flattens the two levels under a row into one list, with grandchildren indented by two
    // spaces, so a single comparison covers text, order and nesting. Deeper levels would be
    // ignored.
    static QStringList texts(QTreeWidgetItem* row)
    {
        QStringList lines;
        for (int i = 0; i < row->childCount(); ++i) {
            lines << row->child(i)->text(0);
            for (int j = 0; j < row->child(i)->childCount(); ++j)
                lines << QStringLiteral("  ") + row->child(i)->child(j)->text(0);
        }
        return lines;
    }

    // The file name is the lower-cased name plus ".jar" with spaces kept: "Fabric API" gives
    // "fabric api.jar". An empty requiredBy stands for a resource the user chose, a filled one for
    // a dependency.
    static Entry entry(const QString& name, const QStringList& requiredBy = {}, bool enabled = true)
    {
        return Entry{name,   name.toLower() + QStringLiteral(".jar"), QStringLiteral("Modrinth"), requiredBy, QStringLiteral("release"),
                     enabled};
    }

private Q_SLOTS:
    void rowDetails_data()
    {
        QTest::addColumn<Entry>("resource");
        QTest::addColumn<QStringList>("details");
        QTest::addColumn<bool>("dependencyButton");
        QTest::newRow("chosen") << entry(QStringLiteral("Sodium"))
                                << QStringList{"Filename: sodium.jar", "Provider: Modrinth", "Version Type: release"} << false;
        // One dependant is written into the "Required by:" row itself, while the two in the next
        // case become child rows under it.
        QTest::newRow("one dependant") << entry(QStringLiteral("Fabric API"), {"Sodium"})
                                       << QStringList{"Filename: fabric api.jar", "Provider: Modrinth", "Required by: Sodium",
                                                      "Version Type: release"}
                                       << true;
        QTest::newRow("two dependants") << entry(QStringLiteral("Cloth"), {"ModMenu", "REI"})
                                        << QStringList{"Filename: cloth.jar",  "Provider: Modrinth", "Required by:", "  ModMenu", "  REI",
                                                       "Version Type: release"}
                                        << true;
    }

    void rowDetails()
    {
        QFETCH(Entry, resource);
        QFETCH(QStringList, details);
        QFETCH(bool, dependencyButton);

        ReviewMessageBox box(nullptr, QStringLiteral("Confirm"), QString());
        // The box is not shown in this test, so isVisible() would be false for every child;
        // isVisibleTo() tells whether the button would appear along with its box.
        QVERIFY(!toggle(box)->isVisibleTo(&box));
        box.appendResource(resource);
        auto* row = tree(box)->topLevelItem(0);
        QVERIFY(row);
        QCOMPARE(row->text(0), resource.name);
        QCOMPARE(row->checkState(0), Qt::Checked);
        QVERIFY(!row->isExpanded());
        QCOMPARE(texts(row), details);
        QVERIFY(row->text(1).isEmpty());
        QCOMPARE(toggle(box)->isVisibleTo(&box), dependencyButton);
        QCOMPARE(box.uncheckedResources(), QStringList());
    }

    void copyTakesTheBareValue_data()
    {
        // Each path is a chain of child indexes from the top level down. {0, 2, 1} is the first
        // resource, Cloth, then its third detail row, "Required by:", then the second name below
        // that, REI.
        QTest::addColumn<QList<int>>("path");
        QTest::addColumn<QString>("copied");
        QTest::newRow("top-level row") << QList<int>{0} << "Cloth";
        QTest::newRow("provider row") << QList<int>{0, 1} << "Modrinth";
        QTest::newRow("file row") << QList<int>{0, 0} << "cloth.jar";
        QTest::newRow("grandchild") << QList<int>{0, 2, 1} << "REI";
        QTest::newRow("single dependant") << QList<int>{1, 2} << "Sodium";
    }

    void copyTakesTheBareValue()
    {
        QFETCH(QList<int>, path);
        QFETCH(QString, copied);

        ReviewMessageBox box(nullptr, QStringLiteral("Confirm"), QString());
        box.appendResource(entry(QStringLiteral("Cloth"), {"ModMenu", "REI"}));
        box.appendResource(entry(QStringLiteral("Fabric API"), {"Sodium"}));
        box.show();
        QVERIFY(QTest::qWaitForWindowActive(&box));

        QTreeWidgetItem* item = tree(box)->topLevelItem(path.first());
        for (int i = 1; i < path.size(); ++i)
            item = item->child(path.at(i));
        tree(box)->expandAll();
        tree(box)->setCurrentItem(item, 0);
        // A known text goes in first, so a copy that does nothing cannot pass on what an earlier
        // case left behind.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keySequence(tree(box), QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), copied);
    }

    void copyWithoutCurrentItemDoesNothing()
    {
        ReviewMessageBox box(nullptr, QStringLiteral("Confirm"), QString());
        box.appendResource(entry(QStringLiteral("Cloth")));
        box.show();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        // Cleared only after the window is active, because an item view that gains focus without a
        // current item can make its first one current.
        tree(box)->setCurrentItem(nullptr);
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keySequence(tree(box), QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    }

    void toggleFlipsAllDependencies()
    {
        ReviewMessageBox box(nullptr, QStringLiteral("Confirm"), QString());
        box.appendResource(entry(QStringLiteral("Sodium")));
        box.appendResource(entry(QStringLiteral("Fabric API"), {"Sodium"}, false));
        box.appendResource(entry(QStringLiteral("Cloth"), {"ModMenu"}));
        auto* disabled = tree(box)->topLevelItem(1);
        QCOMPARE(disabled->checkState(0), Qt::Unchecked);
        QCOMPARE(disabled->toolTip(0), QStringLiteral("Mod was disabled as it may be already installed."));
        QCOMPARE(box.uncheckedResources(), QStringList{"Fabric API"});

        QTest::mouseClick(toggle(box), Qt::LeftButton);
        // The first press unchecks every dependency instead of inverting each one: Fabric API was
        // already off and stays off, and Cloth joins it. Inverting would have left Cloth alone in
        // the list.
        QCOMPARE(box.uncheckedResources(), (QStringList{"Fabric API", "Cloth"}));
        QTest::mouseClick(toggle(box), Qt::LeftButton);
        QCOMPARE(box.uncheckedResources(), QStringList());

        // A row unchecked by hand is checked again after two presses; a chosen resource is never touched.
        tree(box)->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        tree(box)->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        tree(box)->topLevelItem(0)->setExpanded(true);
        // At this point Fabric API is on and Cloth is off. After the second press both are on, so
        // Sodium, which the button does not reach, is the one name left.
        QTest::mouseClick(toggle(box), Qt::LeftButton);
        QTest::mouseClick(toggle(box), Qt::LeftButton);
        QCOMPARE(box.uncheckedResources(), QStringList{"Sodium"});
    }

    void textsAndResult_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("ok") << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::newRow("escape") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }

    void textsAndResult()
    {
        QFETCH(int, key);
        QFETCH(int, result);

        ReviewMessageBox box(nullptr, QStringLiteral("Confirm resources to update"), QString());
        QCOMPARE(box.objectName(), QStringLiteral("ReviewMessageBox"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY2(SizeChecks::contentFault(&box).isEmpty(), qPrintable(SizeChecks::contentFault(&box)));
        QVERIFY(box.isModal());
        QCOMPARE(box.windowTitle(), QStringLiteral("Confirm resources to update"));
        auto* buttons = box.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QCOMPARE(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));

        // Replaces the title given to the constructor and puts the word into both labels.
        box.setResourcesText(QStringLiteral("mods"));
        QCOMPARE(box.windowTitle(), QStringLiteral("Confirm mods selection"));
        QCOMPARE(box.findChild<QLabel*>(QStringLiteral("explainLabel"))->text(),
                 QStringLiteral("You're about to download the following mods:"));
        QCOMPARE(box.findChild<QLabel*>(QStringLiteral("onlyCheckedLabel"))->text(),
                 QStringLiteral("Only mods with a check will be downloaded!"));

        // An empty box runs and reads back nothing.
        box.open();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QTest::keyClick(&box, Qt::Key(key));
        QCOMPARE(box.result(), result);
        QCOMPARE(box.uncheckedResources(), QStringList());
    }

    void picture()
    {
        ReviewMessageBox box(nullptr, QString(), QString());
        box.setResourcesText(QStringLiteral("mods"));
        box.appendResource(entry(QStringLiteral("Sodium")));
        box.appendResource(entry(QStringLiteral("Fabric API"), {"Sodium", "Lithium"}, false));
        // Rows start collapsed, so they are expanded to get the details into the saved picture.
        tree(box)->expandAll();
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        UiShots::save(&box, QStringLiteral("ReviewMessageBox"));
    }
};

// QTEST_MAIN supplies a main() with a QApplication. The .moc include below is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ReviewMessageBoxTest)
#include "tst_ReviewMessageBox.moc"
