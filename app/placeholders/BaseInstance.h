#pragma once

#include <QAtomicInt>
#include <QString>
#include <memory>

class SettingsObject;

// Placeholder for the instance model's BaseInstance, with only what the application's
// launch bookkeeping asks of an instance. No instance exists until the real class replaces
// this file.
class BaseInstance {
public:
    virtual ~BaseInstance() = default;

    virtual QString id() const = 0;
    virtual QString name() const = 0;
    virtual std::shared_ptr<SettingsObject> settings() = 0;
    virtual bool canEdit() const = 0;
    virtual void saveNow() = 0;

    void setRunning(bool running)
    {
        if (running) {
            m_running.ref();
            return;
        }
        int value = m_running.loadRelaxed();
        while (value > 0 && !m_running.testAndSetOrdered(value, value - 1))
            value = m_running.loadRelaxed();
    }
    int runningCount() const { return m_running.loadRelaxed(); }
    bool isRunning() const { return runningCount() > 0; }
    bool isBroken() const { return m_broken; }
    bool canLaunch() const { return !m_broken && runningCount() <= 0; }

protected:
    bool m_broken = false;

private:
    QAtomicInt m_running;
};
