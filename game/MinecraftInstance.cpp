/*
 * Ties one instance folder to what starting the game from it takes: settings, component list,
 * content models, arguments, environment and launch task. loadSpecificSettings() registers the
 * keys that the argument, environment and launch code read, and updateRuntimeContext() takes the
 * Java architecture from them and invalidates the launch profile. Arguments, class path and
 * descriptions are worked out from that profile at each call, while content models are built on
 * first use and kept. createLaunchTask() brings it together as a list of steps, whose order
 * matters.
 */
#include "MinecraftInstance.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

#include "ApplicationServices.h"
#include "AuthSession.h"
#include "BuildConfig.h"
#include "CheckJava.h"
#include "ClaimAccount.h"
#include "CreateGameFolders.h"
#include "Exception.h"
#include "FileSystem.h"
#include "GpuSwitching.h"
#include "HardwareInfo.h"
#include "HttpMetaCache.h"
#include "JavaPresets.h"
#include "JavaUtils.h"
#include "Json.h"
#include "LaunchStep.h"
#include "LaunchTask.h"
#include "LibraryUtils.h"
#include "MessageLevel.h"
#include "PostLaunchCommand.h"
#include "PreLaunchCommand.h"
#include "QuitAfterGameStop.h"
#include "SysInfo.h"
#include "TaskStepWrapper.h"
#include "TextPrint.h"
#include "Time.h"
#include "Version.h"
#include "WorldList.h"
#include "assets/AssetUpdateTask.h"
#include "assets/AssetsUtils.h"
#include "content/DataPackFolderModel.h"
#include "content/Mod.h"
#include "content/ModFolderModel.h"
#include "content/ResourcePackFolderModel.h"
#include "content/ShaderPackFolderModel.h"
#include "content/TexturePackFolderModel.h"
#include "profile/LaunchProfile.h"
#include "profile/PackProfile.h"
#include "profiles/LaunchProfiles.h"
#include "settings/SettingsObject.h"
#include "steps/AutoInstallJava.h"
#include "steps/EnsureAuthlibInjector.h"
#include "steps/EnsureAvailableMemory.h"
#include "steps/EnsureManagedMod.h"
#include "steps/EnsureOfflineLibraries.h"
#include "steps/EnsureOptiFine.h"
#include "steps/ExtractNatives.h"
#include "steps/LauncherPartLaunch.h"
#include "steps/LookupServerAddress.h"
#include "steps/MinecraftLoadAndCheck.h"
#include "steps/ModMinecraftJar.h"
#include "steps/PrintInstanceInfo.h"
#include "steps/ReconstructAssets.h"
#include "steps/ScanModFolders.h"
#include "steps/VerifyJavaInstall.h"
#include "update/FoldersTask.h"
#include "update/LegacyFMLLibrariesTask.h"
#include "update/LibrariesTask.h"

namespace {

const QString minecraftUid = QStringLiteral("net.minecraft");

// "${name}" placeholders filled from the map; a name the map lacks leaves nothing behind.
QString replaceTokensIn(const QString& text, const QMap<QString, QString>& with)
{
    // The option makes ".+" stop at the first closing brace. "${a} ${b}" therefore gives the two
    // names "a" and "b"; a greedy match would give the single name "a} ${b".
    static const QRegularExpression token(QStringLiteral("\\$\\{(.+)\\}"), QRegularExpression::InvertedGreedinessOption);
    QString result;
    qsizetype tail = 0;
    QRegularExpressionMatchIterator it = token.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Copies the plain text between the previous placeholder and this one. The text put in is
        // not searched again, so a value that itself contains "${...}" stays as it is.
        result += QStringView(text).mid(tail, match.capturedStart() - tail);
        result += with.value(match.captured(1));
        tail = match.capturedEnd();
    }
    // The rest after the last placeholder; without one, tail is still 0 and the whole text is
    // copied.
    result += QStringView(text).mid(tail);
    return result;
}

// A native library override: the detected system library, then the user's own path.
QString nativeLibraryOverride(const SettingsObject& settings, const QString& useKey, const QString& customKey, const QString& detected)
{
    // Stays empty while the switch is off, whatever custom path is stored. extraArguments() takes
    // empty as no override.
    QString path;
    if (settings.get(useKey).toBool()) {
        path = detected;
        const QString custom = settings.get(customKey).toString();
        if (!custom.isEmpty())
            path = custom;
    }
    return path;
}

QString nativePath(const QString& path)
{
    // A relative path is resolved against the launcher's working folder, not the instance's.
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

}  // namespace

MinecraftInstance::MinecraftInstance(SettingsObjectPtr globalSettings, SettingsObjectPtr settings, const QString& rootDir)
    : BaseInstance(std::move(globalSettings), std::move(settings), rootDir)
{
    // Made at once and not on first use like the content models, because saveNow(),
    // updateRuntimeContext() and the launch code use the pointer without a check.
    m_components = std::make_unique<PackProfile>(this);
}

MinecraftInstance::~MinecraftInstance()
{
    // The models first, then the component list, which writes a change still waiting. A page may
    // still hold a content model: it must take no scan that would read this instance.
    for (ResourceFolderModel* model : std::initializer_list<ResourceFolderModel*>{
             m_dataPackList.get(), m_texturePackList.get(), m_shaderPackList.get(), m_resourcePackList.get(), m_nilModList.get(),
             m_coreModList.get(), m_loaderModList.get()}) {
        // Models are built on demand, so one that was not asked for is still null.
        if (model)
            model->stopForInstance();
    }
    m_worldList.reset();
    m_dataPackList.reset();
    m_texturePackList.reset();
    m_shaderPackList.reset();
    m_resourcePackList.reset();
    m_nilModList.reset();
    m_coreModList.reset();
    m_loaderModList.reset();
    m_components.reset();
}

void MinecraftInstance::saveNow()
{
    m_components->saveNow();
}

QString MinecraftInstance::typeName() const
{
    return QStringLiteral("Minecraft");
}

QSet<QString> MinecraftInstance::traits() const
{
    // Without a component list or a resolved profile the answer is one marker trait and not an
    // empty set, so a caller can tell an unresolved instance from one that has no traits.
    if (!m_components)
        return {QStringLiteral("version-incomplete")};
    const std::shared_ptr<LaunchProfile> profile = m_components->getProfile();
    if (!profile)
        return {QStringLiteral("version-incomplete")};
    return profile->getTraits();
}

// Settings

void MinecraftInstance::registerFollower(const QString& key,
                                         const std::shared_ptr<Setting>& gate,
                                         bool passthrough,
                                         const QVariant& fallbackDefault)
{
    // Needs global settings to exist, so loadSpecificSettings() calls this inside its own check
    // for them. The fallback default counts only when the global registry lacks the key.
    const std::shared_ptr<Setting> global = globalSettings()->getSetting(key);
    if (!global) {
        // A global registry without the key (a tool's, a test's) still leaves the key readable.
        m_settings->registerSetting(key, fallbackDefault);
        return;
    }
    // The five keys from JavaSignature to JavaVendor ask for a passthrough; the other followers
    // are registered as overrides.
    if (passthrough)
        m_settings->registerPassthrough(global, gate);
    else
        m_settings->registerOverride(global, gate);
}

