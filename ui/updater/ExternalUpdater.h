#pragma once

#include <QObject>

// The launcher's side of an updater that lives outside it: checks on demand and on a timer, with
// the user's choices for automatic checks, their interval and pre-releases.
class ExternalUpdater : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // A check the user asked for.
    virtual void checkForUpdates() = 0;
    virtual bool getAutomaticallyChecksForUpdates() = 0;
    // Seconds between automatic checks.
    virtual double getUpdateCheckInterval() = 0;
    virtual bool getBetaAllowed() = 0;
    virtual void setAutomaticallyChecksForUpdates(bool check) = 0;
    virtual void setUpdateCheckInterval(double seconds) = 0;
    virtual void setBetaAllowed(bool allowed) = 0;

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);
};
