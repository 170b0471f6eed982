#pragma once

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <memory>

#include "HttpMetaCache.h"
#include "Task.h"
#include "TestHttpServer.h"
#include "TestServices.h"

// The services of the network tests, which set the HTTP cache, user agent, CurseForge key and
// capabilities they need.
class NetTestServices : public TestServices {
public:
    // Lets TLS requests to the test server succeed by trusting the test authority, as a system would
    // trust a real one. Nothing is ignored.
    static void trustTestAuthority()
    {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.addCaCertificate(TestHttpServer::testCertificateAuthority());
        QSslConfiguration::setDefaultConfiguration(config);
    }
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
