#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

struct MinecraftSkin {
    QString id;
    QString url;      // empty when the account has no skin of its own
    QString variant;  // "CLASSIC" or "SLIM", in any letter case
    QByteArray data;  // PNG, possibly empty
};

struct MinecraftCape {
    QString id;
    QString url;
    QString alias;    // the name shown for it
    QByteArray data;  // PNG, empty when not stored
};

// An account's game profile. The sign-in flows fill it from the game services; for offline and
// custom-server accounts the skin manager writes the skin itself.
struct MinecraftProfile {
    QString id;  // without dashes as the services give it; empty when the account has no profile
    QString name;
    MinecraftSkin skin;
    QString currentCape;  // empty when no cape is worn
    QMap<QString, MinecraftCape> capes;
};
