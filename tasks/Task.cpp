#include "Task.h"

#include <QDebug>

Q_LOGGING_CATEGORY(taskLogC, "launcher.task")

Task::Task(bool showDebug) : m_showDebug(showDebug), m_uid(QUuid::createUuid())
{
    static const int stepProgressType = qRegisterMetaType<TaskStepProgress>("TaskStepProgress");
    Q_UNUSED(stepProgressType)
    setAutoDelete(false);
}

Task::~Task()
{
    if (isRunning())
        qCWarning(taskLogC) << "Task" << describe() << "disposed while running!";
}

void Task::run()
{
    start();
}

void Task::start()
{
    if (isRunning()) {
        if (m_showDebug)
            qCWarning(taskLogC) << "The launcher tried to start task" << describe() << "while it was already running!";
        return;
    }
    if (m_showDebug) {
        const char* previous = "starting for the first time";
        switch (m_state) {
            case State::Succeeded:
                previous = "restarting for after succeeding at first";
                break;
            case State::Failed:
                previous = "restarting for after failing at first";
                break;
            case State::AbortedByUser:
                previous = "restarting for after being aborted by user";
                break;
            default:
                break;
        }
        qCDebug(taskLogC) << "Task" << describe() << previous;
    }
    m_state = State::Running;
    Q_EMIT started();
    executeTask();
}

void Task::finishLike(const Task& other, bool abortRequested, const QString& abortedElsewhere)
{
    switch (other.getState()) {
        case State::Succeeded:
            emitSucceeded();
            break;
        case State::AbortedByUser:
            if (abortRequested)
                emitAborted();
            else
                emitFailed(abortedElsewhere);
            break;
        default:
            emitFailed(other.failReason());
            break;
    }
}

void Task::emitFailed(QString reason)
{
    if (!isRunning()) {
        qCCritical(taskLogC) << "Task" << describe() << "failed while not running!!!!:" << reason;
        return;
    }
    m_state = State::Failed;
    m_failReason = reason;
    qCCritical(taskLogC) << "Task" << describe() << "failed:" << reason;
    Q_EMIT failed(reason);
    Q_EMIT finished();
}

void Task::emitAborted()
{
    if (!isRunning()) {
        qCCritical(taskLogC) << "Task" << describe() << "aborted while not running!!!!";
        return;
    }
    m_state = State::AbortedByUser;
    m_failReason = tr("Aborted");
    if (m_showDebug)
        qCDebug(taskLogC) << "Task" << describe() << "aborted.";
    Q_EMIT aborted();
    Q_EMIT finished();
}

void Task::emitSucceeded()
{
    if (!isRunning()) {
        qCCritical(taskLogC) << "Task" << describe() << "succeeded while not running!!!!";
        return;
    }
    m_state = State::Succeeded;
    if (m_showDebug)
        qCDebug(taskLogC) << "Task" << describe() << "succeeded";
    Q_EMIT succeeded();
    Q_EMIT finished();
}

void Task::propagateStepProgress(const TaskStepProgress& taskProgress)
{
    Q_EMIT stepProgress(taskProgress);
}

bool Task::abort()
{
    if (canAbort() && isRunning())
        emitAborted();
    return canAbort();
}

void Task::setAbortable(bool canAbort)
{
    m_canAbort = canAbort;
    Q_EMIT abortStatusChanged(canAbort);
}

void Task::setAbortButtonText(const QString& text)
{
    Q_EMIT abortButtonTextChanged(text);
}

void Task::setStatus(const QString& newStatus)
{
    if (m_status == newStatus)
        return;
    m_status = newStatus;
    Q_EMIT status(m_status);
}

void Task::setDetails(const QString& newDetails)
{
    if (m_details == newDetails)
        return;
    m_details = newDetails;
    Q_EMIT details(m_details);
}

void Task::setProgress(qint64 current, qint64 total)
{
    if (current == m_progress && total == m_progressTotal)
        return;
    m_progress = current;
    m_progressTotal = total;
    Q_EMIT progress(m_progress, m_progressTotal);
}

void Task::logWarning(const QString& line)
{
    qWarning() << line;
    m_warnings.append(line);
    Q_EMIT warningLogged(line);
}

QString Task::describe() const
{
    QString name = objectName();
    if (name.isEmpty())
        name = QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(this), 16);
    return QStringLiteral("%1(%2 ID: %3)").arg(QString::fromLatin1(metaObject()->className()), name, m_uid.toString(QUuid::WithoutBraces));
}

void Task::propagateFromOther(Task* other)
{
    if (!other)
        return;
    connect(other, &Task::status, this, &Task::setStatus);
    connect(other, &Task::details, this, &Task::setDetails);
    connect(other, &Task::progress, this, &Task::setProgress);
    connect(other, &Task::stepProgress, this, &Task::propagateStepProgress);

    setStatus(other->getStatus());
    setDetails(other->getDetails());
    setProgress(other->getProgress(), other->getTotalProgress());
    for (const auto& step : other->getStepProgress())
        propagateStepProgress(*step);
}
