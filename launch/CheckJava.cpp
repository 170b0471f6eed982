/*
 * Resolves the configured Java and compares its signature with the stored one. On a match the
 * stored details are logged and the step succeeds without a probe. Otherwise a JavaChecker runs,
 * and onCheckFinished stores its answer together with the new signature for the next launch.
 */
#include "CheckJava.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>

#include "BaseInstance.h"
#include "FileSystem.h"

// Hashes the modification time in milliseconds, then the absolute path. Replacing the file in
// place changes the first and choosing another Java changes the second, so both lead to a new
// probe.
QString CheckJava::signatureOf(const QString& javaPath)
{
    const QFileInfo file(javaPath);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray::number(file.lastModified().toMSecsSinceEpoch()));
    hash.addData(file.absoluteFilePath().toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

void CheckJava::executeTask()
{
    BaseInstance* inst = instance();
    if (!inst) {
        emitFailed(tr("The instance of this launch is gone."));
        return;
    }
    const SettingsObjectPtr settings = inst->settings();
    const QString configured = settings->get(QStringLiteral("JavaPath")).toString();
    m_javaPath = configured.isEmpty() ? QString() : FS::ResolveExecutable(configured);
    if (m_javaPath.isEmpty()) {
        // An unset path and a path that resolves to nothing get different messages, as the user
        // has to act differently on them.
        const QString reason = configured.isEmpty()
                                   ? tr("No Java is set for this instance. Choose one in the Java settings.")
                                   : tr("The Java executable \"%1\" could not be found. Check the Java settings.").arg(configured);
        Q_EMIT logLine(reason, MessageLevel::Error);
        emitFailed(reason);
        return;
    }
    Q_EMIT logLine(QStringLiteral("Java path is:\n  %1\n").arg(m_javaPath), MessageLevel::Launcher);

    // Taken before the probe and kept for onCheckFinished. If the file is replaced while the probe
    // runs, the stored signature still describes the old file, and the next launch probes again.
    m_signature = signatureOf(m_javaPath);
    const QString storedVersion = settings->get(QStringLiteral("JavaVersion")).toString();
    // A matching signature alone is not enough: without a stored version there would be nothing to
    // report, so the probe runs.
    if (m_signature == settings->get(QStringLiteral("JavaSignature")).toString() && !storedVersion.isEmpty()) {
        printJavaInfo(storedVersion, settings->get(QStringLiteral("JavaArchitecture")).toString(),
                      settings->get(QStringLiteral("JavaRealArchitecture")).toString(),
                      settings->get(QStringLiteral("JavaVendor")).toString());
        emitSucceeded();
        return;
    }

    Q_EMIT logLine(tr("Checking Java version..."), MessageLevel::Launcher);
    m_checker = makeShared<JavaChecker>(m_javaPath, QString(), 0, 0, 0, 0);
    connect(m_checker.get(), &JavaChecker::checkFinished, this, &CheckJava::onCheckFinished);
    // The step may have ended already when the checker fails, and a task must not report a second
    // ending.
    connect(m_checker.get(), &Task::failed, this, [this](const QString& reason) {
        if (isRunning())
            emitFailed(reason);
    });
    m_checker->start();
}

void CheckJava::onCheckFinished(const JavaChecker::Result& result)
{
    if (!isRunning())
        return;
    if (result.validity != JavaChecker::Result::Validity::Valid) {
        Q_EMIT logLine(tr("Could not start java:"), MessageLevel::Error);
        if (!result.stderrLog.isEmpty())
            Q_EMIT logLines(result.stderrLog.split(QLatin1Char('\n'), Qt::SkipEmptyParts), MessageLevel::StdErr);
        emitFailed(tr("Could not start java: the probe of %1 gave no usable answer.").arg(m_javaPath));
        return;
    }

    BaseInstance* inst = instance();
    const SettingsObjectPtr settings = inst->settings();
    // Stored only after a valid answer, so a failed probe leaves the earlier values and signature
    // in place. The runtime context is updated afterwards, once the new values are in the
    // settings.
    settings->set(QStringLiteral("JavaVersion"), result.version.toString());
    settings->set(QStringLiteral("JavaArchitecture"), result.architecture);
    settings->set(QStringLiteral("JavaRealArchitecture"), result.realArchitecture);
    settings->set(QStringLiteral("JavaVendor"), result.vendor);
    settings->set(QStringLiteral("JavaSignature"), m_signature);
    inst->updateRuntimeContext();
    printJavaInfo(result.version.toString(), result.architecture, result.realArchitecture, result.vendor);
    emitSucceeded();
}

void CheckJava::printJavaInfo(const QString& version, const QString& architecture, const QString& realArchitecture, const QString& vendor)
{
    Q_EMIT logLine(
        tr("Java is version %1, using %2-bit architecture (%3), from %4.\n").arg(version, architecture, realArchitecture, vendor),
        MessageLevel::Launcher);
}
