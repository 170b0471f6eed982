#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

#include "versionfile/Agent.h"
#include "versionfile/Library.h"
#include "versionfile/MojangDownloadInfo.h"
#include "versionfile/ProblemProvider.h"
#include "versionfile/RuntimeContext.h"
#include "versionfile/VersionFile.h"

// The launch data of an instance: the version files of its enabled components laid over each
// other in list order. Built by PackProfile::getProfile and never changed afterwards; holders of an
// old profile keep a valid object when the list builds a new one.
class LaunchProfile : public ProblemProvider {
public:
    ~LaunchProfile() override;

    // Lays one version file over what the profile holds.
    void applyVersionFile(const VersionFile::Ptr& file, const RuntimeContext& runtimeContext);
    // Raises the worst severity (for a component that has no version file).
    void applyProblemSeverity(ProblemSeverity severity);

    QList<PatchProblem> getProblems() const override { return {}; }
    ProblemSeverity getProblemSeverity() const override { return m_problemSeverity; }

    QString getMinecraftVersion() const { return m_minecraftVersion; }
    QString getMinecraftVersionType() const { return m_minecraftVersionType; }
    // The game's asset index; without one, the vendor's "legacy" index (made anew on each call).
    MojangAssetIndexInfo::Ptr getMinecraftAssets() const;
    QString getMinecraftArguments() const { return m_minecraftArguments; }
    QStringList getJvmArgs() const { return m_jvmArgs; }
    QStringList getTweakers() const { return m_tweakers; }
    QString getMainClass() const { return m_mainClass; }
    QString getAppletClass() const { return m_appletClass; }
    QList<Library::Ptr> getLibraries() const { return m_libraries; }
    QList<Library::Ptr> getNativeLibraries() const { return m_nativeLibraries; }
    QList<Library::Ptr> getMavenFiles() const { return m_mavenFiles; }
    QList<Agent> getAgents() const { return m_agents; }
    Library::Ptr getMainJar() const { return m_mainJar; }
    QSet<QString> getTraits() const { return m_traits; }
    QList<Library::Ptr> getJarMods() const { return m_jarMods; }
    QList<int> getCompatibleJavaMajors() const { return m_compatibleJavaMajors; }
    QString getCompatibleJavaName() const { return m_compatibleJavaName; }

    // The class-path jars and the native archives for the runtime. overridePath holds the libraries
    // marked local; tempPath holds "minecraft.jar" patched with the jar mods, used in place of the
    // main jar when addJarMods is set and there are jar mods.
    void getLibraryFiles(const RuntimeContext& runtimeContext,
                         QStringList& jars,
                         QStringList& nativeJars,
                         const QString& overridePath,
                         const QString& tempPath,
                         bool addJarMods = true) const;

private:
    void applyLibrary(const Library::Ptr& library, const RuntimeContext& runtimeContext);

    QString m_minecraftVersion;
    QString m_minecraftVersionType;
    MojangAssetIndexInfo::Ptr m_minecraftAssets;
    QString m_minecraftArguments;
    QStringList m_jvmArgs;
    QStringList m_tweakers;
    QString m_mainClass;
    QString m_appletClass;
    QList<Library::Ptr> m_libraries;
    QList<Library::Ptr> m_mavenFiles;
    QList<Agent> m_agents;
    Library::Ptr m_mainJar;
    QList<Library::Ptr> m_nativeLibraries;
    QSet<QString> m_traits;
    QList<Library::Ptr> m_jarMods;
    QList<int> m_compatibleJavaMajors;
    QString m_compatibleJavaName;
    ProblemSeverity m_problemSeverity = ProblemSeverity::None;
};
