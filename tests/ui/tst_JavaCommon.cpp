/*
 * Exercises the Java settings test from the launch argument check to the message box that ends it.
 * Fake runtimes written as shell scripts stand in for Java in most process tests, and their log of
 * arguments shows how many probes ran and with what. The first probe runs Java plain; only if it
 * works does the second add the user's arguments and memory settings. Each test gets a fresh
 * folder and services from init(), and cleanup() closes the boxes left open. Two tests skip the
 * processes and hand a finished result straight to the code that reports it.
 */
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "DialogAnswers.h"
#include "JavaTestServices.h"
#include "JavaUiTestSupport.h"
#include "ThemeContrast.h"
#include "UiLaunchInteraction.h"
#include "UiShots.h"
#include "java/JavaCommon.h"
#include "themes/StatusColors.h"

class JavaCommonTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir, so that even without cleanup() the services built on the folder's path
    // go before the folder does.
    std::unique_ptr<JavaTestServices> m_services;

    // Usable only between init() and cleanup(), as m_dir is null outside them. Qt Test calls a
    // _data function ahead of init(), so rows can't use it.
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Runs one test to its end; the number of finished signals it gave.
    int runTest(const QString& java, const QString& args, int maxMem = 1024, int permGen = 128)
    {
        // Has no parent and is deleted below, so nothing else may own or delete it.
        auto* test = new JavaCommon::TestCheck(nullptr, java, args, maxMem, permGen);
        QSignalSpy finished(test, &JavaCommon::TestCheck::finished);
        test->startTest();
        // A run that ends inside startTest(), as one with rejected arguments may, has already
        // signalled. Waiting then would sit out the full 30 seconds for a second signal.
        if (finished.isEmpty())
            finished.wait(30000);
        // Keeps the event loop turning a little longer, so that a second finished signal is
        // counted instead of lost. Callers compare the count with 1, which catches both a run that
        // never ends and one that ends twice.
        QTest::qWait(20);
        const int count = int(finished.count());
        delete test;
        return count;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_services = std::make_unique<JavaTestServices>(m_dir->path());
    }
    // Undoes init() in reverse: boxes first, while the services still exist, and the folder last,
    // because the services were given its path.
    void cleanup()
    {
        JavaUiTest::closeBoxes();
        m_services.reset();
        m_dir.reset();
    }

    // An empty warning means the arguments are accepted with no dialog. The match is on text
    // anywhere in the string: "-Dname-Xms512m" is a property, yet it counts as a memory option.
    // When both kinds occur, as in the last row, the memory warning wins and is the only one
    // shown.
    void checkJVMArgs_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("warning");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("harmless") << "-XX:+UseG1GC -Dfoo=bar"
                                  << "";
        QTest::newRow("Xmx") << "-Xmx4G"
                             << "memory";
        QTest::newRow("Xms inside a word") << "-Dname-Xms512m"
                                           << "memory";
        QTest::newRow("PermSize") << "-XX:PermSize=256m"
                                  << "memory";
        QTest::newRow("MaxHeapSize with a hyphen") << "-XX-MaxHeapSize"
                                                   << "memory";
        QTest::newRow("MaxHeapSize with a colon") << "-XX:MaxHeapSize=4G"
                                                  << "memory";
        QTest::newRow("InitialHeapSize") << "-XX:InitialHeapSize=1G"
                                         << "memory";
        QTest::newRow("version") << "-version:1.8"
                                 << "version";
        QTest::newRow("version and memory") << "-version:1.8 -Xmx1G"
                                            << "memory";
    }
    void checkJVMArgs()
    {
        QFETCH(QString, args);
        QFETCH(QString, warning);
        // Must exist before the check runs, since it records the dialogs raised from then on.
        DialogAnswers answers;
        UiLaunchInteraction interaction;
        QCOMPARE(interaction.checkJvmArgs(args, nullptr), warning.isEmpty());
        QCOMPARE(answers.seen().size(), warning.isEmpty() ? 0 : 1);
        if (warning.isEmpty())
            return;
        QCOMPARE(answers.seen().at(0).title, QStringLiteral("JVM arguments warning"));
        // Only the opening words are compared, so the rest of the message can be reworded without
        // touching this test.
        const QString start = warning == QLatin1String("memory")
                                  ? QStringLiteral("You tried to manually set a JVM memory option")
                                  : QStringLiteral("You tried to pass required Java version argument to the JVM");
        QVERIFY(answers.seen().at(0).text.startsWith(start));
    }

    // Needs a real Java on the search path and is skipped without one. The box text is checked
    // only up to the platform, because the rest depends on the machine.
    void realJavaPassesBothProbes()
    {
        const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
        if (java.isEmpty())
            QSKIP("no JDK on this machine");
        QCOMPARE(runTest(java, QStringLiteral("-Dtarvel.test=1")), 1);
        const auto boxes = JavaUiTest::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.at(0)->windowTitle(), QStringLiteral("Java test success"));
        QVERIFY(boxes.at(0)->text().startsWith(QStringLiteral("Java test succeeded!<br />Platform reported: ")));
        UiShots::save(boxes.at(0), QStringLiteral("JavaTestSuccess"));
    }

    // Every row asks for the same 128 MB of PermGen; the version that the first probe reports
    // decides whether the second passes it on. 1.7.0_80 gets -XX:PermSize=128m and 1.8.0_412 does
    // not, while a version that can't be parsed is treated like an old one.
    void secondProbeCarriesArgumentsAndPermGen_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<bool>("permGen");
        QTest::newRow("Java 7") << QByteArray("1.7.0_80") << true;
        QTest::newRow("unparsable") << QByteArray("weird") << true;
        QTest::newRow("Java 8") << QByteArray("1.8.0_412") << false;
        QTest::newRow("Java 17") << QByteArray("17.0.12") << false;
    }
    void secondProbeCarriesArgumentsAndPermGen()
    {
        QFETCH(QByteArray, version);
        QFETCH(bool, permGen);
        const QString log = path(QStringLiteral("args.log"));
        const QString java = path(QStringLiteral("jdk/bin/java"));
        QVERIFY(JavaUiTest::writeLoggingRuntime(java, log, version));
        QCOMPARE(runTest(java, QStringLiteral("-Dfoo=1"), 2048, 128), 1);
        const QStringList lines = JavaUiTest::logLines(log);
        QCOMPARE(lines.size(), 2);
        QVERIFY(!lines.at(0).contains(QLatin1String("-X")));
        QVERIFY(lines.at(1).contains(QLatin1String("-Dfoo=1")));
        QVERIFY(lines.at(1).contains(QLatin1String("-Xms2048m -Xmx2048m")));
        QCOMPARE(lines.at(1).contains(QLatin1String("-XX:PermSize=128m")), permGen);
        QCOMPARE(JavaUiTest::shownBoxes().size(), 1);
        QCOMPARE(JavaUiTest::shownBoxes().at(0)->windowTitle(), QStringLiteral("Java test success"));
    }

    void failingFirstProbeStopsThere()
    {
        const QString log = path(QStringLiteral("args.log"));
        const QString java = path(QStringLiteral("broken/bin/java"));
        // The script logs its arguments before it fails, so the one line found in the log proves
        // that no second launch followed.
        QVERIFY(FakeJava::writeScript(java, "echo \"$@\" >> '" + QFile::encodeName(log) + "'\necho crashed >&2\nexit 1"));
        QCOMPARE(runTest(java, QString()), 1);
        QCOMPARE(JavaUiTest::logLines(log).size(), 1);
        const auto boxes = JavaUiTest::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.at(0)->windowTitle(), QStringLiteral("Java test failure"));
        QCOMPARE(boxes.at(0)->text(), QStringLiteral("The specified Java binary didn't work.<br />You should press 'Detect', or set the "
                                                     "path to the Java executable.<br />"));
        UiShots::save(boxes.at(0), QStringLiteral("JavaTestFailure"));
    }

    // Line breaks in the error output become <br />, including the last one, so two echoed lines
    // give two breaks. With no output the font element stays, but empty. The "red" in these rows
    // is a placeholder that the test swaps for the theme's colour.
    void failingSecondProbeShowsItsErrors_data()
    {
        QTest::addColumn<QByteArray>("errorOutput");
        QTest::addColumn<QString>("shown");
        QTest::newRow("with output") << QByteArray("echo 'bad option' >&2\necho 'second line' >&2\n")
                                     << "<font color=\"red\">bad option<br />second line<br /></font>";
        QTest::newRow("without output") << QByteArray() << "<font color=\"red\"></font>";
        // What Java writes is its own text, not markup.
        QTest::newRow("markup in the output")
            << QByteArray("echo '<a href=\"smb://host/share\">x</a> & y' >&2\n")
            << "<font color=\"red\">&lt;a href=&quot;smb://host/share&quot;&gt;x&lt;/a&gt; &amp; y<br /></font>";
    }
    void failingSecondProbeShowsItsErrors()
    {
        QFETCH(QByteArray, errorOutput);
        QFETCH(QString, shown);
        // The plain probe has -jar as its first argument, whereas options come before it. With
        // -Dbad the script therefore takes the failing branch, prints the row's errors and exits
        // with 1. Each non-empty errorOutput must end in a newline, because "exit 1" is appended
        // directly to it.
        const QString java = path(QStringLiteral("picky/bin/java"));
        // Works plain, fails once it is given any option.
        QVERIFY(FakeJava::writeScript(java, "if [ \"$1\" != \"-jar\" ]; then\n" + errorOutput +
                                                "exit 1\nfi\necho os.arch=amd64\necho java.version=17.0.1\necho java.vendor=Fake"));
        QCOMPARE(runTest(java, QStringLiteral("-Dbad")), 1);
        const auto boxes = JavaUiTest::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.at(0)->windowTitle(), QStringLiteral("Java test failure"));
        // The error's red is the one that reads under the theme in force.
        const QString red = StatusColors::readable(StatusColors::Kind::Error, boxes.at(0)->palette()).name();
        // arg() fills in only the replacement, not the whole text, so a percent sign in a row's
        // output would not be taken for a place marker.
        QCOMPARE(boxes.at(0)->text(), QStringLiteral("The specified Java binary didn't work with the arguments you provided:<br />") +
                                          QString(shown).replace(QStringLiteral("color=\"red\""), QStringLiteral("color=\"%1\"").arg(red)));
    }

    // The argument check comes before any process: -Xmx2G raises the warning dialog, Java is never
    // started and no result box appears. The run must still signal finished once, or whoever waits
    // for it would hang.
    void rejectedArgumentsRunNoProbe()
    {
        const QString log = path(QStringLiteral("args.log"));
        const QString java = path(QStringLiteral("jdk/bin/java"));
        QVERIFY(JavaUiTest::writeLoggingRuntime(java, log, "17.0.1"));
        DialogAnswers answers;
        QCOMPARE(runTest(java, QStringLiteral("-Xmx2G")), 1);
        QCOMPARE(answers.seen().size(), 1);
        QVERIFY(JavaUiTest::logLines(log).isEmpty());
        QVERIFY(JavaUiTest::shownBoxes().isEmpty());
    }

    // No runtime is written at the given path either, yet the box names the checker library, so
    // the missing library is what gets reported. The changed folder doesn't reach other tests, as
    // init() builds new services.
    void missingProbeProgram()
    {
        m_services->jarFolder = path(QStringLiteral("nothing-here"));
        QCOMPARE(runTest(path(QStringLiteral("jdk/bin/java")), QString()), 1);
        const auto boxes = JavaUiTest::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.at(0)->text(), QStringLiteral("Java checker library could not be found. Please check your installation."));
    }

    // Error output from a Java that works is shown as warnings below the success text. Here
    // "one\ntwo" has no final newline, so the result is one<br />two with no break at the end.
    void successShowsWarnings()
    {
        JavaChecker::Result result;
        result.realArchitecture = QStringLiteral("amd64");
        result.version = JavaVersion(QStringLiteral("17.0.1"));
        result.vendor = QStringLiteral("Fake");
        result.stderrLog = QStringLiteral("one\ntwo");
        JavaCommon::javaWasOk(nullptr, result);
        const auto boxes = JavaUiTest::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        const QString warning = StatusColors::readable(StatusColors::Kind::Warning, boxes.at(0)->palette()).name();
        QCOMPARE(boxes.at(0)->text(), QStringLiteral("Java test succeeded!<br />Platform reported: amd64<br />Java version reported: "
                                                     "17.0.1<br />Java vendor reported: Fake<br /><br />Warnings:<br /><font "
                                                     "color=\"%1\">one<br />two</font>")
                                          .arg(warning));
        // Its own markup, drawn as such.
        QCOMPARE(boxes.at(0)->textFormat(), Qt::RichText);
    }

    // What Java warned of and why it failed read at 4.5:1 or more under every built-in theme, as
    // drawn in the box.
    void reportedTextReadsUnderEveryTheme_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("failed");
        for (const QString& theme : ThemeContrast::builtInThemes()) {
            QTest::newRow(qPrintable(theme + QStringLiteral(", warnings"))) << theme << false;
            QTest::newRow(qPrintable(theme + QStringLiteral(", failure"))) << theme << true;
        }
    }
    void reportedTextReadsUnderEveryTheme()
    {
        QFETCH(QString, theme);
        QFETCH(bool, failed);
        // Lives to the end of the test, so that the box is both built and measured under this
        // theme.
        ThemeContrast::ThemeScope scope(theme);
        JavaChecker::Result result;
        result.version = JavaVersion(QStringLiteral("17.0.1"));
        result.stderrLog = QStringLiteral("Unrecognized option: -Xfoo\nError: Could not create the Java Virtual Machine.");
        // Never started: the failure rows call its handler for the second probe directly, which
        // gives the box without running a process.
        JavaCommon::TestCheck check(nullptr, QString(), QString(), 1024, 0);
        if (failed) {
            result.validity = JavaChecker::Result::Validity::Errored;
            check.checkFinishedWithArgs(result);
        } else {
            result.validity = JavaChecker::Result::Validity::Valid;
            JavaCommon::javaWasOk(nullptr, result);
        }
        const auto boxes = JavaUiTest::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        // The contrast is taken from what the label shows, so the box has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(boxes.at(0)));
        // The object name that QMessageBox gives its text label. It is internal to Qt, hence the
        // check for null before use.
        auto* label = boxes.at(0)->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        UiShots::save(boxes.at(0), QStringLiteral("JavaTestBox-") + theme + (failed ? "-failure" : "-warnings"));
        // The base hue to look for among the drawn colours: red for a failure, yellow for
        // warnings. The theme may use another shade of it.
        const QColor hue = failed ? QColor(Qt::red) : QColor(0xf5, 0xc2, 0x11);
        const double contrast = ThemeContrast::strongestOfHue(ThemeContrast::shown(label), label->palette().color(QPalette::Window), hue);
        // The message rounds to one decimal, so a contrast of 4.46 fails although it prints as
        // 4.5:1.
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1:1").arg(contrast, 0, 'f', 1)));
    }
};

// Supplies main() with an application object, which the widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(JavaCommonTest)
#include "tst_JavaCommon.moc"
