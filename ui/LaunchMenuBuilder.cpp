#include "LaunchMenuBuilder.h"

#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QPointer>

#include "InstanceList.h"
#include "MinecraftInstance.h"
#include "ShellServices.h"
#include "StringUtils.h"
#include "profiles/LaunchProfiles.h"
#include "widgets/Toast.h"

namespace LaunchMenuBuilder {

namespace {

const QString kProfilesMenuName = QStringLiteral("tarvelLaunchProfilesMenu");
const QString kProfilerGroupName = QStringLiteral("tarvelProfilerGroup");
const QString kNotifierName = QStringLiteral("tarvelLaunchProfileNotifier");

// Looked up when an entry is chosen: the menu may outlive the instance, and the application
// launches shared instances only.
BaseInstance::Ptr instanceById(const QString& id)
{
    Tarvel::ShellServices* shell = Tarvel::shellServices();
    InstanceList* instances = shell ? shell->instanceList() : nullptr;
    return instances ? instances->getInstanceById(id) : nullptr;
}

void launch(const QString& id, LaunchMode mode)
{
    Tarvel::ShellServices* shell = Tarvel::shellServices();
    if (const BaseInstance::Ptr instance = instanceById(id); shell && instance)
        shell->launch(instance, mode, nullptr, nullptr, QString());
}

// The notices of a launch profile come after activate() returns (a mod profile waits for the
// folder scan), so the notifier lives with the window rather than with the menu. A popup menu is
// a window of its own that has closed by then: the window is the one its menus belong to.
ToastNotifier* notifierFor(QWidget* widget)
{
    while (qobject_cast<QMenu*>(widget) && widget->parentWidget())
        widget = widget->parentWidget();
    // A menu of no window was opened from the one the user works in.
    QWidget* window = widget && !qobject_cast<QMenu*>(widget) ? widget->window() : QApplication::activeWindow();
    if (!window || qobject_cast<QMenu*>(window))
        return nullptr;
    if (auto* existing = window->findChild<WidgetToastNotifier*>(kNotifierName, Qt::FindDirectChildrenOnly))
        return existing;
    auto* notifier = new WidgetToastNotifier(window);
    notifier->setObjectName(kNotifierName);
    return notifier;
}

void fillProfiles(QMenu* submenu, const QString& id)
{
    submenu->clear();
    // A group made for an earlier opening goes with its actions.
    for (QActionGroup* old : submenu->findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    const BaseInstance::Ptr base = instanceById(id);
    auto* instance = dynamic_cast<MinecraftInstance*>(base.get());
    if (!instance)
        return;
    auto* group = new QActionGroup(submenu);
    group->setExclusive(true);
    const QPointer<QMenu> menu(submenu);
    for (const LaunchMenuEntry& entry : instance->launchProfileMenuEntries()) {
        // A profile's name is shown as written; the default entry's text is ours.
        const QString text = entry.kind == LaunchMenuEntry::Kind::LaunchProfile ? StringUtils::plainButtonText(entry.text) : entry.text;
        auto* action = new QAction(text, group);
        action->setCheckable(entry.checkable);
        action->setChecked(entry.checked);
        const QString name = entry.kind == LaunchMenuEntry::Kind::LaunchProfile ? entry.data : QString();
        QObject::connect(action, &QAction::triggered, submenu, [id, name, menu] {
            const BaseInstance::Ptr chosen = instanceById(id);
            if (auto* game = dynamic_cast<MinecraftInstance*>(chosen.get()))
                Tarvel::LaunchProfiles::activate(game, name, notifierFor(menu));
        });
        submenu->addAction(action);
    }
}

}  // namespace

void install(ProfilerSource profilers)
{
    LaunchMenu::setBuilder([profilers = std::move(profilers)](QMenu* menu, MinecraftInstance& instance) {
        fill(menu, instance, profilers ? profilers() : QList<LaunchMenuProfiler>());
    });
}

void uninstall()
{
    LaunchMenu::setBuilder({});
}

void fill(QMenu* menu, MinecraftInstance& instance, const QList<LaunchMenuProfiler>& profilers)
{
    if (!menu)
        return;
    const QString id = instance.id();
    // Left by an earlier filling of the same menu. Deleted later: this may run while one of
    // their actions is being triggered.
    for (QMenu* old : menu->findChildren<QMenu*>(kProfilesMenuName, Qt::FindDirectChildrenOnly))
        old->deleteLater();
    for (QActionGroup* old : menu->findChildren<QActionGroup*>(kProfilerGroupName, Qt::FindDirectChildrenOnly))
        old->deleteLater();

    QActionGroup* profilerGroup = nullptr;
    for (const LaunchMenuEntry& entry : instance.launchMenuEntries(profilers)) {
        using Kind = LaunchMenuEntry::Kind;
        switch (entry.kind) {
            case Kind::Launch:
            case Kind::LaunchOffline:
            case Kind::LaunchDemo: {
                const LaunchMode mode = entry.kind == Kind::Launch          ? LaunchMode::Normal
                                        : entry.kind == Kind::LaunchOffline ? LaunchMode::Offline
                                                                            : LaunchMode::Demo;
                QAction* action = menu->addAction(entry.text);
                action->setShortcut(entry.shortcut);
                action->setEnabled(entry.enabled);
                QObject::connect(action, &QAction::triggered, menu, [id, mode] { launch(id, mode); });
                break;
            }
            case Kind::Separator:
                if (entry.text.isEmpty())
                    menu->addSeparator();
                else
                    menu->addSection(entry.text);
                break;
            case Kind::NoProfiler:
            case Kind::Profiler: {
                if (!profilerGroup) {
                    profilerGroup = new QActionGroup(menu);
                    profilerGroup->setObjectName(kProfilerGroupName);
                    profilerGroup->setExclusive(true);
                }
                auto* action = new QAction(entry.text, profilerGroup);
                action->setCheckable(true);
                action->setChecked(entry.checked);
                action->setEnabled(entry.enabled);
                action->setData(entry.data);
                const QString key = entry.data;
                QObject::connect(action, &QAction::triggered, menu, [id, key] {
                    const BaseInstance::Ptr chosen = instanceById(id);
                    if (auto* game = dynamic_cast<MinecraftInstance*>(chosen.get()))
                        game->setProfiler(key);
                });
                menu->addAction(action);
                break;
            }
            case Kind::LaunchProfiles: {
                auto* submenu = new QMenu(entry.text, menu);
                submenu->setObjectName(entry.objectName);
                QObject::connect(submenu, &QMenu::aboutToShow, submenu, [submenu, id] { fillProfiles(submenu, id); });
                menu->addMenu(submenu);
                break;
            }
            case Kind::DefaultLaunchProfile:
            case Kind::LaunchProfile:
                // Only in the submenu, filled as it opens.
                break;
        }
    }
}

QList<LaunchMenuProfiler> profilersOf(const std::map<QString, BaseProfilerFactoryPtr>& factories)
{
    QList<LaunchMenuProfiler> profilers;
    for (const auto& [key, factory] : factories) {
        if (!factory)
            continue;
        QString error;
        profilers.append({key, factory->name(), factory->check(&error)});
    }
    return profilers;
}

}  // namespace LaunchMenuBuilder
