#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslError>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <memory>

#include "HeaderProxy.h"
#include "Resend.h"
#include "Sink.h"
#include "Task.h"
#include "Validator.h"

class QNetworkAccessManager;

namespace Net {

// One HTTP(S) request: the one road of the launcher's network traffic. Streams the reply body into its
// sink, asks its header proxies for headers before every attempt, follows redirects itself (safely),
// backs off on transient statuses when asked to, and commits or discards what the sink received.
// Normally run by a NetJob, which hands it the network access manager. Lives on the GUI thread.
class NetRequest : public Task {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<NetRequest>;

    enum class Option {
        NoOptions = 0,
        KeepLocalOnFailure = 1,    // a network failure still succeeds when the sink has local data from before
        EternalEntry = 2,          // the cache record written by the request never expires
        RetryTransient = 4,        // transient HTTP statuses are retried with back-off (a request that may be resent only)
        ClientErrorsExpected = 8,  // a 4xx answer is part of the caller's protocol (a poll still pending): logged at debug
        SyncedLater = 16,          // the owner syncs the file system after the job: the file's write-out starts at its commit
    };
    Q_DECLARE_FLAGS(Options, Option)

    // Redirects followed for one run before the request gives up.
    static constexpr int kMaxRedirects = 20;

    explicit NetRequest(Resend resend);
    ~NetRequest() override;

    bool canAbort() const override { return true; }

    // The sink takes ownership; call after the factory made the sink.
    void addValidator(Validator* validator);
    // Takes ownership.
    void addHeaderProxy(HeaderProxy* proxy);
    void addOptions(Options options) { m_options |= options; }
    Options options() const { return m_options; }

    void setNetwork(QNetworkAccessManager* network) { m_network = network; }
    QNetworkAccessManager* network() const { return m_network.data(); }

    // Where the request is, or ended: a redirect moves it on.
    QUrl url() const { return m_url; }
    // Before the start only. Every run starts here, wherever the redirects of an earlier run led.
    void setUrl(const QUrl& url)
    {
        m_url = url;
        m_originUrl = url;
    }

    Sink* sink() const { return m_sink.get(); }
    // Takes ownership; the sink before it is deleted.
    void setSink(Sink* sink) { m_sink.reset(sink); }

    // -1 without a reply; 0 for a reply without a status.
    int replyStatusCode() const;
    QNetworkReply::NetworkError error() const;
    QString errorString() const;
    // The reply has ended and only the sink's own finishing (the file's commit) is left.
    bool isFinishing() const { return m_finalizing; }
    // Whether the request may be sent again after a failed attempt, as its maker said.
    Resend resend() const { return m_resend; }
    bool mayResend() const { return m_resend == Resend::Safe; }
    // The last run failed because the answer went past a size bound, which asking again cannot heal.
    bool failedAsTooLarge() const { return m_failedAsTooLarge; }
    // The last run failed on a redirect it would not follow (too many, or to a refused address): the
    // server's answer, which asking again does not change.
    bool failedOnRedirect() const { return m_failedOnRedirect; }

public Q_SLOTS:
    bool abort() override;

Q_SIGNALS:
    // The transfer is over and the request only waits for its sink to finish.
    void transferEnded();

private Q_SLOTS:
    void onProgress(qint64 bytesReceived, qint64 bytesTotal);
    void downloadError(QNetworkReply::NetworkError error);
    void sslErrors(const QList<QSslError>& errors);
    void downloadFinished();
    void downloadReadyRead();
    void headersArrived();

protected Q_SLOTS:
    void executeTask() override;

protected:
    // Sends the prepared request through send(); null when it could not be sent (the request then
    // fails, unless the kind already ended it).
    virtual QNetworkReply* getReply(QNetworkRequest& request) = 0;
    // The one way a kind sends: with the method and body, by the request's resend rule. A request that is
    // never resent hands the network stack its body as a stream that can be read only once, and a bodyless
    // one an empty such stream, so that the stack's own resend on a connection closed or reset before the
    // answer (which it makes for every method) ends the reply with an error instead of sending it again.
    QNetworkReply* send(QNetworkRequest& request, const QByteArray& method, const QByteArray& body = {});

    using LogCategory = const QLoggingCategory& (*)();
    void setLogCategory(LogCategory category) { m_logCategory = category; }
    const QLoggingCategory& logCategory() const { return m_logCategory(); }

private:
    // Guarded: the manager belongs to the services, which may go away while the request waits (for
    // its turn in a job, a retry round, a back-off); it then fails instead of sending through it.
    QPointer<QNetworkAccessManager> m_network;

    void startAttempt();
    void finalized(State state);
    void replaceReply(QNetworkReply* reply);
    QByteArray readSlice();
    bool followRedirect();
    void failAttempt(const QString& reason);
    void endWith(State state);
    QString uidText() const;
    void releaseReply();

    std::unique_ptr<Sink> m_sink;
    Options m_options;
    LogCategory m_logCategory;
    std::chrono::steady_clock::time_point m_attemptStart;
    // Owned by the request, but the network access manager is its parent and may delete it first.
    QPointer<QNetworkReply> m_reply;
    QByteArray m_errorBody;
    QUrl m_url;
    QList<std::shared_ptr<HeaderProxy>> m_headerProxies;
    int m_backoffCount = 0;
    std::unique_ptr<QTimer> m_retryTimer;  // made on the first back-off

    QUrl m_originUrl;           // the address asked for, where every run starts before any redirect
    bool m_leftOrigin = false;  // a redirect of this run led to another host
    int m_redirects = 0;
    bool m_redirectedAsGet = false;  // a redirect of this run asked for a GET without the body
    Resend m_resend;
    bool m_failedAsTooLarge = false;
    bool m_failedOnRedirect = false;
    qint64 m_bytesThisAttempt = 0;
    qint64 m_uploadSent = 0;      // of the body, as handed to the connection this attempt
    qint64 m_uploadTotal = 0;     // the body's size, as send() was given it
    QString m_attemptFailReason;  // a reason more precise than the reply's error text
    bool m_finalizing = false;    // the sink is finishing the current attempt in the background

    // What the last reply answered, kept once the request has ended and the reply is gone.
    struct EndedReply {
        int statusCode = -1;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QString errorString;  // as the reply gave it
        QUrl url;             // of the reply, taken out of errorString on reading
    };
    EndedReply m_endedReply;

    static constexpr std::chrono::milliseconds kDetailsInterval{250};
    bool m_detailsShown = false;  // the details text of this attempt was made at least once
    std::chrono::steady_clock::time_point m_detailsShownAt;
};

}  // namespace Net

Q_DECLARE_OPERATORS_FOR_FLAGS(Net::NetRequest::Options)
