/*
 * Downloads the legacy FTB pack lists as XML held in memory and turns them into Modpack records.
 * fetch() puts the public and third party lists into one job, whose success leads through
 * fileDownloadFinished() to a single finished or failed signal. fetchPrivate() runs one job per
 * code instead and reports pack by pack. Both kinds go through parseAndAddPacks(), which adds a
 * whole list or nothing. Jobs in flight are held as members, and the destructor disconnects them
 * before aborting them, so that no handler runs on a fetcher that is going away.
 */
#include "PackFetchTask.h"

#include <QDebug>
#include <QUrl>
#include <QXmlStreamReader>

#include "ApiDownload.h"
#include "ApplicationServices.h"
#include "Download.h"
#include "SizeLimitValidator.h"

namespace LegacyFTB {

namespace {

// Lists are read into memory: a larger one is refused.
constexpr qint64 kListLimit = 16 * 1024 * 1024;

Net::Validator* listLimit()
{
    return new Net::SizeLimitValidator(kListLimit, PackFetchTask::tr("The FTB pack list is too large."));
}

// The legacy FTB file server, ending in a slash.
QString baseUrl()
{
    // Without services the base is empty and the addresses built from it are relative.
    const auto* services = Tarvel::services();
    return services ? services->legacyFtbCdnBaseUrl() : QString();
}

}  // namespace

PackFetchTask::PackFetchTask(QNetworkAccessManager* network) : m_network(network)
{
}

PackFetchTask::~PackFetchTask()
{
    // Nobody is left to hear the answers.
    const QList<NetJob::Ptr> jobs = m_privateJobs;
    for (const NetJob::Ptr& job : jobs) {
        // The signals must be cut first: abort() could otherwise reach the handler that calls
        // forgetPrivateJob() and emits aborted during destruction.
        job->disconnect(this);
        job->abort();
    }
    if (m_listJob) {
        m_listJob->disconnect(this);
        m_listJob->abort();
    }
}

void PackFetchTask::fetch()
{
    m_publicPacks.clear();
    m_thirdPartyPacks.clear();
    // A second fetch() replaces one still running; the old job is disconnected first so that its
    // abort is not reported as the end of the new fetch.
    if (m_listJob) {
        m_listJob->disconnect(this);
        m_listJob->abort();
    }

    m_listJob = makeShared<NetJob>(QStringLiteral("LegacyFTB::ModpackFetch"), m_network);

    const QUrl publicUrl(baseUrl() + QStringLiteral("static/modpacks.xml"));
    qDebug() << "Downloading public version info from" << publicUrl.toString();
    auto [publicDownload, publicResponse] = Net::ApiDownload::makeByteArray(publicUrl, Net::Resend::Safe);
    publicDownload->addValidator(listLimit());
    m_publicResponse = publicResponse;
    m_listJob->addNetAction(publicDownload);

    const QUrl thirdPartyUrl(baseUrl() + QStringLiteral("static/thirdparty.xml"));
    qDebug() << "Downloading thirdparty version info from" << thirdPartyUrl.toString();
    auto [thirdPartyDownload, thirdPartyResponse] = Net::Download::makeByteArray(thirdPartyUrl, Net::Resend::Safe);
    thirdPartyDownload->addValidator(listLimit());
    m_thirdPartyResponse = thirdPartyResponse;
    m_listJob->addNetAction(thirdPartyDownload);

    NetJob* job = m_listJob.get();
    // The handlers capture the raw pointer, since a shared one stored in the job's own connection
    // would keep the job alive. Comparing it with m_listJob drops an answer from a job that a
    // later fetch() has replaced.
    connect(job, &NetJob::succeeded, this, [this, job] {
        if (job != m_listJob.get())
            return;
        // Keep the buffers alive while they are read, since the job and its buffers go.
        const std::shared_ptr<QByteArray> publicData = m_publicResponse;
        const std::shared_ptr<QByteArray> thirdPartyData = m_thirdPartyResponse;
        fileDownloadFinished(*publicData, *thirdPartyData);
    });
    connect(job, &NetJob::failed, this, [this, job](QString reason) {
        if (job == m_listJob.get())
            fileDownloadFailed(reason);
    });
    connect(job, &NetJob::aborted, this, [this, job] {
        if (job == m_listJob.get())
            fileDownloadAborted();
    });
    m_listJob->start();
}

void PackFetchTask::fileDownloadFinished(const QByteArray& publicResponse, const QByteArray& thirdPartyResponse)
{
    // Both lists are read even when the first is broken, so that the message can name both; packs
    // from a good list are not handed out when the other fails.
    QStringList failedLists;
    if (!parseAndAddPacks(publicResponse, PackType::Public, m_publicPacks))
        failedLists.append(tr("Public Packs"));
    if (!parseAndAddPacks(thirdPartyResponse, PackType::ThirdParty, m_thirdPartyPacks))
        failedLists.append(tr("Third Party Packs"));

    // Cleared before the signals, so that a slot calling fetch() at once finds no old job to abort
    // and its new buffers are not reset afterwards.
    m_listJob.reset();
    m_publicResponse.reset();
    m_thirdPartyResponse.reset();

    if (!failedLists.isEmpty()) {
        Q_EMIT failed(tr("Failed to download some pack lists: %1").arg(failedLists.join(QStringLiteral("\n- "))));
        return;
    }
    Q_EMIT finished(m_publicPacks, m_thirdPartyPacks);
}

void PackFetchTask::fileDownloadFailed(QString reason)
{
    qWarning() << "Fetching FTBPacks failed:" << reason;
    Q_EMIT failed(reason);
}

void PackFetchTask::fileDownloadAborted()
{
    Q_EMIT aborted();
}

void PackFetchTask::fetchPrivate(const QStringList& packCodes)
{
    for (const QString& packCode : packCodes) {
        auto job = makeShared<NetJob>(QStringLiteral("Fetching private pack"), m_network);
        job->setAskRetry(false);
        // The code is the user's text: one path segment, whatever it holds.
        const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(packCode));
        // The segment is already encoded: a code of "a/b c" becomes "static/a%2Fb%20c.xml", and
        // strict parsing takes it without the repairs of tolerant mode.
        const QUrl url(baseUrl() + QStringLiteral("static/%1.xml").arg(segment), QUrl::StrictMode);
        auto download = Net::ApiDownload::makeByteArray(url, Net::Resend::Safe);
        download.first->addValidator(listLimit());
        job->addNetAction(download.first);
        const std::shared_ptr<QByteArray> response = download.second;

        NetJob* raw = job.get();
        connect(raw, &NetJob::succeeded, this, [this, raw, response, packCode] {
            ModpackList packs;
            parseAndAddPacks(*response, PackType::Private, packs);
            forgetPrivateJob(raw);
            for (Modpack& pack : packs) {
                // The record read from the XML does not carry the code it was fetched under, so
                // each pack is stamped here.
                pack.packCode = packCode;
                Q_EMIT privateFileDownloadFinished(pack);
            }
        });
        connect(raw, &NetJob::failed, this, [this, raw, packCode](QString reason) {
            forgetPrivateJob(raw);
            Q_EMIT privateFileDownloadFailed(reason, packCode);
        });
        connect(raw, &NetJob::aborted, this, [this, raw] {
            forgetPrivateJob(raw);
            Q_EMIT aborted();
        });
        // Held before the start: a job ending inside start() would otherwise be forgotten first
        // and then stay in the list.
        m_privateJobs.append(job);
        job->start();
    }
}

