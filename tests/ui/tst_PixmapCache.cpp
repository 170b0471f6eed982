/*
 * Exercises a pixmap cache that is reached through static functions but lives only as long as the
 * one PixmapCache object in m_cache. init() makes that object for each test and cleanup() drops
 * it, while some tests end it early to see what callers get afterwards. The storage and its size
 * limit belong to QPixmapCache, which is shared by the whole process, so they are put back to a
 * known state around each test.
 */
#include <QFuture>
#include <QPixmap>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QtConcurrent>
#include <memory>

#include "content/ResourceIconCache.h"
#include "icons/PixmapCache.h"

// The shared pixmap cache: its eviction rule, and the road from pool threads to the GUI
// thread, which must never hang, also while the cache shuts down.
class PixmapCacheTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Pixmaps and a raised limit would otherwise carry over from the test before. The limit is
        // in kilobytes, as QPixmapCache counts it.
        QPixmapCache::clear();
        QPixmapCache::setCacheLimit(10240);
        m_cache = std::make_unique<PixmapCache>();
    }
    void cleanup()
    {
        m_cache.reset();
        QPixmapCache::setCacheLimit(10240);
    }

    void growsAtTheSixteenthFastMiss()
    {
        const int start = PixmapCache::cacheLimit();
        // With the threshold untouched, reports 1 to 15 return false. The sixteenth returns true
        // and raises the limit by 10240.
        for (int report = 1; report <= 15; ++report)
            QVERIFY2(!PixmapCache::markCacheMissByEviciton(), qPrintable(QString::number(report)));
        QVERIFY(PixmapCache::markCacheMissByEviciton());
        QCOMPARE(PixmapCache::cacheLimit(), start + 10240);
        // The count starts again.
        QVERIFY(!PixmapCache::markCacheMissByEviciton());
    }

    void aPauseRestartsTheCount()
    {
        for (int report = 0; report < 10; ++report)
            PixmapCache::markCacheMissByEviciton();
        // The wait is a little over one second. If the ten earlier reports still counted, the
        // sixth of the next fifteen would be the sixteenth and return true too early.
        QTest::qSleep(1050);
        for (int report = 0; report < 15; ++report)
            QVERIFY(!PixmapCache::markCacheMissByEviciton());
        QVERIFY(PixmapCache::markCacheMissByEviciton());
    }

    void thresholdZeroGrowsEveryTime()
    {
        QVERIFY(PixmapCache::setFastEvictionThreshold(0));
        const int start = PixmapCache::cacheLimit();
        QVERIFY(PixmapCache::markCacheMissByEviciton());
        QVERIFY(PixmapCache::markCacheMissByEviciton());
        QCOMPARE(PixmapCache::cacheLimit(), start + 2 * 10240);
    }

    void growthStopsAtTheLimit()
    {
        PixmapCache::setFastEvictionThreshold(0);
        // The limit starts at 536870810, and a full step of 10240 would overshoot, so it ends at
        // exactly 536870911.
        PixmapCache::setCacheLimit(536870910 - 100);
        QVERIFY(PixmapCache::markCacheMissByEviciton());
        QCOMPARE(PixmapCache::cacheLimit(), 536870911);
    }

    void keysAndTexts()
    {
        QPixmap red(8, 8);
        red.fill(Qt::red);
        QVERIFY(PixmapCache::insert(QStringLiteral("red"), red));
        QPixmap found;
        QVERIFY(PixmapCache::find(QStringLiteral("red"), &found));
        QCOMPARE(found.toImage().pixelColor(0, 0), QColor(Qt::red));
        QVERIFY(PixmapCache::remove(QStringLiteral("red")));
        QVERIFY(!PixmapCache::find(QStringLiteral("red"), &found));

        QPixmapCache::Key key = PixmapCache::insert(red);
        QVERIFY(key.isValid());
        QPixmap blue(8, 8);
        blue.fill(Qt::blue);
        // replace() updates the key it is given, so a copy is kept to show that the old key no
        // longer finds anything.
        const QPixmapCache::Key old = key;
        QVERIFY(PixmapCache::replace(&key, blue));
        QVERIFY(!PixmapCache::find(old, &found));
        QVERIFY(PixmapCache::find(key, &found));
        QCOMPARE(found.toImage().pixelColor(0, 0), QColor(Qt::blue));

        QPixmapCache::Key invalid;
        // A key that was never handed out cannot be replaced, and the failed call must neither
        // make it valid nor disturb the entry stored under the other key.
        QVERIFY(!PixmapCache::replace(&invalid, blue));
        QVERIFY(!invalid.isValid());
        QVERIFY(PixmapCache::find(key, &found));
        QVERIFY(PixmapCache::clear());
        QVERIFY(!PixmapCache::find(key, &found));
    }

    void servesTheContentFolders()
    {
        ResourceIconCache& icons = ResourceIconCache::instance();
        QPixmap pixmap(4, 4);
        pixmap.fill(Qt::green);
        const QPixmapCache::Key key = icons.insert(pixmap);
        QVERIFY(key.isValid());
        QPixmap found;
        QVERIFY(icons.find(key, &found));
        // The icon cache has no storage that outlives the pixmap cache: once m_cache is gone, a
        // key that worked before finds nothing.
        m_cache.reset();
        QVERIFY(!ResourceIconCache::instance().find(key, &found));
    }

    void poolThreadsReachTheCache()
    {
        std::atomic<int> hits = 0;
        QList<QFuture<void>> futures;
        for (int job = 0; job < 8; ++job) {
            futures << QtConcurrent::run([job, &hits] {
                for (int round = 0; round < 50; ++round) {
                    QPixmap pixmap(4, 4);
                    // Each job and round has its own colour, for example job 7 in round 49 uses
                    // (140, 49, 0), so a pixmap that belongs to another thread is not counted as a
                    // hit.
                    pixmap.fill(QColor(job * 20, round, 0));
                    const QPixmapCache::Key key = PixmapCache::insert(pixmap);
                    QPixmap found;
                    if (PixmapCache::find(key, &found) && found.toImage().pixelColor(0, 0) == QColor(job * 20, round, 0))
                        ++hits;
                    PixmapCache::remove(key);
                }
            });
        }
        // The GUI thread keeps serving while it waits.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(futures.cbegin(), futures.cend(), [](const QFuture<void>& f) { return f.isFinished(); }),
                                 60000);
        // 8 jobs of 50 rounds make 400 hits, so not a single lookup may fail or return a wrong
        // pixmap.
        QCOMPARE(hits.load(), 8 * 50);
    }

    // A worker waiting for the GUI thread is let go when the cache shuts down, even though the
    // GUI thread never runs its event loop again.
    void shutdownReleasesWaitingWorkers()
    {
        QSemaphore started;
        std::atomic<int> answered = 0;
        std::unique_ptr<QThread> worker(QThread::create([&] {
            started.release();
            for (int call = 0; call < 100; ++call) {
                QPixmap found;
                if (!PixmapCache::find(QStringLiteral("anything"), &found))
                    ++answered;
            }
        }));
        worker->start();
        // Waits until the worker is really running, so the shutdown can fall among its calls.
        // Nothing is stored under this key, so calls made before, during and after the shutdown
        // all have to answer false, which gives 100.
        started.acquire();
        m_cache->shutdown();
        QVERIFY(worker->wait(60000));
        QCOMPARE(answered.load(), 100);
        QVERIFY(!PixmapCache::instance());
        QPixmap found;
        QVERIFY(!PixmapCache::find(QStringLiteral("anything"), &found));
        QVERIFY(!PixmapCache::insert(found).isValid());
    }

private:
    std::unique_ptr<PixmapCache> m_cache;
};

QTEST_MAIN(PixmapCacheTest)
#include "tst_PixmapCache.moc"
