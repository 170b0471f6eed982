/*
 * Starts the game's Java process and follows it to its end, steering it through its standard
 * input. executeTask() prepares the command line, launch script and environment, checks the sizes
 * and starts the process; from there onStateChanged() drives the step. Once the process runs,
 * onGameStarted() writes the script and emits readyForLaunch(); one last line is then due, from
 * proceed() to launch or from abort() to leave. m_waitingForProceed lets only one of them be
 * written, while m_started and m_ended keep the notices about the game's start and end paired.
 */
#include "LauncherPartLaunch.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>

#include <unistd.h>

#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "Commandline.h"
#include "FileSystem.h"
#include "GameModeClient.h"
#include "LaunchTask.h"
#include "MinecraftInstance.h"
#include "profile/LaunchProfile.h"
#include "profile/PackProfile.h"
#include "settings/SettingsObject.h"

namespace {

// commandLine() picks jar and entry class by the same isLegacy() result, so each jar name has to
// stay paired with the class it contains.
const QString modernJar = QStringLiteral("Brevant.jar");
const QString legacyJar = QStringLiteral("BrevantLegacy.jar");
const QString modernEntry = QStringLiteral("org.tarvel.brevant.Brevant");
const QString legacyEntry = QStringLiteral("org.tarvel.brevant.legacy.BrevantLegacy");

}  // namespace

// The cast gives null for an instance of another kind; executeTask() fails the step then, before
// any other method uses the pointer.
LauncherPartLaunch::LauncherPartLaunch(LaunchTask* parent)
    : LaunchStep(parent), m_instance(dynamic_cast<MinecraftInstance*>(instance())), m_process(QStringConverter::System)
{
    connect(&m_process, &LoggedProcess::log, this, &LaunchStep::logLines);
    connect(&m_process, &LoggedProcess::stateChanged, this, &LauncherPartLaunch::onStateChanged);
}

LauncherPartLaunch::~LauncherPartLaunch()
{
    // The process dies with this step (LoggedProcess kills it); its session still counts.
    if (m_started && !m_ended && m_instance)
        m_instance->setMinecraftRunning(false, m_playStart);
}

// An empty list means failure, with the reason in error, which must not be null. The checks on the
// profile made here are also what makeScript() relies on, so this has to run first.
QStringList LauncherPartLaunch::commandLine(QString* error) const
{
    const SettingsObjectPtr settings = m_instance->settings();
    const QString configured = settings->get(QStringLiteral("JavaPath")).toString();
    const QString java = configured.isEmpty() ? QString() : FS::ResolveExecutable(configured);
    if (java.isEmpty()) {
        *error = configured.isEmpty() ? tr("No Java is set for this instance. Choose one in the Java settings.")
                                      : tr("The Java executable \"%1\" could not be found. Check the Java settings.").arg(configured);
        return {};
    }
    PackProfile* components = m_instance->packProfile();
    if (!components || !components->getProfile()) {
        *error = tr("The components of this instance could not be loaded, so the game cannot start.");
        return {};
    }

    const bool legacy = m_instance->isLegacy();
    const QString jarName = legacy ? legacyJar : modernJar;
    Tarvel::ApplicationServices* services = Tarvel::services();
    const QString jar = services ? services->getJarPath(jarName) : QString();
    if (jar.isEmpty()) {
        *error = tr("The launcher's file \"%1\" could not be found. Please check your installation.").arg(jarName);
        return {};
    }
    // The launcher's jar comes last on the class path: libraries a.jar and b.jar give
    // "a.jar:b.jar:" followed by its path.
    QStringList classPath = m_instance->getClassPath();
    classPath.append(jar);

    // The wrapper is split into its own arguments and started directly: no shell reads it.
    QStringList command = Commandline::splitArgs(settings->get(QStringLiteral("WrapperCommand")).toString());
    // With a wrapper set, its program is the first element and Java becomes one of its arguments;
    // without one, Java itself is first. executeTask() starts whatever comes first.
    command << java << nativesArguments(m_parent->nativesFolder()) << m_instance->javaArguments() << QStringLiteral("-cp")
            << classPath.join(QDir::listSeparator()) << (legacy ? legacyEntry : modernEntry);
    return command;
}

