#pragma once

#include <QString>

#include "HeaderProxy.h"

namespace Net {

// Why a file is fetched from the Modrinth file host, told to it in the "modrinth-download-meta" header.
struct ModrinthDownloadMeta {
    QString reason;
    QString gameVersion;
    QString loader;
};

// The API key, token and download metadata of the mod platforms, each sent only to its own hosts.
class ApiHeaderProxy : public HeaderProxy {
public:
    ApiHeaderProxy() = default;
    explicit ApiHeaderProxy(ModrinthDownloadMeta meta) : m_meta(std::move(meta)) {}

    QList<HeaderPair> headers(const QNetworkRequest& request) const override;
    bool choosesByHost() const override { return true; }

private:
    ModrinthDownloadMeta m_meta;
};

}  // namespace Net
