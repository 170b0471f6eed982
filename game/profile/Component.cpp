/*
 * Tracks where a component's version data comes from and keeps the cached copy in step with it.
 * The data is either the component's own file or a metadata version; customize moves from the
 * second to the first and revert goes back. setVersion and revert look the selected version up in
 * the metadata index, and when it is not at hand they mark the component as not loaded. The cached
 * fields outlive the data, so the name and version can still be shown then.
 */
#include "Component.h"

#include <QFileInfo>

#include "ComponentRequirements.h"
#include "FileSystem.h"
#include "Index.h"
#include "PackProfile.h"
#include "ProfileUtils.h"

// The conflicts are listed in both directions: each of the first four loaders names the other
// three. A loader added to that group has to be entered in their lists as well. LiteLoader
// conflicts with none of them.
const QMap<QString, ModloaderMapEntry> Component::KNOWN_MODLOADERS = {
    {QStringLiteral("net.neoforged"),
     {ModPlatform::ModLoaderType::NeoForge,
      {QStringLiteral("net.minecraftforge"), QStringLiteral("net.fabricmc.fabric-loader"), QStringLiteral("org.quiltmc.quilt-loader")}}},
    {QStringLiteral("net.minecraftforge"),
     {ModPlatform::ModLoaderType::Forge,
      {QStringLiteral("net.neoforged"), QStringLiteral("net.fabricmc.fabric-loader"), QStringLiteral("org.quiltmc.quilt-loader")}}},
    {QStringLiteral("net.fabricmc.fabric-loader"),
     {ModPlatform::ModLoaderType::Fabric,
      {QStringLiteral("net.minecraftforge"), QStringLiteral("net.neoforged"), QStringLiteral("org.quiltmc.quilt-loader")}}},
    {QStringLiteral("org.quiltmc.quilt-loader"),
     {ModPlatform::ModLoaderType::Quilt,
      {QStringLiteral("net.minecraftforge"), QStringLiteral("net.neoforged"), QStringLiteral("net.fabricmc.fabric-loader")}}},
    {QStringLiteral("com.mumfrey.liteloader"), {ModPlatform::ModLoaderType::LiteLoader, {}}},
};

Component::Component(PackProfile* parent, const QString& uid) : m_parent(parent), m_uid(uid)
{
}

// Only the name and version are cached here; the requirements, conflicts and volatile flag wait
// for updateCachedData. No version is selected, so a revert without a setVersion before it leaves
// the component not loaded.
Component::Component(PackProfile* parent, const QString& uid, const VersionFile::Ptr& file)
    : m_parent(parent), m_uid(uid), m_cachedName(file->name), m_cachedVersion(file->version), m_file(file), m_loaded(true)
{
}

Component::~Component() = default;

QString Component::getName() const
{
    return m_cachedName.isEmpty() ? m_uid : m_cachedName;
}

VersionFile::Ptr Component::getVersionFile() const
{
    // The metadata version wins over the own file, which is why customize has to drop it.
    if (m_metaVersion)
        return m_metaVersion->data();
    return m_file;
}

Meta::VersionList::Ptr Component::getVersionList() const
{
    auto* index = ProfileUtils::metadataIndex();
    if (!index || !index->hasUid(m_uid))
        return nullptr;
    return index->get(m_uid);
}

QDateTime Component::getReleaseDateTime() const
{
    if (m_metaVersion)
        return m_metaVersion->time();
    if (m_file)
        return m_file->releaseTime;
    return QDateTime();
}

bool Component::isRevertible() const
{
    if (!isCustom())
        return false;
    auto* index = ProfileUtils::metadataIndex();
    // Knowing the uid is enough; whether the selected version can be found shows only in revert.
    return index && index->hasUid(m_uid);
}

QList<PatchProblem> Component::getProblems() const
{
    const VersionFile::Ptr file = getVersionFile();
    // Once a resolution has ended, its own problems say why the data is missing.
    if (!file)
        return m_problems.isEmpty() ? QList<PatchProblem>{{ProblemSeverity::Error, tr("Patch is not loaded yet.")}} : m_problems;
    return file->getProblems() + m_problems;
}

ProblemSeverity Component::getProblemSeverity() const
{
    const VersionFile::Ptr file = getVersionFile();
    // Matches getProblems, which reports an error too while there is no data and nothing else to
    // tell.
    if (!file)
        return ProblemSeverity::Error;
    return std::max(file->getProblemSeverity(), m_problemSeverity);
}