void MinecraftInstance::loadSpecificSettings()
{
    // The registrations and signal connections below are made once; the flag set at the end turns
    // later calls away.
    if (isSpecificSettingsLoaded())
        return;
    SettingsObject& s = *m_settings;

    // These two gates and AutomaticJava exist even without global settings, whereas the keys
    // behind the gates are registered only with them. A gate has to be registered before its
    // followers, which take it as an argument.
    auto locationGate = s.registerSetting(QStringLiteral("OverrideJavaLocation"), false);
    auto argumentsGate = s.registerSetting(QStringLiteral("OverrideJavaArgs"), false);
    s.registerSetting(QStringLiteral("AutomaticJava"), false);

    if (globalSettings()) {
        const QString empty;
        registerFollower(QStringLiteral("JavaPath"), locationGate, false, empty);
        registerFollower(QStringLiteral("JvmArgs"), argumentsGate, false, empty);
        // The preset shares its gate with the free-text arguments, so an instance overrides both
        // or neither. javaArguments() weighs the two against each other.
        registerFollower(QStringLiteral("JvmArgsGcPreset"), argumentsGate, false, QStringLiteral("none"));
        registerFollower(QStringLiteral("IgnoreJavaCompatibility"), locationGate, false, false);
        // These describe the Java that JavaPath names, so they hang on the same gate as the path.
        // javaArguments() picks flags by JavaVersion, and updateRuntimeContext() reads both
        // architectures; with a gate of their own they could describe a different Java from the
        // one started.
        for (const char* key : {"JavaSignature", "JavaArchitecture", "JavaRealArchitecture", "JavaVersion", "JavaVendor"})
            registerFollower(QString::fromLatin1(key), locationGate, true, empty);

        auto windowGate = s.registerSetting(QStringLiteral("OverrideWindow"), false);
        registerFollower(QStringLiteral("LaunchMaximized"), windowGate, false, false);
        registerFollower(QStringLiteral("MinecraftWinWidth"), windowGate, false, 854);
        registerFollower(QStringLiteral("MinecraftWinHeight"), windowGate, false, 480);

        auto memoryGate = s.registerSetting(QStringLiteral("OverrideMemory"), false);
        // Sizes are in MiB: javaArguments() writes them with an "m", so a maximum of 4096 becomes
        // "-Xmx4096m".
        registerFollower(QStringLiteral("MinMemAlloc"), memoryGate, false, 512);
        registerFollower(QStringLiteral("MaxMemAlloc"), memoryGate, false, 4096);
        registerFollower(QStringLiteral("PermGen"), memoryGate, false, 128);
        registerFollower(QStringLiteral("LowMemWarning"), memoryGate, false, true);
        registerFollower(QStringLiteral("AutomaticMemory"), memoryGate, false, false);

        auto nativeGate = s.registerSetting(QStringLiteral("OverrideNativeWorkarounds"), false);
        registerFollower(QStringLiteral("UseNativeOpenAL"), nativeGate, false, false);
        registerFollower(QStringLiteral("CustomOpenALPath"), nativeGate, false, empty);
        registerFollower(QStringLiteral("UseNativeGLFW"), nativeGate, false, false);
        registerFollower(QStringLiteral("CustomGLFWPath"), nativeGate, false, empty);

        auto performanceGate = s.registerSetting(QStringLiteral("OverridePerformance"), false);
        registerFollower(QStringLiteral("EnableFeralGamemode"), performanceGate, false, false);
        registerFollower(QStringLiteral("EnableMangoHud"), performanceGate, false, false);
        registerFollower(QStringLiteral("UseDiscreteGpu"), performanceGate, false, false);
        registerFollower(QStringLiteral("UseZink"), performanceGate, false, false);

        auto miscellaneousGate = s.registerSetting(QStringLiteral("OverrideMiscellaneous"), false);
        registerFollower(QStringLiteral("CloseAfterLaunch"), miscellaneousGate, false, false);
        registerFollower(QStringLiteral("QuitAfterGameStop"), miscellaneousGate, false, false);
        registerFollower(QStringLiteral("MinimizeOnGameStart"), miscellaneousGate, false, true);

        auto legacyGate = s.registerSetting(QStringLiteral("OverrideLegacySettings"), false);
        registerFollower(QStringLiteral("OnlineFixes"), legacyGate, false, false);

        auto environmentGate = s.registerSetting(QStringLiteral("OverrideEnv"), false);
        // A JSON object kept as text, with variable names as keys. "{}" stands for no variables;
        // createEnvironment() parses it at each call.
        registerFollower(QStringLiteral("Env"), environmentGate, false, QStringLiteral("{}"));

        // Storing writes the whole file out again, which every launch would pay for when the
        // file already says so.
        if (s.get(QStringLiteral("InstanceType")).toString() != QStringLiteral("OneSix"))
            s.set(QStringLiteral("InstanceType"), QStringLiteral("OneSix"));
    }

    // From here on the settings belong to the instance alone: they have no global counterpart and
    // no gate, and are registered without global settings too.
    s.registerSetting(QStringLiteral("JoinServerOnLaunch"), false);
    s.registerSetting(QStringLiteral("JoinServerOnLaunchAddress"), QString());
    s.registerSetting(QStringLiteral("JoinWorldOnLaunch"), QString());
    s.registerSetting(QStringLiteral("UseAccountForInstance"), false);
    s.registerSetting(QStringLiteral("InstanceAccountId"), QString());
    s.registerSetting(QStringLiteral("ExportName"), QString());
    s.registerSetting(QStringLiteral("ExportVersion"), QStringLiteral("1.0.0"));
    s.registerSetting(QStringLiteral("ExportSummary"), QString());
    s.registerSetting(QStringLiteral("ExportAuthor"), QString());
    s.registerSetting(QStringLiteral("ExportOptionalFiles"), true);
    s.registerSetting(QStringLiteral("ExportRecommendedRAM"));
    auto dataPacksEnabled = s.registerSetting(QStringLiteral("GlobalDataPacksEnabled"), false);
    auto dataPacksPath = s.registerSetting(QStringLiteral("GlobalDataPacksPath"), QString());

    // The next dataPackList() builds the model from the new values; a page showing the old one
    // keeps its own reference to it.
    const auto dropDataPacks = [this] { m_dataPackList.reset(); };
    // The model is dropped and not rebuilt at once. Changing the switch and then the path thus
    // costs at most one new model, built at the next request.
    connect(dataPacksEnabled.get(), &Setting::SettingChanged, this, dropDataPacks);
    connect(dataPacksPath.get(), &Setting::SettingChanged, this, dropDataPacks);

    s.registerSetting(QStringLiteral("OverrideModDownloadLoaders"), false);
    s.registerSetting(QStringLiteral("ModDownloadLoaders"), QStringLiteral("[]"));

    qDebug() << "Instance-type specific settings were loaded!";
    setSpecificSettingsLoaded(true);
    // Has to come last, since it reads the Java architecture keys registered above.
    updateRuntimeContext();
}

void MinecraftInstance::updateRuntimeContext()
{
    // Called when the settings are first loaded and again for each launch task, so that a Java
    // chosen in between counts. The context decides which library files apply, so the profile is
    // invalidated after both fields are set; one asked for later then meets the new values.
    const SettingsObjectPtr s = settings();
    m_runtimeContext.javaArchitecture = s->get(QStringLiteral("JavaArchitecture")).toString();
    m_runtimeContext.javaRealArchitecture = s->get(QStringLiteral("JavaRealArchitecture")).toString();
    m_components->invalidateLaunchProfile();
}

// Folders

QString MinecraftInstance::gameRoot() const
{
    // "minecraft" is preferred: ".minecraft" is returned when it exists and the other does not.
    // With both folders or neither the answer is "minecraft", which is what a new instance gets.
    // The disk is looked at in each call, and the mods, config, saves and similar folders follow
    // from the result.
    const QString plain = FS::PathCombine(instanceRoot(), QStringLiteral("minecraft"));
    const QString dotted = FS::PathCombine(instanceRoot(), QStringLiteral(".minecraft"));
    if (QFileInfo::exists(dotted) && !QFileInfo::exists(plain))
        return dotted;
    return plain;
}

QString MinecraftInstance::modsRoot() const
{
    return FS::PathCombine(gameRoot(), QStringLiteral("mods"));
}

QString MinecraftInstance::instanceConfigFolder() const
{
    return FS::PathCombine(gameRoot(), QStringLiteral("config"));
}

QString MinecraftInstance::binRoot() const
{
    return FS::PathCombine(gameRoot(), QStringLiteral("bin"));
}

QString MinecraftInstance::libDir() const
{
    return FS::PathCombine(gameRoot(), QStringLiteral("lib"));
}

QString MinecraftInstance::getLocalLibraryPath() const
{
    // Lies in the instance root, beside the game folder and not in it, as does the folder of
    // jarModsDir().
    return QDir(instanceRoot()).absoluteFilePath(QStringLiteral("libraries/"));
}

QString MinecraftInstance::jarModsDir() const
{
    return QDir(instanceRoot()).absoluteFilePath(QStringLiteral("jarmods/"));
}

