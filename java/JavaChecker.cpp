#include "JavaChecker.h"

#include <QDebug>
#include <QMap>

#include "Commandline.h"
#include "JavaUtils.h"

namespace {

// A runtime that prints without end must not fill the launcher's memory; the properties come first.
constexpr qsizetype kMaxOutput = 1 << 20;

void appendBounded(QByteArray& buffer, const QByteArray& data)
{
    if (buffer.size() < kMaxOutput)
        buffer.append(data.left(kMaxOutput - buffer.size()));
}

QString decode(const QByteArray& bytes)
{
    QString text = QString::fromLocal8Bit(bytes);
    text.remove(QLatin1Char('\r'));
    return text;
}

QStringList environmentNames(const QProcessEnvironment& env)
{
    QStringList names = env.keys();
    names.sort();
    return names;
}

bool is64BitArchitecture(const QString& arch)
{
    static const QStringList known = {
        QStringLiteral("x86_64"),  QStringLiteral("amd64"),   QStringLiteral("aarch64"), QStringLiteral("arm64"),
        QStringLiteral("riscv64"), QStringLiteral("ppc64le"), QStringLiteral("ppc64"),
    };
    return known.contains(arch);
}

}  // namespace

JavaChecker::JavaChecker(QString path, QString extraArgs, int minMemory, int maxMemory, int permGen, int id)
    : m_path(std::move(path)),
      m_extraArgs(std::move(extraArgs)),
      m_minMemory(minMemory),
      m_maxMemory(maxMemory),
      m_permGen(permGen),
      m_id(id)
{
    qRegisterMetaType<JavaChecker::Result>();
    m_killTimer.setSingleShot(true);
    connect(&m_killTimer, &QTimer::timeout, this, &JavaChecker::timeout);
}

JavaChecker::~JavaChecker()
{
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
    }
}

QStringList JavaChecker::arguments(const QString& checkerJar) const
{
    QStringList args;
    if (!m_extraArgs.isEmpty())
        args.append(Commandline::splitArgs(m_extraArgs));
    if (m_minMemory != 0)
        args.append(QStringLiteral("-Xms%1m").arg(m_minMemory));
    if (m_maxMemory != 0)
        args.append(QStringLiteral("-Xmx%1m").arg(m_maxMemory));
    if (m_permGen != 0 && m_permGen != 64)
        args.append(QStringLiteral("-XX:PermSize=%1m").arg(m_permGen));
    args.append(QStringLiteral("-jar"));
    args.append(checkerJar);
    return args;
}

void JavaChecker::executeTask()
{
    const QString checkerJar = JavaUtils::getJavaCheckPath();
    if (checkerJar.isEmpty()) {
        qDebug() << "Java checker library could not be found. Please check your installation.";
        emitFailed(tr("Java checker library could not be found. Please check your installation."));
        return;
    }

    m_process.reset(new QProcess());
    const QStringList args = arguments(checkerJar);
    m_process->setProgram(m_path);
    m_process->setArguments(args);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setProcessEnvironment(CleanEnviroment());
    qDebug() << "Running java checker:" << m_path + QLatin1Char(' ') + args.join(QLatin1Char(' '));

    connect(m_process.get(), &QProcess::finished, this, &JavaChecker::finished);
    connect(m_process.get(), &QProcess::errorOccurred, this, &JavaChecker::error);
    connect(m_process.get(), &QProcess::readyReadStandardOutput, this, &JavaChecker::stdoutReady);
    connect(m_process.get(), &QProcess::readyReadStandardError, this, &JavaChecker::stderrReady);
    m_killTimer.start(m_timeout);
    m_process->start(QIODevice::ReadWrite);
}

void JavaChecker::stdoutReady()
{
    if (m_process)
        appendBounded(m_stdout, m_process->readAllStandardOutput());
}

void JavaChecker::stderrReady()
{
    if (m_process)
        appendBounded(m_stderr, m_process->readAllStandardError());
}

void JavaChecker::report(const Result& result)
{
    Q_EMIT checkFinished(result);
    emitSucceeded();
}

void JavaChecker::finished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_process || !isRunning())
        return;
    m_killTimer.stop();
    // Output still buffered in the process belongs to the result.
    appendBounded(m_stdout, m_process->readAllStandardOutput());
    appendBounded(m_stderr, m_process->readAllStandardError());
    m_process.reset();

    Result result;
    result.path = m_path;
    result.id = m_id;
    result.stdoutLog = decode(m_stdout);
    result.stderrLog = decode(m_stderr);

    qDebug().noquote() << "STDOUT" << result.stdoutLog;
    if (!result.stderrLog.isEmpty())
        qWarning().noquote() << "STDERR" << result.stderrLog;
    qDebug() << "Java checker finished with status" << status << "exit code" << exitCode;

    if (status == QProcess::CrashExit || exitCode == 1) {
        result.validity = Result::Validity::Errored;
        report(result);
        return;
    }

    QMap<QString, QString> properties;
    const QStringList lines = result.stdoutLog.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        // Noise some distributions' wrappers print.
        if (line.contains(QLatin1String("/bedrock/strata")))
            continue;
        const QStringList parts = line.split(QLatin1Char('='), Qt::SkipEmptyParts);
        if (parts.size() == 2)
            properties.insert(parts[0], parts[1]);
    }

    const QString arch = QStringLiteral("os.arch");
    const QString version = QStringLiteral("java.version");
    const QString vendor = QStringLiteral("java.vendor");
    if (!properties.contains(arch) || !properties.contains(version) || !properties.contains(vendor)) {
        result.validity = Result::Validity::InvalidOutput;
        report(result);
        return;
    }

    result.validity = Result::Validity::Valid;
    result.realArchitecture = properties.value(arch);
    result.is64Bit = is64BitArchitecture(result.realArchitecture);
    result.architecture = result.is64Bit ? QStringLiteral("64") : QStringLiteral("32");
    result.version = properties.value(version);
    result.vendor = properties.value(vendor);
    qDebug() << "Java checker succeeded.";
    report(result);
}

void JavaChecker::error(QProcess::ProcessError error)
{
    if (!m_process || !isRunning())
        return;
    if (error != QProcess::FailedToStart) {
        // A crash (the time-out's kill included) is followed by the process's end, which reports
        // the result with the output collected so far; other errors leave the process running
        // until it ends or the timer kills it.
        qDebug() << "Java checker process error:" << error;
        return;
    }

    const QString reason = m_process->errorString();
    qDebug() << "Java checker has failed to start:" << reason;
    qDebug() << "Process environment:" << environmentNames(m_process->processEnvironment());
    qDebug() << "Native environment:" << environmentNames(QProcessEnvironment::systemEnvironment());
    m_killTimer.stop();
    m_process.reset();

    Result result;
    result.path = m_path;
    result.id = m_id;
    result.stderrLog = reason;
    result.validity = Result::Validity::Errored;
    report(result);
}

void JavaChecker::timeout()
{
    if (m_process) {
        qDebug() << "Java checker has been killed by timeout.";
        m_process->kill();
    }
}
