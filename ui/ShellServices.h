#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <memory>

#include "LaunchMode.h"
#include "MinecraftAccount.h"
#include "MinecraftTarget.h"
#include "themes/LogColors.h"

class BaseInstance;
class InstanceList;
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
};

// The installed services, or null.
ShellServices* shellServices();
void setShellServices(ShellServices* services);

}  // namespace Tarvel
