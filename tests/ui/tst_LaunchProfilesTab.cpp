/*
 * Works the launch profiles page of the instance settings widget through its buttons and combo
 * box, while a queue of prepared answers deals with the modal dialogs. A test stores profiles in a
 * real instance, builds the widget on it, acts, and then compares the stored profiles, the active
 * profile's name and what the widget shows. Profiles are stored before the widget is built, and
 * answers are queued before the click that opens their dialogs, because the click returns only
 * once those are closed. setEnvironment() provides the edit that makes the current settings differ
 * from a stored profile.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "DialogAnswers.h"
#include "GameInstanceFolder.h"
#include "ShellTestServices.h"
#include "ShownText.h"
#include "UiShots.h"
#include "profiles/LaunchProfiles.h"
#include "widgets/EnvironmentVariables.h"
#include "widgets/MinecraftSettingsWidget.h"
#include "widgets/MinecraftSettingsWidgetForm.h"
#include "widgets/Toast.h"

namespace LP = Tarvel::LaunchProfiles;

// The three members depend on each other in order: the directory holds the files, the services
// keep their data in it, and the instance is opened on the services' settings.
class LaunchProfilesTabTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ShellTestServices> m_services;
    // Opened anew for each test, so no profile or active name carries over from one test or data
    // row to the next.
    std::unique_ptr<MinecraftInstance> m_instance;

    SettingsObjectPtr settings() const { return m_instance->settings(); }

    // Types the text into the name box and accepts it; records what the box suggested.
    static DialogAnswers::Answer typeName(const QString& text, QString* suggested = nullptr, QString* title = nullptr)
    {
        // Runs later, when the dialog opens, so the text is copied in. The two pointers are kept
        // as they are, and the strings behind them must live until then.
        return [text, suggested, title](QDialog* dialog) -> int {
            auto* input = qobject_cast<QInputDialog*>(dialog);
            // Another kind of dialog is rejected instead of being taken for a name box, and the
            // test then fails on its result.
            if (!input)
                return QDialog::Rejected;
            // Read before setTextValue() below, which would replace the suggestion.
            if (suggested)
                *suggested = input->textValue();
            if (title)
                *title = input->windowTitle();
            input->setTextValue(text);
            return QDialog::Accepted;
        };
    }

    // Entries in the order shown. "Default" comes first, so the profile stored at position n sits
    // at index n + 1.
    QStringList comboItems(MinecraftSettingsWidget& widget) const
    {
        QStringList items;
        for (int i = 0; i < widget.form()->launchProfileCombo->count(); ++i)
            items.append(widget.form()->launchProfileCombo->itemText(i));
        return items;
    }
    // Reads the settings afresh on each call and bypasses the widget, so it shows what was really
    // stored, and in which order.
    QStringList storedNames() const
    {
        QStringList names;
        for (const LP::Profile& profile : LP::loadProfiles(*settings()))
            names.append(profile.name);
        return names;
    }
    static void pick(MinecraftSettingsWidget& widget, int index)
    {
        // Setting the index from code does not emit activated(), which QComboBox keeps for a
        // person's choice, so the signal is sent by hand below. It goes out even when the index
        // stays the same, which is how a second pick of the active entry is tested.
        widget.form()->launchProfileCombo->setCurrentIndex(index);
        Q_EMIT widget.form()->launchProfileCombo->activated(index);
    }
    // A captured setting edited in the Environment Variables tab.
    static void setEnvironment(MinecraftSettingsWidget& widget, bool overrideOn)
    {
        // Switching the override on also adds one variable through the add button. It ends up
        // stored as ENV_VAR with the text "value", as newProfileOverwritesInPlace() checks.
        EnvironmentVariables* environment = widget.form()->environmentVariables;
        environment->form()->overrideCheckBox->setChecked(overrideOn);
        if (overrideOn)
            environment->form()->add->click();
    }
    // Each profile captures the settings as they are now, so all of them are alike and equal to
    // the instance. A difference arises only from a later edit. No profile is made active here,
    // and a list stored earlier is replaced.
    void storeProfiles(const QStringList& names)
    {
        QList<LP::Profile> profiles;
        for (const QString& name : names)
            profiles.append({name, QString(), LP::captureManagedSettings(*settings())});
        LP::saveProfiles(*settings(), profiles);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // When init() fails, QtTest does not run the test function, so nothing works on a missing
        // directory.
        QVERIFY(m_dir->isValid());
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        // The folder object is needed only to open the instance and goes at the end of init(); the
        // files stay until m_dir is reset.
        GameInstanceFolder folder(m_dir->filePath(QStringLiteral("instances/one")));
        m_instance = folder.open(m_services->settings());
    }
    void cleanup()
    {
        // Taken down against the order of init(): the instance uses the services' settings, and
        // both use the directory.
        m_instance.reset();
        m_services.reset();
        m_dir.reset();
    }

    void withoutAnActiveProfileDefaultIsCurrent_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QStringList>("items");
        // The first column is read in three ways: an empty text stores nothing, "A" stores a real
        // profile of that name, and any other text goes into the LaunchProfiles setting as it
        // stands.
        QTest::newRow("fresh instance") << "" << "" << QStringList{"Default"};
        QTest::newRow("profiles not JSON") << "{not json" << "" << QStringList{"Default"};
        // A name with no profile behind it counts as no active profile, but the profiles that do
        // exist stay listed.
        QTest::newRow("an unknown active profile") << "A" << "Ghost" << QStringList{"Default", "A"};
    }
    void withoutAnActiveProfileDefaultIsCurrent()
    {
        QFETCH(QString, stored);
        QFETCH(QString, active);
        QFETCH(QStringList, items);
        if (stored == QLatin1String("A"))
            storeProfiles({"A"});
        else if (!stored.isEmpty())
            settings()->set(QStringLiteral("LaunchProfiles"), stored);
        settings()->set(QStringLiteral("ActiveLaunchProfile"), active);
        MinecraftSettingsWidget widget(m_instance.get());
        QCOMPARE(comboItems(widget), items);
        QCOMPARE(widget.form()->launchProfileCombo->currentIndex(), 0);
        // Creating a profile needs no active one, so this button stays enabled.
        QVERIFY(widget.form()->launchProfileNewButton->isEnabled());
        // These four act on the active profile, and "Default" is not a stored profile they could
        // change.
        for (QPushButton* button : {widget.form()->launchProfileUpdateButton, widget.form()->launchProfileRenameButton,
                                    widget.form()->launchProfileDuplicateButton, widget.form()->launchProfileDeleteButton})
            QVERIFY(!button->isEnabled());
        widget.form()->settingsTabs->setCurrentWidget(widget.form()->launchProfilesPage);
        widget.resize(700, 500);
        UiShots::save(&widget, QStringLiteral("MinecraftSettingsWidget-launchProfiles"));
    }

    void newProfileNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QStringList>("stored");
        // The reserved name is recognised whatever its case, and the warning repeats the spelling
        // that was typed.
        QTest::newRow("Default in another case") << "dEFAULT"
                                                 << "\"dEFAULT\" is a reserved profile name." << QStringList{};
        // Blanks are trimmed before the test for an empty name, so three spaces count as nothing.
        QTest::newRow("blanks") << "   "
                                << "Profile name cannot be empty." << QStringList{};
        QTest::newRow("surrounding blanks dropped") << "  Speed  "
                                                    << "" << QStringList{"Speed"};
    }
    void newProfileNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, warning);
        QFETCH(QStringList, stored);
        MinecraftSettingsWidget widget(m_instance.get());
        DialogAnswers answers;
        QString title;
        answers.queue(typeName(typed, nullptr, &title));
        // Meant for the warning box. The row without a warning has no use for this answer.
        answers.queueButton(QMessageBox::Ok);
        widget.form()->launchProfileNewButton->click();
        QCOMPARE(title, QStringLiteral("New launch profile"));
        QCOMPARE(storedNames(), stored);
        if (!warning.isEmpty()) {
            // The name box is the first dialog seen and the warning the second, so at(1) is the
            // warning.
            QCOMPARE(answers.seen().size(), 2);
            QCOMPARE(answers.seen().at(1).title, QStringLiteral("New launch profile"));
            QCOMPARE(answers.seen().at(1).text, warning);
            // In the warning rows the expected list is empty, so stored.first() below must not be
            // reached.
            return;
        }
        // A new profile becomes the active one at once, without being picked.
        QCOMPARE(LP::activeProfileName(*settings()), stored.first());
        QCOMPARE(comboItems(widget), QStringList{"Default"} + stored);
        QCOMPARE(widget.form()->launchProfileCombo->currentIndex(), 1);
        QVERIFY(widget.form()->launchProfileDeleteButton->isEnabled());
    }

    void newProfileOverwritesInPlace()
    {
        storeProfiles({"A", "B"});
        MinecraftSettingsWidget widget(m_instance.get());
        // Edited before the profile is saved again, so that the new contents of "A" can be told
        // from the old.
        setEnvironment(widget, true);
        DialogAnswers answers;
        answers.queue(typeName(QStringLiteral("A")));
        // Confirms the question that follows the name box because "A" is already taken.
        answers.queueButton(QMessageBox::Yes);
        widget.form()->launchProfileNewButton->click();
        QCOMPARE(answers.seen().at(1).title, QStringLiteral("Overwrite launch profile"));
        // "A" keeps its place before "B"; removing it and appending it again would turn the order
        // round.
        QCOMPARE(storedNames(), (QStringList{"A", "B"}));
        const LP::Profile a = LP::loadProfiles(*settings()).first();
        // The edit was made only in the widget, so finding it here shows that the widget's state
        // is saved before the profile captures the settings.
        QCOMPARE(a.settings.value(QStringLiteral("Env")).toString(), QStringLiteral("{\"ENV_VAR\":\"value\"}"));
        // No profile was active before, so overwriting one activates it just as creating one does.
        QCOMPARE(LP::activeProfileName(*settings()), QStringLiteral("A"));
    }

    void renameChecksTheName_data()
    {
        QTest::addColumn<QString>("typed");
        // How many dialogs appear: 1 is the name box alone, 2 means a refusal came after it.
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("active");
        // " A " trims to the profile's own name, which must not be refused as a duplicate of
        // itself.
        QTest::newRow("the same after trimming") << " A " << 1 << QStringList{"A", "B"} << "A";
        QTest::newRow("another stored name") << "B" << 2 << QStringList{"A", "B"} << "A";
        // The name is stored trimmed and in the old position, and the active name follows it from
        // "A" to "C".
        QTest::newRow("a new name") << " C " << 1 << QStringList{"C", "B"} << "C";
    }
    void renameChecksTheName()
    {
        QFETCH(QString, typed);
        QFETCH(int, boxes);
        QFETCH(QStringList, stored);
        QFETCH(QString, active);
        storeProfiles({"A", "B"});
        settings()->set(QStringLiteral("ActiveLaunchProfile"), QStringLiteral("A"));
        MinecraftSettingsWidget widget(m_instance.get());
        QCOMPARE(widget.form()->launchProfileCombo->currentText(), QStringLiteral("A"));
        // An edit in another tab survives the reload that the new name brings.
        setEnvironment(widget, true);
        DialogAnswers answers;
        QString suggested;
        answers.queue(typeName(typed, &suggested));
        widget.form()->launchProfileRenameButton->click();
        // The box opens with the current name, so a person can edit it instead of typing it again.
        QCOMPARE(suggested, QStringLiteral("A"));
        QCOMPARE(answers.seen().size(), boxes);
        if (boxes == 2)
            QCOMPARE(answers.seen().at(1).text, QStringLiteral("A launch profile named \"B\" already exists."));
        QCOMPARE(storedNames(), stored);
        QCOMPARE(LP::activeProfileName(*settings()), active);
        QCOMPARE(widget.form()->launchProfileCombo->currentText(), active);
        // Only the row that really renames brings a reload, so only there does the surviving
        // variable prove something.
        if (active == QLatin1String("C"))
            QCOMPARE(widget.form()->environmentVariables->variableMap().size(), 1);
    }

    void duplicateAddsACopyAtTheEnd()
    {
        storeProfiles({"A", "B"});
        settings()->set(QStringLiteral("ActiveLaunchProfile"), QStringLiteral("A"));
        MinecraftSettingsWidget widget(m_instance.get());
        DialogAnswers answers;
        QString suggested;
        // Accepts the suggestion untouched, unlike typeName(), so the suggested name itself ends
        // up stored.
        answers.queue([&suggested](QDialog* dialog) -> int {
            auto* input = qobject_cast<QInputDialog*>(dialog);
            suggested = input ? input->textValue() : QString();
            return input ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        widget.form()->launchProfileDuplicateButton->click();
        QCOMPARE(suggested, QStringLiteral("A (copy)"));
        // The copy goes to the end, after "B", and not next to its source.
        QCOMPARE(storedNames(), (QStringList{"A", "B", "A (copy)"}));
        // Duplicating does not switch: the source stays active, unlike after creating a new
        // profile.
        QCOMPARE(LP::activeProfileName(*settings()), QStringLiteral("A"));
        QCOMPARE(comboItems(widget), (QStringList{"Default", "A", "B", "A (copy)"}));
    }

    // A profile's name is typed by the user: the notices name it as it is.
    void noticesShowTheNameAsWritten_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // Both names look like rich text to a label that detects the format itself: the first
        // would lose its tags and the second would turn into a link.
        const QString italics = QStringLiteral("a <i>b</i>");
        const QString link = QStringLiteral("<a href=\"smb://host/share\">x</a>");
        QTest::newRow("updated") << "update" << italics << QStringLiteral("Launch profile \"a <i>b</i>\" updated.");
        QTest::newRow("renamed") << "rename" << link << QStringLiteral("Launch profile renamed to \"%1\".").arg(link);
        QTest::newRow("created") << "duplicate" << italics << QStringLiteral("Launch profile \"a <i>b</i>\" created.");
        QTest::newRow("deleted") << "delete" << link << QStringLiteral("Launch profile \"%1\" deleted.").arg(link);
    }
    void noticesShowTheNameAsWritten()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        // Rename and duplicate take the name from a box, so they start from a plain "A". Update
        // and delete report the profile's present name, so there the marked-up name is stored from
        // the start.
        const bool typed = button == QLatin1String("rename") || button == QLatin1String("duplicate");
        storeProfiles({typed ? QStringLiteral("A") : name});
        settings()->set(QStringLiteral("ActiveLaunchProfile"), typed ? QStringLiteral("A") : name);
        MinecraftSettingsWidget widget(m_instance.get());
        DialogAnswers answers;
        if (typed)
            answers.queue(typeName(name));
        else
            answers.queueButton(QMessageBox::Yes);
        const QMap<QString, QPushButton*> buttons{{"update", widget.form()->launchProfileUpdateButton},
                                                  {"rename", widget.form()->launchProfileRenameButton},
                                                  {"duplicate", widget.form()->launchProfileDuplicateButton},
                                                  {"delete", widget.form()->launchProfileDeleteButton}};
        // value() gives null for a word that is not a key, so the first column of the data has to
        // use just these four words.
        buttons.value(button)->click();
        QStringList texts;
        QStringList links;
        // Collects from every toast under the widget, so a link in any of them is caught.
        for (const Toast* toast : widget.findChildren<Toast*>()) {
            texts += ShownText::texts(toast);
            links += ShownText::links(toast);
        }
        // Looks for the sentence among all texts, since a toast may show others; a failure prints
        // what was found.
        QVERIFY2(texts.contains(shown), qPrintable(texts.join(QLatin1Char('|'))));
        QCOMPARE(links, QStringList());
    }

    void deleteGoesBackToTheSnapshot()
    {
        MinecraftSettingsWidget widget(m_instance.get());
        DialogAnswers answers;
        answers.queue(typeName(QStringLiteral("Mods")));
        // Creating the first profile also keeps the state from before it, with the environment
        // override off. The deletion at the end returns to that state.
        widget.form()->launchProfileNewButton->click();
        QCOMPARE(LP::activeProfileName(*settings()), QStringLiteral("Mods"));
        // The profile is changed after the state before it was captured.
        setEnvironment(widget, true);
        // Stores the edit in the profile, which now has the override on while the kept state still
        // has it off. Without this difference the last checks could not tell the two apart.
        widget.form()->launchProfileUpdateButton->click();
        QCOMPARE(settings()->get(QStringLiteral("OverrideEnv")).toBool(), true);

        // Declining comes first and must leave the profile in place, so that the same button can
        // then be tried with Yes.
        answers.queueButton(QMessageBox::No);
        widget.form()->launchProfileDeleteButton->click();
        QCOMPARE(storedNames(), QStringList{"Mods"});
        answers.queueButton(QMessageBox::Yes);
        widget.form()->launchProfileDeleteButton->click();
        QCOMPARE(answers.seen().last().title, QStringLiteral("Delete launch profile"));
        QCOMPARE(storedNames(), QStringList{});
        QCOMPARE(LP::activeProfileName(*settings()), QString());
        // The deleted profile had the override on, so false can only come from the state kept
        // before it.
        QCOMPARE(settings()->get(QStringLiteral("OverrideEnv")).toBool(), false);
        QCOMPARE(comboItems(widget), QStringList{"Default"});
        // The open widget has to show the restored settings as well, or saving it later would
        // bring the discarded edit back.
        QVERIFY(!widget.form()->environmentVariables->overrideOn());
    }

    void switchingAsksOnlyWhenTheActiveProfileWasChanged()
    {
        storeProfiles({"A", "B"});
        MinecraftSettingsWidget widget(m_instance.get());
        DialogAnswers answers;
        // From Default: no question.
        pick(widget, 1);
        // Nothing was queued for this pick, and none is needed: leaving "Default" discards no
        // profile's changes.
        QCOMPARE(LP::activeProfileName(*settings()), QStringLiteral("A"));
        QCOMPARE(answers.seen().size(), 0);
        // The entry already active: nothing.
        pick(widget, 1);
        // activated() was sent again for the entry in use, and it must not lead to a question.
        QCOMPARE(answers.seen().size(), 0);

        setEnvironment(widget, true);
        answers.queueButton(QMessageBox::No);
        // "A" was captured with the override off and the edit switched it on, so the two differ
        // and the question is due.
        pick(widget, 2);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Switch launch profile"));
        QCOMPARE(answers.seen().first().text,
                 QStringLiteral("The current settings differ from what is stored in profile \"A\". Switching will discard those changes. "
                                "Continue?"));
        QCOMPARE(LP::activeProfileName(*settings()), QStringLiteral("A"));
        // pick() had already moved the box to "B", so after No the widget has to set it back to
        // the profile still in force.
        QCOMPARE(widget.form()->launchProfileCombo->currentText(), QStringLiteral("A"));
        // The edit was saved before the question, and stays saved.
        QCOMPARE(settings()->get(QStringLiteral("OverrideEnv")).toBool(), true);

        // The edit is still there, so the same pick asks again, and this time the switch goes
        // through.
        answers.queueButton(QMessageBox::Yes);
        pick(widget, 2);
        QCOMPARE(LP::activeProfileName(*settings()), QStringLiteral("B"));
        QCOMPARE(widget.form()->launchProfileCombo->currentText(), QStringLiteral("B"));
        // "B" was captured before the edit, with the override off, so applying it switches the
        // override off again.
        QCOMPARE(settings()->get(QStringLiteral("OverrideEnv")).toBool(), false);
        QVERIFY(!widget.form()->environmentVariables->overrideOn());
    }
};

QTEST_MAIN(LaunchProfilesTabTest)
#include "tst_LaunchProfilesTab.moc"
