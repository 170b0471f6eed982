#include <QDBusConnection>
#include <QDBusMetaType>
#include <QElapsedTimer>
#include <QProcess>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "GpuSwitching.h"

namespace {

const QString serviceName = QStringLiteral("net.hadess.SwitcherooControl");

// The GPU switching service as switcheroo-control publishes it: one read-only property.
class FakeSwitcheroo : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.hadess.SwitcherooControl")
    Q_PROPERTY(QList<QVariantMap> GPUs READ gpus)

public:
    QList<QVariantMap> gpus() const
    {
        return {QVariantMap{{"Name", "Integrated"}, {"Default", true}, {"Environment", QStringList{}}},
                QVariantMap{{"Name", "Discrete"},
                            {"Default", false},
                            {"Discrete", true},
                            {"Environment", QStringList{"DRI_PRIME", "pci-0000_01_00_0"}}}};
    }
};

}  // namespace

// The service runs on a private bus that stands in for the system bus, and answers from a thread of
// its own, since the call blocks the thread that makes it.
class GpuSwitchingTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QThread m_serviceThread;
    FakeSwitcheroo* m_service = nullptr;
    QSemaphore m_busy;
    QSemaphore m_holdService;

private Q_SLOTS:
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed");
        QVERIFY(m_dir.isValid());
        m_daemon.start(daemon, {"--session", "--nofork", "--print-address=1", "--address=unix:path=" + m_dir.filePath("bus")});
        QVERIFY(m_daemon.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_daemon.canReadLine(), 20000);
        const QByteArray address = m_daemon.readLine().trimmed();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);

        qDBusRegisterMetaType<QList<QVariantMap>>();
        QDBusConnection service = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("switcheroo"));
        QVERIFY(service.isConnected());
        m_serviceThread.start();
        m_service = new FakeSwitcheroo;
        m_service->moveToThread(&m_serviceThread);
        QVERIFY(service.registerObject(QStringLiteral("/net/hadess/SwitcherooControl"), m_service, QDBusConnection::ExportAllProperties));
        QVERIFY(service.registerService(serviceName));
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("switcheroo"));
        if (m_service)
            QMetaObject::invokeMethod(m_service, &QObject::deleteLater);
        m_serviceThread.quit();
        m_serviceThread.wait();
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    void discreteCardFromTheService()
    {
        QProcessEnvironment environment;
        // A generous time-out: the machine running the tests may be busy.
        QVERIFY(GpuSwitching::applyDiscreteGpuEnvironment(environment, 20000));
        QCOMPARE(environment.value("DRI_PRIME"), QStringLiteral("pci-0000_01_00_0"));
    }

    // A service that takes the call and never answers must not freeze the caller for the bus's
    // default 25 seconds.
    void silentServiceGivesUpQuickly()
    {
        // The service's thread is held until the call has given up; the call reaches it only after.
        QMetaObject::invokeMethod(m_service, [this] {
            m_busy.release();
            m_holdService.tryAcquire(1, 60000);
        });
        QVERIFY(m_busy.tryAcquire(1, 60000));
        QProcessEnvironment environment;
        QElapsedTimer timer;
        timer.start();
        const bool applied = GpuSwitching::applyDiscreteGpuEnvironment(environment);
        const qint64 elapsed = timer.elapsed();
        m_holdService.release();
        QVERIFY(!applied);
        QVERIFY(environment.isEmpty());
        QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
    }
};

QTEST_GUILESS_MAIN(GpuSwitchingTest)
#include "tst_GpuSwitching.moc"
