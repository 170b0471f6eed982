/*
 * Runs a modpack import from archive to instance against a local TLS server and keeps what a test
 * wants to check afterwards. A test serves files with served(), lists them in index(), zips that
 * with pack() and hands the archive to install(), which drives the task through the staging and
 * returns an id or a marker text. setUp() must run first and tearDown() last, since both change
 * process-wide state: the default TLS configuration, the instance factory, the pack installers and
 * the question object. snapshot(), stagingLeftovers() and strays() then show what is on disk.
 */
#pragma once

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include "FakeModPlatforms.h"
#include "GameInstanceFactory.h"
#include "InstanceCreationTask.h"
#include "InstanceImportTask.h"
#include "InstanceList.h"
#include "InstanceStaging.h"
#include "PackInstallers.h"
#include "PlatformTestServices.h"
#include "TestArchive.h"
#include "modplatform/PackInstallQuestions.h"

namespace PackInstall {

// Answers the installation's questions as the test scripted them, and records them.
class ScriptedQuestions : public PackInstallQuestions {
public:
    ScriptedQuestions() { PackInstallQuestions::install(this); }
    ~ScriptedQuestions() override { PackInstallQuestions::install(nullptr); }

    // The text is joined without a separator: a versionText of "X" is recorded as "updateX".
    UpdateAnswer askUpdate(QWidget*, const QString& versionText) override
    {
        asked.append(QStringLiteral("update") + versionText);
        return update;
    }
    bool confirmMissingIndex(QWidget*) override
    {
        asked.append(QStringLiteral("no index"));
        return missingIndexOk;
    }
    std::optional<QStringList> chooseOptionalFiles(QWidget*, const QStringList& files) override
    {
        asked.append(QStringLiteral("optional"));
        offered = files;
        return optional;
    }
    bool supplyBlockedFiles(QWidget*, QList<BlockedMod>& files) override
    {
        asked.append(QStringLiteral("blocked"));
        if (supplyBlocked)
            supplyBlocked(files);
        return blockedAccepted;
    }
    bool confirmRename(QWidget*, const QString& oldName, const QString& newName) override
    {
        asked.append(QStringLiteral("rename %1 -> %2").arg(oldName, newName));
        return rename;
    }

    UpdateAnswer update = UpdateExisting;
    bool missingIndexOk = false;
    // The default is a list with nothing in it, meaning no optional file is picked; std::nullopt
    // is the separate answer of giving no list at all.
    std::optional<QStringList> optional = QStringList();
    bool rename = false;
    bool blockedAccepted = true;
    std::function<void(QList<BlockedMod>&)> supplyBlocked;
    QStringList asked;
    QStringList offered;
};

inline QString sha512Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha512).toHex());
}

// Every file of a folder with its bytes, by path relative to it.
inline QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // Hidden and system files are included so that a stray dot file changes the snapshot. Folders
    // are not listed, so an empty one leaves no trace here.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        QFile file(it.filePath());
        // A file that cannot be opened is entered as "?", which keeps it apart from an empty file
        // and from one that is absent.
        files.insert(QDir(folder).relativeFilePath(it.filePath()), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?"));
    }
    return files;
}

}  // namespace PackInstall

// What the pack installation tests share: files served over local TLS, an instance list with the
// installers, scripted questions, and the import as the new-instance dialog runs it.
class PackInstallFixture : public QObject {
protected:
    using ScriptedQuestions = PackInstall::ScriptedQuestions;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PlatformTestServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FakeModPlatforms> m_platforms;
    std::unique_ptr<GameInstanceFactory> m_factory;
    std::unique_ptr<InstanceList> m_list;
    std::unique_ptr<PackInstallers> m_installers;
    std::unique_ptr<ScriptedQuestions> m_questions;
    QSslConfiguration m_defaultTls;
    QString m_lastFailure;
    QStringList m_lastWarnings;
    // Not reset by setUp(); it just has to differ between archives, giving pack1.mrpack, then
    // pack2.mrpack.
    int m_packs = 0;
    qint64 m_extractLimit = 0;

    QString instancesPath() const { return m_dir->filePath(QStringLiteral("instances")); }

    // The index entry of a file served with those bytes under /f/<name>.
    QJsonObject served(const QString& path, const QByteArray& bytes, const QString& name)
    {
        // Digests, size and response come from the same bytes, so the entry verifies as it stands.
        // A test of a mismatch has to change the returned object.
        m_server->route(QStringLiteral("/f/") + name, TestHttpServer::Response::ok(bytes));
        return QJsonObject{{"path", path},
                           {"hashes", QJsonObject{{"sha1", FakeModPlatforms::sha1(bytes)}, {"sha512", PackInstall::sha512Hex(bytes)}}},
                           {"downloads", QJsonArray{m_server->url(QStringLiteral("/f/") + name).toString()}},
                           {"fileSize", bytes.size()}};
    }

