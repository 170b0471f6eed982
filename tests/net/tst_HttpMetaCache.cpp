/*
 * Runs HttpMetaCache and cached downloads against a local HTTP server, then compares four views of
 * the outcome: the file on disk, the entry's fields, the index JSON and the requests the server
 * received. Tests share the services, the server and a temporary folder, which are new for each
 * test function or data row. A cache has to be started first, entries are resolved from it, and a
 * download through an entry fills both file and record. A restart is played by dropping all
 * pointers to one cache and starting another over the same index. Where a state is hard to reach
 * by downloading, the test writes the index or the cached file by hand before the cache reads it.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "ChecksumValidator.h"
#include "Download.h"
#include "HttpMetaCache.h"
#include "MessageCapture.h"
#include "NetTestServices.h"
#include "TestHttpServer.h"

namespace {

using Response = TestHttpServer::Response;

// Gives a marker text when the file can't be opened, so that an absent file differs from an empty
// one in a failed comparison.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Creates the parent folders first, because QFile doesn't. Existing content is replaced, and empty
// content succeeds too, since 0 bytes written equals a size of 0. A short write gives false.
bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Opens with ReadWrite because setFileTime needs an open file and this mode doesn't truncate it.
// QVERIFY leaves only this function when it fails, so the calling test runs on although it is
// already marked as failed.
void setModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Lower-case hex, the form in which entries and the index hold the sum, so results can be compared
// as plain strings.
QString md5(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

// A file that is absent or not JSON gives an empty object, in which "version" reads as an empty
// string. Checking for version "1" therefore also proves that an index was written.
QJsonObject readIndex(const QString& path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

}  // namespace

// Qt Test calls the private slots by name: a slot ending in _data fills the table for the slot
// without that ending, which then runs once for each row. init and cleanup run around each such
// run, so no files or routes pass from one row to the next.
class HttpMetaCacheTest : public QObject {
    Q_OBJECT

    NetTestServices* m_services = nullptr;
    // Owned by this object, made in init and deleted in cleanup.
    TestHttpServer* m_server = nullptr;
    // Holds the index and the cache folders; its files go when it is deleted, so anything that
    // still writes there has to finish first.
    QTemporaryDir* m_dir = nullptr;

    // Fixed within one test, which is what lets a second cache find the index the first one wrote.
    QString indexPath() const { return m_dir->filePath(QStringLiteral("metacache")); }
    // Lies two levels below the temporary folder, so a path that climbs out by one "..", such as
    // "../outside", still ends in "cache" inside that folder.
    QString basePath() const { return m_dir->filePath(QStringLiteral("cache/libraries")); }

    // A cache as the application makes it at start: the index path, then the bases.
    std::shared_ptr<HttpMetaCache> startCache()
    {
        // Nothing is read here yet: a save straight after this function writes no index, as
        // saveBeforeLoadWritesNothing checks. Tests can therefore still prepare the index file
        // before they call it.
        auto cache = std::make_shared<HttpMetaCache>(indexPath());
        cache->addBase(QStringLiteral("libraries"), basePath());
        // The services keep a second reference, so the cache is destroyed only after both this one
        // and the caller's are gone.
        m_services->cache = cache;
        return cache;
    }

    // Runs one request through the event loop to its end. It returns true only for a single
    // success signal with no failure or abort beside it. The reason is the failure text, or empty
    // after a success, and it stays untouched when the wait times out.
    bool download(const MetaEntry::Ptr& entry,
                  const QString& path,
                  QString* reason = nullptr,
                  Net::NetRequest::Options options = Net::NetRequest::Option::NoOptions)
    {
        auto request = Net::Download::makeCached(m_server->url(path), entry, Net::Resend::Safe, options);
        request->setNetwork(m_services->network());
        // The spies must exist before start(), or an end signalled during that call would go
        // uncounted. TaskEnds::wait looks at the count first for the same reason.
        TaskEnds ends(request.get());
        request->start();
        if (!ends.wait())
            return false;
        if (reason)
            *reason = ends.reason();
        // Both conditions are needed: a task that signalled success and then failure has one
        // success but two ends, and gives false.
        return ends.succeeded.count() == 1 && ends.ends() == 1;
    }

private Q_SLOTS:
    // Runs before each test function and each data row. The cache is left to the test, since
    // several of them write an index first or register other bases.
    void init()
    {
        m_services = new NetTestServices;
        m_server = new TestHttpServer;
        QVERIFY(m_server->listen());
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
    }

    // The order matters. The cache writes its index when it goes, so the last reference is dropped
    // while the folder still exists. The services, whose network the requests used, are deleted
    // last.
    void cleanup()
    {
        m_services->cache.reset();
        delete m_dir;
        delete m_server;
        delete m_services;
    }

    // The download survives a restart: the next run answers from the cache without asking the server,
    // and a caller that marks the record stale gets a conditional request and a 304.
    void cachedDownloadSurvivesARestart()
    {
        // Whole seconds, because an HTTP date carries no fraction; the If-Modified-Since check
        // further down can then compare exactly.
        const QDateTime modified(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC);
        m_server->routeResource(QStringLiteral("/lib.jar"), "library bytes", "\"v1\"", modified,
                                {{"Cache-Control", "public, max-age=3600"}});
        {
            auto cache = startCache();
            auto entry = cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("org/x/lib.jar"));
            // Without a record the entry starts stale, and that makes the download below go to the
            // server.
            QVERIFY(entry->isStale());
            QVERIFY(download(entry, QStringLiteral("/lib.jar")));
            QCOMPARE(readFile(entry->getFullPath()), QByteArray("library bytes"));
            QVERIFY(!entry->isStale());
            QCOMPARE(entry->getETag(), QStringLiteral("\"v1\""));
            QCOMPARE(entry->getMaximumAge(), 3600);
            QCOMPARE(entry->getMD5Sum(), md5("library bytes"));
            QVERIFY(!m_server->requests().first().hasHeader("If-None-Match"));
            // The local pointer still holds the cache, so it can go only at the closing brace.
            // That is why the index is looked for after the block.
            m_services->cache.reset();  // the application ends: the index is written
        }
        QVERIFY(QFile::exists(indexPath()));

        auto cache = startCache();
        auto entry = cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("org/x/lib.jar"));
        QVERIFY(!entry->isStale());
        QVERIFY(download(entry, QStringLiteral("/lib.jar")));
        // The second download succeeded, yet the count is still the one hit from before the
        // restart, so the answer came from the cache.
        QCOMPARE(m_server->hits(QStringLiteral("/lib.jar")), 1);

        // Marking the entry stale leaves its ETag and remote time in place, and the next request
        // is built from them.
        entry->setStale(true);
        const QDateTime before = QFileInfo(entry->getFullPath()).lastModified();
        QVERIFY(download(entry, QStringLiteral("/lib.jar")));
        const TestHttpServer::Request conditional = m_server->requests().last();
        QCOMPARE(conditional.header("If-None-Match"), QByteArray("\"v1\""));
        QCOMPARE(conditional.header("If-Modified-Since"), TestHttpServer::httpDate(modified));
        QCOMPARE(readFile(entry->getFullPath()), QByteArray("library bytes"));
        // An equal modification time shows that the 304 left the file alone; rewriting the same
        // bytes would pass the content check but not this one.
        QCOMPARE(QFileInfo(entry->getFullPath()).lastModified(), before);
        QCOMPARE(entry->getMD5Sum(), md5("library bytes"));
        QVERIFY(!entry->isStale());
    }

    // An empty file is not worth confirming: a 304 would keep it empty, so the request has to ask
    // for the whole body even though an ETag is known.
    void staleEntryWithEmptyFileSendsNoConditions()
    {
        m_server->routeResource(QStringLiteral("/a"), "content", "\"e\"");
        auto cache = startCache();
        auto entry = cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("a"));
        QVERIFY(writeFile(entry->getFullPath(), QByteArray()));
        // The same tag the server has, so a condition sent by mistake would match and the body
        // would not come.
        entry->setETag(QStringLiteral("\"e\""));
        QVERIFY(download(entry, QStringLiteral("/a")));
        QVERIFY(!m_server->requests().first().hasHeader("If-None-Match"));
        QCOMPARE(readFile(entry->getFullPath()), QByteArray("content"));
    }

    // The entry has neither a file nor an ETag, so the request carries no condition and a 304
    // gives it nothing to store. It must end as a failure and leave the entry stale.
    void notModifiedToAnUnconditionalRequestFails()
    {
        m_server->route(QStringLiteral("/a"), Response::withStatus(304));
        auto cache = startCache();
        auto entry = cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("a"));
        QString reason;
        QVERIFY(!download(entry, QStringLiteral("/a"), &reason));
        QVERIFY2(reason.contains(QStringLiteral("no content")), qPrintable(reason));
        QVERIFY(entry->isStale());
    }

    // A bodiless answer leaves the cached file as it was; only a 304 to the conditional request counts
    // as "unchanged" and refreshes the record, anything else fails with its status.
    void bodilessAnswersCountOnlyWhenAsked_data()
    {
        // "validatorsKnown" decides whether the entry gets an ETag, and so whether the request is
        // conditional. "unchanged" is both the expected result of the download and the opposite of
        // the expected staleness.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("validatorsKnown");
        QTest::addColumn<bool>("unchanged");
        QTest::newRow("not modified, asked") << 304 << true << true;
        QTest::newRow("not modified, not asked") << 304 << false << false;
        QTest::newRow("no content, asked") << 204 << true << false;
        QTest::newRow("accepted, asked") << 202 << true << false;
    }

    void bodilessAnswersCountOnlyWhenAsked()
    {
        QFETCH(int, status);
        QFETCH(bool, validatorsKnown);
        QFETCH(bool, unchanged);
        m_server->route(QStringLiteral("/a"), Response::withStatus(status));
        auto cache = startCache();
        auto entry = cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("a"));
        // The file has content, so the ETag alone decides whether a condition is sent; with an
        // empty file none would be, whatever the tag.
        QVERIFY(writeFile(entry->getFullPath(), "cached bytes"));
        if (validatorsKnown)
            entry->setETag(QStringLiteral("\"v1\""));
        QString reason;
        QCOMPARE(download(entry, QStringLiteral("/a"), &reason), unchanged);
        // Confirms that the row really tested the asked or unasked case it names.
        QCOMPARE(m_server->requests().first().hasHeader("If-None-Match"), validatorsKnown);
        QCOMPARE(readFile(entry->getFullPath()), QByteArray("cached bytes"));
        // Only the 304 to a conditional request makes the entry fresh. A 204 to the same request
        // leaves it stale.
        QCOMPARE(entry->isStale(), !unchanged);
        if (!unchanged)
            QVERIFY2(reason.contains(QStringLiteral("status %1").arg(status)), qPrintable(reason));
    }

    // A body that is not the whole resource never becomes the cached file: the record stays stale
    // with the old file's digest, so the next run asks again.
    void bodiesThatAreNotTheWholeFileAreNotCached_data()
    {
        // All three codes lie outside the 4xx and 5xx error ranges, so a check for errors alone
        // would let their bodies through.
        QTest::addColumn<int>("status");
        QTest::newRow("partial, unasked") << 206;
        QTest::newRow("accepted with a page") << 202;
        QTest::newRow("multiple choices") << 300;
    }

    void bodiesThatAreNotTheWholeFileAreNotCached()
    {
        QFETCH(int, status);
        Response response = Response::ok("a cut piece");
        // Set after ok() so that the answer keeps its body; the bodiless answers have a test of
        // their own.
        response.status = status;
        m_server->route(QStringLiteral("/a"), response);
        auto cache = startCache();
        auto entry = cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("a"));
        QVERIFY(writeFile(entry->getFullPath(), "cached bytes"));
        // Gives the entry a known digest, so the last check can tell whether the digest of "a cut
        // piece" got into the record although the file was kept.
        entry->setMD5Sum(md5("cached bytes"));
        QString reason;
        QVERIFY(!download(entry, QStringLiteral("/a"), &reason));
        QVERIFY2(reason.contains(QStringLiteral("status %1").arg(status)), qPrintable(reason));
        QCOMPARE(readFile(entry->getFullPath()), QByteArray("cached bytes"));
        QVERIFY(entry->isStale());
        QCOMPARE(entry->getMD5Sum(), md5("cached bytes"));
    }

    void lifetimeFromHeaders_data()
    {
        // A flat list of name, value, name, value. A row without headers has an empty list.
        QTest::addColumn<QByteArrayList>("headers");
        QTest::addColumn<bool>("eternalOption");
        QTest::addColumn<qint64>("maxAge");
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("eternal");
        // The date is written when the row runs: rows before it may take seconds on a busy machine.
        const QByteArray inAnHour = "<in an hour>";
        // With no lifetime header the entry gets the default of 604800 seconds, which is 7 * 24 *
        // 3600, or seven days.
        QTest::newRow("nothing") << QByteArrayList{} << false << qint64(604800) << qint64(0) << false;
        QTest::newRow("max-age") << QByteArrayList{"Cache-Control", "max-age=3600"} << false << qint64(3600) << qint64(0) << false;
        // A Cache-Control header without max-age gives a lifetime of 0, not the seven-day default,
        // so the file has to be checked again on next use.
        QTest::newRow("no max-age") << QByteArrayList{"Cache-Control", "no-cache"} << false << qint64(0) << qint64(0) << false;
        // Expires would allow 3600 seconds, but max-age=10 takes precedence when both are present.
        QTest::newRow("cache-control wins") << QByteArrayList{"Cache-Control", "max-age=10", "Expires", inAnHour} << false << qint64(10)
                                            << qint64(0) << false;
        QTest::newRow("expires") << QByteArrayList{"Expires", inAnHour} << false << qint64(3600) << qint64(0) << false;
        // Age goes into the current age only; the lifetime keeps its default and is not reduced by
        // the 42 seconds.
        QTest::newRow("age") << QByteArrayList{"Age", "42"} << false << qint64(604800) << qint64(42) << false;
        // The option of the request, not a header, makes the entry eternal, and its maximum age is
        // then 0 instead of the default.
        QTest::newRow("eternal") << QByteArrayList{} << true << qint64(0) << qint64(0) << true;
    }

    void lifetimeFromHeaders()
    {
        QFETCH(QByteArrayList, headers);
        QFETCH(bool, eternalOption);
        QFETCH(qint64, maxAge);
        QFETCH(qint64, age);
        QFETCH(bool, eternal);
        Response response = Response::ok("body");
        // Started before the date is written, so the elapsed time covers the whole span by which
        // an Expires lifetime can shrink.
        QElapsedTimer timer;
        timer.start();
        // Takes the headers in pairs: four items give i = 0 and i = 2, and an empty list skips the
        // loop. The placeholder is swapped for a real date here.
        for (qsizetype i = 0; i + 1 < headers.size(); i += 2) {
            const QByteArray value = headers.at(i + 1) == "<in an hour>"
                                         ? TestHttpServer::httpDate(QDateTime::currentDateTimeUtc().addSecs(3600))
                                         : headers.at(i + 1);
            response.header(headers.at(i), value);
        }
        m_server->route(QStringLiteral("/x"), response);

        auto cache = startCache();
        auto entry = cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("x"));
        QVERIFY(download(entry, QStringLiteral("/x"), nullptr,
                         eternalOption ? Net::NetRequest::Options(Net::NetRequest::Option::EternalEntry) : Net::NetRequest::Options()));
        // A date loses the fraction of its second, and the request itself may take a while under load.
        const qint64 slack = 2 + timer.elapsed() / 1000;
        // For example, a date written at 10:00:00.9 reads 11:00:00. Evaluated at 10:00:01.1 it
        // leaves 3598 whole seconds, 2 fewer than 3600, which the fixed part of the slack still
        // allows.
        QVERIFY2(qAbs(entry->getMaximumAge() - maxAge) <= slack, qPrintable(QString::number(entry->getMaximumAge())));
        QCOMPARE(entry->getCurrentAge(), age);
        QCOMPARE(entry->isEternal(), eternal);
    }

    void freshness_data()
    {
        // The ages are doubles because that is how JSON numbers arrive, and so a row can hold
        // 1e300, which no 64-bit integer can.
        QTest::addColumn<int>("daysOld");
        QTest::addColumn<bool>("eternal");
        QTest::addColumn<double>("currentAge");
        QTest::addColumn<double>("maxAge");
        QTest::addColumn<bool>("fresh");
        const double week = 604800;
        // Six days are 518400 seconds, under the lifetime of 604800; the eight days of the next
        // row are 691200 and over it.
        QTest::newRow("six days") << 6 << false << 0.0 << week << true;
        QTest::newRow("eight days") << 8 << false << 0.0 << week << false;
        QTest::newRow("eternal, a year") << 365 << true << 0.0 << week << true;
        // Ages past any integer are taken as the largest one, never as what a bare cast makes of them.
        QTest::newRow("age past any integer") << 1 << false << 1e300 << week << false;
        // The lifetime is cut to the largest integer, so one day of age stays far below it. The
        // negative one in the next row stays below any age, so that entry is stale.
        QTest::newRow("lifetime past any integer") << 1 << false << 0.0 << 1e300 << true;
        QTest::newRow("lifetime below any integer") << 1 << false << 0.0 << -1e300 << false;
    }

    void freshness()
    {
        QFETCH(int, daysOld);
        QFETCH(bool, eternal);
        QFETCH(double, currentAge);
        QFETCH(double, maxAge);
        QFETCH(bool, fresh);
        const QString file = QDir(basePath()).filePath(QStringLiteral("f"));
        QVERIFY(writeFile(file, "data"));
        const QDateTime written = QDateTime::currentDateTimeUtc().addDays(-daysOld);
        // Backdates the file instead of waiting, so an age of days can be tested at once.
        setModified(file, written);

        // The timestamp is read back from the file rather than taken from "written", because a
        // file system may store times more coarsely. Record and file then agree, and only the age
        // can decide the result.
        QJsonObject entry{{"base", "libraries"},
                          {"path", "f"},
                          {"md5sum", md5("data")},
                          {"last_changed_timestamp", double(QFileInfo(file).lastModified().toMSecsSinceEpoch())}};
        // An eternal record holds no ages, just as the cache itself saves it; see indexFormat.
        if (eternal)
            entry.insert(QStringLiteral("eternal"), true);
        else {
            entry.insert(QStringLiteral("current_age"), currentAge);
            entry.insert(QStringLiteral("max_age"), maxAge);
        }
        QVERIFY(writeFile(indexPath(), QJsonDocument(QJsonObject{{"version", "1"}, {"entries", QJsonArray{entry}}}).toJson()));

        auto cache = startCache();
        QCOMPARE(!cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("f"))->isStale(), fresh);
    }

    void changedFilesAreCheckedByContent()
    {
        m_server->route(QStringLiteral("/f"), Response::ok("original"));
        auto cache = startCache();
        auto entry = cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("f"));
        QVERIFY(download(entry, QStringLiteral("/f")));

        // Touched, same content: still valid, with the new time.
        const QDateTime touched = QDateTime::currentDateTimeUtc().addSecs(-5);
        // Only the time changes, so the entry can stay valid only if its digest is compared with
        // the content.
        setModified(entry->getFullPath(), touched);
        auto again = cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("f"));
        QVERIFY(!again->isStale());
        QCOMPARE(again->getLocalChangedTimestamp(), QFileInfo(entry->getFullPath()).lastModified().toMSecsSinceEpoch());

        // Changed content: stale.
        QVERIFY(writeFile(entry->getFullPath(), "tampered"));
        // Five seconds earlier than the recorded time, so an older file time has to count as a
        // change as well as a newer one.
        setModified(entry->getFullPath(), touched.addSecs(-5));
        QVERIFY(cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("f"))->isStale());

        // A vanished file: stale.
        QVERIFY(download(cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("f")), QStringLiteral("/f")));
        QVERIFY(QFile::remove(entry->getFullPath()));
        QVERIFY(cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("f"))->isStale());
    }

    // The entry is well within its lifetime, but a caller that expects another ETag still gets a
    // stale one. The quotes are part of the tag and have to match too.
    void expectedETagMustMatch()
    {
        m_server->route(QStringLiteral("/f"), Response::ok("x").header("ETag", "\"one\""));
        auto cache = startCache();
        QVERIFY(download(cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("f")), QStringLiteral("/f")));
        QVERIFY(!cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("f"), QStringLiteral("\"one\""))->isStale());
        QVERIFY(cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("f"), QStringLiteral("\"two\""))->isStale());
    }

    void indexFormat()
    {
        m_server->route(QStringLiteral("/f"),
                        Response::ok("x").header("ETag", "\"t\"").header("Last-Modified", "Fri, 01 Mar 2024 10:00:00 GMT"));
        // Sends neither ETag nor Last-Modified, so the checks below can show that fields without a
        // value are left out of the index rather than written empty.
        m_server->route(QStringLiteral("/e"), Response::ok("y"));
        auto cache = startCache();
        QVERIFY(download(cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("f")), QStringLiteral("/f")));
        QVERIFY(download(cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("e")), QStringLiteral("/e"), nullptr,
                         Net::NetRequest::Option::EternalEntry));
        // Writes the index at once, so it can be read back while the cache is still alive.
        cache->SaveNow();

        const QJsonObject index = readIndex(indexPath());
        QCOMPARE(index.value(QStringLiteral("version")).toString(), QStringLiteral("1"));
        const QJsonArray entries = index.value(QStringLiteral("entries")).toArray();
        QCOMPARE(entries.size(), 2);
        // "f" was downloaded first, so this order comes from sorting and not from the order of
        // insertion.
        const QJsonObject eternal = entries.at(0).toObject();  // "e" sorts first
        QCOMPARE(eternal.value(QStringLiteral("path")).toString(), QStringLiteral("e"));
        QCOMPARE(eternal.value(QStringLiteral("eternal")).toBool(), true);
        QVERIFY(!eternal.contains(QStringLiteral("max_age")));
        QVERIFY(!eternal.contains(QStringLiteral("etag")));
        QVERIFY(!eternal.contains(QStringLiteral("remote_changed_timestamp")));
        const QJsonObject plain = entries.at(1).toObject();
        QCOMPARE(plain.value(QStringLiteral("etag")).toString(), QStringLiteral("\"t\""));
        // The server's time is kept as the header text it sent, whereas the local file's time,
        // checked at the end, is a number of milliseconds.
        QCOMPARE(plain.value(QStringLiteral("remote_changed_timestamp")).toString(), QStringLiteral("Fri, 01 Mar 2024 10:00:00 GMT"));
        QCOMPARE(plain.value(QStringLiteral("max_age")).toInteger(), 604800);
        QCOMPARE(plain.value(QStringLiteral("current_age")).toInteger(), 0);
        QVERIFY(!plain.contains(QStringLiteral("eternal")));
        QVERIFY(plain.value(QStringLiteral("last_changed_timestamp")).isDouble());
    }

    // A fresh body checked against a SHA-1 records it, kept across a restart; any other fresh body
    // drops it, a conditional answer that changes nothing keeps it.
    void checkedSha1IsRecorded()
    {
        // The ETag lets the later stale request be conditional, which separates the case that
        // keeps the SHA-1 from the one that drops it.
        m_server->routeResource(QStringLiteral("/lib.jar"), "library bytes", "\"v1\"");
        const QString digest = QString::fromLatin1(QCryptographicHash::hash("library bytes", QCryptographicHash::Sha1).toHex());
        {
            auto cache = startCache();
            auto entry = cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("lib.jar"));
            // Built by hand instead of through download(), because the validator has to be added
            // before the request starts.
            auto request = Net::Download::makeCached(m_server->url(QStringLiteral("/lib.jar")), entry, Net::Resend::Safe);
            // The upper-case digest must be accepted, and the entry must still record the
            // lower-case form that is compared below.
            request->addValidator(new Net::ChecksumValidator(QCryptographicHash::Sha1, digest.toUpper()));
            request->setNetwork(m_services->network());
            TaskEnds ends(request.get());
            request->start();
            QVERIFY(ends.wait());
            QCOMPARE(entry->getSha1(), digest);
            m_services->cache.reset();
        }
        QVERIFY(readFile(indexPath()).contains(digest.toLatin1()));
        auto cache = startCache();
        auto entry = cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("lib.jar"));
        QCOMPARE(entry->getSha1(), digest);
        entry->setStale(true);
        // This request has no checksum validator. The tag matches, so no new body arrives and the
        // SHA-1 recorded for the old one still holds.
        QVERIFY(download(entry, QStringLiteral("/lib.jar")));
        QCOMPARE(m_server->requests().last().header("If-None-Match"), QByteArray("\"v1\""));
        QCOMPARE(entry->getSha1(), digest);
        entry->setStale(true);
        // Both the tag and the remote time are cleared, since either could make the request
        // conditional. The full body then arrives without a checksum to vouch for it, so the SHA-1
        // is dropped.
        entry->setETag(QString());
        entry->setRemoteChangedTimestamp(QString());
        QVERIFY(download(entry, QStringLiteral("/lib.jar")));
        QVERIFY(entry->getSha1().isEmpty());
    }

    void indexEdgeCases()
    {
        // Another version is ignored and overwritten by the first save.
        QVERIFY(writeFile(indexPath(), R"({"version": "2", "entries": [{"base": "libraries", "path": "f"}]})"));
        auto cache = startCache();
        QVERIFY(cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("f"))->isStale());
        // The lookup above has loaded the index by now, so this save does write one, unlike in
        // saveBeforeLoadWritesNothing.
        cache->SaveNow();
        QCOMPARE(readIndex(indexPath()).value(QStringLiteral("version")).toString(), QStringLiteral("1"));
        // Resolving "f" gave a stale entry but added no record; an entry gets into the index only
        // once it has been stored.
        QCOMPARE(readIndex(indexPath()).value(QStringLiteral("entries")).toArray().size(), 0);
    }

    // A record whose base is not registered is lost after a load and a save, so bases have to be
    // added before the index is loaded.
    void unknownBasesDisappear()
    {
        const QString file = m_dir->filePath(QStringLiteral("old/f"));
        QVERIFY(writeFile(file, "d"));
        QVERIFY(writeFile(
            indexPath(),
            QJsonDocument(QJsonObject{{"version", "1"}, {"entries", QJsonArray{QJsonObject{{"base", "gone"}, {"path", "f"}}}}}).toJson()));
        auto cache = startCache();
        // Loads explicitly because nothing is resolved here, and a save without a load would leave
        // the hand-written index as it was.
        cache->Load();
        cache->SaveNow();
        QCOMPARE(readIndex(indexPath()).value(QStringLiteral("entries")).toArray().size(), 0);
    }

    void brokenIndexIsLoggedAndIgnored()
    {
        QVERIFY(writeFile(indexPath(), "{ not json"));
        // Created before the cache so that it catches the message whenever the index is read.
        MessageCapture capture;
        auto cache = startCache();
        QVERIFY(cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("f"))->isStale());
        QVERIFY(capture.count(QtCriticalMsg) >= 1);
    }

    // A cache that has not read its index doesn't know the records in it, and a save from it could
    // replace them with an empty list.
    void saveBeforeLoadWritesNothing()
    {
        auto cache = startCache();
        cache->SaveNow();
        QVERIFY(!QFile::exists(indexPath()));
    }

    // This cache has no index path and is not given to the services, as only the table of bases is
    // used. A second registration changes nothing, and an unknown name gives an empty path.
    void firstBaseRegistrationWins()
    {
        HttpMetaCache cache;
        cache.addBase(QStringLiteral("b"), QStringLiteral("/one"));
        cache.addBase(QStringLiteral("b"), QStringLiteral("/two"));
        QCOMPARE(cache.getBasePath(QStringLiteral("b")), QStringLiteral("/one"));
        QCOMPARE(cache.getBasePath(QStringLiteral("unknown")), QString());
    }

    void invalidPathCharactersAreReplaced()
    {
        auto cache = startCache();
        auto entry = cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("a:b?c*.jar"));
        // The colon, the question mark and the asterisk each become one "-", so the name keeps its
        // length.
        QCOMPARE(entry->getRelativeFilePath(), QStringLiteral("a-b-c-.jar"));
        // The load-order mark of a file name stays; in a folder's name it would end a jar's path.
        QCOMPARE(cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("x!/!a!.jar"))->getRelativeFilePath(),
                 QStringLiteral("x-/!a!.jar"));
    }

    // Server-given names never place a file outside the cache folder.
    void pathsOutsideTheBaseAreRefused_data()
    {
        // From cache/libraries, the first row leads to cache/escaped.jar. The second enters "a"
        // and climbs three levels, to the temporary folder itself.
        QTest::addColumn<QString>("relative");
        QTest::newRow("parent") << "../escaped.jar";
        QTest::newRow("deep parent") << "a/../../../escaped.jar";
        QTest::newRow("absolute") << "/tmp/escaped.jar";
    }

    void pathsOutsideTheBaseAreRefused()
    {
        QFETCH(QString, relative);
        m_server->route(QStringLiteral("/x"), Response::ok("evil"));
        auto cache = startCache();
        auto entry = cache->resolveEntry(QStringLiteral("libraries"), relative);
        QVERIFY(entry->isStale());
        // The empty full path marks the refusal: the entry exists, but there is no place to write
        // to.
        QVERIFY(entry->getFullPath().isEmpty());
        QString reason;
        QVERIFY(!download(entry, QStringLiteral("/x"), &reason));
        QVERIFY2(reason.contains(QStringLiteral("outside the cache folder")), qPrintable(reason));
        // The download is refused before anything is sent, so the server sees no request.
        QCOMPARE(m_server->requests().size(), qsizetype(0));
        // The place where the "parent" row would have landed.
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("cache/escaped.jar"))));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/escaped.jar")));
    }

    void indexEntriesOutsideTheBaseAreSkipped()
    {
        // The file exists, its digest matches the record and the record is eternal, so nothing but
        // the path outside the base can make the entry stale.
        QVERIFY(writeFile(m_dir->filePath(QStringLiteral("cache/outside")), "d"));
        QVERIFY(writeFile(
            indexPath(),
            QJsonDocument(
                QJsonObject{{"version", "1"},
                            {"entries", QJsonArray{QJsonObject{
                                            {"base", "libraries"}, {"path", "../outside"}, {"md5sum", md5("d")}, {"eternal", true}}}}})
                .toJson()));
        auto cache = startCache();
        QVERIFY(cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("../outside"))->isStale());
    }

    void evictAll()
    {
        m_server->route(QStringLiteral("/f"), Response::ok("x"));
        auto cache = startCache();
        // A base whose folder doesn't exist must neither make the eviction fail nor be created by
        // it.
        cache->addBase(QStringLiteral("missing"), m_dir->filePath(QStringLiteral("never-made")));
        auto entry = cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("sub/f"));
        QVERIFY(download(entry, QStringLiteral("/f")));
        // A file without a record: eviction empties the base folders themselves and doesn't just
        // delete the files the cache knows.
        QVERIFY(writeFile(QDir(basePath()).filePath(QStringLiteral(".hidden")), "h"));

        QVERIFY(cache->evictAll());
        // The entry was handed out before the eviction, so holders of old pointers also learn that
        // their file is gone.
        QVERIFY(entry->isStale());
        QVERIFY(QDir(basePath()).exists());
        // QDir::Hidden is needed here, since the listing would otherwise leave out ".hidden" and
        // look empty even if the file had stayed.
        QCOMPARE(QDir(basePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(!QDir(m_dir->filePath(QStringLiteral("never-made"))).exists());
        cache->SaveNow();
        QCOMPARE(readIndex(indexPath()).value(QStringLiteral("entries")).toArray().size(), 0);
    }

    // Only the metadata and the bases in the general cache folder are forgotten; the records and
    // files of the other bases stay usable.
    void evictMetadataKeepsOtherBases()
    {
        m_server->route(QStringLiteral("/f"), Response::ok("x"));
        auto cache = std::make_shared<HttpMetaCache>(indexPath());
        // Registers the application's own bases under the temporary folder instead of the single
        // test base, so startCache is not used.
        cache->addLauncherBases(m_dir->path());
        m_services->cache = cache;
        QHash<QString, MetaEntry::Ptr> entries;
        for (const char* base : {"libraries", "translations", "asset_indexes", "meta", "general", "FlameMods", "java"}) {
            entries.insert(QString::fromLatin1(base), cache->resolveEntry(QString::fromLatin1(base), QStringLiteral("sub/f")));
            QVERIFY(download(entries.value(QString::fromLatin1(base)), QStringLiteral("/f")));
        }

        QVERIFY(cache->evictMetadata());
        // Checks the entry held from before as well as a newly resolved one, because the record
        // inside the cache could be lost while the old pointer still looked fresh.
        for (const char* base : {"libraries", "translations", "asset_indexes"}) {
            QVERIFY2(!entries.value(QString::fromLatin1(base))->isStale(), base);
            QVERIFY2(!cache->resolveEntry(QString::fromLatin1(base), QStringLiteral("sub/f"))->isStale(), base);
        }
        for (const char* base : {"meta", "general", "FlameMods", "java"}) {
            QVERIFY2(entries.value(QString::fromLatin1(base))->isStale(), base);
            QVERIFY2(!QFileInfo::exists(entries.value(QString::fromLatin1(base))->getFullPath()), base);
        }
        cache->SaveNow();
        // Seven records were stored and four were forgotten, which leaves libraries, translations
        // and asset_indexes.
        QCOMPARE(readIndex(indexPath()).value(QStringLiteral("entries")).toArray().size(), 3);
    }

    // updateEntry takes only entries that are fresh and belong to a registered base. Each refusal
    // returns false and logs one critical message, hence the count of 2.
    void storingRefusesStaleAndUnknown()
    {
        auto cache = startCache();
        MessageCapture capture;
        QVERIFY(!cache->updateEntry(cache->staleEntry(QStringLiteral("libraries"), QStringLiteral("x"))));
        auto unknown = cache->staleEntry(QStringLiteral("nope"), QStringLiteral("x"));
        // Clears the stale mark so that the unknown base is the only ground left for refusing this
        // entry.
        unknown->setStale(false);
        QVERIFY(!cache->updateEntry(unknown));
        QCOMPARE(capture.count(QtCriticalMsg), 2);
    }

    // Two launches of instances that share a library fetch it at the same time: both succeed and
    // the shared folder ends with one whole file and one record, never a mix of the two bodies.
    void twoDownloadsOfOneLibraryEndWithOneGoodFile()
    {
        // 4096 numbers padded to 8 digits make 32768 bytes in which no block repeats, so a lost,
        // doubled or misplaced piece changes the content.
        QByteArray body;
        for (int i = 0; i < 4096; ++i)
            body += QByteArray::number(i).rightJustified(8, '0');
        TestHttpServer::Response slow = TestHttpServer::Response::ok(body);
        // 32768 bytes in chunks of 4096 make 8 chunks, sent 5 ms apart, which gives the two
        // transfers time to overlap.
        slow.chunkSize = 4096;
        slow.chunkIntervalMs = 5;
        m_server->route(QStringLiteral("/shared.jar"), slow);

        auto cache = startCache();
        QList<Net::Download::Ptr> requests;
        QList<std::shared_ptr<TaskEnds>> ends;
        for (int i = 0; i < 2; ++i) {
            // Both entries are resolved before either request starts, so both are stale and
            // neither download can be answered from the other's result.
            auto entry = cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("org/x/shared.jar"));
            auto request = Net::Download::makeCached(m_server->url(QStringLiteral("/shared.jar")), entry, Net::Resend::Safe);
            request->setNetwork(m_services->network());
            // Held by shared pointer because a QSignalSpy can't be copied, and connected before
            // the start like in download().
            ends.append(std::make_shared<TaskEnds>(request.get()));
            requests.append(request);
        }
        // Both are started before the first wait, or the second would begin only after the first
        // had ended.
        for (const auto& request : requests)
            request->start();
        for (const auto& end : ends) {
            // The second request may end while the first is being waited for; wait() then returns
            // at once because the signal was already counted.
            QVERIFY(end->wait());
            QCOMPARE(end->succeeded.count(), 1);
        }
        QCOMPARE(m_server->hits(QStringLiteral("/shared.jar")), 2);
        QCOMPARE(readFile(basePath() + QStringLiteral("/org/x/shared.jar")), body);
        // Hidden files are listed too, so a temporary file left behind by either download would
        // show up here.
        QCOMPARE(QDir(basePath() + QStringLiteral("/org/x")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("shared.jar")});
        const auto entry = cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("org/x/shared.jar"));
        QVERIFY(!entry->isStale());
        QCOMPARE(entry->getMD5Sum(), md5(body));
    }
};

// Runs the tests with a QCoreApplication, which provides the event loop the network needs without
// a display. The moc file has to be included below because the Q_OBJECT class is defined in a
// source file.
QTEST_GUILESS_MAIN(HttpMetaCacheTest)
#include "tst_HttpMetaCache.moc"
