/*
 * Loads two settings widgets, one for launch commands and one for environment variables, then
 * works their form controls and reads the values back. Both share one scheme: in instance mode an
 * override check decides whether the fields can be edited, while in global mode the check is
 * hidden and the fields are open. Commands come back exactly as typed, whereas variable names and
 * values are trimmed and gathered in a map keyed by name.
 */
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "UiShots.h"
#include "widgets/CustomCommands.h"
#include "widgets/EnvironmentVariables.h"

class CommandsAndEnvironmentTest : public QObject {
    Q_OBJECT

    static QTreeWidgetItem* row(EnvironmentVariables& widget, int index) { return widget.form()->list->topLevelItem(index); }

private Q_SLOTS:
    void overrideCheckFollowsTheMode_data()
    {
        // The check is shown just in instance mode. The fields are locked in one case, an instance
        // whose override is off.
        QTest::addColumn<bool>("instanceMode");
        QTest::addColumn<bool>("overrideOn");
        QTest::addColumn<bool>("checkShown");
        QTest::addColumn<bool>("editable");
        QTest::newRow("global") << false << true << false << true;
        QTest::newRow("instance, overridden") << true << true << true << true;
        QTest::newRow("instance, following") << true << false << true << false;
    }
    void overrideCheckFollowsTheMode()
    {
        QFETCH(bool, instanceMode);
        QFETCH(bool, overrideOn);
        QFETCH(bool, checkShown);
        QFETCH(bool, editable);
        CustomCommands commands;
        commands.loadCommands(instanceMode, overrideOn, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
        // The widgets are never shown here, so isVisible() would be false in every row;
        // isVisibleTo() tells whether the check would appear along with its parent.
        QCOMPARE(commands.form()->overrideCheckBox->isVisibleTo(&commands), checkShown);
        QCOMPARE(commands.form()->customCommandsWidget->isEnabled(), editable);
        QCOMPARE(commands.overrideOn(), overrideOn);

        EnvironmentVariables environment;
        environment.loadVariables(instanceMode, overrideOn, {{QStringLiteral("A"), QStringLiteral("1")}});
        QCOMPARE(environment.form()->overrideCheckBox->isVisibleTo(&environment), checkShown);
        QCOMPARE(environment.form()->settingsWidget->isEnabled(), editable);
        QCOMPARE(environment.overrideOn(), overrideOn);

        // The user's check drives the fields from then on.
        if (instanceMode) {
            // Flipping the check must flip the fields at once, without loading again: the
            // overridden row ends locked and the following row ends editable.
            commands.form()->overrideCheckBox->setChecked(!overrideOn);
            QCOMPARE(commands.form()->customCommandsWidget->isEnabled(), !overrideOn);
            environment.form()->overrideCheckBox->setChecked(!overrideOn);
            QCOMPARE(environment.form()->settingsWidget->isEnabled(), !overrideOn);
        }
    }

    void commandsAreKeptAsTyped()
    {
        CustomCommands commands;
        // The texts go in as pre-launch, wrapper and post-exit. The blanks around them must
        // survive, unlike those around environment variables.
        commands.loadCommands(true, true, QStringLiteral("  echo pre "), QStringLiteral("optirun"), QString());
        QCOMPARE(commands.preLaunchText(), QStringLiteral("  echo pre "));
        // Typed into a field loaded empty, so the leading blank comes from the keyboard and must
        // be kept too.
        QTest::keyClicks(commands.form()->postExitCmdTextBox, QStringLiteral(" notify-send done "));
        QCOMPARE(commands.postExitText(), QStringLiteral(" notify-send done "));
        QCOMPARE(commands.wrapperText(), QStringLiteral("optirun"));
        QCOMPARE(commands.form()->labelPreLaunchCmd->buddy(), commands.form()->preLaunchCmdTextBox);
        commands.resize(560, 420);
        UiShots::save(&commands, QStringLiteral("CustomCommands"));
    }

    void twoAddsKeepOneVariable()
    {
        EnvironmentVariables widget;
        widget.loadVariables(false, true, {});
        // Both new rows get the same name, ENV_VAR. The list keeps the two rows, but the map has
        // one entry per name, so saving gives a single variable.
        widget.form()->add->click();
        widget.form()->add->click();
        QCOMPARE(widget.form()->list->topLevelItemCount(), 2);
        QCOMPARE(row(widget, 0)->text(0), QStringLiteral("ENV_VAR"));
        // The second add must move the selection, not extend it; otherwise the Delete key would
        // take both rows.
        QCOMPARE(widget.form()->list->selectedItems().size(), 1);
        QVERIFY(row(widget, 0)->flags() & Qt::ItemIsEditable);
        QCOMPARE(widget.variableMap(), (QMap<QString, QVariant>{{QStringLiteral("ENV_VAR"), QStringLiteral("value")}}));
    }

    void namesAndValuesAreTrimmed()
    {
        EnvironmentVariables widget;
        widget.loadVariables(true, true,
                             {{QStringLiteral(" PATH_EXTRA "), QStringLiteral(" /opt/bin ")},
                              {QStringLiteral("LEVEL"), 3},
                              {QStringLiteral("   "), QStringLiteral("nameless")}});
        // A number shows as its text and comes back as text.
        QList<QString> shown;
        // Gathers the values of all rows, so the check does not depend on which row LEVEL lands
        // in.
        for (int i = 0; i < widget.form()->list->topLevelItemCount(); ++i)
            shown.append(row(widget, i)->text(1));
        QVERIFY(shown.contains(QStringLiteral("3")));
        const QMap<QString, QVariant> saved = widget.variableMap();
        // A row without a name cannot become an environment variable and is dropped.
        QCOMPARE(saved, (QMap<QString, QVariant>{{QStringLiteral("PATH_EXTRA"), QStringLiteral("/opt/bin")},
                                                 {QStringLiteral("LEVEL"), QStringLiteral("3")}}));
        // LEVEL went in as the int 3, so its type is checked as well as its value.
        QCOMPARE(saved.value(QStringLiteral("LEVEL")).typeId(), QMetaType::QString);
    }

    void rowsAreSortedByName()
    {
        EnvironmentVariables widget;
        // The map hands its names over in key order, A before B, whatever order they are written
        // in here.
        widget.loadVariables(false, true, {{QStringLiteral("B"), QStringLiteral("2")}, {QStringLiteral("A"), QStringLiteral("1")}});
        widget.form()->add->click();
        QStringList names;
        for (int i = 0; i < widget.form()->list->topLevelItemCount(); ++i)
            names.append(row(widget, i)->text(0));
        QCOMPARE(names, (QStringList{"A", "B", "ENV_VAR"}));
        QCOMPARE(widget.form()->list->header()->sectionSize(0), 200);
        widget.resize(565, 410);
        UiShots::save(&widget, QStringLiteral("EnvironmentVariables"));
    }

    void deleteKeyRemovesTheSelectedRows()
    {
        EnvironmentVariables widget;
        widget.loadVariables(false, true,
                             {{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}, {QStringLiteral("C"), 3}, {QStringLiteral("D"), 4}});
        QTreeWidget* list = widget.form()->list;
        // Remove with nothing selected does nothing.
        widget.form()->remove->click();
        QCOMPARE(list->topLevelItemCount(), 4);
        // Rows 0, 1 and 3 leave a gap at C. Removing row 0 moves the others up, so a deletion that
        // went by the old row numbers would take the wrong ones.
        for (int i : {0, 1, 3})
            list->topLevelItem(i)->setSelected(true);
        // The key goes to the list itself, as it would with the focus in the table.
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("C"));
        // Other keys go on to the table.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->topLevelItemCount(), 1);
        widget.form()->clear->click();
        QCOMPARE(list->topLevelItemCount(), 0);
        QVERIFY(widget.variableMap().isEmpty());
    }
};

QTEST_MAIN(CommandsAndEnvironmentTest)
#include "tst_CommandsAndEnvironment.moc"
