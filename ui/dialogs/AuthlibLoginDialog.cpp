/*
 * Signs in to an authentication server of the user's choice and yields the resulting account.
 * Edits run through updateAcceptAllowed, which opens the Log in button only for an acceptable
 * address with a user name and a password. Pressing it makes an account and a sign-in task;
 * success accepts the dialog, and newAccount then returns m_account. Failure drops both objects
 * and unlocks the fields for another try. The account and the task belong together: cancelling or
 * failing clears the two at once.
 */
#include "AuthlibLoginDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "AccountData.h"
#include "dialogs/DialogRunner.h"
#include "themes/StatusColors.h"

AuthlibLoginDialog::AuthlibLoginDialog(QWidget* parent) : QDialog(parent)
{
    resize(420, 220);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto* intro = new QLabel(tr("Log in to a custom Yggdrasil/authlib-injector auth server (for example LittleSkin, Ely.by or a "
                                "self-hosted Blessing Skin server)."),
                             this);
    intro->setObjectName(QStringLiteral("introLabel"));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_apiRootEdit = new QLineEdit(this);
    m_apiRootEdit->setObjectName(QStringLiteral("apiRootEdit"));
    m_apiRootEdit->setPlaceholderText(tr("API root URL (https://littleskin.cn/api/yggdrasil)"));
    layout->addWidget(m_apiRootEdit);
    m_usernameEdit = new QLineEdit(this);
    m_usernameEdit->setObjectName(QStringLiteral("usernameEdit"));
    m_usernameEdit->setPlaceholderText(tr("Username or email"));
    layout->addWidget(m_usernameEdit);
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setPlaceholderText(tr("Password"));
    layout->addWidget(m_passwordEdit);
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setWordWrap(true);
    layout->addWidget(m_statusLabel);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_buttonBox);

    setWindowTitle(tr("Add Authlib Account"));
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Log in"));
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    m_buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));

    for (QLineEdit* edit : {m_apiRootEdit, m_usernameEdit, m_passwordEdit})
        connect(edit, &QLineEdit::textChanged, this, &AuthlibLoginDialog::updateAcceptAllowed);
    // Log in does not accept the dialog: it starts the sign-in, and the dialog stays open until
    // the task succeeds.
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &AuthlibLoginDialog::startLogin);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

AuthlibLoginDialog::~AuthlibLoginDialog()
{
    if (m_task) {
        // Disconnected before the abort, so that a failure reported by the abort cannot call into
        // a dialog that is being destroyed.
        m_task->disconnect(this);
        if (m_task->isRunning())
            m_task->abort();
    }
}

void AuthlibLoginDialog::reject()
{
    if (m_task) {
        // The same order as in the destructor: an abort that still reached onTaskFailed would
        // unlock the fields and show an error while the dialog closes.
        m_task->disconnect(this);
        if (m_task->isRunning())
            m_task->abort();
        m_task.reset();
        // With the account cleared, account() gives null after a cancel and not one that is half
        // signed in.
        m_account.reset();
    }
    QDialog::reject();
}

MinecraftAccountPtr AuthlibLoginDialog::newAccount(QWidget* parent, const QString& title, const QString& serverUrl, const QString& username)
{
    AuthlibLoginDialog dialog(parent);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    if (!serverUrl.isEmpty())
        dialog.m_apiRootEdit->setText(serverUrl);
    if (!username.isEmpty()) {
        dialog.m_usernameEdit->setText(username);
        dialog.m_passwordEdit->setFocus();
    }
    // Filling in a field already runs the check through textChanged; this call covers the case
    // where nothing was filled in.
    dialog.updateAcceptAllowed();
    if (DialogRunner::exec(&dialog) == QDialog::Accepted)
        return dialog.m_account;
    return nullptr;
}

void AuthlibLoginDialog::updateAcceptAllowed()
{
    QPushButton* ok = m_buttonBox->button(QDialogButtonBox::Ok);
    const QString root = m_apiRootEdit->text().trimmed();
    // An empty address is not an error yet, so the button is off without a complaint.
    if (root.isEmpty()) {
        m_statusLabel->clear();
        ok->setEnabled(false);
        return;
    }
    // Strict parsing refuses a malformed address instead of repairing it. "example.org/api"
    // parses, but as a path without a host, so it fails the host test and gets the HTTPS message.
    const QUrl url(root, QUrl::StrictMode);
    if (url.isValid() && !url.host().isEmpty() && AccountData::isSecureAuthServerUrl(url)) {
        m_statusLabel->clear();
        // The user name is trimmed, so blanks alone do not count; the password is taken as typed,
        // since spaces may belong to it.
        ok->setEnabled(!m_usernameEdit->text().trimmed().isEmpty() && !m_passwordEdit->text().isEmpty());
        return;
    }
    m_statusLabel->setText(tr("The auth server URL must use HTTPS (plain http:// is only allowed on localhost)."));
    ok->setEnabled(false);
}

void AuthlibLoginDialog::setInputsEnabled(bool enabled)
{
    m_apiRootEdit->setEnabled(enabled);
    m_usernameEdit->setEnabled(enabled);
    m_passwordEdit->setEnabled(enabled);
}

void AuthlibLoginDialog::startLogin()
{
    const QString root = m_apiRootEdit->text().trimmed();
    const QString username = m_usernameEdit->text().trimmed();
    const QString password = m_passwordEdit->text();
    m_account = MinecraftAccount::createAuthlib(root);
    m_task = m_account->loginAuthlib(username, password);
    // Without a task there is no signal to wait for, so the failure is reported directly;
    // onTaskFailed copes with a null task.
    if (!m_task) {
        onTaskFailed(tr("The account could not be signed in."));
        return;
    }
    // The fields and the button stay locked while the task runs, so a second sign-in cannot
    // replace m_task and m_account under the first.
    setInputsEnabled(false);
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    m_statusLabel->setText(tr("Logging in…"));
    connect(m_task.get(), &Task::succeeded, this, &QDialog::accept);
    connect(m_task.get(), &Task::failed, this, &AuthlibLoginDialog::onTaskFailed);
    // Queued, so the task starts from the event loop after this method has returned; even one that
    // ends at once then reports to a finished set-up.
    QMetaObject::invokeMethod(m_task.get(), &Task::start, Qt::QueuedConnection);
}

void AuthlibLoginDialog::onTaskFailed(const QString& reason)
{
    if (m_task)
        m_task->disconnect(this);
    m_task.reset();
    m_account.reset();
    // Must come before the focus call below, as a disabled field cannot take the focus.
    setInputsEnabled(true);
    // The OK rule first: it clears the status line, which must keep the reason.
    updateAcceptAllowed();
    // The reason may carry text from the server, so it is escaped before it goes into the markup.
    StatusColors::setText(m_statusLabel, QStringLiteral("<font color='red'>%1</font>").arg(reason.toHtmlEscaped()));
    // Disabling the fields took the focus away; the password is what is most often typed again.
    m_passwordEdit->setFocus(Qt::OtherFocusReason);
    // Selected whole, so that typing replaces the refused password.
    m_passwordEdit->selectAll();
}
