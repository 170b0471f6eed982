#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

#include "ExternalUpdater.h"

class QWidget;

// Runs the updater program shipped in the program's "bin" folder: checks on demand and on a
// timer, offers what it finds and starts the install. Everything runs on process signals and
// timers, so the interface never waits for the updater. Owned by the application.
class TarvelExternalUpdater : public ExternalUpdater {
    Q_OBJECT
public:
    // What a check run prints for exit code 100.
    struct UpdateInfo {
        QString versionName;
        QString versionTag;
        QString releaseTime;
        QString releaseNotes;
    };
    static UpdateInfo parseCheckOutput(const QByteArray& output);

    TarvelExternalUpdater(QWidget* parent, const QString& appDir, const QString& dataDir);
    ~TarvelExternalUpdater() override;

    void checkForUpdates() override;
    bool getAutomaticallyChecksForUpdates() override;
    double getUpdateCheckInterval() override;
    bool getBetaAllowed() override;
    void setAutomaticallyChecksForUpdates(bool check) override;
    void setUpdateCheckInterval(double seconds) override;
    void setBetaAllowed(bool allowed) override;

    // triggeredByUser shows the progress and every answer; a silent check shows only failures
    // and offers. A check asked for while one runs is dropped.
    void checkForUpdates(bool triggeredByUser);
    void resetAutoCheckTimer();

    bool isChecking() const;
    // The automatic timer's state, for the settings page and tests.
    bool autoCheckTimerActive() const;
    int autoCheckTimeoutMs() const;

    // How long the updater may take to start and to answer (5 s and 60 s).
    void setTimeLimits(int startMs, int finishMs);
    // What an install does to end the launcher; by default it quits with status 0.
    void setQuitHandler(std::function<void()> quit);

Q_SIGNALS:
    // Emitted when a check has ended, whatever its outcome.
    void checkFinished();

public Q_SLOTS:
    void autoCheckTimerFired();

private:
    struct Private;
    struct Run;
    void finishRun();
    void handleExit(int exitCode, const QByteArray& out, const QByteArray& err);
    void offerUpdate(const UpdateInfo& info);
    void actOnAnswer(const UpdateInfo& info, int answer);
    void showMessage(bool warning, const QString& title, const QString& text, const QString& details = QString());
    QString updaterProgram() const;

    std::unique_ptr<Private> d;
};
