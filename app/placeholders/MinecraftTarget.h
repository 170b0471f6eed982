#pragma once

#include <QString>
#include <memory>

// Stand-in for the game layer's join target (a server to join or a world to open), with the
// parsing the command line needs. The real record replaces this file.
struct MinecraftTarget {
    QString address;
    quint16 port = 25565;
    QString world;

    static std::shared_ptr<MinecraftTarget> parse(const QString& text, bool isWorld)
    {
        auto target = std::make_shared<MinecraftTarget>();
        if (isWorld) {
            target->world = text;
            return target;
        }
        QString host = text;
        QString portText;
        if (host.startsWith('[')) {
            const qsizetype close = host.indexOf(']');
            if (close > 0) {
                if (host.mid(close + 1).startsWith(':'))
                    portText = host.mid(close + 2);
                host = host.mid(1, close - 1);
            }
        } else if (host.count(':') == 1) {
            portText = host.section(':', 1);
            host = host.section(':', 0, 0);
        }
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        if (ok && port > 0 && port <= 65535)
            target->port = static_cast<quint16>(port);
        target->address = host;
        return target;
    }
};

using MinecraftTargetPtr = std::shared_ptr<MinecraftTarget>;