QStringList LauncherPartLaunch::nativesArguments(const QString& nativesFolder)
{
    if (nativesFolder.isEmpty())
        return {};
    // The game runs in its own folder, so a path relative to the data folder would miss.
    const QString folder = QFileInfo(nativesFolder).absoluteFilePath();
    // The JVM loads LWJGL 2 and other old natives from the library path; LWJGL 3, JNA and Netty
    // unpack theirs into a folder of their own, which would otherwise be a shared temporary one.
    return {QStringLiteral("-Djava.library.path=") + folder, QStringLiteral("-Djna.tmpdir=") + folder,
            QStringLiteral("-Dorg.lwjgl.system.SharedLibraryExtractPath=") + folder, QStringLiteral("-Dio.netty.native.workdir=") + folder};
}

// Returns an empty text when everything fits. Sizes are counted in the local 8-bit encoding, since
// one character may take several bytes.
QString LauncherPartLaunch::commandLineTooLong(const QStringList& command, const QProcessEnvironment& environment)
{
    // The kernel refuses one argument longer than 32 pages, and all of them with the
    // environment beyond ARG_MAX; starting would only fail with a bare "argument list too long".
    const long page = sysconf(_SC_PAGESIZE);
    // With pages of 4096 bytes this allows 32 * 4096 = 131072 bytes for one text.
    const qint64 argumentLimit = 32 * qint64(page > 0 ? page : 4096);
    const long systemLimit = sysconf(_SC_ARG_MAX);
    const qint64 totalLimit = systemLimit > 0 ? qint64(systemLimit) : qint64(2) * 1024 * 1024;
    qint64 total = 0;
    for (const QString& argument : command) {
        // The extra byte is the terminating zero, which counts towards the kernel's limit too.
        const qint64 size = argument.toLocal8Bit().size() + 1;
        if (size > argumentLimit) {
            return tr("The Java argument \"%1...\" is too long for this system (%2 bytes, at most %3). Shorten it in the Java "
                      "settings or move the instance to a shorter path.")
                .arg(argument.left(40))
                .arg(size)
                .arg(argumentLimit);
        }
        // Each text also costs a pointer in the argument array: with 8-byte pointers, "-cp" adds 3
        // + 1 + 8 = 12 bytes.
        total += size + qint64(sizeof(char*));
    }
    for (const QString& variable : environment.toStringList()) {
        const qint64 size = variable.toLocal8Bit().size() + 1;
        if (size > argumentLimit) {
            // Only the name before the first "=" is shown, which keeps the long value out of the
            // message.
            return tr("The environment variable %1 of the game is too long for this system (%2 bytes, at most %3).")
                .arg(variable.section(QLatin1Char('='), 0, 0))
                .arg(size)
                .arg(argumentLimit);
        }
        total += size + qint64(sizeof(char*));
    }
    if (total > totalLimit) {
        return tr("The game's command line and environment are too long for this system (%1 bytes, at most %2). Shorten the "
                  "Java arguments or the environment variables of the instance.")
            .arg(total)
            .arg(totalLimit);
    }
    return {};
}

