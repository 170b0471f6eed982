#include "LaunchTask.h"

#include <QDir>
#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <atomic>

#include "ConsoleLimits.h"
#include "FileSystem.h"
#include "LogParser.h"

namespace {
// Every launch task of the run gets its own natives folder, across all instances.
std::atomic<quint64> nativesCounter{0};

bool isProcessOutput(MessageLevel level)
{
    return level == MessageLevel::StdOut || level == MessageLevel::StdErr;
}

// The logs of ended launches stay with their instances for log pages opened later. Together they
// hold at most two full console logs' worth of lines: keeping one more lets go of the oldest
// first. The newest one is always kept.
struct KeptLog {
    QPointer<BaseInstance> owner;
    const LogModel* log;
    qint64 lines;
};

void keepLog(BaseInstance* owner, const shared_qobject_ptr<LogModel>& log)
{
    static QList<KeptLog> kept;
    owner->setLastLaunchLog(log);
    kept.removeIf(
        [owner](const KeptLog& entry) { return !entry.owner || entry.owner == owner || entry.owner->lastLaunchLog().get() != entry.log; });
    kept.append({owner, log.get(), log->rowCount()});
    const qint64 bound = 2 * qint64(std::max(log->getMaxLines(), 1));
    qint64 total = 0;
    for (const KeptLog& entry : std::as_const(kept))
        total += entry.lines;
    while (total > bound && kept.size() > 1) {
        const KeptLog oldest = kept.takeFirst();
        total -= oldest.lines;
        if (oldest.owner)
            oldest.owner->letGoOfLastLaunchLog();
    }
}
}  // namespace

LaunchTask::Ptr LaunchTask::create(BaseInstance* instance)
{
    return Ptr(new LaunchTask(instance));
}

LaunchTask::LaunchTask(BaseInstance* instance) : m_instance(instance)
{
    const quint64 number = nativesCounter.fetch_add(1);
    if (instance) {
        m_nativesFolder = FS::PathCombine(instance->instanceRoot(), QStringLiteral("natives-%1").arg(number));
        instance->setRunning(true);
        m_marksRunning = true;
    }
}

LaunchTask::~LaunchTask()
{
    // A task dropped without ever ending must not leave its instance counted as running.
    releaseInstance();
}

void LaunchTask::appendStep(LaunchStep::Ptr step)
{
    if (step)
        m_steps.append(std::move(step));
}

