#pragma once

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "BaseEntityLoadTask.h"
#include "GameInstanceFactory.h"
#include "Index.h"
#include "InstanceFactory.h"
#include "InstanceList.h"
#include "InstanceStaging.h"
#include "InstanceTask.h"
#include "MetaVersionList.h"
#include "RunTask.h"
#include "ShellTestServices.h"
#include "TestHttpServer.h"
#include "TestImage.h"
#include "TestMetadataRepo.h"
#include "TestUtil.h"
#include "dialogs/NewInstanceDialog.h"
#include "icons/IconList.h"
#include "pages/BasePage.h"
#include "pages/PageContainer.h"
#include "pages/PageModel.h"
#include "versionselect/VersionSelectWidget.h"

// A data folder for the new-instance dialog: the program's services with an instance list, an
// icon store over "icons" and a metadata server on 127.0.0.1 with game versions of every type,
// Forge and NeoForge versions with their game versions and Fabric and Quilt versions without.
// The working folder is the data folder while it lives, as in the program.
class NewInstanceFixture {
public:
    // Whether Forge has versions for the recommended game version, only for an older one, or none.
    enum class Forge { ForLatest, OldOnly, None };

    explicit NewInstanceFixture(Forge forge = Forge::ForLatest)
    {
        m_previousFolder = QDir::currentPath();
        QDir::setCurrent(dir.path());
        services = std::make_unique<ShellTestServices>(dir.path());
        auto settings = services->settings();
        settings->set(QStringLiteral("InstanceDir"), QStringLiteral("instances"));
        settings->set(QStringLiteral("DownloadGameFilesDuringInstanceCreation"), false);
        settings->set(QStringLiteral("AutomaticJavaDownload"), false);
        server = std::make_unique<TestHttpServer>();
        listening = server->listen();
        repo = std::make_unique<TestMetadataRepo>(*server);
        addGame("1.20.1", "release", true, "2023-06-12T13:25:51+00:00");
        addGame("23w31a", "snapshot", false, "2023-08-01T12:00:00+00:00");
        addGame("1.14", "release", false, "2019-04-23T14:52:44+00:00");
        addGame("1.13.2", "release", false, "2018-10-22T11:41:07+00:00");
        addGame("b1.7.3", "old_beta", false, "2011-07-08T00:00:00+00:00");
        addGame("a1.2.6", "old_alpha", false, "2010-12-03T00:00:00+00:00");
        if (forge == Forge::ForLatest) {
            addLoader("net.minecraftforge", "47.1.0", "1.20.1", true, "2023-07-01T00:00:00+00:00");
            addLoader("net.minecraftforge", "47.2.0", "1.20.1", false, "2023-09-01T00:00:00+00:00");
        }
        if (forge != Forge::None)
            addLoader("net.minecraftforge", "25.0.219", "1.13.2", true, "2019-05-01T00:00:00+00:00");
        addLoader("net.neoforged", "47.1.79", "1.20.1", false, "2023-10-01T00:00:00+00:00");
        addLoader("net.fabricmc.fabric-loader", "0.14.21", QString(), true, "2023-06-01T00:00:00+00:00");
        addLoader("net.fabricmc.fabric-loader", "0.15.0", QString(), false, "2023-12-01T00:00:00+00:00");
        addLoader("org.quiltmc.quilt-loader", "0.20.0", QString(), false, "2023-08-01T00:00:00+00:00");
        repo->publish();
        services->set(QStringLiteral("MetaURLOverride"), repo->baseUrl());
        // The platforms' pages ask their services as soon as they exist: here, never the internet.
        // A test of a page points its platform at its own routes.
        services->modrinthBase = server->url(QStringLiteral("/unserved/modrinth")).toString();
        services->flameBase = server->url(QStringLiteral("/unserved/curseforge")).toString();
        services->atlDownloadBase = server->url(QStringLiteral("/unserved/atl/")).toString();
        services->atlApiBase = server->url(QStringLiteral("/unserved/atlapi/")).toString();
        services->technicBase = server->url(QStringLiteral("/unserved/technic/")).toString();
        services->ftbBase = server->url(QStringLiteral("/unserved/ftb")).toString();
        services->legacyFtbBase = server->url(QStringLiteral("/unserved/legacyftb/")).toString();

        QDir().mkpath(QStringLiteral("icons"));
        icons = std::make_unique<IconList>(QStringList(), dir.filePath(QStringLiteral("icons")));
        services->iconStore = icons.get();

        InstanceFactory::install(&factory);
        reloadList();
    }

    // A new instance list over the instances folder, as at the program's start.
    void reloadList()
    {
        services->instances = nullptr;
        list = std::make_unique<InstanceList>(services->settings(), QStringLiteral("instances"), nullptr);
        list->loadList();
        services->instances = list.get();
    }

