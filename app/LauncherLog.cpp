/*
 * Takes over the toolkit's message handler and sends each message to the file, the model's queue
 * and standard error. appDebugOutput finds the log through activeLog and formats and writes under
 * loggerMutex; the model is filled later, on its own thread and without the lock. rotate belongs
 * before open, which truncates file 0. Code outside the handler must not log while it holds the
 * mutex, because the handler would wait for the same lock.
 */
#include "LauncherLog.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <cstdio>

#include "BuildConfig.h"
#include "FileSystem.h"
#include "FileSystemCopy.h"
#include "LogModel.h"

namespace {

// Serialises the whole handler: pattern switching, file, model queue and console.
QMutex loggerMutex;
// Links the free handler function to the object; while it is null, appDebugOutput drops messages.
LauncherLog* activeLog = nullptr;
bool isANSIColorConsole = false;

MessageLevel levelOf(QtMsgType type)
{
    switch (type) {
        case QtDebugMsg:
            return MessageLevel::Debug;
        case QtInfoMsg:
            return MessageLevel::Info;
        case QtWarningMsg:
            return MessageLevel::Warning;
        case QtCriticalMsg:
            return MessageLevel::Error;
        case QtFatalMsg:
            return MessageLevel::Fatal;
    }
    return MessageLevel::Unknown;
}

// A missing source is no error for the log: there simply was no such run.
void moveIfPresent(const QString& source, const QString& target)
{
    if (QFileInfo::exists(source))
        FS::move(source, target);
}

}  // namespace

const QString LauncherLog::defaultLogFormat = QStringLiteral(
    "%{time process} %{if-debug}Debug:%{endif}%{if-info}Info:%{endif}%{if-warning}Warning:%{endif}"
    "%{if-critical}Critical:%{endif}%{if-fatal}Fatal:%{endif} %{if-category}[%{category}] %{endif}%{message} "
    "(%{function}:%{line})");

// Code 22 ends bold but keeps the colour, so the text of warnings, criticals and fatals stays
// coloured until the reset after the message. Debug and info reset right after their letter, which
// leaves their text plain.
const QString LauncherLog::ansiLogFormat = QStringLiteral(
    "\033[2m%{time process}\033[0m "
    "%{if-debug}\033[1m\033[32mD:\033[0m%{endif}"
    "%{if-info}\033[1m\033[34mI:\033[0m%{endif}"
    "%{if-warning}\033[1m\033[33mW:\033[22m%{endif}"
    "%{if-critical}\033[1m\033[31mC:\033[22m%{endif}"
    "%{if-fatal}\033[1m\033[7m\033[31mF:\033[22m%{endif} "
    "%{if-category}\033[1m[%{category}]\033[22m %{endif}"
    "%{message} \033[0m\033[2m(%{function}:%{line})\033[0m");

void LauncherLog::setColouredConsole(bool coloured)
{
    isANSIColorConsole = coloured;
}

bool LauncherLog::colouredConsole()
{
    return isANSIColorConsole;
}

QString LauncherLog::logFileName(int number)
{
    return QStringLiteral("%1-%2.log").arg(BuildConfig.name).arg(number);
}

void LauncherLog::rotate(const QString& dataFolder)
{
    const QDir data(dataFolder);
    const QString logs = data.filePath(QStringLiteral("logs"));
    if (FS::ensureFolderPathExists(logs) && QFileInfo(logs).isDir()) {
        for (int n = 0; n <= 4; ++n)
            moveIfPresent(data.filePath(logFileName(n)), logs + '/' + logFileName(n));
    }
    // Counting down moves 3 to 4 first and 0 to 1 last, so each target has already handed on its
    // own content. Counting up would move file 0 onto file 1 before that one was kept. Number 0
    // ends up free for this run.
    for (int n = 4; n >= 1; --n)
        moveIfPresent(logs + '/' + logFileName(n - 1), logs + '/' + logFileName(n));
}

QString LauncherLog::findRulesFile(const QString& dataFolder, const QString& rootFolder, bool searchDataLocations)
{
    const QString rulesName = QStringLiteral("qtlogging.ini");
    const QString inData = QDir(dataFolder).filePath(rulesName);
    qInfo() << "Testing" << inData << "...";
    if (QFileInfo(inData).isFile())
        return inData;

    if (searchDataLocations) {
        // The "../" looks one level above each application data folder. locate returns an empty
        // string when no such file exists.
        const QString found = QStandardPaths::locate(QStandardPaths::AppDataLocation, QStringLiteral("../") + rulesName);
        if (!found.isEmpty()) {
            qInfo() << "Found" << found << "...";
            return found;
        }
    }

    const QString shipped = rootFolder + QStringLiteral("/share/") + BuildConfig.name + '/' + rulesName;
    qInfo() << "Testing" << shipped << "...";
    if (QFileInfo(shipped).isFile())
        return shipped;
    return {};
}

QStringList LauncherLog::readRules(const QString& path)
{
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Rules"));
    QStringList rules;
    const QStringList keys = file.childKeys();
    // A key qt.network.debug with the value false becomes "qt.network.debug=false", the form
    // setFilterRules expects.
    for (const QString& key : keys)
        rules.append(QStringLiteral("%1=%2").arg(key, file.value(key).toString()));
    return rules;
}