QStringList MinecraftInstance::getLogFileSearchPaths()
{
    return {FS::PathCombine(gameRoot(), QStringLiteral("crash-reports")), FS::PathCombine(gameRoot(), QStringLiteral("logs")), gameRoot()};
}

// Content models

bool MinecraftInstance::isMetadataIndexed() const
{
    // Indexing is on unless the global switch turns it off, so it stays on when there are no
    // global settings.
    return !(globalSettings() && globalSettings()->get(QStringLiteral("ModMetadataDisabled")).toBool());
}

shared_qobject_ptr<ModFolderModel> MinecraftInstance::loaderModList()
{
    // Built at the first call and shared from then on, as in the other list methods. The folder is
    // worked out at that moment; if gameRoot() gives another answer later, the model is not told.
    if (!m_loaderModList)
        m_loaderModList.reset(new ModFolderModel(QDir(modsRoot()), this, isMetadataIndexed(), true));
    return m_loaderModList;
}

shared_qobject_ptr<ModFolderModel> MinecraftInstance::coreModList()
{
    if (!m_coreModList)
        m_coreModList.reset(
            new ModFolderModel(QDir(FS::PathCombine(gameRoot(), QStringLiteral("coremods"))), this, isMetadataIndexed(), true));
    return m_coreModList;
}

shared_qobject_ptr<ModFolderModel> MinecraftInstance::nilModList()
{
    if (!m_nilModList)
        m_nilModList.reset(
            new ModFolderModel(QDir(FS::PathCombine(gameRoot(), QStringLiteral("nilmods"))), this, isMetadataIndexed(), false));
    return m_nilModList;
}

shared_qobject_ptr<ResourcePackFolderModel> MinecraftInstance::resourcePackList()
{
    if (!m_resourcePackList) {
        m_resourcePackList.reset(new ResourcePackFolderModel(QDir(FS::PathCombine(gameRoot(), QStringLiteral("resourcepacks"))), this,
                                                             isMetadataIndexed(), true));
    }
    return m_resourcePackList;
}

shared_qobject_ptr<TexturePackFolderModel> MinecraftInstance::texturePackList()
{
    if (!m_texturePackList) {
        m_texturePackList.reset(
            new TexturePackFolderModel(QDir(FS::PathCombine(gameRoot(), QStringLiteral("texturepacks"))), this, isMetadataIndexed(), true));
    }
    return m_texturePackList;
}

shared_qobject_ptr<ShaderPackFolderModel> MinecraftInstance::shaderPackList()
{
    if (!m_shaderPackList) {
        m_shaderPackList.reset(
            new ShaderPackFolderModel(QDir(FS::PathCombine(gameRoot(), QStringLiteral("shaderpacks"))), this, isMetadataIndexed(), true));
    }
    return m_shaderPackList;
}

shared_qobject_ptr<DataPackFolderModel> MinecraftInstance::dataPackList()
{
    const SettingsObjectPtr s = settings();
    // Null while the feature is off, so callers have to check the result. The switch is read at
    // each call, even when a model exists.
    if (!s->get(QStringLiteral("GlobalDataPacksEnabled")).toBool())
        return nullptr;
    if (!m_dataPackList) {
        QString folder = s->get(QStringLiteral("GlobalDataPacksPath")).toString();
        // An empty path means "datapacks", and a relative one starts at the game folder:
        // "packs/shared" becomes "packs/shared" under gameRoot(), while "/srv/packs" stays as it
        // is.
        if (folder.isEmpty())
            folder = QStringLiteral("datapacks");
        if (!QDir::isAbsolutePath(folder))
            folder = FS::PathCombine(gameRoot(), folder);
        m_dataPackList.reset(new DataPackFolderModel(folder, this, isMetadataIndexed(), true));
    }
    return m_dataPackList;
}

shared_qobject_ptr<WorldList> MinecraftInstance::worldList()
{
    if (!m_worldList)
        m_worldList.reset(new WorldList(FS::PathCombine(gameRoot(), QStringLiteral("saves")), this));
    return m_worldList;
}

ProfileModList* MinecraftInstance::profileModList()
{
    // A borrowed pointer: the instance's own shared pointer keeps the model alive after the
    // temporary one is gone, so callers must not delete it or keep it beyond the instance.
    return loaderModList().get();
}

// Class path and main class

QStringList MinecraftInstance::getClassPath()
{
    // One query fills both lists; this method returns the ordinary jars and getNativeJars() the
    // native ones. The launch profile must be resolved by now, since it is used here without the
    // null check that traits() makes.
    QStringList jars;
    QStringList nativeJars;
    m_components->getProfile()->getLibraryFiles(runtimeContext(), jars, nativeJars, getLocalLibraryPath(), binRoot(), true);
    return jars;
}

QStringList MinecraftInstance::getNativeJars()
{
    QStringList jars;
    QStringList nativeJars;
    m_components->getProfile()->getLibraryFiles(runtimeContext(), jars, nativeJars, getLocalLibraryPath(), binRoot(), true);
    return nativeJars;
}

QString MinecraftInstance::getMainClass() const
{
    return m_components->getProfile()->getMainClass();
}

JavaVersion MinecraftInstance::getJavaVersion()
{
    // The text comes from the settings, so it may be empty or odd. Callers test isParseable()
    // before they rely on the major number.
    return JavaVersion(settings()->get(QStringLiteral("JavaVersion")).toString());
}

QList<shared_qobject_ptr<Mod>> MinecraftInstance::getJarMods() const
{
    QList<shared_qobject_ptr<Mod>> mods;
    const QString jarModsFolder = QDir(jarModsDir()).absolutePath();
    for (const Library::Ptr& library : m_components->getProfile()->getJarMods()) {
        QStringList jars;
        QStringList natives;
        QStringList natives32;
        QStringList natives64;
        // The query wants all four lists, but just the ordinary jars matter for a jar mod. The
        // instance's jarmods folder takes the place that the local library folder has for agents.
        library->getApplicableFiles(runtimeContext(), jars, natives, natives32, natives64, jarModsFolder);
        if (jars.isEmpty()) {
            qWarning() << name() << "|"
                       << "The jar mod" << library->rawName().serialize() << "has no file here; it is left out";
            continue;
        }
        // The first file stands for the jar mod. The Mod object is new at each call and belongs to
        // the returned list, not to a content model.
        mods.append(shared_qobject_ptr<Mod>(new Mod(QFileInfo(jars.first()))));
    }
    return mods;
}

bool MinecraftInstance::shouldApplyOnlineFixes()
{
    // Both are required: the user's switch has no effect on a game version without the trait, and
    // the trait alone does not turn the fixes on.
    return traits().contains(QStringLiteral("legacyServices")) && settings()->get(QStringLiteral("OnlineFixes")).toBool();
}

// Arguments

