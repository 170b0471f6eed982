#pragma once

#include <QByteArray>
#include <QUrl>
#include <memory>
#include <utility>

#include "ByteArraySink.h"
#include "NetRequest.h"

namespace Net {

// A POST of a byte array, "application/json" unless the caller set a content type of its own. Whether it
// may be sent again is the maker's to say: a query may, an upload may not.
class Upload : public NetRequest {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<Upload>;

    explicit Upload(Resend resend);

    // The answer goes into memory; past the limit it fails the request as too large.
    static std::pair<Ptr, std::shared_ptr<QByteArray>> makeByteArray(const QUrl& url,
                                                                     const QByteArray& postData,
                                                                     Resend resend,
                                                                     qint64 limit = ByteArraySink::kDefaultLimit);

protected:
    QNetworkReply* getReply(QNetworkRequest& request) override;

    QByteArray m_postData;
};

}  // namespace Net
