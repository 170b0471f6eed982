#pragma once

#include <QSignalSpy>

#include "Task.h"
#include "TestHttpServer.h"
#include "TestServices.h"
#include "TestUtil.h"

// The application services the platform tests need: a real network access manager, the settings the
// platform code reads, and both platform APIs pointed at a local test server, Modrinth under the
// host name "localhost" and CurseForge under "127.0.0.1" so that the two hosts differ.
class PlatformTestServices : public TestServices {
public:
    // With a data folder the services also hold a download cache and a metadata index there.
    explicit PlatformTestServices(const QString& dataFolder = {}) : TestServices(dataFolder)
    {
        modrinthBase = QStringLiteral("https://api.modrinth.com/v2");
        flameBase = QStringLiteral("https://api.curseforge.com/v1");
    }

    // Points both APIs at the server; call after it listens.
    void useServer(const TestHttpServer& server)
    {
        modrinthBase = server.url(QStringLiteral("/v2"), QStringLiteral("localhost")).toString();
        flameBase = server.url(QStringLiteral("/v1")).toString();
    }

    int capabilities() const override { return flameKey.isEmpty() ? 0 : SupportsFlame; }
};

// Counts how a task ended; a task must end exactly once.
struct TaskEnds {
    explicit TaskEnds(Task* task)
        : succeeded(task, &Task::succeeded), failed(task, &Task::failed), aborted(task, &Task::aborted), finished(task, &Task::finished)
    {
    }

    bool wait(int timeoutMs = 10000) { return finished.count() > 0 || finished.wait(timeoutMs); }
    int ends() const { return int(succeeded.count() + failed.count() + aborted.count()); }
    QString reason() const { return failed.isEmpty() ? QString() : failed.first().first().toString(); }

    QSignalSpy succeeded;
    QSignalSpy failed;
    QSignalSpy aborted;
    QSignalSpy finished;
};

inline QByteArray readFixture(const QString& name)
{
    return TestUtil::readData(QStringLiteral("platforms/") + name);
}

inline TestHttpServer::Response jsonAnswer(const QByteArray& body)
{
    return TestHttpServer::Response::ok(body, "application/json");
}
