/*
 * Collects a launch's parameters through setters, then reports its end through the finished
 * signal. Both start and abort lead to finish, which emits that signal at most once per object, so
 * a controller serves a single launch. The emission happens inside the call itself, so receivers
 * must be connected before start or abort is called.
 */
#pragma once

#include <QDebug>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "BaseInstance.h"
#include "placeholders/BaseProfilerFactory.h"
#include "MinecraftAccount.h"
#include "placeholders/MinecraftTarget.h"

enum class LaunchMode { Normal = 0, Offline = 1 };

// Placeholder for the launch layer's LaunchController. It holds what a launch is given and
// ends at once as failed, since the launch pipeline does not exist yet. The real controller
// (a Task) replaces this file.
class LaunchController : public QObject {
    Q_OBJECT
public:
    LaunchController() = default;

    void setInstance(std::shared_ptr<BaseInstance> instance) { m_instance = std::move(instance); }
    std::shared_ptr<BaseInstance> instance() const { return m_instance; }
    void setLaunchMode(LaunchMode mode) { m_mode = mode; }
    void setProfiler(BaseProfilerFactoryPtr profiler) { m_profiler = std::move(profiler); }
    void setOfflineName(const QString& name) { m_offlineName = name; }
    void setAccountToUse(MinecraftAccountPtr account) { m_account = std::move(account); }
    void setTargetToJoin(MinecraftTargetPtr target) { m_target = std::move(target); }
    void setParentWidget(QWidget* widget) { m_parentWidget = widget; }

    // Nothing sets m_succeeded, so this stays false after start as well as after abort.
    bool wasSuccessful() const { return m_succeeded; }
    qint64 gameProcessId() const { return -1; }

    bool abort()
    {
        finish();
        return true;
    }

Q_SIGNALS:
    void finished();
    void gameProcessStarted();

public Q_SLOTS:
    void start()
    {
        qWarning() << "Launching instances is not available yet.";
        finish();
    }

private:
    void finish()
    {
        if (m_done)
            return;
        // Set before the signal goes out, so a directly connected slot that calls abort() does not
        // emit it again.
        m_done = true;
        Q_EMIT finished();
    }

    std::shared_ptr<BaseInstance> m_instance;
    LaunchMode m_mode = LaunchMode::Normal;
    BaseProfilerFactoryPtr m_profiler;
    QString m_offlineName;
    MinecraftAccountPtr m_account;
    MinecraftTargetPtr m_target;
    // A QPointer becomes null by itself when the widget is destroyed first.
    QPointer<QWidget> m_parentWidget;
    bool m_succeeded = false;
    bool m_done = false;
};
