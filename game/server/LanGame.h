#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One game opened to the local network, as its announcement gave it.
struct LanGame {
    QString motd;     // at most 256 characters
    QString address;  // the sender's IP address
    quint16 port = 0;

    bool operator==(const LanGame& other) const = default;
};

Q_DECLARE_METATYPE(LanGame)
