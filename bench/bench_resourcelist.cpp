// The result list of the resource download pages, each against a reference measured in the same run:
// - scrolling 500 result rows of the mod search model, with 200 and 2,000 installed mods with
//   metadata, a grab() per screen, against the same rows in a QStandardItemModel painted by the same
//   delegate (goal: at most 1.5x; 2,000 vs 200 installed: flat);
// - 100 and 1,000 rows with distinct logos served on 127.0.0.1, scrolled until every logo is shown,
//   against one NetJob fetching the same logos into the cache (goal: at most 1.5x; linear; one
//   request per address). The server answers on a thread of its own for both sides, as a remote
//   one would, so that it does not take the GUI thread's time from the page it serves. The view
//   paints each screen itself, as on a page; a second pass afterwards, outside the time, checks
//   that every row is painted with its own logo without another request.
#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListView>
#include <QPixmapCache>
#include <QScrollBar>
#include <QSet>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "../tests/platforms/ModUpdatesFixture.h"
#include "ApplicationServices.h"
#include "BenchSupport.h"
#include "BenchTheme.h"
#include "Download.h"
#include "HttpMetaCache.h"
#include "NetJob.h"
#include "PaintWatch.h"
#include "modrinth/ModrinthAPI.h"
#include "resourcedownload/ModModel.h"
#include "widgets/ProjectItemDelegate.h"

using namespace ResourceDownload;

namespace {

constexpr int kRounds = 5;
constexpr int kRows = 500;

// Rows put in place directly: the benchmark measures drawing, not searching.
class FilledModModel : public ModModel {
public:
    using ModModel::ModModel;

    void fill(const QList<ModPlatform::IndexedPack::Ptr>& packs)
    {
        beginResetModel();
        m_packs = packs;
        m_search_state = SearchState::Finished;
        endResetModel();
    }
};

ModPlatform::IndexedPack::Ptr pack(int i, const QString& logo = {})
{
    auto pack = std::make_shared<ModPlatform::IndexedPack>();
    pack->provider = ModPlatform::ResourceProvider::Modrinth;
    pack->addonId = QStringLiteral("project%1").arg(i);
    pack->slug = QStringLiteral("project-%1").arg(i);
    pack->name = QStringLiteral("Project %1").arg(i);
    pack->description = QStringLiteral("The project numbered %1, which does a few things for the game and adds some blocks.").arg(i);
    pack->logoUrl = logo;
    return pack;
}

// Mods with metadata; every tenth shares an id with a result row, the rest are other projects.
bool install(ModsFolder& mods, int count)
{
    for (int i = 0; i < count; ++i) {
        Packwiz::V1::Mod record;
        record.slug = QStringLiteral("installed-%1").arg(i);
        record.name = record.slug;
        record.filename = record.slug + QStringLiteral(".jar");
        record.provider = ModPlatform::ResourceProvider::Modrinth;
        record.projectId = i % 10 == 0 && i / 10 < kRows ? QStringLiteral("project%1").arg(i / 10) : QStringLiteral("other%1").arg(i);
        record.fileId = QStringLiteral("file%1").arg(i);
        record.hashFormat = QStringLiteral("sha512");
        record.hash = QStringLiteral("00");
        record.mode = QStringLiteral("url");
        if (!mods.write(record.filename, modJar(record.slug)))
            return false;
        Packwiz::V1::updateModIndex(mods.indexDir(), record);
    }
    return mods.rescan() && mods.model->allMods().size() == count;
}

QListView* makeView(QAbstractItemModel* model)
{
    // As on the download pages.
    auto* view = new QListView;
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setAlternatingRowColors(true);
    view->setIconSize(QSize(48, 48));
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setItemDelegate(new ProjectItemDelegate(view));
    view->setModel(model);
    view->resize(640, 580);
    view->show();
    return view;
}

// Every screen from the top to the bottom, each drawn once.
double scroll(QListView* view)
{
    QScrollBar* bar = view->verticalScrollBar();
    QElapsedTimer timer;
    timer.start();
    bar->setValue(0);
    for (;;) {
        QCoreApplication::processEvents();
        view->grab();
        if (bar->value() >= bar->maximum())
            break;
        bar->setValue(bar->value() + bar->pageStep());
    }
    return timer.nsecsElapsed() / 1e9;
}

void waitForPaint(Bench::PaintWatch& watch)
{
    if (!watch.wait()) {
        std::fprintf(stderr, "the view did not paint\n");
        std::exit(1);
    }
}

// Screen by screen from the top to the bottom, each painted by the view itself once.
void showEveryScreen(QListView* view, Bench::PaintWatch& watch)
{
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(0);
    for (;;) {
        watch.reset();
        view->viewport()->update();
        waitForPaint(watch);
        if (bar->value() >= bar->maximum())
            break;
        bar->setValue(bar->value() + bar->pageStep());
    }
}

// The colour each logo is filled with.
QRgb logoColour(int i)
{
    return qRgba(i % 256, (i / 256) % 256, 160, 255);
}

// The delegate of the pages; while asked to, it notes the rows it painted with their own logo.
class NotingDelegate : public ProjectItemDelegate {
public:
    using ProjectItemDelegate::ProjectItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ProjectItemDelegate::paint(painter, option, index);
        if (!noting)
            return;
        // The decoration the row was just painted with.
        const QPixmap shown = index.data(Qt::DecorationRole).value<QIcon>().pixmap(QSize(64, 64));
        if (!shown.isNull() && shown.toImage().pixel(32, 32) == logoColour(index.row()))
            withLogo.insert(index.row());
    }
    bool noting = false;
    mutable QSet<int> withLogo;
};

