#pragma once

#include <QList>

#include "GameTestServices.h"
#include "ShellServices.h"

// The game test services plus what the user interface asks of the application: the window
// settings and a shell that records launches and kills instead of running them.
class ShellTestServices : public GameTestServices, public Tarvel::ShellServices {
public:
    explicit ShellTestServices(const QString& dataFolder) : GameTestServices(dataFolder)
    {
        for (const char* key : {"PagedGeometry", "ConsoleWindowGeometry", "ConsoleWindowState"})
            settings()->registerSetting(QString::fromLatin1(key), QString());
        // A main window checks for launcher and mod updates a few seconds after it opens; tests
        // ask for those checks themselves, against their own servers.
        set(QStringLiteral("UpdateCheckOnStartup"), false);
        set(QStringLiteral("ModUpdateCheckMode"), QStringLiteral("off"));
        Tarvel::setShellServices(this);
    }
    ~ShellTestServices() override
    {
        if (Tarvel::shellServices() == this)
            Tarvel::setShellServices(nullptr);
    }

    bool launch(std::shared_ptr<BaseInstance> instance, LaunchMode mode, MinecraftTargetPtr, MinecraftAccountPtr, const QString&) override
    {
        launched.append(instance.get());
        launchModes.append(mode);
        return true;
    }
    bool kill(std::shared_ptr<BaseInstance> instance) override
    {
        killed.append(instance.get());
        return true;
    }
    void ShowGlobalSettings(QWidget*, const QString& page) override { settingsShown.append(page); }
    void showInstanceWindow(std::shared_ptr<BaseInstance> instance, const QString& page) override
    {
        instanceWindowsShown.append({instance.get(), page});
    }
    void setInstanceToPlayAfterSetup(const QString& instanceId) override { playAfterSetup = instanceId; }
    Tarvel::ShellEvents* shellEvents() override { return &events; }
    InstanceList* instanceList() const override { return instances; }
    QIcon instanceIcon(const QString&) const override { return QIcon(); }
    ThemeManager* themeManager() const override { return themes; }
    BasePageProvider* globalSettingsPageProvider() const override { return settingsPages; }

    QList<BaseInstance*> launched;
    QList<LaunchMode> launchModes;
    QList<BaseInstance*> killed;
    QStringList settingsShown;
    QList<QPair<BaseInstance*, QString>> instanceWindowsShown;
    QString playAfterSetup;
    Tarvel::ShellEvents events;
    InstanceList* instances = nullptr;
    ThemeManager* themes = nullptr;
    BasePageProvider* settingsPages = nullptr;
};
