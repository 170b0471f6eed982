#pragma once

#include <QByteArray>
#include <QUrl>
#include <memory>
#include <utility>

#include "NetRequest.h"

namespace Net {

// A POST of a byte array, "application/json" unless the caller set a content type of its own.
class Upload : public NetRequest {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<Upload>;

    Upload();

    // The answer goes into memory.
    static std::pair<Ptr, std::shared_ptr<QByteArray>> makeByteArray(const QUrl& url, const QByteArray& postData);

protected:
    QNetworkReply* getReply(QNetworkRequest& request) override;

    QByteArray m_postData;
};

}  // namespace Net
