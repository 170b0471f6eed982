#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

#include "ByteArraySink.h"
#include "NetRequest.h"
#include "ScreenShot.h"

// Makes a hidden album of screenshots already uploaded, by their delete hashes; run only after
// every upload of those screenshots has ended.
class ImgurAlbumCreation : public Net::NetRequest {
    Q_OBJECT
public:
    struct Result {
        QString deleteHash;
        QString id;
    };

    // Collects the host's answer in memory, bounded as every answer read into memory is.
    class Sink : public Net::ByteArraySink {
    public:
        explicit Sink(std::shared_ptr<Result> result) : m_result(std::move(result)) {}
        Task::State finalize(QNetworkReply& reply) override;

    private:
        std::shared_ptr<Result> m_result;
    };

    // Sent once: a second send would make a second album.
    explicit ImgurAlbumCreation(QList<ScreenShot::Ptr> screenshots) : NetRequest(Net::Resend::Never), m_screenshots(std::move(screenshots))
    {
    }

    static Net::NetRequest::Ptr make(std::shared_ptr<Result> output, const QList<ScreenShot::Ptr>& screenshots);

protected:
    QNetworkReply* getReply(QNetworkRequest& request) override;

private:
    QList<ScreenShot::Ptr> m_screenshots;
};