// Needs a loaded profile for legacy games, whose applet class is read from it without a further
// check.
LaunchScript LauncherPartLaunch::makeScript() const
{
    const SettingsObjectPtr settings = m_instance->settings();
    LaunchScript script;
    script.mainClass = m_instance->getMainClass();
    // The join target travels in lines of its own, so the jar can choose how to join.
    script.gameArguments = m_instance->processMinecraftArgs(m_session, nullptr);
    // Maximizing wins over the configured size: width and height are left at the script's defaults
    // then.
    if (settings->get(QStringLiteral("LaunchMaximized")).toBool()) {
        script.maximized = true;
    } else {
        script.windowWidth = settings->get(QStringLiteral("MinecraftWinWidth")).toInt();
        script.windowHeight = settings->get(QStringLiteral("MinecraftWinHeight")).toInt();
    }
    // Only the applet frame of legacy games shows it; newer games title their window themselves.
    const QString name = m_instance->name();
    script.windowTitle = name.isEmpty() ? BuildConfig.displayName : QStringLiteral("%1 - %2").arg(name, BuildConfig.displayName);
    script.launcherBrand = BuildConfig.name;
    script.launcherVersion = BuildConfig.printableVersionString();
    script.windowClass = BuildConfig.name;
    script.applicationId = BuildConfig.applicationId;
    const QFileInfo icon(FS::PathCombine(m_instance->gameRoot(), QStringLiteral("icon.png")));
    if (icon.isFile())
        script.iconPath = icon.absoluteFilePath();
    QStringList traits = m_instance->traits().values();
    // The traits are sorted so that the same instance yields the same script each time, whatever
    // order the container gives.
    std::sort(traits.begin(), traits.end());
    script.traits = traits;
    if (m_targetToJoin) {
        // A target with an address is a server, and its world is ignored; only without an address
        // does the world name count.
        if (!m_targetToJoin->address.isEmpty()) {
            script.serverAddress = m_targetToJoin->address;
            script.serverPort = m_targetToJoin->port;
        } else {
            script.worldName = m_targetToJoin->world;
        }
    }
    script.onlineFixes = m_instance->shouldApplyOnlineFixes();
    if (m_instance->isLegacy()) {
        if (m_session) {
            script.userName = m_session->playerName;
            script.sessionId = m_session->sessionId;
        }
        script.appletClass = m_instance->packProfile()->getProfile()->getAppletClass();
    }
    return script;
}

void LauncherPartLaunch::executeTask()
{
    if (!m_instance) {
        emitFailed(tr("The instance of this launch is gone."));
        return;
    }
    auto fail = [this](const QString& reason) {
        Q_EMIT logLine(reason, MessageLevel::Error);
        emitFailed(reason);
    };
    QString error;
    const QStringList command = commandLine(&error);
    if (command.isEmpty()) {
        fail(error);
        return;
    }
    // Rendering can fail as well; no process exists yet at this point, so the step just ends with
    // the reason.
    const std::optional<QByteArray> script = makeScript().render(&error);
    if (!script) {
        fail(error);
        return;
    }
    m_script = *script;

    const QProcessEnvironment environment = m_instance->createLaunchEnvironment();
    error = commandLineTooLong(command, environment);
    if (!error.isEmpty()) {
        fail(error);
        return;
    }
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(m_workingDirectory.isEmpty() ? m_instance->gameRoot() : m_workingDirectory);
    setAbortable(true);
    // Write access is needed because the script and the closing line go through standard input.
    // The outcome, a failed start included, arrives in onStateChanged().
    m_process.start(command.first(), command.mid(1), QIODevice::ReadWrite);
}

void LauncherPartLaunch::onStateChanged(LoggedProcess::State state)
{
    switch (state) {
        case LoggedProcess::Running:
            // The step may already have ended by the time the process reports that it runs;
            // nothing is sent to the game then.
            if (isRunning())
                onGameStarted();
            return;
        case LoggedProcess::FailedToStart:
        case LoggedProcess::Finished:
        case LoggedProcess::Crashed:
        case LoggedProcess::Aborted:
            break;
        default:
            return;
    }
    // The bookkeeping comes before the check below, so the instance stops counting as running even
    // when the step has already ended.
    onGameEnded();
    if (!isRunning())
        return;
    switch (state) {
        case LoggedProcess::FailedToStart:
            emitFailed(tr("The game could not be started: %1").arg(m_process.errorString()));
            break;
        case LoggedProcess::Crashed:
            // After the abort line was written, any way the process ends counts as aborted, be it
            // a crash, a clean exit or an error status.
            if (m_abortWritten)
                emitAborted();
            else
                emitFailed(tr("The game crashed (ended by signal %1).").arg(m_process.exitCode()));
            break;
        case LoggedProcess::Aborted:
            emitAborted();
            break;
        default:
            if (m_abortWritten) {
                emitAborted();
            } else if (m_process.exitCode() == 0) {
                emitSucceeded();
            } else {
                const QString reason = tr("The game exited with status %1.").arg(m_process.exitCode());
                Q_EMIT logLine(reason, MessageLevel::Error);
                emitFailed(reason);
            }
            break;
    }
}

