#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// What the command line asked this start to do. Filled once while parsing, then only read:
// by the hand-over to a running copy or by the start action.
struct StartupOptions {
    QString launchId;
    QString server;
    QString world;
    QString profile;
    bool offline = false;
    QString offlineName;
    bool alive = false;
    QList<QUrl> importUrls;
    QString showInstanceId;
    bool showWindow = false;
};
