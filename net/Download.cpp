/*
 * Assembles GET requests: each factory sets the name, address and options, then installs the sink
 * that decides where the body goes. The request is returned unstarted, and getReply supplies the
 * verb when it is sent.
 */
#include "Download.h"

#include <QNetworkAccessManager>

#include "ByteArraySink.h"
#include "FileSink.h"
#include "Logging.h"
#include "MetaCacheSink.h"
#include "NetUtils.h"

namespace Net {

Download::Download(Resend resend) : NetRequest(resend)
{
    setLogCategory(taskDownloadLogC);
}

Download::Ptr Download::makeCached(const QUrl& url, MetaEntry::Ptr entry, Resend resend, Options options)
{
    auto download = makeShared<Download>(resend);
    download->setObjectName(QStringLiteral("CACHE:") + logSafeUrl(url));
    download->setUrl(url);
    download->addOptions(options);
    // The sink receives the flag by value, so adding EternalEntry to the request afterwards would
    // not reach it.
    download->setSink(new MetaCacheSink(std::move(entry), options.testFlag(Option::EternalEntry)));
    return download;
}

Download::Ptr Download::makeFile(const QUrl& url, const QString& path, Resend resend, Options options)
{
    auto download = makeShared<Download>(resend);
    download->setObjectName(QStringLiteral("FILE:") + logSafeUrl(url));
    download->setUrl(url);
    download->addOptions(options);
    // SyncedLater is likewise fixed here, when the sink is built.
    download->setSink(new FileSink(path, options.testFlag(Option::SyncedLater)));
    return download;
}

std::pair<Download::Ptr, std::shared_ptr<QByteArray>> Download::makeByteArray(const QUrl& url, Resend resend, Options options, qint64 limit)
{
    auto download = makeShared<Download>(resend);
    download->setObjectName(QStringLiteral("BYTES:") + logSafeUrl(url));
    download->setUrl(url);
    download->addOptions(options);
    auto* sink = new ByteArraySink(limit);
    download->setSink(sink);
    // The array is taken from the sink itself, so the caller sees what the sink writes and can
    // keep it after the request is gone.
    return {download, sink->output()};
}

QNetworkReply* Download::getReply(QNetworkRequest& request)
{
    return send(request, "GET");
}

}  // namespace Net
