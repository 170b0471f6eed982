/*
 * Drives CreateShortcutDialog through its widgets and checks the result: the rows and names it
 * offers, when OK is enabled, and the .desktop file it writes. For each test or data row, init()
 * builds a throwaway home folder, test services and global shortcut settings, and cleanup() takes
 * them down in dependency order. A test then calls makeInstance(), constructs the dialog, operates
 * it by widget object name and, where a file is wanted, calls createShortcut(). DialogAnswers must
 * be given its replies before that call, because the message boxes and file chooser open inside
 * it. Written files are read back as plain text.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "AccountList.h"
#include "DialogAnswers.h"
#include "FileSystem.h"
#include "GameInstanceFolder.h"
#include "MinecraftAccount.h"
#include "ScopedEnvironmentVariable.h"
#include "ShellTestServices.h"
#include "SizeChecks.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "WorldList.h"
#include "dialogs/CreateShortcutDialog.h"
#include "icons/IconList.h"
#include "shortcuts/ShortcutUtils.h"

namespace {

// Returns the first matching line whole, with its "Exec=" prefix. An unopenable file and one
// without such a line both give an empty string, so a comparison fails instead of crashing.
QString execLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (line.startsWith("Exec="))
            return line;
    }
    return {};
}

// Unlike execLine(), this drops the five characters of "Name=", so "Name=My/Pack" gives "My/Pack".
// A localised key such as "Name[de]=" does not match the prefix.
QString nameLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (line.startsWith("Name="))
            return line.mid(5);
    }
    return {};
}

// Handed to the shortcut code in init() and expected back, quoted, as the first word of the Exec
// line.
const QString kProgram = QStringLiteral("/opt/tarvel/bin/dorozozirivodu");

}  // namespace

class CreateShortcutDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The later members lean on this one: the instance is opened with its settings, and it holds a
    // raw pointer to the icon list.
    std::unique_ptr<ShellTestServices> m_services;
    std::unique_ptr<IconList> m_icons;
    std::vector<std::unique_ptr<ScopedEnvironmentVariable>> m_environment;
    std::unique_ptr<MinecraftInstance> m_instance;

    // Built from m_dir, so usable only between init() and cleanup(). Must stay in step with the
    // folder init() creates and with the path given to ShortcutUtils::platform().
    QString desktop() const { return m_dir->filePath(QStringLiteral("home/Desktop")); }
    // init() creates "data" but not "applications" below it, so a shortcut saved here also depends
    // on that folder being made on the way.
    QString applications() const { return m_dir->filePath(QStringLiteral("data/applications")); }

    // Writes an instance to disk and loads it into m_instance. The folder is called "inst"
    // whatever the name argument says, which lets tests tell the launch id ("inst") from the
    // display name ("Pack").
    void makeInstance(const QString& name, bool quickPlay, bool withWorld)
    {
        GameInstanceFolder folder(m_dir->filePath(QStringLiteral("instances/inst")));
        // The fragment starts with its own comma because it is spliced in after the mainClass
        // entry and before the closing brace. When quickPlay is false it is empty and the JSON
        // stays valid.
        const QByteArray traits = quickPlay ? R"(, "+traits": ["feature:is_quick_play_singleplayer"])" : "";
        folder.writePatch(QStringLiteral("net.minecraft"),
                          R"({"formatVersion": 1, "uid": "net.minecraft", "name": "Minecraft", "version": "1.20.1", "type": "release",
                              "mainClass": "net.minecraft.client.main.Main")" +
                              traits + "}");
        folder.writeComponents(R"([{"uid": "net.minecraft", "important": true}])");
        TestUtil::writeFile(folder.path(QStringLiteral("instance.cfg")), "InstanceType=OneSix\nname=" + name.toUtf8() + "\n");
        if (withWorld) {
            // The world's folder is "first", while its display name comes from inside level.dat.
            // Tests rely on the two being different.
            QFile level(TestUtil::dataPath(QStringLiteral("nbt/level.dat")));
            QVERIFY(level.open(QIODevice::ReadOnly));
            FS::write(folder.path(QStringLiteral("minecraft/saves/first/level.dat")), level.readAll());
        }
        m_instance = folder.open(m_services->settings());
        QVERIFY(GameInstanceFolder::load(*m_instance));
    }

    // Needs makeInstance() first. The list is updated before reading, and an instance without
    // worlds gives an empty string.
    QString levelName() const
    {
        auto worlds = m_instance->worldList();
        worlds->update();
        return worlds->allWorlds().isEmpty() ? QString() : worlds->allWorlds().first().levelName();
    }

    // Finds a widget by both type and object name. A renamed widget or a changed class ends the
    // whole run through qFatal, so callers can use the result without a null check.
    template <class T>
    static T* child(CreateShortcutDialog& dialog, const char* name)
    {
        auto* found = dialog.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }
    // Looks the button up by its standard role, so it is still found when the dialog changes its
    // text, as the embedded form does.
    static QPushButton* okButton(CreateShortcutDialog& dialog)
    {
        return child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok);
    }
    // Selects by the stored enum value, not by row or text, since the rows differ between
    // sessions: "Other..." is row 2 normally but row 0 under Flatpak. A target that is not offered
    // makes findData() return -1, which clears the selection.
    static void chooseTarget(CreateShortcutDialog& dialog, ShortcutTarget target)
    {
        auto* box = child<QComboBox>(dialog, "saveTargetSelectionBox");
        box->setCurrentIndex(box->findData(QVariant::fromValue(target)));
    }
    static QStringList items(QComboBox* box)
    {
        QStringList texts;
        for (int row = 0; row < box->count(); ++row)
            texts.append(box->itemText(row));
        return texts;
    }

private Q_SLOTS:
    // Resources linked in from a static library may not register themselves. This has to happen
    // before init() builds an icon list from a ":/icons" path.
    void initTestCase()
    {
        Q_INIT_RESOURCE(quorvik);
        Q_INIT_RESOURCE(instanceicons);
    }
    // Runs before every test function and again for each data row, so no files, accounts or
    // settings carry over from one row to the next.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        for (const char* folder : {"home/Desktop", "config", "data", "icons"})
            QVERIFY(QDir().mkpath(m_dir->filePath(QString::fromLatin1(folder))));
        // The variables are redirected before the services and icon list are constructed, so
        // lookups of the home, config and data folders made from then on land in the temporary
        // folder.
        m_environment.push_back(std::make_unique<ScopedEnvironmentVariable>("HOME", m_dir->filePath("home")));
        m_environment.push_back(std::make_unique<ScopedEnvironmentVariable>("XDG_CONFIG_HOME", m_dir->filePath("config")));
        m_environment.push_back(std::make_unique<ScopedEnvironmentVariable>("XDG_DATA_HOME", m_dir->filePath("data")));
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        m_services->accountListEnabled = true;
        m_icons = std::make_unique<IconList>(QStringList{QStringLiteral(":/icons/quorvik/128x128/instances/")}, m_dir->filePath("icons"));
        m_services->iconStore = m_icons.get();
        // This assigns global state that keeps a raw pointer to m_icons; cleanup() has to replace
        // it before the icon list is destroyed.
        ShortcutUtils::platform() = ShortcutUtils::Platform{m_icons.get(), kProgram, desktop(), QString()};
        // Points at a file that does not exist, so the tests see an ordinary desktop session even
        // when they themselves run inside Flatpak.
        FS::setFlatpakMarkerForTesting(m_dir->filePath(QStringLiteral("no-flatpak-info")));
    }
    // Order matters: globals are reset first, then the instance goes before the services whose
    // settings it was opened with, and the service's icon pointer is cleared before the icon list
    // is freed. The environment is restored and the folder removed last.
    void cleanup()
    {
        FS::setFlatpakMarkerForTesting(QString());
        ShortcutUtils::platform() = ShortcutUtils::Platform{};
        m_instance.reset();
        m_services->iconStore = nullptr;
        m_icons.reset();
        m_services.reset();
        m_environment.clear();
        m_dir.reset();
    }

    // The targets column holds the exact rows expected, in order. A sandboxed session is expected
    // to offer nothing but the file chooser.
    void saveTargets_data()
    {
        QTest::addColumn<bool>("flatpak");
        QTest::addColumn<QStringList>("targets");
        QTest::newRow("desktop session") << false << QStringList{"Desktop", "Applications", "Other..."};
        QTest::newRow("flatpak") << true << QStringList{"Other..."};
    }
    void saveTargets()
    {
        QFETCH(bool, flatpak);
        QFETCH(QStringList, targets);
        // The marker has to be in place before the dialog is constructed below. cleanup() sets it
        // back, so the next row starts as a desktop session.
        if (flatpak) {
            TestUtil::writeFile(m_dir->filePath("flatpak-info"), "[Application]\n");
            FS::setFlatpakMarkerForTesting(m_dir->filePath("flatpak-info"));
        }
        makeInstance("Pack", false, false);
        CreateShortcutDialog dialog(m_instance.get());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Create Instance Shortcut"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY2(SizeChecks::contentFault(&dialog).isEmpty(), qPrintable(SizeChecks::contentFault(&dialog)));
        QCOMPARE(items(child<QComboBox>(dialog, "saveTargetSelectionBox")), targets);
        QCOMPARE(child<QComboBox>(dialog, "saveTargetSelectionBox")->currentIndex(), 0);
        // Without accounts the override cannot be switched on.
        QVERIFY(!child<QCheckBox>(dialog, "overrideAccountCheckbox")->isEnabled());
    }

    // The third column is the expected outcome and equals quickPlay && withWorld: either one
    // missing hides the world choice.
    void worldsOnlyWithQuickPlay_data()
    {
        QTest::addColumn<bool>("quickPlay");
        QTest::addColumn<bool>("withWorld");
        QTest::addColumn<bool>("worlds");
        QTest::newRow("quick play and a world") << true << true << true;
        QTest::newRow("no quick play") << false << true << false;
        QTest::newRow("no world") << true << false << false;
    }
    void worldsOnlyWithQuickPlay()
    {
        QFETCH(bool, quickPlay);
        QFETCH(bool, withWorld);
        QFETCH(bool, worlds);
        makeInstance("Pack", quickPlay, withWorld);
        CreateShortcutDialog dialog(m_instance.get());
        // isVisible() is false for every child of a window that was not shown, so without this the
        // rows expecting hidden widgets would pass for the wrong reason.
        dialog.show();
        QCOMPARE(child<QRadioButton>(dialog, "worldTarget")->isVisible(), worlds);
        QCOMPARE(child<QComboBox>(dialog, "worldSelectionBox")->isVisible(), worlds);
        QCOMPARE(child<QRadioButton>(dialog, "serverTarget")->isVisible(), worlds);
        QCOMPARE(child<QLabel>(dialog, "serverLabel")->isVisible(), !worlds);
        // With no world to pick, the server choice is already checked although its radio button is
        // hidden. Ticking the target box must therefore enable the address field at once, with no
        // further click.
        if (!worlds) {
            QVERIFY(child<QRadioButton>(dialog, "serverTarget")->isChecked());
            child<QCheckBox>(dialog, "targetCheckbox")->click();
            QVERIFY(child<QLineEdit>(dialog, "serverAddressBox")->isEnabled());
            return;
        }
        auto* list = child<QComboBox>(dialog, "worldSelectionBox");
        QCOMPARE(list->count(), 1);
        QVERIFY(list->itemText(0).startsWith(levelName() + " ["));
        QVERIFY(list->itemText(0).contains("] - Last Played: "));
        // The row carries the world's display name as its data, not its folder; the Exec line
        // checked in writesToTheDesktop() needs the folder name instead.
        QCOMPARE(list->itemData(0).toString(), levelName());
        UiShots::save(&dialog, QStringLiteral("CreateShortcutDialog"));
    }

    // Follows one dialog through a chain of states, so each step depends on the clicks before it.
    // The suggested name appears as placeholder text and the field itself stays empty; the dialog
    // falls back on the suggestion when nobody types a name.
    void targetDecidesNameAndOk()
    {
        makeInstance("Pack", true, true);
        CreateShortcutDialog dialog(m_instance.get());
        auto* name = child<QLineEdit>(dialog, "instNameTextBox");
        QCOMPARE(name->placeholderText(), QStringLiteral("Pack"));
        QCOMPARE(name->text(), QString());
        child<QCheckBox>(dialog, "targetCheckbox")->click();
        // Neither a world nor a server chosen yet.
        QVERIFY(!okButton(dialog)->isEnabled());
        child<QRadioButton>(dialog, "worldTarget")->click();
        QVERIFY(okButton(dialog)->isEnabled());
        QCOMPARE(name->placeholderText(), QStringLiteral("Pack - %1").arg(levelName()));
        child<QRadioButton>(dialog, "serverTarget")->click();
        QVERIFY(!okButton(dialog)->isEnabled());
        // The trailing space is expected: the address is appended to "Pack - Server " and is still
        // empty here.
        QCOMPARE(name->placeholderText(), QStringLiteral("Pack - Server "));
        QTest::keyClicks(child<QLineEdit>(dialog, "serverAddressBox"), "mc.example.org");
        QVERIFY(okButton(dialog)->isEnabled());
        QCOMPARE(name->placeholderText(), QStringLiteral("Pack - Server mc.example.org"));
        child<QLineEdit>(dialog, "serverAddressBox")->clear();
        QVERIFY(!okButton(dialog)->isEnabled());
        // Unticking drops the target altogether, so the empty address no longer blocks OK and the
        // suggestion returns to the bare instance name.
        child<QCheckBox>(dialog, "targetCheckbox")->click();
        QVERIFY(okButton(dialog)->isEnabled());
        QCOMPARE(name->placeholderText(), QStringLiteral("Pack"));
    }

    // The %1 stands for the world's name, which cannot be filled in here because data functions
    // run before init() and makeInstance(). An empty target means the target box is left unticked.
    void writesToTheDesktop_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("file");  // the shortcut's name
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QString>("message");
        // The game joins a world by its folder's name; the shortcut is named after the world's name.
        QTest::newRow("world") << "world"
                               << "My/Pack - %1"
                               << " \"--world\" \"first\""
                               << "Created a shortcut to this world on your desktop!";
        QTest::newRow("server") << "server"
                                << "My/Pack - Server mc.example.org:25565"
                                << " \"--server\" \"mc.example.org:25565\""
                                << "Created a shortcut to this server on your desktop!";
        QTest::newRow("instance") << ""
                                  << "My/Pack"
                                  << ""
                                  << "Created a shortcut to this instance on your desktop!";
    }
    void writesToTheDesktop()
    {
        QFETCH(QString, target);
        QFETCH(QString, file);
        QFETCH(QString, tail);
        QFETCH(QString, message);
        makeInstance("My/Pack", true, true);
        // The third argument selects the embedded form, which reports through embeddedFinished and
        // labels its OK button "&Create Shortcut".
        CreateShortcutDialog dialog(m_instance.get(), nullptr, true);
        QCOMPARE(okButton(dialog)->text(), QStringLiteral("&Create Shortcut"));
        chooseTarget(dialog, ShortcutTarget::Desktop);
        if (!target.isEmpty()) {
            child<QCheckBox>(dialog, "targetCheckbox")->click();
            if (target == "world") {
                child<QRadioButton>(dialog, "worldTarget")->click();
            } else {
                child<QRadioButton>(dialog, "serverTarget")->click();
                QTest::keyClicks(child<QLineEdit>(dialog, "serverAddressBox"), "mc.example.org:25565");
            }
        }
        QSignalSpy finished(&dialog, &CreateShortcutDialog::embeddedFinished);
        okButton(dialog)->click();
        // The click must report exactly once, with 1, the value of QDialog::Accepted. Writing the
        // shortcut is a separate step, made by the createShortcut() call below.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), 1);
        DialogAnswers answers;
        answers.queueButton(QMessageBox::Ok);
        dialog.createShortcut();
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Create Shortcut"));
        QCOMPARE(answers.seen().first().text, message);
        // The instance name contains a slash and the server row a colon. Left in place, the slash
        // would turn "My" into a subfolder, so the expected path goes through the same cleaning
        // function.
        const QString path = QDir(desktop()).filePath(FS::RemoveInvalidFilenameChars(file.arg(levelName())) + ".desktop");
        QVERIFY(!path.contains(':'));
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        // Only the file name is cleaned; the shortcut keeps the instance's own name.
        QCOMPARE(nameLine(path), file.arg(levelName()));
        // Guards the test data: if the world's name were also "first", the "--world" "first" check
        // could not tell the folder from the name.
        QVERIFY(levelName() != QLatin1String("first"));
        // The tail brings its own leading space. For the world row the line ends in "--launch"
        // "inst" "--world" "first", with each argument in quotes.
        QCOMPARE(execLine(path), QStringLiteral("Exec=\"%1\" \"--launch\" \"inst\"").arg(kProgram) + tail);
    }

    // The name ".." plus the suffix must give a file called "...desktop" on the desktop. Were ".."
    // resolved as a folder first, desktop/.. would become home and the file would end up beside it
    // as "home.desktop", which the last check rules out.
    void nameNeverLeadsOutOfTheFolder()
    {
        makeInstance("..", false, false);
        CreateShortcutDialog dialog(m_instance.get());
        chooseTarget(dialog, ShortcutTarget::Desktop);
        DialogAnswers answers;
        answers.queueButton(QMessageBox::Ok);
        dialog.createShortcut();
        QVERIFY(QFileInfo::exists(QDir(desktop()).filePath("...desktop")));
        QVERIFY(!QFileInfo::exists(m_dir->filePath("home.desktop")));
    }

    // The suffix test is case-sensitive: "entry.desktop" is kept, while "entry.DESKTOP" counts as
    // having no suffix and becomes "entry.DESKTOP.desktop".
    void otherKeepsOneSuffix_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("with the suffix") << "menu/entry.desktop"
                                         << "menu/entry.desktop";
        QTest::newRow("other letter case") << "menu/entry.DESKTOP"
                                           << "menu/entry.DESKTOP.desktop";
        QTest::newRow("without") << "menu/entry"
                                 << "menu/entry.desktop";
    }
    void otherKeepsOneSuffix()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        makeInstance("Pack", false, false);
        QVERIFY(QDir().mkpath(m_dir->filePath("menu")));
        CreateShortcutDialog dialog(m_instance.get());
        chooseTarget(dialog, ShortcutTarget::Other);
        DialogAnswers answers;
        QString offered;
        // The first reply goes to the file chooser and the second to the message box, in the order
        // they open. The preselected path is recorded before chooseFiles() changes the selection.
        answers.queue([&](QDialog* shown) {
            auto* chooser = qobject_cast<QFileDialog*>(shown);
            offered = chooser->selectedFiles().value(0);
            return DialogAnswers::chooseFiles({m_dir->filePath(chosen)})(shown);
        });
        answers.queueButton(QMessageBox::Ok);
        dialog.createShortcut();
        QCOMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen()[0].title, QStringLiteral("Create Shortcut"));
        QCOMPARE(offered, QDir(desktop()).filePath("Pack.desktop"));
        QCOMPARE(answers.seen()[1].text, QStringLiteral("Created a shortcut to this instance!"));
        QVERIFY(QFileInfo::exists(m_dir->filePath(written)));
        // Exactly one file proves that no second copy was written under the name as it was typed.
        QCOMPARE(QDir(m_dir->filePath("menu")).entryList(QDir::Files).size(), 1);
    }

    // No reply is queued, so the chooser is expected to end as cancelled. One dialog seen means no
    // success message followed, and the desktop is checked because that is where the chooser's
    // suggested path points.
    void otherCancelledWritesNothing()
    {
        makeInstance("Pack", false, false);
        CreateShortcutDialog dialog(m_instance.get());
        chooseTarget(dialog, ShortcutTarget::Other);
        DialogAnswers answers;
        dialog.createShortcut();
        QCOMPARE(answers.seen().size(), 1);
        QVERIFY(QDir(desktop()).entryList(QDir::Files).isEmpty());
    }

    void accountOverride()
    {
        AccountList* accounts = m_services->accounts();
        QVERIFY(accounts);
        accounts->addAccount(MinecraftAccount::createOffline("Steve"));
        const MinecraftAccountPtr alex = MinecraftAccount::createOffline("Alex");
        accounts->addAccount(alex);
        accounts->addAccount(MinecraftAccount::createAuthlib("https://auth.example.org/"));
        // Making Alex the default while Steve comes first in the list shows that the preselected
        // row follows the default account and not the order.
        accounts->setDefaultAccount(alex);
        alex->incrementUses();
        makeInstance("Pack", false, false);
        CreateShortcutDialog dialog(m_instance.get());
        auto* list = child<QComboBox>(dialog, "accountSelectionBox");
        // An account without a game profile cannot be named on the command line: it is not offered.
        QCOMPARE(items(list), (QStringList{"Steve", "Alex (in use)"}));
        QCOMPARE(list->currentIndex(), 1);
        QVERIFY(!child<QGroupBox>(dialog, "accountOptionsGroup")->isEnabled());
        child<QCheckBox>(dialog, "overrideAccountCheckbox")->click();
        QVERIFY(child<QGroupBox>(dialog, "accountOptionsGroup")->isEnabled());
        // Picks the account that is not the default, so "Steve" in the Exec line can only come
        // from this choice.
        list->setCurrentIndex(0);
        chooseTarget(dialog, ShortcutTarget::Applications);
        DialogAnswers answers;
        answers.queueButton(QMessageBox::Ok);
        dialog.createShortcut();
        QCOMPARE(answers.seen().value(0).text, QStringLiteral("Created a shortcut to this instance in your applications folder!"));
        QCOMPARE(execLine(QDir(applications()).filePath("Pack.desktop")),
                 QStringLiteral("Exec=\"%1\" \"--launch\" \"inst\" \"--profile\" \"Steve\"").arg(kProgram));
        // Balances incrementUses() above, which produced the "(in use)" suffix.
        alex->decrementUses();
    }

    // Differs from saveTargets(), where there is no account at all: here one exists and is even
    // the default, yet the override stays disabled because the selection box ends up empty.
    void noAccountWithAProfileOffersNoOverride()
    {
        AccountList* accounts = m_services->accounts();
        QVERIFY(accounts);
        const MinecraftAccountPtr profileless = MinecraftAccount::createAuthlib("https://auth.example.org/");
        accounts->addAccount(profileless);
        accounts->setDefaultAccount(profileless);
        makeInstance("Pack", false, false);
        CreateShortcutDialog dialog(m_instance.get());
        QCOMPARE(child<QComboBox>(dialog, "accountSelectionBox")->count(), 0);
        QVERIFY(!child<QCheckBox>(dialog, "overrideAccountCheckbox")->isEnabled());
    }
};

// Supplies main() with the application object the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(CreateShortcutDialogTest)
#include "tst_CreateShortcutDialog.moc"