void PackFetchTask::forgetPrivateJob(NetJob* job)
{
    // The shared pointer deletes the job later, after its signal has been handled.
    m_privateJobs.removeIf([job](const NetJob::Ptr& held) { return held.get() == job; });
}

bool PackFetchTask::parseAndAddPacks(const QByteArray& data, PackType packType, ModpackList& list)
{
    // The reader takes the encoding from the byte-order mark or the XML declaration, UTF-8 otherwise.
    // Everything is read first, so that a list broken half-way adds nothing.
    QXmlStreamReader xml(data);
    // With namespaces off, an undeclared prefix does not make the list an error.
    xml.setNamespaceProcessing(false);
    ModpackList read;
    bool sawRoot = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Other elements are passed over, so a well-formed list without packs succeeds and adds
        // nothing.
        sawRoot = true;
        if (xml.name() != QLatin1String("modpack"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const auto attribute = [&attributes](const char* name) { return attributes.value(QLatin1String(name)).toString(); };
        Modpack pack;
        pack.name = attribute("name");
        pack.version = attribute("version");
        pack.mcVersion = attribute("mcVersion");
        pack.description = attribute("description");
        pack.mods = attribute("mods");
        pack.logo = attribute("logo");
        // "1.0;1.1;" splits into "1.0", "1.1" and an empty entry, which is dropped below. A
        // missing attribute gives one empty entry, so it too sets hadEmptyVersions.
        pack.oldVersions = attribute("oldVersions").split(QLatin1Char(';'));
        pack.author = attribute("author");
        pack.dir = attribute("dir");
        pack.url = attribute("url");

        if (pack.oldVersions.removeAll(QString()) > 0) {
            pack.hadEmptyVersions = true;
            qWarning() << "Removed some empty versions from" << pack.name;
        }
        // A pack with version "2.1" and no old versions gets the list "2.1"; with neither it is
        // still added, but marked broken.
        if (pack.oldVersions.isEmpty()) {
            if (!pack.version.isEmpty()) {
                pack.oldVersions.append(pack.version);
                qWarning() << "Added current version to oldVersions because oldVersions was empty! (" + pack.name + ")";
            } else {
                pack.broken = true;
                qWarning() << "Broken pack:" << pack.name << "=> No valid version!";
            }
        }
        pack.type = packType;
        read.append(pack);
    }
    // An error may come after many packs were read; returning here discards them with the local
    // list.
    if (xml.hasError() || !sawRoot) {
        const QString error = xml.hasError() ? xml.errorString() : QStringLiteral("Unknown error.");
        const qint64 line = xml.hasError() ? xml.lineNumber() : -1;
        const qint64 column = xml.hasError() ? xml.columnNumber() : -1;
        qWarning().noquote() << QStringLiteral("Failed to fetch modpack data: %1 %2:%3!").arg(error).arg(line).arg(column);
        return false;
    }
    list.append(read);
    return true;
}

}  // namespace LegacyFTB
