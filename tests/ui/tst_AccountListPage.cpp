#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "../accounts/AccountsTestServices.h"
#include "AccountList.h"
#include "DialogAnswers.h"
#include "FakeIdentityServer.h"
#include "TestImage.h"
#include "UiShots.h"
#include "pages/global/AccountListPage.h"
#include "versionselect/VersionListView.h"
#include "widgets/WideBar.h"

namespace {

QAction* action(AccountListPage& page, const char* name)
{
    return page.findChild<QAction*>(QString::fromLatin1(name));
}

// Types a name into the offline-name dialog and accepts it.
DialogAnswers::Answer offlineName(const QString& name)
{
    return [name](QDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("usernameTextBox"))->setText(name);
        dialog->accept();
        return dialog->result();
    };
}

DialogAnswers::Answer inputText(const QString& text)
{
    return [text](QDialog* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        if (!input)
            return int(QDialog::Rejected);
        input->setTextValue(text);
        return int(QDialog::Accepted);
    };
}

// Clicks the message box button with that text.
DialogAnswers::Answer clickButton(const QString& text)
{
    return [text](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (!box)
            return int(QDialog::Rejected);
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == text) {
                button->click();
                return box->result();
            }
        }
        return int(QDialog::Rejected);
    };
}

// A Microsoft account as the accounts file keeps one, with all its tokens.
QJsonObject microsoftEntry(const QString& profileId, const QString& name)
{
    const QJsonObject token{{QStringLiteral("token"), QStringLiteral("secret-%1").arg(name)},
                            {QStringLiteral("refresh_token"), QStringLiteral("refresh-%1").arg(name)}};
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("MSA")},
                       {QStringLiteral("msa-client-id"), QStringLiteral("client-4711")},
                       {QStringLiteral("msa"), token},
                       {QStringLiteral("utoken"), token},
                       {QStringLiteral("xrp-mc"), token},
                       {QStringLiteral("ygg"), token},
                       {QStringLiteral("profile"), QJsonObject{{QStringLiteral("id"), profileId}, {QStringLiteral("name"), name}}}};
}

