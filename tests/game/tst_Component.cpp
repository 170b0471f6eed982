/*
 * Exercises Component alone and inside a PackProfile: the name and version it reports, its
 * problems, change signals and cached requirements, and its moves between metadata and a custom
 * patch file. Each test gets new services and a new host on an instance folder below a temporary
 * directory. Tests that need no stored state construct a Component directly; the others write
 * zvt-pack.json, reload the host and fetch the component from the profile. These reloads run
 * offline, so any metadata they need has to be placed in the local copy first, which
 * loadLocalVersion does.
 */
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "FileSystem.h"
#include "Index.h"
#include "LockedFile.h"
#include "ProfileTestServices.h"
#include "TestHttpServer.h"
#include "TestPackProfileHost.h"
#include "profile/Component.h"
#include "profile/ComponentRequirements.h"
#include "profile/ProfileUtils.h"

namespace {

// Sets just the identifying fields; tests add problems, requirements or flags themselves. The
// component shares the returned object, so later changes to it are visible to the component as
// well.
VersionFile::Ptr makeFile(const QString& uid, const QString& name, const QString& version)
{
    auto file = std::make_shared<VersionFile>();
    file->uid = uid;
    file->name = name;
    file->version = version;
    return file;
}

}  // namespace

class ComponentTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ProfileTestServices> m_services;
    std::unique_ptr<TestPackProfileHost> m_host;

    PackProfile* profile() { return m_host->packProfile(); }
    // An empty argument gives the instance folder itself, which is how init uses it.
    QString instancePath(const QString& relative) { return QDir(m_dir->path()).filePath(QStringLiteral("instance/") + relative); }

    // Puts a component file into the local metadata copy and reads it offline, so the index holds
    // the version as loaded.
    Meta::Version::Ptr loadLocalVersion(const QString& uid, const QString& version, const QJsonObject& extra = {})
    {
        // The extra keys are the starting point, so the fixed keys below win over equal ones among
        // them.
        QJsonObject obj = extra;
        obj.insert(QStringLiteral("formatVersion"), 1);
        obj.insert(QStringLiteral("uid"), uid);
        obj.insert(QStringLiteral("version"), version);
        obj.insert(QStringLiteral("name"), QString(QStringLiteral("Name of ") + uid));
        // setVersionOnLoadedMetadataComponent compares against this exact time.
        obj.insert(QStringLiteral("releaseTime"), QStringLiteral("2021-05-06T07:08:09+00:00"));
        FS::write(m_services->path(QStringLiteral("meta/%1/%2.json").arg(uid, version)), QJsonDocument(obj).toJson());
        auto* index = m_services->metadataIndex();
        // The version is used right after start without running an event loop, so this offline
        // load has to finish within the call.
        index->loadVersion(uid, version, Net::Mode::Offline)->start();
        // The index hands out the same shared object that a component later returns from getMeta,
        // which lets tests compare the pointers.
        return index->get(uid, version);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_services = std::make_unique<ProfileTestServices>(m_dir->path());
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("instance")));
        m_host = std::make_unique<TestPackProfileHost>(instancePath(QString()));
    }

    void cleanup()
    {
        // Reverse order of init: the host goes while the services still exist, and the folder goes
        // last because both were set up on paths inside it.
        m_host.reset();
        m_services.reset();
        m_dir.reset();
    }

    void nameFallsBackToUid()
    {
        // With neither a version file nor metadata, the uid serves as the name.
        auto component = makeShared<Component>(profile(), QStringLiteral("org.example"));
        QCOMPARE(component->getName(), QStringLiteral("org.example"));
        auto named = makeShared<Component>(profile(), QStringLiteral("org.example"),
                                           makeFile(QStringLiteral("org.example"), QStringLiteral("Example"), QStringLiteral("2")));
        QCOMPARE(named->getName(), QStringLiteral("Example"));
        QCOMPARE(named->getVersion(), QStringLiteral("2"));
        // Constructing with a file makes the component custom and loaded, and the version comes
        // from that file. The selected version is a separate value and stays empty until something
        // selects one.
        QVERIFY(named->getSelectedVersion().isEmpty());
        QVERIFY(named->isLoaded());
        QVERIFY(named->isCustom());
    }

    void problemsWithoutVersionData()
    {
        auto component = makeShared<Component>(profile(), QStringLiteral("org.example"));
        // Lacking version data is an error in itself, reported as a single problem even though
        // nobody added one.
        QCOMPARE(component->getProblemSeverity(), ProblemSeverity::Error);
        const auto problems = component->getProblems();
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems.first().description, QStringLiteral("Patch is not loaded yet."));

        auto file = makeFile(QStringLiteral("org.example"), QStringLiteral("Example"), QStringLiteral("1"));
        file->addProblem(ProblemSeverity::Warning, QStringLiteral("from the file"));
        auto custom = makeShared<Component>(profile(), QStringLiteral("org.example"), file);
        // The component merges two sources of problems, the file's first and its own after them,
        // and its severity is the worst of both.
        custom->addComponentProblem(ProblemSeverity::Error, QStringLiteral("own"));
        QCOMPARE(custom->getProblemSeverity(), ProblemSeverity::Error);
        QCOMPARE(custom->getProblems().size(), 2);
        QCOMPARE(custom->getProblems().at(0).description, QStringLiteral("from the file"));
        QCOMPARE(custom->getProblems().at(1).description, QStringLiteral("own"));

        QSignalSpy changed(custom.get(), &Component::dataChanged);
        // Drops only the component's own problems. The one in the file stays, so the severity
        // falls from Error to Warning and not to None.
        custom->resetComponentProblems();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(custom->getProblemSeverity(), ProblemSeverity::Warning);
    }

    void setVersionOnUnloadedAndCustomComponents()
    {
        auto unloaded = makeShared<Component>(profile(), QStringLiteral("org.example"));
        QSignalSpy changed(unloaded.get(), &Component::dataChanged);
        unloaded->setVersion(QStringLiteral("1.0"));
        // Selecting the same version again changes nothing and emits nothing, hence one signal for
        // two calls.
        unloaded->setVersion(QStringLiteral("1.0"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(unloaded->getSelectedVersion(), QStringLiteral("1.0"));
        // Selecting is not loading: the choice is remembered, but a component that never had
        // version data has no version to report.
        QVERIFY(unloaded->getVersion().isEmpty());

        auto file = makeFile(QStringLiteral("org.example"), QStringLiteral("Example"), QStringLiteral("7"));
        auto custom = makeShared<Component>(profile(), QStringLiteral("org.example"), file);
        QSignalSpy customChanged(custom.get(), &Component::dataChanged);
        // For a custom component only the selection moves to 8. The file stays the same object and
        // its version 7 remains what getVersion reports, yet the change of selection is still
        // signalled.
        custom->setVersion(QStringLiteral("8"));
        QCOMPARE(customChanged.size(), 1);
        QCOMPARE(custom->getSelectedVersion(), QStringLiteral("8"));
        QCOMPARE(custom->getVersion(), QStringLiteral("7"));
        QCOMPARE(custom->getVersionFile(), file);
        QVERIFY(!custom->getMeta());
    }

    void setVersionOnLoadedMetadataComponent()
    {
        // Two versions are made available, one to start from and one to switch to.
        loadLocalVersion(QStringLiteral("org.example"), QStringLiteral("1.0"));
        const auto second = loadLocalVersion(QStringLiteral("org.example"), QStringLiteral("2.0"));
        // Loaded offline: usable offline, still to be checked against the server online.
        QVERIFY(second->data());
        QVERIFY(second->isLoadedFor(Net::Mode::Offline));
        QVERIFY(!second->isFullyLoaded());

        // Read from a list file; the first resolution (offline) loads it from the local copy.
        FS::write(instancePath(QStringLiteral("zvt-pack.json")),
                  R"({"formatVersion": 1, "components": [{"uid": "org.example", "version": "1.0", "cachedVersion": "0.9"}]})");
        // The cached version 0.9 differs from the selected 1.0 on purpose: getVersion would answer
        // 0.9 if the metadata had not been loaded, as cachedVersionBeforeLoading shows.
        QVERIFY(m_host->reload(Net::Mode::Offline).success);
        const ComponentPtr component = profile()->getComponent(QStringLiteral("org.example"));
        QVERIFY(component);
        QCOMPARE(component->getVersion(), QStringLiteral("1.0"));

        component->setVersion(QStringLiteral("2.0"));
        QCOMPARE(component->getVersion(), QStringLiteral("2.0"));
        // The switch takes effect within setVersion, because the index already holds 2.0 loaded;
        // no further reload is needed.
        QCOMPARE(component->getMeta(), second);
        QCOMPARE(component->getReleaseDateTime(), QDateTime(QDate(2021, 5, 6), QTime(7, 8, 9), Qt::UTC));

        // A version the index does not hold loaded leaves the component unloaded.
        component->setVersion(QStringLiteral("3.0"));
        QVERIFY(!component->getMeta());
        // Unlike the never loaded component in setVersionOnUnloadedAndCustomComponents, this one
        // reports the newly selected version although no data stands behind it.
        QCOMPARE(component->getVersion(), QStringLiteral("3.0"));
    }

    void cachedVersionBeforeLoading()
    {
        FS::write(instancePath(QStringLiteral("zvt-pack.json")),
                  R"({"formatVersion": 1, "components": [{"uid": "net.minecraft", "version": "1.20.1", "cachedVersion": "1.20"}]})");
        // Offline without any metadata: the resolution fails, nothing gets loaded.
        QVERIFY(m_host->reload(Net::Mode::Offline).success);
        // The reload counts as a success even so, and the component exists with what the list file
        // says about it.
        const ComponentPtr component = profile()->getComponent(QStringLiteral("net.minecraft"));
        // Until data is loaded, getVersion answers with the cached 1.20, while the selected
        // version keeps the 1.20.1 that is wanted. The profile's getComponentVersion follows the
        // former.
        QCOMPARE(component->getVersion(), QStringLiteral("1.20"));
        QCOMPARE(component->getSelectedVersion(), QStringLiteral("1.20.1"));
        QCOMPARE(profile()->getComponentVersion(QStringLiteral("net.minecraft")), QStringLiteral("1.20"));
    }

    void updateCachedDataWithoutVersionData()
    {
        FS::write(
            instancePath(QStringLiteral("zvt-pack.json")),
            R"({"formatVersion": 1, "components": [{"uid": "org.example", "cachedRequires": [{"uid": "net.minecraft"}], "cachedConflicts": [{"uid": "x"}]}]})");
        QVERIFY(m_host->reload(Net::Mode::Offline).success);
        const ComponentPtr component = profile()->getComponent(QStringLiteral("org.example"));
        // Makes sure the cached entry was read from the list file; otherwise the empty lists
        // checked below would prove nothing.
        QCOMPARE(int(component->getCachedRequires().size()), 1);
        QSignalSpy changed(component.get(), &Component::dataChanged);
        // With no version data the cached lists are cleared, not kept. Each of the two calls emits
        // a signal, although the second finds them already empty; with a file behind the
        // component, an update without a difference stays silent.
        component->updateCachedData();
        component->updateCachedData();
        QCOMPARE(changed.size(), 2);
        QVERIFY(component->getCachedRequires().empty());
        QVERIFY(component->getCachedConflicts().empty());
    }

    void updateCachedDataFromFile()
    {
        auto file = makeFile(QStringLiteral("org.example"), QStringLiteral("Example"), QStringLiteral("1"));
        auto component = makeShared<Component>(profile(), QStringLiteral("org.example"), file);
        QSignalSpy changed(component.get(), &Component::dataChanged);
        component->updateCachedData();
        // Nothing in the file differs yet from what the component holds, so the first update emits
        // no signal.
        QCOMPARE(changed.size(), 0);
        // Changing the shared file does not notify the component; the new values reach its cached
        // data with the next updateCachedData. Two fields change here, but that one call emits a
        // single signal.
        file->requirements.insert(Meta::Require{QStringLiteral("net.minecraft"), QStringLiteral("1.2"), QString()});
        file->isVolatile = true;
        component->updateCachedData();
        QCOMPARE(changed.size(), 1);
        QVERIFY(component->isVolatile());
        QCOMPARE(component->getCachedRequires().begin()->equals, QStringLiteral("1.2"));
    }

    void revert()
    {
        auto plain = makeShared<Component>(profile(), QStringLiteral("org.example"));
        QSignalSpy plainChanged(plain.get(), &Component::dataChanged);
        // A component that is not custom has nothing to undo: the call succeeds and stays silent.
        QVERIFY(plain->revert());
        QCOMPARE(plainChanged.size(), 0);

        // Custom, its file already gone: still dropped, with a signal.
        auto gone =
            makeShared<Component>(profile(), QStringLiteral("org.gone"), makeFile(QStringLiteral("org.gone"), QString(), QString()));
        QSignalSpy goneChanged(gone.get(), &Component::dataChanged);
        QVERIFY(gone->revert());
        QCOMPARE(goneChanged.size(), 1);
        QVERIFY(!gone->isCustom());
        // No metadata version was loaded for this uid, so once the file is dropped the component
        // has no data left.
        QVERIFY(!gone->isLoaded());

        // Custom with a patch file and a loaded metadata version behind it.
        const auto meta = loadLocalVersion(QStringLiteral("org.meta"), QStringLiteral("3"));
        const QString patch = profile()->patchFilePath(QStringLiteral("org.meta"));
        // The name differs from the "Name of org.meta" in the metadata, so the name check below
        // tells which of the two is in use.
        FS::write(patch, R"({"formatVersion": 1, "uid": "org.meta", "version": "3", "name": "custom"})");
        FS::write(instancePath(QStringLiteral("zvt-pack.json")),
                  R"({"formatVersion": 1, "components": [{"uid": "org.meta", "version": "3"}]})");
        QVERIFY(m_host->reload(Net::Mode::Offline).success);
        ComponentPtr component = profile()->getComponent(QStringLiteral("org.meta"));
        QVERIFY(component->isCustom());
        QCOMPARE(component->getName(), QStringLiteral("custom"));
        QVERIFY(component->isRevertible());
        QVERIFY(component->revert());
        QVERIFY(!QFileInfo::exists(patch));
        // Reverting deletes the patch file and attaches the version object the index already
        // holds, so the component is loaded again without another reload.
        QCOMPARE(component->getMeta(), meta);
        QVERIFY(component->isLoaded());
    }

    void revertKeepsComponentWhenFileStays()
    {
        const QString patch = profile()->patchFilePath(QStringLiteral("org.example"));
        QVERIFY(QDir().mkpath(patch));  // a folder with content cannot be removed as a file would
        const QString inner = QDir(patch).filePath(QStringLiteral("inner"));
        FS::write(inner, "x");
        auto custom =
            makeShared<Component>(profile(), QStringLiteral("org.example"), makeFile(QStringLiteral("org.example"), QString(), QString()));
        // Starts as true, so only a revert that really returns false satisfies the check after the
        // block.
        bool reverted = true;
        {
            // Holding the inner file locked keeps a recursive removal of the folder from
            // succeeding. The block ends the lock before the checks, so a failing check cannot
            // leave it in the way of cleanup.
            LockedFile lock(inner);
            QVERIFY2(lock.active(), "the file could not be locked");
            // Has to come before revert. It also makes the warning mandatory: Qt Test fails the
            // function if no matching message arrives.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Failed to remove files:"));
            reverted = custom->revert();
        }
        QVERIFY(!reverted);
        // A failed removal leaves the component custom, in keeping with the patch path that still
        // exists on disk.
        QVERIFY(custom->isCustom());
        QVERIFY(QFileInfo::exists(inner));
    }

    void customizeWritesThePatchFile()
    {
        // The main class is the value to follow: it exists only in the metadata, so finding it in
        // the patch file proves that the contents were carried over.
        loadLocalVersion(QStringLiteral("org.example"), QStringLiteral("5"), {{QStringLiteral("mainClass"), QStringLiteral("a.B")}});
        FS::write(instancePath(QStringLiteral("zvt-pack.json")),
                  R"({"formatVersion": 1, "components": [{"uid": "org.example", "version": "5"}]})");
        QVERIFY(m_host->reload(Net::Mode::Offline).success);
        ComponentPtr component = profile()->getComponent(QStringLiteral("org.example"));
        QVERIFY(component->getMeta());
        QSignalSpy changed(component.get(), &Component::dataChanged);
        QVERIFY(component->customize());
        QCOMPARE(changed.size(), 1);
        QVERIFY(component->isCustom());
        // From here on the component is backed by its patch file and no longer by the metadata
        // version.
        QVERIFY(!component->getMeta());
        // Reads the file back through the parser, which shows that what customize wrote is
        // accepted without problems.
        const auto read = ProfileUtils::parseJsonFile(QFileInfo(profile()->patchFilePath(QStringLiteral("org.example"))));
        QCOMPARE(read->mainClass, QStringLiteral("a.B"));
        QCOMPARE(read->getProblemSeverity(), ProblemSeverity::None);
        // A custom component cannot be customised again.
        QVERIFY(!component->customize());
    }

    void setEnabled()
    {
        auto component = makeShared<Component>(profile(), QStringLiteral("org.example"));
        QSignalSpy changed(component.get(), &Component::dataChanged);
        // The result tells whether the state is allowed, not whether it changed: repeating the
        // call returns true again but adds no signal.
        QVERIFY(component->setEnabled(false));
        QVERIFY(component->setEnabled(false));
        QCOMPARE(changed.size(), 1);
        QVERIFY(!component->isEnabled());
        QVERIFY(component->setEnabled(true));
        QCOMPARE(changed.size(), 2);
    }

    void importantAndDependencyOnlyCannotBeDisabled()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        // The setComponentVersion call below may start an update; with this override its metadata
        // requests go to the local server, so the server must be listening before its address is
        // taken.
        m_services->set(QStringLiteral("MetaURLOverride"), server.url(QStringLiteral("/meta/")).toString());
        FS::write(instancePath(QStringLiteral("zvt-pack.json")),
                  R"({"formatVersion": 1, "components": [{"uid": "org.user", "disabled": true},
                      {"uid": "org.dep", "dependencyOnly": true, "disabled": true},
                      {"uid": "org.important", "important": true, "disabled": true}]})");
        QVERIFY(m_host->reload(Net::Mode::Offline).success);
        const ComponentPtr user = profile()->getComponent(QStringLiteral("org.user"));
        const ComponentPtr dependency = profile()->getComponent(QStringLiteral("org.dep"));
        const ComponentPtr important = profile()->getComponent(QStringLiteral("org.important"));
        // All three entries are stored as disabled, but only this one is really off. Being
        // important or present only as a dependency overrides the stored mark, and
        // setEnabled(false) is refused for both.
        QVERIFY(!user->isEnabled());
        QVERIFY(dependency->isEnabled());
        QVERIFY(!dependency->setEnabled(false));
        QVERIFY(important->isEnabled());
        QVERIFY(!important->isRemovable());
        QVERIFY(!important->setEnabled(false));

        // Made important after the user disabled it: still marked disabled, enabling clears that.
        QVERIFY(profile()->setComponentVersion(QStringLiteral("org.user"), QStringLiteral("1"), true));
        QVERIFY(user->isImportant());
        // Two different questions: isDisabled reads the stored mark, while isEnabled gives the
        // effective state, in which being important outweighs the mark.
        QVERIFY(user->isDisabled());
        QVERIFY(user->isEnabled());
        QSignalSpy changed(user.get(), &Component::dataChanged);
        // The refused call emits nothing, so the single signal counted below comes from the
        // enabling call that clears the mark.
        QVERIFY(!user->setEnabled(false));
        QVERIFY(user->setEnabled(true));
        QCOMPARE(changed.size(), 1);
        QVERIFY(!user->isDisabled());
        // Waits for the update to end while the server, a local of this function, and the profile
        // still exist.
        QTRY_VERIFY(!profile()->currentUpdateTask());
    }

    void versionListOnlyWhenKnown()
    {
        auto component = makeShared<Component>(profile(), QStringLiteral("org.unknown"));
        // Asking for the list must not create an entry as a side effect, which is why the index is
        // checked after this call and not before it.
        QVERIFY(!component->getVersionList());
        QVERIFY(!m_services->metadataIndex()->hasUid(QStringLiteral("org.unknown")));
        // Looking up the uid in the index itself does create the entry. The component then finds a
        // list, although no version of it was ever loaded.
        m_services->metadataIndex()->get(QStringLiteral("org.unknown"));
        QVERIFY(component->getVersionList());
    }
};

// Runs with a core application and no GUI, which is enough for the signals and the waiting used
// above.
QTEST_GUILESS_MAIN(ComponentTest)
#include "tst_Component.moc"
