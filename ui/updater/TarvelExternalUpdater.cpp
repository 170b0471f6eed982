#include "TarvelExternalUpdater.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <limits>

#include "BuildConfig.h"
#include "StringUtils.h"
#include "UpdateAvailableDialog.h"
#include "widgets/WindowCenterFilter.h"

struct TarvelExternalUpdater::Run {
    bool triggeredByUser = false;
    QProcess* process = nullptr;
    QPointer<QProgressDialog> progress;
    QTimer* limit = nullptr;
};

struct TarvelExternalUpdater::Private {
    QDir appDir;
    QDir dataDir;
    QTimer updateTimer;
    bool allowBeta = false;
    bool autoCheck = true;
    double updateInterval = 86400;
    QDateTime lastCheck;
    std::unique_ptr<QSettings> settings;
    QPointer<QWidget> parent;
    int startLimitMs = 5000;
    int finishLimitMs = 60000;
    std::function<void()> quit;
    std::unique_ptr<Run> run;
};

TarvelExternalUpdater::UpdateInfo TarvelExternalUpdater::parseCheckOutput(const QByteArray& output)
{
    const QString text = QString::fromUtf8(output);
    auto value = [](const QString& line) {
        if (!line.contains(QStringLiteral(": ")))
            return QString();
        return StringUtils::splitFirst(line, QStringLiteral(": ")).second.trimmed();
    };
    UpdateInfo info;
    const auto [first, afterFirst] = StringUtils::splitFirst(text, QLatin1Char('\n'));
    const auto [second, afterSecond] = StringUtils::splitFirst(afterFirst, QLatin1Char('\n'));
    const auto [third, notes] = StringUtils::splitFirst(afterSecond, QLatin1Char('\n'));
    info.versionName = value(first);
    info.versionTag = value(second);
    info.releaseTime = value(third);
    info.releaseNotes = notes;
    return info;
}

TarvelExternalUpdater::TarvelExternalUpdater(QWidget* parent, const QString& appDir, const QString& dataDir)
    : d(std::make_unique<Private>())
{
    d->appDir = QDir(appDir);
    d->dataDir = QDir(dataDir);
    d->parent = parent;
    d->quit = [] {
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    };

    d->settings =
        std::make_unique<QSettings>(d->dataDir.absoluteFilePath(QStringLiteral("dorozozirivodu_update.cfg")), QSettings::IniFormat);
    d->allowBeta = d->settings->value(QStringLiteral("allow_beta"), false).toBool();
    d->autoCheck = d->settings->value(QStringLiteral("auto_check"), true).toBool();
    bool intervalOk = false;
    const int interval = d->settings->value(QStringLiteral("update_interval"), 86400).toInt(&intervalOk);
    d->updateInterval = intervalOk ? interval : 86400;
    const QString lastCheck = d->settings->value(QStringLiteral("last_check")).toString();
    if (!lastCheck.isEmpty())
        d->lastCheck = QDateTime::fromString(lastCheck, Qt::ISODate);

    connect(&d->updateTimer, &QTimer::timeout, this, &TarvelExternalUpdater::autoCheckTimerFired);
    resetAutoCheckTimer();
    if (d->updateInterval == 0)
        checkForUpdates(false);
}

TarvelExternalUpdater::~TarvelExternalUpdater()
{
    if (d->updateTimer.isActive())
        d->updateTimer.stop();
    disconnect(&d->updateTimer, nullptr, this, nullptr);
    if (d->run) {
        d->run->process->disconnect(this);
        delete d->run->progress;
    }
    d->settings->sync();
}

void TarvelExternalUpdater::checkForUpdates()
{
    checkForUpdates(true);
}

bool TarvelExternalUpdater::getAutomaticallyChecksForUpdates()
{
    return d->autoCheck;
}

double TarvelExternalUpdater::getUpdateCheckInterval()
{
    return d->updateInterval;
}

bool TarvelExternalUpdater::getBetaAllowed()
{
    return d->allowBeta;
}

void TarvelExternalUpdater::setAutomaticallyChecksForUpdates(bool check)
{
    d->autoCheck = check;
    d->settings->setValue(QStringLiteral("auto_check"), check);
    d->settings->sync();
    resetAutoCheckTimer();
}

void TarvelExternalUpdater::setUpdateCheckInterval(double seconds)
{
    d->updateInterval = seconds;
    d->settings->setValue(QStringLiteral("update_interval"), seconds);
    d->settings->sync();
    resetAutoCheckTimer();
}

