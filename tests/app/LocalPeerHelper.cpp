// A second process for the single-instance channel tests.
//   own <id>            claim the id, print "ready", print each message received; "quit" on stdin ends it
//   send <id> <msg>...  hand each message to the owner; exit 0 when the last one was acknowledged
//   fake <id> <reply>   hold the lock and answer every message with <reply> ("-" for no answer)
#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>
#include <cstdio>

#include "LocalPeer.h"
#include "LockedFile.h"

namespace {

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void quitOnStdin(QCoreApplication& app)
{
    auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app, notifier] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof(buffer)) <= 0 || buffer[0] == 'q') {
            notifier->setEnabled(false);
            app.quit();
        }
    });
}

int own(QCoreApplication& app, const QString& id)
{
    LocalPeer peer(&app, id);
    if (peer.isClient()) {
        say("taken");
        return 2;
    }
    QObject::connect(&peer, &LocalPeer::messageReceived, [](const QByteArray& message) { say("message " + message); });
    quitOnStdin(app);
    say("ready");
    return app.exec();
}

int send(QCoreApplication& app, const QString& id, const QStringList& messages)
{
    LocalPeer peer(&app, id);
    if (!peer.isClient()) {
        say("owner");
        return 3;
    }
    bool acknowledged = false;
    for (const QString& message : messages) {
        acknowledged = peer.sendMessage(message.toUtf8(), 2000);
        say(acknowledged ? "acknowledged" : "refused");
    }
    return acknowledged ? 0 : 1;
}

int fake(QCoreApplication& app, const QString& id, const QByteArray& reply)
{
    LockedFile lock(LocalPeer::lockFilePath(id));
    if (!lock.open(QIODevice::ReadWrite) || !lock.lock(LockedFile::WriteLock, false)) {
        say("taken");
        return 2;
    }
    QLocalServer::removeServer(id);
    QLocalServer server;
    if (!server.listen(id)) {
        say("listen failed");
        return 4;
    }
    QObject::connect(&server, &QLocalServer::newConnection, [&server, reply] {
        QLocalSocket* socket = server.nextPendingConnection();
        socket->waitForReadyRead(2000);
        socket->readAll();
        if (reply != "-") {
            socket->write(reply);
            socket->waitForBytesWritten(2000);
        }
        socket->disconnectFromServer();
        socket->deleteLater();
    });
    quitOnStdin(app);
    say("ready");
    return app.exec();
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == u"own")
        return own(app, args[2]);
    if (args.size() >= 4 && args[1] == u"send")
        return send(app, args[2], args.mid(3));
    if (args.size() >= 4 && args[1] == u"fake")
        return fake(app, args[2], args[3].toUtf8());
    QTextStream(stderr) << "usage: own <id> | send <id> <message>... | fake <id> <reply>\n";
    return 64;
}
