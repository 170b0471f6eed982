#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// What the game step tells the Java-side launcher ("Brevant.jar", "BrevantLegacy.jar") on its
// standard input: one "key value" line per item, then the single line "launch" (or "abort").
// The grammar is written down beside the jars' sources (jars/Brevant/README.md).
struct LaunchScript {
    QString mainClass;
    QStringList gameArguments;  // one "param" line each, in order
    QString windowTitle;
    bool maximized = false;
    int windowWidth = 0;  // 0: the game's own size
    int windowHeight = 0;
    QString launcherBrand;
    QString launcherVersion;
    QString windowClass;
    QString applicationId;
    QString iconPath;
    QStringList traits;  // of the launch profile; the join target needs them
    QString serverAddress;
    int serverPort = 0;  // 0: none given
    QString worldName;
    bool onlineFixes = false;
    // Legacy (applet) games only.
    QString userName;
    QString sessionId;
    QString appletClass;

    static constexpr const char* kLaunch = "launch";
    static constexpr const char* kAbort = "abort";

    // The script without its last line, UTF-8. None when a value holds a line break, which would
    // make a line of its own; error then says which item.
    std::optional<QByteArray> render(QString* error = nullptr) const;
};
