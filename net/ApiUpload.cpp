/*
 * Builds the upload and attaches the header proxy before handing it over, with the answer's array.
 */
#include "ApiUpload.h"

namespace Net::ApiUpload {

std::pair<Upload::Ptr, std::shared_ptr<QByteArray>> makeByteArray(const QUrl& url, const QByteArray& postData, Resend resend)
{
    auto result = Upload::makeByteArray(url, postData, resend);
    result.first->addHeaderProxy(new ApiHeaderProxy());
    return result;
}

}  // namespace Net::ApiUpload