void LauncherPartLaunch::onGameStarted()
{
    m_started = true;
    const qint64 pid = m_process.processId();
    // The returned time is kept and handed back when the game ends, so that both calls speak of
    // the same session.
    m_playStart = m_instance->setMinecraftRunning(true, QDateTime());
    // The script is on its way before anyone hears of the game; only the last line waits.
    m_process.write(m_script);
    m_parent->onGameProcessStarted(pid);
    // A receiver of the notice above may have called abort(). The kill may not have been reported
    // yet, so isRunning() alone would not tell; m_killed does.
    if (!isRunning() || m_killed)
        return;

    Tarvel::ApplicationServices* services = Tarvel::services();
    const bool gameModeOffered = services && (services->capabilities() & Tarvel::ApplicationServices::SupportsGameMode);
    if (gameModeOffered && m_instance->settings()->get(QStringLiteral("EnableFeralGamemode")).toBool()) {
        QString error;
        if (GameModeClient::registerProcess(pid, &error))
            Q_EMIT logLine(tr("GameMode was asked to optimise the game."), MessageLevel::Launcher);
        else
            Q_EMIT logLine(tr("GameMode could not be enabled: %1").arg(error), MessageLevel::Warning);
    }

    // Set before the signal goes out, because a receiver may call proceed() at once, and that call
    // would be ignored with the flag still off.
    m_waitingForProceed = true;
    Q_EMIT readyForLaunch();
}

// Runs its body once, however many final states are reported. The parent hears of the end only if
// it was told of a start, so a failed start stays silent there.
void LauncherPartLaunch::onGameEnded()
{
    if (m_ended)
        return;
    m_ended = true;
    m_waitingForProceed = false;
    if (m_instance)
        m_instance->setMinecraftRunning(false, m_playStart);
    if (m_started)
        m_parent->onGameProcessEnded();
}

void LauncherPartLaunch::writeLine(const char* line)
{
    m_process.write(line);
    m_process.write("\n");
}

void LauncherPartLaunch::proceed()
{
    // A call before the script is sent, after an abort or for a second time does nothing.
    if (!isRunning() || !m_waitingForProceed)
        return;
    m_waitingForProceed = false;
    writeLine(LaunchScript::kLaunch);
}

bool LauncherPartLaunch::canAbort() const
{
    return isRunning();
}

bool LauncherPartLaunch::abort()
{
    if (!isRunning())
        return false;
    // Without a process no state change would follow to end the step, so it is ended here.
    if (m_process.state() == QProcess::NotRunning) {
        emitAborted();
        return true;
    }
    if (m_waitingForProceed) {
        // The game has not begun: the jar leaves on its own, and is killed when it does not.
        m_waitingForProceed = false;
        m_abortWritten = true;
        writeLine(LaunchScript::kAbort);
        // Closing the channel lets the pending line go out first, then the jar sees the end of its
        // input.
        m_process.closeWriteChannel();
        // The timer is bound to this step and dies with it; if the step has ended within the grace
        // time, the check makes it a no-op.
        QTimer::singleShot(kAbortGraceMs, this, [this] {
            if (isRunning())
                m_process.abort();
        });
        return true;
    }
    // The game is already playing or still being announced, so it is killed outright. The step
    // ends once onStateChanged() hears of it, and the flag stops onGameStarted() from going on
    // until then.
    m_killed = true;
    m_process.abort();
    return true;
}
