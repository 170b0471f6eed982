/*
 * Checks how instance tiles are drawn and renamed by ListViewDelegate, how its text editor treats
 * special keys, and in which order InstanceProxyModel lists the instances. Plain
 * QStandardItemModel rows carry the name as text and the group under InstanceGroupRole, which is
 * what the proxy reads. The rename tests take the delegate through the calls a view makes:
 * createEditor(), setEditorData(), then setModelData(). The proxy tests change the source model
 * and read the proxy's rows back in order.
 */
#include <QListView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include "InstanceList.h"
#include "UiShots.h"
#include "instanceview/InstanceProxyModel.h"
#include "instanceview/ListViewDelegate.h"

class InstanceViewTest : public QObject {
    Q_OBJECT

    static QStandardItem* item(const QString& name, const QString& group)
    {
        auto* row = new QStandardItem(name);
        row->setData(group, InstanceList::InstanceGroupRole);
        return row;
    }

private Q_SLOTS:
    void badgePositions_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<QPoint>>("expected");
        // Badges fill a row from the right edge leftwards, the first one at width - 24: 100 gives
        // 76, 40 gives 16. The steps are uneven (76 to 52 is 24, 52 to 29 is 23), so a fixed
        // whole-number step would not give these positions.
        QTest::newRow("tile, three") << 100 << 3 << QList<QPoint>{{76, 0}, {52, 0}, {29, 0}};
        QTest::newRow("tile, one") << 100 << 1 << QList<QPoint>{{76, 0}};
        QTest::newRow("narrow, one per row") << 40 << 3 << QList<QPoint>{{16, 0}, {16, 24}, {16, 49}};
        // At width 49 the second badge still fits at x = 1. A third would start left of the tile,
        // so it goes to the next row, again at the right edge.
        QTest::newRow("two per row") << 49 << 3 << QList<QPoint>{{25, 0}, {1, 0}, {25, 24}};
    }
    void badgePositions()
    {
        QFETCH(int, width);
        QFETCH(int, count);
        QFETCH(QList<QPoint>, expected);
        QCOMPARE(ListViewDelegate::badgePositions(width, count), expected);
    }

    void updateCountText()
    {
        // 99 is the highest count written out; from 100 on the text is capped.
        QCOMPARE(ListViewDelegate::updateCountText(1), QStringLiteral("1"));
        QCOMPARE(ListViewDelegate::updateCountText(99), QStringLiteral("99"));
        QCOMPARE(ListViewDelegate::updateCountText(100), QStringLiteral("99+"));
    }

    void rename_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("line feed") << "My\nWorld"
                                   << "My World";
        QTest::newRow("trimmed") << "  Name \n"
                                 << "Name";
        // Names are cut to 128 characters.
        QTest::newRow("long") << QString(200, QLatin1Char('a')) << QString(128, QLatin1Char('a'));
        // Nothing is left after trimming. The empty expected value means that the rename is
        // dropped, not that an empty name is stored.
        QTest::newRow("blank") << " \n \n " << QString();
    }
    void rename()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("Old")));
        ListViewDelegate delegate;
        QSignalSpy changed(&delegate, &ListViewDelegate::textChanged);
        QWidget parent;
        QStyleOptionViewItem option;
        QWidget* editor = delegate.createEditor(&parent, option, model.index(0, 0));
        delegate.setEditorData(editor, model.index(0, 0));
        // The cast relies on createEditor() returning some kind of QTextEdit.
        QCOMPARE(static_cast<QTextEdit*>(editor)->toPlainText(), QStringLiteral("Old"));
        static_cast<QTextEdit*>(editor)->setPlainText(typed);
        delegate.setModelData(editor, &model, model.index(0, 0));
        // A dropped rename must leave the old name and must not announce a change either.
        if (stored.isEmpty()) {
            QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Old"));
            QCOMPARE(changed.size(), 0);
        } else {
            QCOMPARE(model.index(0, 0).data().toString(), stored);
            QCOMPARE(changed.size(), 1);
            // The signal carries the old name first, then the stored one: cleaned up, not as
            // typed.
            QCOMPARE(changed.first().at(0).toString(), QStringLiteral("Old"));
            QCOMPARE(changed.first().at(1).toString(), stored);
        }
    }

    // A name that looks like markup is edited and kept as it is written.
    void renameKeepsMarkupAsText()
    {
        const QString name = QStringLiteral("<b>My</b> Skin");
        QStandardItemModel model;
        model.appendRow(new QStandardItem(name));
        ListViewDelegate delegate;
        QWidget parent;
        QStyleOptionViewItem option;
        auto* editor = static_cast<QTextEdit*>(delegate.createEditor(&parent, option, model.index(0, 0)));
        delegate.setEditorData(editor, model.index(0, 0));
        // Had the name been taken as HTML, the plain text would read "My Skin", and saving would
        // lose the tags.
        QCOMPARE(editor->toPlainText(), name);
        // Typing at the end keeps the rest as written.
        parent.show();
        // Typed keys go in at the cursor, so it is moved behind the existing name first.
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, QStringLiteral(" 2"));
        delegate.setModelData(editor, &model, model.index(0, 0));
        QCOMPARE(model.index(0, 0).data().toString(), name + QStringLiteral(" 2"));
    }

    void returnEndsEditingAndTabIsSwallowed()
    {
        NoReturnTextEdit edit;
        QSignalSpy done(&edit, &NoReturnTextEdit::editingDone);
        edit.show();
        QTest::keyClicks(&edit, QStringLiteral("ab"));
        QTest::keyClick(&edit, Qt::Key_Tab);
        QTest::keyClick(&edit, Qt::Key_Return);
        // One Return gives exactly one signal. The text check shows that neither the tab nor a
        // line break got into the name.
        QCOMPARE(done.size(), 1);
        QCOMPARE(edit.toPlainText(), QStringLiteral("ab"));
    }

    void tilesAreHundredWide()
    {
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("A rather long instance name that wraps")));
        model.appendRow(new QStandardItem(QStringLiteral("Short")));
        ListViewDelegate delegate;
        QListView view;
        view.setViewMode(QListView::IconMode);
        view.setItemDelegate(&delegate);
        view.setModel(&model);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        // initFrom() fills in font metrics, palette and state but not the view item's own widget
        // pointer, so that is set by hand.
        option.widget = &view;
        const QSize longTile = delegate.sizeHint(option, model.index(0, 0));
        const QSize shortTile = delegate.sizeHint(option, model.index(1, 0));
        // The width stays fixed and a long name makes the tile taller, because its text wraps.
        QCOMPARE(longTile.width(), 100);
        QVERIFY(longTile.height() > shortTile.height());
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        UiShots::save(&view, QStringLiteral("ListViewDelegate"));
    }

    void proxySortsByGroupThenNaturalName()
    {
        // Sorting names depends on the locale, so it is fixed before the proxy is built. It stays
        // set for the rest of the process.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QStandardItemModel model;
        model.appendRow(item(QStringLiteral("Instance 10"), QStringLiteral("Beta")));
        model.appendRow(item(QStringLiteral("Instance 2"), QStringLiteral("Beta")));
        model.appendRow(item(QStringLiteral("zeta"), QStringLiteral("alpha")));
        model.appendRow(item(QStringLiteral("instance 1"), QStringLiteral("Beta")));
        InstanceProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.sort(0, Qt::AscendingOrder);
        QStringList order;
        for (int row = 0; row < proxy.rowCount(); ++row)
            order.append(proxy.index(row, 0).data().toString());
        // "alpha" comes before "Beta" although a plain character comparison puts capitals first,
        // so "zeta" leads. Within Beta case is ignored too, and numbers compare by value: 2 before
        // 10.
        QCOMPARE(order, (QStringList{"zeta", "instance 1", "Instance 2", "Instance 10"}));
    }

    // The sorted rows follow every change of the list's rows: renames, moves between groups,
    // added, removed and replaced rows.
    void proxyFollowsChangesOfTheRows_data()
    {
        // Each change is a small script: steps are separated by ";" and words by a space. "rename
        // b1 b4" gives b1 a new name, "group b3 Alpha" moves b3 to that group. An empty script
        // checks the starting order.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("nothing") << "" << QStringList{"a1", "b1", "b2", "b3"};
        QTest::newRow("rename") << "rename b1 b4" << QStringList{"a1", "b2", "b3", "b4"};
        // a1 changes its group but still comes first by name, so the expected order is that of the
        // untouched rows.
        QTest::newRow("regroup") << "group a1 Beta" << QStringList{"a1", "b1", "b2", "b3"};
        QTest::newRow("regroup to the front") << "group b3 Alpha" << QStringList{"a1", "b3", "b1", "b2"};
        QTest::newRow("insert") << "insert b0" << QStringList{"a1", "b0", "b1", "b2", "b3"};
        QTest::newRow("remove") << "remove b2" << QStringList{"a1", "b1", "b3"};
        QTest::newRow("remove, then rename") << "remove a1;rename b3 b0" << QStringList{"b0", "b1", "b2"};
        QTest::newRow("reset") << "reset" << QStringList{"c1", "c2"};
        // The same list set again, as a refresh does: once the rows were sorted anew (the sort
        // mode changed), a row changed in place is still read afresh.
        QTest::newRow("set again, then rename") << "again;resort;rename b1 b4" << QStringList{"a1", "b2", "b3", "b4"};
        QTest::newRow("set again, then regroup") << "again;resort;group b3 Alpha" << QStringList{"a1", "b3", "b1", "b2"};
    }
    void proxyFollowsChangesOfTheRows()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, order);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QStandardItemModel model;
        // The source order differs from every expected order, so a proxy that passed rows through
        // unsorted would fail even the empty script. Names with "a" go to Alpha, the others to
        // Beta.
        for (const char* name : {"b3", "a1", "b1", "b2"})
            model.appendRow(item(QString::fromLatin1(name), name[0] == 'a' ? QStringLiteral("Alpha") : QStringLiteral("Beta")));
        InstanceProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.sort(0, Qt::AscendingOrder);
        // Finds an item by its current text and gives null when there is none, so a step may only
        // name an item that exists at that point: after "rename b1 b4" it is b4.
        const auto rowOf = [&model](const QString& name) { return model.findItems(name).value(0); };
        for (const QString& step : change.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList words = step.split(QLatin1Char(' '));
            if (words[0] == QLatin1String("rename"))
                rowOf(words[1])->setText(words[2]);
            else if (words[0] == QLatin1String("group"))
                rowOf(words[1])->setData(words[2], InstanceList::InstanceGroupRole);
            else if (words[0] == QLatin1String("insert"))
                model.insertRow(0, item(words[1], QStringLiteral("Beta")));
            else if (words[0] == QLatin1String("remove"))
                model.removeRow(rowOf(words[1])->row());
            else if (words[0] == QLatin1String("again"))
                proxy.setSourceModel(&model);
            else if (words[0] == QLatin1String("resort")) {
                proxy.invalidate();
                // Sorted as the view asks for its rows.
                (void)proxy.rowCount();
            } else if (words[0] == QLatin1String("reset")) {
                // clear() resets the model, and the new rows arrive after that in the wrong order,
                // so the proxy has to go on sorting past a reset.
                model.clear();
                model.appendRow(item(QStringLiteral("c2"), QStringLiteral("Gamma")));
                model.appendRow(item(QStringLiteral("c1"), QStringLiteral("Gamma")));
            }
        }
        QStringList shown;
        for (int row = 0; row < proxy.rowCount(); ++row)
            shown.append(proxy.index(row, 0).data().toString());
        QCOMPARE(shown, order);
    }
};

QTEST_MAIN(InstanceViewTest)
#include "tst_InstanceView.moc"
