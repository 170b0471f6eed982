/*
 * Sends a fixed byte array as a POST and collects the answer in memory. makeByteArray() sets up
 * the request and its sink; getReply() sends the same stored bytes at every attempt.
 */
#include "Upload.h"

#include <QNetworkAccessManager>

#include "ByteArraySink.h"
#include "Logging.h"

namespace Net {

Upload::Upload(Resend resend) : NetRequest(resend)
{
    setLogCategory(taskUploadLogC);
}

std::pair<Upload::Ptr, std::shared_ptr<QByteArray>> Upload::makeByteArray(const QUrl& url,
                                                                          const QByteArray& postData,
                                                                          Resend resend,
                                                                          qint64 limit)
{
    auto upload = makeShared<Upload>(resend);
    upload->setUrl(url);
    upload->m_postData = postData;
    auto* sink = new ByteArraySink(limit);
    upload->setSink(sink);
    // The array is shared with the sink, so the caller can still read the answer through its own
    // pointer.
    return {upload, sink->output()};
}

QNetworkReply* Upload::getReply(QNetworkRequest& request)
{
    // A content type set in either way, as a known or a raw header, is the caller's and stays.
    if (!request.header(QNetworkRequest::ContentTypeHeader).isValid() && !request.hasRawHeader("Content-Type"))
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    return send(request, "POST", m_postData);
}

}  // namespace Net