void TarvelExternalUpdater::setBetaAllowed(bool allowed)
{
    d->allowBeta = allowed;
    d->settings->setValue(QStringLiteral("allow_beta"), allowed);
    d->settings->sync();
}

bool TarvelExternalUpdater::isChecking() const
{
    return d->run != nullptr;
}

bool TarvelExternalUpdater::autoCheckTimerActive() const
{
    return d->updateTimer.isActive();
}

int TarvelExternalUpdater::autoCheckTimeoutMs() const
{
    return d->updateTimer.interval();
}

void TarvelExternalUpdater::setTimeLimits(int startMs, int finishMs)
{
    d->startLimitMs = startMs;
    d->finishLimitMs = finishMs;
}

void TarvelExternalUpdater::setQuitHandler(std::function<void()> quit)
{
    d->quit = std::move(quit);
}

void TarvelExternalUpdater::resetAutoCheckTimer()
{
    if (d->autoCheck && d->updateInterval > 0) {
        qint64 timeoutMs = 0;
        if (d->lastCheck.isValid()) {
            const qint64 elapsed = d->lastCheck.secsTo(QDateTime::currentDateTime());
            const qint64 secondsLeft = std::max<qint64>(qint64(d->updateInterval - double(elapsed)), 0);
            timeoutMs = std::min<qint64>(secondsLeft * 1000, std::numeric_limits<int>::max());
        }
        qDebug() << "Auto update timer starting," << timeoutMs / 1000 << "seconds left";
        d->updateTimer.start(int(timeoutMs));
    } else if (d->updateTimer.isActive()) {
        d->updateTimer.stop();
    }
}

void TarvelExternalUpdater::autoCheckTimerFired()
{
    qDebug() << "Auto update Timer fired";
    checkForUpdates(false);
}

QString TarvelExternalUpdater::updaterProgram() const
{
    return d->appDir.absoluteFilePath(QStringLiteral("bin/%1_updater").arg(BuildConfig.binaryName));
}

void TarvelExternalUpdater::checkForUpdates(bool triggeredByUser)
{
    if (d->run) {
        qDebug() << "An update check is already running";
        return;
    }
    // The timer restarts when this check ends; a zero timeout would otherwise fire on every turn.
    d->updateTimer.stop();

    d->run = std::make_unique<Run>();
    Run* run = d->run.get();
    run->triggeredByUser = triggeredByUser;

    // Only a check the user asked for has a progress dialog: a hidden one would still show itself
    // once its own force-show timer ran out, in the middle of a silent check.
    if (triggeredByUser) {
        run->progress = new QProgressDialog(tr("Checking for updates..."), QString(), 0, 0, d->parent);
        run->progress->setObjectName(QStringLiteral("updateCheckProgress"));
        run->progress->setCancelButton(nullptr);
        run->progress->setMinimumDuration(0);
        run->progress->setAutoClose(false);
        run->progress->setAutoReset(false);
        run->progress->adjustSize();
        WindowCenterFilter::placeOverOwner(run->progress);
        run->progress->show();
    }

    QStringList args{QStringLiteral("--check-only"), QStringLiteral("--dir"), d->dataDir.absolutePath(), QStringLiteral("--debug")};
    if (d->allowBeta)
        args << QStringLiteral("--pre-release");

    run->process = new QProcess(this);
    run->limit = new QTimer(run->process);
    run->limit->setSingleShot(true);

    QProcess* process = run->process;
    auto failedToStart = [this, process] {
        qDebug() << "Failed to start updater after 5 seconds."
                 << "reason:" << process->error() << process->errorString();
        const QString reason = process->errorString();
        process->disconnect(this);
        process->kill();
        finishRun();
        showMessage(false, tr("Update Check Failed"), tr("Failed to start after 5 seconds\nReason: %1.").arg(reason));
    };
    connect(run->limit, &QTimer::timeout, this, [this, process, failedToStart] {
        if (process->state() != QProcess::Running) {
            failedToStart();
            return;
        }
        process->kill();
        const QByteArray out = process->readAllStandardOutput();
        qDebug() << "Updater failed to close after 60 seconds."
                 << "reason:" << process->error() << process->errorString();
        const QString reason = process->errorString();
        process->disconnect(this);
        finishRun();
        showMessage(false, tr("Update Check Failed"), tr("Updater failed to close 60 seconds\nReason: %1.").arg(reason),
                    QString::fromUtf8(out));
    });
    connect(process, &QProcess::started, this, [this, run] { run->limit->start(d->finishLimitMs); });
    connect(process, &QProcess::errorOccurred, this, [process, failedToStart](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            failedToStart();
    });
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus) {
        const QByteArray out = process->readAllStandardOutput();
        const QByteArray err = process->readAllStandardError();
        process->disconnect(this);
        handleExit(exitCode, out, err);
    });

    run->limit->start(d->startLimitMs);
    process->start(updaterProgram(), args, QIODevice::ReadWrite);
}