void LaunchTask::setCensorFilter(const QMap<QString, QString>& filter)
{
    m_censorFilter = filter;
    m_censorOrder.clear();
    for (auto it = filter.cbegin(); it != filter.cend(); ++it) {
        // An empty key would match between every two characters.
        if (!it.key().isEmpty())
            m_censorOrder.append({it.key(), it.value()});
    }
    std::stable_sort(m_censorOrder.begin(), m_censorOrder.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

QString LaunchTask::censorPrivateInfo(QString text) const
{
    for (const auto& [secret, replacement] : m_censorOrder)
        text.replace(secret, replacement);
    return text;
}

shared_qobject_ptr<LogModel> LaunchTask::getLogModel()
{
    if (!m_logModel) {
        m_logModel.reset(new LogModel());
        int maxLines = 100000;
        bool stop = true;
        if (m_instance) {
            const SettingsObjectPtr settings = m_instance->settings();
            maxLines = getConsoleMaxLines(*settings);
            stop = shouldStopOnConsoleOverflow(*settings);
        }
        m_logModel->setMaxLines(maxLines);
        m_logModel->setStopOnOverflow(stop);
        m_logModel->setOverflowMessage(
            tr("Stopped watching the game log because the log length surpassed %1 lines.\nYou may have to fix your mods because the "
               "game is still logging to files and likely wasting harddrive space at an alarming rate!")
                .arg(maxLines));
    }
    return m_logModel;
}

void LaunchTask::executeTask()
{
    if (!m_instance) {
        emitFailed(tr("The instance of this launch is gone."));
        return;
    }
    m_instance->setCrashed(false);
    m_currentStep = -1;
    startNextStep();
}

void LaunchTask::startNextStep()
{
    if (!isRunning())
        return;
    ++m_currentStep;
    if (m_currentStep >= m_steps.size()) {
        emitSucceeded();
        return;
    }
    LaunchStep* step = m_steps.at(m_currentStep).get();
    connect(step, &LaunchStep::logLines, this, &LaunchTask::onLogLines);
    connect(step, &LaunchStep::logLine, this, &LaunchTask::onLogLine);
    connect(step, &LaunchStep::readyForLaunch, this, [this] {
        m_waitingForProceed = true;
        Q_EMIT readyForLaunch();
    });
    connect(step, &LaunchStep::progressReportingRequest, this, [this, step] { Q_EMIT requestProgress(step); });
    connect(step, &Task::finished, this, [this, step] { onStepFinished(step); });
    propagateFromOther(step);
    step->start();
}

void LaunchTask::onStepFinished(LaunchStep* step)
{
    // The step's status and progress are no longer this task's.
    disconnect(step, &Task::status, this, nullptr);
    disconnect(step, &Task::details, this, nullptr);
    disconnect(step, &Task::progress, this, nullptr);
    disconnect(step, &Task::stepProgress, this, nullptr);
    if (!isRunning() || m_currentStep < 0 || m_currentStep >= m_steps.size() || m_steps.at(m_currentStep).get() != step)
        return;
    m_waitingForProceed = false;

    if (m_abortRequested || step->getState() == Task::State::AbortedByUser) {
        emitAborted();
        return;
    }
    if (!step->wasSuccessful()) {
        emitFailed(step->failReason());
        return;
    }
    if (m_currentStep + 1 >= m_steps.size()) {
        // Ending at once: after the last step the event loop may already be quitting.
        emitSucceeded();
        return;
    }
    // The next step starts from the event loop, so a step that ends inside its own start
    // does not nest the whole launch into one call stack.
    QMetaObject::invokeMethod(this, &LaunchTask::startNextStep, Qt::QueuedConnection);
}

bool LaunchTask::canAbort() const
{
    if (!isRunning())
        return false;
    if (m_currentStep < 0 || m_currentStep >= m_steps.size())
        return true;
    const LaunchStep* step = m_steps.at(m_currentStep).get();
    return !step->isRunning() || step->canAbort();
}

bool LaunchTask::abort()
{
    if (!isRunning())
        return false;
    if (m_currentStep >= 0 && m_currentStep < m_steps.size()) {
        LaunchStep* step = m_steps.at(m_currentStep).get();
        if (step->isRunning()) {
            if (!step->canAbort())
                return false;
            m_abortRequested = true;
            // The step ends aborted and takes the launch with it.
            return step->abort();
        }
    }
    // Between two steps nothing runs that would have to stop first.
    emitAborted();
    return true;
}

void LaunchTask::proceed()
{
    if (!m_waitingForProceed || m_currentStep < 0 || m_currentStep >= m_steps.size())
        return;
    m_waitingForProceed = false;
    m_steps.at(m_currentStep)->proceed();
}

void LaunchTask::onLogLines(const QStringList& lines, MessageLevel defaultLevel)
{
    const shared_qobject_ptr<LogModel> model = getLogModel();
    const bool fromProcess = isProcessOutput(defaultLevel);
    // A text of several lines becomes several rows.
    QStringList split;
    for (const QString& text : lines)
        split += text.split(QLatin1Char('\n'));
    for (const QString& raw : std::as_const(split)) {
        const QString line = censorPrivateInfo(raw);
        MessageLevel level = defaultLevel;
        if (fromProcess) {
            const MessageLevel guessed = LogParser::guessLevel(line, m_previousLevel);
            if (guessed != MessageLevel::Unknown)
                level = guessed;
        }
        m_previousLevel = level;
        model->append(level, line);
        // A launch from the command line has no console to show the steps' problems; the
        // launcher's log (and standard error) gets them in every launch.
        if (!fromProcess && level >= MessageLevel::Warning)
            reportToLauncherLog(level, line);
    }
    if (m_gameStarted && !m_gameOutputSeen && defaultLevel != MessageLevel::Launcher && !lines.isEmpty()) {
        m_gameOutputSeen = true;
        Q_EMIT firstGameOutput();
    }
}

void LaunchTask::reportToLauncherLog(MessageLevel level, const QString& line) const
{
    const QString instance = m_instance ? m_instance->id() : QStringLiteral("?");
    if (level == MessageLevel::Warning)
        qWarning().noquote() << "Launch of" << instance + QLatin1Char(':') << line;
    else
        qCritical().noquote() << "Launch of" << instance + QLatin1Char(':') << line;
}

void LaunchTask::onLogLine(QString line, MessageLevel level)
{
    onLogLines(QStringList{std::move(line)}, level);
}

void LaunchTask::onGameProcessStarted(qint64 pid)
{
    m_pid = pid > 0 ? pid : -1;
    m_gameStarted = true;
    Q_EMIT gameProcessStarted();
}

void LaunchTask::onGameProcessEnded()
{
    m_pid = -1;
}

void LaunchTask::finalizeSteps()
{
    if (m_finalized)
        return;
    m_finalized = true;
    // Only steps that ran left anything behind; the last one first.
    const int last = std::min<int>(m_currentStep, static_cast<int>(m_steps.size()) - 1);
    for (int i = last; i >= 0; --i)
        m_steps.at(i)->finalize();
}

void LaunchTask::releaseInstance()
{
    if (!m_marksRunning)
        return;
    m_marksRunning = false;
    if (!m_instance)
        return;
    m_instance->launchEnded(this);
    if (m_logModel)
        keepLog(m_instance.data(), m_logModel);
    m_instance->setRunning(false);
}

void LaunchTask::emitSucceeded()
{
    if (!isRunning())
        return;
    finalizeSteps();
    releaseInstance();
    Task::emitSucceeded();
}

void LaunchTask::emitFailed(QString reason)
{
    if (!isRunning())
        return;
    finalizeSteps();
    if (m_instance)
        m_instance->setCrashed(true);
    releaseInstance();
    // The reason reaches the launcher's own log, where no secret may go either.
    Task::emitFailed(censorPrivateInfo(reason));
}

void LaunchTask::emitAborted()
{
    if (!isRunning())
        return;
    finalizeSteps();
    releaseInstance();
    Task::emitAborted();
}
