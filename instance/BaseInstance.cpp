#include "BaseInstance.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <optional>

#include "Commandline.h"
#include "Exception.h"
#include "FileSystem.h"
#include "Json.h"
#include "Playtime.h"

BaseInstance::BaseInstance(SettingsObjectPtr globalSettings, SettingsObjectPtr settings, const QString& rootDir)
    : QObject(nullptr), m_rootDir(rootDir), m_settings(std::move(settings)), m_globalSettings(std::move(globalSettings))
{
    registerBaseSettings();
}

BaseInstance::~BaseInstance() = default;

void BaseInstance::registerGlobalFollower(const QString& key, const std::shared_ptr<Setting>& gate, const QVariant& fallbackDefault)
{
    std::shared_ptr<Setting> global = m_globalSettings ? m_globalSettings->getSetting(key) : nullptr;
    if (!global) {
        // Without the global setting the instance keeps a value of its own, so reads still work.
        m_settings->registerSetting(key, fallbackDefault);
        return;
    }
    if (gate)
        m_settings->registerOverride(global, gate);
    else
        m_settings->registerPassthrough(global, nullptr);
}

void BaseInstance::registerBaseSettings()
{
    SettingsObject& s = *m_settings;
    s.registerSetting(QStringLiteral("name"), QStringLiteral("Unnamed Instance"));
    s.registerSetting(QStringLiteral("iconKey"), QStringLiteral("default"));
    s.registerSetting(QStringLiteral("notes"), QString());
    s.registerSetting(QStringLiteral("lastLaunchTime"), 0);
    s.registerSetting(QStringLiteral("totalTimePlayed"), 0);
    if (s.get(QStringLiteral("totalTimePlayed")).toLongLong() < 0)
        s.reset(QStringLiteral("totalTimePlayed"));
    s.registerSetting(QStringLiteral("lastTimePlayed"), 0);
    s.registerSetting(QStringLiteral("linkedInstances"), QStringLiteral("[]"));
    s.registerSetting(QStringLiteral("shortcuts"), QString());
    s.registerSetting(QStringLiteral("Pinned"), false);
    s.registerSetting(QStringLiteral("ForceOfflineSession"), false);
    s.registerSetting(QStringLiteral("ModProfiles"), QStringLiteral("{}"));
    s.registerSetting(QStringLiteral("ActiveModProfile"), QString());
    s.registerSetting(QStringLiteral("LaunchProfiles"), QStringLiteral("[]"));
    s.registerSetting(QStringLiteral("ActiveLaunchProfile"), QString());
    s.registerSetting(QStringLiteral("LaunchProfileDefaultSnapshot"), QStringLiteral("{}"));

    auto gameTimeGate = s.registerSetting(QStringLiteral("OverrideGameTime"), false);
    registerGlobalFollower(QStringLiteral("ShowGameTime"), gameTimeGate, true);
    registerGlobalFollower(QStringLiteral("RecordGameTime"), gameTimeGate, true);

    if (!s.getSetting(QStringLiteral("InstanceType")))
        s.registerSetting(QStringLiteral("InstanceType"), QString());

    auto commandsGate = s.registerSetting(QStringList{QStringLiteral("OverrideCommands"), QStringLiteral("OverrideLaunchCmd")}, false);
    registerGlobalFollower(QStringLiteral("PreLaunchCommand"), commandsGate, QString());
    registerGlobalFollower(QStringLiteral("WrapperCommand"), commandsGate, QString());
    registerGlobalFollower(QStringLiteral("PostExitCommand"), commandsGate, QString());

    auto consoleGate = s.registerSetting(QStringLiteral("OverrideConsole"), false);
    registerGlobalFollower(QStringLiteral("ShowConsole"), consoleGate, false);
    registerGlobalFollower(QStringLiteral("AutoCloseConsole"), consoleGate, false);
    registerGlobalFollower(QStringLiteral("ShowConsoleOnError"), consoleGate, true);
    registerGlobalFollower(QStringLiteral("LogPrePostOutput"), consoleGate, true);

    registerGlobalFollower(QStringLiteral("ConsoleMaxLines"), nullptr, 100000);
    registerGlobalFollower(QStringLiteral("ConsoleOverflowStop"), nullptr, true);

    s.registerSetting(QStringLiteral("ManagedPack"), false);
    s.registerSetting(QStringLiteral("ManagedPackType"), QString());
    s.registerSetting(QStringLiteral("ManagedPackID"), QString());
    s.registerSetting(QStringLiteral("ManagedPackName"), QString());
    s.registerSetting(QStringLiteral("ManagedPackVersionID"), QString());
    s.registerSetting(QStringLiteral("ManagedPackVersionName"), QString());
    s.registerSetting(QStringLiteral("ManagedPackURL"), QString());
    s.registerSetting(QStringLiteral("Profiler"), QString());
}

