#pragma once

// Header only: usable by the tests that link the game layer.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include "ProfileTestServices.h"

// The application services as the game instance tests need them: those of the component
// profile tests, plus the global keys that game instances follow, with the program's defaults,
// and the start-up findings (capabilities, system libraries, instance icons) the tests choose.
class GameTestServices : public ProfileTestServices {
public:
    explicit GameTestServices(const QString& dataFolder) : ProfileTestServices(dataFolder)
    {
        const QString empty;
        const std::shared_ptr<SettingsObject> s = settings();
        const QList<QPair<const char*, QVariant>> keys{
            {"JavaPath", empty},
            {"JavaSignature", empty},
            {"JavaArchitecture", empty},
            {"JavaRealArchitecture", empty},
            {"JavaVersion", empty},
            {"JavaVendor", empty},
            {"JvmArgs", empty},
            {"JvmArgsGcPreset", QStringLiteral("none")},
            {"IgnoreJavaCompatibility", false},
            {"AutomaticJavaSwitch", false},
            {"LaunchMaximized", false},
            {"MinecraftWinWidth", 854},
            {"MinecraftWinHeight", 480},
            {"MinMemAlloc", 512},
            {"MaxMemAlloc", 4096},
            {"PermGen", 128},
            {"LowMemWarning", true},
            {"AutomaticMemory", false},
            {"OnlineFixes", false},
            {"UseNativeOpenAL", false},
            {"CustomOpenALPath", empty},
            {"UseNativeGLFW", false},
            {"CustomGLFWPath", empty},
            {"EnableFeralGamemode", false},
            {"EnableMangoHud", false},
            {"UseDiscreteGpu", false},
            {"UseZink", false},
            {"CloseAfterLaunch", false},
            {"QuitAfterGameStop", false},
            {"MinimizeOnGameStart", true},
            {"Env", QStringLiteral("{}")},
            {"ShowGameTime", true},
            {"RecordGameTime", true},
            {"ShowGameTimeWithoutDays", false},
            {"ModMetadataDisabled", false},
            {"PreLaunchCommand", empty},
            {"WrapperCommand", empty},
            {"PostExitCommand", empty},
            {"ConsoleMaxLines", 100000},
            {"ConsoleOverflowStop", true},
        };
        for (const auto& [key, value] : keys)
            s->registerSetting(QString::fromLatin1(key), value);
    }

    int capabilities() const override { return m_capabilities; }
    QString detectedGlfwLibrary() const override { return glfwLibrary; }
    QString detectedOpenalLibrary() const override { return openalLibrary; }
    QByteArray instanceIconPng(const QString& iconKey, int size) override
    {
        iconRequests.append(QStringLiteral("%1@%2").arg(iconKey).arg(size));
        return iconPng;
    }

    void setCapabilities(int capabilities) { m_capabilities = capabilities; }

    QString glfwLibrary;
    QString openalLibrary;
    QByteArray iconPng;
    QStringList iconRequests;

private:
    int m_capabilities = 0;
};
