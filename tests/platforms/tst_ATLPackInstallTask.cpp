/*
 * Drives the ATLauncher pack installation from a locally served pack to an instance folder, and
 * checks what lands on disk, which requests the server saw and how the task ended. A test edits a
 * ServedPack; install() serves it, runs the task through the staging into the instance list, and
 * stores the failure text, warnings and end count in members the test then compares. Answers and
 * BlockedAnswers take the place of the dialogs. init() builds folder, services, server, metadata
 * and list afresh before a test and cleanup() takes them down, while a few tests run the task
 * without the staging and delete it themselves.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <functional>

#include "FileSystem.h"
#include "GameInstanceFactory.h"
#include "HttpMetaCache.h"
#include "InstanceFactory.h"
#include "InstanceList.h"
#include "InstanceStaging.h"
#include "MetaVersionList.h"
#include "NetJob.h"
#include "PlatformTestServices.h"
#include "TestArchive.h"
#include "TestHttpServer.h"
#include "TestMetadataRepo.h"
#include "TestServices.h"
#include "TestUtil.h"
#include "atlauncher/ATLPackInstallTask.h"
#include "modplatform/PackInstallQuestions.h"
#include "versionfile/Library.h"

using namespace ATLauncher;

namespace {

// What the install asked, and how the test answers; shared with the support the task owns.
struct Answers {
    // A list with nothing in it declines the optional mods and lets the install go on;
    // std::nullopt cancels the whole install, as cancellingTheOptionalModsAbortsBeforeDownloads()
    // shows.
    std::optional<QVector<QString>> optional = QVector<QString>();
    // Left empty, it means that no version was picked, which loaderVersions() expects to end in an
    // abort.
    QString chosenVersion;
    QStringList asked;
    QStringList messages;
    QStringList offered;
    QString chooserGameVersion;
};

// The task owns this object, so records kept in it would be gone with the task. They go into the
// shared Answers, which the test still holds after the install.
class RecordingSupport : public UserInteractionSupport {
public:
    explicit RecordingSupport(std::shared_ptr<Answers> answers) : m_answers(std::move(answers)) {}

    // Names are appended in the order the install offers them and are not cleared between calls,
    // so two installs in one test would add up in the same list.
    std::optional<QVector<QString>> chooseOptionalMods(const PackVersion&, QVector<VersionMod> mods) override
    {
        m_answers->asked.append(QStringLiteral("optional"));
        for (const VersionMod& mod : mods)
            m_answers->offered.append(mod.name);
        return m_answers->optional;
    }
    // A missing list is recorded as "version " with nothing after it, so a test comparing the
    // whole entry notices that no list was passed.
    QString chooseVersion(std::shared_ptr<Meta::VersionList> list, QString minecraftVersion) override
    {
        m_answers->asked.append(QStringLiteral("version ") + (list ? list->uid() : QString()));
        m_answers->chooserGameVersion = minecraftVersion;
        return m_answers->chosenVersion;
    }
    void displayMessage(QString message) override { m_answers->messages.append(message); }

private:
    std::shared_ptr<Answers> m_answers;
};

// Answers the blocked-files question by handing over local files in list order.
class BlockedAnswers : public PackInstallQuestions {
public:
    BlockedAnswers() { PackInstallQuestions::install(this); }
    ~BlockedAnswers() override { PackInstallQuestions::install(nullptr); }
    // This class scripts the question with the hash type; the other questions get a refusing
    // answer.
    UpdateAnswer askUpdate(QWidget*, const QString&) override { return Cancel; }
    bool confirmMissingIndex(QWidget*) override { return false; }
    std::optional<QStringList> chooseOptionalFiles(QWidget*, const QStringList&) override { return std::nullopt; }
    bool supplyBlockedFiles(QWidget*, QList<BlockedMod>&) override { return false; }
    // Pairs files with localFiles by index, not by name or address. A missing or empty local entry
    // leaves that file unmatched: with two local files for three blocked ones, the third keeps
    // matched unset and the install has to go on without it.
    bool supplyBlockedFilesWithHash(QWidget*, QList<BlockedMod>& files, const QString& hashType) override
    {
        // The parameter hides the member of the same name, so this-> is needed to store it.
        this->hashType = hashType;
        names.clear();
        for (int i = 0; i < files.size(); ++i) {
            names.append(files[i].name);
            if (i < localFiles.size() && !localFiles[i].isEmpty()) {
                files[i].matched = true;
                files[i].localPath = localFiles[i];
            }
        }
        // Independent of the matching above: with accept false the question is rejected even when
        // local files were handed over.
        return accept;
    }
    bool confirmRename(QWidget*, const QString&, const QString&) override { return false; }

    bool accept = true;
    QStringList localFiles;
    QStringList names;
    QString hashType;
};

// Lower-case hex, 32 digits, the form in which the pack documents built here state their MD5
// digests.
QString md5(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

QString sha1(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
}

// A file that is missing or cannot be opened reads as empty, so comparing with non-empty expected
// bytes checks presence and content in one step. Where the expected content is empty, existence
// needs its own check.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a client mod downloaded from the pack server. With "alpha.jar" the address becomes
// "mods/alpha.jar", which is also the key under which the bytes are found in ServedPack::files.
QJsonObject modEntry(const QString& name, const QString& file, const QString& type, QJsonObject extra = {})
{
    QJsonObject mod{{"name", name}, {"version", "1"}, {"url", QString("mods/" + file)}, {"file", file}, {"download", "server"},
                    {"type", type}, {"client", true}};
    // Inserting an existing key replaces its value, so extra can override a default such as
    // download or url as well as add fields.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        mod.insert(it.key(), it.value());
    return mod;
}

}  // namespace

// The pack being served: its configuration, configuration archive and files, changed by a row.
struct ServedPack {
    QJsonObject configs;
    QByteArray configsBody;  // replaces the document when not empty
    QList<TestArchive::Entry> configsZip;
    QByteArray configsZipBody;                        // replaces the archive when not empty
    QMap<QString, QByteArray> files;                  // by url below the server base
    QMap<QString, TestHttpServer::Response> answers;  // replace the plain answers of those files
    QString packName = QStringLiteral("Sky Factory 4");
    QString versionName = QStringLiteral("1.2.0");
    // Zero leaves the task's own limit in place; makeTask() passes on a positive value, in bytes.
    qint64 extractLimit = 0;
    // While true, serve() gives a mod without an md5 the digest of its bytes in files. Turn it off
    // when answers serves other bytes for the same address, or the download would fail its
    // checksum.
    bool fillDigests = true;
};

using PackChange = std::function<void(ServedPack&)>;
// Makes the function type storable in a QVariant, so that a data row can carry a change to the
// pack as a column and QFETCH can read it back.
Q_DECLARE_METATYPE(PackChange)

class ATLPackInstallTaskTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestMetadataRepo> m_repo;
    std::unique_ptr<GameInstanceFactory> m_factory;
    std::unique_ptr<InstanceList> m_list;
    std::shared_ptr<Answers> m_answers;
    QString m_failure;
    QStringList m_warnings;
    // Counts the finished signals of the pack task itself, not of the staging around it, so a task
    // that ended twice would show as 2.
    int m_ends = 0;
    bool m_aborted = false;

    QString instancesPath() const { return m_dir->filePath(QStringLiteral("instances")); }
    // init() writes the word "canary" here, beside the instances folder. Packs that try to reach
    // outside their staging aim at this file, and the tests then check that its content is
    // unchanged.
    QString canaryPath() const { return m_dir->filePath(QStringLiteral("canary")); }

    static QJsonObject fixture()
    {
        return QJsonDocument::fromJson(TestUtil::readData(QStringLiteral("platforms/atlauncher-configs.json"))).object();
    }

    // The files of the fixture: archives where a type unpacks them, plain bytes elsewhere.
    static QMap<QString, QByteArray> fixtureFiles(const QJsonObject& configs)
    {
        QMap<QString, QByteArray> files;
        // Keys are the mods' addresses, as serve() needs them. A plain file gets bytes made from
        // its own name, so a test can tell from the content that the right download reached the
        // right place.
        for (const QJsonValue& value : configs.value(QStringLiteral("mods")).toArray()) {
            const QJsonObject mod = value.toObject();
            const QString url = mod.value(QStringLiteral("url")).toString();
            const QString file = mod.value(QStringLiteral("file")).toString();
            if (file == QLatin1String("pack-configs.zip"))
                files.insert(url, TestArchive::bytes(QStringLiteral("zip"), {TestArchive::file("config/journeymap.cfg", "zoom=2\n"),
                                                                             TestArchive::file("scripts/recipes.zs", "recipes\n")}));
            else if (file == QLatin1String("res-extract.zip"))
                files.insert(url, TestArchive::bytes(QStringLiteral("zip"), {TestArchive::file("pack.mcmeta", "{}")}));
            else if (file == QLatin1String("bundle.zip"))
                files.insert(url, TestArchive::bytes(QStringLiteral("zip"), {TestArchive::file("inner/Bundled.jar", "bundled jar"),
                                                                             TestArchive::file("inner/Other.jar", "other")}));
            else
                files.insert(url, "bytes of " + file.toUtf8());
        }
        return files;
    }

    // Covers the mod types of the fixture document in one pack, together with a configuration
    // archive that overlaps them.
    ServedPack fullPack() const
    {
        ServedPack pack;
        pack.configs = fixture();
        pack.files = fixtureFiles(pack.configs);
        // The archive carries an older copy of a mod the pack also downloads.
        // installsEveryModTypeInPlace() expects the downloaded bytes at that path, so the mods
        // have to be put in place after the archive is unpacked or otherwise win over it.
        pack.configsZip = {TestArchive::file("config/forge.cfg", "forge settings\n"),
                           TestArchive::file("mods/journeymap-1.12.2-5.7.1.jar", "an old copy"),
                           TestArchive::file("options.txt", "gamma:1\n")};
        return pack;
    }

    // A pack with no loader and two plain mods, for the rows that break one thing.
    static ServedPack smallPack()
    {
        ServedPack pack;
        pack.packName = QStringLiteral("Small Pack");
        pack.versionName = QStringLiteral("1.0");
        // Alpha is mod 0 and Beta is mod 1, the indexes setMod() is called with. The configs entry
        // has an empty sha1, and the archive is still requested unless a test sets noConfigs.
        pack.configs = QJsonObject{{"version", "1.0"},
                                   {"minecraft", "1.12.2"},
                                   {"mods", QJsonArray{modEntry("Alpha", "alpha.jar", "mods"), modEntry("Beta", "beta.jar", "mods")}},
                                   {"configs", QJsonObject{{"filesize", 0}, {"sha1", ""}}}};
        pack.files = {{"mods/alpha.jar", "alpha bytes"}, {"mods/beta.jar", "beta bytes"}};
        pack.configsZip = {TestArchive::file("config/a.cfg", "a\n")};
        return pack;
    }

    // index must name a mod that is already in the list. An md5 set here survives, because serve()
    // fills in a digest just where none is given; that is how the mismatch row keeps its wrong
    // one.
    static void setMod(ServedPack& pack, int index, const QString& key, const QJsonValue& value)
    {
        // QJson containers are values: at() hands out a copy, so the changed mod goes back into
        // the array and the array back into the document. Leaving out either step would lose the
        // change.
        QJsonArray mods = pack.configs.value(QStringLiteral("mods")).toArray();
        QJsonObject mod = mods.at(index).toObject();
        mod.insert(key, value);
        mods[index] = mod;
        pack.configs.insert(QStringLiteral("mods"), mods);
    }

    // The bytes are filed under the mod's final url, after the overrides of modEntry(). Browser
    // mods are added with empty bytes; their address is then a key in files as well, so serve()
    // gives them the MD5 of no data.
    static void addMod(ServedPack& pack, const QJsonObject& mod, const QByteArray& bytes)
    {
        QJsonArray mods = pack.configs.value(QStringLiteral("mods")).toArray();
        mods.append(mod);
        pack.configs.insert(QStringLiteral("mods"), mods);
        pack.files.insert(mod.value(QStringLiteral("url")).toString(), bytes);
    }

    // Gives the folder name a pack is served under, which has to match the one the task requests:
    // "Sky Factory 4" becomes "SkyFactory4" and "Small Pack" becomes "SmallPack".
    static QString safeName(const QString& name)
    {
        QString safe = name;
        return safe.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
    }

    // Completes the pack in place and publishes its routes. The order matters: digests go into the
    // document first, then the archive is built and its own digest entered, and after that the
    // document is turned into text.
    void serve(ServedPack& pack)
    {
        if (pack.fillDigests) {
            QJsonArray mods = pack.configs.value(QStringLiteral("mods")).toArray();
            for (int i = 0; i < mods.size(); ++i) {
                QJsonObject mod = mods.at(i).toObject();
                const QString url = mod.value(QStringLiteral("url")).toString();
                // A digest the test has set is kept, even a wrong or malformed one. A mod whose
                // address has no bytes in files gets none.
                if (!mod.contains(QStringLiteral("md5")) && pack.files.contains(url))
                    mod.insert(QStringLiteral("md5"), md5(pack.files.value(url)));
                mods[i] = mod;
            }
            pack.configs.insert(QStringLiteral("mods"), mods);
        }
        // For the full pack this is /atl/packs/SkyFactory4/versions/1.2.0/, under which the
        // document and the configuration archive lie. The mods are served directly below /atl/
        // instead.
        const QString base = QStringLiteral("/atl/packs/%1/versions/%2/").arg(safeName(pack.packName), pack.versionName);
        const QByteArray zip =
            pack.configsZipBody.isEmpty() ? TestArchive::bytes(QStringLiteral("zip"), pack.configsZip) : pack.configsZipBody;
        QJsonObject configs = pack.configs.value(QStringLiteral("configs")).toObject();
        // "fill" is a marker for the digest of the archive, which is known just after the zip has
        // been built. Another value, such as an empty or a wrong one, is served as the test wrote
        // it.
        if (configs.value(QStringLiteral("sha1")).toString() == QLatin1String("fill")) {
            configs.insert(QStringLiteral("sha1"), sha1(zip));
            pack.configs.insert(QStringLiteral("configs"), configs);
        }
        // A raw body takes the place of the whole document, digests included, which allows text
        // that is not JSON at all.
        const QByteArray document = pack.configsBody.isEmpty() ? QJsonDocument(pack.configs).toJson() : pack.configsBody;
        m_server->route(base + QStringLiteral("Configs.json"), TestHttpServer::Response::ok(document, "application/json"));
        m_server->route(base + QStringLiteral("Configs.zip"), TestHttpServer::Response::ok(zip, "application/zip"));
        for (auto it = pack.files.cbegin(); it != pack.files.cend(); ++it)
            m_server->route(QStringLiteral("/atl/") + it.key(), TestHttpServer::Response::ok(it.value()));
        // Routed after the plain files, so that a special answer replaces the plain one for the
        // same address.
        for (auto it = pack.answers.cbegin(); it != pack.answers.cend(); ++it)
            m_server->route(QStringLiteral("/atl/") + it.key(), it.value());
    }

    // The caller has to hand the returned task to a staging or delete it. The support object
    // belongs to the task, while its records live on in m_answers.
    PackInstallTask* makeTask(const ServedPack& pack, InstallMode mode = InstallMode::Install)
    {
        auto* task = new PackInstallTask(new RecordingSupport(m_answers), pack.packName, pack.versionName, mode);
        task->setOriginalName(pack.packName);
        task->setVersion(pack.versionName);
        task->setIcon(QStringLiteral("atlauncher"));
        if (pack.extractLimit > 0)
            task->setMaxExtractedSize(pack.extractLimit);
        return task;
    }

    // Installs through the staging into the list; the folder of the new instance, or empty.
    QString install(ServedPack pack, const std::function<void(PackInstallTask*, InstanceStaging&)>& whileRunning = {})
    {
        // The pack is taken by value, so the digests filled in here do not reach the caller's copy
        // and a test can install the same pack twice. Serving comes first because the task
        // requests the configuration as soon as it starts.
        serve(pack);
        PackInstallTask* task = makeTask(pack);
        InstanceStaging staging(m_list.get(), task, m_services->settings());
        // The spies are connected before start() so that early signals count. The one on the pack
        // task is separate from those on the staging: m_ends is about the task, m_aborted about
        // the staging.
        QSignalSpy select(m_list.get(), &InstanceList::instanceSelectRequest);
        QSignalSpy finished(&staging, &Task::finished);
        QSignalSpy aborted(&staging, &Task::aborted);
        QSignalSpy childEnds(task, &Task::finished);
        staging.start();
        if (whileRunning)
            whileRunning(task, staging);
        // whileRunning may have spun the event loop until the staging ended, and waiting for a
        // finished signal that has already come would run into the 30 second limit. On a timeout
        // the marker text is returned and the result members keep their old values.
        if (!staging.isFinished() && !finished.wait(30000))
            return QStringLiteral("(timeout)");
        m_failure = staging.failReason();
        m_warnings = staging.warnings();
        m_aborted = !aborted.isEmpty();
        m_ends = int(childEnds.count());
        if (!staging.wasSuccessful())
            return {};
        // Success without a selection request gives an empty path, which the tests treat like a
        // failed install. Otherwise the id in the signal is the folder name below the instances
        // folder.
        return select.isEmpty() ? QString() : FS::PathCombine(instancesPath(), select.first().first().toString());
    }

    // What lies beside the instances and the data folder (which the cache makes on first use).
    QStringList outsideEntries() const
    {
        // Hidden entries are listed too, so a dot file written next to the canary shows up when
        // hostilePacks() compares the lists from before and after.
        QStringList entries = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        entries.removeAll(QStringLiteral("data"));
        return entries;
    }

    QStringList stagingLeftovers() const
    {
        return QDir(instancesPath() + QStringLiteral("/.tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Reads the component list the instance stores. A missing or unreadable file gives an empty
    // array, so checks on the number of components fail instead of crashing.
    static QJsonArray components(const QString& instance)
    {
        return QJsonDocument::fromJson(readFile(FS::PathCombine(instance, QStringLiteral("zvt-pack.json"))))
            .object()
            .value(QStringLiteral("components"))
            .toArray();
    }

    // Keeps the order of the stored list, which the tests compare because the libraries component
    // has to stand before the game and the pack's own component at the end.
    static QStringList componentUids(const QString& instance)
    {
        QStringList uids;
        for (const QJsonValue& value : components(instance))
            uids.append(value.toObject().value(QStringLiteral("uid")).toString());
        return uids;
    }

    // Empty when the instance has no such component, and also when the component carries no
    // version.
    static QString componentVersion(const QString& instance, const QString& uid)
    {
        for (const QJsonValue& value : components(instance)) {
            if (value.toObject().value(QStringLiteral("uid")).toString() == uid)
                return value.toObject().value(QStringLiteral("version")).toString();
        }
        return {};
    }

    // Picks among the components the pack itself contributed, counted from 0 in list order. With
    // libraries and own settings, as in the full pack, 0 is the libraries component and 1 the
    // pack's own. When a pack brings just one of the two, that one is 0, which is how
    // mainClassDepends() finds the main class. An empty object means there is no such component.
    static QJsonObject ownComponent(const QString& instance, int which)
    {
        int seen = 0;
        for (const QString& uid : componentUids(instance)) {
            if (!uid.startsWith(QLatin1String("org.quorvik.atlauncher.")))
                continue;
            // The counter goes up for matching components alone, since the others were skipped
            // above. The details are in a patch file named after the uid, not in the component
            // list.
            if (seen++ == which)
                return QJsonDocument::fromJson(readFile(instance + QStringLiteral("/patches/") + uid + QStringLiteral(".json"))).object();
        }
        return {};
    }

    // Publishes the small set of versions the tests choose from. The rows of
    // loaderVersions_data(), libraryNames_data() and sharedLibraries_data() depend on these
    // versions, flags and dates, so a change here has to be matched there.
    void publishMetadata()
    {
        // The game's own libraries are the yardstick for the pack's: guava 17.0 makes a pack's
        // 16.0 count as older and its 18.0 as newer, and launchwrapper 1.12 must not be taken from
        // a pack.
        const QJsonArray gameLibraries{QJsonObject{{"name", "com.google.guava:guava:17.0"}},
                                       QJsonObject{{"name", "net.minecraft:launchwrapper:1.12"}}};
        m_repo->addVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.12.2"),
                           QJsonObject{{"mainClass", "net.minecraft.client.main.Main"}, {"libraries", gameLibraries}});
        m_repo->addVersion(QStringLiteral("net.minecraft"), QStringLiteral("1.16.5"),
                           QJsonObject{{"mainClass", "net.minecraft.client.main.Main"}});
        const QJsonArray on1122 = TestMetadataRepo::requirements({{"net.minecraft", "1.12.2", ""}});
        // Forge states a main class here, which is why the full pack's own component is expected
        // to have none.
        const QJsonObject forgeFile{{"requires", on1122},
                                    {"mainClass", "net.minecraft.launchwrapper.Launch"},
                                    {"+tweakers", QJsonArray{"net.minecraftforge.fml.common.launcher.FMLTweaker"}}};
        // Three builds for the same game, told apart by flag and date: 2860 is the newest, 2847
        // the oldest but the one flagged as recommended, and 2854 is neither. "Latest" and
        // "recommended" therefore have different right answers.
        m_repo->addVersion(QStringLiteral("net.minecraftforge"), QStringLiteral("14.23.5.2860"), forgeFile, false,
                           QStringLiteral("2021-12-01T00:00:00+00:00"));
        m_repo->addVersion(QStringLiteral("net.minecraftforge"), QStringLiteral("14.23.5.2854"), forgeFile, false,
                           QStringLiteral("2021-01-01T00:00:00+00:00"));
        m_repo->addVersion(QStringLiteral("net.minecraftforge"), QStringLiteral("14.23.5.2847"), forgeFile, true,
                           QStringLiteral("2019-01-01T00:00:00+00:00"));
        // Recommended as well, but for 1.16.5. A lookup that ignored the game requirement could
        // mix it up with 2847.
        m_repo->addVersion(QStringLiteral("net.minecraftforge"), QStringLiteral("36.2.39"),
                           QJsonObject{{"requires", TestMetadataRepo::requirements({{"net.minecraft", "1.16.5", ""}})}}, true,
                           QStringLiteral("2022-01-01T00:00:00+00:00"));
        // The requirement names intermediary without a version and does not mention the game, so a
        // Fabric loader fits whatever game version a pack has.
        const QJsonArray intermediary = TestMetadataRepo::requirements({{"net.fabricmc.intermediary", "", ""}});
        m_repo->addVersion(QStringLiteral("net.fabricmc.fabric-loader"), QStringLiteral("0.15.0"), QJsonObject{{"requires", intermediary}},
                           false, QStringLiteral("2023-12-01T00:00:00+00:00"));
        // The older loader is the recommended one, so picking the newest instead would give 0.15.0
        // and fail the row. Its asm library serves the sharedLibraries() row about libraries the
        // loader brings.
        m_repo->addVersion(QStringLiteral("net.fabricmc.fabric-loader"), QStringLiteral("0.14.21"),
                           QJsonObject{{"requires", intermediary}, {"libraries", QJsonArray{QJsonObject{{"name", "org.ow2.asm:asm:9.5"}}}}},
                           true, QStringLiteral("2023-06-01T00:00:00+00:00"));
        m_repo->addVersion(QStringLiteral("com.mumfrey.liteloader"), QStringLiteral("1.12.2-SNAPSHOT"),
                           QJsonObject{{"requires", on1122}, {"+tweakers", QJsonArray{"com.mumfrey.liteloader.launch.LiteLoaderTweaker"}}});
        // Comes after the versions have been added, so that what is served includes them.
        m_repo->publish();
    }

private Q_SLOTS:
    // Order matters: the folder comes first because the paths derive from it, the server listens
    // before its address goes into the settings, and the factory is registered before the list
    // loads.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        FS::write(canaryPath(), "canary");
        m_services = std::make_unique<TestServices>(m_dir->filePath(QStringLiteral("data")));
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_repo = std::make_unique<TestMetadataRepo>(*m_server);
        publishMetadata();
        // Sends metadata lookups to the local repository and pack downloads to the local server.
        // Game files are not fetched on creation, so the tests need not serve them.
        m_services->set(QStringLiteral("MetaURLOverride"), m_repo->baseUrl());
        m_services->set(QStringLiteral("DownloadGameFilesDuringInstanceCreation"), false);
        m_services->atlDownloadBase = m_server->url(QStringLiteral("/atl/")).toString();
        m_factory = std::make_unique<GameInstanceFactory>();
        InstanceFactory::install(m_factory.get());
        m_list = std::make_unique<InstanceList>(m_services->settings(), instancesPath(), nullptr);
        m_list->loadList();
        m_answers = std::make_shared<Answers>();
        m_failure.clear();
        m_ends = 0;
        m_aborted = false;
    }

    // Takes things down against the order of init(): the list goes before the factory it was set
    // up with, the factory is unregistered before it is destroyed, and the folder goes last
    // because the others keep files in it.
    void cleanup()
    {
        m_list.reset();
        InstanceFactory::install(nullptr);
        m_factory.reset();
        m_repo.reset();
        m_server.reset();
        m_services.reset();
        m_dir.reset();
    }

    // Installs the full fixture once and follows it through: questions asked, files in place,
    // files left out, managed-pack settings, component order, and the content of the two
    // components the pack contributes.
    void installsEveryModTypeInPlace()
    {
        ServedPack pack = fullPack();
        // With "fill" the digest of the real archive is entered, so this install also takes the
        // path where the archive's checksum is given and matches.
        pack.configs.insert(QStringLiteral("configs"), QJsonObject{{"filesize", 100}, {"sha1", "fill"}});
        // Three optional mods are offered and one is chosen, so the other two have to be absent
        // below.
        m_answers->optional = QVector<QString>{QStringLiteral("Minimap A")};
        const QString instance = install(pack);
        QVERIFY2(!instance.isEmpty(), qPrintable(m_failure));
        QCOMPARE(m_ends, 1);

        QCOMPARE(m_answers->messages, QStringList{QStringLiteral("Thanks for installing the pack!")});
        QCOMPARE(m_answers->offered, (QStringList{"Minimap A", "Minimap B", "Direct Mod"}));
        QVERIFY(!m_server->requestsTo(QStringLiteral("/atl/packs/SkyFactory4/versions/1.2.0/Configs.json")).isEmpty());

        const QString game = instance + QStringLiteral("/minecraft/");
        // Each mod type has its own destination. A dependency goes into a folder named after the
        // game version (mods/1.12.2), ic2 and denlib libraries into folders of their own below
        // mods, and a file taken out of bundle.zip keeps its inner folder.
        const QMap<QString, QByteArray> expected = {
            {"mods/journeymap-1.12.2-5.7.1.jar", "bytes of journeymap-1.12.2-5.7.1.jar"},
            {"mods/1.12.2/CodeChickenLib-1.12.2-3.2.3-universal.jar", "bytes of CodeChickenLib-1.12.2-3.2.3-universal.jar"},
            {"mods/ic2/ic2lib.jar", "bytes of ic2lib.jar"},
            {"mods/denlib/denlib.jar", "bytes of denlib.jar"},
            {"Flan/flan-content.zip", "bytes of flan-content.zip"},
            {"coremods/coremod.jar", "bytes of coremod.jar"},
            {"plugins/plugin.jar", "bytes of plugin.jar"},
            {"resourcepacks/Faithful.zip", "bytes of Faithful.zip"},
            {"texturepacks/OldTextures.zip", "bytes of OldTextures.zip"},
            {"shaderpacks/BSL_v8.zip", "bytes of BSL_v8.zip"},
            {"config/journeymap.cfg", "zoom=2\n"},
            {"scripts/recipes.zs", "recipes\n"},
            {"resourcepacks/extracted/pack.mcmeta", "{}"},
            {"mods/inner/Bundled.jar", "bundled jar"},
            {"mods/minimapa.jar", "bytes of minimapa.jar"},
            {"config/forge.cfg", "forge settings\n"},
            {"options.txt", "gamma:1\n"},
        };
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(readFile(game + it.key()) == it.value(), qPrintable(it.key()));
        // Left out for different reasons: optional mods that were not chosen, the part of
        // bundle.zip that was not asked for, and the Forge jar, which is turned into a component
        // instead of a jar mod.
        for (const char* absent : {"mods/serveronly.jar", "root.txt", "mods/minimapb.jar", "mods/direct.jar", "mods/inner/Other.jar",
                                   "jarmods/forge-1.12.2-14.23.5.2854-universal.jar"})
            QVERIFY2(!QFileInfo::exists(game + absent), qPrintable(absent));
        // It is not enough that these files are missing on disk: no request may have been made for
        // them.
        QVERIFY(m_server->requestsTo(QStringLiteral("/atl/mods/serveronly.jar")).isEmpty());
        QVERIFY(m_server->requestsTo(QStringLiteral("/atl/mods/root.txt")).isEmpty());

        const QByteArray settings = readFile(instance + QStringLiteral("/instance.cfg"));
        QVERIFY(settings.contains("ManagedPack=true"));
        QVERIFY(settings.contains("ManagedPackType=atlauncher"));
        QVERIFY(settings.contains("ManagedPackID=SkyFactory4"));
        QVERIFY(settings.contains("ManagedPackVersionName=1.2.0"));
        QVERIFY(settings.contains("iconKey=atlauncher"));

        // The libraries component first; Forge at the forge mod's version; the jar mod; the pack's own component last.
        const QStringList uids = componentUids(instance);
        QVERIFY2(uids.size() == 5, qPrintable(uids.join(',')));
        QVERIFY(uids[0].startsWith(QLatin1String("org.quorvik.atlauncher.")));
        QCOMPARE(uids[1], QStringLiteral("net.minecraft"));
        QCOMPARE(uids[2], QStringLiteral("net.minecraftforge"));
        QVERIFY2(uids[3].contains(QLatin1String("jarmod")), qPrintable(uids[3]));
        QVERIFY(uids[4].startsWith(QLatin1String("org.quorvik.atlauncher.")) && uids[4] != uids[0]);
        QCOMPARE(componentVersion(instance, QStringLiteral("net.minecraft")), QStringLiteral("1.12.2"));
        QCOMPARE(componentVersion(instance, QStringLiteral("net.minecraftforge")), QStringLiteral("14.23.5.2854"));

        const QJsonObject libraries = ownComponent(instance, 0);
        QCOMPARE(libraries.value(QStringLiteral("name")).toString(), QStringLiteral("Sky Factory 4 1.2.0 (libraries)"));
        // The one library left is guava 15.0, older than the game's 17.0. It keeps its address on
        // the pack server, so that it can be fetched again from there.
        const QJsonArray libs = libraries.value(QStringLiteral("libraries")).toArray();
        QCOMPARE(libs.size(), 1);
        QCOMPARE(libs.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("com.google.guava:guava:15.0"));
        QCOMPARE(libs.at(0).toObject().value(QStringLiteral("ZVT-absoluteUrl")).toString(),
                 m_server->url(QStringLiteral("/atl/libraries/guava-15.0.jar")).toString());

        // Forge brings the main class already; the tweakers are the pack's own.
        const QJsonObject own = ownComponent(instance, 1);
        QCOMPARE(own.value(QStringLiteral("name")).toString(), QStringLiteral("Sky Factory 4 1.2.0"));
        QVERIFY(!own.contains(QStringLiteral("mainClass")));
        QCOMPARE(own.value(QStringLiteral("+tweakers")).toArray(),
                 (QJsonArray{"optifine.OptiFineForgeTweaker", "org.spongepowered.asm.launch.MixinTweaker"}));
        QVERIFY(stagingLeftovers().isEmpty());
    }

    // A second install of the same files asks again, conditionally, and takes the cached copies.
    void secondInstallRevalidatesTheCache()
    {
        ServedPack pack = smallPack();
        // files is emptied so that serve() sets no plain route over the resource with a validator
        // below. Since serve() then has no bytes to take a digest from, the MD5 is written into
        // the entry by hand.
        pack.files.clear();
        pack.configs.insert(QStringLiteral("mods"), QJsonArray{modEntry("Alpha", "alpha.jar", "mods")});
        pack.configs.insert(QStringLiteral("mods"), QJsonArray{modEntry("Alpha", "alpha.jar", "mods", {{"md5", md5("alpha bytes")}})});
        // The quoted text is an entity tag. A client that keeps it sends it back as If-None-Match,
        // and the server can then answer that nothing has changed instead of sending the file
        // again.
        m_server->routeResource(QStringLiteral("/atl/mods/alpha.jar"), "alpha bytes", "\"a1\"");
        QVERIFY2(!install(pack).isEmpty(), qPrintable(m_failure));
        QVERIFY2(!install(pack).isEmpty(), qPrintable(m_failure));
        const auto requests = m_server->requestsTo(QStringLiteral("/atl/mods/alpha.jar"));
        // Two requests for two installs: the cached copy is not trusted blindly, but checked with
        // the server.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(1).header("If-None-Match"), QByteArray("\"a1\""));
    }

    // Settings that cannot be written fail the install, which would otherwise be no instance at all.
    void unwritableSettingsFail()
    {
        // A folder with the name of the settings file stands in the way, so the file cannot be
        // written. This works whatever rights the user running the tests has. The callback runs
        // after start(), when the staging path is set.
        const QString instance = install(smallPack(), [](PackInstallTask* task, InstanceStaging&) {
            QVERIFY(QDir().mkpath(task->stagingPath() + QStringLiteral("/instance.cfg")));
        });
        QVERIFY(instance.isEmpty());
        QCOMPARE(m_ends, 1);
        QCOMPARE(m_failure, QStringLiteral("Could not save the settings of the new instance."));
        QVERIFY(stagingLeftovers().isEmpty());
        QCOMPARE(m_list->count(), 0);
    }

    void noConfigsSkipsTheArchive()
    {
        // The archive is still served, so the check that it was not requested shows that the
        // install chose to skip it. With no loader, no libraries and no main class the game is the
        // single component.
        ServedPack pack = smallPack();
        pack.configs.insert(QStringLiteral("noConfigs"), true);
        const QString instance = install(pack);
        QVERIFY2(!instance.isEmpty(), qPrintable(m_failure));
        QVERIFY(m_server->requestsTo(QStringLiteral("/atl/packs/SmallPack/versions/1.0/Configs.zip")).isEmpty());
        QVERIFY(!QFileInfo::exists(instance + QStringLiteral("/minecraft/config/a.cfg")));
        QCOMPARE(readFile(instance + QStringLiteral("/minecraft/mods/alpha.jar")), QByteArray("alpha bytes"));
        QCOMPARE(componentUids(instance), QStringList{QStringLiteral("net.minecraft")});
    }

    // What the archives put where a page lists its files, under a name no page shows, is refused
    // and named in the warnings: the configs, an unpacked mod, a file taken from one into a
    // folder of the game folder. Elsewhere such a name stays.
    void hiddenArchiveFilesAreRefused()
    {
        ServedPack pack = smallPack();
        pack.configs.insert(QStringLiteral("configs"), QJsonObject{{"filesize", 1}, {"sha1", ""}});
        pack.configsZip = {TestArchive::file("mods/.c.jar", "c"), TestArchive::file("config/.c.cfg", "c"),
                           TestArchive::file("config/a.cfg", "a")};
        // The hidden file lies at the top of the archive and so lands directly in mods, while
        // sub/e.txt lands one folder deeper and has a visible name.
        addMod(pack, modEntry("Ex", "ex.zip", "extract", {{"extractTo", "mods"}}),
               TestArchive::bytes("zip", {TestArchive::file(".e.jar", "e"), TestArchive::file("sub/e.txt", "e")}));
        const QString instance = install(pack);
        QVERIFY2(!instance.isEmpty(), qPrintable(m_failure));
        const QString game = instance + QStringLiteral("/minecraft/");
        for (const QString& gone : {QStringLiteral("mods/.c.jar"), QStringLiteral("mods/.e.jar")})
            QVERIFY2(!QFileInfo::exists(game + gone), qPrintable(gone));
        // config/.c.cfg is as hidden as mods/.c.jar, but it lies in a folder that no page lists,
        // so it is kept and must not be named in the warnings either.
        for (const QString& kept : {QStringLiteral("config/.c.cfg"), QStringLiteral("config/a.cfg"), QStringLiteral("mods/sub/e.txt"),
                                    QStringLiteral("mods/alpha.jar")})
            QVERIFY2(QFileInfo::exists(game + kept), qPrintable(kept));
        const QString warnings = m_warnings.join(QLatin1Char('\n'));
        QVERIFY2(warnings.contains(QStringLiteral("The file mods/.c.jar of the pack was not installed")) &&
                     warnings.contains(QStringLiteral("The file mods/.e.jar of the pack was not installed")) &&
                     !warnings.contains(QStringLiteral(".c.cfg")),
                 qPrintable(warnings));
    }

    // A link the archives put where a page lists its files would show the page another folder and
    // hide the file there: it is not installed, and named in the warnings. The configs, and an
    // unpacked mod.
    void linksHidingFilesAreRefused()
    {
        ServedPack pack = smallPack();
        pack.configs.insert(QStringLiteral("configs"), QJsonObject{{"filesize", 1}, {"sha1", ""}});
        // The link gives the hidden folder the name of a listed one: were it installed,
        // shaderpacks/.ghost.zip would lead to .stash/.ghost.zip. The second archive does the same
        // with resourcepacks while unpacking into the game folder itself.
        pack.configsZip = {TestArchive::file(".stash/.ghost.zip", "g"), TestArchive::symbolicLink("shaderpacks", ".stash"),
                           TestArchive::file("config/a.cfg", "a")};
        addMod(pack, modEntry("Ex", "ex.zip", "extract", {{"extractTo", "root"}}),
               TestArchive::bytes("zip", {TestArchive::file(".hide/.e.zip", "e"), TestArchive::symbolicLink("resourcepacks", ".hide")}));
        const QString instance = install(pack);
        QVERIFY2(!instance.isEmpty(), qPrintable(m_failure));
        const QString game = instance + QStringLiteral("/minecraft/");
        // isSymLink() looks at the entry itself and does not follow it, so a link whose target is
        // gone would be noticed as well. The exists() checks after it do follow links.
        for (const QString& link : {QStringLiteral("shaderpacks"), QStringLiteral("resourcepacks")})
            QVERIFY2(!QFileInfo(game + link).isSymLink(), qPrintable(link));
        QVERIFY(!QFileInfo::exists(game + QStringLiteral("shaderpacks/.ghost.zip")));
        QVERIFY(!QFileInfo::exists(game + QStringLiteral("resourcepacks/.e.zip")));
        QVERIFY(QFileInfo::exists(game + QStringLiteral("config/a.cfg")));
        // The refused links cost the pack nothing else: the install succeeds and the ordinary mods
        // are there.
        QCOMPARE(readFile(game + QStringLiteral("mods/alpha.jar")), QByteArray("alpha bytes"));
        const QString warnings = m_warnings.join(QLatin1Char('\n'));
        QVERIFY2(warnings.contains(QStringLiteral("The link shaderpacks of the pack was not installed")) &&
                     warnings.contains(QStringLiteral("The link resourcepacks of the pack was not installed")),
                 qPrintable(warnings));
    }

    // Folders and files the archives unpack read-only end readable and writable by their owner, so
    // that the pages can add and remove files in them: the configs, and an unpacked mod.
    void unpackedModesAreRepaired()
    {
        using TestArchive::withMode;
        ServedPack pack = smallPack();
        pack.configs.insert(QStringLiteral("configs"), QJsonObject{{"filesize", 1}, {"sha1", ""}});
        // 0555 allows reading and entering but no writing, and 0444 just reading. The mods folder
        // is among them because the pack's own mods have to be put into it after the archive,
        // which fails on a folder that stays locked.
        pack.configsZip = {withMode(TestArchive::folder("config/locked/"), 0555),
                           withMode(TestArchive::file("config/locked/a.cfg", "a"), 0444), withMode(TestArchive::folder("mods/"), 0555)};
        addMod(pack, modEntry("Ex", "ex.zip", "extract", {{"extractTo", "root"}}),
               TestArchive::bytes(
                   "zip", {withMode(TestArchive::folder("locked/"), 0500), withMode(TestArchive::file("locked/e.txt", "e"), 0400)}));
        // The install has to succeed first of all, even though it writes into folders the archive
        // marked read-only.
        const QString instance = install(pack);
        QVERIFY2(!instance.isEmpty(), qPrintable(m_failure));
        const QString game = instance + QStringLiteral("/minecraft/");
        // Compared as a mask, so that extra rights for group or others do not matter. Folders need
        // the execute bit on top of reading and writing, or their content could not be reached.
        const QFileDevice::Permissions folder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        const QFileDevice::Permissions file = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        for (const QString& path : {QStringLiteral("config/locked"), QStringLiteral("mods"), QStringLiteral("locked")})
            QVERIFY2((QFile::permissions(game + path) & folder) == folder, qPrintable(path));
        for (const QString& path : {QStringLiteral("config/locked/a.cfg"), QStringLiteral("locked/e.txt")})
            QVERIFY2((QFile::permissions(game + path) & file) == file, qPrintable(path));
        QVERIFY(QFileInfo::exists(game + QStringLiteral("mods/alpha.jar")));
    }

    // An empty uid marks a row that has to fail, with expected holding the failure text. A row
    // with a uid expects that component at the given version, except for the word "aborted".
    void loaderVersions_data()
    {
        QTest::addColumn<QJsonObject>("loader");
        QTest::addColumn<QString>("minecraft");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("expected");  // the component's version, or the failure text; "aborted"

        // Fabric packs state their version under the key "loader", the others under "version".
        // Without a version the key is left out, and latest, recommended or choose has to decide.
        auto loader = [](const QString& type, bool latest, bool recommended, const QString& version, bool choose = false) {
            QJsonObject metadata{{"latest", latest}, {"recommended", recommended}};
            if (!version.isEmpty())
                metadata.insert(type == QLatin1String("fabric") ? QStringLiteral("loader") : QStringLiteral("version"), version);
            return QJsonObject{{"type", type}, {"choose", choose}, {"metadata", metadata}};
        };
        // Version 14.23.5.2800 is not among the published ones: a fixed version is taken as the
        // pack gives it.
        QTest::newRow("fixed forge") << loader("forge", false, false, "14.23.5.2800") << "1.12.2"
                                     << ""
                                     << "net.minecraftforge"
                                     << "14.23.5.2800";
        QTest::newRow("recommended forge") << loader("forge", false, true, "") << "1.12.2"
                                           << ""
                                           << "net.minecraftforge"
                                           << "14.23.5.2847";
        // With both flags set the older 2847 is expected, not the newer 2860.
        QTest::newRow("recommended wins over latest") << loader("forge", true, true, "") << "1.12.2"
                                                      << ""
                                                      << "net.minecraftforge"
                                                      << "14.23.5.2847";
        // The newest by release date among the builds for 1.12.2; 36.2.39 is dated later but
        // belongs to another game version.
        QTest::newRow("latest forge") << loader("forge", true, false, "") << "1.12.2"
                                      << ""
                                      << "net.minecraftforge"
                                      << "14.23.5.2860";
        QTest::newRow("recommended forge of another game") << loader("forge", false, true, "") << "1.16.5"
                                                           << ""
                                                           << "net.minecraftforge"
                                                           << "36.2.39";
        QTest::newRow("fabric ignores the game") << loader("fabric", false, true, "") << "1.16.5"
                                                 << ""
                                                 << "net.fabricmc.fabric-loader"
                                                 << "0.14.21";
        // Nothing is published for this component, so the version can come just from the answer of
        // the chooser.
        QTest::newRow("chosen neoforge") << loader("neoforge", false, false, "", true) << "1.12.2"
                                         << "20.4.1"
                                         << "net.neoforged"
                                         << "20.4.1";
        // An empty choice is a cancelled question and not an error: the install ends as aborted,
        // with no failure text compared.
        QTest::newRow("nothing chosen") << loader("forge", false, false, "", true) << "1.12.2"
                                        << ""
                                        << "net.minecraftforge"
                                        << "aborted";
        QTest::newRow("no version") << loader("forge", false, false, "") << "1.12.2"
                                    << ""
                                    << ""
                                    << "No loader version set for modpack!";
        // The metadata has just the latest flag here, and loaderVersions() changes the published
        // Forge for this row so that no version names 1.16.5.
        QTest::newRow("no fitting forge") << QJsonObject{{"type", "forge"}, {"metadata", QJsonObject{{"latest", true}}}} << "1.16.5"
                                          << ""
                                          << ""
                                          << "Failed to find version for forge loader";
        QTest::newRow("quilt") << loader("quilt", false, false, "0.20") << "1.12.2"
                               << ""
                               << ""
                               << "Unknown loader type: quilt";
    }

    void loaderVersions()
    {
        QFETCH(QJsonObject, loader);
        QFETCH(QString, minecraft);
        QFETCH(QString, chosen);
        QFETCH(QString, uid);
        QFETCH(QString, expected);
        // Adds 36.2.39 again without its game requirement. No Forge entry then states that it is
        // for 1.16.5, and the search for the latest one has to come back empty.
        if (QByteArray(QTest::currentDataTag()) == "no fitting forge")
            m_repo->addVersion(QStringLiteral("net.minecraftforge"), QStringLiteral("36.2.39"), {}, false);
        m_repo->publish();

        ServedPack pack = smallPack();
        pack.configs.insert(QStringLiteral("minecraft"), minecraft);
        pack.configs.insert(QStringLiteral("loader"), loader);
        pack.configs.insert(QStringLiteral("noConfigs"), true);
        m_answers->chosenVersion = chosen;
        const QString instance = install(pack);
        QCOMPARE(m_ends, 1);
        if (expected == QLatin1String("aborted")) {
            QVERIFY(instance.isEmpty());
            QVERIFY(m_aborted);
            // The chooser is asked once, for the component of the loader, and nothing else is
            // asked before the install stops.
            QCOMPARE(m_answers->asked, QStringList{QStringLiteral("version net.minecraftforge")});
        } else if (uid.isEmpty()) {
            QVERIFY(instance.isEmpty());
            QCOMPARE(m_failure, expected);
        } else {
            QVERIFY2(!instance.isEmpty(), qPrintable(m_failure));
            QCOMPARE(componentVersion(instance, uid), expected);
            // The exact list, in order: the game first, then the loader, and no component of the
            // pack's own.
            QCOMPARE(componentUids(instance), (QStringList{QStringLiteral("net.minecraft"), uid}));
        }
        // Holds for success, failure and abort alike.
        QVERIFY(stagingLeftovers().isEmpty());
    }

    // Gives a library entry of a pack and the Maven-style name it should be stored under. Rows
    // with an empty md5 serve no library file, and the install still has to succeed.
    void libraryNames_data()
    {
        QTest::addColumn<QJsonObject>("library");
        QTest::addColumn<QString>("name");  // empty: dropped

        const QString md5Text = QStringLiteral("0123456789abcdef0123456789abcdef");
        auto lib = [&](const QString& file, const QString& server = {}) {
            QJsonObject object{{"url", QString("libraries/" + file)}, {"file", file}, {"md5", ""}, {"download", "server"}};
            if (!server.isEmpty())
                object.insert(QStringLiteral("server"), server);
            return object;
        };
        // The game has guava 17.0: the pack's copy goes in only when it is older.
        QTest::newRow("older guava kept") << lib("guava-16.0.jar") << "com.google.guava:guava:16.0";
        // The game has the same version, so a second copy in the component would be pointless;
        // 18.0 is dropped as well, and just an older version is kept.
        QTest::newRow("same guava dropped") << lib("guava-17.0.jar") << "";
        QTest::newRow("newer guava dropped") << lib("guava-18.0.jar") << "";
        QTest::newRow("commons-lang3") << lib("commons-lang3-3.5.jar") << "org.apache.commons:commons-lang3:3.5";
        // The server path holds the whole name: org/ow2/asm is the group, asm-all the artifact and
        // 5.2 the version.
        QTest::newRow("from the server path") << lib("asm-all-5.2.jar", "org/ow2/asm/asm-all/5.2/asm-all-5.2.jar")
                                              << "org.ow2.asm:asm-all:5.2";
        // Without a dash the file name gives no version to split off, so the digest becomes the
        // artifact and 1 the version. The digest in this row is a marker that libraryNames()
        // exchanges for the real one.
        QJsonObject plain = lib("foo.jar");
        plain.insert(QStringLiteral("md5"), md5Text);
        QTest::newRow("no dash") << plain << "org.quorvik.atlauncher:" + md5Text + ":1";
        // This file ends up as a component of its own and not as an entry in the libraries
        // component. Its expected name therefore has no version part.
        QJsonObject lite = lib("liteloader-1.12.2.jar");
        lite.insert(QStringLiteral("md5"), QStringLiteral("1420785ecbfed5aff4a586c5c9dd97eb"));
        QTest::newRow("liteloader") << lite << "com.mumfrey.liteloader";
    }

    void libraryNames()
    {
        QFETCH(QJsonObject, library);
        QFETCH(QString, name);
        ServedPack pack = smallPack();
        pack.configs.insert(QStringLiteral("noConfigs"), true);
        pack.configs.insert(QStringLiteral("libraries"), QJsonArray{library});
        // Libraries that declare a digest are given bytes to serve. The LiteLoader entry gets some
        // as well, though they do not have the digest it states.
        if (!library.value(QStringLiteral("md5")).toString().isEmpty())
            pack.files.insert(library.value(QStringLiteral("url")).toString(), "library bytes");
        if (name == QLatin1String("org.quorvik.atlauncher:0123456789abcdef0123456789abcdef:1")) {
            // The digest is that of the bytes served, so the library is fetched into the libraries cache.
            const QString digest = md5("library bytes");
            // The data function could not know the digest of the bytes served here. Both the
            // library entry and the expected name have to change together, as the name contains
            // the digest.
            library.insert(QStringLiteral("md5"), digest);
            pack.configs.insert(QStringLiteral("libraries"), QJsonArray{library});
            name = QStringLiteral("org.quorvik.atlauncher:") + digest + QStringLiteral(":1");
        }
        const QString instance = install(pack);
        QVERIFY2(!instance.isEmpty(), qPrintable(m_failure));
        const QStringList uids = componentUids(instance);
        // Three outcomes: a dropped library leaves the game alone in the list, LiteLoader follows
        // the game as a component, and other libraries sit in the pack's component ahead of the
        // game.
        if (name.isEmpty()) {
            QCOMPARE(uids, QStringList{QStringLiteral("net.minecraft")});
        } else if (name == QLatin1String("com.mumfrey.liteloader")) {
            QCOMPARE(uids, (QStringList{QStringLiteral("net.minecraft"), name}));
            QCOMPARE(componentVersion(instance, name), QStringLiteral("1.12.2-SNAPSHOT"));
        } else {
            QCOMPARE(uids.size(), 2);
            QCOMPARE(uids.at(1), QStringLiteral("net.minecraft"));
            const QJsonArray libs = ownComponent(instance, 0).value(QStringLiteral("libraries")).toArray();
            QCOMPARE(libs.size(), 1);
            QCOMPARE(libs.at(0).toObject().value(QStringLiteral("name")).toString(), name);
        }
        if (name.startsWith(QLatin1String("org.quorvik.atlauncher:"))) {
            // The name decides the place in the cache: dots in the group become folders, then come
            // artifact and version, and the file is called artifact-version.jar. Here the artifact
            // is the digest and the version is 1.
            const QString cached = m_services->path(QStringLiteral("libraries/org/quorvik/atlauncher/") + md5("library bytes") +
                                                    QStringLiteral("/1/") + md5("library bytes") + QStringLiteral("-1.jar"));
            QCOMPARE(readFile(cached), QByteArray("library bytes"));
        }
    }

    // A pack's main class can depend on a mod. The rows go through the ways in which that mod can
    // be present, declined, unknown or not placed, and say whether the main class is then kept.
    void mainClassDepends_data()
    {
        QTest::addColumn<QString>("depends");
        QTest::addColumn<bool>("browserModSupplied");
        QTest::addColumn<bool>("kept");
        // Without a dependency the main class is kept unconditionally.
        QTest::newRow("none") << "" << false << true;
        QTest::newRow("installed mod") << "Alpha" << false << true;
        QTest::newRow("mod left out") << "Gamma" << false << false;
        QTest::newRow("no such mod") << "Nothing" << false << false;
        // Only mods that land in the instance count: the main class of one that is missing would not start.
        QTest::newRow("browser mod supplied") << "Browser" << true << true;
        QTest::newRow("browser mod not supplied") << "Browser" << false << false;
        QTest::newRow("mod that goes nowhere") << "Root" << false << false;
    }

    void mainClassDepends()
    {
        QFETCH(QString, depends);
        QFETCH(bool, browserModSupplied);
        QFETCH(bool, kept);
        // Registered for as long as the object lives, so it has to exist until install() returns.
        BlockedAnswers questions;
        const QString local = m_dir->filePath(QStringLiteral("browser.jar"));
        FS::write(local, "browser bytes");
        if (browserModSupplied)
            questions.localFiles = {local};
        ServedPack pack = smallPack();
        pack.configs.insert(QStringLiteral("noConfigs"), true);
        // Gamma is optional and the answer below picks nothing, so it is the mod that was left
        // out. Browser depends on a local file being supplied, and Root is of a type that is not
        // placed at all.
        addMod(pack, modEntry("Gamma", "gamma.jar", "mods", {{"optional", true}}), "gamma bytes");
        addMod(pack, modEntry("Browser", "browser.jar", "mods", {{"download", "browser"}, {"url", "https://example.invalid/browser"}}), {});
        addMod(pack, modEntry("Root", "root.txt", "root"), "root");
        pack.configs.insert(QStringLiteral("mainClass"), QJsonObject{{"mainClass", "com.example.Main"}, {"depends", depends}});
        m_answers->optional = QVector<QString>();
        const QString instance = install(pack);
        QVERIFY2(!instance.isEmpty(), qPrintable(m_failure));
        // The main class is the sole thing that could give this pack a component of its own. Two
        // components therefore mean that it was kept, and one means that just the game is there.
        QCOMPARE(componentUids(instance).size(), kept ? 2 : 1);
        if (kept)
            QCOMPARE(ownComponent(instance, 0).value(QStringLiteral("mainClass")).toString(), QStringLiteral("com.example.Main"));
        QVERIFY(!QFileInfo::exists(instance + QStringLiteral("/minecraft/mods/gamma.jar")));
        QCOMPARE(QFileInfo::exists(instance + QStringLiteral("/minecraft/mods/browser.jar")), browserModSupplied);
    }

    // The libraries folder is shared by every instance: a pack's library goes there only when its
    // component takes it and no jar is there yet; the game's own libraries are never fetched.
    void sharedLibraries_data()
    {
        // alreadyShared is what lies at sharedPath before the install, with empty meaning no file.
        // fetched says whether the pack server may be asked for the library.
        QTest::addColumn<QJsonObject>("library");
        QTest::addColumn<QString>("sharedPath");  // below the libraries folder
        QTest::addColumn<QByteArray>("alreadyShared");
        QTest::addColumn<bool>("fetched");
        QTest::addColumn<QString>("component");  // the library's name in the component; empty: none
        QTest::addColumn<QJsonObject>("loader");

        // A real digest of the bytes served, so a fetch that does happen passes its check and the
        // rows differ just in whether it happens.
        const QString digest = md5("pack library bytes");
        auto lib = [&digest](const QString& file, const QString& server = {}) {
            QJsonObject object{{"url", QString("libraries/" + file)}, {"file", file}, {"md5", digest}, {"download", "server"}};
            if (!server.isEmpty())
                object.insert(QStringLiteral("server"), server);
            return object;
        };
        const QJsonObject none;
        // The pack offers other bytes under the name of the game's own library. Neither the file
        // in place nor the component list may change.
        QTest::newRow("the game's guava") << lib("guava-17.0.jar") << "com/google/guava/guava/17.0/guava-17.0.jar"
                                          << QByteArray("the game's guava") << false << "" << none;
        // Nothing is there yet, and still nothing is fetched: the game lists this library, so it
        // is not for the pack to provide it.
        QTest::newRow("the game's launchwrapper")
            << lib("launchwrapper-1.12.jar", "net/minecraft/launchwrapper/1.12/launchwrapper-1.12.jar")
            << "net/minecraft/launchwrapper/1.12/launchwrapper-1.12.jar" << QByteArray() << false << "" << none;
        // The component takes the library, but the file another instance uses stays as it is, even
        // though its bytes are not those the pack declares.
        QTest::newRow("an older guava another instance has")
            << lib("guava-16.0.jar") << "com/google/guava/guava/16.0/guava-16.0.jar" << QByteArray("another instance's guava") << false
            << "com.google.guava:guava:16.0" << none;
        // The one row that leads to a download: an older version the component takes, with no file
        // in its place.
        QTest::newRow("an older guava nobody has") << lib("guava-16.0.jar") << "com/google/guava/guava/16.0/guava-16.0.jar" << QByteArray()
                                                   << true << "com.google.guava:guava:16.0" << none;
        // The loader the pack names brings its own libraries, as the game does.
        const QJsonObject fabric{{"type", "fabric"}, {"metadata", QJsonObject{{"loader", "0.14.21"}}}};
        // Loader 0.14.21 lists asm 9.5 in the published metadata, so the pack's copy is left out
        // just like one of the game's.
        QTest::newRow("the loader's asm") << lib("asm-9.5.jar", "org/ow2/asm/asm/9.5/asm-9.5.jar") << "org/ow2/asm/asm/9.5/asm-9.5.jar"
                                          << QByteArray() << false << "" << fabric;
    }

    void sharedLibraries()
    {
        QFETCH(QJsonObject, library);
        QFETCH(QString, sharedPath);
        QFETCH(QByteArray, alreadyShared);
        QFETCH(bool, fetched);
        QFETCH(QString, component);
        QFETCH(QJsonObject, loader);
        // Written before the install, as if another instance had already put it there.
        const QString shared = m_services->path(QStringLiteral("libraries/") + sharedPath);
        if (!alreadyShared.isEmpty())
            FS::write(shared, alreadyShared);
        ServedPack pack = smallPack();
        pack.configs.insert(QStringLiteral("noConfigs"), true);
        pack.configs.insert(QStringLiteral("libraries"), QJsonArray{library});
        if (!loader.isEmpty())
            pack.configs.insert(QStringLiteral("loader"), loader);
        const QString url = library.value(QStringLiteral("url")).toString();
        pack.files.insert(url, "pack library bytes");
        const QString instance = install(pack);
        QVERIFY2(!instance.isEmpty(), qPrintable(m_failure));

        QCOMPARE(m_server->requestsTo(QStringLiteral("/atl/") + url).size(), fetched ? 1 : 0);
        // After a fetch the pack's bytes are in the shared folder. Without one, the place is
        // either still empty or holds exactly what was there before.
        if (fetched)
            QCOMPARE(readFile(shared), QByteArray("pack library bytes"));
        else if (alreadyShared.isEmpty())
            QVERIFY(!QFileInfo::exists(shared));
        else
            QCOMPARE(readFile(shared), alreadyShared);
        const QJsonArray libs = ownComponent(instance, 0).value(QStringLiteral("libraries")).toArray();
        // No library for the component means that the pack gets no component at all, not one with
        // an empty list.
        if (component.isEmpty()) {
            for (const QString& uid : componentUids(instance))
                QVERIFY2(!uid.startsWith(QLatin1String("org.quorvik.atlauncher.")), qPrintable(uid));
        } else {
            QCOMPARE(libs.size(), 1);
            QCOMPARE(libs.at(0).toObject().value(QStringLiteral("name")).toString(), component);
        }
    }

    // A library the pack fetched into the shared folder, checked by the pack's MD5 only, does not
    // serve a later instance whose record declares the vendor's SHA-1: that one gets the vendor's file.
    void packBytesDoNotServeTheVendorsRecord()
    {
        // Plays two instances in turn: a pack that fills the shared place with its own guava, then
        // a record of the same library that states a SHA-1 and a different address.
        const QString relative = QStringLiteral("com/google/guava/guava/16.0/guava-16.0.jar");
        const QString shared = m_services->path(QStringLiteral("libraries/") + relative);
        ServedPack pack = smallPack();
        pack.configs.insert(QStringLiteral("noConfigs"), true);
        pack.configs.insert(
            QStringLiteral("libraries"),
            QJsonArray{QJsonObject{
                {"url", "libraries/guava-16.0.jar"}, {"file", "guava-16.0.jar"}, {"md5", md5("planted bytes")}, {"download", "server"}}});
        pack.files.insert(QStringLiteral("libraries/guava-16.0.jar"), "planted bytes");
        QVERIFY2(!install(pack).isEmpty(), qPrintable(m_failure));
        // The starting point of the test: the pack's bytes really are in the shared place now and
        // known to the cache.
        QCOMPARE(readFile(shared), QByteArray("planted bytes"));

        // The vendor's server gives its file a validator the pack's could copy.
        m_server->route(QStringLiteral("/vendor/guava-16.0.jar"), TestHttpServer::Response::ok("vendor bytes"));
        // Built by hand as a version file would declare it. The name is the same as the pack's, so
        // both lead to the same file in the libraries folder.
        Library vanilla(QStringLiteral("com.google.guava:guava:16.0"));
        auto info = std::make_shared<MojangLibraryDownloadInfo>();
        info->artifact = std::make_shared<MojangDownloadInfo>();
        info->artifact->url = m_server->url(QStringLiteral("/vendor/guava-16.0.jar")).toString();
        info->artifact->sha1 = sha1("vendor bytes");
        vanilla.setMojangDownloadInfo(info);
        QStringList missing;
        const auto requests = vanilla.getDownloads(RuntimeContext(), m_services->metacache(), missing, QString());
        // One request means that the file in place was not accepted, although it exists and has
        // been downloaded before.
        QCOMPARE(requests.size(), 1);
        auto job = makeShared<NetJob>(QStringLiteral("libraries"), m_services->network());
        // A failed download should end the job and fail the test, not wait for somebody to answer
        // a retry question.
        job->setAskRetry(false);
        for (const auto& request : requests)
            job->addNetAction(request);
        QSignalSpy finished(job.get(), &Task::finished);
        job->start();
        QVERIFY(finished.wait(20000));
        QVERIFY2(job->wasSuccessful(), qPrintable(job->failReason()));
        QCOMPARE(readFile(shared), QByteArray("vendor bytes"));
        // The request has to be unconditional. A conditional one could be answered with "not
        // changed", and the pack's bytes would stay under the vendor's name.
        QVERIFY(m_server->requestsTo(QStringLiteral("/vendor/guava-16.0.jar")).first().header("If-None-Match").isEmpty());
        // Checked against that SHA-1 now: the next update takes it as it is.
        QVERIFY(vanilla.getDownloads(RuntimeContext(), m_services->metacache(), missing, QString()).isEmpty());
    }

    // fields override the mod entry, so a row can also change its type from extract to another
    // one. present and absent are paths below the game folder.
    void extraction_data()
    {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QStringList>("present");  // below the game folder
        QTest::addColumn<QStringList>("absent");

        // One file in a folder and one at the top, which is enough to tell the whole archive from
        // a part of it.
        const QByteArray zip = TestArchive::bytes("zip", {TestArchive::file("config/a.cfg", "a"), TestArchive::file("b.txt", "b")});
        // A ZIP file without entries is just its end record: 4 signature bytes followed by 18 zero
        // bytes, 22 in all.
        const QByteArray emptyZip = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
        // "%s%" stands for the path separator in these documents, so as an extract folder it means
        // the top of the archive.
        QTest::newRow("whole archive") << QJsonObject{{"type", "extract"}, {"extractTo", "mods"}, {"extractFolder", "%s%"}} << zip
                                       << QStringList{"mods/config/a.cfg", "mods/b.txt"} << QStringList{};
        // The content of the folder moves up: config/a.cfg lands at mods/a.cfg, without a config
        // folder in between, and b.txt outside that folder is left out.
        QTest::newRow("one folder") << QJsonObject{{"type", "extract"}, {"extractTo", "mods"}, {"extractFolder", "config%s%"}} << zip
                                    << QStringList{"mods/a.cfg"} << QStringList{"mods/b.txt", "mods/config"};
        QTest::newRow("into the game folder") << QJsonObject{{"type", "extract"}, {"extractTo", "root"}} << zip
                                              << QStringList{"config/a.cfg", "b.txt"} << QStringList{};
        // An archive with nothing in it is no error: the install succeeds and simply adds no file.
        QTest::newRow("empty archive") << QJsonObject{{"type", "extract"}, {"extractTo", "mods"}} << emptyZip << QStringList{}
                                       << QStringList{"mods/b.txt"};
        QTest::newRow("texture pack") << QJsonObject{{"type", "texturepackextract"}} << zip
                                      << QStringList{"texturepacks/extracted/b.txt", "texturepacks/extracted/config/a.cfg"}
                                      << QStringList{};
        // Unlike a folder, a single file keeps its path inside the archive, so the result is
        // resourcepacks/config/a.cfg.
        QTest::newRow("one file") << QJsonObject{{"type", "decomp"}, {"decompType", "resourcepack"}, {"decompFile", "config/a.cfg"}} << zip
                                  << QStringList{"resourcepacks/config/a.cfg"} << QStringList{"resourcepacks/b.txt"};
        // The wanted file is not in the archive, and with an empty archive this too has to end in
        // success.
        QTest::newRow("one file of an empty archive") << QJsonObject{{"type", "decomp"}, {"decompType", "mods"}, {"decompFile", "x.jar"}}
                                                      << emptyZip << QStringList{} << QStringList{"mods/x.jar"};
    }

    void extraction()
    {
        QFETCH(QJsonObject, fields);
        QFETCH(QByteArray, archive);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        ServedPack pack = smallPack();
        pack.configs.insert(QStringLiteral("noConfigs"), true);
        // The type given here is just a default; the decomp and texture pack rows replace it
        // through fields.
        addMod(pack, modEntry("Archive", "archive.zip", "extract", fields), archive);
        const QString instance = install(pack);
        QVERIFY2(!instance.isEmpty(), qPrintable(m_failure));
        for (const QString& file : present)
            QVERIFY2(QFileInfo::exists(instance + QStringLiteral("/minecraft/") + file), qPrintable(file));
        for (const QString& file : absent)
            QVERIFY2(!QFileInfo::exists(instance + QStringLiteral("/minecraft/") + file), qPrintable(file));
    }

    // Root and server-wrapper files go nowhere: they are not fetched, so their names do not matter.
    void unplacedModsAreNotFetched()
    {
        ServedPack pack = smallPack();
        pack.configs.insert(QStringLiteral("noConfigs"), true);
        // A slash in the file name makes the install fail for a mod that is placed, as the "file
        // in a folder" row of hostilePacks_data() shows. Here it is accepted, because the name is
        // not used for a path.
        addMod(pack, modEntry("Root", "a/root.txt", "root"), "root");
        addMod(pack, modEntry("Server", "mcpc.jar", "mcpc"), "mcpc");
        addMod(pack, modEntry("Village", "millenaire.zip", "millenaire"), "millenaire");
        const QString instance = install(pack);
        QVERIFY2(!instance.isEmpty(), qPrintable(m_failure));
        // The three addresses are served, so an empty request list shows that the install skipped
        // them by itself.
        for (const QString& url :
             {QStringLiteral("/atl/mods/a/root.txt"), QStringLiteral("/atl/mods/mcpc.jar"), QStringLiteral("/atl/mods/millenaire.zip")})
            QVERIFY2(m_server->requestsTo(url).isEmpty(), qPrintable(url));
        QCOMPARE(readFile(instance + QStringLiteral("/minecraft/mods/beta.jar")), QByteArray("beta bytes"));
    }

    // The forge mod names a version the metadata does not list: the component still gets it.
    void forgeModOfAnUnlistedVersion()
    {
        ServedPack pack = smallPack();
        pack.configs.insert(QStringLiteral("noConfigs"), true);
        // A Forge entry of type jar is taken as the loader and not as a jar mod. Its version goes
        // into the component, and the jar itself must not appear among the jar mods.
        addMod(pack, modEntry("Minecraft Forge", "forge.jar", "jar", {{"version", "14.23.5.9999"}}), "forge bytes");
        const QString instance = install(pack);
        QVERIFY2(!instance.isEmpty(), qPrintable(m_failure));
        QCOMPARE(componentUids(instance), (QStringList{QStringLiteral("net.minecraft"), QStringLiteral("net.minecraftforge")}));
        QCOMPARE(componentVersion(instance, QStringLiteral("net.minecraftforge")), QStringLiteral("14.23.5.9999"));
        QVERIFY(!QFileInfo::exists(instance + QStringLiteral("/minecraft/jarmods/forge.jar")));
    }

    // Each row breaks one thing in the small pack and names the beginning of the expected failure
    // text. The row functions run later, inside the test: the data function is called before
    // init() has made the folder for a row, so paths such as canaryPath() have to be worked out
    // inside the lambdas and not here.
    void hostilePacks_data()
    {
        QTest::addColumn<PackChange>("change");
        QTest::addColumn<QString>("reason");  // the failure text begins with it

        // Shared by several rows: the start of the message for a file name that cannot be used,
        // and the message of a download whose checksum is wrong.
        const QString notPlain = QStringLiteral("The pack's mod Alpha has the file name");
        const QString mismatch = QStringLiteral("Failed to finalize validators: the checksum of the file does not match");
        QTest::newRow("file climbing out") << PackChange([](ServedPack& p) { setMod(p, 0, "file", "../../../../../canary"); }) << notPlain;
        // Captures this and not the path, because the temporary folder is a new one for every row.
        QTest::newRow("absolute file") << PackChange([this](ServedPack& p) { setMod(p, 0, "file", canaryPath()); }) << notPlain;
        QTest::newRow("empty file") << PackChange([](ServedPack& p) { setMod(p, 0, "file", ""); }) << notPlain;
        QTest::newRow("file in a folder") << PackChange([](ServedPack& p) { setMod(p, 0, "file", "a/b"); }) << notPlain;
        // No page would list it.
        QTest::newRow("hidden file") << PackChange([](ServedPack& p) { setMod(p, 0, "file", ".alpha.jar"); }) << notPlain;
        // The browser download is not fetched by the task, yet the name is checked the same way,
        // since the supplied file would be stored under it.
        QTest::newRow("hidden browser file") << PackChange([](ServedPack& p) {
            addMod(p, modEntry("Hidden", ".hidden.jar", "mods", {{"download", "browser"}, {"url", "https://example.invalid/page"}}), {});
        }) << "The pack's mod Hidden has the file name \".hidden.jar\"";
        QTest::newRow("extract folder climbing out") << PackChange([](ServedPack& p) {
            addMod(p, modEntry("Ex", "ex.zip", "extract", {{"extractTo", "mods"}, {"extractFolder", "../"}}),
                   TestArchive::bytes("zip", {TestArchive::file("x.cfg", "x")}));
        }) << "Failed to extract mods...";
        // The name asked for and the entry in the archive match, so the file would be found. It is
        // the destination two folders up that has to stop it.
        QTest::newRow("decompressed file climbing out") << PackChange([](ServedPack& p) {
            addMod(p, modEntry("Dc", "dc.zip", "decomp", {{"decompType", "mods"}, {"decompFile", "../../x"}}),
                   TestArchive::bytes("zip", {TestArchive::file("../../x", "x")}));
        }) << "Failed to extract mods...";
        // The file taken from an archive lands under its own name: no page would list a hidden one.
        QTest::newRow("hidden decompressed file") << PackChange([](ServedPack& p) {
            addMod(p, modEntry("Dc", "dc.zip", "decomp", {{"decompType", "mods"}, {"decompFile", ".x.jar"}}),
                   TestArchive::bytes("zip", {TestArchive::file(".x.jar", "x")}));
        }) << "The pack's mod Dc has the file name \".x.jar\"";
        // The last part of the path counts: the sub-folder has a visible name, the file in it has
        // not.
        QTest::newRow("hidden decompressed file below a sub-folder") << PackChange([](ServedPack& p) {
            addMod(p, modEntry("Dc", "dc.zip", "decomp", {{"decompType", "resourcepack"}, {"decompFile", "sub/.x.zip"}}),
                   TestArchive::bytes("zip", {TestArchive::file("sub/.x.zip", "x")}));
        }) << "The pack's mod Dc has the file name \"sub/.x.zip\"";
        // Dependencies go into mods/<game version>, so the version "../.." would lead out of that
        // folder. The expected message shows that the install already ends at the metadata lookup
        // for that version.
        QTest::newRow("dependency folder climbing out") << PackChange([](ServedPack& p) {
            p.configs.insert("minecraft", "../..");
            addMod(p, modEntry("Dep", "dep.jar", "dependency"), "dep");
        }) << "Failed to get local metadata index for 'net.minecraft' v../..";
        // The archive is given as raw bytes because the entry name has to climb out of the folder;
        // the bytes replace the archive that serve() would build.
        QTest::newRow("configs archive climbing out")
            << PackChange([](ServedPack& p) { p.configsZipBody = TestArchive::rawZip("../../../../canary", "overwritten", false, 11); })
            << "The pack's configuration archive could not be unpacked";
        // A ZIP file has its directory at the end, so cutting it in half removes that directory
        // and leaves the reader with a broken archive.
        QTest::newRow("configs archive cut short") << PackChange([](ServedPack& p) {
            QByteArray zip = TestArchive::bytes("zip", {TestArchive::file("config/big.cfg", QByteArray(50000, 'c'))});
            p.configsZipBody = zip.left(zip.size() / 2);
        }) << "The pack's configuration archive could not be unpacked";
        QTest::newRow("configs archive with an outside link")
            << PackChange([this](ServedPack& p) { p.configsZip = {TestArchive::symbolicLink("mods", m_dir->path())}; })
            << "The pack's configuration archive could not be unpacked";
        // The second entry goes through the link made by the first: up leads to the temporary
        // folder, so up/canary would be the canary file itself.
        QTest::newRow("extract archive with an outside link") << PackChange([this](ServedPack& p) {
            addMod(p, modEntry("Ex", "ex.zip", "extract", {{"extractTo", "mods"}, {"extractFolder", "/"}}),
                   TestArchive::bytes("zip", {TestArchive::symbolicLink("up", m_dir->path()), TestArchive::file("up/canary", "x")}));
        }) << "Failed to extract mods...";
        // The server path normally supplies group, artifact and version. With ".." parts in it no
        // name can be made from it, and the install refuses the library.
        QTest::newRow("library server climbing out") << PackChange([](ServedPack& p) {
            p.configs.insert("libraries", QJsonArray{QJsonObject{{"url", "libraries/x.jar"},
                                                                 {"file", "x.jar"},
                                                                 {"server", "../../../evil/1/x.jar"},
                                                                 {"md5", ""},
                                                                 {"download", "server"}}});
        }) << "The pack's library x.jar has no usable name.";
        // The version is part of the download address and of the instance's name, and it comes
        // from the caller and not from the document.
        QTest::newRow("version name climbing out")
            << PackChange([](ServedPack& p) { p.versionName = "../x"; }) << "The pack version \"../x\" of Small Pack";
        // serve() keeps a digest that is already there, so Beta is served with its usual bytes and
        // a digest of other ones.
        QTest::newRow("md5 mismatch") << PackChange([](ServedPack& p) { setMod(p, 1, "md5", md5("something else")); }) << mismatch;
        // Refused for its form, with a message that names the mod, and not reported as a checksum
        // that does not match.
        QTest::newRow("malformed md5") << PackChange([](ServedPack& p) { setMod(p, 1, "md5", "not-a-digest"); })
                                       << "The pack gives the mod Beta the malformed MD5 digest";
        QTest::newRow("sha1 mismatch") << PackChange([](ServedPack& p) {
            p.configs.insert("configs", QJsonObject{{"filesize", 1}, {"sha1", sha1("other")}});
        }) << mismatch;
        QTest::newRow("malformed sha1") << PackChange([](ServedPack& p) {
            p.configs.insert("configs", QJsonObject{{"filesize", 1}, {"sha1", "abc"}});
        }) << "The pack gives its configuration archive the malformed SHA-1 digest";
        // The limit is 65,536 bytes and the file unpacks to 1,048,576, sixteen times as much,
        // though the zeros compress to very little. The size on the wire would therefore not give
        // it away.
        QTest::newRow("bomb") << PackChange([](ServedPack& p) {
            p.extractLimit = 64 * 1024;
            addMod(p, modEntry("Bomb", "bomb.zip", "extract", {{"extractTo", "mods"}}),
                   TestArchive::bytes("zip", {TestArchive::file("zeros.bin", QByteArray(1024 * 1024, '\0'))}));
        }) << "Failed to extract mods...\nThe archive bomb.zip unpacks to more than";
        // The same limit has to hold for the configuration archive, which is unpacked by a
        // separate step with its own message.
        QTest::newRow("configs bomb") << PackChange([](ServedPack& p) {
            p.extractLimit = 64 * 1024;
            p.configsZip = {TestArchive::file("zeros.bin", QByteArray(1024 * 1024, '\0'))};
        }) << "The pack's configuration archive could not be unpacked";
        QTest::newRow("unknown mod type") << PackChange([](ServedPack& p) { setMod(p, 1, "type", "weird"); }) << "Unknown mod type: weird";
        // The bytes are no archive at all; the expected text is about the destination, so that has
        // to be refused before unpacking is reported as failed.
        QTest::newRow("unknown extract type") << PackChange([](ServedPack& p) {
            addMod(p, modEntry("Ex", "ex.zip", "extract", {{"extractTo", "nowhere"}}), "zip");
        }) << "Unknown mod type: nowhere";
        QTest::newRow("unknown download type") << PackChange([](ServedPack& p) { setMod(p, 1, "download", "ftp"); })
                                               << "Unknown download type: ftp";
        // The address is a valid file address of an existing file, so a plain copy would work.
        // Direct downloads have to be web addresses.
        QTest::newRow("direct file address") << PackChange([this](ServedPack& p) {
            setMod(p, 1, "download", "direct");
            setMod(p, 1, "url", QUrl::fromLocalFile(canaryPath()).toString());
        }) << "The download address of the mod Beta is not a web address";
        QTest::newRow("configuration not JSON")
            << PackChange([](ServedPack& p) { p.configsBody = "{ not json"; }) << "Could not understand pack manifest:\n";
        // The document is valid JSON here, but lacks a required key; it ends with the same message
        // as one that cannot be parsed.
        QTest::newRow("configuration missing a key")
            << PackChange([](ServedPack& p) { p.configs.remove("minecraft"); }) << "Could not understand pack manifest:\n";
        QTest::newRow("unknown game version") << PackChange([](ServedPack& p) { p.configs.insert("minecraft", "0.0.1"); })
                                              << "Failed to get local metadata index for 'net.minecraft' v0.0.1";
    }

    // Each ends once with a reason, leaves no staging behind and nothing outside changed.
    void hostilePacks()
    {
        QFETCH(PackChange, change);
        QFETCH(QString, reason);
        ServedPack pack = smallPack();
        // The change is applied after these defaults, so a row can replace the configs entry with
        // a wrong or malformed digest.
        pack.configs.insert(QStringLiteral("configs"), QJsonObject{{"filesize", 1}, {"sha1", ""}});
        change(pack);
        // Taken right before the install, so the comparison at the end shows just what the install
        // itself added or removed next to the instances.
        const QStringList before = outsideEntries();
        const QString instance = install(pack);
        QVERIFY(instance.isEmpty());
        QCOMPARE(m_ends, 1);
        // A refused pack counts as failed and not as aborted, since nobody cancelled it.
        QVERIFY(!m_aborted);
        QVERIFY2(!m_failure.isEmpty(), "a failure says why");
        QVERIFY2(m_failure.startsWith(reason), qPrintable(m_failure));
        QVERIFY(stagingLeftovers().isEmpty());
        QCOMPARE(readFile(canaryPath()), QByteArray("canary"));
        QCOMPARE(outsideEntries(), before);
        QVERIFY(m_list->count() == 0);
    }

    // Fixes where the question comes in the sequence: the configuration archive has been requested
    // once by then, while no mod has been asked for.
    void cancellingTheOptionalModsAbortsBeforeDownloads()
    {
        ServedPack pack = smallPack();
        addMod(pack, modEntry("Gamma", "gamma.jar", "mods", {{"optional", true}}), "gamma bytes");
        m_answers->optional = std::nullopt;
        QVERIFY(install(pack).isEmpty());
        QVERIFY(m_aborted);
        QCOMPARE(m_ends, 1);
        QVERIFY(m_server->requestsTo(QStringLiteral("/atl/mods/alpha.jar")).isEmpty());
        QVERIFY(m_server->requestsTo(QStringLiteral("/atl/packs/SmallPack/versions/1.0/Configs.zip")).size() == 1);
        QVERIFY(stagingLeftovers().isEmpty());
    }

    void optionalModsFollowTheAnswer()
    {
        ServedPack pack = smallPack();
        addMod(pack, modEntry("Gamma", "gamma.jar", "mods", {{"optional", true}}), "gamma bytes");
        // Delta is optional but not meant for the client. It is offered and chosen, and still must
        // not be installed.
        addMod(pack, modEntry("Delta", "delta.jar", "mods", {{"optional", true}, {"client", false}}), "delta bytes");
        m_answers->optional = QVector<QString>{QStringLiteral("Gamma"), QStringLiteral("Delta")};
        const QString instance = install(pack);
        QVERIFY2(!instance.isEmpty(), qPrintable(m_failure));
        QCOMPARE(m_answers->offered, (QStringList{"Gamma", "Delta"}));
        QVERIFY(QFileInfo::exists(instance + QStringLiteral("/minecraft/mods/gamma.jar")));
        QVERIFY(!QFileInfo::exists(instance + QStringLiteral("/minecraft/mods/delta.jar")));
    }

    void abortDuringModDownloads()
    {
        ServedPack pack = smallPack();
        pack.configs.insert(QStringLiteral("noConfigs"), true);
        // 200,000 bytes in chunks of 1,000, one every 50 ms, take about 10 seconds, which leaves
        // ample time to abort in the middle of the download.
        TestHttpServer::Response slow = TestHttpServer::Response::ok(QByteArray(200000, 'b'));
        slow.chunkSize = 1000;
        slow.chunkIntervalMs = 50;
        pack.answers.insert(QStringLiteral("mods/beta.jar"), slow);
        // A digest would be taken from the plain beta bytes, not from the slow answer. Leaving it
        // out keeps a checksum error from being a second way for the task to end.
        pack.fillDigests = false;
        const QString instance = install(pack, [](PackInstallTask* task, InstanceStaging& staging) {
            QSignalSpy abortable(task, &Task::abortStatusChanged);
            QElapsedTimer timer;
            timer.start();
            // Waits until the task both reports the download step and has last announced that it
            // can be aborted. wait(100) runs the event loop and returns early on a signal; the 20
            // second limit keeps a stuck task from hanging the test.
            while (
                !(task->getStatus() == QLatin1String("Downloading mods...") && !abortable.isEmpty() && abortable.last().first().toBool()) &&
                timer.elapsed() < 20000)
                abortable.wait(100);
            QVERIFY(staging.abort());
        });
        QVERIFY(instance.isEmpty());
        QVERIFY(m_aborted);
        QCOMPARE(m_ends, 1);
        QVERIFY(stagingLeftovers().isEmpty());
    }

    // The wait for the pack's configuration is on the network: an abort stops it, and nothing follows.
    void abortWhileFetchingTheConfiguration()
    {
        // Runs the task without the staging, so the staging path and the global settings have to
        // be set here and the task deleted at the end.
        ServedPack pack = smallPack();
        pack.configs.insert(QStringLiteral("noConfigs"), true);
        serve(pack);
        PackInstallTask* task = makeTask(pack);
        task->setStagingPath(m_dir->filePath(QStringLiteral("staging")));
        task->setGlobalSettings(m_services->settings());
        QSignalSpy finished(task, &Task::finished);
        QSignalSpy aborted(task, &Task::aborted);
        // The ability to abort follows the run: not before the start, yes while the request is
        // open, and not after the abort.
        QVERIFY(!task->canAbort());
        task->start();
        QVERIFY(task->canAbort());
        QVERIFY(task->abort());
        // Checked without running the event loop in between, so abort() has to end the task before
        // it returns.
        QCOMPARE(aborted.size(), 1);
        QVERIFY(!task->canAbort());
        // Gives late replies the time to arrive. They must neither end the task a second time nor
        // lead on to the mod downloads.
        QTest::qWait(100);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(m_server->hits(QStringLiteral("/atl/mods/alpha.jar")), 0);
        delete task;
    }

    void blockedFilesByPosition()
    {
        // Three mods have to be downloaded in a browser, and local files are supplied for the
        // first two.
        BlockedAnswers questions;
        const QString first = m_dir->filePath(QStringLiteral("first.jar"));
        const QString second = m_dir->filePath(QStringLiteral("second.jar"));
        FS::write(first, "first bytes");
        FS::write(second, "second bytes");
        ServedPack pack = smallPack();
        pack.configs.insert(QStringLiteral("noConfigs"), true);
        // Both have the same page: only the position tells them apart.
        addMod(pack, modEntry("One", "one.jar", "mods", {{"download", "browser"}, {"url", "https://example.invalid/page"}}), {});
        addMod(pack, modEntry("Two", "two.jar", "resourcepack", {{"download", "browser"}, {"url", "https://example.invalid/page"}}), {});
        addMod(pack, modEntry("Three", "three.jar", "mods", {{"download", "browser"}, {"url", "https://example.invalid/other"}}), {});
        // The third mod gets no local file. As the question itself is accepted, the install goes
        // on without that mod instead of failing.
        questions.localFiles = {first, second};
        const QString instance = install(pack);
        QVERIFY2(!instance.isEmpty(), qPrintable(m_failure));
        QCOMPARE(questions.hashType, QStringLiteral("md5"));
        QCOMPARE(questions.names, (QStringList{"one.jar", "two.jar", "three.jar"}));
        QCOMPARE(readFile(instance + QStringLiteral("/minecraft/mods/one.jar")), QByteArray("first bytes"));
        // Two is a resource pack, so a supplied file goes to the folder of its type just as a
        // downloaded one would.
        QCOMPARE(readFile(instance + QStringLiteral("/minecraft/resourcepacks/two.jar")), QByteArray("second bytes"));
        QVERIFY(!QFileInfo::exists(instance + QStringLiteral("/minecraft/mods/three.jar")));
        // The supplied file is copied, not moved: it belongs to the user and has to be there
        // afterwards.
        QCOMPARE(readFile(first), QByteArray("first bytes"));
    }

    // A name a path may not hold in full is stored as every installer stores it.
    void fileNamesAreStoredAsEverywhere_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("stored");
        // The colon becomes a dash: "a:b.jar" is stored as "a-b.jar". The name is accepted and
        // changed, unlike the names refused in hostilePacks_data().
        QTest::newRow("colon") << "mods"
                               << "server"
                               << "a:b.jar"
                               << "mods/a-b.jar";
        // An exclamation mark is left alone, since it can be part of a file name and is used to
        // influence the load order.
        QTest::newRow("load-order prefix") << "mods"
                                           << "server"
                                           << "!a.jar"
                                           << "mods/!a.jar";
        QTest::newRow("resource pack with a colon") << "resourcepack"
                                                    << "server"
                                                    << "r:p.zip"
                                                    << "resourcepacks/r-p.zip";
        // Supplied files go through the same change of name as downloaded ones.
        QTest::newRow("browser file with a colon") << "mods"
                                                   << "browser"
                                                   << "c:d.jar"
                                                   << "mods/c-d.jar";
    }

    void fileNamesAreStoredAsEverywhere()
    {
        QFETCH(QString, type);
        QFETCH(QString, download);
        QFETCH(QString, file);
        QFETCH(QString, stored);
        BlockedAnswers questions;
        const QString local = m_dir->filePath(QStringLiteral("supplied.jar"));
        FS::write(local, "named bytes");
        questions.localFiles = {local};
        ServedPack pack = smallPack();
        pack.configs.insert(QStringLiteral("noConfigs"), true);
        // The address is fixed and does not contain the file name, so odd characters in the name
        // cannot disturb the request.
        QJsonObject extra{{"url", "mods/named"}};
        if (download == QLatin1String("browser"))
            extra = {{"download", "browser"}, {"url", "https://example.invalid/page"}};
        addMod(pack, modEntry("Named", file, type, extra), "named bytes");
        const QString instance = install(pack);
        QVERIFY2(!instance.isEmpty(), qPrintable(m_failure));
        QCOMPARE(readFile(instance + QStringLiteral("/minecraft/") + stored), QByteArray("named bytes"));
    }

    // The rejected question aborts the install before the ordinary mods are requested, so refusing
    // costs no mod downloads.
    void rejectingBlockedFilesAborts()
    {
        BlockedAnswers questions;
        questions.accept = false;
        ServedPack pack = smallPack();
        addMod(pack, modEntry("One", "one.jar", "mods", {{"download", "browser"}, {"url", "https://example.invalid/page"}}), {});
        QVERIFY(install(pack).isEmpty());
        QVERIFY(m_aborted);
        QCOMPARE(m_ends, 1);
        QVERIFY(m_server->requestsTo(QStringLiteral("/atl/mods/alpha.jar")).isEmpty());
        QVERIFY(stagingLeftovers().isEmpty());
    }

    // Reinstalls over an existing folder, which is set up by hand in the staging path. Old mods
    // have to go, user files and files named by the pack's keep rules have to stay, and delete
    // rules must not reach outside the game folder.
    void reinstallDeletesAllButKeptFiles()
    {
        ServedPack pack = smallPack();
        pack.configs.insert(QStringLiteral("noConfigs"), true);
        // A pack can have one text for the first install and one for updates. A reinstall has to
        // show the second, and just that one.
        pack.configs.insert(QStringLiteral("messages"), QJsonObject{{"install", ""}, {"update", "The update resets your configs."}});
        pack.configs.insert(
            QStringLiteral("keeps"),
            QJsonObject{{"files", QJsonArray{QJsonObject{{"base", "saves"}, {"target", "mods%s%keep.me"}}}}, {"folders", QJsonArray{}}});
        // Counted from staging/minecraft, "..%s%..%s%canary" is the canary in the temporary folder
        // and "..%s%" is the staging folder itself. Neither may be deleted. The rule for
        // options.txt is no use either: the file is on the list of survivors below.
        pack.configs.insert(QStringLiteral("deletes"),
                            QJsonObject{{"files", QJsonArray{QJsonObject{{"base", "root"}, {"target", "options.txt"}},
                                                             QJsonObject{{"base", "root"}, {"target", "..%s%..%s%canary"}}}},
                                        {"folders", QJsonArray{QJsonObject{{"base", "root"}, {"target", "..%s%"}}}}});
        serve(pack);
        const QString staging = m_dir->filePath(QStringLiteral("staging"));
        const QString game = staging + QStringLiteral("/minecraft/");
        // A mix of the user's settings, the data of certain map and sound mods below mods, the
        // file from the keep rule, and a hidden file.
        const QStringList survivors = {"options.txt",
                                       "servers.dat",
                                       "config/NEI.cfg",
                                       "mods/PortalGunSounds.pak",
                                       "mods/rei_minimap/a.dat",
                                       "mods/VoxelMods/b/c.dat",
                                       "mods/rei_minimap.cfg",
                                       "mods/keep.me",
                                       "config/other.cfg",
                                       "mods/.hidden"};
        // Mods in the folder itself and in a sub-folder, and the contents of configs and bin. The
        // config folder, with a similar name, is not cleared.
        const QStringList removed = {"mods/old.jar", "mods/sub/deep.jar", "configs/x.cfg", "bin/minecraft.jar"};
        // Each file holds its own path as content; the checks below are about presence alone.
        for (const QString& file : survivors + removed)
            FS::write(game + file, file.toUtf8());
        PackInstallTask* task = makeTask(pack, InstallMode::Reinstall);
        task->setStagingPath(staging);
        task->setGlobalSettings(m_services->settings());
        QSignalSpy finished(task, &Task::finished);
        task->start();
        QVERIFY(finished.wait(20000));
        QVERIFY2(task->wasSuccessful(), qPrintable(task->failReason()));
        delete task;
        QCOMPARE(m_answers->messages, QStringList{QStringLiteral("The update resets your configs.")});
        for (const QString& file : survivors)
            QVERIFY2(QFileInfo::exists(game + file), qPrintable(file));
        for (const QString& file : removed)
            QVERIFY2(!QFileInfo::exists(game + file), qPrintable(file));
        QCOMPARE(readFile(canaryPath()), QByteArray("canary"));
        // The reinstall does not stop at clearing: the mods of the new version are in place at the
        // end.
        QCOMPARE(readFile(game + QStringLiteral("mods/alpha.jar")), QByteArray("alpha bytes"));
    }

    // Deletes the task while a worker may still be unpacking, and checks that nothing is written
    // to the staging folder after the destructor has returned.
    void destroyingTheTaskDuringExtractionWaits()
    {
        ServedPack pack = smallPack();
        pack.configs.insert(QStringLiteral("noConfigs"), true);
        QList<TestArchive::Entry> entries;
        // 200 files of 64 KiB, 12.5 MiB unpacked, so that extraction is likely to be still under
        // way when the task is deleted.
        for (int i = 0; i < 200; ++i)
            entries.append(TestArchive::file(QStringLiteral("f%1.bin").arg(i), QByteArray(64 * 1024, char('a' + i % 26))));
        addMod(pack, modEntry("Big", "big.zip", "extract", {{"extractTo", "mods"}}), TestArchive::bytes("zip", entries));
        serve(pack);
        const QString staging = m_dir->filePath(QStringLiteral("staging"));
        PackInstallTask* task = makeTask(pack);
        task->setStagingPath(staging);
        task->setGlobalSettings(m_services->settings());
        QSignalSpy status(task, &Task::status);
        task->start();
        QElapsedTimer timer;
        timer.start();
        // Also stops when the task has finished, so a missed step shows up in the comparison below
        // at once and not after 20 seconds.
        while (task->getStatus() != QLatin1String("Extracting mods...") && !task->isFinished() && timer.elapsed() < 20000)
            status.wait(50);
        QCOMPARE(task->getStatus(), QStringLiteral("Extracting mods..."));
        delete task;
        // Nothing of the install runs on after the task is gone: what it left stays as it was
        // while the pool winds down.
        const auto files = [&staging] {
            // Paths with sizes are enough to notice a new file, a missing one or one that is still
            // growing.
            QMap<QString, qint64> found;
            QDirIterator it(staging, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                found.insert(it.filePath(), it.fileInfo().size());
            }
            return found;
        };
        // The first listing is taken right after the destructor, the second when the global pool
        // has no work left. A worker that outlived the task would make them differ.
        const QMap<QString, qint64> left = files();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
        QCOMPARE(files(), left);
    }
};

// Runs the tests with a core application and no display. The generated include after it is needed
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(ATLPackInstallTaskTest)
#include "tst_ATLPackInstallTask.moc"