QStandardItemModel* sameRows(const ResourceModel& model)
{
    auto* plain = new QStandardItemModel;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        auto* item = new QStandardItem;
        for (int role : {int(Qt::DisplayRole), int(Qt::DecorationRole), int(Qt::CheckStateRole), int(Qt::SizeHintRole), Qt::UserRole + 1,
                         Qt::UserRole + 2, Qt::UserRole + 3})
            item->setData(index.data(role), role);
        plain->appendRow(item);
    }
    return plain;
}

struct Pair {
    double time;
    double reference;
};

// The times with the given installed count, printing the comparison.
Pair scrollBench(int installed)
{
    ModsFolder mods;
    if (!install(mods, installed)) {
        std::fprintf(stderr, "could not install %d mods\n", installed);
        std::exit(1);
    }
    FilledModModel model(*mods.instance, new ModrinthAPI(), QStringLiteral("Modrinth"), QStringLiteral("ModrinthPacks"));
    QList<ModPlatform::IndexedPack::Ptr> packs;
    for (int i = 0; i < kRows; ++i)
        packs.append(pack(i));
    model.fill(packs);
    std::unique_ptr<QStandardItemModel> plain(sameRows(model));
    int marked = 0;
    for (int row = 0; row < kRows; ++row)
        marked += plain->index(row, 0).data(Qt::UserRole + 3).toBool() ? 1 : 0;
    std::unique_ptr<QListView> modelView(makeView(&model));
    std::unique_ptr<QListView> plainView(makeView(plain.get()));
    scroll(modelView.get());  // warm up
    scroll(plainView.get());
    std::vector<double> times;
    std::vector<double> references;
    for (int round = 0; round < kRounds; ++round) {
        times.push_back(scroll(modelView.get()));
        references.push_back(scroll(plainView.get()));
    }
    const double time = Bench::median(times);
    const double reference = Bench::median(references);
    std::printf(
        "bench_resourcelist: %d rows, %d installed (%d rows installed): model %.1f ms, QStandardItemModel %.1f ms, ratio %.2f (goal <= "
        "1.5)\n",
        kRows, installed, marked, time * 1e3, reference * 1e3, time / reference);
    return {time, reference};
}

