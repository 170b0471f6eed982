#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include "ByteArraySink.h"
#include "NetRequest.h"
#include "ScreenShot.h"

// Posts one PNG screenshot to the image host; its sink fills the screenshot's link, id and
// delete hash from the reply.
class ImgurUpload : public Net::NetRequest {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<ImgurUpload>;

    // Collects the host's answer in memory, bounded as every answer read into memory is.
    class Sink : public Net::ByteArraySink {
    public:
        explicit Sink(ScreenShot::Ptr shot) : m_shot(std::move(shot)) {}
        Task::State finalize(QNetworkReply& reply) override;

    private:
        ScreenShot::Ptr m_shot;
    };

    // Sent once: a second send would upload the picture twice.
    explicit ImgurUpload(const QFileInfo& fileInfo) : NetRequest(Net::Resend::Never), m_fileInfo(fileInfo) {}

    static Net::NetRequest::Ptr make(ScreenShot::Ptr shot);

    // The host's API root (ending in "/") and the client id; the build's values unless a test
    // points them elsewhere.
    static QString& apiBaseUrl();
    static QString& clientId();
    // The web address in front of "/a/" and an album id.
    static QString& albumWebBase();

protected:
    QNetworkReply* getReply(QNetworkRequest& request) override;

private:
    QFileInfo m_fileInfo;
};
