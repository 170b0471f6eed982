#pragma once

#include <QDialog>
#include <QImage>
#include <QUrl>

#include "AuthFlow.h"
#include "MinecraftAccount.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QDialogButtonBox;

// Adds a Microsoft account: the browser sign-in and the device code run side by side on one new
// account, and whichever succeeds first ends the dialog.
class MSALoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit MSALoginDialog(QWidget* parent = nullptr);
    ~MSALoginDialog() override;

    // The signed-in account, or null when the user gave up or a sign-in failed.
    static MinecraftAccountPtr newAccount(QWidget* parent);

    // Starts both flows, then runs the modal loop.
    int exec() override;

    // What the QR code carries for that verification address and code: Microsoft's device-login
    // page gets the code appended, any other address is taken as it is.
    static QString qrAddress(const QString& url, const QString& code);
    // The QR code of the text, drawn centred on a white square of that size; white when the text
    // cannot be encoded.
    static QImage drawQrCode(const QString& text, int size = 150);

    MinecraftAccountPtr account() const { return m_account; }

private Q_SLOTS:
    void onTaskFailed(const QString& reason);
    void onDeviceFlowStatus(const QString& status);
    void onAuthFlowStatus(const QString& status);
    void authorizeWithBrowser(const QUrl& url);
    void authorizeWithBrowserWithExtra(const QString& url, const QString& code, int expiresIn);

private:
    void buildForm();
    // A new account with both flows, started from the event loop.
    void startFlows();
    // After a failure: both flows again, from the waiting state.
    void retry();
    void connectFlow(AuthFlow* flow, void (MSALoginDialog::*statusSlot)(const QString&));
    void disconnectFlows();
    void abortFlows();
    void settle(QStackedWidget* stack);
    void done(int result) override;

    QStackedWidget* m_stack2 = nullptr;
    QLabel* m_loadingLabel2 = nullptr;
    QLabel* m_status2 = nullptr;
    QPushButton* m_loginButton = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_loadingLabel = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_qr = nullptr;
    QLabel* m_code = nullptr;
    QPushButton* m_copyCode = nullptr;
    QLabel* m_qrMessage = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    QPushButton* m_retryButton = nullptr;

    MinecraftAccountPtr m_account;
    AuthFlow::Ptr m_browserFlow;
    AuthFlow::Ptr m_deviceFlow;
    QUrl m_browserUrl;
    QList<QMetaObject::Connection> m_flowConnections;
};