QByteArray logoPng(int i)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(logoColour(i));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The logo server, created, run and asked on a thread of its own; every call waits for its answer.
class LogoServer {
    template <typename F>
    auto call(F f)
    {
        decltype(f()) result{};
        QMetaObject::invokeMethod(&m_context, std::move(f), Qt::BlockingQueuedConnection, &result);
        return result;
    }

public:
    explicit LogoServer(const QList<QByteArray>& logos)
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        m_listening = call([this, logos] {
            m_server = std::make_unique<TestHttpServer>();
            m_server->setRecording(true);
            m_server->setFallback([logos](const TestHttpServer::Request& request) {
                const int number = QFileInfo(request.path).completeBaseName().toInt();
                return TestHttpServer::Response::ok(logos.value(number), "image/png");
            });
            return m_server->listen();
        });
    }
    ~LogoServer()
    {
        call([this] {
            m_server.reset();
            return true;
        });
        m_thread.quit();
        m_thread.wait();
    }

    bool listening() const { return m_listening; }
    // The port is fixed once listening, so the address is made here without asking the thread.
    QUrl url(const QString& path) const { return m_server->url(path); }
    void clearRequests()
    {
        call([this] {
            m_server->clearRequests();
            return true;
        });
    }
    QList<TestHttpServer::Request> requests()
    {
        return call([this] { return m_server->requests(); });
    }

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<TestHttpServer> m_server;
    bool m_listening = false;
};

struct LogoTimes {
    double model = 0;
    double reference = 0;
    double withoutLogos = 0;  // the same rows and scroll with no logo to fetch: the painting alone
    int maxRequestsPerUrl = 0;
};

// One round: fresh addresses, so neither side finds the other's logos in a cache.
LogoTimes logoRound(LogoServer& server, ModsFolder& mods, int count, int round)
{
    LogoTimes times;
    const QString prefix = QStringLiteral("/r%1-%2").arg(count).arg(round);
    QList<ModPlatform::IndexedPack::Ptr> packs;
    for (int i = 0; i < count; ++i)
        packs.append(pack(i, server.url(QStringLiteral("%1/model/%2.png").arg(prefix).arg(i)).toString()));
    {
        QList<ModPlatform::IndexedPack::Ptr> plain;
        for (int i = 0; i < count; ++i)
            plain.append(pack(i));
        FilledModModel model(*mods.instance, new ModrinthAPI(), QStringLiteral("Modrinth"), QStringLiteral("ModrinthPacks"));
        model.fill(plain);
        std::unique_ptr<QListView> view(makeView(&model));
        Bench::PaintWatch watch(view->viewport());
        QElapsedTimer timer;
        timer.start();
        showEveryScreen(view.get(), watch);
        times.withoutLogos = timer.nsecsElapsed() / 1e9;
    }
    server.clearRequests();
    {
        FilledModModel model(*mods.instance, new ModrinthAPI(), QStringLiteral("Modrinth"), QStringLiteral("ModrinthPacks"));
        model.fill(packs);
        std::unique_ptr<QListView> view(makeView(&model));
        auto* delegate = new NotingDelegate(view.get());
        view->setItemDelegate(delegate);
        Bench::PaintWatch watch(view->viewport());
        // Rows whose logo has arrived, as the model announces them to the view.
        QSet<int> arrived;
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                         [&](const QModelIndex& top, const QModelIndex& bottom, const QList<int>& roles) {
                             if (roles.contains(Qt::DecorationRole))
                                 for (int row = top.row(); row <= bottom.row(); ++row)
                                     arrived.insert(row);
                         });
        const auto allShown = [&] { return arrived.size() == count; };
        QElapsedTimer timer;
        timer.start();
        // Down the list screen by screen, which asks for every logo, then until the last one is in
        // and the screen it changed is painted again.
        QDeadlineTimer deadline(120000);
        showEveryScreen(view.get(), watch);
        while (!allShown() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (!allShown()) {
            std::fprintf(stderr, "not every logo arrived\n");
            std::exit(1);
        }
        watch.reset();
        view->viewport()->update();
        waitForPaint(watch);
        times.model = timer.nsecsElapsed() / 1e9;

        // Not timed: every row is painted with its own logo, found in the model's caches.
        const int asked = int(server.requests().size());
        delegate->noting = true;
        showEveryScreen(view.get(), watch);
        const auto& withLogo = delegate->withLogo;
        if (withLogo.size() != count || int(server.requests().size()) != asked) {
            std::fprintf(stderr, "%lld of %d rows painted with their logo, %lld requests more\n", (long long)withLogo.size(), count,
                         (long long)(server.requests().size() - asked));
            std::exit(1);
        }
    }
    QHash<QString, int> perUrl;
    for (const auto& request : server.requests())
        ++perUrl[request.path];
    for (int hits : std::as_const(perUrl))
        times.maxRequestsPerUrl = std::max(times.maxRequestsPerUrl, hits);

    // The same logos (other addresses) fetched by one job into the same cache.
    NetJob::Ptr job(new NetJob(QStringLiteral("logos"), Tarvel::services()->network()));
    for (int i = 0; i < count; ++i) {
        const QUrl url = server.url(QStringLiteral("%1/job/%2.png").arg(prefix).arg(i));
        const QString hash = QString::fromLatin1(QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha1).toHex());
        job->addNetAction(Net::Download::makeCached(
            url, Tarvel::services()->metacache()->resolveEntry(QStringLiteral("ModrinthPacks"), QStringLiteral("logos/%1").arg(hash)),
            Net::Resend::Safe));
    }
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QObject::connect(job.get(), &Task::finished, &loop, &QEventLoop::quit);
    job->start();
    if (job->isRunning())
        loop.exec();
    times.reference = timer.nsecsElapsed() / 1e9;
    if (!job->wasSuccessful()) {
        std::fprintf(stderr, "the reference job failed\n");
        std::exit(1);
    }
    return times;
}

