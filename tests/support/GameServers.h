#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <memory>

#include "TestHttpServer.h"
#include "TestMetadataRepo.h"

// A tiny game and the servers it comes from, all on 127.0.0.1: the metadata (an index, the
// "net.minecraft" version list and one version file), the game's main jar and its one library,
// an asset index and one asset object. The game is the Java program in tests/data/launch/game,
// compiled and packed by build(); its main class is "Main", and it needs "Helper" from the library
// and the native library of a second one, which it loads as the game's own natives are loaded.
class GameServers {
public:
    static constexpr const char* kVersion = "1.0-e2e";
    static constexpr const char* kAssetIndex = "e2e";
    // Where the library lies below the data folder's "libraries".
    static constexpr const char* kLibraryPath = "org/tarvel/e2e/helper/1.0/helper-1.0.jar";
    static constexpr const char* kAssetContent = "the one asset of the test game\n";
    // The native library that the game loads, from the natives jar of its second library.
    static constexpr const char* kNativeLibrary = "tarvele2e";

    // Compiles the game into folder: "game.jar" (Main) and "helper.jar" (Helper), and packs the
    // test's native library into "natives.jar". False with the reason when javac or jar are
    // missing or fail.
    static bool build(const QString& folder, QString* error);

    // Serves the jars that build() made in folder. False when no port could be had.
    bool start(const QString& folder);
    // Closes every port; later requests get connection refused.
    void stop();
    bool isRunning() const { return bool(m_http); }

    QString metaUrl() const;
    QString resourceUrl() const;
    // The SHA-1 of the asset object, which names its file below "assets/objects".
    QString assetHash() const;
    // The version file of the game as served.
    QJsonObject versionFile() const { return m_versionFile; }
    // The metadata server while running, for tests that offer more versions than the game's own:
    // add them, then publish() again.
    TestMetadataRepo* metadata() const { return m_meta.get(); }
    // The server itself while running, for tests that change how it answers a file.
    TestHttpServer* http() const { return m_http.get(); }
    // Requests seen so far (none once stopped).
    int requestCount() const { return m_http ? m_http->requests().size() : 0; }

private:
    static bool buildNativesJar(const QString& path, QString* error);

    std::unique_ptr<TestHttpServer> m_http;
    std::unique_ptr<TestMetadataRepo> m_meta;
    QJsonObject m_versionFile;
};
