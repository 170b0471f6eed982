#include "Download.h"

#include <QNetworkAccessManager>

#include "ByteArraySink.h"
#include "FileSink.h"
#include "Logging.h"
#include "MetaCacheSink.h"
#include "NetUtils.h"

namespace Net {

Download::Download()
{
    setLogCategory(taskDownloadLogC);
}

Download::Ptr Download::makeCached(const QUrl& url, MetaEntry::Ptr entry, Options options)
{
    auto download = makeShared<Download>();
    download->setObjectName(QStringLiteral("CACHE:") + logSafeUrl(url));
    download->setUrl(url);
    download->addOptions(options);
    download->setSink(new MetaCacheSink(std::move(entry), options.testFlag(Option::EternalEntry)));
    return download;
}

Download::Ptr Download::makeFile(const QUrl& url, const QString& path, Options options)
{
    auto download = makeShared<Download>();
    download->setObjectName(QStringLiteral("FILE:") + logSafeUrl(url));
    download->setUrl(url);
    download->addOptions(options);
    download->setSink(new FileSink(path, options.testFlag(Option::SyncedLater)));
    return download;
}

std::pair<Download::Ptr, std::shared_ptr<QByteArray>> Download::makeByteArray(const QUrl& url, Options options, qint64 limit)
{
    auto download = makeShared<Download>();
    download->setObjectName(QStringLiteral("BYTES:") + logSafeUrl(url));
    download->setUrl(url);
    download->addOptions(options);
    auto* sink = new ByteArraySink(limit);
    download->setSink(sink);
    return {download, sink->output()};
}

QNetworkReply* Download::getReply(QNetworkRequest& request)
{
    return m_network->get(request);
}

}  // namespace Net
