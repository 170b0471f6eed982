#pragma once

#include "ApiHeaderProxy.h"
#include "Upload.h"

// Uploads that carry the mod platforms' API headers for the hosts that want them.
namespace Net::ApiUpload {

std::pair<Upload::Ptr, std::shared_ptr<QByteArray>> makeByteArray(const QUrl& url, const QByteArray& postData, Resend resend);

}  // namespace Net::ApiUpload
