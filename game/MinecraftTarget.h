#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

// Where a launch goes once the game has started: a server to join or a world to open.
// Made from user input by parse(); the launch shares one record between its steps, so the
// server lookup can write the resolved address into it for the steps after it.
struct MinecraftTarget {
    // Host name or IP address; an IPv6 address without brackets. Empty for a world target.
    QString address;
    quint16 port = 25565;
    // The world to open; a target with a world is a world target.
    QString world;

    bool isWorld() const { return !world.isEmpty(); }

    // A server address as typed ("host", "host:port", "[v6]:port") or, with useWorld, a world
    // name taken unchanged.
    static MinecraftTarget parse(const QString& fullAddress, bool useWorld);
};

using MinecraftTargetPtr = std::shared_ptr<MinecraftTarget>;
