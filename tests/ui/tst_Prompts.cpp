/*
 * Opens the application's prompt dialogs without a user, works their widgets by click and key, and
 * checks the dialog result and the values they hand back. Widgets are found by object name and
 * used at once, so renaming one in a dialog breaks these tests. init() builds a new list of two
 * offline accounts before each run and cleanup() drops it afterwards. The account dialogs get that
 * list directly, except in the launch interaction test, which supplies it through the application
 * services. Other tests leave the judgement of a dialog's opening size to SizeChecks, whose answer
 * is empty when there is nothing to report.
 */
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "AccountList.h"
#include "ApplicationServices.h"
#include "DialogAnswers.h"
#include "SizeChecks.h"
#include "UiLaunchInteraction.h"
#include "UiShots.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/ImportResourceDialog.h"
#include "dialogs/LanGamesDialog.h"
#include "dialogs/MSALoginDialog.h"
#include "dialogs/NetworkJobFailedDialog.h"
#include "dialogs/NewComponentDialog.h"
#include "dialogs/PasswordPromptDialog.h"
#include "dialogs/ProfileSelectDialog.h"
#include "dialogs/ProfileSetupDialog.h"
#include "dialogs/ReviewMessageBox.h"
#include "dialogs/ScrollMessageBox.h"
#include "mainwindow/ShortcutsDialog.h"
#include "updater/UpdateAvailableDialog.h"

class PromptsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Dialogs only borrow this list through a raw pointer. They are local to the tests, so they
    // are gone before cleanup() destroys it.
    std::unique_ptr<AccountList> m_accounts;

    // Needs a button box named "buttonBox" with a standard Ok button in the dialog, since neither
    // lookup is checked.
    QPushButton* okOf(QDialog& dialog)
    {
        return dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
    }

