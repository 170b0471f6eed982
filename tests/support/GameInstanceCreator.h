#pragma once

// Header only: usable by the tests and benchmarks that link the application's layers.

#include <QDir>
#include <QSignalSpy>
#include <QString>

#include "GameInstanceFactory.h"
#include "GameServers.h"
#include "GameTestServices.h"
#include "HttpMetaCache.h"
#include "InstanceFactory.h"
#include "InstanceList.h"
#include "InstanceStaging.h"
#include "MetaVersionList.h"
#include "RunTask.h"
#include "VanillaCreationTask.h"

namespace GameInstanceCreator {

// Creates an instance of the served game in the data folder as the new-instance dialog does:
// the version picked from the metadata's version list, then the instance creation task, which
// fetches the version's metadata and downloads its files. Gives the new instance's id back, or
// an empty id with the reason. Runs with the data folder as the working folder, as the program
// does, and leaves the metadata and download cache records on disk for the program to read.
inline QString create(const QString& dataFolder, const GameServers& servers, const QString& name, QString* error)
{
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dataFolder);
    struct Restore {
        QString folder;
        ~Restore() { QDir::setCurrent(folder); }
    } restore{previous};

    GameTestServices services(dataFolder);
    const auto settings = services.settings();
    services.set(QStringLiteral("AutomaticJavaDownload"), false);
    services.set(QStringLiteral("MetaURLOverride"), servers.metaUrl());
    services.set(QStringLiteral("ResourceURLOverride"), servers.resourceUrl());

    GameInstanceFactory factory;
    InstanceFactory::install(&factory);
    struct Uninstall {
        ~Uninstall() { InstanceFactory::install(nullptr); }
    } uninstall;

    QString id;
    {
        const auto versions = services.metadataIndex()->get(QStringLiteral("net.minecraft"));
        const Task::Ptr load = versions->getLoadTask();
        if (!TestUtil::runTask(*load, error, 20000))
            return {};
        const auto version = versions->getVersion(QString::fromLatin1(GameServers::kVersion));
        if (!version) {
            *error = QStringLiteral("the version list has no %1").arg(QString::fromLatin1(GameServers::kVersion));
            return {};
        }

        // The version file too, as picking a version in the dialog loads it.
        const Task::Ptr loadVersion = services.metadataIndex()->loadVersion(QStringLiteral("net.minecraft"), version->descriptor());
        if (!TestUtil::runTask(*loadVersion, error, 20000))
            return {};

        InstanceList list(settings, QStringLiteral("instances"), nullptr);
        list.loadList();
        auto* task = new VanillaCreationTask(version);
        task->setModifiedName(name);
        InstanceStaging staging(&list, task, settings);
        QSignalSpy selected(&list, &InstanceList::instanceSelectRequest);
        if (!TestUtil::runTask(staging, error, 30000))
            return {};
        if (selected.isEmpty()) {
            *error = QStringLiteral("the new instance was not committed");
            return {};
        }
        id = selected.first().first().toString();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    services.metacache()->SaveNow();
    return id;
}

}  // namespace GameInstanceCreator