QStringList MinecraftInstance::extraArguments()
{
    // The order on the command line is base class arguments, jar mod flags, component arguments,
    // agents, the authentication agent and last the native library overrides. The launch profile
    // must be resolved before this is called.
    QStringList arguments = BaseInstance::extraArguments();
    const std::shared_ptr<LaunchProfile> profile = m_components->getProfile();

    // Jar mods change the contents of the game jar, which Forge Mod Loader would otherwise reject
    // in its certificate and patch checks.
    if (!profile->getJarMods().isEmpty())
        arguments << QStringLiteral("-Dfml.ignoreInvalidMinecraftCertificates=true")
                  << QStringLiteral("-Dfml.ignorePatchDiscrepancies=true");

    const QStringList componentArguments = profile->getJvmArgs();
    // The mapping is made only when there is something to fill, because it reads the asset index
    // from disk. It holds no session values, so an "auth_" placeholder in a JVM argument becomes
    // empty.
    if (!componentArguments.isEmpty()) {
        const QMap<QString, QString> mapping = makeProfileVarMapping(profile);
        for (const QString& argument : componentArguments)
            arguments << replaceTokensIn(argument, mapping);
    }

    for (const Agent& agent : profile->getAgents()) {
        if (!agent.library)
            continue;
        QStringList jars;
        QStringList natives;
        QStringList natives32;
        QStringList natives64;
        agent.library->getApplicableFiles(runtimeContext(), jars, natives, natives32, natives64, getLocalLibraryPath());
        // Without a jar there is no path to give the JVM, so the agent is left out with a warning
        // and the launch goes on.
        if (jars.isEmpty()) {
            qWarning() << name() << "|"
                       << "The Java agent" << agent.library->rawName().serialize() << "has no jar here; it is left out";
            continue;
        }
        // The JVM expects the agent's options after an equals sign, as in
        // "-javaagent:/path/agent.jar=options"; with no options the sign is left out too.
        QString argument = QStringLiteral("-javaagent:") + jars.first();
        if (!agent.argument.isEmpty())
            argument += QLatin1Char('=') + agent.argument;
        arguments << argument;
    }

    // The path is empty until setAuthlibInjector() has been given one, and the agent is added only
    // after that. The server address is passed as the agent's option.
    if (!m_authlibInjectorJar.isEmpty()) {
        arguments << QStringLiteral("-javaagent:") + m_authlibInjectorJar + QLatin1Char('=') + m_authlibInjectorServer;
        const QString prefetched = authlibInjectorPrefetchedArgument();
        if (!prefetched.isEmpty())
            arguments << prefetched;
    }

    const SettingsObjectPtr s = settings();
    Tarvel::ApplicationServices* services = Tarvel::services();
    // Without application services nothing counts as detected, but the user's own path still
    // works, since it replaces the detected one.
    const QString openal = nativeLibraryOverride(*s, QStringLiteral("UseNativeOpenAL"), QStringLiteral("CustomOpenALPath"),
                                                 services ? services->detectedOpenalLibrary() : QString());
    const QString glfw = nativeLibraryOverride(*s, QStringLiteral("UseNativeGLFW"), QStringLiteral("CustomGLFWPath"),
                                               services ? services->detectedGlfwLibrary() : QString());
    // A path that is gone from the disk is left out, so LWJGL looks for its library in its usual
    // way and is not pointed at a missing file.
    if (!openal.isEmpty() && QFileInfo::exists(openal))
        arguments << QStringLiteral("-Dorg.lwjgl.openal.libname=") + QFileInfo(openal).absoluteFilePath();
    if (!glfw.isEmpty() && QFileInfo::exists(glfw))
        arguments << QStringLiteral("-Dorg.lwjgl.glfw.libname=") + QFileInfo(glfw).absoluteFilePath();

    return arguments;
}

// Returns the initial and the maximum heap in MiB. The automatic size serves as both, so 6144
// gives 6144 and 6144. Otherwise the user's two figures are put in order, because the JVM refuses
// an initial heap above the maximum: a minimum of 4096 with a maximum of 2048 gives 2048 and 4096.
std::pair<qint64, qint64> MinecraftInstance::heapSizes(bool automatic, uint64_t automaticSize, qint64 minAlloc, qint64 maxAlloc)
{
    if (automatic && automaticSize > 0)
        return {qint64(automaticSize), qint64(automaticSize)};
    // Also when the machine's memory cannot be read: the user's figures beat a zero heap.
    return {std::min(minAlloc, maxAlloc), std::max(minAlloc, maxAlloc)};
}

QStringList MinecraftInstance::javaArguments()
{
    // Comes first because the JVM keeps the last of repeated properties: a different language
    // among the extra arguments wins over this one.
    QStringList arguments{QStringLiteral("-Duser.language=en")};
    arguments << extraArguments();

    // LWJGL may run xrandr to handle display modes. Where the program is not on the PATH it is
    // told not to try.
    if (m_components->getComponent(QStringLiteral("org.lwjgl")) && QStandardPaths::findExecutable(QStringLiteral("xrandr")).isEmpty())
        arguments << QStringLiteral("-DLWJGL_DISABLE_XRANDR=true");

    const SettingsObjectPtr s = settings();
    // Zero stands for unknown memory and makes heapSizes() fall back on the user's figures even
    // with AutomaticMemory on.
    const uint64_t automaticSize = HardwareInfo::totalRamMiB() > 0 ? SysInfo::automaticMaxJvmMem() : 0;
    const auto [initialHeap, maximumHeap] =
        heapSizes(s->get(QStringLiteral("AutomaticMemory")).toBool(), automaticSize, s->get(QStringLiteral("MinMemAlloc")).toLongLong(),
                  s->get(QStringLiteral("MaxMemAlloc")).toLongLong());
    arguments << QStringLiteral("-Xms%1m").arg(initialHeap) << QStringLiteral("-Xmx%1m").arg(maximumHeap);

    const JavaVersion java = getJavaVersion();
    // Java 8 dropped the permanent generation, so the flag is meant for 7 and older. A version
    // that cannot be parsed is treated as old. A setting of 64 adds no flag.
    if (!java.isParseable() || java.major() <= 7) {
        const int permGen = s->get(QStringLiteral("PermGen")).toInt();
        if (permGen != 64)
            arguments << QStringLiteral("-XX:PermSize=%1m").arg(permGen);
    }

    // From Java 9 on, modules close java.net to deep reflection, and this opens it for the online
    // fixes. An unknown version does not get the flag, because an older JVM would not start with
    // it. Flag and value are two separate arguments.
    if (java.isParseable() && java.major() >= 9 && shouldApplyOnlineFixes())
        arguments << QStringLiteral("--add-opens") << QStringLiteral("java.base/java.net=ALL-UNNAMED");

    const QString preset = s->get(QStringLiteral("JvmArgsGcPreset")).toString();
    // Version 0 tells the preset code that the Java version is unknown.
    const QStringList presetFlags = JavaPresets::flags(preset, java.isParseable() ? java.major() : 0);
    if (!presetFlags.isEmpty()) {
        // Matches "-XX:+UseG1GC" or "-XX:+UseZGC", but not a tuning flag such as
        // "-XX:MaxGCPauseMillis=50" or a collector switched off with a minus.
        static const QRegularExpression selectsCollector(QStringLiteral("-XX:\\+Use\\w+GC"));
        const auto selects = [](const QStringList& flags) {
            return std::any_of(flags.cbegin(), flags.cend(), [](const QString& flag) { return selectsCollector.match(flag).hasMatch(); });
        };
        // This check needs the finished list of other arguments, so the preset is handled last. On
        // a clash the whole preset is dropped, its tuning flags included; a preset that selects no
        // collector is added in either case.
        if (selects(presetFlags) && selects(arguments)) {
            qWarning().noquote() << "Ignoring JVM GC preset" << QStringLiteral("\"%1\"").arg(preset)
                                 << "because the instance's custom JVM arguments already select a garbage collector;"
                                 << "applying both would make the JVM refuse to start.";
        } else {
            arguments << presetFlags;
        }
    }
    return arguments;
}

QString MinecraftInstance::assetsFolderFor(const LaunchProfile& profile) const
{
    // The result fills "${game_assets}". The paths below are relative and so start at the
    // launcher's working folder, which lets instances share one asset store.
    const QString id = profile.getMinecraftAssets()->id;
    const QString assets = QStringLiteral("assets/");
    // The id becomes part of two paths below, so one that is not a plain file name is turned away
    // before a path is built from it.
    if (!AssetsUtils::isValidIndexId(id)) {
        qCritical() << "The asset index id" << id << "does not name a single file; can't determine assets path!";
        return QDir(FS::PathCombine(assets, QStringLiteral("virtual"))).absolutePath();
    }
    const QString virtualFolder = QDir(FS::PathCombine(assets, QStringLiteral("virtual"), id)).absolutePath();
    const QString indexPath = FS::PathCombine(assets, QStringLiteral("indexes"), id + QStringLiteral(".json"));

    // A missing or unreadable index is logged but does not stop the launch: the virtual folder is
    // returned so that the placeholder still gets a path.
    if (!QFileInfo::exists(indexPath)) {
        qCritical() << "No assets index file" << indexPath << "; can't determine assets path!";
        return virtualFolder;
    }
    AssetsIndex index;
    if (!AssetsUtils::loadAssetsIndexJson(id, indexPath, index)) {
        qCritical() << "Failed to load asset index file" << indexPath << "; can't determine assets path!";
        return virtualFolder;
    }
    // The virtual flag wins when an index sets both flags. An index with neither also ends at the
    // virtual folder.
    if (index.isVirtual)
        return virtualFolder;
    // These assets are looked for inside the game folder, so unlike the shared store they belong
    // to one instance.
    if (index.mapToResources)
        return QDir(FS::PathCombine(gameRoot(), QStringLiteral("resources"))).absolutePath();
    return virtualFolder;
}

