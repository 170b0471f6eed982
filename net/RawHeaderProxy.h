#pragma once

#include "HeaderProxy.h"

namespace Net {

// Fixed headers, the same for every attempt (content type, accepted type, a bearer token).
class RawHeaderProxy : public HeaderProxy {
public:
    RawHeaderProxy() = default;
    explicit RawHeaderProxy(QList<HeaderPair> headers) : m_headers(std::move(headers)) {}

    QList<HeaderPair> headers(const QNetworkRequest&) const override { return m_headers; }

    void addHeader(const HeaderPair& header) { m_headers.append(header); }
    void addHeaders(const QList<HeaderPair>& headers) { m_headers.append(headers); }

private:
    QList<HeaderPair> m_headers;
};

}  // namespace Net
