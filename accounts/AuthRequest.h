#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <memory>

#include "AuthStep.h"
#include "HeaderProxy.h"
#include "NetRequest.h"

// One HTTP exchange of a sign-in step, made through the network layer. Unlike a plain download it
// keeps the answer body and status whatever the outcome, because the identity services explain a
// refusal in the body. Bodies and headers are never logged here: they may hold tokens. A request
// with a body or headers follows redirects only within its own server. A read may be sent again; a
// post never is, by the program or by the network stack under it.
class AuthRequest : public QObject {
    Q_OBJECT
public:
    using Headers = QList<Net::HeaderPair>;

    explicit AuthRequest(QObject* parent = nullptr);
    ~AuthRequest() override;

    void get(const QUrl& url, const Headers& headers = {});
    void postJson(const QUrl& url, const QJsonObject& body, const Headers& headers = {});
    // "application/x-www-form-urlencoded", every value fully percent-encoded.
    void postForm(const QUrl& url, const QList<QPair<QString, QString>>& fields, const Headers& headers = {});
    // Ends the exchange without a finished signal.
    void abort();
    // For exchanges whose refusals are part of the protocol (a device-code poll that is still
    // pending): the network layer then logs them at debug level only.
    void setClientErrorsExpected(bool expected) { m_clientErrorsExpected = expected; }

    bool isRunning() const;
    // A 2xx answer that arrived whole.
    bool succeeded() const;
    // The HTTP status; 0 or less when no answer came (the network failed).
    int status() const;
    QByteArray body() const;
    QString errorString() const;
    // A header of a successful answer.
    QByteArray replyHeader(const QByteArray& name) const;

    // How a failed exchange ends a step: trouble that may pass (no answer, a server error, a rate
    // limit) is soft; a refusal is hard.
    AccountTaskState failureState() const;
    // "<what> failed: <reason>" for the user.
    QString failureMessage(const QString& what) const;

    static Net::HeaderPair bearer(const QString& token);
    // "key=value&..." with every key and value fully percent-encoded.
    static QByteArray formEncode(const QList<QPair<QString, QString>>& fields);

Q_SIGNALS:
    void finished();

private:
    void send(Net::NetRequest::Ptr request, Headers headers, bool carriesSecret);

    Net::NetRequest::Ptr m_request;
    std::shared_ptr<QByteArray> m_body;
    std::shared_ptr<QList<QPair<QByteArray, QByteArray>>> m_replyHeaders;
    bool m_clientErrorsExpected = false;
};
