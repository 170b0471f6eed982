#pragma once

#include "ChecksumValidator.h"
#include "FileSink.h"
#include "MetaEntry.h"

namespace Net {

// A file sink for a cache record: skips the transfer while the record is fresh, asks the server
// conditionally when a stale record still has its file, and refreshes and stores the record after
// a download.
class MetaCacheSink : public FileSink {
public:
    MetaCacheSink(MetaEntry::Ptr entry, bool isEternal = false);

    MetaEntry::Ptr entry() const { return m_entry; }

protected:
    Task::State initCache(QNetworkRequest& request) override;
    Task::State finalizeCache(QNetworkReply& reply) override;
    // Only a 304 to the conditional request it sent.
    bool answersUnchanged(const QNetworkReply& reply) const override;

private:
    // The SHA-1 a fresh body was checked against; empty when none was expected of it.
    QString checkedSha1() const;

    MetaEntry::Ptr m_entry;
    ChecksumValidator* m_md5Node;  // owned by the validator list
    bool m_isEternal;
    bool m_askedIfChanged = false;  // this attempt's request was conditional
};

}  // namespace Net
