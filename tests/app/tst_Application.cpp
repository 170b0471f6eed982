#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "DataFolder.h"
#include "LauncherLog.h"
#include "LauncherSandbox.h"
#include "TestUtil.h"

namespace {

const QString program = QStringLiteral(TARVEL_BINARY_DIR "/app/dorozozirivodu");

// One run of the launcher in a sandbox of its own: temporary folder, home and runtime folder
// all inside the test's folder, headless.
class Run {
public:
    Run(const QTemporaryDir& sandbox, const QStringList& arguments, const QList<std::pair<QString, QString>>& moreEnvironment = {})
    {
        QProcessEnvironment environment = launcherSandboxEnvironment(sandbox.path());
        for (const auto& [name, value] : moreEnvironment)
            environment.insert(name, value);
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(sandbox.path());
        m_process.start(program, arguments);
    }
    ~Run()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Waits until standard error holds the text; false when the process ended or time ran out.
    bool waitForError(const QByteArray& text, int timeout = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_error.contains(text)) {
            if (timer.elapsed() > timeout)
                return false;
            if (m_process.state() == QProcess::NotRunning && m_process.bytesAvailable() == 0) {
                m_error += m_process.readAllStandardError();
                return m_error.contains(text);
            }
            m_process.waitForReadyRead(100);
            m_error += m_process.readAllStandardError();
        }
        return true;
    }

    bool finished(int timeout = 10000)
    {
        const bool done = m_process.waitForFinished(timeout);
        m_error += m_process.readAllStandardError();
        return done;
    }
    int exitCode() const { return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1; }
    qint64 processId() const { return m_process.processId(); }
    const QByteArray& errorOutput() const { return m_error; }

private:
    QProcess m_process;
    QByteArray m_error;
};