private Q_SLOTS:
    void init()
    {
        m_accounts = std::make_unique<AccountList>(nullptr);
        // The path lies in a temporary directory that is removed together with the test object,
        // apart from any real account file.
        m_accounts->setListFilePath(m_dir.filePath(QStringLiteral("accounts.json")), true);
        // The order matters: the tests expect Alex in row 0 and Steve in row 1.
        m_accounts->addAccount(MinecraftAccount::createOffline(QStringLiteral("Alex")));
        m_accounts->addAccount(MinecraftAccount::createOffline(QStringLiteral("Steve")));
        // With row 0 as the default, a test that expects row 1 proves that a choice was made.
        m_accounts->setDefaultAccount(m_accounts->at(0));
    }
    void cleanup() { m_accounts.reset(); }

    // The dialog opens with the default account as current row, and OK returns the one selected
    // there.
    void okTakesTheCurrentAccount()
    {
        ProfileSelectDialog dialog(QStringLiteral("Pick one"), ProfileSelectDialog::GlobalDefaultCheckbox, nullptr, m_accounts.get());
        auto* view = dialog.findChild<QListView*>(QStringLiteral("view"));
        QCOMPARE(view->currentIndex().row(), 0);
        // No check mark for the default account here.
        QVERIFY(!view->model()->index(0, 0).data(Qt::CheckStateRole).isValid());
        // The list itself does offer a check state, so the missing mark above is the dialog's
        // doing and not a lack of data.
        QVERIFY(m_accounts->index(0, 0).data(Qt::CheckStateRole).isValid());
        // isHidden() is used because the dialog is not shown yet: isVisible() would be false for
        // every child, whether or not it was hidden on purpose.
        QVERIFY(!dialog.findChild<QCheckBox*>(QStringLiteral("globalDefaultCheck"))->isHidden());
        UiShots::save(&dialog, QStringLiteral("ProfileSelectDialog"));
        view->selectionModel()->select(view->currentIndex(), QItemSelectionModel::ClearAndSelect);
        okOf(dialog)->click();
        QCOMPARE(dialog.selectedAccount(), m_accounts->at(0));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // An empty message hides the label, and without the flag the checkbox is hidden too.
    void okWithoutSelectionGivesNone()
    {
        ProfileSelectDialog dialog(QString(), ProfileSelectDialog::NoFlags, nullptr, m_accounts.get());
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("msgLabel"))->isHidden());
        QVERIFY(dialog.findChild<QCheckBox*>(QStringLiteral("globalDefaultCheck"))->isHidden());
        // clearSelection() leaves the current index where it was, so a null account here shows
        // that OK goes by the selection and not by the current row.
        dialog.findChild<QListView*>(QStringLiteral("view"))->clearSelection();
        okOf(dialog)->click();
        QCOMPARE(dialog.selectedAccount(), MinecraftAccountPtr());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void doubleClickChoosesThatAccount()
    {
        ProfileSelectDialog dialog(QString(), ProfileSelectDialog::NoFlags, nullptr, m_accounts.get());
        // Shown first because the row's rectangle is only settled once the view has been laid out.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* view = dialog.findChild<QListView*>(QStringLiteral("view"));
        const QModelIndex second = view->model()->index(1, 0);
        const QPoint centre = view->visualRect(second).center();
        // The events go to the viewport, as visualRect() gives viewport coordinates. The single
        // click comes first, as it would from a user, and moves the choice away from the default
        // in row 0.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(dialog.selectedAccount(), m_accounts->at(1));
    }

    void cancelRejects()
    {
        ProfileSelectDialog dialog(QString(), ProfileSelectDialog::NoFlags, nullptr, m_accounts.get());
        dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Null although a row was current when the dialog opened: only an accepted dialog hands
        // out an account.
        QCOMPARE(dialog.selectedAccount(), MinecraftAccountPtr());
    }

    // chooseAccount() is given no list, so the test registers a minimal set of services that leads
    // it to its own.
    void launchInteractionAsksThroughTheDialog()
    {
        // The interaction reads the application's account list; here the test's, answered by the test.
        struct Services : Tarvel::ApplicationServices {
            // Borrowed from m_accounts, not owned.
            AccountList* list;
            // The services other than accounts() return empty values, so the code under test can
            // depend on nothing but the account list.
            std::shared_ptr<SettingsObject> settings() const override { return {}; }
            QNetworkAccessManager* network() override { return nullptr; }
            std::shared_ptr<HttpMetaCache> metacache() override { return {}; }
            QString getUserAgent() const override { return {}; }
            QString getFlameAPIKey() const override { return {}; }
            int capabilities() const override { return 0; }
            Meta::Index* metadataIndex() override { return nullptr; }
            AccountList* accounts() const override { return list; }
        } services;
        services.list = m_accounts.get();
        Tarvel::setServices(&services);
        DialogAnswers answers;
        // Queued before the call, because chooseAccount() returns only once the dialog has been
        // answered. The answer picks the second account, which is not the default, and ticks the
        // checkbox, so both returned values differ from the initial ones.
        answers.queue([](QDialog* dialog) {
            auto* view = dialog->findChild<QListView*>(QStringLiteral("view"));
            // Setting the current index also selects the row, which OK requires.
            view->setCurrentIndex(view->model()->index(1, 0));
            dialog->findChild<QCheckBox*>(QStringLiteral("globalDefaultCheck"))->setChecked(true);
            dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
            return dialog->result();
        });
        UiLaunchInteraction interaction;
        const auto choice = interaction.chooseAccount(QStringLiteral("Which?"), nullptr);
        QCOMPARE(choice.account, m_accounts->at(1));
        QVERIFY(choice.useAsGlobalDefault);
        // The single queued answer has been used by now. Without one, the call must give no
        // account and must not ask for a new default.
        const auto none = interaction.chooseAccount(QStringLiteral("Which?"), nullptr);
        QCOMPARE(none.account, MinecraftAccountPtr());
        QVERIFY(!none.useAsGlobalDefault);
        Tarvel::setServices(nullptr);
    }

    // Each opens at the size its fields, lines, list or table ask for, not at that of a main window.
    void opensAtTheSizeOfItsContent_data()
    {
        // Names the branch that builds the dialog in the test below, so each value here needs its
        // counterpart there.
        QTest::addColumn<QString>("kind");
        QTest::newRow("new password") << "password new";
        QTest::newRow("password to restore") << "password";
        QTest::newRow("choose an account") << "profiles";
        QTest::newRow("network retry") << "network";
        QTest::newRow("new component") << "component";
        QTest::newRow("scrolling message") << "scroll";
        QTest::newRow("review") << "review";
        QTest::newRow("update available") << "update";
        QTest::newRow("about") << "about";
        QTest::newRow("Microsoft sign-in") << "microsoft";
        QTest::newRow("Minecraft name") << "name";
        QTest::newRow("keyboard shortcuts") << "shortcuts";
    }
    // Builds the dialog for the row's kind with enough sample content to fill it, shows it and has
    // its size checked. The pointer to QDialog owns whichever type was made.
    void opensAtTheSizeOfItsContent()
    {
        QFETCH(QString, kind);
        std::unique_ptr<QDialog> dialog;
        if (kind == QLatin1String("password new")) {
            dialog = std::make_unique<PasswordPromptDialog>(QStringLiteral("Choose a password for the backup"), true);
        } else if (kind == QLatin1String("password")) {
            dialog = std::make_unique<PasswordPromptDialog>(QStringLiteral("Enter the backup's password"), false);
        } else if (kind == QLatin1String("profiles")) {
            dialog = std::make_unique<ProfileSelectDialog>(QStringLiteral("Which account?"), ProfileSelectDialog::GlobalDefaultCheckbox,
                                                           nullptr, m_accounts.get());
        } else if (kind == QLatin1String("network")) {
            // Kept under its own type until the requests are added, as QDialog has no such
            // function, and then moved into the common pointer.
            auto network = std::make_unique<NetworkJobFailedDialog>(QStringLiteral("Mod download"), 3, 4, 2);
            // The unique_ptr owns the dialog. If closing deleted it too, it would be destroyed
            // twice.
            network->setAttribute(Qt::WA_DeleteOnClose, false);
            network->addFailedRequest(QUrl(QStringLiteral("https://cdn.example.org/mods/a.jar")), QStringLiteral("timeout"));
            network->addFailedRequest(QUrl(QStringLiteral("https://cdn.example.org/mods/b.jar")), QStringLiteral("refused"));
            dialog = std::move(network);
        } else if (kind == QLatin1String("component")) {
            dialog = std::make_unique<NewComponentDialog>(QStringLiteral("My patch"), QStringLiteral("org.example.patch"));
        } else if (kind == QLatin1String("scroll")) {
            dialog = std::make_unique<ScrollMessageBox>(nullptr, QStringLiteral("Failed to download"),
                                                        QStringLiteral("These could not be fetched:"),
                                                        QStringLiteral("<ul><li>jei.jar</li><li>sodium.jar</li></ul>"));
        } else if (kind == QLatin1String("review")) {
            auto review = std::make_unique<ReviewMessageBox>(nullptr, QStringLiteral("Confirm mods to download"), QString());
            // Two entries give the list real rows to be measured by.
            review->appendResource(
                {QStringLiteral("JEI"), QStringLiteral("jei.jar"), QStringLiteral("Modrinth"), {}, QStringLiteral("release"), true});
            review->appendResource(
                {QStringLiteral("Sodium"), QStringLiteral("sodium.jar"), QStringLiteral("Modrinth"), {}, QStringLiteral("release"), true});
            dialog = std::move(review);
        } else if (kind == QLatin1String("update")) {
            dialog = std::make_unique<UpdateAvailableDialog>(QStringLiteral("1.0"), QStringLiteral("2.0"),
                                                             QStringLiteral("Faster start.\n\nFewer crashes."));
        } else if (kind == QLatin1String("about")) {
            dialog = std::make_unique<AboutDialog>();
        } else if (kind == QLatin1String("microsoft")) {
            dialog = std::make_unique<MSALoginDialog>();
        } else if (kind == QLatin1String("name")) {
            // An offline account is enough to open this dialog, so no sign-in takes place.
            dialog = std::make_unique<ProfileSetupDialog>(MinecraftAccount::createOffline(QStringLiteral("Alex")));
        } else {
            // The last branch takes every kind not named above. A new row without a branch of its
            // own would silently test this dialog again.
            dialog = std::make_unique<ShortcutsDialog>(
                QList<ShortcutsDialog::Section>{{QStringLiteral("File"), {{QStringLiteral("Quit"), QStringLiteral("Ctrl+Q")}}}});
        }
        dialog->show();
        // Layout and final size are settled when the window appears, so measuring waits for that.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // The text describes what is wrong and doubles as the failure message; an empty one means
        // the size fits.
        const QString fault = SizeChecks::contentFault(dialog.get());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The user's instances to import into are a list that grows: it opens with room for many of
    // them, inside the screen.
    void instanceChoiceOpensRoomy()
    {
        // filePath() only builds a name. No test here creates the archive, so the dialog has to
        // open without it.
        ImportResourceDialog dialog(m_dir.filePath(QStringLiteral("pack.zip")), ModPlatform::ResourceType::ResourcePack);
        const QString fault = SizeChecks::roomyFault(&dialog);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The games found on the network are a list of what others announce, with names of any length.
    void lanGamesOpenRoomy()
    {
        // Needs no prepared games: the room is expected from the start, whatever the list holds.
        LanGamesDialog dialog;
        const QString fault = SizeChecks::roomyFault(&dialog);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A new password needs at least 12 characters and an equal confirmation, so 11 matching ones
    // are refused and 12 accepted. When restoring, any password that is not empty will do.
    void passwordRules_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("11 matching") << true << "abcdefghijk"
                                     << "abcdefghijk" << false;
        QTest::newRow("12 matching") << true << "abcdefghijkl"
                                     << "abcdefghijkl" << true;
        // Both are long enough and differ only in the last letter, so the comparison alone
        // decides.
        QTest::newRow("12 mismatch") << true << "abcdefghijkl"
                                     << "abcdefghijkm" << false;
        QTest::newRow("restore, one character") << false << "a"
                                                << "" << true;
        QTest::newRow("restore, empty") << false << ""
                                        << "" << false;
    }
    void passwordRules()
    {
        QFETCH(bool, confirm);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(bool, allowed);
        PasswordPromptDialog dialog(QStringLiteral("Enter the password"), confirm);
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
        auto* confirmEdit = dialog.findChild<QLineEdit*>(QStringLiteral("confirmEdit"));
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        // The confirmation field and the hint exist in both modes and are merely hidden when
        // restoring, so the lookups find them either way.
        QCOMPARE(confirmEdit->isHidden(), !confirm);
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("hintLabel"))->isHidden(), !confirm);
        // Nothing has been typed yet, and an empty password is refused in both modes.
        QVERIFY(!okOf(dialog)->isEnabled());
        // Typing and clearing makes the dialog apply its rule again. Without this, the row with an
        // empty password would only check the button's initial state.
        QTest::keyClicks(edit, QStringLiteral("x"));
        edit->clear();
        QTest::keyClicks(edit, password);
        if (confirm)
            QTest::keyClicks(confirmEdit, confirmation);
        QCOMPARE(okOf(dialog)->isEnabled(), allowed);
        // A disabled button ignores click(), so accepting is tried only where it is allowed.
        if (allowed) {
            // Only the "12 matching" row gets here with confirmation on, so the picture is saved
            // once.
            if (confirm)
                UiShots::save(&dialog, QStringLiteral("PasswordPromptDialog"));
            okOf(dialog)->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            // The password has to come back exactly as typed, although the field shows it masked.
            QCOMPARE(dialog.password(), password);
        }
    }
};

QTEST_MAIN(PromptsTest)
#include "tst_Prompts.moc"
