#pragma once

#include <QByteArray>
#include <QUrl>
#include <memory>
#include <utility>

#include "ByteArraySink.h"
#include "NetRequest.h"

namespace Net {

// A POST of a byte array, "application/json" unless the caller set a content type of its own.
class Upload : public NetRequest {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<Upload>;

    Upload();

    // The answer goes into memory; past the limit it fails the request as too large.
    static std::pair<Ptr, std::shared_ptr<QByteArray>> makeByteArray(const QUrl& url,
                                                                     const QByteArray& postData,
                                                                     qint64 limit = ByteArraySink::kDefaultLimit);

protected:
    QNetworkReply* getReply(QNetworkRequest& request) override;

    QByteArray m_postData;
};

}  // namespace Net
