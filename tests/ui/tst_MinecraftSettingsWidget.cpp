/*
 * Checks the settings widget in its two modes: a null instance edits the global settings, a real
 * one edits an instance's own values behind override switches. Each test prepares settings and
 * component files first, then builds the widget, since the widget reads them while it is
 * constructed. It then drives the form's controls, mostly calls saveSettings(), and compares the
 * stored keys with what was entered. A table of override groups feeds both the global test and the
 * gate test, so one row covers a group in the two modes. The loader and data pack controls are
 * checked for writing without a save. The last tests reach the same form through the pages that
 * host it.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyleOption>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "AccountList.h"
#include "DialogAnswers.h"
#include "FileSystem.h"
#include "GameInstanceFolder.h"
#include "JavaUiTestSupport.h"
#include "Json.h"
#include "ShellTestServices.h"
#include "TestUtil.h"
#include "ThemeContrast.h"
#include "UiShots.h"
#include "WheelOverBoxes.h"
#include "java/JavaSettingsWidget.h"
#include "pages/GenericPageProvider.h"
#include "pages/PageContainer.h"
#include "pages/global/MinecraftPage.h"
#include "pages/instance/InstanceSettingsPage.h"
#include "widgets/CustomCommands.h"
#include "widgets/EnvironmentVariables.h"
#include "widgets/MinecraftSettingsWidget.h"
#include "widgets/MinecraftSettingsWidgetForm.h"

namespace {

// One overridable group: how the test switches it, its gates, and control -> key.
struct GateGroup {
    // Object name of the group box or embedded widget that carries the override switch. setGate()
    // looks the switch up by it, and it also names the data row.
    QString name;
    // Settings keys that the one switch writes together. The list must not be empty: the gate test
    // reopens the group through the first entry.
    QStringList gates;
    // Pairs of control object name and settings key, edited in this order. The first control is
    // the one probed for being enabled, and each must be of a kind that editControl() knows.
    QList<std::pair<QString, QString>> controls;
};

// Built on the first call and kept for the whole run, so tests may hold references to its rows.
// The data functions pass row numbers into this list, not copies of the groups.
const QList<GateGroup>& gateGroups()
{
    // The window group is the one with two gates, because its single switch covers the window size
    // keys as well as the close, minimize and quit keys. In the environment group the control is
    // the "add" button, whose click stands for editing the whole list stored under Env.
    static const QList<GateGroup> groups = {
        {"windowSizeGroupBox",
         {"OverrideWindow", "OverrideMiscellaneous"},
         {{"maximizedCheckBox", "LaunchMaximized"},
          {"windowWidthSpinBox", "MinecraftWinWidth"},
          {"windowHeightSpinBox", "MinecraftWinHeight"},
          {"closeAfterLaunchCheck", "CloseAfterLaunch"},
          {"minimizeOnLaunchCheck", "MinimizeOnGameStart"},
          {"quitAfterGameStopCheck", "QuitAfterGameStop"}}},
        {"consoleSettingsBox",
         {"OverrideConsole"},
         {{"showConsoleCheck", "ShowConsole"},
          {"autoCloseConsoleCheck", "AutoCloseConsole"},
          {"showConsoleErrorCheck", "ShowConsoleOnError"}}},
        {"gameTimeGroupBox", {"OverrideGameTime"}, {{"showGameTime", "ShowGameTime"}, {"recordGameTime", "RecordGameTime"}}},
        {"legacySettingsGroupBox", {"OverrideLegacySettings"}, {{"onlineFixes", "OnlineFixes"}}},
        {"nativeWorkaroundsGroupBox",
         {"OverrideNativeWorkarounds"},
         {{"useNativeGLFWCheck", "UseNativeGLFW"},
          {"lineEditGLFWPath", "CustomGLFWPath"},
          {"useNativeOpenALCheck", "UseNativeOpenAL"},
          {"lineEditOpenALPath", "CustomOpenALPath"}}},
        {"perfomanceGroupBox",
         {"OverridePerformance"},
         {{"enableFeralGamemodeCheck", "EnableFeralGamemode"},
          {"enableMangoHud", "EnableMangoHud"},
          {"useDiscreteGpuCheck", "UseDiscreteGpu"},
          {"useZink", "UseZink"}}},
        {"customCommands",
         {"OverrideCommands"},
         {{"preLaunchCmdTextBox", "PreLaunchCommand"}, {"wrapperCmdTextBox", "WrapperCommand"}, {"postExitCmdTextBox", "PostExitCommand"}}},
        {"environmentVariables", {"OverrideEnv"}, {{"add", "Env"}}},
    };
    return groups;
}

// Changes the control away from what it shows and answers the value it should store.
QVariant editControl(QWidget* control)
{
    // The state is read back from the control after the change, here and below, so the expected
    // value is what the control really holds and not what was asked of it.
    if (auto* check = qobject_cast<QCheckBox*>(control)) {
        check->setChecked(!check->isChecked());
        return check->isChecked();
    }
    // Two candidates guarantee a change: a box showing 1234 gets 4321, a box showing anything else
    // gets 1234.
    if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        spin->setValue(spin->value() == 1234 ? 4321 : 1234);
        return spin->value();
    }
    // The blanks at both ends are deliberate: lineEditGLFWPath gets " /opt/lineEditGLFWPath ", and
    // the callers compare the stored text exactly, so a save that trimmed it would fail.
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(QStringLiteral(" /opt/%1 ").arg(control->objectName()));
        return edit->text();
    }
    // The only push button in the table adds a row to the environment list. The text is the JSON
    // that a list holding just this new row must save, so the list has to be empty before the
    // click.
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        button->click();
        return QStringLiteral("{\"ENV_VAR\":\"value\"}");
    }
    // Reached for a null control too, because qobject_cast passes null through. The invalid
    // variant reads as an empty string in the comparisons.
    return QVariant();
}

// A different value of the same kind.
QVariant otherValue(const QVariant& value)
{
    // The type decides what counts as different, so the result still fits the key it is written
    // to. A bool is flipped, and 1234 becomes 1241.
    if (value.typeId() == QMetaType::Bool)
        return !value.toBool();
    if (value.typeId() == QMetaType::Int)
        return value.toInt() + 7;
    // Text that starts with a brace is the environment JSON. It is swapped for another JSON
    // object, as a suffix would leave text that no longer parses.
    if (value.toString().startsWith(QLatin1Char('{')))
        return QStringLiteral("{\"GLOBAL\":\"1\"}");
    // The explicit QString makes the concatenation a plain string before it turns into a variant,
    // also where Qt's string builder is switched on.
    return QString(value.toString() + QStringLiteral("-global"));
}

}  // namespace

// Fixture whose three members are made anew for each test function and each data row, so settings
// and files written by one row never reach the next. Tests keep the instance in a local declared
// ahead of the widget: the widget gets a bare pointer, and locals die in reverse order, so the
// instance outlives it.
class MinecraftSettingsWidgetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Owns the global settings and the account list that the tests work on. Its flags and
    // capabilities have to be set before the widget that reads them is built.
    std::unique_ptr<ShellTestServices> m_services;
    // Writes the component files of the one instance below the temporary folder and opens it from
    // there.
    std::unique_ptr<GameInstanceFolder> m_folder;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Goes through m_services on each call, so it is valid only between init() and cleanup().
    SettingsObjectPtr global() const { return m_services->settings(); }

    // An instance whose game component carries these traits; with loaders, their components too.
    std::unique_ptr<MinecraftInstance> openInstance(const QStringList& traits = {}, const QByteArray& components = {})
    {
        // The patch is written even if the caller passes its own component list, so the game
        // component is described locally in both cases. Traits are added only if there are some;
        // without them the key is left out altogether.
        QJsonObject patch{{"formatVersion", 1}, {"uid", "net.minecraft"}, {"version", "1.20.1"}};
        if (!traits.isEmpty())
            patch.insert("+traits", QJsonArray::fromStringList(traits));
        m_folder->writePatch(QStringLiteral("net.minecraft"), QJsonDocument(patch).toJson());
        // An empty array means the default list, which holds just the game component. Both files
        // have to be on disk before the instance is opened and its components are loaded.
        m_folder->writeComponents(
            components.isEmpty() ? QByteArray(R"([{"uid": "net.minecraft", "cachedVersion": "1.20.1", "important": true}])") : components);
        // The instance is opened on top of the global settings, which is where its keys read from
        // while their override is off.
        auto instance = m_folder->open(global());
        // QVERIFY returns without a value and so cannot be used in a function that returns one. A
        // failed load therefore only logs a warning, and the instance is handed back all the same.
        if (!GameInstanceFolder::load(*instance))
            qWarning() << "The component list did not settle";
        return instance;
    }

    // Creates saves/<name>/level.dat from the sample file, which is enough for the world to be
    // offered by its name. A QVERIFY that fails in here records the failure but returns from this
    // helper only; the calling test goes on.
    void addWorld(MinecraftInstance& instance, const QString& name)
    {
        QFile level(TestUtil::dataPath(QStringLiteral("nbt/level.dat")));
        QVERIFY(level.open(QIODevice::ReadOnly));
        QVERIFY(!TestUtil::writeFile(QDir(instance.gameRoot()).filePath(QStringLiteral("saves/%1/level.dat").arg(name)), level.readAll())
                     .isEmpty());
    }

    // Searches the whole widget tree by object name. A miss is logged with the name and returned
    // as null, which editControl() accepts.
    static QWidget* control(MinecraftSettingsWidget& widget, const QString& name)
    {
        auto* found = widget.findChild<QWidget*>(name);
        if (!found)
            qWarning() << "No control" << name;
        return found;
    }

    // Two groups are embedded widgets whose switch is a check box in a form of their own. The
    // others are checkable group boxes, found by name, so the name has to match one in the form.
    static void setGate(MinecraftSettingsWidget& widget, const QString& group, bool on)
    {
        if (group == QLatin1String("customCommands"))
            widget.form()->customCommands->form()->overrideCheckBox->setChecked(on);
        else if (group == QLatin1String("environmentVariables"))
            widget.form()->environmentVariables->form()->overrideCheckBox->setChecked(on);
        else
            widget.findChild<QGroupBox*>(group)->setChecked(on);
    }

    // Lists the pages by object name in tab order. Titles are left out of it, so rewording or
    // translating a tab does not disturb the tests.
    static QStringList tabNames(MinecraftSettingsWidget& widget)
    {
        QStringList names;
        for (int i = 0; i < widget.form()->settingsTabs->count(); ++i)
            names.append(widget.form()->settingsTabs->widget(i)->objectName());
        return names;
    }

private Q_SLOTS:
    // Order matters: the services and the instance folder both take paths below the temporary
    // folder, so that has to exist first.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // When this fails, Qt Test does not run the test function at all, so no test starts
        // without a folder to write to.
        QVERIFY(m_dir->isValid());
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        m_services->accountListEnabled = true;
        m_folder = std::make_unique<GameInstanceFolder>(path(QStringLiteral("instances/one")));
    }
    // Runs after a failed test as well. The members go in the reverse of the order in init(), so
    // the temporary folder, which deletes its files when destroyed, goes after the objects that
    // work in it.
    void cleanup()
    {
        JavaUiTest::closeBoxes();
        m_folder.reset();
        m_services.reset();
        m_dir.reset();
    }

    // Passing null instead of an instance is what selects global mode. The window is never shown
    // here except for the picture at the end.
    void globalModeShowsTheGlobalControls()
    {
        MinecraftSettingsWidget widget(nullptr);
        // The Java and launch profile tabs belong to instance mode only; compare the longer list
        // in instanceModeShowsTheInstanceControls().
        QCOMPARE(tabNames(widget), (QStringList{"generalPage", "tweaksPage", "customCommandsPage", "environmentVariablesPage"}));
        QCOMPARE(widget.form()->settingsTabs->currentIndex(), 0);
        QVERIFY(!widget.javaSettings());
        // isVisibleTo() asks whether a control would show if the widget did, so it works on a
        // widget that was never shown. isVisible() would be false for each of them and prove
        // nothing.
        for (QWidget* hidden : QList<QWidget*>{widget.form()->openGlobalSettingsButton, widget.form()->instanceAccountGroupBox,
                                               widget.form()->forceOfflineSessionCheckBox, widget.form()->serverJoinGroupBox,
                                               widget.form()->globalDataPacksGroupBox, widget.form()->loaderGroup,
                                               widget.form()->showGameTime, widget.form()->showGlobalGameTime})
            QVERIFY2(!hidden->isVisibleTo(&widget), qPrintable(hidden->objectName()));
        QVERIFY(widget.form()->crashAssistantCheck->isVisibleTo(&widget));
        QVERIFY(!widget.form()->consoleSettingsBox->isCheckable());
        QVERIFY(!widget.form()->customCommands->form()->overrideCheckBox->isVisibleTo(&widget));
        // The lower bound keeps a width of zero from being entered. The 1234 and 4321 that
        // editControl() uses lie within these bounds, so the width is stored as typed and not
        // clamped.
        QCOMPARE(widget.form()->windowWidthSpinBox->minimum(), 1);
        QCOMPARE(widget.form()->windowWidthSpinBox->maximum(), 65536);
        // Without GameMode and MangoHud found, their checks are off limits.
        QVERIFY(!widget.form()->enableFeralGamemodeCheck->isEnabled());
        QCOMPARE(widget.form()->enableMangoHud->toolTip(), QStringLiteral("MangoHud could not be found on your system."));
        widget.resize(700, 900);
        UiShots::save(&widget, QStringLiteral("MinecraftSettingsWidget-global"));
    }

    void onlineFixesSayTheyAreNotApplied()
    {
        MinecraftSettingsWidget widget(nullptr);
        QLabel* notice = widget.form()->onlineFixesNotice;
        QVERIFY(notice);
        QCOMPARE(notice->parentWidget(), widget.form()->legacySettingsGroupBox);
        // A tab widget hides the pages that are not current, and a control on a hidden page counts
        // as not visible even for isVisibleTo(). The page has to be made current before the check.
        widget.form()->settingsTabs->setCurrentWidget(widget.form()->tweaksPage);
        QVERIFY(notice->isVisibleTo(&widget));
        QVERIFY2(notice->text().startsWith(QStringLiteral("Not applied yet")), qPrintable(notice->text()));
    }

    // One row for each override group, named after it and carrying its index. The gate test reuses
    // this function, so a group added to the table is covered in both modes.
    void globalModeWritesEveryKey_data()
    {
        QTest::addColumn<int>("group");
        for (int i = 0; i < gateGroups().size(); ++i)
            QTest::newRow(qPrintable(gateGroups()[i].name)) << i;
    }
    // Edits all controls of a group, saves once, then reads the keys straight from the global
    // settings. No gate is opened, as global mode has none. The checks for GameMode and MangoHud
    // are edited here without those being found: setChecked() also works on a disabled box, and
    // its state must still be stored.
    void globalModeWritesEveryKey()
    {
        QFETCH(int, group);
        const GateGroup& row = gateGroups()[group];
        MinecraftSettingsWidget widget(nullptr);
        QMap<QString, QVariant> expected;
        for (const auto& [name, key] : row.controls)
            expected.insert(key, editControl(control(widget, name)));
        widget.saveSettings();
        // Compared as strings so that the type a key is stored with does not matter: true becomes
        // "true" and 1234 becomes "1234" on both sides.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(global()->get(it.key()).toString(), it.value().toString());
    }

    // Covers keys outside the group table. Two are set to known values before the widget loads
    // them and are not touched afterwards, so the save has to carry them through unchanged, while
    // the one edited check has to arrive.
    void globalModeWritesItsOwnKeys()
    {
        m_services->set(QStringLiteral("ShowGlobalGameTime"), false);
        m_services->set(QStringLiteral("ShowGameTimeWithoutDays"), true);
        MinecraftSettingsWidget widget(nullptr);
        QVERIFY(!widget.form()->showGlobalGameTime->isChecked());
        widget.form()->crashAssistantCheck->setChecked(false);
        widget.saveSettings();
        QCOMPARE(global()->get(QStringLiteral("CrashAssistantEnabled")).toBool(), false);
        QCOMPARE(global()->get(QStringLiteral("ShowGameTimeWithoutDays")).toBool(), true);
        QCOMPARE(global()->get(QStringLiteral("ShowGlobalGameTime")).toBool(), false);
    }

    // The counterpart of the global test: the Java tab and the button to the global settings
    // appear, and the crash assistant check, offered in global mode only, is gone.
    void instanceModeShowsTheInstanceControls()
    {
        auto instance = openInstance();
        MinecraftSettingsWidget widget(instance.get());
        QCOMPARE(tabNames(widget), (QStringList{"generalPage", "javaPage", "tweaksPage", "customCommandsPage", "environmentVariablesPage",
                                                "launchProfilesPage"}));
        QVERIFY(widget.javaSettings());
        // The Java settings are a widget of their own placed inside the tab's scroll area, not
        // controls of this form.
        QVERIFY(widget.form()->javaScrollArea->isAncestorOf(widget.javaSettings()));
        QVERIFY(!widget.form()->crashAssistantCheck->isVisibleTo(&widget));
        QVERIFY(widget.form()->openGlobalSettingsButton->isVisibleTo(&widget));
        QCOMPARE(widget.form()->recordGameTime->text(), QStringLiteral("&Record time playing this instance"));
        // No singleplayer quick play: the lone server radio reads as a label.
        QVERIFY(!widget.form()->worldsCb->isVisibleTo(&widget));
        // With the worlds box hidden there is nothing to choose between, so the server choice has
        // to be on already.
        QVERIFY(widget.form()->serverJoinAddressButton->isChecked());
        QVERIFY(widget.form()->serverJoinAddressButton->styleSheet().contains(QStringLiteral("width: 0px")));
        widget.resize(700, 1100);
        UiShots::save(&widget, QStringLiteral("MinecraftSettingsWidget-instance"));
    }

    // Every override switch of an instance's settings, off, stands out of the page at 3:1 under
    // every theme: the user sees which groups follow the global settings.
    void overrideSwitchesStandOutUnderEveryTheme_data()
    {
        QTest::addColumn<QString>("theme");
        for (const QString& theme : ThemeContrast::everyBuiltInTheme())
            QTest::newRow(qPrintable(theme)) << theme;
    }
    void overrideSwitchesStandOutUnderEveryTheme()
    {
        QFETCH(QString, theme);
        // Declared ahead of the widget, so the widget is built under this theme and is gone again
        // before the scope ends.
        ThemeContrast::ThemeScope scope(theme);
        auto instance = openInstance();
        MinecraftSettingsWidget widget(instance.get());
        widget.resize(700, 1100);
        widget.show();
        // The measurement works on what is drawn and on visible regions, and both need a window
        // that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        UiShots::save(&widget, QStringLiteral("MinecraftSettingsWidget-overrides-") + theme);
        QStringList faint;
        int measured = 0;
        for (QGroupBox* group : widget.findChildren<QGroupBox*>()) {
            // Leaves out plain groups, groups already switched on, groups on tabs that are not
            // current, and groups scrolled wholly out of sight, since no pixels of those can be
            // measured. The tall window keeps more of them in view.
            if (!group->isCheckable() || group->isChecked() || !group->isVisible() || group->visibleRegion().isEmpty())
                continue;
            // The group box's own function for filling this option is protected, so the option is
            // built by hand. The style needs the sub-controls and the title to place the check box
            // where the real one is drawn.
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.subControls = QStyle::SC_GroupBoxCheckBox | QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            option.text = group->title();
            const QRect box = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, group);
            const double contrast = ThemeContrast::standsOut(ThemeContrast::shown(group), box);
            ++measured;
            // Faint switches are collected rather than failing at once, so one run names all of
            // them for the theme, each with its ratio to two decimals, in the form "title at
            // 2.41:1".
            if (contrast < 3.0)
                faint << QStringLiteral("%1 at %2:1").arg(group->title()).arg(contrast, 0, 'f', 2);
        }
        // Without this the test would pass if the filter above had skipped each group and nothing
        // had been measured.
        QVERIFY(measured > 0);
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("; "))));
    }

    // Scrolling the global or an instance's settings with the wheel changes none of their boxes.
    void wheelLeavesUnfocusedBoxesAlone_data()
    {
        QTest::addColumn<bool>("forInstance");
        QTest::newRow("global") << false;
        QTest::newRow("instance") << true;
    }
    // The window is made low, so the pages have something to scroll, and is shown, as wheel events
    // need real geometry.
    void wheelLeavesUnfocusedBoxesAlone()
    {
        QFETCH(bool, forInstance);
        // For the global row the pointer stays null, and get() then hands null to the widget,
        // which selects global mode.
        auto instance = forInstance ? openInstance() : nullptr;
        MinecraftSettingsWidget widget(instance.get());
        // An instance's groups are off until the user overrides them; their boxes are shut then.
        for (QGroupBox* group : widget.findChildren<QGroupBox*>()) {
            // A disabled box ignores the wheel anyway, so the check would mean nothing with the
            // groups left off.
            if (group->isCheckable())
                group->setChecked(true);
        }
        widget.resize(700, 500);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        // Makes sure there are boxes to try; with none, the empty list expected next would come
        // out by itself.
        QVERIFY(!wheelableBoxes(&widget).isEmpty());
        QCOMPARE(boxesTheWheelChanges(&widget), QStringList());
    }

    void gatesWriteAndResetTheirKeys_data() { globalModeWritesEveryKey_data(); }
    // Follows one group through a full cycle: gate off, gate on with edited values saved, global
    // values changed underneath, gate off again and saved. The instance must first keep its own
    // values and then fall back to the global ones for good.
    void gatesWriteAndResetTheirKeys()
    {
        QFETCH(int, group);
        const GateGroup& row = gateGroups()[group];
        // The first control of the performance group is the GameMode check, which stays disabled
        // without GameMode even with the gate open. The capabilities are therefore set before the
        // widget is built.
        m_services->setCapabilities(Tarvel::ApplicationServices::SupportsGameMode | Tarvel::ApplicationServices::SupportsMangoHud);
        auto instance = openInstance();
        // Reads through this object take the gates into account: the instance's own value with the
        // gate on, the global one with it off.
        const SettingsObjectPtr s = instance->settings();
        MinecraftSettingsWidget widget(instance.get());
        QWidget* first = control(widget, row.controls.first().first);
        // With the gate off, the control must be disabled, so an inherited value cannot be edited
        // by mistake.
        QVERIFY(!first->isEnabled());

        setGate(widget, row.name, true);
        QVERIFY(first->isEnabled());
        QMap<QString, QVariant> expected;
        for (const auto& [name, key] : row.controls)
            expected.insert(key, editControl(control(widget, name)));
        widget.saveSettings();
        // One switch has to write each of its gates: for the window group that is OverrideWindow
        // and OverrideMiscellaneous.
        for (const QString& gate : row.gates)
            QCOMPARE(s->get(gate).toBool(), true);
        // Take a width edited to 1234: the instance stores 1234, the global key is then set to
        // 1241, and the instance must still answer 1234. The changed global values stay in place
        // for the second half of the test.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QCOMPARE(s->get(it.key()).toString(), it.value().toString());
            // The instance keeps its own value when the global one changes.
            global()->set(it.key(), otherValue(it.value()));
            QCOMPARE(s->get(it.key()).toString(), it.value().toString());
        }

        // The global values now differ from the instance's, so a key that was not reset shows up
        // in the comparisons below. In the example the width must read 1241, not 1234.
        setGate(widget, row.name, false);
        widget.saveSettings();
        for (const QString& gate : row.gates)
            QCOMPARE(s->get(gate).toBool(), false);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QCOMPARE(s->get(it.key()), global()->get(it.key()));
            // Reset, not merely hidden: with the gate on again the global value still shows.
            s->set(row.gates.first(), true);
            QCOMPARE(s->get(it.key()), global()->get(it.key()));
            // Closes the gate again, so the next key is also read first with its override off.
            s->set(row.gates.first(), false);
        }
        // The controls still show what they had.
        if (auto* check = qobject_cast<QCheckBox*>(first))
            QCOMPARE(check->isChecked(), expected.value(row.controls.first().second).toBool());
    }

    // The window group has two gates but one switch, and either gate being on checks it. Saving
    // then turns on both: an instance that overrode only the miscellaneous keys comes out
    // overriding the window keys too, and its stored quit setting must survive that.
    void miscellaneousAloneChecksTheWindowGroup()
    {
        auto instance = openInstance();
        const SettingsObjectPtr s = instance->settings();
        s->set(QStringLiteral("OverrideMiscellaneous"), true);
        s->set(QStringLiteral("QuitAfterGameStop"), true);
        MinecraftSettingsWidget widget(instance.get());
        QVERIFY(widget.form()->windowSizeGroupBox->isChecked());
        QVERIFY(widget.form()->quitAfterGameStopCheck->isChecked());
        widget.saveSettings();
        QCOMPARE(s->get(QStringLiteral("OverrideWindow")).toBool(), true);
        QCOMPARE(s->get(QStringLiteral("OverrideMiscellaneous")).toBool(), true);
        QCOMPARE(s->get(QStringLiteral("QuitAfterGameStop")).toBool(), true);
    }

    // Each row gives the stored text, the rows the list should show for it, and the text that a
    // save without any edit should write back.
    void environmentTextsLoadAndSave_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("saved");
        QTest::newRow("empty object") << "{}" << QStringList{} << "{}";
        // Text that is not a JSON object loads as an empty list, and the next save replaces it
        // with "{}". The array in the next row goes the same way.
        QTest::newRow("not JSON") << "PATH=/usr/bin" << QStringList{} << "{}";
        QTest::newRow("an array") << "[\"A\"]" << QStringList{} << "{}";
        // Values are held as text in the list, so a number comes back as a string: 3 is saved as
        // "3".
        QTest::newRow("a number value") << "{\"LEVEL\":3}" << QStringList{"LEVEL=3"} << "{\"LEVEL\":\"3\"}";
        // Names come out sorted, A before B. The value " 1 " is shown with its blanks, but they
        // are trimmed when saving, which leaves "1".
        QTest::newRow("two") << "{\"B\":\"2\",\"A\":\" 1 \"}" << QStringList{"A= 1 ", "B=2"} << "{\"A\":\"1\",\"B\":\"2\"}";
    }
    // The texts go through the widget untouched, so a difference between stored and saved comes
    // from loading and saving alone.
    void environmentTextsLoadAndSave()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, rows);
        QFETCH(QString, saved);
        m_services->set(QStringLiteral("Env"), stored);
        MinecraftSettingsWidget widget(nullptr);
        QTreeWidget* list = widget.form()->environmentVariables->form()->list;
        QStringList shown;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            shown.append(list->topLevelItem(i)->text(0) + QLatin1Char('=') + list->topLevelItem(i)->text(1));
        QCOMPARE(shown, rows);
        widget.saveSettings();
        QCOMPARE(global()->get(QStringLiteral("Env")).toString(), saved);
    }

    void autoJoinChoosesServerOrWorld_data()
    {
        QTest::addColumn<bool>("worldJoin");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("world");
        QTest::addColumn<bool>("serverChosen");
        QTest::addColumn<QString>("worldShown");
        QTest::addColumn<QString>("savedAddress");
        QTest::addColumn<QString>("savedWorld");
        // With both targets stored, the server is chosen and the world is dropped: the worlds box
        // falls back to its first entry, Alpha, and the save clears the stored Beta.
        QTest::newRow("the address wins") << true << "mc.example.org"
                                          << "Beta" << true << "Alpha"
                                          << "mc.example.org"
                                          << "";
        QTest::newRow("a world") << true << ""
                                 << "Beta" << false << "Beta"
                                 << ""
                                 << "Beta";
        // A world that is gone stays chosen, and stored, until the user picks another.
        QTest::newRow("a world that is gone") << true << ""
                                              << "Gamma" << false << "Gamma (missing)"
                                              << ""
                                              << "Gamma";
        // Without the quick play trait the stored world cannot be used. The server choice is on
        // although its address is empty, and saving clears the world. The worldShown column is not
        // checked for this row.
        QTest::newRow("no quick play ignores the world") << false << ""
                                                         << "Beta" << true << ""
                                                         << ""
                                                         << "";
    }
    // Saves twice: once exactly as loaded, to see which target is kept, and once with the group
    // switched off.
    void autoJoinChoosesServerOrWorld()
    {
        QFETCH(bool, worldJoin);
        QFETCH(QString, address);
        QFETCH(QString, world);
        QFETCH(bool, serverChosen);
        QFETCH(QString, worldShown);
        QFETCH(QString, savedAddress);
        QFETCH(QString, savedWorld);
        auto instance = openInstance(worldJoin ? QStringList{"feature:is_quick_play_singleplayer"} : QStringList{});
        // Confirms that the trait made it through the component files; otherwise the rows with a
        // world would quietly run without quick play.
        QCOMPARE(instance->traits().contains(QStringLiteral("feature:is_quick_play_singleplayer")), worldJoin);
        // The worlds have to be on disk before the widget is built, as that is when the box is
        // filled.
        addWorld(*instance, QStringLiteral("Alpha"));
        addWorld(*instance, QStringLiteral("Beta"));
        const SettingsObjectPtr s = instance->settings();
        s->set(QStringLiteral("JoinServerOnLaunch"), true);
        s->set(QStringLiteral("JoinServerOnLaunchAddress"), address);
        s->set(QStringLiteral("JoinWorldOnLaunch"), world);
        MinecraftSettingsWidget widget(instance.get());
        QVERIFY(widget.form()->serverJoinGroupBox->isChecked());
        QCOMPARE(widget.form()->serverJoinAddressButton->isChecked(), serverChosen);
        // Only the chosen target can be edited: the address field and the worlds box are never
        // enabled together.
        QCOMPARE(widget.form()->serverJoinAddress->isEnabled(), serverChosen);
        if (worldJoin) {
            QCOMPARE(widget.form()->worldsCb->currentText(), worldShown);
            QCOMPARE(widget.form()->worldsCb->isEnabled(), !serverChosen);
        }
        widget.saveSettings();
        QCOMPARE(s->get(QStringLiteral("JoinServerOnLaunchAddress")).toString(), savedAddress);
        QCOMPARE(s->get(QStringLiteral("JoinWorldOnLaunch")).toString(), savedWorld);

        // Unchecked, both targets are reset.
        widget.form()->serverJoinGroupBox->setChecked(false);
        widget.saveSettings();
        QCOMPARE(s->get(QStringLiteral("JoinServerOnLaunch")).toBool(), false);
        QCOMPARE(s->get(QStringLiteral("JoinServerOnLaunchAddress")).toString(), QString());
        QCOMPARE(s->get(QStringLiteral("JoinWorldOnLaunch")).toString(), QString());
    }

    // Accounts are given by row, because their ids exist only once the accounts are created. A
    // storedRow of -1 means storedId is used as it stands, a pick of -1 leaves the selector alone,
    // and a savedRow of -1 expects the stored id back unchanged.
    void instanceAccountChoice_data()
    {
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<int>("storedRow");
        QTest::addColumn<QString>("storedId");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("pick");
        QTest::addColumn<int>("savedRow");
        QTest::newRow("stored account") << QStringList{"Alex", "Steve"} << 1 << ""
                                        << "Steve" << -1 << 1;
        QTest::newRow("picking another") << QStringList{"Alex", "Steve"} << 1 << ""
                                         << "Steve" << 0 << 0;
        // An account that is gone stays chosen until the user picks another.
        QTest::newRow("a gone account is kept") << QStringList{"Alex"} << -1 << "0123gone"
                                                << "0123gone (missing)" << -1 << -1;
        // Picking index 0 must give Alex, so the entry for the missing account may not take the
        // first place in the selector.
        QTest::newRow("a gone account replaced") << QStringList{"Alex"} << -1 << "0123gone"
                                                 << "0123gone (missing)" << 0 << 0;
        // Nothing is stored and nothing can be picked, so the selector shows an empty text and the
        // save has to leave the id empty.
        QTest::newRow("no accounts") << QStringList{} << -1 << ""
                                     << "" << -1 << -1;
    }
    // The accounts are added before the widget is built, and the choice is compared by profile id,
    // which is what the setting holds.
    void instanceAccountChoice()
    {
        QFETCH(QStringList, accounts);
        QFETCH(int, storedRow);
        QFETCH(QString, storedId);
        QFETCH(QString, current);
        QFETCH(int, pick);
        QFETCH(int, savedRow);
        AccountList* list = m_services->accounts();
        for (const QString& name : accounts)
            list->addAccount(MinecraftAccount::createOffline(name));
        auto instance = openInstance();
        const SettingsObjectPtr s = instance->settings();
        const QString stored = storedRow >= 0 ? list->at(storedRow)->profileId() : storedId;
        s->set(QStringLiteral("UseAccountForInstance"), true);
        s->set(QStringLiteral("InstanceAccountId"), stored);
        MinecraftSettingsWidget widget(instance.get());
        QVERIFY(widget.form()->instanceAccountGroupBox->isChecked());
        QCOMPARE(widget.form()->instanceAccountSelector->currentText(), current);
        if (pick >= 0)
            widget.form()->instanceAccountSelector->setCurrentIndex(pick);
        widget.saveSettings();
        QCOMPARE(s->get(QStringLiteral("InstanceAccountId")).toString(), savedRow >= 0 ? list->at(savedRow)->profileId() : stored);

        // Switching the group off must also clear the id, so an old choice does not come back when
        // the group is switched on later.
        widget.form()->instanceAccountGroupBox->setChecked(false);
        widget.saveSettings();
        QCOMPARE(s->get(QStringLiteral("UseAccountForInstance")).toBool(), false);
        QCOMPARE(s->get(QStringLiteral("InstanceAccountId")).toString(), QString());
    }

    // The account list can change while the page is open (the accounts page acts at once, even
    // when the settings dialog is then cancelled): the save stores the account shown, not the
    // one that now holds its row.
    void instanceAccountSurvivesListChanges_data()
    {
        QTest::addColumn<int>("pick");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("saved");
        // Steve is stored and sits in row 1, then moves up to row 0. A save that went by the
        // remembered row would store Alex.
        QTest::newRow("stored, moved up") << -1 << "move"
                                          << "Steve";
        // Alex is picked in row 0, then Steve moves above and Alex ends up in row 1. The pick has
        // to follow Alex.
        QTest::newRow("picked, moved down") << 0 << "move"
                                            << "Alex";
        // Alex is removed and Bob added at the end, so Steve slides to row 0 and Bob takes row 1,
        // where Steve was. The number of accounts is the same as before, so the count alone would
        // not reveal the change.
        QTest::newRow("stored, the one above replaced") << -1 << "replace"
                                                        << "Steve";
    }
    // The list is changed between building the widget and saving, with the widget open in between.
    void instanceAccountSurvivesListChanges()
    {
        QFETCH(int, pick);
        QFETCH(QString, change);
        QFETCH(QString, saved);
        AccountList* list = m_services->accounts();
        for (const QString& name : {QStringLiteral("Alex"), QStringLiteral("Steve")})
            list->addAccount(MinecraftAccount::createOffline(name));
        // Ids are noted by name before anything moves, since rows no longer identify an account
        // afterwards.
        QHash<QString, QString> ids;
        for (int row = 0; row < list->rowCount(); ++row)
            ids.insert(list->at(row)->profileName(), list->at(row)->profileId());
        auto instance = openInstance();
        const SettingsObjectPtr s = instance->settings();
        s->set(QStringLiteral("UseAccountForInstance"), true);
        s->set(QStringLiteral("InstanceAccountId"), ids.value(QStringLiteral("Steve")));
        MinecraftSettingsWidget widget(instance.get());
        if (pick >= 0)
            widget.form()->instanceAccountSelector->setCurrentIndex(pick);
        if (change == QLatin1String("move")) {
            list->moveAccount(1, -1);
        } else {
            list->removeAccount(0);
            list->addAccount(MinecraftAccount::createOffline(QStringLiteral("Bob")));
        }
        widget.saveSettings();
        QCOMPARE(s->get(QStringLiteral("InstanceAccountId")).toString(), ids.value(saved));
    }

    // The signal is counted to see that a save which changes nothing stays silent, and that a
    // changed offline setting is announced exactly once.
    void forcedOfflineTellsTheViews()
    {
        auto instance = openInstance();
        // Set up before the widget exists, so a signal sent while the widget loads would be
        // counted too.
        QSignalSpy changed(instance.get(), &BaseInstance::propertiesChanged);
        MinecraftSettingsWidget widget(instance.get());
        widget.saveSettings();
        QCOMPARE(changed.count(), 0);
        widget.form()->forceOfflineSessionCheckBox->setChecked(true);
        widget.saveSettings();
        QCOMPARE(changed.count(), 1);
        QVERIFY(instance->isForceOfflineSession());
    }

    void loadersFollowTheComponentsUntilOverridden_data()
    {
        QTest::addColumn<QByteArray>("components");
        QTest::addColumn<QStringList>("checked");
        // Quilt brings up the Fabric check as well, though only the Quilt component is installed.
        QTest::newRow("quilt") << QByteArray(
                                      R"([{"uid": "net.minecraft", "cachedVersion": "1.20.1"}, {"uid": "org.quiltmc.quilt-loader"}])")
                               << QStringList{"fabric", "quilt"};
        // On game version 1.20.1 the NeoForge component also checks Forge, so the version in the
        // component list matters to this row.
        QTest::newRow("neoforge on 1.20.1") << QByteArray(
                                                   R"([{"uid": "net.minecraft", "cachedVersion": "1.20.1"}, {"uid": "net.neoforged"}])")
                                            << QStringList{"neoForge", "forge"};
        QTest::newRow("vanilla") << QByteArray(R"([{"uid": "net.minecraft", "cachedVersion": "1.20.1"}])") << QStringList{};
    }
    // Walks through three states: checks that follow the components, an override that starts from
    // those same checks, and the override dropped again. saveSettings() is never called, because
    // this group writes as soon as it is changed.
    void loadersFollowTheComponentsUntilOverridden()
    {
        QFETCH(QByteArray, components);
        QFETCH(QStringList, checked);
        auto instance = openInstance({}, components);
        const SettingsObjectPtr s = instance->settings();
        MinecraftSettingsWidget widget(instance.get());
        QStringList shown;
        for (QCheckBox* check : widget.form()->loaderGroup->findChildren<QCheckBox*>())
            if (check->isChecked())
                shown.append(check->objectName());
        // Both lists are sorted, because the order in which the check boxes are found says nothing
        // about which ones are on.
        shown.sort();
        checked.sort();
        QCOMPARE(shown, checked);
        // Without the override the checks only display what the components imply and cannot be
        // edited.
        QVERIFY(!widget.form()->fabric->isEnabled());
        // Loading wrote nothing.
        QCOMPARE(s->get(QStringLiteral("ModDownloadLoaders")).toString(), QStringLiteral("[]"));

        // Switching the override on stores the checks as they stand. For the Quilt row that makes
        // two entries, for vanilla none.
        widget.form()->loaderGroup->setChecked(true);
        QCOMPARE(s->get(QStringLiteral("OverrideModDownloadLoaders")).toBool(), true);
        QCOMPARE(Json::toStringList(s->get(QStringLiteral("ModDownloadLoaders")).toString()).size(), checked.size());
        widget.form()->rift->setChecked(true);
        // The list is written again on each change, as compact JSON, and Rift comes after the
        // other loaders used here.
        QVERIFY(s->get(QStringLiteral("ModDownloadLoaders")).toString().endsWith(QStringLiteral("\"rift\"]")));
        // Switching the override off empties the stored list, so a later override starts from the
        // components again.
        widget.form()->loaderGroup->setChecked(false);
        QCOMPARE(s->get(QStringLiteral("OverrideModDownloadLoaders")).toBool(), false);
        QCOMPARE(s->get(QStringLiteral("ModDownloadLoaders")).toString(), QStringLiteral("[]"));
    }

    void storedLoadersShowWhenOverridden()
    {
        auto instance = openInstance();
        const SettingsObjectPtr s = instance->settings();
        s->set(QStringLiteral("OverrideModDownloadLoaders"), true);
        // A list out of order, with one loader in two spellings. After the next change of a check
        // it must come out in order with a single "fabric".
        s->set(QStringLiteral("ModDownloadLoaders"), QStringLiteral("[\"quilt\",\"Fabric\",\"fabric\"]"));
        MinecraftSettingsWidget widget(instance.get());
        QVERIFY(widget.form()->loaderGroup->isChecked());
        QVERIFY(widget.form()->quilt->isChecked());
        QVERIFY(widget.form()->fabric->isChecked());
        QVERIFY(!widget.form()->forge->isChecked());
        // One change is enough to have the whole list written anew, without a save.
        widget.form()->neoForge->setChecked(true);
        // Stored in the checks' order, each once.
        QCOMPARE(s->get(QStringLiteral("ModDownloadLoaders")).toString(), QStringLiteral("[\"neoforge\",\"fabric\",\"quilt\"]"));
    }

    // GAME, INST and OUT are placeholders for folders whose real paths are known only once the
    // instance is open; the test fills them in.
    void dataPackFolderIsStoredRelativeInsideTheInstance_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("stored");
        QTest::newRow("the game folder's datapacks") << "GAME/datapacks"
                                                     << "datapacks";
        // Relative paths count from the game folder, which lies directly inside the instance
        // folder. A folder next to it is therefore reached with "../".
        QTest::newRow("inside the instance") << "INST/shared"
                                             << "../shared";
        // The instance folder itself is not inside the instance, so it is stored as the full path,
        // like a folder outside.
        QTest::newRow("the instance folder") << "INST"
                                             << "INST";
        QTest::newRow("outside") << "OUT"
                                 << "OUT";
    }
    void dataPackFolderIsStoredRelativeInsideTheInstance()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        auto instance = openInstance();
        // Takes its text by value, because replace() changes the string in place.
        const auto expand = [&](QString text) {
            return text.replace(QStringLiteral("GAME"), instance->gameRoot())
                .replace(QStringLiteral("INST"), instance->instanceRoot())
                .replace(QStringLiteral("OUT"), path(QStringLiteral("elsewhere")));
        };
        chosen = expand(chosen);
        stored = expand(stored);
        QVERIFY(QDir().mkpath(chosen));
        const SettingsObjectPtr s = instance->settings();
        MinecraftSettingsWidget widget(instance.get());
        widget.form()->globalDataPacksGroupBox->setChecked(true);
        // Answers the folder chooser in place of a user. Only one answer is queued, so the second
        // click further down finds none and acts as a cancelled chooser.
        DialogAnswers answers;
        answers.queueFiles({chosen});
        widget.form()->dataPacksPathBrowse->click();
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Select Global Data Packs Folder"));
        // Both sides are cleaned, so a doubled or trailing slash does not decide the result.
        QCOMPARE(QDir::cleanPath(s->get(QStringLiteral("GlobalDataPacksPath")).toString()), QDir::cleanPath(stored));
        // The field has to show exactly what was stored, relative or full, and not the path that
        // was chosen.
        QCOMPARE(widget.form()->dataPacksPathEdit->text(), s->get(QStringLiteral("GlobalDataPacksPath")).toString());

        // A cancelled chooser changes nothing.
        widget.form()->dataPacksPathBrowse->click();
        QCOMPARE(QDir::cleanPath(s->get(QStringLiteral("GlobalDataPacksPath")).toString()), QDir::cleanPath(stored));
    }

    // The data pack switch and path go to the settings as they are changed, not through
    // saveSettings().
    void dataPackToggleWritesAtOnce()
    {
        auto instance = openInstance();
        const SettingsObjectPtr s = instance->settings();
        s->set(QStringLiteral("GlobalDataPacksEnabled"), true);
        // The blanks are there to show that a stored path is trimmed when it is loaded into the
        // field.
        s->set(QStringLiteral("GlobalDataPacksPath"), QStringLiteral("  datapacks "));
        MinecraftSettingsWidget widget(instance.get());
        QVERIFY(widget.form()->globalDataPacksGroupBox->isChecked());
        QCOMPARE(widget.form()->dataPacksPathEdit->text(), QStringLiteral("datapacks"));
        widget.form()->dataPacksPathEdit->setText(QStringLiteral("packs"));
        // setText() does not send editingFinished, which comes from a user leaving the field or
        // pressing Enter, so the signal is sent by hand.
        Q_EMIT widget.form()->dataPacksPathEdit->editingFinished();
        QCOMPARE(s->get(QStringLiteral("GlobalDataPacksPath")).toString(), QStringLiteral("packs"));
        // Switching off clears the stored path but keeps "packs" in the field. The setting and the
        // field now differ on purpose: a save that wrote the field back would bring the path to
        // life again, which the last check rules out.
        widget.form()->globalDataPacksGroupBox->setChecked(false);
        QCOMPARE(s->get(QStringLiteral("GlobalDataPacksEnabled")).toBool(), false);
        QCOMPARE(s->get(QStringLiteral("GlobalDataPacksPath")).toString(), QString());
        QCOMPARE(widget.form()->dataPacksPathEdit->text(), QStringLiteral("packs"));
        // saveSettings leaves both alone.
        widget.saveSettings();
        QCOMPARE(s->get(QStringLiteral("GlobalDataPacksPath")).toString(), QString());
    }

    void maximizedWarningFollowsTheVersion_data()
    {
        QTest::addColumn<bool>("instanceMode");
        QTest::addColumn<QStringList>("traits");
        QTest::addColumn<bool>("shown");
        QTest::newRow("global") << false << QStringList{} << true;
        QTest::newRow("modern instance") << true << QStringList{} << true;
        // The legacyLaunch trait is what marks the version as one where the warning does not
        // apply.
        QTest::newRow("legacy instance") << true << QStringList{"legacyLaunch"} << false;
    }
    // The warning needs two things: the maximized check to be on, and a version it applies to. It
    // has to come and go with the check, without a save.
    void maximizedWarningFollowsTheVersion()
    {
        QFETCH(bool, instanceMode);
        QFETCH(QStringList, traits);
        QFETCH(bool, shown);
        std::unique_ptr<MinecraftInstance> instance;
        if (instanceMode)
            instance = openInstance(traits);
        MinecraftSettingsWidget widget(instance.get());
        // Switches on the instance's window override, so the maximized check belongs to an open
        // group; global mode has no such switch.
        if (instance)
            widget.form()->windowSizeGroupBox->setChecked(true);
        QVERIFY(!widget.form()->maximizedWarning->isVisibleTo(&widget));
        widget.form()->maximizedCheckBox->setChecked(true);
        QCOMPARE(widget.form()->maximizedWarning->isVisibleTo(&widget), shown);
        // The wording depends on the mode alone. It is also compared for the legacy row, where the
        // label stays hidden.
        QVERIFY(widget.form()->maximizedWarning->text().contains(
            instanceMode ? QStringLiteral("not fully supported on this Minecraft version") : QStringLiteral("on all Minecraft versions")));
        widget.form()->maximizedCheckBox->setChecked(false);
        QVERIFY(!widget.form()->maximizedWarning->isVisibleTo(&widget));
    }

    // The maximized warning reads under every built-in theme, measured on what is drawn.
    void maximizedWarningReadsUnderEveryTheme_data()
    {
        QTest::addColumn<QString>("theme");
        for (const QString& theme : ThemeContrast::builtInThemes())
            QTest::newRow(qPrintable(theme)) << theme;
    }
    // Uses global mode, where the warning shows for any version once the box is checked.
    void maximizedWarningReadsUnderEveryTheme()
    {
        QFETCH(QString, theme);
        ThemeContrast::ThemeScope scope(theme);
        MinecraftSettingsWidget widget(nullptr);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        widget.form()->maximizedCheckBox->setChecked(true);
        QLabel* warning = widget.form()->maximizedWarning;
        // Needs the window on screen, unlike isVisibleTo(): the label must really be drawn before
        // its contrast can be measured.
        QVERIFY(warning->isVisible());
        const double contrast = ThemeContrast::labelText(warning);
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1:1").arg(contrast, 0, 'f', 1)));
    }

    // The library that was found appears only as a placeholder, so an empty field stays empty,
    // while a stored path is put in as text with its blanks trimmed.
    void nativePathsFollowTheirChecks()
    {
        m_services->glfwLibrary = QStringLiteral("/usr/lib/libglfw.so.3");
        m_services->set(QStringLiteral("CustomOpenALPath"), QStringLiteral("  /opt/openal.so "));
        MinecraftSettingsWidget widget(nullptr);
        QCOMPARE(widget.form()->lineEditGLFWPath->placeholderText(), QStringLiteral("/usr/lib/libglfw.so.3"));
        QCOMPARE(widget.form()->lineEditOpenALPath->text(), QStringLiteral("/opt/openal.so"));
        QVERIFY(!widget.form()->lineEditGLFWPath->isEnabled());
        // The path can be edited only while its check is on; the found library alone does not open
        // the field.
        widget.form()->useNativeGLFWCheck->setChecked(true);
        QVERIFY(widget.form()->lineEditGLFWPath->isEnabled());
    }

    void openGlobalSettingsNamesThePage_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("page");
        QTest::newRow("general") << "generalPage"
                                 << "minecraft-settings";
        QTest::newRow("java") << "javaPage"
                              << "java-settings";
    }
    // The button opens the global page that matches the current tab, so the tab has to be chosen
    // before the click.
    void openGlobalSettingsNamesThePage()
    {
        QFETCH(QString, tab);
        QFETCH(QString, page);
        auto instance = openInstance();
        MinecraftSettingsWidget widget(instance.get());
        widget.form()->settingsTabs->setCurrentWidget(widget.findChild<QWidget*>(tab));
        widget.form()->openGlobalSettingsButton->click();
        // Compares the whole list, so opening a second page, or the same one twice, would fail as
        // well.
        QCOMPARE(m_services->settingsShown, QStringList{page});
    }

    // Tests the route a settings dialog takes: the provider holds the page, the container builds
    // its widgets, and applying the container must reach the page's save.
    void pagesApplyThroughTheirContainer()
    {
        // Declared ahead of the container, which keeps a pointer to it, so it is destroyed later.
        GenericPageProvider provider(QStringLiteral("Settings"));
        provider.addPage<MinecraftPage>();
        PageContainer container(&provider);
        auto* page = container.findChild<MinecraftPage*>();
        QVERIFY(page);
        QCOMPARE(page->id(), QStringLiteral("minecraft-settings"));
        QCOMPARE(page->displayName(), QStringLiteral("Minecraft"));
        QCOMPARE(page->helpPage(), QStringLiteral("Minecraft-settings"));
        // The check is flipped, not set to a fixed state, so the stored value cannot match merely
        // because it was the default.
        page->form()->showConsoleCheck->setChecked(!page->form()->showConsoleCheck->isChecked());
        const bool wanted = page->form()->showConsoleCheck->isChecked();
        QVERIFY(container.applyAllForClose());
        QCOMPARE(global()->get(QStringLiteral("ShowConsole")).toBool(), wanted);
    }

    // The global settings can be opened from the instance page, so its edits have to be stored
    // before that happens, and inherited values read again afterwards. If the page did not save
    // first, the reload would wipe the edits.
    void instancePageSavesBeforeTheGlobalSettingsAndReloadsAfter()
    {
        auto instance = openInstance();
        const SettingsObjectPtr s = instance->settings();
        InstanceSettingsPage page(instance.get());
        QCOMPARE(page.id(), QStringLiteral("settings"));
        QCOMPARE(page.helpPage(), QStringLiteral("Instance-settings"));
        page.form()->consoleSettingsBox->setChecked(true);
        page.form()->showConsoleCheck->setChecked(true);
        // The signal alone has to trigger the save; apply() has not been called yet at this point.
        Q_EMIT m_services->events.globalSettingsAboutToOpen();
        QCOMPARE(s->get(QStringLiteral("OverrideConsole")).toBool(), true);
        QCOMPARE(s->get(QStringLiteral("ShowConsole")).toBool(), true);

        // What the global dialog changed shows once it was applied.
        global()->set(QStringLiteral("RecordGameTime"), false);
        // The game time override is off, so this check shows the global value, but the page does
        // not follow changes live. It keeps the old state until the applied signal makes it
        // reload.
        QVERIFY(page.form()->recordGameTime->isChecked());
        Q_EMIT m_services->events.globalSettingsApplied();
        QVERIFY(!page.form()->recordGameTime->isChecked());
        QVERIFY(page.apply());
    }
};

// Supplies main() with a QApplication, which the widgets need. The generated moc file is included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(MinecraftSettingsWidgetTest)
#include "tst_MinecraftSettingsWidget.moc"