QMap<QString, QString> MinecraftInstance::makeProfileVarMapping(std::shared_ptr<LaunchProfile> profile) const
{
    QMap<QString, QString> mapping;
    // Holds just what is known without a session. processMinecraftArgs() adds the account values
    // to its own copy, which keeps them out of the JVM arguments filled by extraArguments().
    mapping.insert(QStringLiteral("profile_name"), name());
    mapping.insert(QStringLiteral("version_name"), profile->getMinecraftVersion());
    mapping.insert(QStringLiteral("version_type"), profile->getMinecraftVersionType());
    mapping.insert(QStringLiteral("game_directory"), QDir(gameRoot()).absolutePath());
    mapping.insert(QStringLiteral("game_assets"), assetsFolderFor(*profile));
    mapping.insert(QStringLiteral("assets_root"), QDir(QStringLiteral("assets/")).absolutePath());
    mapping.insert(QStringLiteral("assets_index_name"), profile->getMinecraftAssets()->id);

    // Stays empty without application services or a metadata cache, and "${library_directory}" is
    // then replaced by nothing.
    QString libraries;
    if (Tarvel::ApplicationServices* services = Tarvel::services()) {
        if (const std::shared_ptr<HttpMetaCache> cache = services->metacache())
            libraries = cache->getBasePath(QStringLiteral("libraries"));
    }
    mapping.insert(QStringLiteral("library_directory"), libraries);
    return mapping;
}

QStringList MinecraftInstance::processMinecraftArgs(AuthSessionPtr session, MinecraftTargetPtr targetToJoin) const
{
    const std::shared_ptr<LaunchProfile> profile = m_components->getProfile();
    // The template is split at spaces before its placeholders are filled. An instance called "My
    // Pack" therefore stays one argument, where splitting afterwards would make two.
    QStringList templated = profile->getMinecraftArguments().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& tweaker : profile->getTweakers())
        templated << QStringLiteral("--tweakClass") << tweaker;

    QMap<QString, QString> mapping = makeProfileVarMapping(profile);
    // Without a session these names are missing from the map, so their placeholders turn into
    // empty strings; the arguments themselves stay in the list and keep their positions.
    if (session) {
        mapping.insert(QStringLiteral("auth_session"), session->sessionId);
        mapping.insert(QStringLiteral("auth_access_token"), session->accessToken);
        mapping.insert(QStringLiteral("auth_player_name"), session->playerName);
        mapping.insert(QStringLiteral("auth_uuid"), session->profileId);
        mapping.insert(QStringLiteral("user_properties"), QStringLiteral("{}"));
        mapping.insert(QStringLiteral("user_type"), session->userType);
    }

    QStringList arguments;
    for (const QString& argument : std::as_const(templated))
        arguments << replaceTokensIn(argument, mapping);

    // The join target is the user's (or a shared link's) text: it is passed as it is, never
    // filled from the placeholders, so "${auth_access_token}" in an address stays text.
    if (targetToJoin) {
        const QSet<QString> profileTraits = profile->getTraits();
        // An address goes before a world when a target has both.
        if (!targetToJoin->address.isEmpty()) {
            // With the trait, address and port form one argument, such as "--quickPlayMultiplayer
            // host:25565". Without it they are passed as "--server host --port 25565".
            if (profileTraits.contains(QStringLiteral("feature:is_quick_play_multiplayer"))) {
                arguments << QStringLiteral("--quickPlayMultiplayer")
                          << targetToJoin->address + QLatin1Char(':') + QString::number(targetToJoin->port);
            } else {
                arguments << QStringLiteral("--server") << targetToJoin->address << QStringLiteral("--port")
                          << QString::number(targetToJoin->port);
            }
        } else if (!targetToJoin->world.isEmpty() && profileTraits.contains(QStringLiteral("feature:is_quick_play_singleplayer"))) {
            // Joining a world has no older form to fall back on: without the trait the target adds
            // no argument, and the game starts as usual.
            arguments << QStringLiteral("--quickPlaySingleplayer") << targetToJoin->world;
        }
    }

    if (session && session->launchMode == AuthSession::Demo)
        arguments << QStringLiteral("--demo");
    return arguments;
}

// Environment

QMap<QString, QString> MinecraftInstance::getVariables()
{
    QMap<QString, QString> variables;
    variables.insert(QStringLiteral("INST_NAME"), name());
    variables.insert(QStringLiteral("INST_ID"), id());
    variables.insert(QStringLiteral("INST_DIR"), QDir::toNativeSeparators(QDir(instanceRoot()).absolutePath()));
    variables.insert(QStringLiteral("INST_MC_DIR"), QDir::toNativeSeparators(QDir(gameRoot()).absolutePath()));
    const QString java = settings()->get(QStringLiteral("JavaPath")).toString();
    // With no Java path the variable is still set, but empty; an empty path is not handed to
    // nativePath(), which is meant for real files.
    variables.insert(QStringLiteral("INST_JAVA"), java.isEmpty() ? QString() : nativePath(java));
    // Runs javaArguments() in full, so these variables, and the environments built from them, need
    // a resolved launch profile.
    variables.insert(QStringLiteral("INST_JAVA_ARGS"), javaArguments().join(QLatin1Char(' ')));
    variables.insert(QStringLiteral("NO_COLOR"), QStringLiteral("1"));
    return variables;
}

QProcessEnvironment MinecraftInstance::createEnvironment()
{
    // Three layers, where a later one replaces equal names: the cleaned environment of the
    // launcher, the instance's variables, and last the user's own. A user can therefore set even
    // INST_JAVA or NO_COLOR to something else.
    QProcessEnvironment environment = CleanEnviroment();
    const QMap<QString, QString> variables = getVariables();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        environment.insert(it.key(), it.value());

    const QVariantMap custom = Json::toMap(settings()->get(QStringLiteral("Env")).toString());
    for (auto it = custom.cbegin(); it != custom.cend(); ++it)
        environment.insert(it.key(), it.value().toString());
    return environment;
}

