#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <memory>

#include "NetJob.h"
#include "legacy_ftb/PackHelpers.h"

class QNetworkAccessManager;

namespace LegacyFTB {

// Fetches the legacy FTB pack lists: the public and third party lists together, and one small
// list per private pack code. Its list reader is shared by all three kinds.
class PackFetchTask : public QObject {
    Q_OBJECT
public:
    explicit PackFetchTask(QNetworkAccessManager* network);
    ~PackFetchTask() override;

    // Downloads the public and third party lists; ends in finished, failed or aborted.
    void fetch();
    // Downloads one list per code, side by side; every pack found is reported on its own.
    void fetchPrivate(const QStringList& packCodes);

    // Appends a record for every "modpack" element of the XML list in data, stamped with
    // packType. False, and nothing appended, when data is not well-formed XML.
    static bool parseAndAddPacks(const QByteArray& data, PackType packType, ModpackList& list);

Q_SIGNALS:
    void finished(LegacyFTB::ModpackList publicPacks, LegacyFTB::ModpackList thirdPartyPacks);
    void failed(QString reason);
    void aborted();
    void privateFileDownloadFinished(LegacyFTB::Modpack modpack);
    void privateFileDownloadFailed(QString reason, QString packCode);

private Q_SLOTS:
    void fileDownloadFinished(const QByteArray& publicResponse, const QByteArray& thirdPartyResponse);
    void fileDownloadFailed(QString reason);
    void fileDownloadAborted();

private:
    void forgetPrivateJob(NetJob* job);

    QPointer<QNetworkAccessManager> m_network;  // the services' own, which may go first
    NetJob::Ptr m_listJob;
    std::shared_ptr<QByteArray> m_publicResponse;
    std::shared_ptr<QByteArray> m_thirdPartyResponse;
    ModpackList m_publicPacks;
    ModpackList m_thirdPartyPacks;
    // The private lists in flight: held here so that they end with the fetcher.
    QList<NetJob::Ptr> m_privateJobs;
};

}  // namespace LegacyFTB