double logoBench(int count)
{
    QList<QByteArray> logos;
    for (int i = 0; i < count; ++i)
        logos.append(logoPng(i));
    LogoServer server(logos);
    if (!server.listening()) {
        std::fprintf(stderr, "no server\n");
        std::exit(1);
    }
    ModsFolder mods;
    std::vector<double> model;
    std::vector<double> reference;
    std::vector<double> withoutLogos;
    int maxRequests = 0;
    logoRound(server, mods, count, -1);  // warm up
    for (int round = 0; round < kRounds; ++round) {
        const LogoTimes times = logoRound(server, mods, count, round);
        model.push_back(times.model);
        reference.push_back(times.reference);
        withoutLogos.push_back(times.withoutLogos);
        maxRequests = std::max(maxRequests, times.maxRequestsPerUrl);
    }
    const double time = Bench::median(model);
    const double plain = Bench::median(reference);
    std::printf(
        "bench_resourcelist: %d distinct logos: rows shown %.1f ms, one NetJob %.1f ms, ratio %.2f (goal <= 1.5), at most %d request(s) "
        "per address\n",
        count, time * 1e3, plain * 1e3, time / plain, maxRequests);
    // Painting every screen is part of the measured side only; printed so its share can be seen.
    const double painting = Bench::median(withoutLogos);
    std::printf("bench_resourcelist: %d rows without logos, the same scroll: %.1f ms, %.2f of one NetJob\n", count, painting * 1e3,
                painting / plain);
    return time;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::applyDefaultTheme();
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    ModUpdatesServices services;
    // The logos go through the program's HTTP cache, in a folder of this run.
    QTemporaryDir data;
    services.cache = std::make_shared<HttpMetaCache>(data.filePath(QStringLiteral("metacache")));
    services.cache->addLauncherBases(data.path());
    services.cache->Load();

    // "scroll" or "logos" runs one half alone.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only != QLatin1String("logos")) {
        const Pair few = scrollBench(200);
        const Pair many = scrollBench(2000);
        // Both sides draw the same dimmed rows (ten times as many with 2,000 installed), so the
        // reference's own growth is printed beside the model's.
        std::printf("bench_resourcelist: 2000/200 installed = %.2f (1.00 is flat; the reference grew %.2f)\n", many.time / few.time,
                    many.reference / few.reference);
    }
    if (only == QLatin1String("scroll"))
        return 0;

    const double small = logoBench(100);
    const double large = logoBench(1000);
    std::printf("bench_resourcelist: 1000/100 logos = %.2f (10.00 is linear)\n", large / small);
    return 0;
}
