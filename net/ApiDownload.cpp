/*
 * Each factory builds the request through its Download counterpart and then attaches an
 * ApiHeaderProxy, which chooses headers from the request's URL when asked for them.
 */
#include "ApiDownload.h"

namespace Net::ApiDownload {

Download::Ptr makeCached(const QUrl& url, MetaEntry::Ptr entry, Resend resend, NetRequest::Options options)
{
    auto download = Download::makeCached(url, std::move(entry), resend, options);
    download->addHeaderProxy(new ApiHeaderProxy());
    return download;
}

Download::Ptr makeFile(const QUrl& url, const QString& path, Resend resend, NetRequest::Options options, const ModrinthDownloadMeta& meta)
{
    auto download = Download::makeFile(url, path, resend, options);
    // Metadata with an empty reason, the default, adds no modrinth-download-meta header.
    download->addHeaderProxy(new ApiHeaderProxy(meta));
    return download;
}

std::pair<Download::Ptr, std::shared_ptr<QByteArray>> makeByteArray(const QUrl& url, Resend resend, NetRequest::Options options)
{
    auto result = Download::makeByteArray(url, resend, options);
    result.first->addHeaderProxy(new ApiHeaderProxy());
    return result;
}

}  // namespace Net::ApiDownload
