/*
 * Creates desktop shortcuts for a test instance through ShortcutUtils and checks the written
 * entry, the icon in the instance's folder and the record in the instance's settings. The program
 * path, desktop folder, data folder and icon list come from one shared ShortcutUtils::platform()
 * value, which init() fills with test paths and cleanup() resets; single tests override a field in
 * between. Entries are compared as raw text or decoded back into arguments, and several also pass
 * through desktop-file-validate. The failure tests check which message appears and that nothing
 * half-made stays behind.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "BuiltinIconTheme.h"
#include "DesktopEntry.h"
#include "FileSystem.h"
#include "ScopedEnvironmentVariable.h"
#include "TestImage.h"
#include "TestInstanceKind.h"
#include "TestUtil.h"
#include "icons/IconList.h"
#include "shortcuts/ShortcutUtils.h"

// Resources linked in from a static library are not registered by themselves. Q_INIT_RESOURCE
// cannot be used inside a namespace, so this function stands outside the unnamed one below.
static void registerIconBundles()
{
    Q_INIT_RESOURCE(quorvik);
    Q_INIT_RESOURCE(instanceicons);
}

namespace {

// Answers every message box that opens with OK and keeps its text.
class BoxAnswerer : public QObject {
public:
    // A modal box blocks the test function but runs its own event loop, where this timer still
    // fires. Every 10 ms it looks for an active message box, notes the text and accepts it. The
    // object has to exist before the call that may open a box.
    BoxAnswerer()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->accept();
            }
        });
        m_timer.start();
    }
    QStringList texts;

private:
    QTimer m_timer;
};

// A file that cannot be opened gives an empty list. A final line break gives an empty last
// element, which is why the expected entry in writesEntryIconAndRecord() ends with "".
QStringList lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n');
}

// Gives the first Exec line with its key, still in the file's escaped form, or a null string if
// there is none.
QString execLine(const QString& path)
{
    for (const QString& line : lines(path)) {
        if (line.startsWith("Exec="))
            return line;
    }
    return {};
}

// The arguments of an Exec value as a desktop environment reads them: the string escapes of the
// file first, then the quoting of the Exec key.
QStringList execArguments(const QString& execLine)
{
    // First pass, the escapes of the file format. The text "\\$HOME" with two backslashes becomes
    // "\$HOME" with one, and the second pass then reads that as a plain $HOME. Swapping the passes
    // would split and unescape the wrong text.
    QString value;
    const QString raw = execLine.mid(QStringLiteral("Exec=").size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) == '\\' && i + 1 < raw.size()) {
            const QChar next = raw.at(++i);
            // Apart from s, n and t, the character after a backslash stands for itself, so a
            // doubled backslash becomes a single one.
            value += next == 's' ? QChar(' ') : next == 'n' ? QChar('\n') : next == 't' ? QChar('\t') : next;
        } else {
            value += raw.at(i);
        }
    }
    QStringList arguments;
    QString current;
    bool quoted = false;
    // Remembers that an argument has begun even if it has no characters yet: "" in quotes counts
    // as an empty argument, while two spaces in a row add nothing.
    bool started = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (quoted) {
            if (c == '\\' && i + 1 < value.size()) {
                current += value.at(++i);
            } else if (c == '"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == '"') {
            quoted = true;
            started = true;
        } else if (c == ' ') {
            if (started)
                arguments.append(current);
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    // The last argument has no space after it to end it.
    if (started)
        arguments.append(current);
    // A literal percent sign is doubled in an Exec value, so "100%%" is read as 100%. This comes
    // after the splitting and applies to quoted and unquoted arguments alike.
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return arguments;
}

}  // namespace

// Desktop shortcuts of instances: the entry, its icon and its record, with the quoting the
// desktop-entry format asks for.
class ShortcutUtilsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Built once for the whole run in initTestCase(), unlike the members below, which init() makes
    // anew for every test.
    std::unique_ptr<BuiltinIconTheme> m_theme;
    std::unique_ptr<IconList> m_icons;
    std::shared_ptr<MemorySettingsObject> m_global;
    std::unique_ptr<TestGameInstance> m_instance;

    QString instanceRoot() const { return m_dir->filePath("instances/My Pack"); }

    // A valid request that tests alter in one point. It holds a plain pointer to m_instance, so it
    // must not outlive the test.
    ShortcutUtils::Shortcut request(const QString& name = QStringLiteral("Play My Pack"))
    {
        ShortcutUtils::Shortcut shortcut;
        shortcut.instance = m_instance.get();
        shortcut.name = name;
        shortcut.targetString = QStringLiteral("instance");
        shortcut.target = ShortcutTarget::Other;
        return shortcut;
    }

    // Text that is not a JSON array, an unset value included, reads as an empty array, so
    // isEmpty() also covers an instance that never had a shortcut.
    QJsonArray records() const { return QJsonDocument::fromJson(m_instance->settings()->get("shortcuts").toString().toUtf8()).array(); }

    // Runs the external checker on an entry. Its output is searched for "error" besides the exit
    // code, and is printed on failure. A failed check here leaves this helper, not the calling
    // test, which is still marked as failed.
    static void validates(const QString& path)
    {
        QProcess validate;
        validate.start("desktop-file-validate", {path});
        QVERIFY(validate.waitForFinished(60000));
        const QString output = QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError());
        QVERIFY2(validate.exitCode() == 0 && !output.contains("error"), qPrintable(output));
    }

private Q_SLOTS:
    void initTestCase()
    {
        registerIconBundles();
        m_theme = std::make_unique<BuiltinIconTheme>();
        // A failure in initTestCase() skips all the tests, so a missing checker is reported once,
        // by name.
        QVERIFY2(!QStandardPaths::findExecutable("desktop-file-validate").isEmpty(), "desktop-file-utils is missing (scripts/setup.sh)");
    }
    void cleanupTestCase() { m_theme.reset(); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(writeTestInstance(instanceRoot()));
        QDir(m_dir->path()).mkpath("icons");
        m_icons = std::make_unique<IconList>(QStringList{":/icons/quorvik/128x128/instances/", ":/icons/quorvik/32x32/instances/"},
                                             m_dir->filePath("icons"));
        m_global = makeInstanceGlobalSettings();
        // The instance gets its own empty settings besides the shared ones, so records() starts
        // without entries.
        m_instance = std::make_unique<TestGameInstance>(m_global, std::make_shared<MemorySettingsObject>(), instanceRoot());
        // The platform keeps a plain pointer to the icon list, so the list has to be built before
        // this and stay alive until cleanup() resets the platform.
        ShortcutUtils::platform() =
            ShortcutUtils::Platform{m_icons.get(), "/opt/tarvel/bin/dorozozirivodu", m_dir->filePath("Desktop"), QString()};
        // Points at a file that does not exist, so the tests behave the same when the machine
        // running them is itself inside a Flatpak sandbox.
        FS::setFlatpakMarkerForTesting(m_dir->filePath("no-flatpak-info"));
    }
    void cleanup()
    {
        FS::setFlatpakMarkerForTesting(QString());
        // Reset before the icon list is destroyed, so that the shared platform is not left
        // pointing at it.
        ShortcutUtils::platform() = ShortcutUtils::Platform{};
        m_instance.reset();
        m_icons.reset();
        m_dir.reset();
    }

    void noInstanceWritesNothing()
    {
        ShortcutUtils::Shortcut shortcut = request();
        shortcut.instance = nullptr;
        QVERIFY(!ShortcutUtils::createInstanceShortcut(shortcut, m_dir->filePath("a.desktop")));
        QVERIFY(!QFileInfo::exists(m_dir->filePath("a.desktop")));
    }

    void writesEntryIconAndRecord()
    {
        BoxAnswerer boxes;
        // The "menu" folder does not exist yet; creating the shortcut has to make it.
        const QString path = m_dir->filePath("menu/play.desktop");
        QVERIFY(ShortcutUtils::createInstanceShortcut(request(), path));
        QCOMPARE(boxes.texts, QStringList());
        const QString icon = QFileInfo(instanceRoot() + "/icon.png").absoluteFilePath();
        QCOMPARE(lines(path), (QStringList{"[Desktop Entry]", "Type=Application", "Categories=Game;ActionGame;AdventureGame;Simulation",
                                           "Exec=\"/opt/tarvel/bin/dorozozirivodu\" \"--launch\" \"My Pack\"", "Name=Play My Pack",
                                           "Icon=" + icon, ""}));
        // The icon is saved in the instance's folder at 64 by 64 pixels, and the entry names it by
        // its absolute path.
        QCOMPARE(QImage(icon).size(), QSize(64, 64));
        const QFileDevice::Permissions permissions = QFile(path).permissions();
        QVERIFY(permissions & QFileDevice::ExeOwner && permissions & QFileDevice::ExeGroup && permissions & QFileDevice::ExeOther);
        // The target is stored as a number: ShortcutTarget::Other from request() appears as 2.
        // Changing the enum's values would change the meaning of records already saved.
        QCOMPARE(m_instance->settings()->get("shortcuts").toString(),
                 QStringLiteral("[{\"filePath\":\"%1\",\"name\":\"Play My Pack\",\"target\":2}]").arg(path));
        QCOMPARE(m_instance->shortcuts().size(), 1);
        validates(path);

        // The same destination again: replaced, and recorded twice.
        QVERIFY(ShortcutUtils::createInstanceShortcut(request(), path));
        QCOMPARE(records().size(), 2);
        QCOMPARE(records().at(1).toObject().value("filePath").toString(), path);
    }

    // The expected text carries two layers of escaping. Exec quoting puts a backslash before a
    // double quote, backtick, dollar or backslash; the file format then doubles every backslash.
    // The C++ literals add a third layer that is not in the file.
    void quoting_data()
    {
        QTest::addColumn<QStringList>("extraArgs");
        QTest::addColumn<QString>("expectedTail");  // after the program and the launch arguments

        QTest::newRow("single quote") << QStringList{"--world", "Bob's World"} << " \"--world\" \"Bob's World\"";
        // The argument a"b first becomes a\"b and then, in the file, a\\"b.
        QTest::newRow("double quote") << QStringList{"a\"b"} << " \"a\\\\\"b\"";
        QTest::newRow("dollar and backtick") << QStringList{"$HOME`id`"} << " \"\\\\$HOME\\\\`id\\\\`\"";
        // One backslash becomes two by the quoting and four by the file format, written as eight
        // in this literal.
        QTest::newRow("backslash") << QStringList{"C:\\x"} << " \"C:\\\\\\\\x\"";
        // An Exec value uses the percent sign for field codes such as %f, so a literal one is
        // doubled.
        QTest::newRow("percent") << QStringList{"100%"} << " \"100%%\"";
        QTest::newRow("account with spaces") << QStringList{"--profile", "Alex Smith"} << " \"--profile\" \"Alex Smith\"";
    }

    void quoting()
    {
        QFETCH(QStringList, extraArgs);
        QFETCH(QString, expectedTail);
        ShortcutUtils::Shortcut shortcut = request();
        shortcut.extraArgs = extraArgs;
        const QString path = m_dir->filePath("quoted.desktop");
        QVERIFY(ShortcutUtils::createInstanceShortcut(shortcut, path));
        QCOMPARE(execLine(path), "Exec=\"/opt/tarvel/bin/dorozozirivodu\" \"--launch\" \"My Pack\"" + expectedTail);
        validates(path);
    }

    // Made while the program runs on a data folder it was told, the shortcut names that folder:
    // the desktop starts it without the option.
    void namesTheDataFolderItWasMadeIn_data()
    {
        QTest::addColumn<QString>("dataFolder");
        QTest::addColumn<QStringList>("expected");  // after the program
        QTest::newRow("default folder") << QString() << QStringList{"--launch", "My Pack"};
        QTest::newRow("folder with spaces") << "/home/user/My Games/Tarvel data"
                                            << QStringList{"--dir", "/home/user/My Games/Tarvel data", "--launch", "My Pack"};
        QTest::newRow("folder with quotes and a dollar")
            << "/home/user/\"odd\" $dir\\`x`/100%" << QStringList{"--dir", "/home/user/\"odd\" $dir\\`x`/100%", "--launch", "My Pack"};
    }
    // Compares decoded arguments instead of raw text, so each row shows that a folder with spaces,
    // quotes or a percent sign comes back unchanged. The folder option goes before the launch
    // arguments and the extra ones after them.
    void namesTheDataFolderItWasMadeIn()
    {
        QFETCH(QString, dataFolder);
        QFETCH(QStringList, expected);
        ShortcutUtils::platform().dataFolder = dataFolder;
        ShortcutUtils::Shortcut shortcut = request();
        shortcut.extraArgs = QStringList{"--world", "Bob's World"};
        const QString path = m_dir->filePath("data.desktop");
        QVERIFY(ShortcutUtils::createInstanceShortcut(shortcut, path));
        const QStringList arguments = QStringList{"/opt/tarvel/bin/dorozozirivodu"} + expected + QStringList{"--world", "Bob's World"};
        QCOMPARE(execArguments(execLine(path)), arguments);
        validates(path);
        // The trash still knows the entry as this instance's.
        QVERIFY(execLine(path).contains(DesktopEntry::launchArguments("My Pack") + " "));
    }

    void unknownIconKeyDrawsGrass()
    {
        ShortcutUtils::Shortcut shortcut = request();
        shortcut.iconKey = "no_such_icon";
        QVERIFY(ShortcutUtils::createInstanceShortcut(shortcut, m_dir->filePath("a.desktop")));
        // Images in different pixel formats never compare equal, and a loaded PNG and a pixmap may
        // differ in theirs, so both are converted first.
        const QImage written = QImage(instanceRoot() + "/icon.png").convertToFormat(QImage::Format_ARGB32);
        const QImage grass = m_icons->getIcon("grass").pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(written, grass);
    }

    // An empty destination means the desktop folder, with the file named after the shortcut and
    // its slash turned into a hyphen. The suffix check minds case: "a.DESKTOP" does not count and
    // gets ".desktop" added.
    void desktopFolderAndSuffix_data()
    {
        QTest::addColumn<QString>("destination");  // relative to the test folder; empty: the desktop
        QTest::addColumn<QString>("expected");

        QTest::newRow("desktop, slash in the name") << ""
                                                    << "Desktop/Play-My Pack.desktop";
        QTest::newRow("suffix kept") << "x/a.desktop"
                                     << "x/a.desktop";
        QTest::newRow("upper-case suffix") << "x/a.DESKTOP"
                                           << "x/a.DESKTOP.desktop";
        QTest::newRow("no suffix") << "x/a"
                                   << "x/a.desktop";
    }

    void desktopFolderAndSuffix()
    {
        QFETCH(QString, destination);
        QFETCH(QString, expected);
        ShortcutUtils::Shortcut shortcut = request("Play/My Pack");
        QVERIFY(ShortcutUtils::createInstanceShortcut(shortcut, destination.isEmpty() ? QString() : m_dir->filePath(destination)));
        QVERIFY2(QFileInfo::exists(m_dir->filePath(expected)), qPrintable(expected));
        // The record holds the final path, with the added suffix, so that the file can be found
        // again.
        QCOMPARE(records().at(0).toObject().value("filePath").toString(), m_dir->filePath(expected));
    }

    void flatpak()
    {
        TestUtil::writeFile(m_dir->filePath("flatpak-info"), "[Application]\n");
        // The marker now names an existing file, which switches the entry to "flatpak run" with
        // the application's id in place of the configured program path.
        FS::setFlatpakMarkerForTesting(m_dir->filePath("flatpak-info"));
        QVERIFY(ShortcutUtils::createInstanceShortcut(request(), m_dir->filePath("a.desktop")));
        QCOMPARE(execLine(m_dir->filePath("a.desktop")),
                 QStringLiteral("Exec=\"flatpak\" \"run\" \"kelvareth.dorozozirivodu\" \"--launch\" \"My Pack\""));
    }

    void appImage()
    {
        // An AppImage runs from a temporary mount that is gone after it exits, so the shortcut has
        // to start the file named by APPIMAGE. The slash at the end of the variable must not reach
        // the entry.
        ShortcutUtils::platform().programPath = "/tmp/.mount_Tarvel1/usr/bin/dorozozirivodu";
        ScopedEnvironmentVariable appImage("APPIMAGE", "/home/user/Tarvel.AppImage/");
        QVERIFY(ShortcutUtils::createInstanceShortcut(request(), m_dir->filePath("a.desktop")));
        QCOMPARE(execLine(m_dir->filePath("a.desktop")), QStringLiteral("Exec=\"/home/user/Tarvel.AppImage\" \"--launch\" \"My Pack\""));
    }

    // A line break in the name would start a new line in the entry, here a second Exec key. The
    // request is refused as a whole: no entry, no icon and no record.
    void controlCharacterRefuses()
    {
        BoxAnswerer boxes;
        QVERIFY(!ShortcutUtils::createInstanceShortcut(request("Play\nExec=evil"), m_dir->filePath("a.desktop")));
        QCOMPARE(boxes.texts, QStringList{"Failed to create instance shortcut!"});
        QVERIFY(!QFileInfo::exists(m_dir->filePath("a.desktop")));
        QVERIFY(!QFileInfo::exists(instanceRoot() + "/icon.png"));
        QVERIFY(records().isEmpty());
    }

    void unwritableDestinationLeavesNoIcon()
    {
        BoxAnswerer boxes;
        // A plain file stands where the destination needs a folder, so creating it fails whatever
        // rights the user running the test has.
        TestUtil::writeFile(m_dir->filePath("blocker"), "a file where a folder should be");
        QVERIFY(!ShortcutUtils::createInstanceShortcut(request(), m_dir->filePath("blocker/sub/a.desktop")));
        QCOMPARE(boxes.texts, QStringList{"Failed to create instance shortcut!"});
        // The icon belongs to the entry; when the entry cannot be written, no icon may stay behind
        // in the instance's folder.
        QVERIFY(!QFileInfo::exists(instanceRoot() + "/icon.png"));
        QVERIFY(records().isEmpty());
    }

    void unwritableInstanceFolder()
    {
        BoxAnswerer boxes;
        // A folder that already has the name icon.png keeps the icon from being saved. The message
        // then carries details after its fixed beginning, and neither entry nor record is made.
        QVERIFY(QDir(instanceRoot()).mkpath("icon.png"));
        QVERIFY(!ShortcutUtils::createInstanceShortcut(request(), m_dir->filePath("a.desktop")));
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts.at(0).startsWith("Failed to create icon for shortcut: "));
        QVERIFY(!QFileInfo::exists(m_dir->filePath("a.desktop")));
        QVERIFY(records().isEmpty());
    }

    void noIconAtAll()
    {
        BoxAnswerer boxes;
        // With no built-in folders and an empty user folder, even the "grass" fallback is missing.
        // The message differs from that of an icon that could not be saved.
        IconList empty({}, m_dir->filePath("icons"));
        ShortcutUtils::platform().icons = &empty;
        QVERIFY(!ShortcutUtils::createInstanceShortcut(request(), m_dir->filePath("a.desktop")));
        QCOMPARE(boxes.texts, QStringList{"Failed to create icon for shortcut."});
        QVERIFY(!QFileInfo::exists(instanceRoot() + "/icon.png"));
    }

    // The shortcut dialog keeps the targets as item data of its location box.
    void targetTravelsInAVariant()
    {
        const QVariant data = QVariant::fromValue(ShortcutTarget::Applications);
        QCOMPARE(data.value<ShortcutTarget>(), ShortcutTarget::Applications);
    }

    // The trash's check that an entry launches this very instance knows both forms.
    void launchArgumentsOfTheEntry()
    {
        QCOMPARE(DesktopEntry::launchArguments("My Pack"), QStringLiteral("\"--launch\" \"My Pack\""));
        QCOMPARE(DesktopEntry::launchArguments("a$b"), QStringLiteral("\"--launch\" \"a\\\\$b\""));
    }
};

QTEST_MAIN(ShortcutUtilsTest)
#include "tst_ShortcutUtils.moc"