QString BaseInstance::id() const
{
    if (m_cachedId.isEmpty())
        m_cachedId = QFileInfo(m_rootDir).fileName();
    return m_cachedId;
}

QString BaseInstance::gameRoot() const
{
    return m_rootDir;
}

QStringList BaseInstance::extraArguments()
{
    return Commandline::splitArgs(settings()->get(QStringLiteral("JvmArgs")).toString());
}

SettingsObjectPtr BaseInstance::settings()
{
    loadSpecificSettings();
    return m_settings;
}

void BaseInstance::updateRuntimeContext()
{
}

bool BaseInstance::canLaunch() const
{
    if (m_hasBrokenVersion)
        return false;
    return m_runningCount.loadRelaxed() <= 0;
}

QString BaseInstance::name() const
{
    return m_settings->get(QStringLiteral("name")).toString();
}

void BaseInstance::setName(const QString& name)
{
    m_settings->set(QStringLiteral("name"), name);
    Q_EMIT propertiesChanged(this);
}

QString BaseInstance::iconKey() const
{
    return m_settings->get(QStringLiteral("iconKey")).toString();
}

void BaseInstance::setIconKey(const QString& key)
{
    m_settings->set(QStringLiteral("iconKey"), key);
    Q_EMIT propertiesChanged(this);
}

bool BaseInstance::isPinned() const
{
    return m_settings->get(QStringLiteral("Pinned")).toBool();
}

void BaseInstance::setPinned(bool pinned)
{
    if (pinned == isPinned())
        return;
    m_settings->set(QStringLiteral("Pinned"), pinned);
    Q_EMIT propertiesChanged(this);
}

bool BaseInstance::isForceOfflineSession() const
{
    return m_settings->get(QStringLiteral("ForceOfflineSession")).toBool();
}

QString BaseInstance::getPreLaunchCommand()
{
    return settings()->get(QStringLiteral("PreLaunchCommand")).toString();
}

QString BaseInstance::getPostExitCommand()
{
    return settings()->get(QStringLiteral("PostExitCommand")).toString();
}

QString BaseInstance::getManagedPackID() const
{
    return m_settings->get(QStringLiteral("ManagedPackID")).toString();
}

QString BaseInstance::getManagedPackName() const
{
    return m_settings->get(QStringLiteral("ManagedPackName")).toString();
}

QString BaseInstance::getManagedPackVersionName() const
{
    return m_settings->get(QStringLiteral("ManagedPackVersionName")).toString();
}

void BaseInstance::setManagedPack(const QString& type,
                                  const QString& id,
                                  const QString& name,
                                  const QString& versionId,
                                  const QString& versionName)
{
    m_settings->set(QStringLiteral("ManagedPack"), true);
    m_settings->set(QStringLiteral("ManagedPackType"), type);
    m_settings->set(QStringLiteral("ManagedPackID"), id);
    m_settings->set(QStringLiteral("ManagedPackName"), name);
    m_settings->set(QStringLiteral("ManagedPackVersionID"), versionId);
    m_settings->set(QStringLiteral("ManagedPackVersionName"), versionName);
}

