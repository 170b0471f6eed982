/*
 * Runs the Java probe task against small shell scripts, and against a real java when the machine
 * has one, then checks how the outcome is classified. runProbe starts a checker, waits for its end
 * and gathers the report and the final state in a Probe, which the test slots compare field by
 * field. init gives each test function and each data row a fresh temporary folder with services
 * built on it, and cleanup takes them down in reverse order. The environment tests change
 * variables of the test process itself, so they unset them again at the end.
 */
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "FakeJava.h"
#include "JavaChecker.h"
#include "JavaTestServices.h"
#include "JavaUtils.h"
#include "MessageCapture.h"

namespace {

using Validity = JavaChecker::Result::Validity;

// What one run left behind. result keeps the last report, while results counts them, so a test can
// tell no report from one and from a repeated one.
struct Probe {
    JavaChecker::Result result;
    int results = 0;
    // Stays false both when the report came after the finished signal and when no report came at
    // all.
    bool reportedBeforeEnd = false;
    bool succeeded = false;
    QString failReason;
};

// The handlers write to locals of this function by reference, so the checker must not report or
// finish again after the return. On a timeout the Probe holds whatever had arrived by then.
Probe runProbe(JavaChecker::Ptr checker, int waitMs = 20000)
{
    Probe probe;
    bool ended = false;
    QObject::connect(checker.get(), &JavaChecker::checkFinished, [&](const JavaChecker::Result& result) {
        probe.result = result;
        ++probe.results;
        probe.reportedBeforeEnd = !ended;
    });
    // The spy has to be in place before start(), because a task that fails at once can emit
    // finished from within start().
    QSignalSpy finished(checker.get(), &Task::finished);
    QObject::connect(checker.get(), &Task::finished, [&] { ended = true; });
    checker->start();
    // QSignalSpy::wait() waits for a further emission, so calling it after finished has already
    // come would sit out the whole timeout.
    if (finished.isEmpty())
        finished.wait(waitMs);
    // A late second report would show here.
    QTest::qWait(20);
    probe.succeeded = checker->wasSuccessful();
    probe.failReason = checker->failReason();
    return probe;
}

// Shorthand for tests that only care about the program: no extra arguments, zero for each memory
// setting, and 7 as an arbitrary id.
Probe runProbe(const QString& path)
{
    return runProbe(makeShared<JavaChecker>(path, QString(), 0, 0, 0, 7));
}

// Kept at file scope because a category filter is a plain function pointer and cannot carry state
// of its own.
QLoggingCategory::CategoryFilter previousFilter = nullptr;

// The tests run with debug output off; this one must see every line.
void enableDebug(QLoggingCategory* category)
{
    // installFilter() runs the new filter over the existing categories before it returns the old
    // one, so this pointer is still null during that first pass. Categories registered later go
    // through the old filter first and then get debug switched on.
    if (previousFilter)
        previousFilter(category);
    category->setEnabled(QtDebugMsg, true);
}

QString realJava()
{
    // Links are resolved here because the test compares the reported path with this exact string.
    // An empty result tells the caller to skip.
    const QString found = QStandardPaths::findExecutable(QStringLiteral("java"));
    return found.isEmpty() ? QString() : QFileInfo(found).canonicalFilePath();
}

}  // namespace

class JavaCheckerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<JavaTestServices> m_services;

    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Writes a fake java into the temporary folder and returns its path. A failed write ends the
    // program, since QVERIFY leaves by a plain return and cannot be used in a function that
    // returns a value.
    QString script(const QString& name, const QByteArray& body)
    {
        const QString file = path(name);
        if (!FakeJava::writeScript(file, body))
            qFatal("Could not write %s", qPrintable(file));
        return file;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_services = std::make_unique<JavaTestServices>(m_dir->path());
        // Checked up front because without the probe program a checker fails with no report, and
        // the other tests would then fail for a reason that is hard to see.
        QVERIFY2(!JavaUtils::getJavaCheckPath().isEmpty(), "the probe program is built into the build folder's jars");
    }

    void cleanup()
    {
        // The services were built on the folder's path, so they go before the folder is deleted.
        m_services.reset();
        m_dir.reset();
    }

    void arguments_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<int>("minMemory");
        QTest::addColumn<int>("maxMemory");
        QTest::addColumn<int>("permGen");
        QTest::addColumn<QStringList>("expected");
        // "P" takes the place of the probe jar's path. Zero for a memory setting means that no
        // option is written for it.
        QTest::newRow("nothing") << "" << 0 << 0 << 0 << QStringList{"-jar", "P"};
        // Fixes the order: extra arguments, initial heap, maximum heap, perm gen, and -jar with
        // its path last, because java hands whatever follows the jar to the program instead of the
        // virtual machine.
        QTest::newRow("all") << "-Dfoo=1 -Xss1m" << 512 << 2048 << 128
                             << QStringList{"-Dfoo=1", "-Xss1m", "-Xms512m", "-Xmx2048m", "-XX:PermSize=128m", "-jar", "P"};
        // A permGen of 64 is treated like an unset one, while the 1024 beside it still becomes
        // -Xmx1024m.
        QTest::newRow("perm gen 64 is left out") << "" << 0 << 1024 << 64 << QStringList{"-Xmx1024m", "-jar", "P"};
        QTest::newRow("only the initial heap") << "" << 512 << 0 << 0 << QStringList{"-Xms512m", "-jar", "P"};
        // The quotes keep the blank inside one argument and are then dropped: two arguments come
        // out, not three.
        QTest::newRow("quoted extra") << "\"-Dname=a b\" -ea" << 0 << 0 << 0 << QStringList{"-Dname=a b", "-ea", "-jar", "P"};
    }

    void arguments()
    {
        QFETCH(QString, extra);
        QFETCH(int, minMemory);
        QFETCH(int, maxMemory);
        QFETCH(int, permGen);
        // The checker is never started; arguments() only builds the list, so no java is needed
        // here.
        const JavaChecker checker(QStringLiteral("java"), extra, minMemory, maxMemory, permGen, 0);
        QTEST(checker.arguments(QStringLiteral("P")), "expected");
    }

    void probesTheRealJava()
    {
        const QString java = realJava();
        if (java.isEmpty())
            QSKIP("No java on this machine");
        const Probe probe = runProbe(makeShared<JavaChecker>(java, QStringLiteral("-Xss1m"), 16, 256, 0, 42));
        QVERIFY(probe.succeeded);
        QCOMPARE(probe.results, 1);
        QVERIFY(probe.reportedBeforeEnd);
        QCOMPARE(probe.result.validity, Validity::Valid);
        // The id comes back unchanged, which lets a caller match a report to its request.
        QCOMPARE(probe.result.id, 42);
        QCOMPARE(probe.result.path, java);
        QVERIFY(probe.result.version.isParseable());
        // Java 8 reports its version as 1.8.0, so on such a machine this holds only if major()
        // yields 8 and not 1.
        QVERIFY(probe.result.version.major() >= 8);
        QVERIFY(!probe.result.vendor.isEmpty());
        QVERIFY(!probe.result.realArchitecture.isEmpty());
        // architecture carries just the bit width, while realArchitecture keeps the name that java
        // printed.
        QCOMPARE(probe.result.architecture, probe.result.is64Bit ? QStringLiteral("64") : QStringLiteral("32"));
        QVERIFY(probe.result.stdoutLog.contains(QStringLiteral("java.version=")));
    }

    void failingRuntimes()
    {
        // Missing, not executable, exits with 1 after printing, prints garbage.
        Probe missing = runProbe(path(QStringLiteral("no-such/java")));
        // A program that cannot be started is a finding about that java, not a failure of the
        // task: validity says Errored, the task still succeeds and one report arrives.
        QCOMPARE(missing.result.validity, Validity::Errored);
        QVERIFY(!missing.result.stderrLog.isEmpty());
        QVERIFY(missing.succeeded);
        QCOMPARE(missing.results, 1);

        // QFile creates the file without execute permission, so it exists but cannot be started.
        const QString plain = path(QStringLiteral("plain"));
        QFile file(plain);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a program");
        file.close();
        const Probe notExecutable = runProbe(plain);
        QCOMPARE(notExecutable.result.validity, Validity::Errored);
        QVERIFY(!notExecutable.result.stderrLog.isEmpty());

        // The three lines would make a complete answer, so Errored shows that exit code 1
        // outweighs the output.
        const Probe exitsOne =
            runProbe(script(QStringLiteral("one"), "echo os.arch=amd64\necho java.version=17\necho java.vendor=X\nexit 1"));
        QCOMPARE(exitsOne.result.validity, Validity::Errored);
        QVERIFY(exitsOne.result.stdoutLog.contains(QStringLiteral("java.version=17")));
        QVERIFY(exitsOne.reportedBeforeEnd);

        // 3000 random bytes divide evenly by 3, so base64 writes 4000 characters with no '='
        // padding and no line can look like key=value. The exit code is 0, hence InvalidOutput
        // instead of Errored.
        const Probe garbage =
            runProbe(script(QStringLiteral("garbage"), "head -c 3000 /dev/urandom | base64\necho 'Error: A JNI error'>&2"));
        QCOMPARE(garbage.result.validity, Validity::InvalidOutput);
        QVERIFY(garbage.result.stderrLog.contains(QStringLiteral("JNI error")));
        QVERIFY(garbage.succeeded);
    }

    void hungProbeIsKilledAndStillReports()
    {
        // exec replaces the shell with sleep, so the kill hits the sleeping process itself and
        // leaves no child behind that holds the output pipes open.
        auto checker = makeShared<JavaChecker>(script(QStringLiteral("hang"), "echo os.arch=amd64\nexec sleep 30"), QString(), 0, 0, 0, 3);
        checker->setTimeout(std::chrono::milliseconds(300));
        QElapsedTimer timer;
        timer.start();
        const Probe probe = runProbe(checker, 10000);
        // Well below the 30 seconds of the sleep, so only a kill after the 300 ms timeout can meet
        // it.
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(probe.results, 1);
        QVERIFY(probe.reportedBeforeEnd);
        QVERIFY(probe.succeeded);
        QCOMPARE(probe.result.validity, Validity::Errored);
        QCOMPARE(probe.result.id, 3);
        QVERIFY(probe.result.stdoutLog.contains(QStringLiteral("os.arch=amd64")));
    }

    void crashedProbeReportsBeforeItEnds()
    {
        // $$ is the shell's own process id, so the started process itself dies from the signal.
        // Its answer was complete by then, yet a crash still counts as Errored.
        const Probe probe =
            runProbe(script(QStringLiteral("crash"), "echo os.arch=amd64\necho java.version=17\necho java.vendor=X\nkill -SEGV $$"));
        QCOMPARE(probe.results, 1);
        QVERIFY(probe.reportedBeforeEnd);
        QVERIFY(probe.succeeded);
        QCOMPARE(probe.result.validity, Validity::Errored);
        QVERIFY(probe.result.stdoutLog.contains(QStringLiteral("java.vendor=X")));
    }

    void output_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("validity");
        QTest::addColumn<QString>("arch");
        QTest::addColumn<QString>("version");
        // Ends with a newline so that a row can append a further command, as the exit code row
        // does.
        const QByteArray vendor = "echo java.vendor=V\n";
        QTest::newRow("plain") << QByteArray("echo os.arch=amd64\necho java.version=17.0.2\n" + vendor) << int(Validity::Valid) << "64"
                               << "17.0.2";
        // Blanks next to the equals sign spoil the line, unlike blanks around the whole line in
        // the next row. One unusable value is enough to make the result invalid and leave both
        // fields empty.
        QTest::newRow("blanks around the equals sign")
            << QByteArray("echo 'os.arch = amd64'\necho java.version=17\n" + vendor) << int(Validity::InvalidOutput) << ""
            << "";
        QTest::newRow("blanks around the line")
            << QByteArray("echo '  os.arch=amd64  '\necho java.version=17\n" + vendor) << int(Validity::Valid) << "64"
            << "17";
        QTest::newRow("second equals sign drops the line")
            << QByteArray("echo os.arch=amd64\necho java.version=17.0.2=x\n" + vendor) << int(Validity::InvalidOutput) << ""
            << "";
        // The empty piece between the two signs does not count, so the line still has one key and
        // one value. In the row above, "17.0.2=x" adds a real third piece and the line is lost.
        QTest::newRow("double equals sign") << QByteArray("echo os.arch=amd64\necho java.version==17\n" + vendor) << int(Validity::Valid)
                                            << "64"
                                            << "17";
        QTest::newRow("bedrock lines are skipped")
            << QByteArray("echo os.arch=amd64\necho java.version=/bedrock/strata/17\n" + vendor) << int(Validity::InvalidOutput) << ""
            << "";
        QTest::newRow("i386 is 32-bit") << QByteArray("echo os.arch=i386\necho java.version=1.8.0_51\n" + vendor) << int(Validity::Valid)
                                        << "32"
                                        << "1.8.0_51";
        // Names are matched with their letter case, and one that is not recognised counts as
        // 32-bit without making the result invalid.
        QTest::newRow("capitals are not known")
            << QByteArray("echo os.arch=AMD64\necho java.version=17\n" + vendor) << int(Validity::Valid) << "32"
            << "17";
        // Exit code 1 means Errored whatever was printed, but 2 does not.
        QTest::newRow("exit code 2 is judged by the output")
            << QByteArray("echo os.arch=aarch64\necho java.version=21\n" + vendor + "exit 2") << int(Validity::Valid) << "64"
            << "21";
        // The first value alone would give "32", so "64" proves that the second replaced it.
        QTest::newRow("a later line wins") << QByteArray("echo os.arch=x\necho os.arch=riscv64\necho java.version=21\n" + vendor)
                                           << int(Validity::Valid) << "64"
                                           << "21";
        QTest::newRow("carriage returns") << QByteArray("printf 'os.arch=ppc64le\\r\\njava.version=11\\r\\njava.vendor=V\\r\\n'")
                                          << int(Validity::Valid) << "64"
                                          << "11";
        QTest::newRow("nothing") << QByteArray("true") << int(Validity::InvalidOutput) << ""
                                 << "";
    }

    void output()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, validity);
        const Probe probe = runProbe(script(QStringLiteral("java"), body));
        QCOMPARE(int(probe.result.validity), validity);
        QTEST(probe.result.architecture, "arch");
        QTEST(probe.result.version.toString(), "version");
        QVERIFY(!probe.result.stdoutLog.contains(QLatin1Char('\r')));
    }

    void missingProbeProgramFails()
    {
        m_services->jarFolder = path(QStringLiteral("nothing-here"));
        // The script is never judged: the task fails before any report, so results stays at 0 and
        // only failReason tells why.
        const Probe probe = runProbe(script(QStringLiteral("java"), "echo never"));
        QVERIFY(!probe.succeeded);
        QCOMPARE(probe.results, 0);
        QCOMPARE(probe.failReason, QStringLiteral("Java checker library could not be found. Please check your installation."));
    }

    void cleanEnvironment()
    {
        // The LAUNCHER_ variable lists what the launcher added, and its entries are taken out of
        // the plain one: "/a:/b:/c" without "/b" leaves "/a:/c".
        qputenv("LD_LIBRARY_PATH", "/a:/b:/c");
        qputenv("LAUNCHER_LD_LIBRARY_PATH", "/b");
        // With no LAUNCHER_ counterpart nothing is subtracted, but the empty entry between the two
        // colons still goes.
        qputenv("LD_PRELOAD", "/x::/y");
        qunsetenv("LAUNCHER_LD_PRELOAD");
        qputenv("QT_PLUGIN_PATH", "/plugins");
        qunsetenv("LAUNCHER_QT_PLUGIN_PATH");
        qputenv("JAVA_HOME", "/opt/jdk");
        qputenv("_JAVA_OPTIONS", "-Xmx1g");
        qputenv("LAUNCHER_OTHER", "1");
        qputenv("XMODIFIERS", "@im=ibus");
        qputenv("TARVEL_TEST_KEEP", "kept");
        QProcessEnvironment env = CleanEnviroment();
        QCOMPARE(env.value(QStringLiteral("LD_LIBRARY_PATH")), QStringLiteral("/a:/c"));
        QCOMPARE(env.value(QStringLiteral("LD_PRELOAD")), QStringLiteral("/x:/y"));
        QCOMPARE(env.value(QStringLiteral("QT_PLUGIN_PATH")), QStringLiteral("/plugins"));
        QVERIFY(!env.contains(QStringLiteral("JAVA_HOME")));
        QVERIFY(!env.contains(QStringLiteral("_JAVA_OPTIONS")));
        QVERIFY(!env.contains(QStringLiteral("LAUNCHER_OTHER")));
        QVERIFY(!env.contains(QStringLiteral("LAUNCHER_LD_LIBRARY_PATH")));
        // value() gives an empty string both for an absent variable and for an empty one, so
        // either passes here.
        QCOMPARE(env.value(QStringLiteral("XMODIFIERS")), QString());
        QCOMPARE(env.value(QStringLiteral("TARVEL_TEST_KEEP")), QStringLiteral("kept"));

        // An unset path variable comes back present but empty, which is why contains() is checked
        // besides the value.
        qunsetenv("LD_LIBRARY_PATH");
        env = CleanEnviroment();
        QVERIFY(env.contains(QStringLiteral("LD_LIBRARY_PATH")));
        QCOMPARE(env.value(QStringLiteral("LD_LIBRARY_PATH")), QString());

        // The probe itself runs in it.
        qunsetenv("LD_PRELOAD");
        qputenv("LD_LIBRARY_PATH", "/a:/b:/c");
        const Probe probe = runProbe(
            script(QStringLiteral("env"), "echo os.arch=amd64\necho java.version=17\necho \"java.vendor=[$LD_LIBRARY_PATH|$JAVA_HOME]\""));
        // The vendor field carries the script's view of its environment out to the test.
        // LAUNCHER_LD_LIBRARY_PATH is still "/b" from above, and nothing follows the bar because
        // JAVA_HOME was removed.
        QCOMPARE(probe.result.vendor, QStringLiteral("[/a:/c|]"));

        for (const char* name : {"LD_LIBRARY_PATH", "LAUNCHER_LD_LIBRARY_PATH", "LD_PRELOAD", "QT_PLUGIN_PATH", "JAVA_HOME",
                                 "_JAVA_OPTIONS", "LAUNCHER_OTHER", "XMODIFIERS", "TARVEL_TEST_KEEP"})
            qunsetenv(name);
    }

    void environmentValuesAreNeverLogged()
    {
        const QByteArray secret = "s3cr3t-value-4711";
        // The marker goes into four kinds of variable: Java options, a LAUNCHER_ list, a plain
        // path list and an unrelated one, so that each handling is covered.
        qputenv("JAVA_TOOL_OPTIONS", "-Dtoken=" + secret);
        qputenv("LAUNCHER_LD_LIBRARY_PATH", "/" + secret);
        qputenv("LD_LIBRARY_PATH", "/lib/" + secret);
        qputenv("TARVEL_TEST_TOKEN", secret);
        previousFilter = QLoggingCategory::installFilter(enableDebug);
        MessageCapture capture;
        CleanEnviroment();
        runProbe(path(QStringLiteral("no-such/java")));
        // Restored before the checks, because a failing QVERIFY returns at once and would leave
        // debug output on for later tests.
        QLoggingCategory::installFilter(previousFilter);
        // Without a single debug message the loop below would have nothing to look at and would
        // pass for no reason.
        QVERIFY(capture.count(QtDebugMsg) > 0);
        for (const auto& message : capture.messages())
            QVERIFY2(!message.text.contains(QString::fromLatin1(secret)), qPrintable(message.text));
        for (const char* name : {"JAVA_TOOL_OPTIONS", "LAUNCHER_LD_LIBRARY_PATH", "LD_LIBRARY_PATH", "TARVEL_TEST_TOKEN"})
            qunsetenv(name);
    }
};

// Gives the tests a QCoreApplication, whose event loop the processes and signals need, without
// asking for a display.
QTEST_GUILESS_MAIN(JavaCheckerTest)
#include "tst_JavaChecker.moc"
