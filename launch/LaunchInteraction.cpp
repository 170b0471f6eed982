/*
 * Answers a launch's questions when no user interface has installed its own: current() hands out
 * the installed object, or else one shared instance of this base class. The answers here are fixed
 * and open no event loop. Where a person would have to choose, they are none, no or cancel; only
 * acceptable JVM arguments, a proposed player name and a yes-or-no warning let a launch go on. The
 * argument check is apart from its reporting, so an override can reuse the text.
 */
#include "LaunchInteraction.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRegularExpression>

#include "ApplicationServices.h"

namespace {
// LaunchInteraction is no QObject and inherits no tr(); this one looks texts up in the JavaCommon
// context, where their translations must be filed.
QString tr(const char* text)
{
    return QCoreApplication::translate("JavaCommon", text);
}
}  // namespace

QString LaunchInteraction::jvmArgsProblem(const QString& jvmArgs)
{
    // Compiled once, on the first call. The pattern is unanchored: "-Dfoo=1 -Xmx4G" matches at
    // "-Xmx", while "-Xmn512m" does not match.
    static const QRegularExpression memory(QStringLiteral("-Xm[sx]"));
    // The colon counts: "-version:1.8" matches, a plain "-version" does not.
    static const QRegularExpression version(QStringLiteral("-version:.*"));
    if (jvmArgs.contains(QLatin1String("-XX:PermSize=")) || memory.match(jvmArgs).hasMatch() ||
        jvmArgs.contains(QLatin1String("-XX-MaxHeapSize")) || jvmArgs.contains(QLatin1String("-XX:InitialHeapSize")) ||
        // The warning's own spelling above has a hyphen; the JVM's option has a colon.
        jvmArgs.contains(QLatin1String("-XX:MaxHeapSize"))) {
        return tr(
            "You tried to manually set a JVM memory option (using \"-XX:PermSize\", \"-XX-MaxHeapSize\", \"-XX:InitialHeapSize\", "
            "\"-Xmx\" or \"-Xms\").\nThere are dedicated boxes for these in the settings (Java tab, in the Memory group at the "
            "top).\nThis message will be displayed until you remove them from the JVM arguments.");
    }
    // Reached only without a memory option, so arguments with both problems get this text once the
    // first is removed.
    if (version.match(jvmArgs).hasMatch()) {
        return tr(
            "You tried to pass required Java version argument to the JVM (using \"-version:xxx\"). This is not safe and will not "
            "be allowed.\nThis message will be displayed until you remove this from the JVM arguments.");
    }
    return QString();
}

bool LaunchInteraction::checkJvmArgs(const QString& jvmArgs, QWidget* parent)
{
    Q_UNUSED(parent)
    const QString problem = jvmArgsProblem(jvmArgs);
    if (problem.isEmpty())
        return true;
    // Without noquote() the text would be logged in quotes, its line breaks escaped.
    qWarning().noquote() << tr("JVM arguments warning") << ":" << problem;
    return false;
}

LaunchInteraction::AccountChoice LaunchInteraction::chooseAccount(const QString& message, QWidget* parent)
{
    Q_UNUSED(message)
    Q_UNUSED(parent)
    return {};
}

LaunchInteraction::NoAccountAnswer LaunchInteraction::askWithoutAccount(const QString& reason, QWidget* parent)
{
    Q_UNUSED(reason)
    Q_UNUSED(parent)
    return NoAccountAnswer::Cancel;
}

void LaunchInteraction::showAccounts(QWidget* parent)
{
    Q_UNUSED(parent)
}

void LaunchInteraction::showLaunchError(const QString& reason, QWidget* parent)
{
    // The failure itself is logged with its reason.
    Q_UNUSED(reason)
    Q_UNUSED(parent)
}

bool LaunchInteraction::askToSignInAgain(const MinecraftAccountPtr& account, const QString& reason, QWidget* parent)
{
    Q_UNUSED(account)
    Q_UNUSED(reason)
    Q_UNUSED(parent)
    return false;
}

MinecraftAccountPtr LaunchInteraction::signInAgain(const MinecraftAccountPtr& account, QWidget* parent)
{
    Q_UNUSED(account)
    Q_UNUSED(parent)
    return nullptr;
}

bool LaunchInteraction::setUpProfile(const MinecraftAccountPtr& account, QWidget* parent)
{
    Q_UNUSED(account)
    Q_UNUSED(parent)
    return false;
}

// The proposal stands as the answer: "Alex" comes back unchanged. An empty one gives none, which
// cancels, and not an empty name.
std::optional<QString> LaunchInteraction::chooseOfflineName(const QString& message, const QString& proposedName, QWidget* parent)
{
    Q_UNUSED(message)
    Q_UNUSED(parent)
    if (proposedName.isEmpty())
        return std::nullopt;
    return proposedName;
}

bool LaunchInteraction::askToLaunchAnyway(const QString& title, const QString& text)
{
    qWarning().noquote() << title << ":" << text << "- launching anyway";
    return true;
}

void LaunchInteraction::showProgress(Task* task, QWidget* parent)
{
    Q_UNUSED(task)
    Q_UNUSED(parent)
}

void LaunchInteraction::showConsole(const BaseInstance::Ptr& instance, const shared_qobject_ptr<LaunchTask>& launch)
{
    Q_UNUSED(instance)
    Q_UNUSED(launch)
}

void LaunchInteraction::showCrashAssistant(const BaseInstance::Ptr& instance,
                                           const shared_qobject_ptr<LaunchTask>& launch,
                                           const QString& reason,
                                           QWidget* parent)
{
    Q_UNUSED(instance)
    Q_UNUSED(launch)
    Q_UNUSED(reason)
    Q_UNUSED(parent)
}

void LaunchInteraction::hideLauncherWindows()
{
}

// None means unknown; callers must keep it apart from false, a window known not to be shown.
std::optional<bool> LaunchInteraction::isGameWindowShown(qint64 pid)
{
    Q_UNUSED(pid)
    return std::nullopt;
}

LaunchInteraction* LaunchInteraction::current()
{
    // Built on the first call and kept until the program exits; callers must not delete it.
    static LaunchInteraction commandLine;
    // Asked anew on each call, so an interaction installed later is used from then on.
    if (Tarvel::ApplicationServices* services = Tarvel::services()) {
        if (LaunchInteraction* installed = services->launchInteraction())
            return installed;
    }
    return &commandLine;
}
