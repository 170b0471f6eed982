#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>

namespace Net {

struct HeaderPair {
    QByteArray headerName;
    QByteArray headerValue;
};

// Supplies extra headers for a request; asked before every attempt. Owned by the request.
class HeaderProxy {
public:
    virtual ~HeaderProxy() = default;

    virtual QList<HeaderPair> headers(const QNetworkRequest& request) const = 0;

    // Whether the headers are chosen for the host of the request being made. Headers of a proxy that is
    // not are meant for the host the request started at, and are left off once a redirect leads elsewhere.
    virtual bool choosesByHost() const { return false; }
};

}  // namespace Net
