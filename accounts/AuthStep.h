#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include "AccountData.h"
#include "QObjectPtr.h"

// How a sign-in step, and so a flow, ended.
enum class AccountTaskState {
    Succeeded,
    FailedSoft,  // passing trouble (network, a server error): the account is kept and tried again later
    FailedHard,  // the sign-in is refused: the user has to sign in again
    FailedGone,  // the account no longer exists at its service
};

// One step of a sign-in flow. It works on the account's data, which outlives it, and ends with
// exactly one finished signal. Owned by its AuthFlow, or by whoever runs it alone.
class AuthStep : public QObject {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<AuthStep>;

    explicit AuthStep(AccountData* data) : m_data(data) {}
    ~AuthStep() override = default;

    // The status text while it runs.
    virtual QString describe() const = 0;
    // A failure of an optional step is logged and the flow goes on.
    virtual bool isOptional() const { return false; }
    // Whether the step waits for the user (a browser or a device code).
    virtual bool isInteractive() const { return false; }
    // Stops the step without a finished signal.
    virtual void abort() {}

public Q_SLOTS:
    virtual void perform() = 0;

Q_SIGNALS:
    void finished(AccountTaskState state, QString message);
    void authorizeWithBrowser(const QUrl& url);
    void authorizeWithBrowserWithExtra(QString url, QString code, int expiresIn);

protected:
    AccountData* m_data;
};