QProcessEnvironment MinecraftInstance::createLaunchEnvironment()
{
    // The switches below write after the user's variables are in place. With UseZink on, for
    // example, a GALLIUM_DRIVER from the Env setting is replaced.
    QProcessEnvironment environment = createEnvironment();
    const SettingsObjectPtr s = settings();
    Tarvel::ApplicationServices* services = Tarvel::services();

    const bool mangoHudFound = services && (services->capabilities() & Tarvel::ApplicationServices::SupportsMangoHud);
    if (s->get(QStringLiteral("EnableMangoHud")).toBool() && mangoHudFound) {
        // Libraries already set for preloading stay, and stay in front: "a.so" becomes "a.so:"
        // followed by the MangoHud entries.
        const QString current = environment.value(QStringLiteral("LD_PRELOAD"));
        QStringList preload = current.isEmpty() ? QStringList() : current.split(QLatin1Char(':'));
        const QString library = LibraryUtils::findMangoHud();
        if (!library.isEmpty()) {
            const QDir folder = QFileInfo(library).absoluteDir();
            // The helpers are looked for beside the main library and added when present, since the
            // loader complains about a preload it cannot open. They go before the main library.
            for (const char* helper : {"libMangoHud_dlsym.so", "libMangoHud_opengl.so", "libMangoHud_shim.so"}) {
                const QString path = folder.filePath(QString::fromLatin1(helper));
                if (QFileInfo::exists(path))
                    preload << path;
            }
            preload << library;
        }
        environment.insert(QStringLiteral("LD_PRELOAD"), preload.join(QLatin1Char(':')));
        // Set even when no library was found to preload, because the variable also switches on
        // MangoHud's Vulkan layer, which needs no preload.
        environment.insert(QStringLiteral("MANGOHUD"), QStringLiteral("1"));
    }

    // The service is not asked unless the switch is on, as the call can block until its time-out.
    // When it names no discrete card, these general variables are set: DRI_PRIME for Mesa drivers
    // and the others for NVIDIA's.
    if (s->get(QStringLiteral("UseDiscreteGpu")).toBool() && !GpuSwitching::applyDiscreteGpuEnvironment(environment)) {
        environment.insert(QStringLiteral("DRI_PRIME"), QStringLiteral("1"));
        environment.insert(QStringLiteral("__NV_PRIME_RENDER_OFFLOAD"), QStringLiteral("1"));
        environment.insert(QStringLiteral("__VK_LAYER_NV_optimus"), QStringLiteral("NVIDIA_only"));
        environment.insert(QStringLiteral("__GLX_VENDOR_LIBRARY_NAME"), QStringLiteral("nvidia"));
    }

    // Has to follow the graphics card block. Both write __GLX_VENDOR_LIBRARY_NAME, and Zink is
    // part of Mesa, so with both switches on "mesa" must replace "nvidia".
    if (s->get(QStringLiteral("UseZink")).toBool()) {
        environment.insert(QStringLiteral("__GLX_VENDOR_LIBRARY_NAME"), QStringLiteral("mesa"));
        environment.insert(QStringLiteral("MESA_LOADER_DRIVER_OVERRIDE"), QStringLiteral("zink"));
        environment.insert(QStringLiteral("GALLIUM_DRIVER"), QStringLiteral("zink"));
        environment.insert(QStringLiteral("LIBGL_KOPPER_DRI2"), QStringLiteral("1"));
    }

    // The user's own setting is checked and not the finished environment, so a RESOURCE_NAME
    // inherited from the launcher is replaced while one the user entered is kept.
    if (!Json::toMap(s->get(QStringLiteral("Env")).toString()).contains(QStringLiteral("RESOURCE_NAME")))
        environment.insert(QStringLiteral("RESOURCE_NAME"), BuildConfig.name);
    return environment;
}

// Descriptions

QString MinecraftInstance::getStatusbarDescription()
{
    QString version = m_components->getComponentVersion(minecraftUid);
    // A list never read is read once; a loaded one is left alone, so a resolution under way
    // (of a launch, of the component page) is never cut short from here.
    if (version.isEmpty() && !m_components->isLoaded() && !m_components->currentUpdateTask()) {
        // Offline mode keeps a mere status text from waiting on the network.
        m_components->reload(Net::Mode::Offline);
        version = m_components->getComponentVersion(minecraftUid);
    }

    QString description = tr("Minecraft %1").arg(version);
    if (settings()->get(QStringLiteral("ShowGameTime")).toBool()) {
        const bool noDays = globalSettings() && globalSettings()->get(QStringLiteral("ShowGameTimeWithoutDays")).toBool();
        // Both values are needed for this sentence: the date comes from the last launch and the
        // duration from the last session. The total below has its own test and can appear alone.
        if (lastTimePlayed() > 0 && lastLaunch() > 0) {
            const QDateTime launched = QDateTime::fromMSecsSinceEpoch(lastLaunch());
            description += tr(", last played on %1 for %2")
                               .arg(QLocale().toString(launched, QLocale::ShortFormat), Time::prettifyDuration(lastTimePlayed(), noDays));
        }
        if (totalTimePlayed() > 0)
            description += tr(", total played for %1").arg(Time::prettifyDuration(totalTimePlayed(), noDays));
    }
    if (hasCrashed())
        description += tr(", has crashed.");
    return description;
}

QStringList MinecraftInstance::verboseDescription(AuthSessionPtr session, MinecraftTargetPtr targetToJoin)
{
    // Builds the lines section by section, most of them closed by an empty line. The launch
    // profile must be resolved, because main class, libraries and arguments come from it.
    QStringList out;
    const QString indent = QStringLiteral("  ");

    out << QStringLiteral("Components:");
    for (int row = 0; row < m_components->rowCount(); ++row) {
        const ComponentPtr component = m_components->getComponent(row);
        if (!component)
            continue;
        // The row is shown counted from 1. The three texts are filled in by one call, so a
        // component whose name contains "%3" is not mistaken for a further placeholder.
        out << indent +
                   QStringLiteral("%1) %2 (%3) %4").arg(row + 1).arg(component->getName(), component->getID(), component->getVersion());
    }
    out << QString();

    out << QStringLiteral("Launcher: ") + (isLegacy() ? QStringLiteral("legacy") : QStringLiteral("standard"));
    out << QStringLiteral("Main class: ") + getMainClass();
    out << QString();

    const auto listMods = [&](const shared_qobject_ptr<ModFolderModel>& model, const QString& title) {
        QList<Mod*> mods = model->allMods();
        // An empty model leaves out its title as well, so the text has no empty mod sections.
        if (mods.isEmpty())
            return;
        // Sorts this local list of pointers by file name without extension, in the user's locale;
        // the model keeps its own order.
        std::sort(mods.begin(), mods.end(), [](const Mod* a, const Mod* b) {
            return QString::localeAwareCompare(a->fileinfo().completeBaseName(), b->fileinfo().completeBaseName()) < 0;
        });
        out << title + QLatin1Char(':');
        for (const Mod* mod : std::as_const(mods)) {
            const QString modName = mod->fileinfo().completeBaseName();
            // Tested before the enabled state, so a mod that is a folder is listed as one whether
            // or not it is enabled.
            if (mod->type() == ResourceType::FOLDER)
                out << indent + QStringLiteral("[🖿] ") + modName + QStringLiteral(" (folder)");
            else if (mod->enabled())
                out << indent + QStringLiteral("[✔] ") + modName;
            else
                out << indent + QStringLiteral("[✘] ") + modName + QStringLiteral(" (disabled)");
        }
        out << QString();
    };
    listMods(loaderModList(), QStringLiteral("Mods"));
    listMods(coreModList(), QStringLiteral("Core Mods"));

    const std::shared_ptr<LaunchProfile> profile = m_components->getProfile();
    const QList<Library::Ptr> jarMods = profile->getJarMods();
    if (!jarMods.isEmpty()) {
        out << QStringLiteral("Jar Mods:");
        for (const Library::Ptr& jarMod : jarMods) {
            const QString fileName = jarMod->filename(runtimeContext());
            const QString displayName = jarMod->displayName();
            // The file name is added in brackets when the display name says something else;
            // otherwise it would appear twice.
            if (displayName.isEmpty() || displayName == fileName)
                out << indent + fileName;
            else
                out << indent + displayName + QStringLiteral(" (") + fileName + QLatin1Char(')');
        }
        out << QString();
    }

    const QSet<QString> traitSet = traits();
    if (!traitSet.isEmpty()) {
        out << QStringLiteral("Traits:");
        // A QSet has no fixed order, so these lines may come in a different order in another run.
        for (const QString& trait : traitSet)
            out << indent + trait;
        out << QString();
    }

    const SettingsObjectPtr s = settings();
    const bool nativeOpenal = s->get(QStringLiteral("UseNativeOpenAL")).toBool();
    const bool nativeGlfw = s->get(QStringLiteral("UseNativeGLFW")).toBool();
    if (nativeOpenal)
        out << QStringLiteral("Using system OpenAL.");
    if (nativeGlfw)
        out << QStringLiteral("Using system GLFW.");
    if (nativeOpenal || nativeGlfw)
        out << QString();

    QStringList jars;
    QStringList nativeJars;
    // The same query as in getClassPath() and getNativeJars(), made once here because both lists
    // are wanted.
    profile->getLibraryFiles(runtimeContext(), jars, nativeJars, getLocalLibraryPath(), binRoot(), true);
    out << QStringLiteral("Libraries:");
    for (const QString& jar : std::as_const(jars))
        out << indent + jar;
    out << QString();
    out << QStringLiteral("Native libraries:");
    for (const QString& jar : std::as_const(nativeJars))
        out << indent + jar;
    out << QString();

    // The folder this launch really extracts to and hands to the game, "natives-N".
    const LaunchTask::Ptr launch = launchTask();
    // With no launch task, or one that has no folder yet, the plain "natives" path in the instance
    // root is shown.
    const QString nativesFolder = launch ? launch->nativesFolder() : QString();
    out << QStringLiteral("Natives path:");
    out << indent + (nativesFolder.isEmpty() ? QDir(instanceRoot()).absoluteFilePath(QStringLiteral("natives/"))
                                             : QFileInfo(nativesFolder).absoluteFilePath());
    out << QString();

    out << QStringLiteral("Minecraft arguments:");
    // The filled-in arguments hold the session's access token and ids as they are.
    // createCensorFilter() supplies the texts to hide, so these lines should not go anywhere that
    // filter is not applied.
    out << indent + processMinecraftArgs(session, targetToJoin).join(QLatin1Char(' '));
    out << QString();

    if (s->get(QStringLiteral("LaunchMaximized")).toBool()) {
        out << QStringLiteral("Window size: max (if available)");
    } else {
        out << QStringLiteral("Window size: %1 x %2")
                   .arg(s->get(QStringLiteral("MinecraftWinWidth")).toInt())
                   .arg(s->get(QStringLiteral("MinecraftWinHeight")).toInt());
    }
    out << QString();

    const QVariantMap environment = Json::toMap(s->get(QStringLiteral("Env")).toString());
    if (!environment.isEmpty()) {
        // Users upload this log; the values they set may be tokens or passwords.
        out << QStringLiteral("Custom environment variables:");
        for (auto it = environment.cbegin(); it != environment.cend(); ++it)
            out << indent + it.key();
        out << QString();
    }
    return out;
}

