#pragma once

#include <QDialog>

#include "AuthFlow.h"
#include "MinecraftAccount.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// Adds an account of a custom authentication server (Yggdrasil, authlib-injector): the server's
// API root, a user name and a password; insecure addresses are refused before any request.
class AuthlibLoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit AuthlibLoginDialog(QWidget* parent = nullptr);
    ~AuthlibLoginDialog() override;

    // An empty title keeps the default; the address and user name are put in when not empty.
    static MinecraftAccountPtr newAccount(QWidget* parent,
                                          const QString& title = QString(),
                                          const QString& serverUrl = QString(),
                                          const QString& username = QString());

    MinecraftAccountPtr account() const { return m_account; }

public Q_SLOTS:
    // Cancel and Escape alike stop a sign-in that runs; its late answer then changes nothing.
    void reject() override;

private Q_SLOTS:
    void updateAcceptAllowed();
    void onTaskFailed(const QString& reason);

private:
    void startLogin();
    void setInputsEnabled(bool enabled);

    QLineEdit* m_apiRootEdit = nullptr;
    QLineEdit* m_usernameEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QLabel* m_statusLabel = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

    MinecraftAccountPtr m_account;
    AuthFlow::Ptr m_task;
};
