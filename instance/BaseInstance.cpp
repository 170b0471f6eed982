/*
 * Keeps the state that all kinds of instance share: properties stored in the settings, play time,
 * the count of running copies and the launches. The constructor declares the common settings, so
 * getters for those keys read m_settings directly. Keys that belong to a kind go through
 * settings(), which has the derived class load its own first. Setters that change what a list
 * shows emit propertiesChanged after the new value is in place. The count in setRunning and the
 * clock in setMinecraftRunning are separate: neither call does the work of the other.
 */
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

// Nothing called from here may use settings(): it calls loadSpecificSettings, which is pure
// virtual in this class and cannot reach the derived one during construction.
BaseInstance::BaseInstance(SettingsObjectPtr globalSettings, SettingsObjectPtr settings, const QString& rootDir)
    : QObject(nullptr), m_rootDir(rootDir), m_settings(std::move(settings)), m_globalSettings(std::move(globalSettings))
{
    registerBaseSettings();
}

BaseInstance::~BaseInstance() = default;

namespace {

// The settings every instance has, shared by all instances. Followers follow the global setting
// of the same key, behind their gate when they have one.
std::shared_ptr<const SettingsTable> baseSettingsTable()
{
    // Built on the first call and then shared, so each further instance costs no new table. It is
    // const because a change would show in all instances.
    static const std::shared_ptr<const SettingsTable> table = [] {
        auto t = std::make_shared<SettingsTable>();
        t->add({QStringLiteral("name")}, QStringLiteral("Unnamed Instance"));
        t->add({QStringLiteral("iconKey")}, QStringLiteral("default"));
        t->add({QStringLiteral("notes")}, QString());
        t->add({QStringLiteral("lastLaunchTime")}, 0);
        t->add({QStringLiteral("totalTimePlayed")}, 0);
        t->add({QStringLiteral("lastTimePlayed")}, 0);
        t->add({QStringLiteral("linkedInstances")}, QStringLiteral("[]"));
        t->add({QStringLiteral("shortcuts")}, QString());
        t->add({QStringLiteral("Pinned")}, false);
        t->add({QStringLiteral("ForceOfflineSession")}, false);
        t->add({QStringLiteral("ModProfiles")}, QStringLiteral("{}"));
        t->add({QStringLiteral("ActiveModProfile")}, QString());
        t->add({QStringLiteral("LaunchProfiles")}, QStringLiteral("[]"));
        t->add({QStringLiteral("ActiveLaunchProfile")}, QString());
        t->add({QStringLiteral("LaunchProfileDefaultSnapshot")}, QStringLiteral("{}"));

        // add returns the index of the new entry, and the followers name their gate by it. A gate
        // must therefore be added before its followers.
        const int gameTimeGate = t->add({QStringLiteral("OverrideGameTime")}, false);
        t->addFollower(QStringLiteral("ShowGameTime"), gameTimeGate, true);
        t->addFollower(QStringLiteral("RecordGameTime"), gameTimeGate, true);

        const int commandsGate = t->add({QStringLiteral("OverrideCommands"), QStringLiteral("OverrideLaunchCmd")}, false);
        t->addFollower(QStringLiteral("PreLaunchCommand"), commandsGate, QString());
        t->addFollower(QStringLiteral("WrapperCommand"), commandsGate, QString());
        t->addFollower(QStringLiteral("PostExitCommand"), commandsGate, QString());

        const int consoleGate = t->add({QStringLiteral("OverrideConsole")}, false);
        t->addFollower(QStringLiteral("ShowConsole"), consoleGate, false);
        t->addFollower(QStringLiteral("AutoCloseConsole"), consoleGate, false);
        t->addFollower(QStringLiteral("ShowConsoleOnError"), consoleGate, true);
        t->addFollower(QStringLiteral("LogPrePostOutput"), consoleGate, true);

        // With -1 in place of a gate's index, these two follow the global value with no override
        // switch of their own.
        t->addFollower(QStringLiteral("ConsoleMaxLines"), -1, 100000);
        t->addFollower(QStringLiteral("ConsoleOverflowStop"), -1, true);

        t->add({QStringLiteral("ManagedPack")}, false);
        t->add({QStringLiteral("ManagedPackType")}, QString());
        t->add({QStringLiteral("ManagedPackID")}, QString());
        t->add({QStringLiteral("ManagedPackName")}, QString());
        t->add({QStringLiteral("ManagedPackVersionID")}, QString());
        t->add({QStringLiteral("ManagedPackVersionName")}, QString());
        t->add({QStringLiteral("ManagedPackURL")}, QString());
        t->add({QStringLiteral("Profiler")}, QString());
        return std::shared_ptr<const SettingsTable>(std::move(t));
    }();
    return table;
}

}  // namespace