// Whether only the owner may read and write the file.
bool ownerOnly(const QString& path)
{
    const QFileDevice::Permissions mask = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return (QFile::permissions(path) & mask) == (QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QJsonObject readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

}  // namespace

class AccountListPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeIdentityServer> m_server;
    std::unique_ptr<AccountsTestServices> m_services;

    AccountList* accounts() const { return m_services->accounts(); }
    void select(AccountListPage& page, int row) { page.listView()->setCurrentIndex(accounts()->index(row, 0)); }
    MinecraftAccountPtr addMicrosoft(const QString& profileId, const QString& name)
    {
        MinecraftAccountPtr account = MinecraftAccount::loadFromJsonV3(microsoftEntry(profileId, name));
        accounts()->addAccount(account);
        return account;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_server = std::make_unique<FakeIdentityServer>();
        QVERIFY(m_server->start());
        m_services = std::make_unique<AccountsTestServices>();
        m_services->accountListEnabled = true;
        m_services->pointAt(*m_server);
    }
    void cleanup()
    {
        m_services.reset();
        m_server.reset();
        m_dir.reset();
    }

    void firstAddedAccountBecomesDefault_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("offline") << "offline";
        QTest::newRow("custom server") << "authlib";
    }
    void firstAddedAccountBecomesDefault()
    {
        QFETCH(QString, kind);
        AccountListPage page;
        DialogAnswers answers;
        auto addOne = [&](const QString& name) {
            if (kind == QLatin1String("offline")) {
                answers.queue(offlineName(name));
                action(page, "actionAddOffline")->trigger();
                return;
            }
            m_server->profileName = name;
            m_server->profileId = QStringLiteral("0000000000000000000000000000000") + name.at(0).toLower();
            answers.queue([this, name](QDialog* dialog) {
                dialog->findChild<QLineEdit*>(QStringLiteral("apiRootEdit"))->setText(m_server->authlibGivenRoot());
                dialog->findChild<QLineEdit*>(QStringLiteral("usernameEdit"))->setText(m_server->authlibUser);
                dialog->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(m_server->authlibPassword);
                dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
                if (!QTest::qWaitFor([dialog] { return dialog->result() == QDialog::Accepted; }, 10000))
                    return int(QDialog::Rejected);
                return dialog->result();
            });
            action(page, "actionAddAuthlib")->trigger();
        };
        addOne(QStringLiteral("Alice"));
        QCOMPARE(accounts()->rowCount(), 1);
        QCOMPARE(accounts()->defaultAccount(), accounts()->at(0));
        QVERIFY(!action(page, "actionNoDefault")->isChecked());
        addOne(QStringLiteral("Bobby"));
        QCOMPARE(accounts()->rowCount(), 2);
        QCOMPARE(accounts()->defaultAccount(), accounts()->at(0));
        QCOMPARE(accounts()->at(1)->profileName(), QStringLiteral("Bobby"));
        if (kind == QLatin1String("authlib"))
            QCOMPARE(answers.seen().first().title, QStringLiteral("Add an Authlib (custom auth server) account"));
        page.resize(800, 400);
        UiShots::save(&page, QStringLiteral("AccountListPage"));
    }

    void addMicrosoftSignsInByDeviceCode()
    {
        m_server->pendingPolls = 0;
        AccountListPage page;
        // A dialog still open long after the sign-in should have ended fails the test instead of hanging it.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        guard.start(30000);
        action(page, "actionAddMicrosoft")->trigger();
        QCOMPARE(accounts()->rowCount(), 1);
        QCOMPARE(accounts()->at(0)->profileName(), m_server->profileName);
        QCOMPARE(accounts()->defaultAccount(), accounts()->at(0));
    }

    void busyAccountLocksItsActions()
    {
        const MinecraftAccountPtr account = addMicrosoft(m_server->profileId, m_server->profileName);
        m_server->acceptRefreshToken(QStringLiteral("refresh-%1").arg(m_server->profileName));
        AccountListPage page;
        select(page, 0);
        QVERIFY(action(page, "actionRemove")->isEnabled());
        QVERIFY(action(page, "actionRefresh")->isEnabled());

        action(page, "actionRefresh")->trigger();
        QVERIFY(account->isActive());
        for (const char* name : {"actionRemove", "actionSetDefault", "actionRefresh", "actionManageSkins", "actionSkinServerUrl"})
            QVERIFY2(!action(page, name)->isEnabled(), name);
        QVERIFY(action(page, "actionEditAlias")->isEnabled());

        QTRY_VERIFY_WITH_TIMEOUT(!account->isActive(), 10000);
        QVERIFY(action(page, "actionRemove")->isEnabled());
        QVERIFY(action(page, "actionRefresh")->isEnabled());
    }

    void actionStatesFollowTheSelection()
    {
        accounts()->addAccount(MinecraftAccount::createOffline(QStringLiteral("First")));
        addMicrosoft(QStringLiteral("0000000000000000000000000000000b"), QStringLiteral("Second"));
        AccountListPage page;
        QVERIFY(!action(page, "actionEditAlias")->isEnabled());
        QVERIFY(!action(page, "actionMoveUp")->isEnabled());
        QVERIFY(action(page, "actionExportAccounts")->isEnabled());
        QVERIFY(action(page, "actionImportAccounts")->isEnabled());
        // No default yet: "No Default" is checked and cannot be pressed.
        QVERIFY(!action(page, "actionNoDefault")->isEnabled());
        QVERIFY(action(page, "actionNoDefault")->isChecked());

        select(page, 0);
        QVERIFY(!action(page, "actionRefresh")->isEnabled());  // offline
        QVERIFY(!action(page, "actionMoveUp")->isEnabled());
        QVERIFY(action(page, "actionMoveDown")->isEnabled());
        action(page, "actionMoveDown")->trigger();
        QCOMPARE(accounts()->at(1)->profileName(), QStringLiteral("First"));

        select(page, 0);
        QVERIFY(action(page, "actionRefresh")->isEnabled());
        QVERIFY(!action(page, "actionMoveUp")->isEnabled());

        // Activating a row makes it the default.
        Q_EMIT page.listView()->activated(accounts()->index(1, 0));
        QCOMPARE(accounts()->defaultAccount()->profileName(), QStringLiteral("First"));
        QVERIFY(action(page, "actionNoDefault")->isEnabled());
        QVERIFY(!action(page, "actionNoDefault")->isChecked());
        action(page, "actionNoDefault")->trigger();
        QVERIFY(!accounts()->defaultAccount());
        QVERIFY(action(page, "actionNoDefault")->isChecked());
    }

    void removeAsksFirst()
    {
        accounts()->addAccount(MinecraftAccount::createOffline(QStringLiteral("Gone")));
        AccountListPage page;
        select(page, 0);
        DialogAnswers answers;
        answers.queueButton(QMessageBox::No);
        action(page, "actionRemove")->trigger();
        QCOMPARE(accounts()->rowCount(), 1);
        answers.queueButton(QMessageBox::Yes);
        action(page, "actionRemove")->trigger();
        QCOMPARE(accounts()->rowCount(), 0);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Remove account?"));
        QVERIFY(!action(page, "actionExportAccounts")->isEnabled());
    }

    // The list changes while the question is open: the account removed is the one asked about.
    void removeTakesTheAccountAskedAbout()
    {
        accounts()->addAccount(MinecraftAccount::createOffline(QStringLiteral("Asked")));
        accounts()->addAccount(MinecraftAccount::createOffline(QStringLiteral("Kept")));
        AccountListPage page;
        select(page, 0);
        DialogAnswers answers;
        answers.queue([this](QDialog* dialog) {
            accounts()->moveAccount(0, 1);
            return DialogAnswers::answerButton(QMessageBox::Yes)(dialog);
        });
        action(page, "actionRemove")->trigger();
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(accounts()->rowCount(), 1);
        QCOMPARE(accounts()->at(0)->profileName(), QStringLiteral("Kept"));
    }

    // The list's menu acts on the selected account when an entry is chosen: once another account
    // is current, it is closed and takes no choice.
    void menuTakesNoChoiceOnceAnotherAccountIsCurrent()
    {
        accounts()->addAccount(MinecraftAccount::createOffline(QStringLiteral("First")));
        accounts()->addAccount(MinecraftAccount::createOffline(QStringLiteral("Second")));
        AccountListPage page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        select(page, 0);
        bool opened = false;
        bool closed = false;
        bool refused = false;
        QTimer::singleShot(0, &page, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            opened = true;
            select(page, 1);
            closed = !menu->isVisible();
            refused = !menu->isEnabled();
            menu->close();
        });
        Q_EMIT page.listView()->customContextMenuRequested(page.listView()->visualRect(accounts()->index(0, 0)).center());
        QTRY_VERIFY(opened);
        QVERIFY(closed);
        QVERIFY(refused);
    }

    void aliasIsTrimmed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("alias");
        QTest::newRow("spaces clear it") << "   "
                                         << "";
        QTest::newRow("trimmed") << "  Steve the Great "
                                 << "Steve the Great";
    }
    void aliasIsTrimmed()
    {
        QFETCH(QString, typed);
        QFETCH(QString, alias);
        const MinecraftAccountPtr account = MinecraftAccount::createOffline(QStringLiteral("Steve"));
        account->setAlias(QStringLiteral("Old"));
        accounts()->addAccount(account);
        AccountListPage page;
        select(page, 0);
        DialogAnswers answers;
        answers.queue(inputText(typed));
        action(page, "actionEditAlias")->trigger();
        QCOMPARE(account->alias(), alias);
        QCOMPARE(accounts()->index(0, 0).data().toString(), alias.isEmpty() ? QStringLiteral("Steve") : alias);
    }

    void skinServerRunsOneCheckAtATime()
    {
        m_server->cslSkinPng = TestImage::png(64, 64, Qt::red);
        const MinecraftAccountPtr account = MinecraftAccount::createOffline(m_server->profileName);
        accounts()->addAccount(account);
        AccountListPage page;
        select(page, 0);
        DialogAnswers answers;
        answers.queue(inputText(QStringLiteral("  %1  ").arg(m_server->skinServerRoot())));
        action(page, "actionSkinServerUrl")->trigger();
        QCOMPARE(account->skinServerUrl(), m_server->skinServerRoot());
        QVERIFY(page.skinServerCheckRunning());

        // A second address while the check runs is stored, but asks the server nothing.
        answers.queue(inputText(m_server->skinServerRoot() + QStringLiteral("/")));
        action(page, "actionSkinServerUrl")->trigger();
        QCOMPARE(account->skinServerUrl(), m_server->skinServerRoot() + QStringLiteral("/"));

        QTRY_VERIFY_WITH_TIMEOUT(!page.skinServerCheckRunning(), 10000);
        QTRY_COMPARE(answers.seen().size(), 3);
        QCOMPARE(answers.seen().last().text, QStringLiteral("Fetched the skin from the custom skin server."));
        QCOMPARE(m_server->http().hits(QStringLiteral("/csl/%1.json").arg(m_server->profileName)), 1);
        QVERIFY(!account->profile().skin.data.isEmpty());
    }

    void skinServerRefusesPlainHttpElsewhere()
    {
        const MinecraftAccountPtr account = MinecraftAccount::createOffline(QStringLiteral("Steve"));
        accounts()->addAccount(account);
        AccountListPage page;
        select(page, 0);
        DialogAnswers answers;
        answers.queue(inputText(QStringLiteral("http://skins.example.org/csl")));
        action(page, "actionSkinServerUrl")->trigger();
        QVERIFY(account->skinServerUrl().isEmpty());
        QVERIFY(!page.skinServerCheckRunning());
        QTRY_COMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen().last().title, QStringLiteral("Skin server"));
    }

    // The welcome text of the empty list names only buttons the user can press in this build.
    void welcomeTextNamesButtonsThatWork_data()
    {
        QTest::addColumn<bool>("clientId");
        QTest::newRow("with a Microsoft client id") << true;
        QTest::newRow("without a Microsoft client id") << false;
    }
    void welcomeTextNamesButtonsThatWork()
    {
        QFETCH(bool, clientId);
        if (!clientId)
            m_services->msaClientId.clear();
        AccountListPage page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto* view = page.findChild<VersionListView*>(QStringLiteral("listView"));
        const QString welcome = view->emptyString();
        QCOMPARE(view->accessibleDescription(), welcome);
        QVERIFY(welcome.startsWith(QStringLiteral("Welcome!")));
        QStringList shownButtons;
        for (QToolButton* button : page.toolBar()->findChildren<QToolButton*>()) {
            if (button->isVisible() && button->isEnabled())
                shownButtons.append(button->text().remove(QLatin1Char('&')).remove(QStringLiteral("…")));
        }
        const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
        int named = 0;
        for (auto match = quoted.globalMatch(welcome); match.hasNext(); ++named) {
            const QString name = match.next().captured(1);
            QVERIFY2(shownButtons.contains(name), qPrintable(name + QStringLiteral(" is not among ") + shownButtons.join(", ")));
        }
        QVERIFY(named > 0);
        QCOMPARE(welcome.contains(QStringLiteral("Add Microsoft")), clientId);
        UiShots::save(&page, clientId ? QStringLiteral("AccountListPage-welcome") : QStringLiteral("AccountListPage-welcome-no-microsoft"));
    }

    void noClientIdHidesMicrosoft()
    {
        {
            AccountListPage page;
            QVERIFY(action(page, "actionAddMicrosoft")->isVisible());
        }
        m_services->msaClientId.clear();
        AccountListPage page;
        QAction* microsoft = action(page, "actionAddMicrosoft");
        QVERIFY(!microsoft->isVisible());
        QCOMPARE(microsoft->toolTip(), QStringLiteral("No Microsoft Authentication client ID was set."));
        std::unique_ptr<QMenu> menu(page.toolBar()->createContextMenu(&page));
        for (QAction* entry : menu->actions())
            QVERIFY(!entry->isVisible() || entry->text() != microsoft->text());
        // Nor is its button drawn on the shown page.
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        for (QToolButton* button : page.toolBar()->findChildren<QToolButton*>())
            QVERIFY2(!button->isVisible() || button->text() != microsoft->text(), "Add Microsoft is shown");
    }

    // Export and import.

    void exportLeavesTokensOut_data()
    {
        QTest::addColumn<QString>("chosenName");
        QTest::addColumn<QString>("writtenName");
        QTest::newRow("no extension") << "mine"
                                      << "mine.json";
        QTest::newRow("capital extension") << "MINE.JSON"
                                           << "MINE.JSON";
    }
    void exportLeavesTokensOut()
    {
        QFETCH(QString, chosenName);
        QFETCH(QString, writtenName);
        addMicrosoft(QStringLiteral("0000000000000000000000000000000a"), QStringLiteral("Alex"));
        accounts()->addAccount(MinecraftAccount::createOffline(QStringLiteral("Steve")));
        const QJsonObject offlineState = accounts()->at(1)->accountData()->saveState();
        AccountListPage page;
        DialogAnswers answers;
        answers.queue(clickButton(QStringLiteral("Export without tokens (recommended)")));
        answers.queueFiles({m_dir->filePath(chosenName)});
        action(page, "actionExportAccounts")->trigger();

        const QString written = m_dir->filePath(writtenName);
        QVERIFY(QFile::exists(written));
        QVERIFY(ownerOnly(written));
        const QJsonObject document = readJson(written);
        QCOMPARE(document.value(QStringLiteral("formatVersion")).toInt(), 3);
        const QJsonArray list = document.value(QStringLiteral("accounts")).toArray();
        QCOMPARE(list.size(), 2);
        const QJsonObject microsoft = list.at(0).toObject();
        for (const char* key : {"msa", "utoken", "xrp-mc", "ygg", "msa-client-id"})
            QVERIFY2(!microsoft.contains(QLatin1String(key)), key);
        QCOMPARE(microsoft.value(QStringLiteral("type")).toString(), QStringLiteral("MSA"));
        QCOMPARE(microsoft.value(QStringLiteral("profile")).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Alex"));
        QCOMPARE(list.at(1).toObject(), offlineState);
        QVERIFY(!QFile(written).readAll().contains("secret-"));
        QTRY_COMPARE(answers.seen().size(), 3);
        QCOMPARE(answers.seen().last().text, QStringLiteral("2 account(s) exported."));
    }

    void exportWithTokensAsksTwice_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    void exportWithTokensAsksTwice()
    {
        QFETCH(bool, confirm);
        addMicrosoft(QStringLiteral("0000000000000000000000000000000a"), QStringLiteral("Alex"));
        AccountListPage page;
        DialogAnswers answers;
        answers.queue(clickButton(QStringLiteral("Include tokens…")));
        answers.queueButton(confirm ? QMessageBox::Yes : QMessageBox::No);
        const QString path = m_dir->filePath(QStringLiteral("live.json"));
        answers.queueFiles({path});
        action(page, "actionExportAccounts")->trigger();
        QCOMPARE(answers.seen().at(1).title, QStringLiteral("Include sensitive tokens?"));
        QCOMPARE(QFile::exists(path), confirm);
        if (confirm) {
            const QJsonObject microsoft = readJson(path).value(QStringLiteral("accounts")).toArray().at(0).toObject();
            QCOMPARE(microsoft, accounts()->at(0)->accountData()->saveState());
            QVERIFY(ownerOnly(path));
        }
    }

    void secondImportOnlyUpdates_data()
    {
        QTest::addColumn<bool>("withTokens");
        QTest::addColumn<QString>("firstSummary");
        QTest::addColumn<QString>("secondSummary");
        QTest::newRow("with tokens") << true << "1 new account(s) imported.\n1 existing account(s) updated."
                                     << "0 new account(s) imported.\n2 existing account(s) updated.";
        const QString kept = QStringLiteral("1 already-signed-in account(s) kept as-is (the file had no tokens for them).");
        QTest::newRow("without tokens") << false << "1 new account(s) imported.\n" + kept
                                        << "0 new account(s) imported.\n1 existing account(s) updated.\n" + kept;
    }
    void secondImportOnlyUpdates()
    {
        QFETCH(bool, withTokens);
        QFETCH(QString, firstSummary);
        QFETCH(QString, secondSummary);
        // Alex is signed in here already.
        const QJsonObject signedIn = microsoftEntry(QStringLiteral("0000000000000000000000000000000a"), QStringLiteral("Alex"));
        addMicrosoft(QStringLiteral("0000000000000000000000000000000a"), QStringLiteral("Alex"));
        accounts()->setDefaultAccount(accounts()->at(0));
        QJsonObject microsoft = signedIn;
        microsoft.insert(QStringLiteral("ygg"), QJsonObject{{QStringLiteral("token"), QStringLiteral("imported-token")}});
        if (!withTokens) {
            for (const char* key : {"msa", "utoken", "xrp-mc", "ygg", "msa-client-id"})
                microsoft.remove(QLatin1String(key));
        }
        const QJsonObject offline = MinecraftAccount::createOffline(QStringLiteral("Steve"))->accountData()->saveState();
        const QJsonArray entries{microsoft, offline, QStringLiteral("not an account"),
                                 QJsonObject{{QStringLiteral("type"), QStringLiteral("Martian")}}};
        const QString path = m_dir->filePath(QStringLiteral("accounts.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("formatVersion"), 3}, {QStringLiteral("accounts"), entries}}).toJson());
        file.close();

        AccountListPage page;
        DialogAnswers answers;
        answers.queueFiles({path});
        action(page, "actionImportAccounts")->trigger();
        QTRY_COMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen().last().text, firstSummary + QStringLiteral("\n2 entry(ies) could not be read."));
        QCOMPARE(accounts()->rowCount(), 2);
        QCOMPARE(accounts()->at(0)->accessToken(), withTokens ? QStringLiteral("imported-token") : QStringLiteral("secret-Alex"));
        // A replaced default stays the default; the import makes no other default.
        QCOMPARE(accounts()->defaultAccount(), accounts()->at(0));

        answers.queueFiles({path});
        action(page, "actionImportAccounts")->trigger();
        QTRY_COMPARE(answers.seen().size(), 4);
        QCOMPARE(answers.seen().last().text, secondSummary + QStringLiteral("\n2 entry(ies) could not be read."));
        QCOMPARE(accounts()->rowCount(), 2);
    }

    void importRefusesBadFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("version 2") << QByteArray(R"({"formatVersion": 2, "accounts": [{"type": "Offline"}]})")
                                   << "Unsupported account file format version.";
        QTest::newRow("no version") << QByteArray(R"({"accounts": []})") << "Unsupported account file format version.";
        QTest::newRow("broken") << QByteArray(R"({"formatVersion": 3, )") << "This is not a valid account file.";
        QTest::newRow("array") << QByteArray("[]") << "This is not a valid account file.";
        QTest::newRow("accounts not an array") << QByteArray(R"({"formatVersion": 3, "accounts": {"a": 1}})")
                                               << "0 new account(s) imported.";
        QTest::newRow("missing") << QByteArray() << "Could not open the selected file.";
    }
    void importRefusesBadFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = m_dir->filePath(QStringLiteral("in.json"));
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        AccountListPage page;
        DialogAnswers answers;
        answers.queue([path](QDialog* dialog) {
            // The chooser cannot pick a file that is not there: answer with the path as typed.
            auto* chooser = qobject_cast<QFileDialog*>(dialog);
            chooser->setFileMode(QFileDialog::AnyFile);
            chooser->setDirectory(QFileInfo(path).absolutePath());
            chooser->selectFile(QFileInfo(path).fileName());
            return int(QDialog::Accepted);
        });
        action(page, "actionImportAccounts")->trigger();
        QTRY_COMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen().last().text, message);
        QCOMPARE(accounts()->rowCount(), 0);
    }
};

QTEST_MAIN(AccountListPageTest)
#include "tst_AccountListPage.moc"
