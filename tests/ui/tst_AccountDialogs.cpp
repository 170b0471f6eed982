/*
 * Runs the account dialogs against a fake identity server on the loopback and checks what a user
 * would see and what the server receives. Each test function gets a new server and a new set of
 * services, sets the server's answers, then drives a dialog through its named child widgets.
 * Dialogs built directly on the stack are awaited with the QTRY macros. Those opened by a blocking
 * call are answered from inside that call, by queued answers or by steps run on a timer, so these
 * have to be set up before the call. Addresses meant for the browser are caught in the process,
 * and a test takes the browser's part itself.
 */
#include <qrencode.h>

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <functional>

#include "../accounts/AccountsTestServices.h"
#include "BuildConfig.h"
#include "DialogAnswers.h"
#include "FakeIdentityServer.h"
#include "ShownText.h"
#include "ThemeContrast.h"
#include "UiLaunchInteraction.h"
#include "UiShots.h"
#include "dialogs/AuthlibLoginDialog.h"
#include "dialogs/ChooseOfflineNameDialog.h"
#include "dialogs/MSALoginDialog.h"
#include "dialogs/ProfileSetupDialog.h"
#include "themes/StatusColors.h"

namespace {

// The dialog must own a QDialogButtonBox whose object name is buttonBox. The result is null when
// that box has no such standard button.
QPushButton* buttonOf(QDialog* dialog, QDialogButtonBox::StandardButton which)
{
    return dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(which);
}

// Looks through the whole tree below the parent for a widget with this type and this object name,
// and gives null when none matches. The names are those set in the dialogs, so renaming a widget
// there breaks the tests at run time, not at compile time.
template <typename T>
T* child(QObject* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

// Catches the addresses the program hands to the desktop, as a browser would get them.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // The handlers are registered for the whole process and call the slot by its name, so "open"
    // has to stay a slot that takes one QUrl. While a catcher lives, no http or https address
    // handed to QDesktopServices reaches a real browser.
    UrlCatcher()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    // Without this the process-wide handlers would go on pointing at a destroyed object.
    ~UrlCatcher() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    // In order of arrival. Tests read the first entry as the browser sign-in's address, and the
    // retry test empties the list to tell one attempt from the next.
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};

// Runs steps against the Microsoft dialog while its modal loop runs: each step is tried on every
// tick until it returns true. A dialog still open after the deadline is rejected, so a fault fails
// the test instead of hanging it.
class ModalDriver : public QObject {
public:
    using Step = std::function<bool(MSALoginDialog*)>;
    // The 20 seconds of the deadline start here, not when the dialog appears, so a driver is built
    // just before the call that opens the dialog. The timer fires only once an event loop runs,
    // which the modal loop of that call provides.
    explicit ModalDriver(QList<Step> steps) : m_steps(std::move(steps))
    {
        m_deadline.start();
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::tick);
        m_timer.start(5);
    }
    // True once each step has returned true. Tests check it after the modal call, since a dialog
    // that was rejected at the deadline or closed early leaves steps behind.
    bool finished() const { return m_steps.isEmpty(); }

private:
    void tick()
    {
        MSALoginDialog* dialog = nullptr;
        // The dialog is created inside the blocking call, so the test holds no pointer to it. It
        // is looked up again on each tick, which also avoids keeping a pointer after it closes.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<MSALoginDialog*>(widget); found && found->isVisible())
                dialog = found;
        // Before the dialog is shown and after it has closed, a tick does nothing, so steps run
        // only against a visible dialog.
        if (!dialog)
            return;
        // Rejecting ends the modal loop, so the blocked test goes on to its own checks. The driver
        // does not fail the test itself.
        if (m_deadline.elapsed() > 20000) {
            qWarning() << "The dialog did not get where the test expected; giving up";
            dialog->reject();
            return;
        }
        // At most one step completes per tick, and a step stays first in the list until it returns
        // true. A step that returns false is therefore run again from its top about 5 ms later,
        // and anything it did before that must bear repeating.
        if (!m_steps.isEmpty() && m_steps.first()(dialog))
            m_steps.removeFirst();
    }
    QList<Step> m_steps;
    QTimer m_timer;
    QElapsedTimer m_deadline;
};

// The sign-in address carries the local address to come back to as a query value. It is fully
// decoded before being parsed, so redirect_uri=http%3A%2F%2Flocalhost%3A4321 gives 4321.
quint16 loopbackPort(const QUrl& authorizeUrl)
{
    return quint16(QUrl(QUrlQuery(authorizeUrl).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)).port());
}

// A failure's text, in the red every theme makes readable.
const QRegularExpression FailureStart(QStringLiteral("^<font color='#[0-9a-f]{6}'>"));

// Tries a real connection to the loopback and blocks for up to a second. A refused connection and
// one that times out both count as closed.
bool portIsClosed(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return !socket.waitForConnected(1000);
}

}  // namespace