    ~NewInstanceFixture()
    {
        settle();
        // Jobs let go of by the dialogs are deleted later; they hold the services' network.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        list.reset();
        InstanceFactory::install(nullptr);
        services->iconStore = nullptr;
        icons.reset();
        repo.reset();
        server.reset();
        services.reset();
        QDir::setCurrent(m_previousFolder);
    }

    // Waits for the metadata loads that dialogs started and left behind: they run on with the
    // services' network, which must outlive them.
    void settle()
    {
        Meta::Index* index = services->metadataIndex();
        const auto running = [index] {
            if (index->loadTask()->isRunning())
                return true;
            for (const char* uid :
                 {"net.minecraft", "net.minecraftforge", "net.neoforged", "net.fabricmc.fabric-loader", "org.quiltmc.quilt-loader"}) {
                if (index->get(QString::fromLatin1(uid))->loadTask()->isRunning())
                    return true;
            }
            return false;
        };
        if (!QTest::qWaitFor([&] { return !running(); }, 20000))
            qWarning() << "A metadata load still runs at the end of the test";
    }

    void addGame(const QString& version, const QString& type, bool recommended, const QString& time)
    {
        repo->addVersion(QStringLiteral("net.minecraft"), version, {{"type", type}}, recommended, time);
    }

    void addLoader(const QString& uid, const QString& version, const QString& game, bool recommended, const QString& time)
    {
        QJsonObject extra;
        if (!game.isEmpty())
            extra.insert(QStringLiteral("requires"), QJsonArray{QJsonObject{{"uid", "net.minecraft"}, {"equals", game}}});
        repo->addVersion(uid, version, extra, recommended, time);
    }

    // A user icon of one colour under that file name; before any dialog, since the icon store
    // is made anew over the folder.
    QString addIcon(const QString& fileName, Qt::GlobalColor colour)
    {
        const QString path = dir.filePath(QStringLiteral("icons/") + fileName);
        TestUtil::writeFile(path, TestImage::png(16, 16, colour));
        services->iconStore = nullptr;
        icons = std::make_unique<IconList>(QStringList(), dir.filePath(QStringLiteral("icons")));
        services->iconStore = icons.get();
        return path;
    }

    // What the main window does with an accepted dialog: name, group and icon from the dialog,
    // the task inside a staging folder of the instance list. The new instance, or null.
    BaseInstance::Ptr createFrom(NewInstanceDialog& dialog, QString* reason = nullptr)
    {
        InstanceTask* task = dialog.takeTask();
        if (!task)
            return nullptr;
        task->setName(InstanceName(dialog.suggestedName(), dialog.packVersion()));
        task->setModifiedName(nameBox(dialog)->text().trimmed());
        task->setGroup(dialog.instGroup());
        task->setIcon(dialog.iconKey());
        const QStringList before = ids();
        InstanceStaging staging(list.get(), task, services->settings());
        if (!TestUtil::runTask(staging, reason, 30000))
            return nullptr;
        for (int row = 0; row < list->count(); row++) {
            if (!before.contains(list->at(row)->id()))
                return list->at(row);
        }
        return nullptr;
    }

    // The component uids and versions of an instance's component list, as "uid version".
    static QStringList components(const BaseInstance::Ptr& instance)
    {
        QStringList result;
        const QByteArray data = TestUtil::readFile(QDir(instance->instanceRoot()).filePath(QStringLiteral("zvt-pack.json")), {});
        const QJsonArray entries = QJsonDocument::fromJson(data).object().value(QStringLiteral("components")).toArray();
        for (const QJsonValue& entry : entries)
            result.append(entry[QStringLiteral("uid")].toString() + QLatin1Char(' ') + entry[QStringLiteral("version")].toString());
        return result;
    }

    QStringList ids() const
    {
        QStringList result;
        for (int row = 0; row < list->count(); row++)
            result.append(list->at(row)->id());
        return result;
    }

    static QPushButton* okButton(NewInstanceDialog& dialog)
    {
        return dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
    }
    static QLineEdit* nameBox(NewInstanceDialog& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("instNameTextBox")); }
    static QString currentPageId(NewInstanceDialog& dialog)
    {
        BasePage* page = dialog.findChild<PageContainer*>()->selectedPage();
        return page ? page->id() : QString();
    }

    QTemporaryDir dir;
    std::unique_ptr<ShellTestServices> services;
    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<TestMetadataRepo> repo;
    std::unique_ptr<IconList> icons;
    std::unique_ptr<InstanceList> list;
    GameInstanceFactory factory;
    bool listening = false;

private:
    QString m_previousFolder;
};

Q_DECLARE_METATYPE(NewInstanceFixture::Forge)
