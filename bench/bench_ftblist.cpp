// Loads the FTB pack list of 400 packs from a local server answering each pack after 150 ms, and
// prints the time until the list is whole against the one-at-a-time reference of this run: a job
// asking for the same pack documents one after the other, timed over the first 40 and counted for
// all 400 (and the floor of that, 400 x 150 ms).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <vector>

#include "Download.h"
#include "NetJob.h"
#include "TestHttpServer.h"
#include "TestServices.h"
#include "TestUtil.h"
#include "ftb/FtbListModel.h"

#include "BenchSupport.h"

namespace {

constexpr int kPacks = 400;
constexpr int kDelayMs = 150;
constexpr int kSerialSample = 40;
constexpr int kRounds = 3;
constexpr double kGoalSeconds = 15.0;
const QString kBase = QStringLiteral("/api/v1/modpacks/public");

// The recorded pack document with another id, name and counts, and a description of 4 KiB.
QJsonObject packDocument(const QJsonObject& recorded, int id)
{
    QJsonObject document = recorded;
    document[QStringLiteral("id")] = id;
    document[QStringLiteral("name")] = QStringLiteral("Pack %1").arg(id);
    document[QStringLiteral("plays")] = id * 7;
    document[QStringLiteral("installs")] = id * 3;
    document[QStringLiteral("description")] = QString::fromLatin1(Bench::pseudoText(4096, quint32(id)));
    return document;
}

// Runs the event loop until the condition holds, without the sleeps of QTest's waits, which
// would hold the answers back; false after the time.
template <typename Condition>
bool runUntil(Condition condition, int timeoutMs)
{
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition() || waited.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start(2);
    loop.exec();
    return condition();
}

// Seconds until the list is whole with every pack a row; -1 when it failed.
double loadList()
{
    Ftb::ListModel model;
    QElapsedTimer timer;
    timer.start();
    model.request();
    if (!runUntil([&] { return !model.isLoading(); }, 300000) || model.hasFailed() || model.rowCount() != kPacks) {
        std::fprintf(stderr, "the list failed: %d rows\n", model.rowCount());
        return -1;
    }
    return timer.nsecsElapsed() / 1e9;
}

// Seconds for the first packs asked one after the other in one job, as the list did.
double loadOneAtATime(QNetworkAccessManager* network, const QString& base, int packs)
{
    auto job = makeShared<NetJob>(QStringLiteral("one at a time"), network, 1);
    job->setAskRetry(false);
    for (int id = 1; id <= packs; ++id) {
        auto [download, response] = Net::Download::makeByteArray(QUrl(base + QStringLiteral("/modpack/%1").arg(id)), Net::Resend::Safe);
        job->addNetAction(download);
    }
    QElapsedTimer timer;
    timer.start();
    job->start();
    if (!runUntil([&] { return job->isFinished(); }, 300000))
        return -1;
    return job->wasSuccessful() ? timer.nsecsElapsed() / 1e9 : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("BENCH_LOG"))
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    TestHttpServer server;
    if (!server.listen()) {
        std::fprintf(stderr, "could not listen\n");
        return 1;
    }
    server.setRecording(false);
    const QJsonObject recorded = QJsonDocument::fromJson(TestUtil::readData(QStringLiteral("ftb/pack-99.json"))).object();
    QJsonArray ids;
    for (int id = 1; id <= kPacks; ++id) {
        ids.append(id);
        TestHttpServer::Response answer =
            TestHttpServer::Response::ok(QJsonDocument(packDocument(recorded, id)).toJson(QJsonDocument::Compact), "application/json");
        answer.delayMs = kDelayMs;
        server.route(kBase + QStringLiteral("/modpack/%1").arg(id), answer);
    }
    server.route(kBase + QStringLiteral("/modpack/all"),
                 TestHttpServer::Response::ok(QJsonDocument(QJsonObject{{"packs", ids}, {"total", kPacks}}).toJson(), "application/json"));

    QTemporaryDir dir;
    TestServices services(dir.path());
    services.ftbBase = server.url(kBase).toString();

    const double sample = loadOneAtATime(services.network(), services.ftbBase, kSerialSample);
    if (sample < 0) {
        std::fprintf(stderr, "the one-at-a-time reference failed\n");
        return 1;
    }
    const double serial = sample * kPacks / kSerialSample;
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        const double seconds = loadList();
        if (seconds < 0)
            return 1;
        times.push_back(seconds);
    }
    const double whole = Bench::median(times);
    std::printf(
        "bench_ftblist: %d packs at %d ms each: whole list %.1f s (median of %d); one at a time %.1f s (%d packs timed, "
        "floor %.1f s)\n",
        kPacks, kDelayMs, whole, kRounds, serial, kSerialSample, kPacks * kDelayMs / 1e3);
    std::printf("bench_ftblist: whole list / one at a time = %.2f; whole within %.0f s: %s (goal)\n", whole / serial, kGoalSeconds,
                whole <= kGoalSeconds ? "yes" : "no");
    return whole <= kGoalSeconds ? 0 : 1;
}