// Launch menu

void MinecraftInstance::populateLaunchMenu(QMenu* menu)
{
    // An empty std::function tests as false, so without an installed builder the menu is left
    // untouched.
    if (const LaunchMenu::Builder& builder = LaunchMenu::builder())
        builder(menu, *this);
}

QList<LaunchMenuEntry> MinecraftInstance::launchMenuEntries(const QList<LaunchMenuProfiler>& profilers)
{
    // The list is in menu order: launch kinds, then the profiler group, then the launch profile
    // submenu. Nothing is started from here; an entry's kind and data tell the user interface what
    // to do.
    QList<LaunchMenuEntry> entries;

    LaunchMenuEntry launch;
    launch.kind = LaunchMenuEntry::Kind::Launch;
    launch.text = tr("&Launch");
    launch.shortcut = QKeySequence(QKeySequence::Open);
    entries << launch;

    LaunchMenuEntry offline;
    offline.kind = LaunchMenuEntry::Kind::LaunchOffline;
    offline.text = tr("Launch &Offline");
    offline.shortcut = QKeySequence(tr("Ctrl+Shift+O"));
    entries << offline;

    LaunchMenuEntry demo;
    demo.kind = LaunchMenuEntry::Kind::LaunchDemo;
    demo.text = tr("Launch &Demo");
    demo.shortcut = QKeySequence(tr("Ctrl+Alt+O"));
    QString version = m_components->getComponentVersion(minecraftUid);
    // The menu is often filled as soon as the instance is selected, before anything read its
    // component list: read once, as for the status line.
    if (version.isEmpty() && !m_components->isLoaded() && !m_components->currentUpdateTask()) {
        m_components->reload(Net::Mode::Offline);
        version = m_components->getComponentVersion(minecraftUid);
    }
    // Versions are compared part by part and not as text: "1.2.5" leaves the entry disabled,
    // "1.3.1" and "1.12.2" enable it.
    demo.enabled = Version(version) >= Version(QStringLiteral("1.3.1"));
    entries << demo;

    LaunchMenuEntry profilersTitle;
    profilersTitle.kind = LaunchMenuEntry::Kind::Separator;
    profilersTitle.text = tr("Profilers");
    entries << profilersTitle;

    const QString chosen = settings()->get(QStringLiteral("Profiler")).toString();
    LaunchMenuEntry none;
    none.kind = LaunchMenuEntry::Kind::NoProfiler;
    none.text = tr("&No Profiler");
    none.checkable = true;
    // Checked until a profiler in the loop matches the stored key. A key whose profiler is no
    // longer offered thus leaves "No Profiler" checked, and the exclusive group is not without a
    // choice.
    none.checked = true;
    entries << none;
    // Kept as an index and not as a reference, because appending entries may move the list's
    // storage.
    const qsizetype noneIndex = entries.size() - 1;
    for (const LaunchMenuProfiler& profiler : profilers) {
        LaunchMenuEntry entry;
        entry.kind = LaunchMenuEntry::Kind::Profiler;
        entry.text = profiler.name;
        entry.data = profiler.key;
        entry.checkable = true;
        entry.checked = profiler.key == chosen;
        // A chosen profiler that cannot be used stays checked but is disabled, so the user still
        // sees what is stored.
        entry.enabled = profiler.usable;
        if (entry.checked)
            entries[noneIndex].checked = false;
        entries << entry;
    }

    // An entry with its default values is a separator without a title.
    entries << LaunchMenuEntry{};
    LaunchMenuEntry launchProfiles;
    launchProfiles.kind = LaunchMenuEntry::Kind::LaunchProfiles;
    launchProfiles.text = tr("Launch profile");
    launchProfiles.objectName = QStringLiteral("tarvelLaunchProfilesMenu");
    entries << launchProfiles;
    return entries;
}

QList<LaunchMenuEntry> MinecraftInstance::launchProfileMenuEntries()
{
    const SettingsObjectPtr s = settings();
    const QList<Tarvel::LaunchProfiles::Profile> profiles = Tarvel::LaunchProfiles::loadProfiles(*s);
    const QString active = s->get(QStringLiteral("ActiveLaunchProfile")).toString();
    // The stored name may belong to a profile that has been renamed or deleted, so it is looked up
    // among the current ones. If it is not there, "Default" is checked below, and the stored name
    // itself is left alone.
    const bool activeKnown = std::any_of(profiles.cbegin(), profiles.cend(),
                                         [&](const Tarvel::LaunchProfiles::Profile& profile) { return profile.name == active; });

    QList<LaunchMenuEntry> entries;
    LaunchMenuEntry standard;
    standard.kind = LaunchMenuEntry::Kind::DefaultLaunchProfile;
    standard.text = tr("Default");
    standard.checkable = true;
    standard.checked = active.isEmpty() || !activeKnown;
    entries << standard;
    for (const Tarvel::LaunchProfiles::Profile& profile : profiles) {
        LaunchMenuEntry entry;
        entry.kind = LaunchMenuEntry::Kind::LaunchProfile;
        entry.text = profile.name;
        entry.data = profile.name;
        entry.checkable = true;
        entry.checked = profile.name == active;
        entries << entry;
    }
    return entries;
}

void MinecraftInstance::setProfiler(const QString& key)
{
    // Stored before the signal goes out, so a listener that reads the setting sees the new key.
    // The signal is sent even when the key is the same as before.
    settings()->set(QStringLiteral("Profiler"), key);
    Q_EMIT profilerChanged();
}

void MinecraftInstance::setAuthlibInjector(const QString& jarPath, const QString& serverAddress, const QByteArray& serverMetadata)
{
    // The three values belong together and are replaced together. extraArguments() reads them, so
    // they have to be set before the launch arguments are built; an empty jar path turns the agent
    // off.
    m_authlibInjectorJar = jarPath;
    m_authlibInjectorServer = serverAddress;
    m_authlibInjectorMetadata = serverMetadata;
}

QString MinecraftInstance::authlibInjectorPrefetchedArgument() const
{
    // Empty means there is nothing to prefetch, either because no agent is in use or because the
    // server's metadata is not at hand.
    if (m_authlibInjectorJar.isEmpty() || m_authlibInjectorMetadata.isEmpty())
        return QString();
    // Public data, so it may be on the command line; only its size is a concern there.
    const QString argument =
        QStringLiteral("-Dauthlibinjector.yggdrasil.prefetched=") + QString::fromLatin1(m_authlibInjectorMetadata.toBase64());
    // Base64 turns 3 bytes into 4 characters, so 9000 bytes of metadata take 12000. The limit is
    // applied to the whole argument, property name included.
    if (argument.size() > kMaxPrefetchedArgumentLength) {
        qWarning() << name() << "|"
                   << "The authentication server's metadata is too large for the command line; the agent fetches it itself";
        return QString();
    }
    return argument;
}

