#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include "AccountData.h"
#include "AuthStep.h"
#include "Task.h"

// Runs an account's sign-in steps, one after another, on its data: Microsoft (browser or device
// code, or the refresh of the stored token), Xbox Live, XSTS, the game services' login, ownership,
// profile and skin; a custom server's login and profile; or, offline, only the custom skin server.
// The account data must outlive the flow. Started by whoever holds it; abort() stops it at once.
class AuthFlow : public Task {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<AuthFlow>;

    enum class Action {
        Refresh,     // renew the stored sign-in without the user
        Login,       // interactive: the browser for Microsoft, the user name and password for a custom server
        DeviceCode,  // interactive: the Microsoft device code
    };

    explicit AuthFlow(AccountData* data, Action action = Action::Refresh, QObject* parent = nullptr);
    ~AuthFlow() override;

    Action action() const { return m_action; }
    // The credentials of a custom server's login; kept only until the login step has them.
    void setCredentials(const QString& username, const QString& password);
    // How the flow ended (or Succeeded while it has not failed).
    AccountTaskState taskState() const { return m_taskState; }

    bool canAbort() const override { return true; }

public Q_SLOTS:
    bool abort() override;

Q_SIGNALS:
    void authorizeWithBrowser(const QUrl& url);
    void authorizeWithBrowserWithExtra(QString url, QString code, int expiresIn);

protected:
    void executeTask() override;

private Q_SLOTS:
    void stepFinished(AccountTaskState state, QString message);

private:
    void buildSteps();
    void nextStep();
    void stopCurrentStep();
    void finishFlow(AccountTaskState state, const QString& message);
    // Another flow on the same data has just signed the account in.
    void signedInElsewhere();

    AccountData* m_data;
    Action m_action;
    QString m_username;
    QString m_password;
    QList<AuthStep::Ptr> m_steps;
    AuthStep::Ptr m_currentStep;
    AccountState m_stateBefore = AccountState::Unchecked;
    AccountTaskState m_taskState = AccountTaskState::Succeeded;
};
