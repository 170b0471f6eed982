/*
 * Folds version files one after another into a single set of launch data, then turns the result
 * into file lists. Single values such as the main class are replaced by a later file that sets
 * them, while lists such as the JVM arguments grow, so the order of the applyVersionFile calls
 * decides the outcome. Libraries go through applyLibrary, which keeps the newer of two versions
 * and holds native ones in a list of their own. getLibraryFiles only reads this state, so it
 * belongs after the last file has been applied.
 */
#include "LaunchProfile.h"

#include <QDir>

#include "FileSystem.h"
#include "Version.h"

LaunchProfile::~LaunchProfile() = default;

namespace {

// Leaves the version out, so that two versions of one library count as the same entry. The
// classifier is compared, so a classified variant stays beside the plain jar.
bool sameLibraryName(const GradleSpecifier& a, const GradleSpecifier& b)
{
    return a.groupId() == b.groupId() && a.artifactId() == b.artifactId() && a.classifier() == b.classifier();
}

// Version and extension count here, unlike in sameLibraryName, so two versions of one Maven file
// are both kept.
bool sameCoordinate(const GradleSpecifier& a, const GradleSpecifier& b)
{
    return a.serialize() == b.serialize() && a.groupId() == b.groupId() && a.artifactId() == b.artifactId() && a.version() == b.version() &&
           a.classifier() == b.classifier() && a.extension() == b.extension() && a.isValid() == b.isValid();
}

}  // namespace

void LaunchProfile::applyProblemSeverity(ProblemSeverity severity)
{
    if (severity > m_problemSeverity)
        m_problemSeverity = severity;
}

void LaunchProfile::applyLibrary(const Library::Ptr& library, const RuntimeContext& runtimeContext)
{
    if (!library || !library->isActive(runtimeContext))
        return;
    QList<Library::Ptr>& target = library->isNative() ? m_nativeLibraries : m_libraries;
    Library::Ptr copy = Library::limitedCopy(library);

    int match = -1;
    int matches = 0;
    for (int i = 0; i < target.size(); ++i) {
        if (sameLibraryName(target.at(i)->rawName(), copy->rawName())) {
            match = i;
            ++matches;
        }
    }
    // No match means a new library. With two or more matches there is no single entry to replace,
    // so the copy is added beside them.
    if (matches != 1) {
        target.append(copy);
        return;
    }
    // With 9.2 held and 9.6 applied, the new one takes over the old one's position in the list; an
    // equal or older version changes nothing.
    if (Version(copy->rawName().version()) > Version(target.at(match)->rawName().version()))
        target[match] = copy;
}

void LaunchProfile::applyVersionFile(const VersionFile::Ptr& file, const RuntimeContext& runtimeContext)
{
    if (!file)
        return;
    // Only the file with this uid may set the game version, its type and the asset index; other
    // files that carry these fields leave them unchanged.
    if (file->uid == QLatin1String("net.minecraft")) {
        if (!file->version.isEmpty())
            m_minecraftVersion = file->version;
        if (!file->type.isEmpty())
            m_minecraftVersionType = file->type;
        if (file->assetIndex)
            m_minecraftAssets = file->assetIndex;
    }
    if (file->mainJar)
        m_mainJar = file->mainJar;
    if (!file->mainClass.isEmpty())
        m_mainClass = file->mainClass;
    if (!file->appletClass.isEmpty())
        m_appletClass = file->appletClass;
    if (!file->minecraftArguments.isEmpty())
        m_minecraftArguments = file->minecraftArguments;
    m_jvmArgs += file->extraJvmArguments;

    // A tweaker named again by a later component moves to the end.
    QStringList tweakers;
    for (const QString& tweaker : std::as_const(m_tweakers)) {
        if (!file->extraTweakers.contains(tweaker))
            tweakers.append(tweaker);
    }
    // With a and b held and a file that names a, the result is b, a.
    tweakers += file->extraTweakers;
    m_tweakers = tweakers;

    m_jarMods += file->jarMods;
    m_traits.unite(file->traits);
    m_compatibleJavaMajors += file->compatibleJavaMajors;
    if (!file->compatibleJavaName.isEmpty())
        m_compatibleJavaName = file->compatibleJavaName;

    for (const Library::Ptr& library : std::as_const(file->libraries))
        applyLibrary(library, runtimeContext);

    for (const Library::Ptr& maven : std::as_const(file->mavenFiles)) {
        if (!maven || !maven->isActive(runtimeContext) || maven->isNative())
            continue;
        const bool present = std::any_of(m_mavenFiles.cbegin(), m_mavenFiles.cend(), [&](const Library::Ptr& existing) {
            return sameCoordinate(existing->rawName(), maven->rawName());
        });
        if (!present)
            m_mavenFiles.append(Library::limitedCopy(maven));
    }

    for (const Agent& agent : std::as_const(file->agents)) {
        if (!agent.library || !agent.library->isActive(runtimeContext) || agent.library->isNative())
            continue;
        m_agents.append(agent);
    }

    applyProblemSeverity(file->getProblemSeverity());
}

MojangAssetIndexInfo::Ptr LaunchProfile::getMinecraftAssets() const
{
    if (m_minecraftAssets)
        return m_minecraftAssets;
    return std::make_shared<MojangAssetIndexInfo>(QStringLiteral("legacy"));
}

void LaunchProfile::getLibraryFiles(const RuntimeContext& runtimeContext,
                                    QStringList& jars,
                                    QStringList& nativeJars,
                                    const QString& overridePath,
                                    const QString& tempPath,
                                    bool addJarMods) const
{
    // Natives for one word size are gathered apart and joined at the end by the Java architecture;
    // a value other than 32 or 64 adds neither list.
    QStringList native32;
    QStringList native64;
    jars.clear();
    nativeJars.clear();
    for (const Library::Ptr& library : m_libraries)
        library->getApplicableFiles(runtimeContext, jars, nativeJars, native32, native64, overridePath);
    if (m_mainJar) {
        // Only the path of the patched jar is named here; creating it is up to the caller.
        if (!m_jarMods.isEmpty() && addJarMods)
            jars.append(QDir(tempPath).absoluteFilePath(QStringLiteral("minecraft.jar")));
        else
            m_mainJar->getApplicableFiles(runtimeContext, jars, nativeJars, native32, native64, overridePath);
    }
    for (const Library::Ptr& library : m_nativeLibraries)
        library->getApplicableFiles(runtimeContext, jars, nativeJars, native32, native64, overridePath);
    if (runtimeContext.javaArchitecture == QLatin1String("32"))
        nativeJars += native32;
    else if (runtimeContext.javaArchitecture == QLatin1String("64"))
        nativeJars += native64;
}
