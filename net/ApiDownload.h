/*
 * Wraps the Download factories so that a caller gets the same kind of request with header
 * selection already attached.
 */
#pragma once

#include "ApiHeaderProxy.h"
#include "Download.h"

// Downloads that carry the mod platforms' API headers for the hosts that want them.
namespace Net::ApiDownload {

Download::Ptr makeCached(const QUrl& url, MetaEntry::Ptr entry, Resend resend, NetRequest::Options options = NetRequest::Option::NoOptions);
// A game version or loader without a reason sends nothing, since the proxy tests the reason first.
Download::Ptr makeFile(const QUrl& url,
                       const QString& path,
                       Resend resend,
                       NetRequest::Options options = NetRequest::Option::NoOptions,
                       const ModrinthDownloadMeta& meta = {});
// No limit can be passed here, so the default of 16 MiB applies.
std::pair<Download::Ptr, std::shared_ptr<QByteArray>> makeByteArray(const QUrl& url,
                                                                    Resend resend,
                                                                    NetRequest::Options options = NetRequest::Option::NoOptions);

}  // namespace Net::ApiDownload