// Members are rebuilt around each test function and each data row by init() and cleanup(), so
// answers set on the server in one test don't reach the next.
class AccountDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AccountsTestServices> m_services;
    // Its public fields are both the settings a test writes before acting, such as pendingPolls,
    // and the records it reads afterwards, such as checkedNames.
    std::unique_ptr<FakeIdentityServer> m_server;

    // Gives the account and the server the same game token, so requests made for this account
    // carry the token the server has on record.
    MinecraftAccountPtr accountWithToken()
    {
        auto account = makeShared<MinecraftAccount>();
        m_server->lastGameToken = QStringLiteral("game-token-for-test");
        account->accountData()->yggdrasilToken.token = m_server->lastGameToken;
        return account;
    }

    // Types the name as a user would and waits for the check it leads to.
    void typeName(ProfileSetupDialog& dialog, const QString& name)
    {
        // Returns once the keys are sent. The name check follows later from the event loop, so a
        // caller that needs its outcome waits on nameStatus() or on the server's checkedNames.
        auto* edit = child<QLineEdit>(&dialog, "nameEdit");
        edit->setFocus();
        QTest::keyClicks(edit, name);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. If the server doesn't start,
    // QVERIFY leaves init() before the services are pointed at it, and Qt Test doesn't run the
    // test body.
    void init()
    {
        m_services = std::make_unique<AccountsTestServices>();
        m_server = std::make_unique<FakeIdentityServer>();
        QVERIFY(m_server->start());
        m_services->pointAt(*m_server);
    }
    // Takes things down in the reverse order of init(): the server first, then the services that
    // were pointed at it.
    void cleanup()
    {
        m_server.reset();
        m_services.reset();
    }

    // Offline name.

    void offlineNameOpensClosed()
    {
        // The text given to the constructor is the message in the label, not a proposed name. With
        // no name typed yet OK has to be off, while the stable UUID is on and invalid names are
        // off by default.
        ChooseOfflineNameDialog dialog(QStringLiteral("Pick a name"));
        QVERIFY(!buttonOf(&dialog, QDialogButtonBox::Ok)->isEnabled());
        QVERIFY(child<QCheckBox>(&dialog, "stableUuidCheckBox")->isChecked());
        QVERIFY(!child<QCheckBox>(&dialog, "allowInvalidUsernames")->isChecked());
        QCOMPARE(child<QLabel>(&dialog, "label")->text(), QStringLiteral("Pick a name"));
        UiShots::save(&dialog, QStringLiteral("ChooseOfflineNameDialog"));
    }

    // Both open at the size their fields ask for, not at that of a main window.
    void sizedToContent_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("Player name") << QStringLiteral("offline");
        QTest::newRow("Add Authlib") << QStringLiteral("authlib");
    }
    // The limit is the size hint or 480x260, whichever is larger in each direction. With a hint of
    // 300x400 the dialog may be up to 480 wide and 400 high. The last check sets the lower bound,
    // so that a small dialog doesn't pass by squeezing its fields.
    void sizedToContent()
    {
        QFETCH(QString, kind);
        std::unique_ptr<QDialog> dialog;
        if (kind == QLatin1String("offline"))
            dialog = std::make_unique<ChooseOfflineNameDialog>(QStringLiteral("Pick a name"));
        else
            dialog = std::make_unique<AuthlibLoginDialog>();
        dialog->show();
        // The size is read only after the window is on screen, because showing it is what settles
        // its layout and final size.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QSize hint = dialog->sizeHint();
        QVERIFY2(dialog->width() <= qMax(hint.width(), 480) && dialog->height() <= qMax(hint.height(), 260),
                 qPrintable(QStringLiteral("%1x%2 for a hint of %3x%4")
                                .arg(dialog->width())
                                .arg(dialog->height())
                                .arg(hint.width())
                                .arg(hint.height())));
        QVERIFY(dialog->width() >= dialog->minimumSizeHint().width() && dialog->height() >= dialog->minimumSizeHint().height());
    }

    // The "shown" column is what the field holds after the keys, since a refused key is dropped
    // and the ones after it still count. "ab c" loses its space and becomes "abc", which has three
    // characters and is accepted.
    void offlineNameRule_data()
    {
        QTest::addColumn<bool>("allowInvalid");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("okEnabled");
        QTest::newRow("sixteen") << false << "Abcdefghij_12345"
                                 << "Abcdefghij_12345" << true;
        // Seventeen characters are typed: the last one is dropped, the sixteen before it stay, and
        // OK stays on.
        QTest::newRow("seventeenth refused") << false << "Abcdefghij_123456"
                                             << "Abcdefghij_12345" << true;
        // Two characters can be typed, as any longer name passes through that state, but they
        // aren't enough for OK.
        QTest::newRow("two") << false << "ab"
                             << "ab" << false;
        QTest::newRow("space refused") << false << "ab c"
                                       << "abc" << true;
        QTest::newRow("waived spaces") << true << "a b c"
                                       << "a b c" << true;
        QTest::newRow("waived twenty") << true << "abcdefghijklmnopqrst"
                                       << "abcdefghijklmnopqrst" << true;
        // With the rule waived even a lone space is a name, so the dialog must not trim the text
        // before deciding on OK.
        QTest::newRow("waived one space") << true << " "
                                          << " " << true;
    }
    void offlineNameRule()
    {
        QFETCH(bool, allowInvalid);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, okEnabled);
        ChooseOfflineNameDialog dialog(QString{});
        // Set before typing, so that the chosen rule already holds for the first key.
        child<QCheckBox>(&dialog, "allowInvalidUsernames")->setChecked(allowInvalid);
        auto* edit = child<QLineEdit>(&dialog, "usernameTextBox");
        // Real key events are needed here: QLineEdit applies its validator to what the user types,
        // while setText() goes past it.
        QTest::keyClicks(edit, typed);
        QCOMPARE(dialog.getUsername(), shown);
        QCOMPARE(buttonOf(&dialog, QDialogButtonBox::Ok)->isEnabled(), okEnabled);
    }

    // Putting the rule back judges the text that is already there. The space in "not valid" now
    // breaks the rule, so OK goes off, but the text stays for the user to correct.
    void offlineNameRuleBackKeepsText()
    {
        ChooseOfflineNameDialog dialog(QString{});
        auto* allow = child<QCheckBox>(&dialog, "allowInvalidUsernames");
        allow->setChecked(true);
        QTest::keyClicks(child<QLineEdit>(&dialog, "usernameTextBox"), QStringLiteral("not valid"));
        QVERIFY(buttonOf(&dialog, QDialogButtonBox::Ok)->isEnabled());
        allow->setChecked(false);
        QCOMPARE(dialog.getUsername(), QStringLiteral("not valid"));
        QVERIFY(!buttonOf(&dialog, QDialogButtonBox::Ok)->isEnabled());
    }

    void launchAsksForOfflineName()
    {
        UiLaunchInteraction interaction;
        DialogAnswers answers;
        // Queued before the call, which doesn't return until its dialog has been answered. A wrong
        // dialog, or one with OK off, is rejected, and the first comparison below then fails.
        answers.queue([](QDialog* dialog) {
            auto* names = qobject_cast<ChooseOfflineNameDialog*>(dialog);
            // The proposed name is good, so OK is offered at once.
            if (!names || !buttonOf(dialog, QDialogButtonBox::Ok)->isEnabled())
                return int(QDialog::Rejected);
            names->setUsername(QStringLiteral("Chosen_1"));
            return int(QDialog::Accepted);
        });
        QCOMPARE(interaction.chooseOfflineName(QStringLiteral("Why"), QStringLiteral("Proposed"), nullptr),
                 std::optional<QString>(QStringLiteral("Chosen_1")));
        // Only one answer was queued and the call above used it. No name is chosen this time, and
        // that has to come back as nullopt, not as the proposed name.
        QCOMPARE(interaction.chooseOfflineName(QStringLiteral("Why"), QStringLiteral("Proposed"), nullptr), std::nullopt);
    }

    // Custom server.

    void authlibAddress_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("okEnabled");
        QTest::addColumn<bool>("refused");
        QTest::newRow("https") << "https://auth.example.org/api/yggdrasil" << true << false;
        QTest::newRow("localhost path") << "http://localhost/some/path" << true << false;
        QTest::newRow("loopback port") << "http://127.0.0.1:25585" << true << false;
        QTest::newRow("ipv6 loopback") << "http://[::1]:8080/" << true << false;
        QTest::newRow("lan") << "http://192.168.1.2" << false << true;
        QTest::newRow("no host") << "http://" << false << true;
        QTest::newRow("file") << "file:///etc/passwd" << false << true;
        QTest::newRow("spaces") << "   " << false << false;
    }
    void authlibAddress()
    {
        QFETCH(QString, root);
        QFETCH(bool, okEnabled);
        QFETCH(bool, refused);
        AuthlibLoginDialog dialog;
        // User name and password are filled in first, so the address alone decides whether OK is
        // on.
        child<QLineEdit>(&dialog, "usernameEdit")->setText(QStringLiteral("alice"));
        child<QLineEdit>(&dialog, "passwordEdit")->setText(QStringLiteral("pw"));
        child<QLineEdit>(&dialog, "apiRootEdit")->setText(root);
        QCOMPARE(buttonOf(&dialog, QDialogButtonBox::Ok)->isEnabled(), okEnabled);
        // The refusal is recognised by the word HTTPS in the status text, so a rewording of that
        // message has to keep it.
        QCOMPARE(child<QLabel>(&dialog, "statusLabel")->text().contains(QStringLiteral("HTTPS")), refused);
    }

    // The two fields are judged differently: a user name made only of spaces counts as missing,
    // but spaces are a valid password. The password is still two spaces when OK comes on for
    // "bob".
    void authlibCredentialsCount()
    {
        AuthlibLoginDialog dialog;
        child<QLineEdit>(&dialog, "apiRootEdit")->setText(QStringLiteral("https://auth.example.org"));
        child<QLineEdit>(&dialog, "usernameEdit")->setText(QStringLiteral("   "));
        child<QLineEdit>(&dialog, "passwordEdit")->setText(QStringLiteral("  "));
        QVERIFY(!buttonOf(&dialog, QDialogButtonBox::Ok)->isEnabled());
        child<QLineEdit>(&dialog, "usernameEdit")->setText(QStringLiteral("bob"));
        QVERIFY(buttonOf(&dialog, QDialogButtonBox::Ok)->isEnabled());
    }

    void authlibWrongPasswordThenRetry()
    {
        AuthlibLoginDialog dialog;
        dialog.show();
        child<QLineEdit>(&dialog, "apiRootEdit")->setText(m_server->authlibGivenRoot());
        child<QLineEdit>(&dialog, "usernameEdit")->setText(m_server->authlibUser);
        child<QLineEdit>(&dialog, "passwordEdit")->setText(QStringLiteral("wrong"));
        QPushButton* ok = buttonOf(&dialog, QDialogButtonBox::Ok);
        ok->click();
        // These checks come straight after the click, before the event loop can deliver the
        // server's answer. They see the dialog during the sign-in, when OK and the fields are
        // locked.
        QVERIFY(!ok->isEnabled());
        // Cancel works whenever Escape does.
        QVERIFY(buttonOf(&dialog, QDialogButtonBox::Cancel)->isEnabled());
        QVERIFY(!child<QLineEdit>(&dialog, "passwordEdit")->isEnabled());
        auto* status = child<QLabel>(&dialog, "statusLabel");
        // Waiting here lets the refusal arrive. The dialog must then be usable again, still open,
        // and without an account.
        QTRY_VERIFY(FailureStart.match(status->text()).hasMatch());
        QVERIFY(ok->isEnabled());
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.account());
        UiShots::save(&dialog, QStringLiteral("AuthlibLoginDialog-failed"));

        // The refused password has the focus, selected: what is typed next replaces it, and Return sends that.
        auto* password = child<QLineEdit>(&dialog, "passwordEdit");
        // The retry goes through whichever widget has the focus, as a user's keys would, so it
        // works only if the dialog put the focus there itself.
        QCOMPARE(dialog.focusWidget(), password);
        QCOMPARE(password->selectedText(), QStringLiteral("wrong"));
        QTest::keyClicks(dialog.focusWidget(), m_server->authlibPassword);
        QCOMPARE(password->text(), m_server->authlibPassword);
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
        // A dialog that hasn't finished reports 0, which is Rejected, so waiting for Accepted
        // can't succeed early.
        QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.account());
        QCOMPARE(dialog.account()->accountType(), AccountType::Authlib);
        // The typed root is kept; the sign-in followed it to where the server points.
        QCOMPARE(dialog.account()->authServerUrl(), m_server->authlibGivenRoot());
        // One hit for the wrong password and one for the right one. Return must have sent exactly
        // one request.
        QCOMPARE(m_server->http().hits(QStringLiteral("/api/yggdrasil/authserver/authenticate")), 2);
        QCOMPARE(dialog.account()->profileName().isEmpty(), false);
    }

    void authlibCancelDuringLogin()
    {
        // An answer that comes long after the user gave up.
        TestHttpServer::Response late = TestHttpServer::Response::withStatus(503);
        // Three seconds is far longer than the test needs to cancel, so the request is still
        // unanswered at that point.
        late.delayMs = 3000;
        m_server->http().route(QStringLiteral("/api/yggdrasil/authserver/authenticate"), late);
        AuthlibLoginDialog dialog;
        dialog.show();
        child<QLineEdit>(&dialog, "apiRootEdit")->setText(m_server->authlibGivenRoot());
        child<QLineEdit>(&dialog, "usernameEdit")->setText(m_server->authlibUser);
        child<QLineEdit>(&dialog, "passwordEdit")->setText(m_server->authlibPassword);
        buttonOf(&dialog, QDialogButtonBox::Ok)->click();
        // Cancel has to come while a request is under way, so the test first waits until the
        // server has received it.
        QTRY_COMPARE(m_server->http().hits(QStringLiteral("/api/yggdrasil/authserver/authenticate")), 1);
        QPushButton* cancel = buttonOf(&dialog, QDialogButtonBox::Cancel);
        QVERIFY(cancel->isEnabled());
        cancel->click();
        // Rejected is also what a dialog reports before it has finished, so the visibility check
        // after it is the one that shows that Cancel closed the dialog. There is no waiting: the
        // click itself must close it.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.account());
    }

    void authlibReasonIsEscaped()
    {
        AuthlibLoginDialog dialog;
        // Calls the slot by name through the meta-object system, which needs neither a server nor
        // a failed sign-in. Both objects live in the same thread, so the call runs directly and
        // the label is ready on the next line.
        QMetaObject::invokeMethod(&dialog, "onTaskFailed", Q_ARG(QString, QStringLiteral("<b>bad</b> & worse")));
        auto* status = child<QLabel>(&dialog, "statusLabel");
        // The expected text goes through the same theming with the label's own palette, so the
        // comparison doesn't depend on the shade chosen for the current theme. Only the reason is
        // escaped; the font tag around it stays markup.
        QCOMPARE(status->text(),
                 StatusColors::themed(QStringLiteral("<font color='red'>&lt;b&gt;bad&lt;/b&gt; &amp; worse</font>"), status->palette()));
    }

    // A failed sign-in's reason is red that reads under every theme, in either dialog.
    void failureReads_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("microsoft");
        // Two rows for each theme, one per dialog, with the theme in the row's name so that a
        // failure tells which pair is hard to read.
        for (const QString& theme : ThemeContrast::everyBuiltInTheme()) {
            QTest::addRow("authlib %s", qPrintable(theme)) << theme << false;
            QTest::addRow("microsoft %s", qPrintable(theme)) << theme << true;
        }
    }
    void failureReads()
    {
        QFETCH(QString, theme);
        QFETCH(bool, microsoft);
        // In place before the dialog is built and, being declared first, left only after the
        // dialog is destroyed. The dialog spends its whole life under the one theme.
        ThemeContrast::ThemeScope scope(theme);
        std::unique_ptr<QDialog> dialog;
        if (microsoft)
            dialog = std::make_unique<MSALoginDialog>();
        else
            dialog = std::make_unique<AuthlibLoginDialog>();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QMetaObject::invokeMethod(dialog.get(), "onTaskFailed", Q_ARG(QString, QStringLiteral("The account could not be signed in.")));
        auto* status = child<QLabel>(dialog.get(), microsoft ? "status" : "statusLabel");
        // Matches only a colour written as six hex digits. A plain 'red' that was never themed
        // doesn't match.
        QVERIFY(FailureStart.match(status->text()).hasMatch());
        // Measures the label as it is drawn, not the colours it asks for. The pixel near the
        // corner stands for the background, and the strongest red found against it gives the
        // contrast.
        const QImage drawn = ThemeContrast::shown(status);
        const QColor background = drawn.pixelColor(1, 1);
        const double contrast = ThemeContrast::strongestOfHue(drawn, background, Qt::red);
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("reason at %1:1").arg(contrast, 0, 'f', 2)));
        UiShots::save(dialog.get(),
                      (microsoft ? QStringLiteral("MSALoginDialog-failed-") : QStringLiteral("AuthlibLoginDialog-failed-")) + theme);
    }

    void reauthenticateAuthlib()
    {
        auto old = MinecraftAccount::createAuthlib(QStringLiteral("https://auth.example.org/"));
        // No user name is set apart from this, so the profile's name is what the dialog is
        // expected to put into its user field.
        old->profile().name = QStringLiteral("Alice");
        UiLaunchInteraction interaction;
        DialogAnswers answers;
        QString title, root, user;
        bool passwordFocused = false;
        // The widgets are read while the dialog is open and compared after the call. QCOMPARE
        // can't be used in this lambda, because on failure it returns without a value and the
        // lambda has to return an int.
        answers.queue([&](QDialog* dialog) {
            title = dialog->windowTitle();
            root = child<QLineEdit>(dialog, "apiRootEdit")->text();
            user = child<QLineEdit>(dialog, "usernameEdit")->text();
            passwordFocused = dialog->focusWidget() == child<QLineEdit>(dialog, "passwordEdit");
            return int(QDialog::Rejected);
        });
        // Giving up must yield a null account and not the old one, so that a caller can tell it
        // from a new sign-in.
        QCOMPARE(interaction.signInAgain(old, nullptr), MinecraftAccountPtr());
        QCOMPARE(title, QStringLiteral("Reauthenticate Alice"));
        QCOMPARE(root, QStringLiteral("https://auth.example.org/"));
        QCOMPARE(user, QStringLiteral("Alice"));
        // The server and the user are already filled in, so the password is the one thing left to
        // type.
        QVERIFY(passwordFocused);
    }

    // Profile setup.

    void profileNameTooShortSendsNothing()
    {
        ProfileSetupDialog dialog(accountWithToken());
        typeName(dialog, QStringLiteral("ab"));
        auto* error = child<QLabel>(&dialog, "errorLabel");
        // The dialog is never shown in this test, so isVisible() would be false either way.
        // isHidden() tells whether the label itself has been hidden.
        QVERIFY(!error->isHidden());
        QCOMPARE(error->text(), QStringLiteral("Name is too short - must be between 3 and 16 characters long."));
        // Checks are sent after a delay, so an empty list right after typing would prove nothing.
        // The wait gives a check that was wrongly planned the time to arrive.
        QTest::qWait(1200);
        QVERIFY(m_server->checkedNames.isEmpty());
        QVERIFY(!buttonOf(&dialog, QDialogButtonBox::Ok)->isEnabled());
    }

    // The check waits for a pause in the typing: five keys give one request, for the whole name,
    // and none for "Ste" or "Stev". The status is already Pending before that request goes out, so
    // OK can't be used on an unchecked name.
    void profileQuickTypingChecksOnce()
    {
        ProfileSetupDialog dialog(accountWithToken());
        typeName(dialog, QStringLiteral("Steve"));
        QCOMPARE(dialog.nameStatus(), ProfileSetupDialog::NameStatus::Pending);
        QTRY_COMPARE(dialog.nameStatus(), ProfileSetupDialog::NameStatus::Available);
        QCOMPARE(m_server->checkedNames, QStringList{QStringLiteral("Steve")});
        QVERIFY(buttonOf(&dialog, QDialogButtonBox::Ok)->isEnabled());
        const auto requests = m_server->http().requests();
        const auto check =
            std::find_if(requests.begin(), requests.end(), [](const auto& r) { return r.path.contains(QStringLiteral("/name/")); });
        QVERIFY(check != requests.end());
        QCOMPARE(check->header("Accept"), QByteArray("application/json"));
        QCOMPARE(check->header("Authorization"), QByteArray("Bearer game-token-for-test"));
        UiShots::save(&dialog, QStringLiteral("ProfileSetupDialog"));
    }

    void profileAnswers_data()
    {
        // A row fills in either the status word or the raw body. The expected status is kept as an
        // int so that the enum needs no registration as a test data type, and an empty message
        // means that the error label stays hidden.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("nameStatus");
        QTest::addColumn<QString>("message");
        using S = ProfileSetupDialog::NameStatus;
        QTest::newRow("available") << "AVAILABLE" << QByteArray() << 200 << int(S::Available) << "";
        QTest::newRow("duplicate") << "DUPLICATE" << QByteArray() << 200 << int(S::Exists)
                                   << "Minecraft profile with name Notch already exists.";
        QTest::newRow("not allowed") << "NOT_ALLOWED" << QByteArray() << 200 << int(S::Exists) << "The name Notch is not allowed.";
        QTest::newRow("unknown") << "MAYBE" << QByteArray() << 200 << int(S::Error) << "Unhandled profile name status: MAYBE";
        // INVALID is the dialog's own word for an answer from which no status could be read; this
        // body doesn't contain it.
        QTest::newRow("not json") << "" << QByteArray("<html>nope</html>") << 200 << int(S::Error)
                                  << "Unhandled profile name status: INVALID";
        // The body is valid JSON, so this row shows that the HTTP status alone is enough to make
        // the check an error.
        QTest::newRow("too many") << "" << QByteArray("{}") << 429 << int(S::Error) << "Failed to check name availability.";
        // The server's words are text: no markup of theirs is drawn and no link of theirs is offered.
        QTest::newRow("markup") << "<b>NO</b> <a href=\"smb://host/share\">see</a>" << QByteArray() << 200 << int(S::Error)
                                << "Unhandled profile name status: <b>NO</b> <a href=\"smb://host/share\">see</a>";
    }
    void profileAnswers()
    {
        QFETCH(QString, status);
        QFETCH(QByteArray, body);
        QFETCH(int, code);
        QFETCH(int, nameStatus);
        QFETCH(QString, message);
        m_server->nameStatus = status;
        m_server->nameAnswer = body;
        m_server->nameAnswerCode = code;
        ProfileSetupDialog dialog(accountWithToken());
        typeName(dialog, QStringLiteral("Notch"));
        // This relies on the status being Pending as soon as the name is typed. If it were set
        // only when the request goes out, the wait would end at once with the old status.
        QTRY_VERIFY(dialog.nameStatus() != ProfileSetupDialog::NameStatus::Pending);
        QCOMPARE(int(dialog.nameStatus()), nameStatus);
        auto* error = child<QLabel>(&dialog, "errorLabel");
        QCOMPARE(error->isHidden(), message.isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(error->text(), message);
            // The label's text is the raw string; this compares what is actually displayed.
            // Together they show that the markup stays visible as characters and isn't
            // interpreted.
            QCOMPARE(ShownText::texts(error), QStringList{message});
            QVERIFY(ShownText::links(error).isEmpty());
        }
        QCOMPARE(buttonOf(&dialog, QDialogButtonBox::Ok)->isEnabled(), nameStatus == int(ProfileSetupDialog::NameStatus::Available));
    }

    void profileCreated()
    {
        m_server->profileMissing = true;
        ProfileSetupDialog dialog(accountWithToken());
        typeName(dialog, QStringLiteral("New_Name"));
        QTRY_COMPARE(dialog.nameStatus(), ProfileSetupDialog::NameStatus::Available);
        buttonOf(&dialog, QDialogButtonBox::Ok)->click();
        // Once the request to create the profile is on its way it can't be taken back, so Cancel
        // is off until the answer comes. This is checked before the event loop can deliver that
        // answer.
        QVERIFY(!buttonOf(&dialog, QDialogButtonBox::Cancel)->isEnabled());
        QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(m_server->createdProfileNames, QStringList{QStringLiteral("New_Name")});
        const auto requests = m_server->http().requests();
        const auto post = std::find_if(requests.begin(), requests.end(), [](const auto& r) { return r.method == "POST"; });
        QVERIFY(post != requests.end());
        // The body is compared byte for byte: compact JSON with the name as its only field.
        QCOMPARE(post->body, QByteArray("{\"profileName\":\"New_Name\"}"));
        QCOMPARE(post->header("Content-Type"), QByteArray("application/json"));
    }

    void profileCreationFails_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Each entry has to appear as a complete line of the error text, in any position. A body
        // with the expected fields is split into Path, Error and Message, and any other body is
        // given as it came, under "Log:".
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("endless");  // the body over and over, without end
        QTest::newRow("json") << QByteArray(R"({"path":"/minecraft/profile","error":"FORBIDDEN","errorMessage":"No <way>"})")
                              << QStringList{QStringLiteral("Path: /minecraft/profile"), QStringLiteral("Error: FORBIDDEN"),
                                             QStringLiteral("Message: No <way>")}
                              << false;
        QTest::newRow("not json") << QByteArray("gateway down") << QStringList{QStringLiteral("Log:"), QStringLiteral("gateway down")}
                                  << false;
        QTest::newRow("empty") << QByteArray() << QStringList{QStringLiteral("Log:")} << false;
        // Stopped at the bound of an answer in memory, and only its start is shown.
        QTest::newRow("endless") << QByteArray("gateway down ")
                                 << QStringList{QStringLiteral("Log:"),
                                                QStringLiteral("Network Error: The answer of 127.0.0.1 is too large: it goes past 16 MiB.")}
                                 << true;
    }
    void profileCreationFails()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, lines);
        QFETCH(bool, endless);
        // These affect only the creation request. The name check before it still answers normally,
        // and it has to, because OK comes on only for an available name.
        m_server->createProfileCode = 403;
        m_server->createProfileError = body;
        // Replaces the server's own answer on this path with one that repeats the body without
        // end, so the transfer can stop only on the client's side.
        if (endless) {
            TestHttpServer::Response answer = TestHttpServer::Response::withStatus(403, body);
            answer.endless = true;
            m_server->http().route(QStringLiteral("/mc/minecraft/profile"), answer);
        }
        ProfileSetupDialog dialog(accountWithToken());
        typeName(dialog, QStringLiteral("New_Name"));
        QTRY_COMPARE(dialog.nameStatus(), ProfileSetupDialog::NameStatus::Available);
        buttonOf(&dialog, QDialogButtonBox::Ok)->click();
        // Cancel is turned off during the click, so its coming back marks the end of the attempt.
        // The dialog must not have been accepted by then.
        QTRY_VERIFY(buttonOf(&dialog, QDialogButtonBox::Cancel)->isEnabled());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        const QString text = child<QLabel>(&dialog, "errorLabel")->text();
        // The text has a fixed start: a heading, an empty line, the network error, then the HTTP
        // status. value() returns an empty string past the end, so a text that is too short fails
        // a comparison and doesn't crash the test.
        const QStringList shown = text.split(QLatin1Char('\n'));
        QCOMPARE(shown.value(0), QStringLiteral("The server responded with the following error:"));
        QCOMPARE(shown.value(1), QString());
        QVERIFY2(shown.value(2).startsWith(QStringLiteral("Network Error: ")), qPrintable(text));
        QCOMPARE(shown.value(3), QStringLiteral("HTTP Status: 403"));
        for (const QString& line : lines)
            QVERIFY2(shown.contains(line), qPrintable(text));
        // Rows that expect a log are those whose body couldn't be parsed, and the parser's
        // complaint must then come right after the status line.
        if (lines.first() == QLatin1String("Log:"))
            QVERIFY(shown.value(4).startsWith(QStringLiteral("Failed to parse error from Mojang API: ")));
        // This matters for the endless row: megabytes are received before the transfer is stopped,
        // and only a short part may reach the label.
        QVERIFY2(text.size() < 8192, qPrintable(QString::number(text.size())));
        UiShots::save(&dialog, QStringLiteral("ProfileSetupDialog-failed"));
    }

    void profileNameTypedDuringCheckIsCheckedAfter()
    {
        // The first answer is held back until the second name is typed and its delay has passed.
        ProfileSetupDialog dialog(accountWithToken());
        m_server->nameAnswerDelayMs = 2500;
        typeName(dialog, QStringLiteral("First"));
        // The first check must have reached the server before the delay is lifted and the name
        // changed, or there would be no answer outstanding when the second name is typed.
        QTRY_COMPARE(m_server->checkedNames.size(), 1);
        m_server->nameAnswerDelayMs = 0;
        // Adds to the text already in the field, so the name becomes "First2".
        QTest::keyClicks(child<QLineEdit>(&dialog, "nameEdit"), QStringLiteral("2"));
        // The timeout is raised above the usual five seconds, because the second check may have to
        // wait for the first answer's 2.5 seconds and then for its own typing delay. Both names
        // must be there once each and in this order.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->checkedNames, (QStringList{QStringLiteral("First"), QStringLiteral("First2")}), 10000);
        QTRY_COMPARE(dialog.nameStatus(), ProfileSetupDialog::NameStatus::Available);
        QVERIFY(buttonOf(&dialog, QDialogButtonBox::Ok)->isEnabled());
    }

    // Microsoft.

    void qrAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("encoded");
        // The code is added only to this configured page, which understands the otc parameter.
        // Other pages, and this page with no code, are encoded unchanged.
        const QString link = BuildConfig.msaDeviceLoginUrl;
        QTest::newRow("device page") << link << "ABCD" << link + QStringLiteral("?otc=ABCD");
        QTest::newRow("empty code") << link << "" << link;
        QTest::newRow("other page") << "https://example.org/link"
                                    << "ABCD"
                                    << "https://example.org/link";
    }
    void qrAddress()
    {
        QFETCH(QString, url);
        QFETCH(QString, code);
        QFETCH(QString, encoded);
        QCOMPARE(MSALoginDialog::qrAddress(url, code), encoded);
    }

    // Encodes the same text directly with the library and compares each module with the pixel at
    // its centre in the drawn image. A swapped row and column or a shifted grid would show up as a
    // wrong colour.
    void qrGridMatchesTheEncoder()
    {
        const QString text = BuildConfig.msaDeviceLoginUrl + QStringLiteral("?otc=ABCD-EFGH");
        // Version 0 lets the library choose the smallest symbol that fits. The correction level,
        // mode and case flag affect the pattern, so they have to agree with those used by
        // drawQrCode().
        QRcode* qr = QRcode_encodeString(text.toUtf8().constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
        QVERIFY(qr);
        const int w = qr->width;
        // The division is between integers, and the rounding down is part of the layout. For a
        // width of 29, 150 / 29 gives 5, a module is 5 * 0.8 = 4 pixels, the grid takes 116, and
        // the offset is (150 - 116) / 2 = 17.
        const double module = (150 / w) * 0.8;
        const double offset = (150 - w * module) / 2;
        const QImage image = MSALoginDialog::drawQrCode(text);
        QCOMPARE(image.size(), QSize(150, 150));
        for (int i = 0; i < w; ++i) {
            for (int j = 0; j < w; ++j) {
                // The half step aims at the middle of a module, away from edges that may be
                // blurred. With 4-pixel modules and an offset of 17, the first one is read at
                // pixel 19. Columns go with x and rows with y.
                const QColor pixel = image.pixelColor(int(offset + (j + 0.5) * module), int(offset + (i + 0.5) * module));
                // The library stores one byte per module, row by row. Only the lowest bit tells
                // dark from light; the others hold flags about the module's role.
                const bool dark = qr->data[i * w + j] & 1;
                QCOMPARE(pixel.lightness() < 128, dark);
            }
        }
        QRcode_free(qr);
        // The corner lies in the margin, which has to be painted white for a scanner to find the
        // code.
        QCOMPARE(image.pixelColor(1, 1), QColor(Qt::white));
    }

    // The service names the page for the code: only a web address of it becomes a link, anything
    // else is shown as the text it is.
    void deviceCodePageIsALinkOnlyWhenAWebAddress_data()
    {
        // A link needs both a web scheme and a host, so "https:/device" stays text although its
        // scheme is right.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("link");
        QTest::newRow("https") << "https://www.microsoft.com/link" << true;
        QTest::newRow("http") << "http://example.org/device" << true;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("other scheme") << "ms-settings:privacy" << false;
        QTest::newRow("web scheme without a host") << "https:/device" << false;
        QTest::newRow("markup") << "<b>https://example.org</b>" << false;
    }
    void deviceCodePageIsALinkOnlyWhenAWebAddress()
    {
        QFETCH(QString, url);
        QFETCH(bool, link);
        MSALoginDialog dialog;
        // Hands the dialog a page and a code as the device flow would, without a server. The
        // direct connection makes sure that the labels are set before they are read.
        QVERIFY(QMetaObject::invokeMethod(&dialog, "authorizeWithBrowserWithExtra", Qt::DirectConnection, Q_ARG(QString, url),
                                          Q_ARG(QString, QStringLiteral("ABCD-EFGH")), Q_ARG(int, 900)));
        const QStringList links = ShownText::links(&dialog);
        // Compares with all the links found in the dialog, so a refused address must leave none at
        // all. The text check after it makes sure that such an address is still readable for the
        // user.
        QCOMPARE(links, link ? QStringList{url} : QStringList{});
        const QStringList shown = ShownText::texts(&dialog);
        QVERIFY2(ShownText::anyContains(shown, url), qPrintable(shown.join(QStringLiteral(" | "))));
    }

    void deviceCodeWinsWhileBrowserWaits()
    {
        // Keeps the device flow waiting for practically the whole test, until a step sets the
        // count to zero.
        m_server->pendingPolls = 1000000;
        UrlCatcher browser;
        quint16 port = 0;
        QString shownCode;
        // The two steps first bring both flows into their waiting state, then let the device code
        // succeed. The sign-in address shows up as the login button's tooltip, and the code label
        // holds the placeholder CODE until the server has issued one.
        ModalDriver driver({
            [&](MSALoginDialog* dialog) {
                // The browser flow's address has come: the login button opens it.
                if (child<QPushButton>(dialog, "loginButton")->toolTip().isEmpty() ||
                    child<QLabel>(dialog, "code")->text() == QLatin1String("CODE"))
                    return false;
                child<QPushButton>(dialog, "loginButton")->click();
                return !browser.urls.isEmpty();
            },
            [&](MSALoginDialog* dialog) {
                // The port is in use while the browser flow waits for its callback. It is noted
                // now, because the dialog is gone by the time it is checked.
                port = loopbackPort(browser.urls.first());
                shownCode = child<QLabel>(dialog, "code")->text();
                UiShots::save(dialog, QStringLiteral("MSALoginDialog"));
                m_server->pendingPolls = 0;
                return true;
            },
        });
        // Blocks in the dialog's modal loop, during which the driver's steps run, and returns when
        // the dialog closes.
        const MinecraftAccountPtr account = MSALoginDialog::newAccount(nullptr);
        QVERIFY(driver.finished());
        QVERIFY(account);
        QCOMPARE(account->profileName(), m_server->profileName);
        QCOMPARE(shownCode, QStringLiteral("ABCD-EFGH"));
        QVERIFY(port != 0);
        // The flow that lost must stop listening as well. Closing the port may take a few turns of
        // the event loop, so this is retried.
        QTRY_VERIFY(portIsClosed(port));
    }

    void failureKeepsTheDialogUntilCancel()
    {
        // The device code is declined only once the browser sign-in has been opened.
        m_server->pendingPolls = 1000000;
        m_server->declineDevice = true;
        UrlCatcher browser;
        quint16 port = 0;
        ModalDriver driver({
            [&](MSALoginDialog* dialog) {
                if (child<QPushButton>(dialog, "loginButton")->toolTip().isEmpty())
                    return false;
                child<QPushButton>(dialog, "loginButton")->click();
                if (browser.urls.isEmpty())
                    return false;
                // The next poll now gets its final answer, and with declineDevice set that is a
                // refusal.
                m_server->pendingPolls = 0;
                return true;
            },
            [&](MSALoginDialog* dialog) { return FailureStart.match(child<QLabel>(dialog, "status")->text()).hasMatch(); },
            [&](MSALoginDialog* dialog) {
                port = loopbackPort(browser.urls.first());
                // The browser's answer comes too late: the failed sign-in has ended the other one.
                QNetworkAccessManager network;
                QNetworkRequest request(browser.urls.first());
                request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
                QNetworkReply* reply = network.get(request);
                QElapsedTimer waited;
                waited.start();
                // Waits by running the event loop, which the request, the server and the dialog
                // all need to make progress. The limit keeps a missing answer from blocking the
                // step.
                while (!reply->isFinished() && waited.elapsed() < 5000)
                    QTest::qWait(5);
                delete reply;
                // Gives the dialog time to react to the late callback before its state is looked
                // at.
                QTest::qWait(50);
                // If the dialog has closed by itself there is nothing left to cancel. The check
                // for a null account after the call then shows whether the late answer was wrongly
                // taken as a sign-in.
                if (!dialog->isVisible())
                    return true;
                UiShots::save(dialog, QStringLiteral("MSALoginDialog-failed"));
                buttonOf(dialog, QDialogButtonBox::Cancel)->click();
                return true;
            },
        });
        const MinecraftAccountPtr account = MSALoginDialog::newAccount(nullptr);
        QVERIFY(driver.finished());
        QVERIFY(!account);
        QVERIFY(port != 0);
        QTRY_VERIFY(portIsClosed(port));
    }

    // Once the device-code request has failed, both flows have stopped: the dialog offers only
    // Cancel and a new attempt, and the new attempt signs in by either way again.
    void failedDeviceCodeOffersOnlyCancelOrRetry()
    {
        // Only the first request for a device code fails, so the new attempt gets one. Together
        // that makes the two hits counted at the end.
        m_server->deviceCodeFailures = 1;
        m_server->pendingPolls = 1000000;
        UrlCatcher browser;
        QStringList offered;
        QString firstAddress;
        // Starts out as the failing value, so the test can't pass without the last step having
        // looked at the button.
        bool retryWhileRunning = true;
        ModalDriver driver({
            [&](MSALoginDialog* dialog) { return FailureStart.match(child<QLabel>(dialog, "status")->text()).hasMatch(); },
            [&](MSALoginDialog* dialog) {
                for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                    // Counts what the user could press: shown within the dialog and enabled.
                    // Cancel comes from the button box and has no object name, so it is listed as
                    // "=Cancel".
                    if (button->isVisibleTo(dialog) && button->isEnabled())
                        offered.append(button->objectName() + QLatin1Char('=') + button->text());
                }
                offered.sort();
                // The browser sign-in cannot finish any more: its button opens nothing.
                auto* login = child<QPushButton>(dialog, "loginButton");
                // Tries the button by click and by keyboard. An address opened by either is picked
                // up as firstAddress in the next step, and that must stay empty.
                login->click();
                QTest::keyClick(login, Qt::Key_Space);
                UiShots::save(dialog, QStringLiteral("MSALoginDialog-device-code-failed"));
                if (auto* retry = child<QPushButton>(dialog, "retryButton"))
                    retry->click();
                else
                    dialog->reject();
                return true;
            },
            [&](MSALoginDialog* dialog) {
                auto* login = child<QPushButton>(dialog, "loginButton");
                // Waits until the new attempt has an address and a code of its own, so that what
                // was left from the failed one isn't mistaken for it.
                if (!login->isVisibleTo(dialog) || login->toolTip().isEmpty() || child<QLabel>(dialog, "code")->text() != "ABCD-EFGH")
                    return false;
                if (!browser.urls.isEmpty())
                    firstAddress = browser.urls.first().toString();
                // Anything caught so far belongs to the failed attempt. After this the first entry
                // is the new attempt's address, which the port check at the end relies on.
                browser.urls.clear();
                login->click();
                return !browser.urls.isEmpty();
            },
            [&](MSALoginDialog* dialog) {
                auto* retry = child<QPushButton>(dialog, "retryButton");
                retryWhileRunning = retry && retry->isVisibleTo(dialog);
                m_server->pendingPolls = 0;
                return true;
            },
        });
        const MinecraftAccountPtr account = MSALoginDialog::newAccount(nullptr);
        QCOMPARE(offered, (QStringList{"=Cancel", "retryButton=Try Again"}));
        QVERIFY(driver.finished());
        QCOMPARE(firstAddress, QString());
        QVERIFY(!retryWhileRunning);
        QVERIFY(account);
        QCOMPARE(account->profileName(), m_server->profileName);
        QCOMPARE(m_server->http().hits(QStringLiteral("/msa/consumers/oauth2/v2.0/devicecode")), 2);
        QTRY_VERIFY(portIsClosed(loopbackPort(browser.urls.first())));
    }

    // Microsoft's own words on a refused sign-in are text: markup in them is shown as typed, and
    // no link of theirs is offered.
    void refusalReasonIsPlainText()
    {
        m_server->pendingPolls = 1000000;
        UrlCatcher browser;
        const QString markup = QStringLiteral("<a href=\"https://evil.example/\">Sign in here</a> <b>now</b>");
        QStringList shown;
        QStringList links;
        ModalDriver driver({
            [&](MSALoginDialog* dialog) {
                if (child<QPushButton>(dialog, "loginButton")->toolTip().isEmpty())
                    return false;
                child<QPushButton>(dialog, "loginButton")->click();
                return !browser.urls.isEmpty();
            },
            [&](MSALoginDialog*) {
                // The browser comes back with the refusal, as the identity platform sends it.
                const QUrl authorize = browser.urls.first();
                QUrl callback(QUrlQuery(authorize).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
                QUrlQuery query;
                // The state value ties a callback to the sign-in that asked for it, so it is
                // copied from the sign-in address. With another value the refusal wouldn't count
                // as the answer to this attempt.
                query.addQueryItem(QStringLiteral("state"),
                                   QUrlQuery(authorize).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded));
                query.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
                query.addQueryItem(QStringLiteral("error_description"), markup);
                callback.setQuery(query);
                QNetworkAccessManager network;
                // Goes straight to the dialog's own listener and skips the identity server, so the
                // error description arrives exactly as written here.
                QNetworkReply* reply = network.get(QNetworkRequest(callback));
                QElapsedTimer waited;
                waited.start();
                while (!reply->isFinished() && waited.elapsed() < 5000)
                    QTest::qWait(5);
                delete reply;
                return true;
            },
            [&](MSALoginDialog* dialog) {
                // Looks for the words inside the markup, which are there whether the tags are
                // drawn or interpreted. The step therefore ends in both cases, and the checks
                // after the call tell them apart.
                if (!ShownText::anyContains(ShownText::texts(dialog), QStringLiteral("Sign in here")))
                    return false;
                shown = ShownText::texts(dialog);
                links = ShownText::links(dialog);
                UiShots::save(dialog, QStringLiteral("MSALoginDialog-refused"));
                buttonOf(dialog, QDialogButtonBox::Cancel)->click();
                return true;
            },
        });
        MSALoginDialog::newAccount(nullptr);
        QVERIFY(driver.finished());
        QVERIFY2(!links.join(QLatin1Char(' ')).contains(QStringLiteral("evil.example")), qPrintable(links.join(QLatin1Char(' '))));
        QVERIFY2(ShownText::anyContains(shown, markup), qPrintable(shown.join(QStringLiteral(" | "))));
        // Wherever these words appear, the tags must appear around them. A text with the words
        // alone would mean that some widget had interpreted the markup.
        for (const QString& text : shown)
            QVERIFY2(!text.contains(QStringLiteral("Sign in here")) || text.contains(markup), qPrintable(text));
    }

    void cancelAbortsBothFlows()
    {
        m_server->pendingPolls = 1000000;
        UrlCatcher browser;
        quint16 port = 0;
        ModalDriver driver({
            [&](MSALoginDialog* dialog) {
                if (child<QPushButton>(dialog, "loginButton")->toolTip().isEmpty() ||
                    child<QLabel>(dialog, "code")->text() == QLatin1String("CODE"))
                    return false;
                child<QPushButton>(dialog, "loginButton")->click();
                return !browser.urls.isEmpty();
            },
            [&](MSALoginDialog* dialog) {
                // Read before Cancel is pressed, while both flows are still waiting: the browser
                // flow on this port, the device flow on its polls.
                port = loopbackPort(browser.urls.first());
                buttonOf(dialog, QDialogButtonBox::Cancel)->click();
                return true;
            },
        });
        const MinecraftAccountPtr account = MSALoginDialog::newAccount(nullptr);
        QVERIFY(driver.finished());
        QVERIFY(!account);
        QTRY_VERIFY(portIsClosed(port));
        // The device code's polls stop too. A poll already on its way may still land; with no wait
        // between polls, a flow still polling would add many more in the next moments.
        QTest::qWait(200);
        // The count is taken after the pause that lets a last poll land. It has to be the same 300
        // ms later, which shows that no new polls are being sent.
        const int polls = m_server->http().hits(QStringLiteral("/msa/consumers/oauth2/v2.0/token"));
        QTest::qWait(300);
        QCOMPARE(m_server->http().hits(QStringLiteral("/msa/consumers/oauth2/v2.0/token")), polls);
    }
};

// Provides main() with an application object that the widgets need. The moc output is included
// after it because the classes using Q_OBJECT are defined in this source and not in a header.
QTEST_MAIN(AccountDialogsTest)
#include "tst_AccountDialogs.moc"