    static QJsonObject index(const QJsonArray& files,
                             const QJsonObject& dependencies = {{"minecraft", "1.20.1"}, {"fabric-loader", "0.15.0"}},
                             const QString& version = QStringLiteral("1.0"))
    {
        return QJsonObject{{"formatVersion", 1},  {"game", "minecraft"}, {"versionId", version},
                           {"name", "Test Pack"}, {"files", files},      {"dependencies", dependencies}};
    }

    QString pack(const QJsonObject& indexObject, QList<TestArchive::Entry> entries = {})
    {
        entries.prepend(TestArchive::file(QStringLiteral("modrinth.index.json"), QJsonDocument(indexObject).toJson()));
        return TestArchive::writeZip(m_dir->filePath(QStringLiteral("pack%1.mrpack").arg(++m_packs)), entries);
    }

    // Imports through the staging into the list; the id of the instance made or replaced, or empty.
    QString install(const QString& archive,
                    const QString& name = QStringLiteral("Test Pack"),
                    QMap<QString, QString> extra = {{"pack_id", "packid"}, {"pack_version_id", "v1"}},
                    const QString& version = QStringLiteral("1.0"),
                    std::function<void(Task&)> whileRunning = {})
    {
        auto* task = new InstanceImportTask(QUrl::fromLocalFile(archive), nullptr, std::move(extra));
        task->setOriginalName(QStringLiteral("Test Pack"));
        task->setVersion(version);
        if (m_extractLimit > 0)
            task->setMaxExtractedSize(m_extractLimit);
        task->setModifiedName(name);
        task->setIcon(QStringLiteral("default"));
        InstanceStaging staging(m_list.get(), task, m_services->settings());
        // Both spies are connected before start(), so a signal sent while the task starts is not
        // lost.
        QSignalSpy select(m_list.get(), &InstanceList::instanceSelectRequest);
        QSignalSpy finished(&staging, &Task::finished);
        staging.start();
        if (whileRunning)
            whileRunning(staging);
        // whileRunning may already have let the task end, and finished would not come again, hence
        // the check before waiting up to 30 seconds. A timeout returns before the failure text and
        // warnings are updated.
        if (!staging.isFinished() && !finished.wait(30000))
            return QStringLiteral("(timeout)");
        m_lastFailure = staging.failReason();
        m_lastWarnings = staging.warnings();
        if (!staging.wasSuccessful())
            return {};
        // Success without a selection request returns "(none)", which a test can tell from the
        // empty id of a failure.
        return select.isEmpty() ? QStringLiteral("(none)") : select.first().first().toString();
    }

    // A folder that does not exist lists as empty too, so an import that made no .tmp folder also
    // counts as having left nothing.
    QStringList stagingLeftovers() const
    {
        return QDir(instancesPath() + QStringLiteral("/.tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    // Everything in the temporary folder outside the instances, archives and data.
    QStringList strays() const
    {
        QStringList found;
        for (const QString& entry : QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (entry != QStringLiteral("instances") && entry != QStringLiteral("data") && !entry.endsWith(QStringLiteral(".mrpack")))
                found.append(entry);
        }
        return found;
    }

    void setUp()
    {
        m_extractLimit = 0;
        m_dir = std::make_unique<QTemporaryDir>();
        // The test authority is added to the process-wide default before the network services are
        // made, and the old default is kept for tearDown() to put back.
        m_defaultTls = QSslConfiguration::defaultConfiguration();
        QSslConfiguration tls = m_defaultTls;
        tls.addCaCertificate(TestHttpServer::testCertificateAuthority());
        QSslConfiguration::setDefaultConfiguration(tls);
        m_services = std::make_unique<PlatformTestServices>(m_dir->filePath(QStringLiteral("data")));
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listenTls());
        m_services->useServer(*m_server);
        m_services->trustedHosts = {QStringLiteral("127.0.0.1")};
        m_services->set(QStringLiteral("DownloadGameFilesDuringInstanceCreation"), false);
        m_platforms = std::make_unique<FakeModPlatforms>(*m_server);
        m_factory = std::make_unique<GameInstanceFactory>();
        InstanceFactory::install(m_factory.get());
        m_list = std::make_unique<InstanceList>(m_services->settings(), instancesPath(), nullptr);
        m_list->loadList();
        m_installers = std::make_unique<PackInstallers>(m_list.get());
        ModpackInstallers::install(m_installers.get());
        m_questions = std::make_unique<ScriptedQuestions>();
    }

    // Takes things down in nearly the reverse order of setUp(). The installers and the factory are
    // unregistered before they are destroyed, so neither registration is left pointing to freed
    // memory, and the temporary folder goes last because the services and the list keep their
    // files in it.
    void tearDown()
    {
        InstanceCreationTask::setQuestionHandler({});
        m_questions.reset();
        ModpackInstallers::install(nullptr);
        m_installers.reset();
        m_list.reset();
        InstanceFactory::install(nullptr);
        m_factory.reset();
        m_platforms.reset();
        m_server.reset();
        m_services.reset();
        QSslConfiguration::setDefaultConfiguration(m_defaultTls);
        m_dir.reset();
    }
};
