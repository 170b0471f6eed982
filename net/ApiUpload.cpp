#include "ApiUpload.h"

namespace Net::ApiUpload {

std::pair<Upload::Ptr, std::shared_ptr<QByteArray>> makeByteArray(const QUrl& url, const QByteArray& postData)
{
    auto result = Upload::makeByteArray(url, postData);
    result.first->addHeaderProxy(new ApiHeaderProxy());
    return result;
}

}  // namespace Net::ApiUpload
