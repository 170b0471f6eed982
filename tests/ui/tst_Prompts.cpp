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
#include "UiLaunchInteraction.h"
#include "UiShots.h"
#include "dialogs/NetworkJobFailedDialog.h"
#include "dialogs/NewComponentDialog.h"
#include "dialogs/PasswordPromptDialog.h"
#include "dialogs/ProfileSelectDialog.h"

class PromptsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<AccountList> m_accounts;

    QPushButton* okOf(QDialog& dialog)
    {
        return dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
    }

private Q_SLOTS:
    void init()
    {
        m_accounts = std::make_unique<AccountList>(nullptr);
        m_accounts->setListFilePath(m_dir.filePath(QStringLiteral("accounts.json")), true);
        m_accounts->addAccount(MinecraftAccount::createOffline(QStringLiteral("Alex")));
        m_accounts->addAccount(MinecraftAccount::createOffline(QStringLiteral("Steve")));
        m_accounts->setDefaultAccount(m_accounts->at(0));
    }
    void cleanup() { m_accounts.reset(); }

    void okTakesTheCurrentAccount()
    {
        ProfileSelectDialog dialog(QStringLiteral("Pick one"), ProfileSelectDialog::GlobalDefaultCheckbox, nullptr, m_accounts.get());
        auto* view = dialog.findChild<QListView*>(QStringLiteral("view"));
        QCOMPARE(view->currentIndex().row(), 0);
        // No check mark for the default account here.
        QVERIFY(!view->model()->index(0, 0).data(Qt::CheckStateRole).isValid());
        QVERIFY(m_accounts->index(0, 0).data(Qt::CheckStateRole).isValid());
        QVERIFY(!dialog.findChild<QCheckBox*>(QStringLiteral("globalDefaultCheck"))->isHidden());
        UiShots::save(&dialog, QStringLiteral("ProfileSelectDialog"));
        view->selectionModel()->select(view->currentIndex(), QItemSelectionModel::ClearAndSelect);
        okOf(dialog)->click();
        QCOMPARE(dialog.selectedAccount(), m_accounts->at(0));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void okWithoutSelectionGivesNone()
    {
        ProfileSelectDialog dialog(QString(), ProfileSelectDialog::NoFlags, nullptr, m_accounts.get());
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("msgLabel"))->isHidden());
        QVERIFY(dialog.findChild<QCheckBox*>(QStringLiteral("globalDefaultCheck"))->isHidden());
        dialog.findChild<QListView*>(QStringLiteral("view"))->clearSelection();
        okOf(dialog)->click();
        QCOMPARE(dialog.selectedAccount(), MinecraftAccountPtr());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void doubleClickChoosesThatAccount()
    {
        ProfileSelectDialog dialog(QString(), ProfileSelectDialog::NoFlags, nullptr, m_accounts.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* view = dialog.findChild<QListView*>(QStringLiteral("view"));
        const QModelIndex second = view->model()->index(1, 0);
        const QPoint centre = view->visualRect(second).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(dialog.selectedAccount(), m_accounts->at(1));
    }

    void cancelRejects()
    {
        ProfileSelectDialog dialog(QString(), ProfileSelectDialog::NoFlags, nullptr, m_accounts.get());
        dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.selectedAccount(), MinecraftAccountPtr());
    }

    void launchInteractionAsksThroughTheDialog()
    {
        // The interaction reads the application's account list; here the test's, answered by the test.
        struct Services : Tarvel::ApplicationServices {
            AccountList* list;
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
        answers.queue([](QDialog* dialog) {
            auto* view = dialog->findChild<QListView*>(QStringLiteral("view"));
            view->setCurrentIndex(view->model()->index(1, 0));
            dialog->findChild<QCheckBox*>(QStringLiteral("globalDefaultCheck"))->setChecked(true);
            dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
            return dialog->result();
        });
        UiLaunchInteraction interaction;
        const auto choice = interaction.chooseAccount(QStringLiteral("Which?"), nullptr);
        QCOMPARE(choice.account, m_accounts->at(1));
        QVERIFY(choice.useAsGlobalDefault);
        const auto none = interaction.chooseAccount(QStringLiteral("Which?"), nullptr);
        QCOMPARE(none.account, MinecraftAccountPtr());
        QVERIFY(!none.useAsGlobalDefault);
        Tarvel::setServices(nullptr);
    }

    // Each opens at the size its fields, lines and list ask for, not at that of a main window.
    void opensAtTheSizeOfItsContent_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("new password") << "password new";
        QTest::newRow("password to restore") << "password";
        QTest::newRow("choose an account") << "profiles";
        QTest::newRow("network retry") << "network";
        QTest::newRow("new component") << "component";
    }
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
            auto network = std::make_unique<NetworkJobFailedDialog>(QStringLiteral("Mod download"), 3, 4, 2);
            network->setAttribute(Qt::WA_DeleteOnClose, false);
            network->addFailedRequest(QUrl(QStringLiteral("https://cdn.example.org/mods/a.jar")), QStringLiteral("timeout"));
            network->addFailedRequest(QUrl(QStringLiteral("https://cdn.example.org/mods/b.jar")), QStringLiteral("refused"));
            dialog = std::move(network);
        } else {
            dialog = std::make_unique<NewComponentDialog>(QStringLiteral("My patch"), QStringLiteral("org.example.patch"));
        }
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QSize needed = dialog->sizeHint().expandedTo(dialog->minimumSizeHint());
        // A wrapped line takes the height it needs at the width given, and a window that can grow
        // opens at least 200 by 100, as Qt gives any window its own size.
        if (dialog->layout()->hasHeightForWidth())
            needed.setHeight(std::max(needed.height(), dialog->layout()->totalHeightForWidth(dialog->width())));
        if (dialog->layout()->expandingDirections() & Qt::Horizontal)
            needed.setWidth(std::max(needed.width(), 200));
        if (dialog->layout()->expandingDirections() & Qt::Vertical)
            needed.setHeight(std::max(needed.height(), 100));
        QVERIFY2(dialog->width() <= needed.width() && dialog->height() <= needed.height(),
                 qPrintable(QStringLiteral("%1x%2 for content of %3x%4")
                                .arg(dialog->width())
                                .arg(dialog->height())
                                .arg(needed.width())
                                .arg(needed.height())));
        QVERIFY(dialog->width() >= dialog->minimumSizeHint().width() && dialog->height() >= dialog->minimumSizeHint().height());
    }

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
        QCOMPARE(confirmEdit->isHidden(), !confirm);
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("hintLabel"))->isHidden(), !confirm);
        QVERIFY(!okOf(dialog)->isEnabled());
        QTest::keyClicks(edit, QStringLiteral("x"));
        edit->clear();
        QTest::keyClicks(edit, password);
        if (confirm)
            QTest::keyClicks(confirmEdit, confirmation);
        QCOMPARE(okOf(dialog)->isEnabled(), allowed);
        if (allowed) {
            if (confirm)
                UiShots::save(&dialog, QStringLiteral("PasswordPromptDialog"));
            okOf(dialog)->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(dialog.password(), password);
        }
    }
};

QTEST_MAIN(PromptsTest)
#include "tst_Prompts.moc"
