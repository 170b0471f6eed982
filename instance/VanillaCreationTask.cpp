/*
 * Builds the instance in the staging folder through the installed factory: settings object first,
 * then the instance on top of it, its name and icon, the component list and the memory choice.
 * Settings changes are held back until the end and written together. A failed step sets the error
 * text and returns null, so a returned instance has both its components and its settings saved.
 */
#include "VanillaCreationTask.h"

#include "FileSystem.h"
#include "InstanceFactory.h"
#include "settings/INISettingsObject.h"

VanillaCreationTask::VanillaCreationTask(BaseVersion::Ptr version) : m_version(std::move(version))
{
}

VanillaCreationTask::VanillaCreationTask(BaseVersion::Ptr version, QString loader, BaseVersion::Ptr loaderVersion)
    : m_version(std::move(version)), m_using_loader(true), m_loader(std::move(loader)), m_loader_version(std::move(loaderVersion))
{
}

std::unique_ptr<BaseInstance> VanillaCreationTask::createInstance()
{
    // The loader constructor turns m_using_loader on even for a null loader version, which is
    // refused here because its descriptor is read below.
    if (!m_version || (m_using_loader && !m_loader_version)) {
        setError(tr("No game version was chosen."));
        return nullptr;
    }
    setStatus(tr("Creating instance from version %1").arg(m_version->name()));

    InstanceFactory* factory = InstanceFactory::installed();
    if (!factory) {
        setError(tr("Game instances cannot be created in this build."));
        return nullptr;
    }
    auto settings = std::make_shared<INISettingsObject>(FS::PathCombine(m_stagingPath, QStringLiteral("instance.cfg")));
    std::unique_ptr<BaseInstance> instance(factory->createInstance(QStringLiteral("OneSix"), m_globalSettings, settings, m_stagingPath));
    if (!instance) {
        setError(tr("Game instances cannot be created in this build."));
        return nullptr;
    }

    // "instance.cfg" is written once, when this step ends, whichever way it ends.
    settings->suspendSave();
    // Covers the early returns too. Being declared after instance, it is destroyed first, so on
    // those paths the settings resume while the instance still exists.
    struct ResumeSave {
        INISettingsObject& settings;
        ~ResumeSave() { settings.resumeSave(); }
    } resume{*settings};

    // Named first, so that the list's first write is logged under the new instance's name.
    instance->setName(name());
    instance->setIconKey(m_instIcon);

    QList<InstanceFactory::Component> components{{QStringLiteral("net.minecraft"), m_version->descriptor(), true}};
    if (m_using_loader)
        components.append({m_loader, m_loader_version->descriptor(), false});
    if (!factory->setNewComponents(*instance, components)) {
        setError(tr("Could not write the component list of the new instance."));
        return nullptr;
    }

    // Set before saving resumes, so that both values go into the same write.
    if (m_automatic_memory) {
        instance->settings()->set(QStringLiteral("OverrideMemory"), true);
        instance->settings()->set(QStringLiteral("AutomaticMemory"), true);
    }
    // Resumed here and not left to the guard, whose destructor runs only after the result is
    // chosen: the check below has to see whether the write worked.
    settings->resumeSave();
    // A folder without its settings file is no instance the list shows.
    if (settings->hasUnsavedChanges()) {
        setError(tr("Could not save the settings of the new instance."));
        return nullptr;
    }
    return instance;
}
