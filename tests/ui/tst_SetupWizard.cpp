/*
 * Works the setup wizard's pages by ticking, typing and clicking, then reads the settings and the
 * account list to see what was saved. Before each test row a new temporary folder and a new set of
 * application services are built, and some tests adjust a setting before they build their page.
 * Page tests call validatePage() directly; wizard tests show a whole SetupWizard and follow its
 * current page, its buttons or its finished signal. Where a message box matters, DialogAnswers
 * stands by to answer it and to list what was shown.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include "AccountList.h"
#include "BuildConfig.h"
#include "DialogAnswers.h"
#include "TestApplicationServices.h"
#include "UiShots.h"
#include "java/JavaWizardWidget.h"
#include "setupwizard/AutoJavaWizardPage.h"
#include "setupwizard/JavaWizardPage.h"
#include "setupwizard/LanguageWizardPage.h"
#include "setupwizard/LoginWizardPage.h"
#include "setupwizard/PasteWizardPage.h"
#include "setupwizard/SetupWizard.h"
#include "setupwizard/ThemeWizardPage.h"
#include "translations/TranslationsModel.h"

namespace {
// Application services for one test row: settings with known values, an account list and a
// translations model, the last two with their paths inside the test's folder. This object owns
// both, and accounts() merely lends a pointer. They are public so that a test can inspect them
// directly.
class WizardServices : public TestApplicationServices {
public:
    WizardServices(const QString& folder)
    {
        // Several tests tell a saved value from an untouched one by these numbers.
        // javaPageWithoutBox() enters 2048 as the maximum, for example, so a 4096 read back
        // afterwards means that the page wrote nothing.
        const QList<QPair<const char*, QVariant>> keys{
            {"Language", QString()},
            {"JavaPath", QString()},
            {"MinMemAlloc", 512},
            {"MaxMemAlloc", 4096},
            {"PermGen", 128},
            {"AutomaticJavaSwitch", false},
            {"AutomaticJavaDownload", false},
            {"UserAskedAboutAutomaticJavaDownload", false},
            {"ManageJavaAutomatically", false},
            {"PastebinURL", QString()},
            {"PastebinType", 3},
            {"PastebinCustomAPIBase", QString()},
            {"LastOfflinePlayerName", QString()},
        };
        // The program's keys are registered already; these start the wizard from a known state.
        for (const auto& [key, value] : keys)
            m_settings->set(QString::fromLatin1(key), value);
        list = std::make_unique<AccountList>(nullptr);
        // The language page lists the real translations; English is the one always there.
        translations = std::make_unique<TranslationsModel>(QDir(folder).filePath(QStringLiteral("translations")));
        // The model is published as a plain pointer while this object keeps the ownership, so the
        // destructor has to withdraw it again.
        TranslationsModel::setApplication(translations.get());
        translations->selectLanguage(QStringLiteral("en_US"));
        list->setListFilePath(QDir(folder).filePath(QStringLiteral("accounts.json")), true);
        // Called last, so that whoever reaches these services finds accounts() returning a list
        // and not null.
        install();
    }
    AccountList* accounts() const override { return list.get(); }
    // A destructor's body runs before its members are destroyed, so the published pointer is
    // cleared while the model still exists.
    ~WizardServices() override { TranslationsModel::setApplication(nullptr); }
    // Reads the settings store and not a page, so a test compares what was really saved.
    QVariant get(const char* key) const { return m_settings->get(QString::fromLatin1(key)); }
    std::unique_ptr<AccountList> list;
    std::unique_ptr<TranslationsModel> translations;
};

// Marks every text of the wizard's own context, so a switch shows on screen.
class MarkingTranslator : public QTranslator {
public:
    // Puts brackets around the source text of two contexts: "&Next >" becomes "[&Next >]". A %1 in
    // the text passes through unchanged and is filled in after the translation, which is why the
    // window title ends up with the program's name inside the brackets.
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (qstrcmp(context, "SetupWizard") == 0 || qstrcmp(context, "LanguageWizardPage") == 0)
            return QStringLiteral("[") + QString::fromUtf8(sourceText) + QStringLiteral("]");
        // A null string tells Qt that this translator has no answer, so the lookup goes on and
        // ends at the source text if nobody else has one.
        return QString();
    }
    // The base class counts as empty while no translation file is loaded, and Qt announces no
    // language change for an empty translator. Without this override the wizard would not be told
    // to retranslate.
    bool isEmpty() const override { return false; }
};

// Searches the whole tree below the parent by object name and type. A name that is not found, or
// that belongs to another type, gives null, and the callers use the result at once, so the names
// here must follow the object names in the pages.
template <typename T>
T* child(QObject* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}
}  // namespace

// A slot ending in _data supplies the rows for the slot it is named after, and init() and
// cleanup() run around every row, so no row sees settings or accounts left by another.
class SetupWizardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<WizardServices> m_services;

private Q_SLOTS:
    void init()
    {
        // The folder comes first because the services build their paths from it.
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<WizardServices>(m_dir->path());
    }
    void cleanup()
    {
        // The services go before the folder they point into, as QTemporaryDir deletes its
        // directory when it is destroyed.
        m_services.reset();
        m_dir.reset();
    }

    void autoJavaChoice_data()
    {
        QTest::addColumn<bool>("enable");
        QTest::newRow("enable") << true;
        QTest::newRow("disable") << false;
    }
    void autoJavaChoice()
    {
        QFETCH(bool, enable);
        // Starts as true so that the "disable" row has something to change; the other two choices
        // start as false and show the change in the "enable" row.
        m_services->set(QStringLiteral("ManageJavaAutomatically"), true);
        AutoJavaWizardPage page;
        child<QRadioButton>(&page, enable ? "defaultSettingsRadioButton" : "previousSettingsRadioButton")->setChecked(true);
        QVERIFY(page.validatePage());
        QCOMPARE(m_services->get("AutomaticJavaSwitch").toBool(), enable);
        QCOMPARE(m_services->get("AutomaticJavaDownload").toBool(), enable);
        QCOMPARE(m_services->get("ManageJavaAutomatically").toBool(), enable);
        QVERIFY(m_services->get("UserAskedAboutAutomaticJavaDownload").toBool());
    }

    // Rows give the old address, the choice made and the expected result. Keeping the first
    // default yields type 0 with no custom base, keeping another address yields type 0 with that
    // address as the base, and taking the new default yields type 3.
    void pasteMigration_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("customBase");
        const QString firstDefault = QStringLiteral("https://0x0.st");
        QTest::newRow("keep the first default") << firstDefault << true << 0 << QString();
        QTest::newRow("keep another") << "https://paste.example" << true << 0 << "https://paste.example";
        QTest::newRow("take the new default") << "https://paste.example" << false << 3 << QString();
    }
    void pasteMigration()
    {
        QFETCH(QString, old);
        QFETCH(bool, keep);
        QFETCH(int, type);
        QFETCH(QString, customBase);
        m_services->set(QStringLiteral("PastebinURL"), old);
        PasteWizardPage page(QStringLiteral("https://0x0.st"));
        child<QRadioButton>(&page, keep ? "previousSettingsRadioButton" : "defaultSettingsRadioButton")->setChecked(true);
        QVERIFY(page.validatePage());
        // The old key is emptied whichever button was chosen; what is kept lives on in the type
        // and the custom base.
        QCOMPARE(m_services->get("PastebinURL").toString(), QString());
        QCOMPARE(m_services->get("PastebinType").toInt(), type);
        QCOMPARE(m_services->get("PastebinCustomAPIBase").toString(), customBase);
    }

    // Each row leads to exactly one question. The 32-bit title needs both a "32" architecture and
    // a larger value above 2048: 1024 and 4096 qualify in either order, while 1024 and 2048 fall
    // through to the question about a missing Java.
    void javaPageBoxes_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("title");
        QTest::newRow("32-bit, max in the max box") << 1024 << 4096 << "32"
                                                    << "32-bit Java detected";
        QTest::newRow("32-bit, max in the min box") << 4096 << 1024 << "32"
                                                    << "32-bit Java detected";
        QTest::newRow("32-bit within 2048") << 1024 << 2048 << "32"
                                            << "No Java version selected";
        QTest::newRow("no java") << 1024 << 4096 << ""
                                 << "No Java version selected";
    }
    void javaPageBoxes()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(QString, platform);
        QFETCH(QString, title);
        JavaWizardPage page;
        page.initializePage();
        JavaWizardWidget* widget = page.javaWidget();
        // The check box may be absent, hence the null test. Where it exists it is cleared, because
        // a ticked download lets the page pass without a question, as javaPageWithoutBox() shows.
        if (widget->autodownloadCheckBox)
            widget->autodownloadCheckBox->setChecked(false);
        widget->minMemSpinBox->setValue(first);
        widget->maxMemSpinBox->setValue(second);
        widget->javaPathTextBox->setText(QStringLiteral("/nowhere/java"));
        // A hand-made result goes straight to checkFinished(), so no Java is started and the
        // architecture can be set on a failed check.
        JavaChecker::Result failed;
        failed.validity = JavaChecker::Result::Validity::Errored;
        failed.architecture = platform;
        widget->checkFinished(failed);
        DialogAnswers answers;
        answers.queueButton(QMessageBox::Yes);
        QVERIFY(page.validatePage());
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, title);
        // The page sorts the two boxes before saving: 4096 in the minimum box and 1024 in the
        // maximum box are stored as 1024 and 4096.
        QCOMPARE(m_services->get("MinMemAlloc").toInt(), std::min(first, second));
        QCOMPARE(m_services->get("MaxMemAlloc").toInt(), std::max(first, second));
        // The path of a Java that failed its check is not saved, even though the user answered
        // Yes.
        QCOMPARE(m_services->get("JavaPath").toString(), QString());
        QVERIFY(m_services->get("UserAskedAboutAutomaticJavaDownload").toBool());
        // PermGen is hidden for a modern Java: back to its default.
        QCOMPARE(m_services->get("PermGen").toInt(), 128);

        // Answering No must keep the page open and save nothing. The minimum goes back to 512
        // first, since the Yes round stored 1024; a second write would show up as 1024 again.
        answers.queueButton(QMessageBox::No);
        m_services->set(QStringLiteral("MinMemAlloc"), 512);
        QVERIFY(!page.validatePage());
        QCOMPARE(m_services->get("MinMemAlloc").toInt(), 512);
    }

    // Cases that raise no question: a working Java is accepted and its path stored, a running
    // probe holds the page back, and a ticked download lets it pass without storing the path.
    void javaPageWithoutBox_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("autodownload");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("pathStored");
        QTest::newRow("working") << int(JavaWizardWidget::JavaStatus::Working) << false << true << true;
        QTest::newRow("probing") << int(JavaWizardWidget::JavaStatus::Probing) << false << false << false;
        QTest::newRow("auto-download, no java") << int(JavaWizardWidget::JavaStatus::Unchecked) << true << true << false;
    }
    void javaPageWithoutBox()
    {
        QFETCH(int, status);
        QFETCH(bool, autodownload);
        QFETCH(bool, accepted);
        QFETCH(bool, pathStored);
        if (autodownload && !BuildConfig.javaDownloaderEnabled)
            QSKIP("this build has no Java downloads");
        JavaWizardPage page;
        page.initializePage();
        JavaWizardWidget* widget = page.javaWidget();
        if (widget->autodownloadCheckBox)
            widget->autodownloadCheckBox->setChecked(autodownload);
        widget->minMemSpinBox->setValue(1024);
        widget->maxMemSpinBox->setValue(2048);
        widget->javaPathTextBox->setText(QStringLiteral("/opt/java/bin/java"));
        if (JavaWizardWidget::JavaStatus(status) == JavaWizardWidget::JavaStatus::Working) {
            JavaChecker::Result working;
            working.validity = JavaChecker::Result::Validity::Valid;
            working.version = JavaVersion(QStringLiteral("17.0.2"));
            working.architecture = QStringLiteral("64");
            widget->checkFinished(working);
        } else if (JavaWizardWidget::JavaStatus(status) == JavaWizardWidget::JavaStatus::Probing) {
            // A java that takes its time to answer keeps the probe running while the page is asked.
            const QString slowJava = QDir(m_dir->path()).filePath(QStringLiteral("slow/bin/java"));
            QVERIFY(QDir().mkpath(QFileInfo(slowJava).path()));
            QFile script(slowJava);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nsleep 5\n");
            // Closing writes out the buffered text, and Linux refuses to run a script's file while
            // it is still open for writing.
            script.close();
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
            widget->javaPathTextBox->setText(slowJava);
            widget->checkJavaPath(slowJava);
        }
        // Confirms that the setup reached the intended state before the page is judged on it.
        QCOMPARE(widget->status(), JavaWizardWidget::JavaStatus(status));
        DialogAnswers answers;
        QCOMPARE(page.validatePage(), accepted);
        // No answer was queued, and none may be needed: even the refused "probing" row stays
        // silent.
        QVERIFY(answers.seen().isEmpty());
        QCOMPARE(m_services->get("JavaPath").toString(), pathStored ? widget->javaPathTextBox->text() : QString());
        // A refused page leaves the starting maximum of 4096 in place; an accepted one stores the
        // 2048 entered above.
        QCOMPARE(m_services->get("MaxMemAlloc").toInt(), accepted ? 2048 : 4096);
        QCOMPARE(m_services->get("AutomaticJavaDownload").toBool(), autodownload);
    }

    // The rows sit on the edges of the rule: two characters are too few, seventeen too many, and a
    // hyphen is refused where an underscore passes.
    void nicknames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("two letters") << "ab" << false;
        QTest::newRow("seventeen") << QString(17, QLatin1Char('a')) << false;
        QTest::newRow("hyphen") << "Steve-01" << false;
        QTest::newRow("good") << "Steve_01" << true;
    }
    void nicknames()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        // Return may reach the Microsoft sign-in; no person is there to answer it.
        DialogAnswers answers;
        SetupWizard wizard;
        auto* page = new LoginWizardPage(&wizard);
        wizard.addPage(page);
        // A second page keeps the login page from being the last, so a successful login has
        // somewhere to go.
        wizard.addPage(new ThemeWizardPage(&wizard));
        wizard.show();
        auto* edit = child<QLineEdit>(page, "offlineNameEdit");
        auto* button = child<QPushButton>(page, "offlinePushButton");
        // validate() takes its text and cursor position by reference and may change them, so it
        // works on a copy and the row's name stays intact.
        QString probe = name;
        int position = 0;
        QCOMPARE(edit->validator()->validate(probe, position) == QValidator::Acceptable, accepted);
        if (accepted) {
            QTest::keyClicks(edit, name);
            QVERIFY(button->isEnabled());
        } else {
            // Even set past the validator, the name is not submitted.
            edit->setText(name);
            QVERIFY(!edit->hasAcceptableInput());
        }
        // A good name is submitted by Return alone, and the count of one account below shows that
        // it was submitted once. A bad name is tried by Return and by the button.
        QTest::keyClick(edit, Qt::Key_Return);
        if (!accepted)
            button->click();
        if (accepted) {
            QCOMPARE(m_services->list->rowCount(), 1);
            QCOMPARE(m_services->list->defaultAccount(), m_services->list->at(0));
            QCOMPARE(m_services->get("LastOfflinePlayerName").toString(), name);
            // Not the last page: the wizard moves on.
            QVERIFY(wizard.currentPage() != page);
        } else {
            QCOMPARE(m_services->list->rowCount(), 0);
            QCOMPARE(wizard.currentPage(), page);
        }
    }

    void offlineAccountOnTheLastPageFinishes()
    {
        SetupWizard wizard;
        auto* page = new LoginWizardPage(&wizard);
        wizard.addPage(page);
        // The login page is the sole page here, so adding the account has to end the wizard with
        // Accepted, exactly once.
        QSignalSpy finished(&wizard, &QDialog::finished);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        UiShots::save(&wizard, QStringLiteral("SetupWizard-Login"));
        QTest::keyClicks(child<QLineEdit>(page, "offlineNameEdit"), QStringLiteral("Alex_2"));
        child<QPushButton>(page, "offlinePushButton")->click();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    }

    void closingStillFinishes()
    {
        SetupWizard wizard;
        wizard.addPage(new ThemeWizardPage(&wizard));
        QSignalSpy finished(&wizard, &QDialog::finished);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        // Closing the window must also emit finished, or code waiting for the wizard's end would
        // never hear of it. The result code is left open here.
        wizard.close();
        QCOMPARE(finished.size(), 1);
    }

    void languageSwitchRetranslates()
    {
        SetupWizard wizard;
        auto* page = new LanguageWizardPage({}, &wizard);
        wizard.addPage(page);
        wizard.addPage(new ThemeWizardPage(&wizard));
        wizard.show();
        QCOMPARE(wizard.windowTitle(), QStringLiteral("%1 Quick Setup").arg(BuildConfig.displayName));
        MarkingTranslator translator;
        QCoreApplication::installTranslator(&translator);
        // The language change reaches the window through the event loop, so the first comparison
        // polls until it arrives. The texts after it belong to the same update and are compared at
        // once.
        QTRY_COMPARE(wizard.buttonText(QWizard::NextButton), QStringLiteral("[&Next >]"));
        QCOMPARE(wizard.buttonText(QWizard::CustomButton1), QStringLiteral("[&Refresh]"));
        QCOMPARE(wizard.windowTitle(), QStringLiteral("[%1 Quick Setup]").arg(BuildConfig.displayName));
        QCOMPARE(page->title(), QStringLiteral("[Language]"));
        QCoreApplication::removeTranslator(&translator);
        QTRY_COMPARE(wizard.buttonText(QWizard::NextButton), QStringLiteral("&Next >"));
    }

    // The refresh button shows on the language page and hides on the theme page. Going forward and
    // back enters the language page a second time, and one click must still start one download,
    // not one for each visit.
    void refreshButtonRefreshesTheCurrentPageOnce()
    {
        // Declared before the wizard because the page's callback holds a reference to it.
        int downloads = 0;
        SetupWizard wizard;
        auto* page = new LanguageWizardPage([&downloads] { ++downloads; }, &wizard);
        wizard.addPage(page);
        wizard.addPage(new ThemeWizardPage(&wizard));
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        UiShots::save(&wizard, QStringLiteral("SetupWizard-Language"));
        QVERIFY(wizard.button(QWizard::CustomButton1)->isVisible());
        wizard.next();
        QVERIFY(!wizard.button(QWizard::CustomButton1)->isVisible());
        wizard.back();
        wizard.button(QWizard::CustomButton1)->click();
        QCOMPARE(downloads, 1);
        // Passing the language page stores the selected language.
        wizard.next();
        QCOMPARE(m_services->get("Language").toString(), QStringLiteral("en_US"));
    }
};

// The test class is declared in this source file, so the code generated for its Q_OBJECT is
// included below it.
QTEST_MAIN(SetupWizardTest)
#include "tst_SetupWizard.moc"