void BaseInstance::registerBaseSettings()
{
    // Declared rather than built: an instance in a list reads only a few of them.
    SettingsObject& s = *m_settings;
    s.declare(baseSettingsTable(), m_globalSettings.get());
    // A negative total read from the file goes back to the default of 0; otherwise later sessions
    // would be added to the negative number.
    if (s.get(QStringLiteral("totalTimePlayed")).toLongLong() < 0)
        s.reset(QStringLiteral("totalTimePlayed"));
    // The settings object comes from the caller and may already have this key registered, so it is
    // added only when absent.
    if (!s.getSetting(QStringLiteral("InstanceType")))
        s.registerSetting(QStringLiteral("InstanceType"), QString());
}

QString BaseInstance::id() const
{
    // The id is the last part of the folder path: "/instances/Foo" gives "Foo". The path must not
    // end in a slash, as QFileInfo would then return an empty name. Computed on first use and
    // kept, since m_rootDir is not changed in this class.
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
    // JvmArgs is not in the common table, so it has to be read through settings(), which loads the
    // kind's own settings first.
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
    // A broken version or an update in progress blocks a launch even when no copy is running.
    if (m_hasBrokenVersion || isUpdating())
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
    // Setting the same value again neither writes the setting nor makes listeners refresh.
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
    // The ManagedPack mark is copied as it is, so copying from an instance without a pack also
    // clears the mark here.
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
    // The pinned path is dropped only if three switches agree: the global automatic switch, this
    // instance's AutomaticJava and its own Java override. Without global settings the first counts
    // as off, and the path stays.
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
    // The default value is an empty string, which is not valid JSON, so an instance without
    // shortcuts also leaves through the error branch with an empty list.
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
        // -1 stands for "not usable" until a valid number is found. The value has to be whole and
        // in range before the cast: 1 becomes Applications, while 1.5, 7 or a text leave -1, and
        // the record is skipped below. Casting an out-of-range double to int would be undefined
        // behaviour.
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
        // The record is only left out of the result. The stored setting is not rewritten, so a
        // shortcut on a drive that is absent for now shows up again later.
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
    // reset returns both values to the table's default of 0. The time of the last launch is not
    // play time and stays.
    const SettingsObjectPtr s = settings();
    s->reset(QStringLiteral("totalTimePlayed"));
    s->reset(QStringLiteral("lastTimePlayed"));
}

// A session takes two calls. The first returns the start time, whose milliseconds are the key of
// the session's clock, so the second must be given that very value. An invalid time at the end
// records nothing, which is also what happens when recording was off at the start, even if it was
// turned on meanwhile.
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
    // Checked at both ends of a session: turned off while the game runs, it discards that
    // session's time, though the clock has already been removed above.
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
    // Counted in whole seconds: a clock at 90500 ms gives 90, so a total of 600 becomes 690.
    // lastTimePlayed is replaced by the 90, not added to. Both are stored before the session log
    // is touched, so they hold even if the log cannot be written.
    s->set(QStringLiteral("totalTimePlayed"), std::max<qint64>(0, totalTimePlayed() + elapsed));
    s->set(QStringLiteral("lastTimePlayed"), elapsed);

    // The folder went (deleted, moved away) while the game ran: its session log would make the
    // folder again.
    if (!QFileInfo(m_rootDir).isDir()) {
        Q_EMIT propertiesChanged(this);
        return QDateTime();
    }
    // Failures of the log end here as warnings, so that the signal below still goes out and the
    // caller, in the middle of ending a launch, sees no exception.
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
        // fetchAndAddOrdered returns the count from before the addition, so only the first copy (0
        // to 1) announces the change; a second copy started beside it is silent.
        if (m_runningCount.fetchAndAddOrdered(1) == 0)
            Q_EMIT runningStatusChanged(true);
        return;
    }
    // One compare-and-swap loop so that the count never dips below zero, even for a moment.
    int before = m_runningCount.loadAcquire();
    // When another thread changed the count first, testAndSetOrdered writes the value it found
    // into before, and the next round works from that. A count of 2 becomes 1 without a signal, 1
    // becomes 0 with one, and 0 stays 0, so a surplus call does nothing.
    while (true) {
        const int after = before > 0 ? before - 1 : 0;
        if (m_runningCount.testAndSetOrdered(before, after, before))
            break;
    }
    if (before == 1)
        Q_EMIT runningStatusChanged(false);
}

