/*
 * Checks how platform names become a Java architecture name, how much JVM memory is suggested for
 * a given amount of RAM, and how one field is read from a meminfo report. The mappings are tested
 * as plain functions over tables of inputs, and two further tests run the same logic on the real
 * machine. Report tests write their text to a fresh file in a temporary folder and pass its path
 * to the reader, so they do not depend on the machine's own memory.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "HardwareInfo.h"
#include "SysInfo.h"

class SysInfoTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object and removes the written reports with it.
    QTemporaryDir m_dir;

    // Puts the content into a file of its own and returns the path. The static counter gives each
    // call a new name, so no row reads what an earlier one left behind.
    QString writeReport(const QByteArray& content)
    {
        static int counter = 0;
        const QString path = m_dir.filePath(QStringLiteral("meminfo-%1").arg(++counter));
        QFile file(path);
        // QVERIFY returns without a value and cannot be used in a function that returns a QString,
        // so a failure ends the whole run here.
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write(content);
        // The QFile is closed and flushed as it goes out of scope, so the content is in place
        // before the caller opens the path.
        return path;
    }

private Q_SLOTS:
    void javaArchitecture_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("cpu");
        QTest::addColumn<QString>("expected");

        QTest::newRow("linux x86_64") << "linux"
                                      << "x86_64"
                                      << "linux-x64";
        QTest::newRow("linux i386") << "linux"
                                    << "i386"
                                    << "linux-x86";
        QTest::newRow("linux arm64") << "linux"
                                     << "arm64"
                                     << "linux-arm64";
        QTest::newRow("linux riscv64") << "linux"
                                       << "riscv64"
                                       << "linux-riscv64";
        QTest::newRow("windows x86_64") << "windows"
                                        << "x86_64"
                                        << "windows-x64";
        QTest::newRow("windows i386") << "windows"
                                      << "i386"
                                      << "windows-x86";
        QTest::newRow("windows arm64") << "windows"
                                       << "arm64"
                                       << "windows-arm64";
        // The system "osx" is spelled "mac-os" in the result, while "linux" and "windows" keep
        // their names.
        QTest::newRow("osx arm64") << "osx"
                                   << "arm64"
                                   << "mac-os-arm64";
        QTest::newRow("osx x86_64") << "osx"
                                    << "x86_64"
                                    << "mac-os-x64";
        QTest::newRow("osx i386") << "osx"
                                  << "i386"
                                  << "mac-os-x86";
        // A processor name without a mapping is passed on unchanged behind the system's prefix.
        QTest::newRow("osx power") << "osx"
                                   << "power"
                                   << "mac-os-power";
        // "X86_64" is not recognised as "x86_64", so it is passed through instead of becoming
        // "x64".
        QTest::newRow("comparison is case-sensitive") << "linux"
                                                      << "X86_64"
                                                      << "linux-X86_64";
        // An unknown system yields an empty text, whereas an unknown processor does not.
        QTest::newRow("unknown system") << "freebsd"
                                        << "x86_64"
                                        << "";
        QTest::newRow("system name is case-sensitive") << "Linux"
                                                       << "x86_64"
                                                       << "";
    }

    void javaArchitecture()
    {
        QFETCH(QString, system);
        QFETCH(QString, cpu);
        QFETCH(QString, expected);
        QCOMPARE(SysInfo::javaArchitectureFor(system, cpu), expected);
    }

    // Expects a Linux machine. Only the prefix is checked, because the processor part depends on
    // where the test runs.
    void javaArchitectureOfThisMachine()
    {
        const QString arch = SysInfo::getSupportedJavaArchitecture();
        QVERIFY2(arch.startsWith(QLatin1String("linux-")), qPrintable(arch));
    }

    void maxJvmMem_data()
    {
        QTest::addColumn<quint64>("total");
        QTest::addColumn<quint64>("expected");

        // A total of 0 stands for memory that could not be determined and gets a fixed suggestion
        // instead of 0.
        QTest::newRow("unknown total") << quint64(0) << quint64(SysInfo::kUnknownMemoryMaxJvmMem);
        // Up to 2048 the suggestion is the whole total, as the floor cannot exceed what the
        // machine has.
        QTest::newRow("512") << quint64(512) << quint64(512);
        QTest::newRow("1024") << quint64(1024) << quint64(1024);
        QTest::newRow("2048") << quint64(2048) << quint64(2048);
        // Half of 2049 would be 1024, so the floor of 2048 applies. It does so up to 4096, where
        // half the total reaches the same value.
        QTest::newRow("2049 keeps the floor") << quint64(2049) << quint64(2048);
        QTest::newRow("3000 keeps the floor") << quint64(3000) << quint64(2048);
        QTest::newRow("4096") << quint64(4096) << quint64(2048);
        QTest::newRow("6000") << quint64(6000) << quint64(3000);
        QTest::newRow("8192") << quint64(8192) << quint64(4096);
        QTest::newRow("16384") << quint64(16384) << quint64(8192);
        // Half would be 32768, but suggestions are capped at 8192, which is first reached at a
        // total of 16384.
        QTest::newRow("65536") << quint64(65536) << quint64(8192);
    }

    void maxJvmMem()
    {
        QFETCH(quint64, total);
        QFETCH(quint64, expected);
        QCOMPARE(SysInfo::maxJvmMemFor(total), expected);
    }

    // Walks through the totals one by one to catch jumps at the borders between floor, half and
    // cap. The range runs well past 16384, where the cap sets in.
    void maxJvmMemIsMonotoneAndBounded()
    {
        uint64_t previous = 0;
        // Starts at 1 because 0 means unknown and has its own fallback, which would break both the
        // bounds and the rising order.
        for (uint64_t total = 1; total <= 40000; ++total) {
            const uint64_t suggestion = SysInfo::maxJvmMemFor(total);
            QVERIFY2(suggestion >= previous, qPrintable(QString::number(total)));
            QVERIFY(suggestion <= total);
            QVERIFY(suggestion <= 8192);
            QVERIFY(suggestion >= std::min<uint64_t>(total, 2048));
            previous = suggestion;
        }
    }

    void automaticMaxJvmMemOfThisMachine()
    {
        const uint64_t total = HardwareInfo::totalRamMiB();
        // With a total of 0 the next comparison would only see the fallback for unknown memory.
        QVERIFY(total > 0);
        QCOMPARE(SysInfo::automaticMaxJvmMem(), SysInfo::maxJvmMemFor(total));
    }

    void readMemInfo_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::addColumn<QString>("field");
        QTest::addColumn<quint64>("expected");
        QTest::addColumn<QString>("warning");

        const QByteArray report =
            "MemTotal:       16318848 kB\n"
            "MemFree:\t\t  1023 kB\n"
            "MemAvailable:   8388608 kB\n"
            "SwapTotal:      abc kB\n"
            "Huge:           8589934592 kB\n";
        // Values are in kB and results in MiB, rounded down: 16318848 / 1024 is 15936.375 and
        // gives 15936.
        QTest::newRow("total") << report << "MemTotal" << quint64(15936) << "";
        // 1023 kB is less than one MiB and gives 0 without a warning. A 0 alone therefore does not
        // tell a failure from a small value.
        QTest::newRow("tabs, remainder dropped") << report << "MemFree" << quint64(0) << "";
        QTest::newRow("exact MiB") << report << "MemAvailable" << quint64(8192) << "";
        // 8589934592 is 2^33, too large for 32 bits, so the number must be parsed as 64 bits
        // before it is divided by 1024.
        QTest::newRow("beyond 32 bits of kB") << report << "Huge" << quint64(8388608) << "";
        // The name is matched as the beginning of a line and the first hit wins, so "Mem" finds
        // MemTotal.
        QTest::newRow("first line that begins with the name") << report << "Mem" << quint64(15936) << "";
        QTest::newRow("missing field") << report << "Cached" << quint64(0)
                                       << "Could not read /proc/meminfo: search target not found: \"Cached\"";
        QTest::newRow("field is case-sensitive")
            << report << "memtotal" << quint64(0) << "Could not read /proc/meminfo: search target not found: \"memtotal\"";
        QTest::newRow("not a number") << report << "SwapTotal" << quint64(0)
                                      << "Could not read /proc/meminfo: failed to parse string: \"SwapTotal:      abc kB\"";
        // A negative number counts as unparsable and is not wrapped into a huge unsigned one.
        QTest::newRow("negative") << QByteArray("MemTotal: -5 kB\n") << "MemTotal" << quint64(0)
                                  << "Could not read /proc/meminfo: failed to parse string: \"MemTotal: -5 kB\"";
        QTest::newRow("no value") << QByteArray("MemTotal:\n") << "MemTotal" << quint64(0)
                                  << "Could not read /proc/meminfo: failed to parse string: \"MemTotal:\"";
        QTest::newRow("empty report") << QByteArray() << "MemTotal" << quint64(0)
                                      << "Could not read /proc/meminfo: search target not found: \"MemTotal\"";
    }

    void readMemInfo()
    {
        QFETCH(QByteArray, report);
        QFETCH(QString, field);
        QFETCH(quint64, expected);
        QFETCH(QString, warning);

        const QString path = writeReport(report);
        // Has to be registered before the call. QTest then fails the test if this exact warning
        // does not appear, so the text is checked along with the value.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        QCOMPARE(HardwareInfo::readMemInfo(field, path), expected);
    }

    // A file that cannot be opened gives the same 0 and the same warning as an empty report. The
    // message names /proc/meminfo whatever path was passed.
    void unreadableReport()
    {
        QTest::ignoreMessage(QtWarningMsg, "Could not read /proc/meminfo: search target not found: \"MemTotal\"");
        QCOMPARE(HardwareInfo::readMemInfo(QStringLiteral("MemTotal"), m_dir.filePath(QStringLiteral("missing"))), quint64(0));
    }
};

QTEST_GUILESS_MAIN(SysInfoTest)
#include "tst_SysInfo.moc"
