#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <atomic>
#include <memory>

#include "InstanceTask.h"
#include "NetJob.h"
#include "archive/ZVTZip.h"
#include "legacy_ftb/PackHelpers.h"

class QNetworkAccessManager;

namespace LegacyFTB {

// Makes a new instance from one version of a legacy FTB pack: downloads its archive through
// the HTTP cache, extracts it on a pool thread and builds the component list from the Forge
// library its "pack.json" names, its jar mods, or both.
class PackInstallTask : public InstanceTask {
    Q_OBJECT
public:
    PackInstallTask(QNetworkAccessManager* network, const Modpack& pack, const QString& version);
    ~PackInstallTask() override;

    bool canAbort() const override { return true; }
    bool abort() override;

    const Modpack& pack() const { return m_pack; }
    QString selectedVersion() const { return m_version; }

protected:
    void executeTask() override;

private Q_SLOTS:
    void onUnzipFinished();
    void onUnzipCanceled();

private:
    void downloadPack();
    void unzip();
    void install();

    QPointer<QNetworkAccessManager> m_network;  // the services' own, which may go first
    QFuture<ZVTZip::ExtractionResult> m_extraction;
    QFutureWatcher<ZVTZip::ExtractionResult> m_extractionWatcher;
    std::shared_ptr<std::atomic_bool> m_extractionCancelled = std::make_shared<std::atomic_bool>(false);
    NetJob::Ptr m_downloadJob;
    QString m_cachedArchivePath;
    Modpack m_pack;
    QString m_version;
};

}  // namespace LegacyFTB
