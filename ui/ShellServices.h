#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "LaunchMode.h"
#include "MinecraftAccount.h"
#include "MinecraftTarget.h"
#include "themes/LogColors.h"

class BaseInstance;
class BasePageProvider;
class ExternalUpdater;
class IconList;
class InstanceList;
class LaunchController;
class LogModel;
class ThemeManager;
class QWidget;

namespace Tarvel {

// The application's signals that the screens follow.
class ShellEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void globalSettingsAboutToOpen();
    void globalSettingsApplied();
    // The background cat chosen on the appearance page, by its row there.
    void currentCatChanged(int index);
    // A launch was started; the controller lives until the launch ends.
    void instanceLaunchStarted(LaunchController* controller);
    // Whether launcher updates may be installed now (false while a game runs).
    void updateAllowedChanged(bool allowed);
    // A link of the launcher's own scheme that is a sign-in reply, by its query items.
    void oauthReplyRecieved(const QVariantMap& reply);
};

// What the user interface needs of the application object, which implements this and installs
// itself at start-up; tests install their own. The interface never includes app/.
class ShellServices {
public:
    virtual ~ShellServices() = default;

    virtual bool launch(std::shared_ptr<BaseInstance> instance,
                        LaunchMode mode = LaunchMode::Normal,
                        MinecraftTargetPtr targetToJoin = nullptr,
                        MinecraftAccountPtr accountToUse = nullptr,
                        const QString& offlineName = QString()) = 0;
    virtual bool kill(std::shared_ptr<BaseInstance> instance) = 0;
    virtual void ShowGlobalSettings(QWidget* parent, const QString& open_page = QString()) = 0;
    // The instance started once the main window is up after the first-run wizard.
    virtual void setInstanceToPlayAfterSetup(const QString& instanceId) = 0;
    virtual ShellEvents* shellEvents() = 0;
    virtual InstanceList* instanceList() const = 0;
    // The instance icon of a key; "default" and unknown keys give the fallback icon.
    virtual QIcon instanceIcon(const QString& iconKey) const = 0;
    // The applied theme's log colours.
    virtual LogColors logColors() const { return {}; }
    // The launcher's own live log and the file it is written to (spared by log clean-ups).
    virtual LogModel* launcherLogModel() const { return nullptr; }
    virtual QString launcherLogFile() const { return {}; }
    // The registry of widget and icon themes and cat packs; null where there is none.
    virtual ThemeManager* themeManager() const { return nullptr; }
    // Opens or raises the instance's window on a page (empty: its default page).
    virtual void showInstanceWindow(std::shared_ptr<BaseInstance> instance, const QString& page = QString())
    {
        Q_UNUSED(instance)
        Q_UNUSED(page)
    }
    // The instance icons; null where there are none.
    virtual IconList* iconList() const { return nullptr; }
    // Shows the launcher's log window, making it on first use.
    virtual void showLogWindow() {}
    // Whether the external updater program is there.
    virtual bool updaterEnabled() const { return false; }
    // The pages of the global settings screen; null where there are none.
    virtual BasePageProvider* globalSettingsPageProvider() const { return nullptr; }
    // The front-end of the external updater program; null when the launcher has none.
    virtual ExternalUpdater* updater() const { return nullptr; }
    // Whether a top-level window of that process is on the screen; none when this cannot be told.
    virtual std::optional<bool> isGameWindowShown(qint64 pid)
    {
        Q_UNUSED(pid)
        return std::nullopt;
    }
};

// The installed services, or null.
ShellServices* shellServices();
void setShellServices(ShellServices* services);

}  // namespace Tarvel