// Launch

QList<Task::Ptr> MinecraftInstance::createUpdateTask()
{
    // New task objects at each call, as a launch task takes them over as steps. createLaunchTask()
    // appends them in this order, and only when the session may go online.
    return {
        makeShared<FoldersTask>(this),
        makeShared<LibrariesTask>(this),
        makeShared<LegacyFMLLibrariesTask>(this),
        makeShared<AssetUpdateTask>(this),
    };
}

void MinecraftInstance::writeInstanceIcon()
{
    Tarvel::ApplicationServices* services = Tarvel::services();
    if (!services)
        return;
    const QByteArray png = services->instanceIconPng(iconKey(), 128);
    // An instance without an icon image is no failure, and a file written earlier stays where it
    // is.
    if (png.isEmpty())
        return;
    // A new instance has no game folder before its first launch; its icon must not wait for one.
    if (!FS::ensureFolderPathExists(gameRoot())) {
        qWarning() << name() << "|"
                   << "Cannot create the game folder" << gameRoot() << "for the instance icon";
        return;
    }
    // createLaunchTask() calls this directly, so an exception let through would end the launch
    // over an icon. It is logged instead.
    try {
        FS::write(FS::PathCombine(gameRoot(), QStringLiteral("icon.png")), png);
    } catch (const Exception& e) {
        qWarning() << name() << "|"
                   << "Cannot write the instance icon:" << e.cause();
    }
}

QMap<QString, QString> MinecraftInstance::createCensorFilter(const AuthSession& session)
{
    // Maps a secret text to what is shown in its place. Blank values are left out, since an empty
    // search text would match everywhere in the log, and so are the two constants that stand for a
    // missing session id or token.
    QMap<QString, QString> filter;
    if (session.sessionId != QLatin1String(AuthSession::kNoSessionId) && !session.sessionId.trimmed().isEmpty())
        filter.insert(session.sessionId, tr("<SESSION ID>"));
    if (session.accessToken != QLatin1String(AuthSession::kNoAccessToken) && !session.accessToken.trimmed().isEmpty())
        filter.insert(session.accessToken, tr("<ACCESS TOKEN>"));
    if (!session.profileId.trimmed().isEmpty())
        filter.insert(session.profileId, tr("<PROFILE ID>"));
    return filter;
}

MinecraftTargetPtr MinecraftInstance::joinTargetFromSettings()
{
    const SettingsObjectPtr s = settings();
    // In spite of its key, this one switch covers both the server and the world.
    if (!s->get(QStringLiteral("JoinServerOnLaunch")).toBool())
        return nullptr;
    const QString address = s->get(QStringLiteral("JoinServerOnLaunchAddress")).toString();
    // The address wins when both are filled in. With the switch on and both empty the result is
    // null, as if it were off.
    if (!address.isEmpty())
        return std::make_shared<MinecraftTarget>(MinecraftTarget::parse(address, false));
    const QString world = s->get(QStringLiteral("JoinWorldOnLaunch")).toString();
    if (!world.isEmpty())
        return std::make_shared<MinecraftTarget>(MinecraftTarget::parse(world, true));
    return nullptr;
}

shared_qobject_ptr<LaunchTask> MinecraftInstance::createLaunchTask(AuthSessionPtr session, MinecraftTargetPtr targetToJoin)
{
    // The steps and the censor filter below use the session without a check, so a missing one is
    // replaced by a default session.
    if (!session)
        session = std::make_shared<AuthSession>();
    // The Java settings may have changed since they were last read, and the profile used by this
    // launch must match them.
    updateRuntimeContext();

    const LaunchTask::Ptr task = LaunchTask::create(this);
    writeInstanceIcon();

    task->appendStep(makeShared<TextPrint>(task.get(), QStringLiteral("Minecraft folder is:\n  ") + gameRoot() + QStringLiteral("\n"),
                                           MessageLevel::Launcher));
    task->appendStep(makeShared<CreateGameFolders>(task.get()));

    // The target in the settings is just a fallback: one passed in by the caller wins.
    if (!targetToJoin)
        targetToJoin = joinTargetFromSettings();

    // 25565 is Minecraft's default port; an address with another port is used as given. The step
    // gets the same shared target as the print and launch steps further down, so a change it makes
    // there reaches them.
    if (targetToJoin && !targetToJoin->isWorld() && targetToJoin->port == 25565)
        task->appendStep(makeShared<LookupServerAddress>(task.get(), targetToJoin->address, targetToJoin));

    const Net::Mode netmode = session->localFilesOnly() ? Net::Mode::Offline : Net::Mode::Online;
    // Comes before the steps that need the launch profile, as main class, class path and arguments
    // are drawn from the loaded components. A session limited to local files loads them offline.
    task->appendStep(makeShared<TaskStepWrapper>(task.get(), makeShared<MinecraftLoadAndCheck>(this, netmode)));
    task->appendStep(makeShared<AutoInstallJava>(task.get()));
    task->appendStep(makeShared<CheckJava>(task.get()));
    task->appendStep(makeShared<VerifyJavaInstall>(task.get()));
    // Placed before the launch step, since extraArguments() adds the agent only once
    // setAuthlibInjector() has been given its jar.
    task->appendStep(makeShared<EnsureAuthlibInjector>(task.get(), session));

    if (!getPreLaunchCommand().isEmpty()) {
        auto step = makeShared<PreLaunchCommand>(task.get());
        // The command runs in the game folder, which is one reason why CreateGameFolders stands
        // near the start of the list.
        step->setWorkingDirectory(gameRoot());
        task->appendStep(step);
    }

    // With local files alone, claiming the account and the update tasks are left out, and one step
    // concerned with the offline libraries takes their place.
    if (session->localFilesOnly()) {
        task->appendStep(makeShared<EnsureOfflineLibraries>(task.get(), this));
    } else {
        task->appendStep(makeShared<ClaimAccount>(task.get(), session));
        for (const Task::Ptr& update : createUpdateTask())
            task->appendStep(makeShared<TaskStepWrapper>(task.get(), update));
    }

    task->appendStep(makeShared<EnsureOptiFine>(task.get(), this));
    task->appendStep(makeShared<EnsureManagedMod>(task.get(), this));
    task->appendStep(makeShared<ModMinecraftJar>(task.get()));
    // Goes before PrintInstanceInfo, because verboseDescription() lists the mods that the models
    // hold at that moment.
    task->appendStep(makeShared<ScanModFolders>(task.get()));
    task->appendStep(makeShared<EnsureAvailableMemory>(task.get(), this));
    task->appendStep(makeShared<PrintInstanceInfo>(task.get(), session, targetToJoin));
    task->appendStep(makeShared<ExtractNatives>(task.get()));
    task->appendStep(makeShared<ReconstructAssets>(task.get()));

    {
        auto step = makeShared<LauncherPartLaunch>(task.get());
        step->setWorkingDirectory(gameRoot());
        step->setAuthSession(session);
        // The same session and target objects that earlier steps were given, not copies, so what
        // those steps wrote into them counts here.
        step->setTargetToJoin(targetToJoin);
        task->appendStep(step);
    }

    // Follows the launch step in the list because it is the command for after the game's exit;
    // with no command set there is no step.
    if (!getPostExitCommand().isEmpty()) {
        auto step = makeShared<PostLaunchCommand>(task.get());
        step->setWorkingDirectory(gameRoot());
        task->appendStep(step);
    }

    // Set before the task is handed out, so the filter is in place before a caller can start it.
    task->setCensorFilter(createCensorFilter(*session));

    // Appended last, so that quitting the launcher comes after the user's post-exit command.
    if (settings()->get(QStringLiteral("QuitAfterGameStop")).toBool())
        task->appendStep(makeShared<QuitAfterGameStop>(task.get()));

    // From here on launchTask() can find this launch, which is how verboseDescription() learns its
    // natives folder.
    setLaunchTask(task);
    return task;
}

