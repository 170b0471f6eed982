#pragma once

#include <QDir>
#include <QSignalSpy>
#include <QString>
#include <memory>

#include "profile/ComponentUpdateTask.h"
#include "profile/PackProfile.h"
#include "profile/PackProfileHost.h"

// An instance for the component profile tests: a folder, a name, a running flag, a 64-bit x86 Linux
// runtime, and its own component list, made with it and destroyed before it.
class TestPackProfileHost : public PackProfileHost {
public:
    explicit TestPackProfileHost(const QString& root, const QString& name = QStringLiteral("Test Instance"))
        : m_root(QDir(root).absolutePath()), m_name(name)
    {
        m_context.javaArchitecture = QStringLiteral("64");
        m_context.javaRealArchitecture = QStringLiteral("amd64");
        m_profile = std::make_unique<PackProfile>(this);
    }
    ~TestPackProfileHost() override { m_profile.reset(); }

    QString name() const override { return m_name; }
    QString instanceRoot() const override { return m_root; }
    QString gameRoot() const override { return QDir(m_root).filePath(QStringLiteral("minecraft")); }
    QString libDir() const override { return QDir(gameRoot()).filePath(QStringLiteral("lib")); }
    QString jarModsDir() const override { return QDir(m_root).filePath(QStringLiteral("jarmods")); }
    QString getLocalLibraryPath() const override { return QDir(m_root).filePath(QStringLiteral("libraries")); }
    bool isRunning() const override { return m_running; }
    const RuntimeContext& runtimeContext() const override { return m_context; }
    PackProfile* packProfile() const override { return m_profile.get(); }

    // Reads the list and waits for the resolution that this starts; the result is the reading's.
    PackProfile::Result reload(Net::Mode mode)
    {
        const PackProfile::Result result = m_profile->reload(mode);
        if (const auto task = m_profile->currentUpdateTask(); task && !task->isFinished()) {
            QSignalSpy finished(task.get(), &Task::finished);
            finished.wait(20000);
        }
        return result;
    }

    void setRunning(bool running) { m_running = running; }
    RuntimeContext& context() { return m_context; }
    // Drops the list and makes a new one, as a new run of the program would.
    void recreateProfile()
    {
        m_profile.reset();
        m_profile = std::make_unique<PackProfile>(this);
    }

protected:
    QString m_root;
    QString m_name;
    bool m_running = false;
    RuntimeContext m_context;
    std::unique_ptr<PackProfile> m_profile;
};
