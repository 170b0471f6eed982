#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include "MetaVersion.h"
#include "MetaVersionList.h"
#include "ModPlatformTypes.h"
#include "QObjectPtr.h"
#include "Require.h"
#include "UpdateAction.h"
#include "versionfile/ProblemProvider.h"
#include "versionfile/VersionFile.h"

class PackProfile;

// One mod loader the launcher knows: its loader-type bit and the loaders it does not work with.
struct ModloaderMapEntry {
    ModPlatform::ModLoaderType type;
    QStringList conflictingUids;
};

// One entry of an instance's component list: the game, a mod loader, a library bundle or a jar
// mod. It remembers the version the user selected, a cached copy of what its version data said
// last (shown before any data is loaded), the version data itself once attached (its own patch
// file, or a metadata version) and the problems the resolution found. Shared by the list, the
// resolution and the pages through ComponentPtr; every change is announced by dataChanged.
class Component : public QObject, public ProblemProvider {
    Q_OBJECT
public:
    Component(PackProfile* parent, const QString& uid);
    // A custom component whose version data is the given file (never null); it starts loaded.
    Component(PackProfile* parent, const QString& uid, const VersionFile::Ptr& file);
    ~Component() override;

    QList<PatchProblem> getProblems() const override;
    ProblemSeverity getProblemSeverity() const override;

    QString getID() const { return m_uid; }
    // The cached name, else the uid.
    QString getName() const;
    // The cached version: what the version data said last, as the list shows it.
    QString getVersion() const { return m_cachedVersion; }
    // The version selected by the user or the resolution; empty for a component made with its own file.
    QString getSelectedVersion() const { return m_version; }
    // The metadata version's file when there is a metadata version, else the own file (may be null).
    VersionFile::Ptr getVersionFile() const;
    // The index's version list for the uid when the index knows it, else null; never creates one.
    Meta::VersionList::Ptr getVersionList() const;
    Meta::Version::Ptr getMeta() const { return m_metaVersion; }
    // The release time of the version data: the metadata version's, else the own file's; invalid
    // while nothing is attached.
    QDateTime getReleaseDateTime() const;

    bool isLoaded() const { return m_loaded; }
    bool isCustom() const { return m_file != nullptr; }
    bool isRevertible() const;
    bool isImportant() const { return m_important; }
    bool isDependencyOnly() const { return m_dependencyOnly; }
    bool isDisabled() const { return m_disabled; }
    bool isVolatile() const { return m_cachedVolatile; }
    bool canBeDisabled() const { return !m_important && !m_dependencyOnly; }
    bool isEnabled() const { return !(canBeDisabled() && m_disabled); }
    bool isRemovable() const { return !m_important; }
    const Meta::RequireSet& getCachedRequires() const { return m_cachedRequires; }
    const Meta::RequireSet& getCachedConflicts() const { return m_cachedConflicts; }

    // False, changing nothing, when asked to disable a component that cannot be disabled.
    bool setEnabled(bool state);
    void setVersion(const QString& version);
    void updateCachedData();
    // Deletes the patch file and returns to the metadata version; false when the file stays.
    bool revert();
    // Writes the metadata version's file as the component's own patch file and uses it.
    bool customize();

    void addComponentProblem(ProblemSeverity severity, const QString& description);
    // Says, first among the problems, why the version data could not be loaded.
    void addLoadProblem(const QString& description);
    bool hasLoadProblem() const { return m_loadProblem; }
    void resetComponentProblems();

    static const QMap<QString, ModloaderMapEntry> KNOWN_MODLOADERS;

Q_SIGNALS:
    void dataChanged();

private:
    friend class PackProfile;
    friend class ComponentUpdateTask;

    // The patch file path; empty when the uid cannot name a file.
    QString patchFilePath() const;
    // The loaded metadata version of the selected version, or null (then the component is unloaded).
    Meta::Version::Ptr loadedMetaVersion() const;

    PackProfile* m_parent = nullptr;
    QString m_uid;
    QString m_version;
    bool m_dependencyOnly = false;
    bool m_important = false;
    bool m_disabled = false;
    QString m_cachedName;
    QString m_cachedVersion;
    Meta::RequireSet m_cachedRequires;
    Meta::RequireSet m_cachedConflicts;
    bool m_cachedVolatile = false;
    Meta::Version::Ptr m_metaVersion;
    VersionFile::Ptr m_file;
    bool m_loaded = false;
    QList<PatchProblem> m_problems;
    ProblemSeverity m_problemSeverity = ProblemSeverity::None;
    bool m_loadProblem = false;
    UpdateAction m_updateAction = UpdateActionNone{};
};

using ComponentPtr = shared_qobject_ptr<Component>;
