#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>
#include <utility>

#include "ByteArraySink.h"
#include "MetaEntry.h"
#include "NetRequest.h"

namespace Net {

// A GET. Built through the factories, which choose the sink (the HTTP cache, a file, or memory) and
// take the maker's word on whether it may be sent again.
class Download : public NetRequest {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<Download>;

    explicit Download(Resend resend);

    // Into the cache record's file; a fresh record is not fetched again.
    static Ptr makeCached(const QUrl& url, MetaEntry::Ptr entry, Resend resend, Options options = Option::NoOptions);
    // Into the file at the path, replaced whole or not at all.
    static Ptr makeFile(const QUrl& url, const QString& path, Resend resend, Options options = Option::NoOptions);
    // Into memory: the array holds the whole body once the request has succeeded. A body past the
    // limit fails the request as too large.
    static std::pair<Ptr, std::shared_ptr<QByteArray>> makeByteArray(const QUrl& url,
                                                                     Resend resend,
                                                                     Options options = Option::NoOptions,
                                                                     qint64 limit = ByteArraySink::kDefaultLimit);

protected:
    QNetworkReply* getReply(QNetworkRequest& request) override;
};

}  // namespace Net
