/*
 * Drives the launcher settings page through its real widgets and checks what ends up in the
 * settings, the account list, the instance groups and the backup archives. Each test gets a fresh
 * temporary data folder and a set of services from init(), and a page is built only after the
 * stored values it should read have been set. Modal dialogs are answered from a DialogAnswers
 * queue, which has to be filled before the button that opens them is clicked. The number of
 * dialogs seen then tells a test how far a backup or restore has come. Backups are checked twice,
 * by unpacking the archive directly and by restoring it through the page.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "AccountList.h"
#include "AuthEndpoints.h"
#include "BuildConfig.h"
#include "DialogAnswers.h"
#include "InstanceList.h"
#include "ScopedCurrentFolder.h"
#include "ScopedEnvironmentVariable.h"
#include "ShellTestServices.h"
#include "TestArchive.h"
#include "TestInstanceKind.h"
#include "ThemeContrast.h"
#include "UiShots.h"
#include "WheelOverBoxes.h"
#include "archive/ExtractZipTask.h"
#include "pages/GenericPageProvider.h"
#include "pages/PageContainer.h"
#include "pages/global/AccountListPage.h"
#include "pages/global/AppearancePage.h"
#include "pages/global/JavaPage.h"
#include "pages/global/LanguagePage.h"
#include "pages/global/LauncherPage.h"
#include "pages/global/MinecraftPage.h"
#include "settings/GlobalSettings.h"
#include "settings/INISettingsObject.h"
#include "translations/TranslationsModel.h"
#include "updater/ExternalUpdater.h"

namespace {

// Records what the page asks of the updater.
class FakeUpdater : public ExternalUpdater {
public:
    // Not counted in setterCalls, so that the counter reflects the setters alone.
    void checkForUpdates() override {}
    bool getAutomaticallyChecksForUpdates() override { return autoCheck; }
    double getUpdateCheckInterval() override { return interval; }
    bool getBetaAllowed() override { return beta; }
    void setAutomaticallyChecksForUpdates(bool check) override
    {
        autoCheck = check;
        ++setterCalls;
    }
    void setUpdateCheckInterval(double seconds) override
    {
        interval = seconds;
        ++setterCalls;
    }
    void setBetaAllowed(bool allowed) override
    {
        beta = allowed;
        ++setterCalls;
    }

    // The getters return these values as they stand. Tests assign them directly to play the
    // updater's earlier state, which leaves setterCalls untouched.
    bool autoCheck = true;
    double interval = 86400;
    bool beta = false;
    // One counter for all three setters: an apply that calls each of them once adds 3. init()
    // resets it, but not the other values, so a test has to set the interval or beta flag it
    // depends on.
    int setterCalls = 0;
};

// The shell's services with the global settings in a real settings file, as the program keeps them.
class LauncherServices : public ShellTestServices {
public:
    // The settings file lies in the data folder, so it disappears with the test's temporary
    // folder.
    explicit LauncherServices(const QString& dataFolder)
        : ShellTestServices(dataFolder), ini(std::make_shared<INISettingsObject>(QDir(dataFolder).filePath("dorozozirivodu.cfg")))
    {
        // Keys have to be registered before a page reads them. Tests also rely on the defaults:
        // CentralModsDir, for example, is expected to be "mods" without having been set.
        GlobalSettings::registerAll(*ini, GlobalSettings::Machine{0, QStringLiteral("Monospace"), dataFolder, QString()});
        AuthEndpoints::registerSettings(*ini);
        accountListEnabled = true;
    }
    std::shared_ptr<SettingsObject> settings() const override { return ini; }
    ExternalUpdater* updater() const override { return updaterShown; }

    std::shared_ptr<INISettingsObject> ini;
    // Not owned. It stays null unless a test points it at its fake, which must happen before the
    // page is constructed for the page to show its updater group.
    ExternalUpdater* updaterShown = nullptr;
};

// Finds a descendant by object name and by type. The result is null if either does not match, and
// callers dereference it without a check, so a renamed widget in the page has to be renamed here
// too.
template <typename T>
T* child(QWidget& page, const char* name)
{
    return page.findChild<T*>(QString::fromLatin1(name));
}

// The click runs the connected slot before it returns, including any dialog the slot executes, so
// answers must be queued beforehand. Qt ignores click() on a disabled button.
void click(QWidget& page, const char* button)
{
    child<QPushButton>(page, button)->click();
}

// Picks a message box button by its visible text, for boxes whose buttons carry their own wording
// instead of a standard button code. The text is captured by value because the answer runs long
// after this function has returned.
DialogAnswers::Answer clickButton(const QString& text)
{
    return [text](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        // A dialog that is not a message box gives an empty list here, and so ends in Rejected
        // just like a box without a matching button.
        for (QAbstractButton* button : box ? box->buttons() : QList<QAbstractButton*>()) {
            if (button->text() == text) {
                button->click();
                return box->result();
            }
        }
        return int(QDialog::Rejected);
    };
}

// Serves dialogs with one password field as well as those that ask for a confirmation: whichever
// of the two fields exists gets the same text.
DialogAnswers::Answer typePassword(const QString& password)
{
    return [password](QDialog* dialog) {
        for (const char* name : {"passwordEdit", "confirmEdit"}) {
            if (auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(name)))
                edit->setText(password);
        }
        dialog->accept();
        // The dialog's own result is read back after accept() instead of assuming that it was
        // accepted.
        return dialog->result();
    };
}

// Builds a signed-in account entry whose secrets can be recognised by name: "Alex" gives the token
// "secret-Alex" and the refresh token "refresh-Alex". Tests search archives for these texts and
// compare them with accessToken().
QJsonObject microsoftEntry(const QString& profileId, const QString& name)
{
    const QJsonObject token{{"token", QStringLiteral("secret-%1").arg(name)}, {"refresh_token", QStringLiteral("refresh-%1").arg(name)}};
    // The same token object stands under all four token keys, so a single search for "secret-"
    // notices a leak from any of them.
    return QJsonObject{{"type", "MSA"},
                       {"msa-client-id", "client-4711"},
                       {"msa", token},
                       {"utoken", token},
                       {"xrp-mc", token},
                       {"ygg", token},
                       {"profile", QJsonObject{{"id", profileId}, {"name", name}}}};
}

// Another page of the settings screen, whose edit reaches the settings only when it applies.
class EditingPage : public QWidget, public BasePage {
public:
    QString id() const override { return QStringLiteral("editing"); }
    QString displayName() const override { return QStringLiteral("Editing"); }
    QIcon icon() const override { return QIcon(); }
    bool apply() override
    {
        // Goes through the global services instead of a pointer to the test, as a page in the
        // program would. The value can therefore appear in a backup only if the backup made this
        // page apply first.
        Tarvel::services()->settings()->set(QStringLiteral("PreLaunchCommand"), QStringLiteral("echo visit"));
        return true;
    }
};

}  // namespace

// Each test row runs between init() and cleanup(), which build and tear down everything here
// except the updater. Functions ending in _data supply the rows for the test of the same name.
class LauncherPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Redirects temporary files into this test's own folder, so that restoreFolders() sees
    // leftovers of this test and not those of another process.
    std::unique_ptr<ScopedEnvironmentVariable> m_tmp;
    std::unique_ptr<LauncherServices> m_services;
    std::unique_ptr<TestInstanceFactory> m_factory;
    // Null unless the test calls makeInstances().
    std::unique_ptr<InstanceList> m_instances;
    // A plain member that lives for the whole run, unlike the pointers above, so its values carry
    // over from one test to the next.
    FakeUpdater m_updater;

    // Dereferences m_services, so it and the helpers built on it work only between init() and
    // cleanup().
    SettingsObject& settings() { return *m_services->ini; }
    QVariant setting(const char* key) { return settings().get(QString::fromLatin1(key)); }
    // Writes straight to the settings object and bypasses the page, as if the value had been
    // stored earlier or changed elsewhere.
    void set(const char* key, const QVariant& value) { settings().set(QString::fromLatin1(key), value); }
    AccountList* accounts() { return m_services->accounts(); }
    QString tempFolder() const { return m_dir->filePath("tmp"); }
    // Lists what restores have left in the temporary folder. Plain files and hidden entries count
    // too, and an empty list after a restore means that it removed its unpacked copy, whether it
    // succeeded or was refused.
    QStringList restoreFolders() const
    {
        return QDir(tempFolder()).entryList({"tarvel-restore-*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Instances "a" and "b" in the data folder's instances folder.
    void makeInstances()
    {
        // QVERIFY returns from the function it stands in, so a failure here ends this helper while
        // the calling test runs on, already marked as failed.
        const QString folder = m_dir->filePath("instances");
        QVERIFY(writeTestInstance(QDir(folder).filePath("a")));
        QVERIFY(writeTestInstance(QDir(folder).filePath("b")));
        set("InstanceDir", folder);
        // The instances must be on disk before loadList() runs, since groups can be assigned only
        // to instances the list knows.
        m_instances = std::make_unique<InstanceList>(m_services->settings(), folder, nullptr);
        m_instances->loadList();
        // The services get a raw pointer while m_instances keeps ownership, which is why cleanup()
        // resets the services first.
        m_services->instances = m_instances.get();
    }

    // Runs the backup slot with the answers given; returns the notices' titles and texts seen.
    QString createBackup(LauncherPage& page, DialogAnswers& answers, int expectedBoxes)
    {
        // The count covers every dialog since the answers object was made, not just the result
        // box. Without accounts it is 2 (file, result), with the token question 3, and with tokens
        // included 5 (question, consent, password, file, result).
        click(page, "backupCreateBtn");
        // The archive may be finished after the click has returned, so the wait keeps the event
        // loop running until the last expected dialog has appeared.
        if (!QTest::qWaitFor([&] { return int(answers.seen().size()) >= expectedBoxes; }, 20000))
            return QStringLiteral("<no result box>");
        // Title and text are joined by '|', so callers can compare the whole notice or cut out the
        // title with section('|', 0, 0).
        return answers.seen().last().title + QLatin1Char('|') + answers.seen().last().text;
    }

    // Reads an archive independently of the page's restore. A failed extraction, such as an
    // encrypted archive without its password, gives an empty map, and tests use that as proof of
    // encryption.
    QMap<QString, QByteArray> unpack(const QString& zip, const QString& password = {})
    {
        QMap<QString, QByteArray> entries;
        QTemporaryDir out;
        ZVTZip::ExtractZipTask task(zip, QDir(out.path()));
        task.setPassphrase(password);
        task.start();
        if (!QTest::qWaitFor([&] { return task.isFinished(); }, 20000) || !task.wasSuccessful())
            return entries;
        // Only files at the top level are collected; entries in subfolders would not show up. QMap
        // sorts the names, so keys() can be compared with an alphabetical list.
        for (const QString& name : QDir(out.path()).entryList(QDir::Files)) {
            QFile file(QDir(out.path()).filePath(name));
            if (file.open(QIODevice::ReadOnly))
                entries.insert(name, file.readAll());
        }
        return entries;
    }

private Q_SLOTS:
    // The order matters: the data folder is created under the system's temporary path, then its
    // "tmp" subfolder, and only then is TMPDIR pointed there. The services come after that because
    // their settings file lies in the data folder.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir().mkpath(tempFolder()));
        m_tmp = std::make_unique<ScopedEnvironmentVariable>("TMPDIR", tempFolder());
        m_services = std::make_unique<LauncherServices>(m_dir->path());
        m_factory = std::make_unique<TestInstanceFactory>();
        // Lets tests compare setterCalls with absolute numbers.
        m_updater.setterCalls = 0;
    }
    void cleanup()
    {
        // The services hold a raw pointer to the instance list, so they go before it. The folder
        // goes last, after TMPDIR has stopped pointing into it and the objects using its files are
        // gone.
        m_services.reset();
        m_instances.reset();
        m_factory.reset();
        m_tmp.reset();
        m_dir.reset();
    }

    // Each row stores a value the page may be unable to show, names the control, and gives the
    // text expected there and the value expected after an apply. For radio buttons "shown" is
    // unused, since being checked is what counts. An empty control name means that no renaming
    // button may be checked.
    void storedValuesNoControlShows_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("saved");
        // Out-of-range numbers are pulled to the nearest limit, and the apply stores that limit:
        // 120 becomes 99, 5000 lines become 10000 and -3 retries become 0.
        QTest::newRow("timeout") << "RequestTimeout" << QVariant(120) << "timeoutSecondsSpinBox"
                                 << "99s" << QVariant(99);
        QTest::newRow("console lines") << "ConsoleMaxLines" << QVariant(5000) << "lineLimitSpinBox"
                                       << "10000 lines" << QVariant(10000);
        QTest::newRow("retries") << "NumberOfManualRetries" << QVariant(-3) << "numberOfManualRetriesSpinBox"
                                 << "0" << QVariant(0);
        // An unknown choice falls back to a fixed entry, and the apply replaces the stored value
        // with it.
        QTest::newRow("unknown loader") << "CreationDefaultLoader" << QVariant("org.example.loader") << "defaultLoaderCombo"
                                        << "Forge" << QVariant("net.minecraftforge");
        QTest::newRow("update check mode") << "ModUpdateCheckMode" << QVariant("weekly") << "modUpdateCheckModeCombo"
                                           << "On startup" << QVariant("startup");
        QTest::newRow("version channel") << "CreationDefaultVersionChannel" << QVariant("beta") << "defaultVersionChannelCombo"
                                         << "Releases only" << QVariant("release");
        // Matching is case-sensitive: "lastlaunch" is not "LastLaunch", so sorting falls back to
        // the name.
        QTest::newRow("sorting in other case") << "InstSortMode" << QVariant("lastlaunch") << "sortByNameBtn"
                                               << "" << QVariant("Name");
        QTest::newRow("sorting by play time") << "InstSortMode" << QVariant("Playtime") << "sortByPlaytimeBtn"
                                              << "" << QVariant("Playtime");
        // Unlike the sorting mode, an unknown renaming mode has no fallback: no button is checked
        // and the apply leaves the stored text alone.
        QTest::newRow("unknown renaming") << "InstRenamingMode" << QVariant("Sometimes") << ""
                                          << "" << QVariant("Sometimes");
        QTest::newRow("renaming") << "InstRenamingMode" << QVariant("PhysicalDir") << "alwaysRenameDirBtn"
                                  << "" << QVariant("PhysicalDir");
        // A typed folder keeps its spaces and trailing slash. Only the browse button normalises,
        // as browseNormalisesTheFolder() checks.
        QTest::newRow("folder as typed") << "IconsDir" << QVariant(" my icons/ ") << "iconsDirTextBox"
                                         << " my icons/ " << QVariant(" my icons/ ");
    }
    void storedValuesNoControlShows()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, control);
        QFETCH(QString, shown);
        QFETCH(QVariant, saved);
        // Stored before the page exists, because the page fills its controls when it is
        // constructed.
        settings().set(key, stored);
        LauncherPage page;
        QWidget* widget = control.isEmpty() ? nullptr : page.findChild<QWidget*>(control);
        // qobject_cast of a null pointer gives null, so a row without a control passes through the
        // whole chain and is checked by the loop below.
        if (auto* spin = qobject_cast<QSpinBox*>(widget))
            QCOMPARE(spin->text(), shown);
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            QCOMPARE(combo->currentText(), shown);
        else if (auto* radio = qobject_cast<QRadioButton*>(widget))
            QVERIFY(radio->isChecked());
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            QCOMPARE(edit->text(), shown);
        if (control.isEmpty()) {
            for (const char* name : {"askToRenameDirBtn", "alwaysRenameDirBtn", "neverRenameDirBtn"})
                QVERIFY(!child<QRadioButton>(page, name)->isChecked());
        }
        QVERIFY(page.apply());
        // Compared as text, so a number that comes back from the settings as a string still equals
        // the expected one.
        QCOMPARE(settings().get(key).toString(), saved.toString());
    }

    // The metadata warning reads under every built-in theme, also one applied while the page is
    // open, measured on what is drawn.
    void metadataWarningReadsUnderEveryTheme_data()
    {
        QTest::addColumn<QString>("theme");
        for (const QString& theme : ThemeContrast::builtInThemes())
            QTest::newRow(qPrintable(theme)) << theme;
    }
    void metadataWarningReadsUnderEveryTheme()
    {
        QFETCH(QString, theme);
        // The second pass opens the page under the "tarvel" theme and switches afterwards, which
        // catches colours computed only once at construction.
        for (const bool appliedLater : {false, true}) {
            auto first = std::make_unique<ThemeContrast::ThemeScope>(appliedLater ? QStringLiteral("tarvel") : theme);
            LauncherPage page;
            std::unique_ptr<ThemeContrast::ThemeScope> later;
            if (appliedLater)
                later = std::make_unique<ThemeContrast::ThemeScope>(theme);
            auto* warning = child<QLabel>(page, "metadataWarningLabel");
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            // Metadata is on by default, so this click turns it off, and that is what makes the
            // warning visible.
            child<QCheckBox>(page, "metadataEnableBtn")->click();
            QVERIFY(warning->isVisible());
            const double contrast = ThemeContrast::labelText(warning);
            // On failure the message gives the ratio and the pass, for example "3.2:1 applied
            // later".
            QVERIFY2(contrast >= 4.5,
                     qPrintable(QStringLiteral("%1:1%2").arg(contrast, 0, 'f', 1).arg(appliedLater ? " applied later" : "")));
            // Undoes the later theme before the page and the first theme go. The order of
            // declaration gives the same sequence when a failed check returns early.
            later.reset();
        }
    }

    // Under the themes with square corners the page's group titles sit above their rows and its
    // buttons keep their frames, as drawn.
    void pageIsWholeUnderSquareCorners_data() { ThemeContrast::addSquareCornerThemeRows(); }
    void pageIsWholeUnderSquareCorners()
    {
        QFETCH(QString, theme);
        ThemeContrast::ThemeScope scope(theme);
        LauncherPage page;
        page.resize(900, 700);
        page.show();
        // Returns a description of what is broken, empty if nothing is, so the text doubles as the
        // failure message.
        const QString broken = ThemeContrast::brokenAsShown(&page, QStringLiteral("LauncherPage-") + theme);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    // These boxes are phrased positively while their settings are negative: a checked metadata box
    // corresponds to ModMetadataDisabled=false.
    void invertedBoxesAndWarning()
    {
        LauncherPage page;
        auto* metadata = child<QCheckBox>(page, "metadataEnableBtn");
        auto* warning = child<QLabel>(page, "metadataWarningLabel");
        // isVisible() is false for any child of a hidden window, so the page has to be shown
        // before the warning's visibility means anything.
        page.show();
        QVERIFY(metadata->isChecked());
        QVERIFY(!warning->isVisible());
        metadata->click();
        QVERIFY(warning->isVisible());
        // The click updates the warning at once, but the setting changes only with applySettings()
        // below.
        QCOMPARE(setting("ModMetadataDisabled").toBool(), false);
        child<QCheckBox>(page, "modpackUpdatePromptBtn")->setChecked(false);
        child<QCheckBox>(page, "dependenciesEnableBtn")->setChecked(false);
        child<QRadioButton>(page, "sortLastLaunchedBtn")->setChecked(true);
        page.applySettings();
        QCOMPARE(setting("ModMetadataDisabled").toBool(), true);
        QCOMPARE(setting("SkipModpackUpdatePrompt").toBool(), true);
        QCOMPARE(setting("ModDependenciesDisabled").toBool(), true);
        QCOMPARE(setting("InstSortMode").toString(), QStringLiteral("LastLaunch"));
        // No renaming button was touched, so the default has to survive the apply.
        QCOMPARE(setting("InstRenamingMode").toString(), QStringLiteral("AskEverytime"));
    }

    // A group title is drawn as written: "&" is no mnemonic there, so no letter goes missing.
    void groupTitlesReadAsWritten()
    {
        LauncherPage page;
        page.resize(700, 900);
        page.show();
        auto* box = child<QGroupBox>(page, "backupBox");
        // The reference is an ordinary group box with "&&", which Qt draws as a single "&". It
        // takes over font, palette and size, so that the title is the only thing that could
        // differ.
        QGroupBox plain;
        plain.setTitle(QStringLiteral("Backup && Restore"));
        plain.setFont(box->font());
        plain.setPalette(box->palette());
        plain.resize(box->size());
        // The strip covers the title line and a few pixels more, which keeps the page's controls
        // inside the box out of the comparison.
        const int strip = box->fontMetrics().height() + 4;
        // Both images are converted to one format, because QImage treats images of different
        // formats as unequal.
        const QImage shown = box->grab(QRect(0, 0, box->width(), strip)).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage expected = plain.grab(QRect(0, 0, plain.width(), strip)).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown, expected);
    }

    void withoutUpdaterTheGroupIsHidden()
    {
        set("UpdateChannel", "beta");
        LauncherPage page;
        // Without showing the page the next check would pass for any group, as children of a
        // hidden window are never visible.
        page.show();
        QVERIFY(!child<QGroupBox>(page, "updateSettingsBox")->isVisible());
        // Moves the hidden combo away from the stored channel. The apply must still leave "beta"
        // alone, as there is no updater to pass a choice to.
        child<QComboBox>(page, "updateChannelCombo")->setCurrentIndex(0);
        page.applySettings();
        QCOMPARE(setting("UpdateChannel").toString(), QStringLiteral("beta"));
    }

    // The updater counts seconds while the box shows whole hours up to a week. 5400 s is 1.5 h,
    // shown as 1 and saved as 3600; 900000 s is 250 h, cut to 168 and saved as 604800.
    void updaterInterval_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("saved");
        QTest::newRow("on launch") << 0.0 << "On Launch" << 0.0;
        QTest::newRow("ninety minutes") << 5400.0 << "Every 1 hours" << 3600.0;
        QTest::newRow("a week") << 604800.0 << "Every 168 hours" << 604800.0;
        QTest::newRow("beyond a week") << 900000.0 << "Every 168 hours" << 604800.0;
    }
    void updaterInterval()
    {
        QFETCH(double, stored);
        QFETCH(QString, shown);
        QFETCH(double, saved);
        // Has to be set before the page is constructed, as does the interval the page loads.
        m_services->updaterShown = &m_updater;
        m_updater.interval = stored;
        LauncherPage page;
        page.show();
        QVERIFY(child<QGroupBox>(page, "updateSettingsBox")->isVisible());
        QCOMPARE(child<QSpinBox>(page, "updateIntervalSpinBox")->text(), shown);
        page.applySettings();
        // The count checked next started at 0 in init(), so it also proves that loading the page
        // calls no setter.
        QCOMPARE(m_updater.interval, saved);
        // Every apply calls all three setters, so the timer is set anew.
        QCOMPARE(m_updater.setterCalls, 3);
        page.applySettings();
        QCOMPARE(m_updater.setterCalls, 6);
    }

    void updateChannel_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("beta");
        QTest::newRow("beta") << "Beta (pre-releases)" << true;
        QTest::newRow("stable") << "Stable" << false;
    }
    void updateChannel()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, beta);
        m_services->updaterShown = &m_updater;
        // Starts from the opposite of the expected value, so an apply that never reaches the
        // updater fails the test.
        m_updater.beta = !beta;
        LauncherPage page;
        auto* combo = child<QComboBox>(page, "updateChannelCombo");
        // findText() gives -1 for a label that does not exist, which would clear the selection, so
        // the rows must repeat the labels exactly.
        combo->setCurrentIndex(combo->findText(chosen));
        page.applySettings();
        QCOMPARE(setting("UpdateChannel").toString(), beta ? QStringLiteral("beta") : QStringLiteral("stable"));
        QCOMPARE(m_updater.beta, beta);
        page.resize(700, 900);
        UiShots::save(&page, QStringLiteral("LauncherPage"));
    }

    void browseNormalisesTheFolder_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("inside");
        QTest::newRow("inside the data folder") << "data/packs" << true;
        QTest::newRow("elsewhere") << "elsewhere/packs" << false;
    }
    // A folder below the data folder is shown relative to it, any other as an absolute path:
    // "data/packs" becomes "packs".
    void browseNormalisesTheFolder()
    {
        QFETCH(QString, relative);
        QFETCH(bool, inside);
        // Created under the redirected temporary folder, so it lies beside the data folder used
        // here and not inside it.
        QTemporaryDir outside;
        const QString dataFolder = m_dir->filePath("data");
        QVERIFY(QDir().mkpath(dataFolder));
        const QString chosen = inside ? m_dir->filePath(relative) : QDir(outside.path()).filePath(relative);
        QVERIFY(QDir().mkpath(chosen));
        // Relative paths are resolved against the current folder, so the data folder has to be
        // current before the page is used.
        ScopedCurrentFolder current(dataFolder);
        LauncherPage page;
        DialogAnswers answers;
        answers.queueFiles({chosen});
        click(page, "modsDirBrowseBtn");
        QCOMPARE(answers.seen().first().title, QStringLiteral("Mods Folder"));
        QCOMPARE(child<QLineEdit>(page, "modsDirTextBox")->text(), inside ? QStringLiteral("packs") : QDir(chosen).absolutePath());
        // Browsing changes only the text box; the default stays stored until the apply.
        QCOMPARE(setting("CentralModsDir").toString(), QStringLiteral("mods"));
        page.applySettings();
        QCOMPARE(setting("CentralModsDir").toString(), child<QLineEdit>(page, "modsDirTextBox")->text());
    }

    void exclamationMarkAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("no") << int(QMessageBox::No);
        QTest::newRow("yes") << int(QMessageBox::Yes);
    }
    // The folder dialog comes first and the question second. With No the text box keeps the
    // default "instances", with Yes it takes the chosen folder.
    void exclamationMarkAsksFirst()
    {
        QFETCH(int, answer);
        const QString chosen = m_dir->filePath("bang!/instances");
        QVERIFY(QDir().mkpath(chosen));
        LauncherPage page;
        DialogAnswers answers;
        answers.queueFiles({chosen});
        answers.queueButton(QMessageBox::StandardButton(answer));
        click(page, "instDirBrowseBtn");
        QCOMPARE(answers.seen().size(), 2);
        QVERIFY(answers.seen().at(1).text.contains(QStringLiteral("at least one '!'")));
        QCOMPARE(child<QLineEdit>(page, "instDirTextBox")->text(),
                 answer == QMessageBox::Yes ? QDir(chosen).absolutePath() : QStringLiteral("instances"));
    }

    // A wheel over a box the user did not pick scrolls the page and leaves the box alone; the box
    // with the focus follows the wheel.
    void wheelScrollsThePageOverUnfocusedBoxes()
    {
        LauncherPage page;
        // Low enough that the page needs its scroll bar, which the check on maximum() confirms.
        // Otherwise there would be nothing to scroll.
        page.resize(700, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(boxesTheWheelChanges(&page), QStringList());

        QScrollBar* bar = page.findChild<QScrollArea*>()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // The sweep over the boxes may have scrolled the page, so the position is reset before the
        // movement is measured.
        bar->setValue(0);
        auto* combo = child<QComboBox>(page, "modUpdateCheckModeCombo");
        // On the first entry a wheel step down has somewhere to go, so an unchanged index really
        // means that the wheel was ignored.
        combo->setCurrentIndex(0);
        wheelDown(combo);
        QCOMPARE(combo->currentIndex(), 0);
        QVERIFY(bar->value() > 0);
        // The wheel alone never gives a box the focus.
        QVERIFY((combo->focusPolicy() & Qt::WheelFocus) != Qt::WheelFocus);

        // A widget reports hasFocus() only in the active window.
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        combo->setFocus();
        QVERIFY(combo->hasFocus());
        // Taken after the focus change, so any scrolling that caused is not blamed on the wheel.
        const int scrolled = bar->value();
        wheelDown(combo);
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(bar->value(), scrolled);
    }

    // Backup and restore.

    // On the settings screen the pages apply and the settings file is written only at Back; a
    // backup made during the visit still holds what was changed in it.
    void backupHoldsTheVisitsChanges()
    {
        // Puts the settings into the state of an open settings screen: changes stay in memory and
        // the file on disk is out of date.
        m_services->ini->suspendSave();
        set("Language", "de");
        GenericPageProvider provider(QStringLiteral("Settings"));
        provider.addPage<LauncherPage>();
        provider.addPageFactory([] { return new EditingPage; });
        PageContainer screen(&provider, QStringLiteral("launcher-settings"));
        auto* page = screen.findChild<LauncherPage*>();
        QVERIFY(page);
        auto* menuBar = child<QCheckBox>(*page, "preferMenuBarCheckBox");
        // The box is flipped rather than set to a fixed value, so the test does not depend on its
        // default.
        const bool menuBarBefore = menuBar->isChecked();
        menuBar->setChecked(!menuBarBefore);

        DialogAnswers answers;
        // The name has no suffix; the archive is expected as "visit.zip".
        answers.queueFiles({m_dir->filePath("visit")});
        QCOMPARE(createBackup(*page, answers, 2).section('|', 0, 0), QStringLiteral("Backup created"));
        const QByteArray ini = unpack(m_dir->filePath("visit.zip")).value("settings.ini");
        // The three checks cover three sources: a value already in the settings but not saved, an
        // edit in this page's form, and an edit that another page holds until it applies.
        QVERIFY2(ini.contains("Language=de"), ini.constData());
        QVERIFY2(ini.contains(menuBarBefore ? "MenuBarInsteadOfToolBar=false" : "MenuBarInsteadOfToolBar=true"), ini.constData());
        QVERIFY2(ini.contains("PreLaunchCommand=echo visit"), ini.constData());
        // The screen still holds saving until Back.
        set("Language", "fr");
        // Had the backup resumed saving for good, this change would have been written at once and
        // nothing would be left unsaved.
        QVERIFY(m_services->ini->hasUnsavedChanges());
    }

    void backupWithoutTokensRoundTrips()
    {
        makeInstances();
        m_instances->setInstanceGroup("a", "Modded");
        // Alex becomes row 0 and Steve row 1; the checks and the removal below rely on these
        // positions.
        accounts()->addAccount(MinecraftAccount::loadFromJsonV3(microsoftEntry("0000000000000000000000000000000a", "Alex")));
        accounts()->addAccount(MinecraftAccount::createOffline("Steve"));
        set("Language", "de");
        set("ProxyPass", "hunter2");
        set("ModrinthToken", "mrp_secret");
        set("PreLaunchCommand", "echo restored");

        LauncherPage page;
        DialogAnswers answers;
        // With an account present the first dialog asks about tokens, so this answer goes in ahead
        // of the file name.
        answers.queue(clickButton(QStringLiteral("Back up without tokens (recommended)")));
        answers.queueFiles({m_dir->filePath("mine")});
        QCOMPARE(createBackup(page, answers, 3), QStringLiteral("Backup created|Backup saved to %1").arg(m_dir->filePath("mine.zip")));

        const QMap<QString, QByteArray> entries = unpack(m_dir->filePath("mine.zip"));
        QCOMPARE(entries.keys(), (QStringList{"accounts.json", "instgroups.json", "settings.ini", "tarvel-backup-manifest.json"}));
        QVERIFY(entries.value("settings.ini").contains("Language=de"));
        // The key ProxyPass is searched for as well as the values: the setting has to be left out,
        // not just blanked.
        for (const QByteArray& secret : {QByteArray("hunter2"), QByteArray("mrp_secret"), QByteArray("ProxyPass")})
            QVERIFY2(!entries.value("settings.ini").contains(secret), secret.constData());
        QVERIFY(!entries.value("accounts.json").contains("secret-"));
        QVERIFY(!entries.value("accounts.json").contains("client-4711"));
        QVERIFY(entries.value("instgroups.json").contains("Modded"));

        // Change everything, then restore.
        set("Language", "fr");
        set("ProxyPass", "newpass");
        set("PreLaunchCommand", "");
        m_instances->setInstanceGroup("a", "");
        // Removes Steve, so the restore has one account to add and one that is still signed in.
        accounts()->removeAccount(1);
        // Changed in the form only, to show later that a restore reloads the page's controls.
        child<QComboBox>(page, "defaultLoaderCombo")->setCurrentIndex(0);

        answers.queueFiles({m_dir->filePath("mine.zip")});
        answers.queueButton(QMessageBox::Yes);  // restore
        answers.queueButton(QMessageBox::No);   // the commands and folders
        click(page, "backupRestoreBtn");
        // Three dialogs were seen during the backup and four follow: file at index 3, confirmation
        // at 4, the question about commands and folders at 5 and the result at 6.
        QTRY_COMPARE_WITH_TIMEOUT(answers.seen().size(), 7, 20000);
        QVERIFY(answers.seen().at(4).text.contains(QStringLiteral("- Add or update 2 account(s)")));
        QVERIFY(answers.seen().at(4).text.contains(QStringLiteral("groups defined in the backup")));
        QCOMPARE(answers.seen().at(6).title, QStringLiteral("Backup restored"));
        const QString summary = answers.seen().at(6).text;
        // Steve is added again. Alex exists with tokens while the backup has none, so the entry is
        // kept instead of being overwritten with an empty one.
        QVERIFY2(summary.contains(QStringLiteral("\n1 account(s) added.\n1 already-signed-in account(s) kept as-is (the backup had no "
                                                 "tokens for them).\n1 instance(s) added to groups.\n\nPlease restart")),
                 qPrintable(summary));

        QCOMPARE(setting("Language").toString(), QStringLiteral("de"));
        // The backup never contained the password, so the restore has nothing to replace the newer
        // one with.
        QCOMPARE(setting("ProxyPass").toString(), QStringLiteral("newpass"));
        // The answer No to the second question holds back this command, while the language from
        // the same file is applied.
        QCOMPARE(setting("PreLaunchCommand").toString(), QString());
        QCOMPARE(m_instances->getInstanceGroup("a"), QStringLiteral("Modded"));
        QCOMPARE(accounts()->rowCount(), 2);
        // The signed-in account kept its tokens.
        QCOMPARE(accounts()->at(0)->accessToken(), QStringLiteral("secret-Alex"));
        // The page shows the stored values again.
        QCOMPARE(child<QComboBox>(page, "defaultLoaderCombo")->currentText(), QStringLiteral("Forge"));
        QVERIFY(restoreFolders().isEmpty());
    }

    // The counterpart of the round trip, where the second question gets a Yes. There are no
    // accounts, so the token question is skipped: 2 dialogs for the backup and 4 for the restore
    // make 6.
    void sensitiveSettingsNeedTheirOwnYes()
    {
        set("PreLaunchCommand", "echo restored");
        set("Language", "de");
        LauncherPage page;
        DialogAnswers answers;
        answers.queueFiles({m_dir->filePath("b.zip")});
        QCOMPARE(createBackup(page, answers, 2).section('|', 0, 0), QStringLiteral("Backup created"));
        set("PreLaunchCommand", "");
        answers.queueFiles({m_dir->filePath("b.zip")});
        answers.queueButton(QMessageBox::Yes);
        answers.queueButton(QMessageBox::Yes);
        click(page, "backupRestoreBtn");
        QTRY_COMPARE_WITH_TIMEOUT(answers.seen().size(), 6, 20000);
        QCOMPARE(answers.seen().at(4).title, QStringLiteral("Restore from backup"));
        QCOMPARE(setting("PreLaunchCommand").toString(), QStringLiteral("echo restored"));
        QVERIFY(!answers.seen().at(5).text.contains(QStringLiteral("account")));
    }

    void encryptedBackupRestoresWithThePassword_data()
    {
        QTest::addColumn<QString>("restorePassword");
        QTest::addColumn<QString>("result");
        QTest::newRow("right") << "correct horse battery"
                               << "Backup restored";
        QTest::newRow("wrong") << "wrong horse battery"
                               << "Restore failed";
    }
    void encryptedBackupRestoresWithThePassword()
    {
        QFETCH(QString, restorePassword);
        QFETCH(QString, result);
        accounts()->addAccount(MinecraftAccount::loadFromJsonV3(microsoftEntry("0000000000000000000000000000000a", "Alex")));
        set("ProxyPass", "hunter2");
        LauncherPage page;
        DialogAnswers answers;
        answers.queue(clickButton(QStringLiteral("Include tokens…")));
        answers.queueButton(QMessageBox::Yes);
        answers.queue(typePassword(QStringLiteral("correct horse battery")));
        // A suffix in capitals counts as one: the checks expect "live.ZIP" and not a second ".zip"
        // behind it.
        answers.queueFiles({m_dir->filePath("live.ZIP")});
        const QString created = createBackup(page, answers, 5);
        QVERIFY(created.startsWith(
            QStringLiteral("Backup created|Backup saved to %1\nNote: this file is encrypted").arg(m_dir->filePath("live.ZIP"))));
        // Opening the archive without the password has to fail, which unpack() reports as an empty
        // map.
        QVERIFY(unpack(m_dir->filePath("live.ZIP")).isEmpty());
        const QMap<QString, QByteArray> entries = unpack(m_dir->filePath("live.ZIP"), QStringLiteral("correct horse battery"));
        QVERIFY(entries.value("settings.ini").contains("hunter2"));
        QVERIFY(entries.value("accounts.json").contains("secret-Alex"));

        // Makes the live token differ from the one in the backup, so that a restored account can
        // be told from an untouched one.
        accounts()->at(0)->accountData()->yggdrasilToken.token = QStringLiteral("newer");
        set("ProxyPass", "");
        answers.queueFiles({m_dir->filePath("live.ZIP")});
        answers.queue(typePassword(restorePassword));
        answers.queueButton(QMessageBox::Yes);
        answers.queueButton(QMessageBox::Yes);
        click(page, "backupRestoreBtn");
        // Waits for the title instead of a count, because a wrong password ends the restore after
        // fewer dialogs. The last title at this point is still "Backup created", so the wait
        // cannot succeed too early.
        QTRY_VERIFY_WITH_TIMEOUT(answers.seen().last().title == result, 20000);
        if (result == QLatin1String("Restore failed")) {
            QVERIFY(answers.seen().last().text.startsWith(QStringLiteral("Could not read this backup.")));
            // A failed restore must leave the accounts as they were.
            QCOMPARE(accounts()->at(0)->accessToken(), QStringLiteral("newer"));
        } else {
            // Here the backup does hold tokens, so the existing account is updated, in contrast to
            // the backup without tokens.
            QVERIFY(answers.seen().last().text.contains(QStringLiteral("1 account(s) updated.")));
            QCOMPARE(accounts()->at(0)->accessToken(), QStringLiteral("secret-Alex"));
            QCOMPARE(setting("ProxyPass").toString(), QStringLiteral("hunter2"));
        }
        QVERIFY(restoreFolders().isEmpty());
    }

    void backupWithTokensIsReadableByItsOwnerOnly_data()
    {
        QTest::addColumn<bool>("replacesAFile");
        QTest::newRow("new file") << false;
        QTest::newRow("replacing one others may read") << true;
    }
    void backupWithTokensIsReadableByItsOwnerOnly()
    {
        QFETCH(bool, replacesAFile);
        const QString path = m_dir->filePath("live.zip");
        const auto othersMask = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        if (replacesAFile) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("older backup");
            old.close();
            // The second row starts from a file that group and others may read. A backup that
            // merely wrote into it would inherit these rights.
            QVERIFY(QFile::setPermissions(
                path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        accounts()->addAccount(MinecraftAccount::loadFromJsonV3(microsoftEntry("0000000000000000000000000000000a", "Alex")));
        LauncherPage page;
        DialogAnswers answers;
        answers.queue(clickButton(QStringLiteral("Include tokens…")));
        answers.queueButton(QMessageBox::Yes);
        answers.queue(typePassword(QStringLiteral("correct horse battery")));
        answers.queueFiles({path});
        QVERIFY(createBackup(page, answers, 5).startsWith(QStringLiteral("Backup created|")));
        QVERIFY(unpack(path, QStringLiteral("correct horse battery")).value("accounts.json").contains("secret-Alex"));
        // Only the bits of group and others are compared, as the owner's bits may be set in more
        // than one form.
        QCOMPARE(QFile::permissions(path) & othersMask, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(path) & QFileDevice::ReadOwner);
    }

    void backupWithTokensNeedsConsent_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("password");
        QTest::newRow("declined") << false << false;
        QTest::newRow("no password") << true << false;
    }
    // Backing out at the consent question ends after 2 dialogs. With consent but no password
    // queued, the password dialog is the third and last. In neither case may an archive appear.
    void backupWithTokensNeedsConsent()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, password);
        accounts()->addAccount(MinecraftAccount::createOffline("Steve"));
        LauncherPage page;
        DialogAnswers answers;
        answers.queue(clickButton(QStringLiteral("Include tokens…")));
        answers.queueButton(confirm ? QMessageBox::Yes : QMessageBox::No);
        if (password)
            answers.queue(typePassword(QStringLiteral("long enough password")));
        click(page, "backupCreateBtn");
        QCOMPARE(answers.seen().size(), confirm ? 3 : 2);
        QVERIFY(QDir(m_dir->path()).entryList({"*.zip"}).isEmpty());
    }

    void restoreRefusals_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<bool>("asksPassword");
        QTest::addColumn<QString>("message");
        const QString unreadable = QStringLiteral("Could not read this backup.");
        const QString notBackup = QStringLiteral("This does not look like a ");
        QTest::newRow("not a zip") << QByteArray("just some text, not an archive") << false << unreadable;
        // A ZIP file keeps its directory at the end, so cutting off the second half removes what a
        // reader needs to find the entries.
        QByteArray truncated = TestArchive::bytes("zip", {TestArchive::file("settings.ini", QByteArray(4000, 'x'))});
        truncated.chop(truncated.size() / 2);
        QTest::newRow("truncated") << truncated << false << unreadable;
        // A sound archive without settings.ini, which is therefore refused with a different
        // message from an unreadable one.
        QTest::newRow("no settings") << TestArchive::bytes("zip",
                                                           {TestArchive::file("accounts.json", R"({"formatVersion":3,"accounts":[]})")})
                                     << false << notBackup;
        // Unpacked literally, this entry would land outside the restore folder. The whole archive
        // is refused, not just the entry.
        QTest::newRow("escaping entry") << TestArchive::bytes("zip", {TestArchive::file("../settings.ini", "A=1\n")}) << false
                                        << unreadable;
    }
    void restoreRefusals()
    {
        QFETCH(QByteArray, archive);
        QFETCH(bool, asksPassword);
        QFETCH(QString, message);
        const QString path = m_dir->filePath("in.zip");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(archive);
        file.close();
        set("Language", "kept");
        LauncherPage page;
        DialogAnswers answers;
        answers.queueFiles({path});
        if (asksPassword)
            answers.queue(typePassword(QStringLiteral("anything")));
        click(page, "backupRestoreBtn");
        // The refusal follows directly on the file choice, without a confirmation in between, so
        // nothing can have been applied yet.
        QTRY_COMPARE_WITH_TIMEOUT(answers.seen().size(), asksPassword ? 3 : 2, 20000);
        QCOMPARE(answers.seen().last().title, QStringLiteral("Restore failed"));
        QVERIFY2(answers.seen().last().text.startsWith(message), qPrintable(answers.seen().last().text));
        QCOMPARE(setting("Language").toString(), QStringLiteral("kept"));
        QVERIFY(restoreFolders().isEmpty());
        // Cleaning up must not reach the user's own file.
        QVERIFY(QFile::exists(path));
    }

    void oversizedBackupSaysSo()
    {
        // Entries whose sizes come after their data: the limit is found while unpacking.
        const QString path = m_dir->filePath("big.zip");
        // 257 MiB of zeros is just over the 256 MiB named in the message, yet takes up little
        // space once compressed.
        QVERIFY(TestArchive::write(
            path, "zip", {TestArchive::file("settings.ini", "A=1\n"), TestArchive::file("filler", QByteArray(257 * 1024 * 1024, '\0'))},
            true));
        LauncherPage page;
        DialogAnswers answers;
        answers.queueFiles({path});
        click(page, "backupRestoreBtn");
        // Given a minute instead of the usual 20 seconds, since a large amount of data is unpacked
        // before the limit is hit.
        QTRY_COMPARE_WITH_TIMEOUT(answers.seen().size(), 2, 60000);
        QCOMPARE(answers.seen().last().title, QStringLiteral("Restore failed"));
        QVERIFY(answers.seen().last().text.contains(QStringLiteral("256 MiB")));
        QVERIFY(restoreFolders().isEmpty());
    }

    void restoreMergesAccountsAndGroups()
    {
        makeInstances();
        const QJsonObject signedIn = microsoftEntry("0000000000000000000000000000000a", "Alex");
        accounts()->addAccount(MinecraftAccount::loadFromJsonV3(signedIn));
        QJsonObject tokenFree = signedIn;
        // Removing these two tokens is enough for the entry to count as having none, although the
        // other two stay in it.
        tokenFree.remove("msa");
        tokenFree.remove("ygg");
        // One entry for each outcome: Alex is kept, Bea is added, Bea2 has the same profile id and
        // so updates her, and the unknown type fails to read.
        const QJsonArray backupAccounts{tokenFree, microsoftEntry("0000000000000000000000000000000b", "Bea"),
                                        microsoftEntry("0000000000000000000000000000000b", "Bea2"), QJsonObject{{"type", "Martian"}}};
        // Of the three settings only Language is applied: the first key is not registered and
        // "abc" is not a number. In the groups "a" and "b" exist locally and "gone" does not.
        const QString path = TestArchive::writeZip(
            m_dir->filePath("merge.zip"),
            {TestArchive::file("settings.ini", "Unregistered=1\nConsoleMaxLines=abc\nLanguage=nl\n"),
             TestArchive::file("accounts.json", QJsonDocument(QJsonObject{{"formatVersion", 3}, {"accounts", backupAccounts}}).toJson()),
             TestArchive::file("instgroups.json", R"({"groups":{"G":{"instances":["a","b","gone"]}}})")});
        LauncherPage page;
        DialogAnswers answers;
        answers.queueFiles({path});
        answers.queueButton(QMessageBox::Yes);
        click(page, "backupRestoreBtn");
        QTRY_COMPARE_WITH_TIMEOUT(answers.seen().size(), 3, 20000);
        QCOMPARE(answers.seen().last().text,
                 QStringLiteral("1 setting(s) applied.\n1 account(s) added.\n1 account(s) updated.\n1 account(s) failed to read.\n"
                                "1 already-signed-in account(s) kept as-is (the backup had no tokens for them).\n"
                                "2 instance(s) added to groups.\n1 instance(s) skipped (not found locally).\n\n"
                                "Please restart %1 for all restored settings to take effect.")
                     .arg(BuildConfig.displayName));
        QCOMPARE(accounts()->rowCount(), 2);
        QCOMPARE(accounts()->at(0)->accessToken(), QStringLiteral("secret-Alex"));
        // The later of two entries with the same id wins, and no second row is created.
        QCOMPARE(accounts()->at(1)->profileName(), QStringLiteral("Bea2"));
        QCOMPARE(m_instances->getInstanceGroup("b"), QStringLiteral("G"));
        // The unreadable number leaves the setting at the value it had before the restore.
        QCOMPARE(setting("ConsoleMaxLines").toInt(), 100000);
    }

    // Every page of the screen shows what a restore wrote, so the apply at Back writes it again
    // instead of the values the forms held before.
    void restoreReachesEveryPageOfTheScreen()
    {
        // Both lists hold the same 13 keys, each with two different values, so a page that still
        // holds the old value is certain to be noticed.
        const QList<QPair<const char*, QVariant>> before{{"ConsoleFontSize", 12},       {"CatOpacity", 100},
                                                         {"CompactMainToolbar", false}, {"AnimatedUIEnabled", true},
                                                         {"ShowConsole", false},        {"MinecraftWinWidth", 854},
                                                         {"RecordGameTime", true},      {"MaxMemAlloc", 4096},
                                                         {"MinMemAlloc", 512},          {"PermGen", 64},
                                                         {"JvmArgs", QString()},        {"Language", "en_US"},
                                                         {"UseSystemLocale", false}};
        const QList<QPair<const char*, QVariant>> restored{{"ConsoleFontSize", 15},      {"CatOpacity", 40},
                                                           {"CompactMainToolbar", true}, {"AnimatedUIEnabled", false},
                                                           {"ShowConsole", true},        {"MinecraftWinWidth", 1234},
                                                           {"RecordGameTime", false},    {"MaxMemAlloc", 3072},
                                                           {"MinMemAlloc", 1024},        {"PermGen", 128},
                                                           {"JvmArgs", "-Dbackup=1"},    {"Language", "xx"},
                                                           {"UseSystemLocale", true}};
        QByteArray ini;
        // Produces lines such as "ConsoleFontSize=15" and "CompactMainToolbar=true".
        for (const auto& [key, value] : restored)
            ini += QByteArray(key) + '=' + value.toString().toUtf8() + '\n';
        const QString path = TestArchive::writeZip(m_dir->filePath("screen.zip"), {TestArchive::file("settings.ini", ini)});
        for (const auto& [key, value] : before)
            set(key, value);

        const QString translations = m_dir->filePath("translations");
        QVERIFY(QDir().mkpath(translations));
        // Gives the model a translation for "xx", the language the backup selects, so that the
        // language page has a row for it.
        QFile po(QDir(translations).filePath("xx.po"));
        QVERIFY(po.open(QIODevice::WriteOnly));
        po.write("msgctxt \"RestoreFixture\"\nmsgid \"Hello\"\nmsgstr \"Servus\"\n");
        po.close();
        TranslationsModel languages(translations);
        TranslationsModel::setApplication(&languages);
        // The application-wide pointer refers to a local object. The guard is declared after the
        // model and therefore clears the pointer before the model is destroyed.
        const auto unset = qScopeGuard([] { TranslationsModel::setApplication(nullptr); });

        // The screen as the program builds it.
        GenericPageProvider provider(QStringLiteral("Settings"));
        provider.addPage<LauncherPage>();
        provider.addPage<LanguagePage>();
        provider.addPage<AppearancePage>();
        provider.addPage<MinecraftPage>();
        provider.addPage<JavaPage>();
        provider.addPage<AccountListPage>();
        PageContainer screen(&provider, QStringLiteral("launcher-settings"));
        auto* page = screen.findChild<LauncherPage*>();
        QVERIFY(page);

        DialogAnswers answers;
        answers.queueFiles({path});
        answers.queueButton(QMessageBox::Yes);
        answers.queueButton(QMessageBox::Yes);
        click(*page, "backupRestoreBtn");
        // last() must not be called on an empty list, hence the check in front of it.
        QTRY_VERIFY_WITH_TIMEOUT(!answers.seen().isEmpty() && answers.seen().last().title == QStringLiteral("Backup restored"), 20000);
        QVERIFY2(answers.seen().last().text.startsWith(QStringLiteral("13 setting(s) applied.")), qPrintable(answers.seen().last().text));
        // The language row follows in the next pass of the event loop.
        QTest::qWait(0);

        // Each page writes its form back here, so one that had not reloaded would overwrite the
        // restored settings with its old values.
        QVERIFY(screen.applyAll());
        // Collects every mismatch before failing, so that one run names all stale keys, for
        // example "PermGen=64".
        QStringList overwritten;
        for (const auto& [key, value] : restored) {
            if (setting(key).toString() != value.toString())
                overwritten.append(QStringLiteral("%1=%2").arg(QString::fromLatin1(key), setting(key).toString()));
        }
        QVERIFY2(overwritten.isEmpty(), qPrintable(overwritten.join(QStringLiteral(", "))));
        QCOMPARE(child<QSpinBox>(*screen.findChild<AppearancePage*>(), "fontSizeBox")->value(), 15);
        QVERIFY(child<QCheckBox>(*screen.findChild<LanguagePage*>(), "formatCheckbox")->isChecked());
    }

    void foreignEncryptedBackupRestores_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        // Each list element reaches the program as one argument without a shell, so the spaces in
        // the password need no quoting.
        QTest::newRow("bsdtar") << "bsdtar"
                                << QStringList{"--format",          "zip", "--options",      "zip:encryption=aes256", "--passphrase",
                                               "a long passphrase", "-cf", "../foreign.zip", "settings.ini"};
        // The password follows -p directly, so "-pa long passphrase" sets "a long passphrase", the
        // same as in the other row.
        QTest::newRow("7z") << "7z" << QStringList{"a", "-tzip", "-mem=AES256", "-pa long passphrase", "../foreign.zip", "settings.ini"};
    }
    void foreignEncryptedBackupRestores()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        const QString source = m_dir->filePath("src");
        QVERIFY(QDir().mkpath(source));
        QFile ini(QDir(source).filePath("settings.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("Language=pt\n");
        ini.close();
        QProcess tool;
        // Running inside the source folder stores settings.ini without a path, and
        // "../foreign.zip" puts the archive one level up in the test's folder.
        tool.setWorkingDirectory(source);
        tool.start(program, arguments);
        // waitForFinished() is also false if the program could not be started, so a tool that is
        // not installed fails the row instead of skipping it.
        QVERIFY2(
            tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
            qPrintable(program + QStringLiteral(" could not write the archive: ") + QString::fromLocal8Bit(tool.readAllStandardError())));
        LauncherPage page;
        DialogAnswers answers;
        answers.queueFiles({m_dir->filePath("foreign.zip")});
        answers.queue(typePassword(QStringLiteral("a long passphrase")));
        answers.queueButton(QMessageBox::Yes);
        click(page, "backupRestoreBtn");
        // File, password, confirmation and result. The archive holds nothing but settings.ini, so
        // a restore does not depend on the manifest that the page's own backups contain.
        QTRY_COMPARE_WITH_TIMEOUT(answers.seen().size(), 4, 20000);
        QCOMPARE(answers.seen().last().title, QStringLiteral("Backup restored"));
        QCOMPARE(setting("Language").toString(), QStringLiteral("pt"));
    }
};

// Provides main() with an application object, which the widgets need. The include after it brings
// in the meta-object code, as the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(LauncherPageTest)
#include "tst_LauncherPage.moc"
