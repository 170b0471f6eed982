#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "BaseProfiler.h"
#include "GenericProfilerFactory.h"
#include "JProfilerFactory.h"
#include "JVisualVMFactory.h"
#include "LaunchTask.h"
#include "LaunchTestServices.h"
#include "MemorySettingsObject.h"
#include "TestLaunchInstance.h"

namespace {

// A program that writes its arguments into a file, one per line.
QString writeRecorder(const QString& path, const QString& output)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '%1'\n").arg(output).toUtf8());
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

class ProfilersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void settingsAndNames()
    {
        auto settings = std::make_shared<MemorySettingsObject>();
        std::map<QString, BaseProfilerFactoryPtr> factories;
        factories.emplace(QStringLiteral("jprofiler"), std::make_shared<JProfilerFactory>());
        factories.emplace(QStringLiteral("jvisualvm"), std::make_shared<JVisualVMFactory>());
        factories.emplace(QStringLiteral("generic"), std::make_shared<GenericProfilerFactory>());
        QStringList names;
        for (const auto& [key, factory] : factories) {
            factory->registerSettings(settings);
            names.append(factory->name());
        }
        QCOMPARE(names, (QStringList{"Generic Profiler", "JProfiler", "JVisualVM"}));
        QCOMPARE(settings->get(QStringLiteral("JProfilerPort")).toInt(), 42042);
        QVERIFY(settings->getSetting(QStringLiteral("JProfilerPath")));
        QCOMPARE(settings->get(QStringLiteral("JProfilerPath")).toString(), QString());

        QString visualVm = QStandardPaths::findExecutable(QStringLiteral("jvisualvm"));
        if (visualVm.isEmpty())
            visualVm = QStandardPaths::findExecutable(QStringLiteral("visualvm"));
        QCOMPARE(settings->get(QStringLiteral("JVisualVMPath")).toString(), visualVm);
    }

    void checks()
    {
        QTemporaryDir folder;
        auto settings = std::make_shared<MemorySettingsObject>();
        JProfilerFactory jprofiler;
        JVisualVMFactory visualVm;
        GenericProfilerFactory generic;
        jprofiler.registerSettings(settings);
        visualVm.registerSettings(settings);
        generic.registerSettings(settings);

        QString error;
        QVERIFY(generic.check(&error));
        QVERIFY(!jprofiler.check(&error));
        QVERIFY(!error.isEmpty());

        settings->set(QStringLiteral("JProfilerPath"), folder.path());
        error.clear();
        QVERIFY(!jprofiler.check(&error));
        QVERIFY(error.contains(folder.path()));
        QDir().mkpath(folder.filePath(QStringLiteral("bin")));
        writeRecorder(folder.filePath(QStringLiteral("bin/jpenable")), folder.filePath(QStringLiteral("out")));
        QVERIFY(jprofiler.check(&error));

        settings->set(QStringLiteral("JVisualVMPath"), folder.filePath(QStringLiteral("missing")));
        QVERIFY(!visualVm.check(&error));
        settings->set(QStringLiteral("JVisualVMPath"), folder.filePath(QStringLiteral("bin/jpenable")));
        QVERIFY(visualVm.check(nullptr));
    }

    void profilersAttachToTheGamesProcess()
    {
        LaunchTestServices services;
        QTemporaryDir folder;
        TestLaunchInstance instance(services.globalSettings(), folder.filePath(QStringLiteral("inst")));
        const LaunchTask::Ptr task = LaunchTask::create(&instance);
        task->onGameProcessStarted(31337);

        auto settings = services.globalSettings();
        JVisualVMFactory visualVm;
        visualVm.registerSettings(settings);
        const QString output = folder.filePath(QStringLiteral("args"));
        settings->set(QStringLiteral("JVisualVMPath"), writeRecorder(folder.filePath(QStringLiteral("visualvm")), output));

        std::unique_ptr<BaseProfiler> profiler(visualVm.createProfiler(&instance));
        QSignalSpy ready(profiler.get(), &BaseProfiler::readyToLaunch);
        profiler->beginProfiling(task.get());
        QCOMPARE(ready.count(), 1);
        QVERIFY(ready.first().at(0).toString().contains(QStringLiteral("31337")));
        QTRY_COMPARE(readLines(output), (QStringList{"--openpid", "31337"}));

        JProfilerFactory jprofiler;
        jprofiler.registerSettings(settings);
        settings->set(QStringLiteral("JProfilerPath"), folder.path());
        QDir().mkpath(folder.filePath(QStringLiteral("bin")));
        const QString jpOutput = folder.filePath(QStringLiteral("jpargs"));
        writeRecorder(folder.filePath(QStringLiteral("bin/jpenable")), jpOutput);
        std::unique_ptr<BaseProfiler> attached(jprofiler.createProfiler(&instance));
        attached->beginProfiling(task.get());
        QTRY_COMPARE(readLines(jpOutput), (QStringList{"--gui", "--port=42042", "--pid=31337"}));

        // A tool that cannot start, or a game without a known process, stops the launch.
        settings->set(QStringLiteral("JVisualVMPath"), folder.filePath(QStringLiteral("missing")));
        std::unique_ptr<BaseProfiler> broken(visualVm.createProfiler(&instance));
        QSignalSpy aborted(broken.get(), &BaseProfiler::abortLaunch);
        broken->beginProfiling(task.get());
        QCOMPARE(aborted.count(), 1);

        task->onGameProcessEnded();
        std::unique_ptr<BaseProfiler> blind(jprofiler.createProfiler(&instance));
        QSignalSpy blindAborted(blind.get(), &BaseProfiler::abortLaunch);
        blind->beginProfiling(task.get());
        QCOMPARE(blindAborted.count(), 1);

        // The generic profiler only tells which process to attach to.
        GenericProfilerFactory generic;
        std::unique_ptr<BaseProfiler> manual(generic.createProfiler(&instance));
        QSignalSpy manualReady(manual.get(), &BaseProfiler::readyToLaunch);
        manual->beginProfiling(task.get());
        QCOMPARE(manualReady.count(), 1);
    }
};

QTEST_GUILESS_MAIN(ProfilersTest)
#include "tst_Profilers.moc"
