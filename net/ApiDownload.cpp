#include "ApiDownload.h"

namespace Net::ApiDownload {

Download::Ptr makeCached(const QUrl& url, MetaEntry::Ptr entry, NetRequest::Options options)
{
    auto download = Download::makeCached(url, std::move(entry), options);
    download->addHeaderProxy(new ApiHeaderProxy());
    return download;
}

Download::Ptr makeFile(const QUrl& url, const QString& path, NetRequest::Options options, const ModrinthDownloadMeta& meta)
{
    auto download = Download::makeFile(url, path, options);
    download->addHeaderProxy(new ApiHeaderProxy(meta));
    return download;
}

std::pair<Download::Ptr, std::shared_ptr<QByteArray>> makeByteArray(const QUrl& url, NetRequest::Options options)
{
    auto result = Download::makeByteArray(url, options);
    result.first->addHeaderProxy(new ApiHeaderProxy());
    return result;
}

}  // namespace Net::ApiDownload