void BaseInstance::copyManagedPack(BaseInstance& other)
{
    const SettingsObjectPtr theirs = other.m_settings;
    m_settings->set(QStringLiteral("ManagedPack"), theirs->get(QStringLiteral("ManagedPack")).toBool());
    m_settings->set(QStringLiteral("ManagedPackType"), theirs->get(QStringLiteral("ManagedPackType")).toString());
    m_settings->set(QStringLiteral("ManagedPackID"), other.getManagedPackID());
    m_settings->set(QStringLiteral("ManagedPackName"), theirs->get(QStringLiteral("ManagedPackName")).toString());
    m_settings->set(QStringLiteral("ManagedPackVersionID"), theirs->get(QStringLiteral("ManagedPackVersionID")).toString());
    m_settings->set(QStringLiteral("ManagedPackVersionName"), other.getManagedPackVersionName());

    // A pinned Java path of the pack's author would defeat the automatic choice.
    const bool automaticSwitch = m_globalSettings && m_globalSettings->get(QStringLiteral("AutomaticJavaSwitch")).toBool();
    const SettingsObjectPtr mine = settings();
    if (automaticSwitch && mine->get(QStringLiteral("AutomaticJava")).toBool() &&
        mine->get(QStringLiteral("OverrideJavaLocation")).toBool()) {
        mine->set(QStringLiteral("OverrideJavaLocation"), false);
        mine->set(QStringLiteral("JavaPath"), QString());
    }
}

QStringList BaseInstance::getLinkedInstances() const
{
    return Json::toStringList(m_settings->get(QStringLiteral("linkedInstances")).toString());
}