void BaseInstance::setUpdating(bool updating)
{
    // Each true needs its own false. A false without a matching true is ignored, since a negative
    // count would swallow the next update's mark.
    if (updating)
        m_updatingCount.ref();
    else if (m_updatingCount.loadAcquire() > 0)
        m_updatingCount.deref();
}

bool BaseInstance::isRunning() const
{
    return m_runningCount.loadRelaxed() > 0;
}

shared_qobject_ptr<LaunchTask> BaseInstance::launchTask() const
{
    // The instance holds launches weakly and does not keep them alive: the result is null once the
    // launch's owners have let it go.
    return shared_qobject_ptr<LaunchTask>(m_launchTask.lock());
}

// The console launch is dropped before the signal, so a slot that asks for it already gets null.
// Launches still running stay listed beside the new one, but a null task forgets them all.
void BaseInstance::setLaunchTask(shared_qobject_ptr<LaunchTask> task)
{
    m_launchTask = task;
    m_consoleLaunch.reset();
    m_runningLaunches.removeIf([](const std::weak_ptr<LaunchTask>& launch) { return launch.expired(); });
    if (task)
        m_runningLaunches.append(task);
    else
        m_runningLaunches.clear();
    Q_EMIT launchTaskChanged(task);
}

shared_qobject_ptr<LaunchTask> BaseInstance::runningLaunchTask() const
{
    // Walks from the newest entry to the oldest. If A and then B were started and B has ended, A
    // is returned.
    for (auto it = m_runningLaunches.crbegin(); it != m_runningLaunches.crend(); ++it) {
        if (auto launch = it->lock())
            return shared_qobject_ptr<LaunchTask>(std::move(launch));
    }
    return nullptr;
}

shared_qobject_ptr<LaunchTask> BaseInstance::consoleLaunch() const
{
    return shared_qobject_ptr<LaunchTask>(m_consoleLaunch.lock());
}

void BaseInstance::setConsoleLaunch(shared_qobject_ptr<LaunchTask> task)
{
    m_consoleLaunch = task;
    Q_EMIT consoleLaunchChanged(task);
}

// The pointer is only compared, not dereferenced, because the object may be half destroyed.
// Entries that have expired go in the same pass. m_launchTask is left alone, so launchTask() can
// still return an ended launch that someone holds.
void BaseInstance::launchEnded(const LaunchTask* task)
{
    // The ending task may be in its destructor, its share already gone: it is found by address.
    m_runningLaunches.removeIf([task](const std::weak_ptr<LaunchTask>& launch) {
        const auto held = launch.lock();
        return !held || held.get() == task;
    });
}

void BaseInstance::setLastLaunchLog(shared_qobject_ptr<LogModel> log)
{
    // A new log also clears the mark that an earlier one was let go.
    m_lastLaunchLog = std::move(log);
    m_lastLaunchLogLetGo = false;
}

void BaseInstance::letGoOfLastLaunchLog()
{
    // The mark is set only if there was a log to drop. Thus a null log with the mark means it was
    // given up, and one without it means none was kept.
    if (!m_lastLaunchLog)
        return;
    m_lastLaunchLog = nullptr;
    m_lastLaunchLogLetGo = true;
}

void BaseInstance::invalidate()
{
    // Gone is final: no method sets Present again. The early return makes statusChanged fire once
    // at most, and the field is set before it, so slots calling status() see the new value.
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
    // Besides what is displayed, this flag decides in canLaunch whether the instance may start.
    m_hasBrokenVersion = broken;
    Q_EMIT propertiesChanged(this);
}

void BaseInstance::setModUpdateCount(int count)
{
    if (count == m_modUpdateCount)
        return;
    // The count and the flag derived from it change together before the signal, so listeners do
    // not see them disagree: going from 3 to 0 also clears hasModUpdates.
    m_modUpdateCount = count;
    m_hasModUpdates = count > 0;
    Q_EMIT propertiesChanged(this);
}

void BaseInstance::iconUpdated(QString key)
{
    // Icons are shared by key, so a changed picture matters only to instances that use it; the
    // others stay quiet.
    if (key == iconKey())
        Q_EMIT propertiesChanged(this);
}
