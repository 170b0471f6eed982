#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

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

    class Sink : public Net::Sink {
    public:
        explicit Sink(std::shared_ptr<Result> result) : m_result(std::move(result)) {}
        Task::State init(QNetworkRequest& request) override;
        Task::State write(QByteArray& data) override;
        Task::State abort() override;
        Task::State finalize(QNetworkReply& reply) override;
        bool hasLocalData() override { return false; }

    private:
        std::shared_ptr<Result> m_result;
        QByteArray m_output;
    };

    explicit ImgurAlbumCreation(QList<ScreenShot::Ptr> screenshots) : m_screenshots(std::move(screenshots)) {}

    static Net::NetRequest::Ptr make(std::shared_ptr<Result> output, const QList<ScreenShot::Ptr>& screenshots);

protected:
    QNetworkReply* getReply(QNetworkRequest& request) override;

private:
    QList<ScreenShot::Ptr> m_screenshots;
};
