/*
 * Collects facts about the system and sends them to the launch log in one batch. executeTask()
 * starts lspci and returns; its end, its failure to start or the time-out leads to
 * onGraphicsQueryDone(), which passes the cards it could read to finish(). Without lspci, finish()
 * is called directly. A set m_lspci marks a query in progress, and whoever ends the query clears
 * it, so that a second event finds nothing to do.
 */
#include "PrintInstanceInfo.h"

#include <QFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <algorithm>

#include "BuildConfig.h"
#include "HardwareInfo.h"
#include "LaunchTask.h"

namespace {

// The first "model name" of the kernel's processor report.
QString processorName()
{
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (!cpuinfo.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Files of /proc report no size, so the report is read whole instead of asking for its end.
    const QStringList lines = QString::fromUtf8(cpuinfo.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("model name"))) {
            // The line reads like "model name : Some CPU"; all after the first colon is taken, so
            // a colon inside the name survives.
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            if (colon > 0)
                return line.mid(colon + 1).trimmed();
        }
    }
    return {};
}

}  // namespace

PrintInstanceInfo::PrintInstanceInfo(LaunchTask* parent, AuthSessionPtr session, MinecraftTargetPtr targetToJoin)
    : LaunchStep(parent), m_session(std::move(session)), m_target(std::move(targetToJoin))
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { onGraphicsQueryDone(true); });
}

PrintInstanceInfo::~PrintInstanceInfo()
{
    // Disconnected first, because waitForFinished() can emit finished() and would call back into
    // an object being destroyed.
    if (m_lspci) {
        m_lspci->disconnect(this);
        m_lspci->kill();
        m_lspci->waitForFinished(1000);
    }
}

QStringList PrintInstanceInfo::graphicsCards(const QString& lspciOutput)
{
    static const QStringList graphicsClasses{QStringLiteral("VGA compatible controller"), QStringLiteral("3D controller"),
                                             QStringLiteral("Display controller")};
    QStringList cards;
    // Tells whether the indented lines that follow belong to a graphics device; each unindented
    // line sets it anew.
    bool inCard = false;
    for (const QString& line : lspciOutput.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        if (!line.front().isSpace()) {
            // "00:02.0 VGA compatible controller: Vendor Device"
            const QString description = line.section(QLatin1Char(' '), 1);
            inCard = std::any_of(graphicsClasses.cbegin(), graphicsClasses.cend(),
                                 [&](const QString& graphicsClass) { return description.startsWith(graphicsClass); });
            if (inCard)
                cards << QStringLiteral("  ") + line.trimmed();
        } else if (inCard && line.trimmed().startsWith(QLatin1String("Kernel driver in use:"))) {
            // Indented deeper than the card, so the driver reads as part of the card above it.
            cards << QStringLiteral("    ") + line.trimmed();
        }
    }
    return cards;
}

void PrintInstanceInfo::executeTask()
{
    const QString lspci = QStandardPaths::findExecutable(QStringLiteral("lspci"));
    if (lspci.isEmpty()) {
        finish({});
        return;
    }
    m_lspci = new QProcess(this);
    // Keeps warnings on standard error out of the text that graphicsCards() parses.
    m_lspci->setProcessChannelMode(QProcess::SeparateChannels);
    m_lspci->setStandardInputFile(QProcess::nullDevice());
    connect(m_lspci, &QProcess::finished, this, [this] { onGraphicsQueryDone(false); });
    connect(m_lspci, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A process that never started does not emit finished(), so this is its one way to report.
        // After a crash finished() does follow, so the other errors are left to it.
        if (error == QProcess::FailedToStart)
            onGraphicsQueryDone(false);
    });
    // Started before the process, so that a start that fails at once finds the timer running and
    // stops it; the other way round the timer would be left ticking.
    m_timeout.start(m_timeoutMs);
    m_lspci->start(lspci, {QStringLiteral("-k")});
}

void PrintInstanceInfo::onGraphicsQueryDone(bool timedOut)
{
    // The time-out and the end of the process can both arrive; the second finds m_lspci null and
    // returns.
    if (!isRunning() || !m_lspci)
        return;
    m_timeout.stop();
    QProcess* process = m_lspci;
    m_lspci = nullptr;
    // Must come before kill() and waitForFinished(), which could otherwise call this method again
    // from inside.
    process->disconnect(this);
    QStringList cards;
    if (timedOut) {
        process->kill();
        process->waitForFinished(1000);
    } else if (process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0) {
        // Reached only after a normal exit with code 0; in the other cases the list stays empty
        // and finish() leaves out the heading too.
        cards = graphicsCards(QString::fromLocal8Bit(process->readAllStandardOutput()));
    }
    // Deferred, since this method may be running inside one of the process's own signals.
    process->deleteLater();
    finish(cards);
}

void PrintInstanceInfo::finish(const QStringList& cards)
{
    QStringList lines;
    lines << QStringLiteral("%1 version: %2 (%3)")
                 .arg(BuildConfig.displayName, BuildConfig.printableVersionString(), BuildConfig.buildPlatform);
    lines << QString();
    lines << QStringLiteral("System: ") + QSysInfo::kernelType();
    lines << QStringLiteral("Kernel: ") + QSysInfo::kernelVersion();
    lines << QStringLiteral("Distribution: ") + QSysInfo::prettyProductName();
    const QString cpu = processorName();
    // Two arg() calls: the first fills %1 and %2 with texts, the second puts the thread count into
    // the remaining %3.
    lines << QStringLiteral("Processor: %1 (%2, %3 threads)")
                 .arg(cpu.isEmpty() ? QStringLiteral("unknown") : cpu, QSysInfo::currentCpuArchitecture())
                 .arg(QThread::idealThreadCount());
    lines << QStringLiteral("Memory: %1 MiB").arg(HardwareInfo::totalRamMiB());
    if (!cards.isEmpty()) {
        lines << QStringLiteral("Graphics cards:");
        lines << cards;
    }
    lines << QString();

    if (BaseInstance* inst = instance())
        lines << inst->verboseDescription(m_session, m_target);
    Q_EMIT logLines(lines, MessageLevel::Launcher);
    emitSucceeded();
}

bool PrintInstanceInfo::abort()
{
    if (!isRunning())
        return false;
    m_timeout.stop();
    if (m_lspci) {
        // Same order as in the destructor: no signal may reach this step while the process is
        // being stopped, or it could finish before emitAborted().
        m_lspci->disconnect(this);
        m_lspci->kill();
        m_lspci->waitForFinished(1000);
        m_lspci->deleteLater();
        m_lspci = nullptr;
    }
    emitAborted();
    return true;
}