void TarvelExternalUpdater::handleExit(int exitCode, const QByteArray& out, const QByteArray& err)
{
    const bool byUser = d->run->triggeredByUser;
    d->run->limit->stop();
    if (d->run->progress)
        d->run->progress->cancel();

    switch (exitCode) {
        case 1:
            qDebug() << "Updater subprocess error" << QString::fromUtf8(err);
            finishRun();
            showMessage(true, tr("Update Check Error"), tr("There was an error running the update check."), QString::fromUtf8(err));
            return;
        case 100: {
            const UpdateInfo info = parseCheckOutput(out);
            qDebug() << "Update available:" << info.versionName << info.versionTag << info.releaseTime;
            qDebug() << "Update release notes:" << info.releaseNotes;
            d->settings->beginGroup(QStringLiteral("skip"));
            const bool skipped = d->settings->value(info.versionTag, false).toBool();
            d->settings->endGroup();
            if (skipped && !byUser) {
                finishRun();
                return;
            }
            offerUpdate(info);
            return;
        }
        case 0:
            finishRun();
            if (byUser) {
                qDebug() << "No update available";
                showMessage(false, tr("No Update Available"), tr("You are running the latest version."));
            }
            return;
        default:
            qDebug() << "Updater exited with unknown code" << exitCode;
            finishRun();
            showMessage(false, tr("Unknown Update Error"), tr("The updater exited with an unknown condition.\nExit Code: %1").arg(exitCode),
                        tr("StdOut: %1\nStdErr: %2").arg(QString::fromUtf8(out), QString::fromUtf8(err)));
            return;
    }
}

void TarvelExternalUpdater::offerUpdate(const UpdateInfo& info)
{
    auto* dialog = new UpdateAvailableDialog(BuildConfig.printableVersionString(), info.versionName, info.releaseNotes);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this, info](int result) {
        qDebug() << "offer dlg result" << result;
        actOnAnswer(info, result);
    });
    dialog->open();
}

void TarvelExternalUpdater::actOnAnswer(const UpdateInfo& info, int answer)
{
    bool startFailed = false;
    QString failure;
    d->settings->beginGroup(QStringLiteral("skip"));
    if (answer == UpdateAvailableDialog::Skip) {
        d->settings->setValue(info.versionTag, true);
    } else if (answer == UpdateAvailableDialog::Install) {
        QStringList args{QStringLiteral("--dir"), d->dataDir.absolutePath(), QStringLiteral("--install-version"), info.versionTag};
        if (d->allowBeta)
            args << QStringLiteral("--pre-release");
        QProcess installer;
        installer.setProgram(updaterProgram());
        installer.setArguments(args);
        if (!installer.startDetached()) {
            qDebug() << "Failed to start updater:" << installer.error() << installer.errorString();
            startFailed = true;
            failure = installer.errorString();
        }
        d->settings->remove(info.versionTag);
    } else {
        d->settings->remove(info.versionTag);
    }
    d->settings->endGroup();
    d->settings->sync();
    finishRun();

    if (answer != UpdateAvailableDialog::Install)
        return;
    // Quitting with nothing to take over would leave the user without the launcher and without
    // the update, so a failed start is shown and the launcher stays.
    if (startFailed)
        showMessage(true, tr("Update Failed"), tr("The updater could not be started.\nReason: %1.").arg(failure));
    else if (d->quit)
        d->quit();
}

void TarvelExternalUpdater::finishRun()
{
    if (d->run) {
        if (d->run->progress)
            d->run->progress->deleteLater();
        d->run->process->deleteLater();
        d->run.reset();
    }
    d->lastCheck = QDateTime::currentDateTime();
    d->settings->setValue(QStringLiteral("last_check"), d->lastCheck.toString(Qt::ISODate));
    d->settings->sync();
    resetAutoCheckTimer();
    Q_EMIT checkFinished();
}

void TarvelExternalUpdater::showMessage(bool warning, const QString& title, const QString& text, const QString& details)
{
    auto* box = new QMessageBox(warning ? QMessageBox::Warning : QMessageBox::Information, title, text, QMessageBox::Ok, d->parent);
    box->setObjectName(QStringLiteral("updateMessageBox"));
    if (!details.isEmpty())
        box->setDetailedText(details);
    box->setMinimumWidth(460);
    box->adjustSize();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