bool Component::setEnabled(bool state)
{
    // Only disabling can be refused; enabling succeeds for any component.
    if (!state && !canBeDisabled())
        return false;
    const bool disabled = !state;
    // Setting the present state again succeeds without a signal.
    if (disabled != m_disabled) {
        m_disabled = disabled;
        Q_EMIT dataChanged();
    }
    return true;
}

QString Component::patchFilePath() const
{
    return m_parent ? m_parent->patchFilePath(m_uid) : QString();
}

Meta::Version::Ptr Component::loadedMetaVersion() const
{
    auto* index = ProfileUtils::metadataIndex();
    // A component made from its own file has no selected version to look up.
    if (!index || m_version.isEmpty())
        return nullptr;
    Meta::Version::Ptr version = index->get(m_uid, m_version);
    // Data at hand, also a copy an offline load accepted; whether it must be checked against
    // the server again is the resolution's concern.
    if (version && version->data() && version->isLoadedFor(Net::Mode::Offline))
        return version;
    return nullptr;
}

void Component::setVersion(const QString& version)
{
    if (version == m_version)
        return;
    m_version = version;
    // A custom component keeps using its own file, so the new selection is only remembered until
    // revert looks it up.
    if (m_loaded && !isCustom()) {
        // Set by hand because updateCachedData leaves the version alone when there is no data. If
        // the metadata is at hand, the version named in its file replaces this one.
        m_cachedVersion = version;
        m_metaVersion = loadedMetaVersion();
        if (!m_metaVersion)
            m_loaded = false;
        updateCachedData();
    }
    Q_EMIT dataChanged();
}

void Component::updateCachedData()
{
    const VersionFile::Ptr file = getVersionFile();
    bool changed = false;
    // The fields are compared one by one so that a refresh with the same data sends no signal.
    if (file) {
        if (m_cachedName != file->name) {
            m_cachedName = file->name;
            changed = true;
        }
        if (m_cachedVersion != file->version) {
            m_cachedVersion = file->version;
            changed = true;
        }
        if (m_cachedVolatile != file->isVolatile) {
            m_cachedVolatile = file->isVolatile;
            changed = true;
        }
        if (!deepCompare(m_cachedRequires, file->requirements)) {
            m_cachedRequires = file->requirements;
            changed = true;
        }
        if (!deepCompare(m_cachedConflicts, file->conflicts)) {
            m_cachedConflicts = file->conflicts;
            changed = true;
        }
    } else {
        // Without version data nothing is known about the requirements any more.
        m_cachedRequires.clear();
        m_cachedConflicts.clear();
        changed = true;
    }
    if (changed)
        Q_EMIT dataChanged();
}

bool Component::revert()
{
    if (!isCustom())
        return true;
    const QString path = patchFilePath();
    // Deletion comes before any change to the members, so a failure leaves the component custom as
    // it was. A missing file is no failure.
    if (!path.isEmpty() && QFileInfo::exists(path) && !FS::deletePath(path))
        return false;
    m_file.reset();
    // The own file is gone by now, so without a metadata version at hand there is no data left and
    // the component counts as not loaded.
    m_metaVersion = loadedMetaVersion();
    if (!m_metaVersion)
        m_loaded = false;
    Q_EMIT dataChanged();
    return true;
}

bool Component::customize()
{
    // There must be metadata to copy from, so a component that is already custom or has no data
    // attached is refused.
    if (isCustom() || !m_metaVersion || !m_metaVersion->data())
        return false;
    const QString path = patchFilePath();
    if (path.isEmpty() || !FS::ensureFilePathExists(path))
        return false;
    const VersionFile::Ptr file = m_metaVersion->data();
    // Written to disk before the members change; if saving fails, the component stays on its
    // metadata version.
    if (!ProfileUtils::saveJsonFile(file, path))
        return false;
    // The own file shares the metadata's data object, and that reference keeps it alive when the
    // metadata version is dropped next.
    m_file = file;
    m_metaVersion.reset();
    Q_EMIT dataChanged();
    return true;
}

void Component::addComponentProblem(ProblemSeverity severity, const QString& description)
{
    m_problems.append({severity, description});
    // The severity only rises: a milder problem added after an error leaves it at error.
    if (severity > m_problemSeverity)
        m_problemSeverity = severity;
}

void Component::addLoadProblem(const QString& description)
{
    m_problems.prepend({ProblemSeverity::Error, description});
    // Set directly, whatever was recorded before; only resetComponentProblems takes it back.
    m_problemSeverity = ProblemSeverity::Error;
    m_loadProblem = true;
}

void Component::resetComponentProblems()
{
    m_problems.clear();
    m_problemSeverity = ProblemSeverity::None;
    m_loadProblem = false;
    Q_EMIT dataChanged();
}
