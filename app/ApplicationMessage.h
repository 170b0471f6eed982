#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// One command handed from a later copy of the program to the running one over the
// single-instance channel: "activate", "import" (url) or "launch" (id, server, world,
// profile, offline_enabled, offline_name).
struct ApplicationMessage {
    QString command;
    QHash<QString, QString> args;

    // Compact JSON: {"command": ..., "args": {key: value, ...}}.
    QByteArray serialize() const;

    // Reads a received message. A missing or non-string command reads as empty, and so does
    // an argument whose value is not a string. Throws Json::JsonException when the bytes are
    // not a JSON document with an object at its top.
    static ApplicationMessage parse(const QByteArray& input);
};
