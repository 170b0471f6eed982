#pragma once

#include <QDir>
#include <QFileInfo>
#include <memory>

#include "JavaInstallList.h"
#include "MetaTestServices.h"

// The application services as the Java tests need them: those of the metadata tests, plus the
// Java settings with their defaults, the cache base "java", the launcher's jar folder (the build
// folder's "jars", where the probe program is built) and one installed-Java list, made on first
// use, managed-only when asked (so that only the runtimes a test puts in its Java folder count).
class JavaTestServices : public MetaTestServices {
public:
    explicit JavaTestServices(const QString& dataFolder) : MetaTestServices(dataFolder), m_dataFolder(dataFolder)
    {
        auto global = settings();
        global->registerSetting(QStringLiteral("NumberOfConcurrentTasks"), 10);
        global->registerSetting(QStringLiteral("JavaDir"), QDir(dataFolder).filePath(QStringLiteral("java")));
        global->registerSetting(QStringLiteral("ManageJavaAutomatically"), false);
        global->registerSetting(QStringLiteral("AutomaticJavaSwitch"), false);
        global->registerSetting(QStringLiteral("AutomaticJavaDownload"), false);
        metacache()->addBase(QStringLiteral("java"), QDir(dataFolder).filePath(QStringLiteral("cache/java")));
    }
    ~JavaTestServices() override { m_javalist.reset(); }

    QString getJarPath(const QString& jarFile) const override
    {
        const QString path = QDir(jarFolder).filePath(jarFile);
        return QFileInfo(path).isFile() ? path : QString();
    }
    JavaInstallList* javalist() override
    {
        if (!m_javalist)
            m_javalist = std::make_unique<JavaInstallList>(nullptr, managedJavaOnly);
        return m_javalist.get();
    }

    QString javaFolder() const { return javaPath(); }

    QString jarFolder = QStringLiteral(TARVEL_BINARY_DIR "/jars");
    bool managedJavaOnly = true;

private:
    QString m_dataFolder;
    std::unique_ptr<JavaInstallList> m_javalist;
};
