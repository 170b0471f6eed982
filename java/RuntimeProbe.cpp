/*
 * Checks an installed folder for bin/ plus the Java executable name and starts a JavaChecker on
 * that file. The outcome goes through the lambda done, which turns it into the caller's reply.
 */
#include "RuntimeProbe.h"

#include <QFileInfo>
#include <QPointer>

#include "FileSystem.h"
#include "JavaChecker.h"
#include "JavaUtils.h"

namespace Java {

Task::Ptr probeRuntime(const QString& folder, QObject* context, std::function<void(const QString& failure)> reply)
{
    // Deletes the folder before replying, so a reply that looks at the disk or installs again does
    // not meet the rejected files.
    auto done = [folder, reply = std::move(reply)](const QString& failure) {
        if (!failure.isEmpty())
            FS::deletePath(folder);
        reply(failure);
    };
    const QString java = FS::PathCombine(folder, QStringLiteral("bin"), JavaUtils::javaExecutable);
    // This failure is reported before the function returns, so the reply can run before the caller
    // holds a result.
    if (!QFileInfo(java).isFile()) {
        done(QObject::tr("The downloaded Java holds no %1: it is not a Java runtime.").arg(QStringLiteral("bin/") + JavaUtils::javaExecutable));
        return nullptr;
    }
    auto checker = makeShared<JavaChecker>(java, QString(), 0, 0, 0, 0);
    QObject::connect(checker.get(), &JavaChecker::checkFinished, context, [done, java](const JavaChecker::Result& result) {
        if (result.validity == JavaChecker::Result::Validity::Valid)
            done(QString());
        else
            done(QObject::tr("The downloaded Java runtime does not run: %1 did not answer the Java check.").arg(java));
    });
    QObject::connect(checker.get(), &Task::failed, context, [done](const QString& reason) { done(reason); });
    checker->start();
    return checker;
}

}  // namespace Java