LauncherLog::LauncherLog(const QString& dataFolder) : m_dataFolder(dataFolder)
{
    m_file.setFileName(QDir(dataFolder).filePath(QStringLiteral("logs/") + logFileName(0)));
}

LauncherLog::~LauncherLog()
{
    uninstall();
}

QString LauncherLog::filePath() const
{
    return m_file.fileName();
}

bool LauncherLog::open(QString* errorText)
{
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return true;
    if (errorText)
        *errorText = m_file.errorString();
    return false;
}

void LauncherLog::install(LogModel* model)
{
    QMutexLocker lock(&loggerMutex);
    m_model = model;
    activeLog = this;
    qSetMessagePattern(defaultLogFormat);
    // A repeated install may change the model, but must not record appDebugOutput as the previous
    // handler, or uninstall would put it back.
    if (!m_installed) {
        m_previousHandler = qInstallMessageHandler(appDebugOutput);
        m_installed = true;
    }
}

void LauncherLog::applyRules(const QString& rootFolder, bool searchDataLocations)
{
    const QString path = findRulesFile(m_dataFolder, rootFolder, searchDataLocations);
    if (path.isEmpty())
        return;
    qInfo() << "Loading logging rules from:" << path;
    const QStringList rules = readRules(path);
    qInfo() << "Setting log rules:";
    for (const QString& rule : rules)
        qInfo() << "    " << rule;
    // The rules go over as one text with a rule per line, replacing those set by an earlier call.
    QLoggingCategory::setFilterRules(rules.join('\n'));
}

void LauncherLog::detachModel()
{
    QMutexLocker lock(&loggerMutex);
    m_model.clear();
    // These lines were waiting for the model alone; the file and console had their turn when the
    // lines were logged.
    m_pending.clear();
}

void LauncherLog::closeFile()
{
    QMutexLocker lock(&loggerMutex);
    if (m_file.isOpen()) {
        m_file.flush();
        m_file.close();
    }
}

void LauncherLog::uninstall()
{
    QMutexLocker lock(&loggerMutex);
    if (!m_installed)
        return;
    // A thread already waiting for the lock in appDebugOutput finds activeLog null afterwards and
    // returns.
    qInstallMessageHandler(m_previousHandler);
    m_installed = false;
    m_model.clear();
    m_pending.clear();
    if (activeLog == this)
        activeLog = nullptr;
}

void LauncherLog::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The pattern is global to the process, and the previous coloured message left the ANSI one
    // set. Without this, escape codes would reach the file and the model.
    if (isANSIColorConsole)
        qSetMessagePattern(defaultLogFormat);
    QString line = qFormatLogMessage(type, context, message);

    if (m_model) {
        m_pending.append({levelOf(type), line});
        // Lines from other threads wait for the model's thread; the queue keeps file order.
        if (QThread::currentThread() != m_model->thread() && !m_deliveryQueued) {
            // One queued call serves many lines: if 100 arrive before the model's thread gets to
            // it, a single event is posted.
            m_deliveryQueued = true;
            QMetaObject::invokeMethod(
                m_model.data(),
                [] {
                    // The log may be gone by the time this runs, so activeLog is looked up afresh.
                    // The lock is released first because deliverPendingLines takes it itself.
                    QMutexLocker lock(&loggerMutex);
                    if (activeLog) {
                        lock.unlock();
                        activeLog->deliverPendingLines();
                    }
                },
                Qt::QueuedConnection);
        }
    }

    line += '\n';
    if (m_file.isOpen()) {
        m_file.write(line.toUtf8());
        // Flushed line by line, so that the last lines before a crash are in the file; a fatal
        // message ends the program once the handler returns.
        m_file.flush();
    }

    if (isANSIColorConsole) {
        qSetMessagePattern(ansiLogFormat);
        line = qFormatLogMessage(type, context, message) + '\n';
    }
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

void LauncherLog::deliverPendingLines()
{
    // Appending may itself log; the outer loop picks those lines up in order.
    if (m_delivering)
        return;
    // Needs no lock, because both callers run this method on the model's thread.
    m_delivering = true;
    for (;;) {
        QMutexLocker lock(&loggerMutex);
        // Cleared under the same lock that guards taking the lines, so a line added later queues a
        // new call.
        m_deliveryQueued = false;
        if (m_pending.isEmpty() || !m_model)
            break;
        // The whole batch is taken at once and appended without the lock, so other threads can go
        // on logging and append may log too.
        const auto lines = std::exchange(m_pending, {});
        QPointer<LogModel> model = m_model;
        lock.unlock();
        for (const auto& [level, text] : lines) {
            // Tested for every line, since the model may be destroyed while the batch is being
            // handed over.
            if (model)
                model->append(level, text);
        }
    }
    m_delivering = false;
}

void appDebugOutput(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    QMutexLocker lock(&loggerMutex);
    LauncherLog* log = activeLog;
    if (!log)
        return;
    log->handle(type, context, message);
    // Decided while the lock still guards m_model. On the model's thread, delivery also hands over
    // earlier lines from other threads, which keeps the order.
    const bool deliverNow = log->m_model && QThread::currentThread() == log->m_model->thread();
    lock.unlock();
    if (deliverNow)
        log->deliverPendingLines();
}