// The launcher's debug lines, which the test runs leave out of every log unless asked.
const QList<std::pair<QString, QString>> kDebugLines{{QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=true")}};

// Settings that make the start-up go straight to the main window.
void prepareDataFolder(const QString& data, const QByteArray& moreSettings = {})
{
    QDir().mkpath(data);
    QFile settings(QDir(data).filePath("dorozozirivodu.cfg"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\nConfigVersion=1.3\nLanguage=en_US\n" + moreSettings);
}

// The programs that the process and its children run, by the name the kernel keeps for each.
QStringList processTree(qint64 pid)
{
    QStringList names{QString::fromUtf8(TestUtil::readFile(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed())};
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray children = TestUtil::readFile(tasks.filePath(task + "/children"));
        for (const QByteArray& child : children.split(' ')) {
            if (!child.trimmed().isEmpty())
                names += processTree(child.trimmed().toLongLong());
        }
    }
    return names;
}

}  // namespace

class ApplicationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startCreatesTheDataFolder()
    {
        QTemporaryDir sandbox;
        QVERIFY(sandbox.isValid());
        const QString data = sandbox.filePath("nested/data");
        Run run(sandbox, {"--dir", "nested/data", "--alive"});
        QVERIFY2(run.waitForError("<> Translations loaded."), run.errorOutput().constData());

        QVERIFY(QFileInfo(data).isDir());
        QVERIFY(QFileInfo(data + "/instances").isDir());
        const QByteArray log = TestUtil::readFile(data + "/logs/" + LauncherLog::logFileName(0));
        for (const char* milestone :
             {"<> Log initialized.", "<> Paths set.", "<> Settings loaded.", "<> Network done.", "<> Instance icons initialized.",
              "<> Themes initialized.", "<> Accounts loaded.", "<> Cache initialized.", "<> Translations loaded."})
            QVERIFY2(log.contains(milestone), milestone);
        QVERIFY(log.contains("Adjusted by                : \"Command line\""));
        QCOMPARE(TestUtil::readFile(data + "/live.check"), DataFolder::applicationId(QDir(data).canonicalPath()).toUtf8());
        const auto permissions = QFile::permissions(data + "/dorozozirivodu.cfg");
        QVERIFY(!(permissions & (QFileDevice::ReadOther | QFileDevice::ReadGroup)));

        // The lock file lies in the user's runtime folder, out of other users' reach.
        const QString lockFile = sandbox.filePath("runtime/" + DataFolder::applicationId(QDir(data).canonicalPath()) + "-lockfile");
        QVERIFY(QFileInfo::exists(lockFile));
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        QVERIFY(!(QFile::permissions(lockFile) & others));
        QVERIFY(QDir(sandbox.filePath("tmp")).entryList({"*-lockfile"}, QDir::Files).isEmpty());
    }

    // The web engine is set up before the application object, but its libraries load and its own
    // process starts only with the first web strip, which plain start-up never makes.
    void webEngineStartsNoProcessOfItsOwn()
    {
        QTemporaryDir sandbox;
        QVERIFY(sandbox.isValid());
        const QString data = sandbox.filePath("data");
        prepareDataFolder(data);
        Run run(sandbox, {"--dir", data});
        QVERIFY2(run.waitForError("<> Main window shown."), run.errorOutput().constData());

        const QByteArray maps = TestUtil::readFile(QStringLiteral("/proc/%1/maps").arg(run.processId()));
        QVERIFY(maps.contains("libQt6Widgets"));
        QVERIFY(!maps.contains("libQt6WebEngine"));
        QVERIFY(!maps.contains("libtarvel_webstrip"));
        const QStringList programs = processTree(run.processId());
        QVERIFY(!programs.isEmpty());
        for (const QString& name : programs)
            QVERIFY2(!name.contains("WebEngine", Qt::CaseInsensitive), qPrintable(programs.join(", ")));
        QVERIFY2(!run.errorOutput().contains("WebEngine"), run.errorOutput().constData());
    }

    // A web strip loads the web engine from the plugin beside the program, which finds it set up in time.
    void webStripLoadsTheWebEngineOnFirstUse()
    {
        QTemporaryDir sandbox;
        QVERIFY(sandbox.isValid());
        const QString data = sandbox.filePath("data");
        // No page to show: the strip is made and hidden, and nothing is fetched.
        prepareDataFolder(data, "AdsEnabled=true\nAdWebViewEnabled=true\nAdBannerPageUrl=\n");
        // The engine's own sandbox refuses to start under root, as in containers.
        Run run(sandbox, {"--dir", data},
                {{"QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox"}, {"QTWEBENGINE_DISABLE_SANDBOX", "1"}});
        QVERIFY2(run.waitForError("<> Main window shown."), run.errorOutput().constData());

        const QByteArray maps = TestUtil::readFile(QStringLiteral("/proc/%1/maps").arg(run.processId()));
        QVERIFY(maps.contains("/libtarvel_webstrip.so"));
        QVERIFY(maps.contains("libQt6WebEngineWidgets"));
        QVERIFY2(!run.errorOutput().contains("web banner strip is not available"), run.errorOutput().constData());
        QVERIFY2(!run.errorOutput().contains("initialized from a plugin"), run.errorOutput().constData());
        QVERIFY2(!run.errorOutput().contains("ad page failed to load"), run.errorOutput().constData());
    }

    void secondCopyHandsItsCommandOver()
    {
        QTemporaryDir sandbox;
        QVERIFY(sandbox.isValid());
        const QString data = sandbox.filePath("data");
        prepareDataFolder(data);
        Run first(sandbox, {"--dir", data});
        QVERIFY2(first.waitForError("<> Main window shown."), first.errorOutput().constData());

        Run second(sandbox, {"--dir", data, "https://example.org/pack.zip"});
        QVERIFY(second.finished());
        QCOMPARE(second.exitCode(), 0);
        // The second copy touched no log: the first one's file is still the only one.
        QCOMPARE(QDir(data + "/logs").entryList(QDir::Files).size(), 1);
        QVERIFY2(first.waitForError("\"https://example.org/pack.zip\""), first.errorOutput().constData());
    }

    // A link to import may carry a sign-in code in its query, or a user name and password: neither
    // reaches the log, as the main window logs the link too.
    void importLinksAreLoggedWithoutQueryOrUserInformation()
    {
        QTemporaryDir sandbox;
        QVERIFY(sandbox.isValid());
        const QString data = sandbox.filePath("data");
        prepareDataFolder(data);
        // Nothing listens on the discard port of this machine: the download only fails. A user's
        // launcher logs its debug lines too.
        Run launcher(sandbox, {"--dir", data, "http://alice:pa55word@127.0.0.1:9/pack.zip?token=s3cr3t-code"}, kDebugLines);
        QVERIFY2(launcher.waitForError("Processing"), launcher.errorOutput().constData());
        QVERIFY2(launcher.errorOutput().contains("<> Importing from url:"), launcher.errorOutput().constData());
        const QByteArray log = TestUtil::readFile(QDir(data).filePath("logs/" + LauncherLog::logFileName(0)));
        for (const QByteArray& secret : {QByteArray("s3cr3t-code"), QByteArray("pa55word")}) {
            QVERIFY2(!launcher.errorOutput().contains(secret), launcher.errorOutput().constData());
            QVERIFY2(!log.contains(secret), log.constData());
        }
        QVERIFY(launcher.errorOutput().contains("http://127.0.0.1:9/pack.zip"));
    }

    // The same for a link handed over by a later copy while the first one still sets up.
    void linksHandedOverDuringSetUpAreLoggedWithoutQueryOrUserInformation()
    {
        QTemporaryDir sandbox;
        QVERIFY(sandbox.isValid());
        const QString data = sandbox.filePath("data");
        // A new data folder: the first copy waits in its setup wizard.
        Run first(sandbox, {"--dir", data}, kDebugLines);
        QVERIFY2(first.waitForError("<> Translations loaded."), first.errorOutput().constData());

        Run second(sandbox, {"--dir", data, "http://alice:pa55word@127.0.0.1:9/pack.zip?token=s3cr3t-code"});
        QVERIFY(second.finished());
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(first.waitForError("while still initializing"), first.errorOutput().constData());
        const QByteArray log = TestUtil::readFile(QDir(data).filePath("logs/" + LauncherLog::logFileName(0)));
        for (const QByteArray& secret : {QByteArray("s3cr3t-code"), QByteArray("pa55word")}) {
            QVERIFY2(!first.errorOutput().contains(secret), first.errorOutput().constData());
            QVERIFY2(!log.contains(secret), log.constData());
        }
        QVERIFY(first.errorOutput().contains("http://127.0.0.1:9/pack.zip"));
    }

    void handOverWithoutListenerFails()
    {
        QTemporaryDir sandbox;
        QVERIFY(sandbox.isValid());
        const QString data = sandbox.filePath("data");
        prepareDataFolder(data);
        Run first(sandbox, {"--dir", data});
        QVERIFY(first.waitForError("<> Main window shown."));
        // Another owner of the lock whose socket is gone: the hand-over is not acknowledged.
        const QString id = DataFolder::applicationId(QDir(data).canonicalPath());
        QVERIFY(QFile::remove(QDir(sandbox.filePath("tmp")).filePath(id)));
        Run second(sandbox, {"--dir", data});
        QVERIFY(second.finished());
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(second.errorOutput().contains("Unable to redirect command to already running instance"));
    }

    void logsRotateOverFiveRuns()
    {
        QTemporaryDir sandbox;
        QVERIFY(sandbox.isValid());
        for (int run = 0; run < 6; ++run) {
            Run launcher(sandbox, {"--dir", "data"});
            QVERIFY(launcher.waitForError("<> Log initialized."));
        }
        const QDir logs(sandbox.filePath("data/logs"));
        QCOMPARE(logs.entryList(QDir::Files).size(), 5);
        for (int number = 0; number <= 4; ++number)
            QVERIFY(logs.exists(LauncherLog::logFileName(number)));
    }

    void launchOptionsNeedLaunch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("server") << QStringList{"--server", "example.org"};
        QTest::newRow("world") << QStringList{"-w", "New World"};
        QTest::newRow("offline") << QStringList{"--offline", ""};
    }

    void launchOptionsNeedLaunch()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir sandbox;
        QVERIFY(sandbox.isValid());
        Run run(sandbox, QStringList{"--dir", "data"} + arguments);
        QVERIFY(run.finished());
        QCOMPARE(run.exitCode(), 1);
        QVERIFY(run.errorOutput().contains("--server, --profile and --offline can only be used in combination with --launch!"));
        QVERIFY(!QFileInfo::exists(sandbox.filePath("data")));
    }

    void unusableFoldersGiveTheirRealError()
    {
        QTemporaryDir sandbox;
        QVERIFY(sandbox.isValid());
        QFile blocker(sandbox.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        {
            // A data folder below a plain file cannot be created, not even by root.
            Run run(sandbox, {"--dir", "file/data"});
            QVERIFY2(run.waitForError("The launcher data folder could not be created."), run.errorOutput().constData());
        }
        // The temporary folder is a plain file: the lock file cannot exist there.
        QTemporaryDir second;
        QVERIFY(second.isValid());
        QDir(second.path()).mkpath("data");
        QFile tmpFile(second.filePath("tmp"));
        QVERIFY(tmpFile.open(QIODevice::WriteOnly));
        tmpFile.close();
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TMPDIR", second.filePath("tmp"));
        env.insert("HOME", second.path());
        // Without a runtime folder the lock file goes to the temporary folder.
        env.remove("XDG_RUNTIME_DIR");
        process.setProcessEnvironment(env);
        process.start(program, {"--dir", second.filePath("data")});
        QVERIFY(process.waitForStarted());
        QByteArray error;
        QElapsedTimer timer;
        timer.start();
        while (!error.contains("could not open its lock file") && timer.elapsed() < 10000) {
            process.waitForReadyRead(100);
            error += process.readAllStandardError();
        }
        process.kill();
        process.waitForFinished();
        QVERIFY2(error.contains("could not open its lock file"), error.constData());
        QVERIFY(!error.contains("Unable to redirect"));
    }
};

QTEST_GUILESS_MAIN(ApplicationTest)
#include "tst_Application.moc"