QList<ShortcutData> BaseInstance::shortcuts() const
{
    QList<ShortcutData> result;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(m_settings->get(QStringLiteral("shortcuts")).toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return result;

    const QJsonArray array = document.array();
    for (const QJsonValue& value : array) {
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        if (!object.contains(QStringLiteral("name")) || !object.contains(QStringLiteral("filePath")) ||
            !object.contains(QStringLiteral("target")))
            continue;
        const QJsonValue targetValue = object.value(QStringLiteral("target"));
        int target = -1;
        if (targetValue.isDouble()) {
            const double number = targetValue.toDouble();
            if (std::floor(number) == number && number >= -1 && number <= 2)
                target = static_cast<int>(number);
        }
        const QJsonValue nameValue = object.value(QStringLiteral("name"));
        const QJsonValue pathValue = object.value(QStringLiteral("filePath"));
        if (!nameValue.isString() || !pathValue.isString() || target < 0 || target > 2)
            continue;

        ShortcutData shortcut{nameValue.toString(), pathValue.toString(), static_cast<ShortcutTarget>(target)};
        if (QFileInfo::exists(shortcut.filePath))
            result.append(shortcut);
        else
            qWarning() << "Shortcut" << shortcut.name << "for instance" << name() << "have non-existent path" << shortcut.filePath;
    }
    return result;
}

bool BaseInstance::isLegacy() const
{
    const QSet<QString> kindTraits = traits();
    return kindTraits.contains(QStringLiteral("legacyLaunch")) || kindTraits.contains(QStringLiteral("alphaLaunch"));
}

qint64 BaseInstance::totalTimePlayed() const
{
    return m_settings->get(QStringLiteral("totalTimePlayed")).toLongLong();
}

qint64 BaseInstance::lastTimePlayed() const
{
    return m_settings->get(QStringLiteral("lastTimePlayed")).toLongLong();
}

qint64 BaseInstance::lastLaunch() const
{
    return m_settings->get(QStringLiteral("lastLaunchTime")).toLongLong();
}

void BaseInstance::resetTimePlayed()
{
    const SettingsObjectPtr s = settings();
    s->reset(QStringLiteral("totalTimePlayed"));
    s->reset(QStringLiteral("lastTimePlayed"));
}

QDateTime BaseInstance::setMinecraftRunning(bool running, const QDateTime& startTime)
{
    // The session's monotonic clock goes whatever happens next, so none is left behind.
    std::optional<QElapsedTimer> sessionClock;
    if (!running && startTime.isValid()) {
        const auto found = m_sessionClocks.constFind(startTime.toMSecsSinceEpoch());
        if (found != m_sessionClocks.constEnd()) {
            sessionClock = found.value();
            m_sessionClocks.remove(startTime.toMSecsSinceEpoch());
        }
    }

    const SettingsObjectPtr s = settings();
    if (!s->get(QStringLiteral("RecordGameTime")).toBool())
        return QDateTime();

    if (running) {
        const QDateTime now = QDateTime::currentDateTime();
        QElapsedTimer clock;
        clock.start();
        m_sessionClocks.insert(now.toMSecsSinceEpoch(), clock);
        m_settings->set(QStringLiteral("lastLaunchTime"), now.toMSecsSinceEpoch());
        Q_EMIT propertiesChanged(this);
        return now;
    }
    if (!startTime.isValid())
        return QDateTime();

    const QDateTime now = QDateTime::currentDateTime();
    // Without the session's own clock (a start from another object) the wall clock is all
    // there is; a clock set back must not take time away.
    const qint64 elapsed = sessionClock ? sessionClock->elapsed() / 1000 : std::max<qint64>(0, startTime.secsTo(now));
    s->set(QStringLiteral("totalTimePlayed"), std::max<qint64>(0, totalTimePlayed() + elapsed));
    s->set(QStringLiteral("lastTimePlayed"), elapsed);

    try {
        const QString path = Playtime::logPath(*this);
        std::optional<QList<Playtime::Session>> sessions = Playtime::tryLoad(path);
        if (!sessions) {
            // Rewriting would replace every older session with this one.
            qWarning() << "Playtime: failed to record session: the session log" << path << "could not be read and is left as it is";
        } else {
            sessions->append(Playtime::Session{startTime.toMSecsSinceEpoch(), now.toMSecsSinceEpoch(), elapsed});
            Playtime::save(path, *sessions);
        }
    } catch (const Exception& e) {
        qWarning() << "Playtime: failed to record session:" << e.cause();
    } catch (...) {
        qWarning() << "Playtime: failed to record session (unknown error)";
    }

    Q_EMIT propertiesChanged(this);
    return QDateTime();
}

void BaseInstance::setRunning(bool running)
{
    if (running) {
        if (m_runningCount.fetchAndAddOrdered(1) == 0)
            Q_EMIT runningStatusChanged(true);
        return;
    }
    // One compare-and-swap loop so that the count never dips below zero, even for a moment.
    int before = m_runningCount.loadAcquire();
    while (true) {
        const int after = before > 0 ? before - 1 : 0;
        if (m_runningCount.testAndSetOrdered(before, after, before))
            break;
    }
    if (before == 1)
        Q_EMIT runningStatusChanged(false);
}

bool BaseInstance::isRunning() const
{
    return m_runningCount.loadRelaxed() > 0;
}

shared_qobject_ptr<LaunchTask> BaseInstance::launchTask() const
{
    return shared_qobject_ptr<LaunchTask>(m_launchTask.lock());
}

void BaseInstance::setLaunchTask(shared_qobject_ptr<LaunchTask> task)
{
    m_launchTask = task;
    Q_EMIT launchTaskChanged(task);
}

void BaseInstance::invalidate()
{
    if (m_status == Gone)
        return;
    const Status from = m_status;
    m_status = Gone;
    Q_EMIT statusChanged(from, Gone);
}

void BaseInstance::setCrashed(bool crashed)
{
    if (m_crashed == crashed)
        return;
    m_crashed = crashed;
    Q_EMIT propertiesChanged(this);
}

void BaseInstance::setVersionBroken(bool broken)
{
    if (m_hasBrokenVersion == broken)
        return;
    m_hasBrokenVersion = broken;
    Q_EMIT propertiesChanged(this);
}

void BaseInstance::setModUpdateCount(int count)
{
    if (count == m_modUpdateCount)
        return;
    m_modUpdateCount = count;
    m_hasModUpdates = count > 0;
    Q_EMIT propertiesChanged(this);
}

void BaseInstance::iconUpdated(QString key)
{
    if (key == iconKey())
        Q_EMIT propertiesChanged(this);
}
