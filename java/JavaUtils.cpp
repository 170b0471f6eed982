/*
 * Collects the paths at which a java executable may lie, and prepares the environment for child
 * processes. FindJavaPaths passes one list through the scan helpers, from system folders over tool
 * folders in the home to the launcher's own bundle, and drops duplicates at the end. The helpers
 * check that folders exist but not that an executable does, so the result holds guesses that still
 * have to be probed. CleanEnviroment works apart from this and copies the process environment
 * variable by variable, leaving out some and trimming others.
 */
#include "JavaUtils.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QQueue>
#include <QSet>

#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "FileSystem.h"

const QString JavaUtils::javaExecutable = QStringLiteral("java");

namespace {

// The folders (links to folders included) of a folder, in the order the file system lists them.
QFileInfoList folderEntries(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    return dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
}

// Adds two guesses for each accepted subfolder, one for a JDK that carries a nested "jre" and one
// for a plain runtime. For /usr/lib/jvm/java-8 these are /usr/lib/jvm/java-8/jre/bin/java and
// /usr/lib/jvm/java-8/bin/java.
template <typename Filter>
void scanJavaDir(QStringList& candidates, const QString& folder, Filter accept)
{
    for (const QFileInfo& entry : folderEntries(folder)) {
        if (!accept(entry))
            continue;
        // Resolving links lets an alias and its target give equal paths, which are merged later: a
        // link "default" to java-17 adds nothing new. The result is empty when the entry does not
        // resolve to anything on the disk.
        const QString canonical = entry.canonicalFilePath();
        if (canonical.isEmpty())
            continue;
        candidates.append(FS::PathCombine(canonical, QStringLiteral("jre/bin/java")));
        candidates.append(FS::PathCombine(canonical, QStringLiteral("bin/java")));
    }
}

// A folder of runtimes, and the same folder inside the snap when running as one.
void scanJavaDirs(QStringList& candidates, const QString& folder)
{
    const auto all = [](const QFileInfo&) { return true; };
    scanJavaDir(candidates, folder, all);
    // With SNAP=/snap/app/5, the folder /usr/java is also looked for at /snap/app/5/usr/java.
    const QString snap = qEnvironmentVariable("SNAP");
    if (!snap.isEmpty())
        scanJavaDir(candidates, snap + folder, all);
}

QString environmentOr(const char* name, const QString& fallback)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariable(name) : fallback;
}

// The runtimes of the game vendor's own launcher: any folder holding a "bin" folder, at any depth.
void scanVendorRuntimes(QStringList& candidates, const QString& home)
{
    // A breadth-first walk: folders still to be looked into wait in the queue, so the depth of the
    // tree does not matter.
    QQueue<QString> queue;
    queue.enqueue(FS::PathCombine(home, QStringLiteral(".minecraft"), QStringLiteral("runtime")));
    // Links may lead back up the tree: each real folder is looked into once.
    QSet<QString> visited;
    while (!queue.isEmpty()) {
        const QString folder = queue.dequeue();
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (canonical.isEmpty() || visited.contains(canonical))
            continue;
        visited.insert(canonical);

        const QFileInfoList entries = folderEntries(folder);
        bool foundBin = false;
        for (const QFileInfo& entry : entries) {
            if (entry.baseName() == QLatin1String("bin")) {
                candidates.append(FS::PathCombine(entry.canonicalFilePath(), JavaUtils::javaExecutable));
                foundBin = true;
                break;
            }
        }
        // A folder with a "bin" is taken for a complete runtime, so its other subfolders are not
        // searched.
        if (foundBin)
            continue;
        for (const QFileInfo& entry : entries) {
            const QString path = entry.canonicalFilePath();
            if (!path.isEmpty())
                queue.enqueue(path);
        }
    }
}

}  // namespace

QStringList JavaUtils::FindJavaPaths()
{
    QStringList candidates;
    // The bare name without a folder stands for whichever java the PATH leads to. Being first, it
    // is probed with id 0.
    candidates.append(javaExecutable);

    for (const char* folder : {"/usr/java", "/usr/lib/jvm", "/usr/lib64/jvm", "/usr/lib32/jvm"})
        scanJavaDirs(candidates, QString::fromLatin1(folder));

    // These folders hold far more than Java, so entries are picked by the start of their names.
    const auto vendorBuild = [](const QFileInfo& entry) {
        return entry.fileName().startsWith(QLatin1String("openjdk-")) || entry.fileName().startsWith(QLatin1String("openj9-"));
    };
    for (const char* folder : {"/usr/lib64", "/usr/lib", "/opt"})
        scanJavaDir(candidates, QString::fromLatin1(folder), vendorBuild);
    // Takes "java" and "java-17-openjdk" but not "javascript".
    scanJavaDir(candidates, QStringLiteral("/usr/lib"), [](const QFileInfo& entry) {
        return entry.fileName() == QLatin1String("java") || entry.fileName().startsWith(QLatin1String("java-"));
    });

    // Relative: the "java" folder of the data folder, the working directory.
    scanJavaDirs(candidates, QStringLiteral("java"));
    for (const char* folder : {"/opt/jdk", "/opt/jdks", "/opt/ibm", "/app/jdk"})
        scanJavaDirs(candidates, QString::fromLatin1(folder));

    const QString home = qEnvironmentVariable("HOME");
    scanJavaDirs(candidates, FS::PathCombine(home, QStringLiteral(".jdks")));
    // Each of these tools can be moved by its own variable: with SDKMAN_DIR=/data/sdk the folder
    // scanned is /data/sdk/candidates/java, otherwise .sdkman/candidates/java in the home.
    scanJavaDirs(candidates, FS::PathCombine(environmentOr("SDKMAN_DIR", FS::PathCombine(home, QStringLiteral(".sdkman"))),
                                             QStringLiteral("candidates/java")));
    scanJavaDirs(candidates, FS::PathCombine(environmentOr("ASDF_DATA_DIR", FS::PathCombine(home, QStringLiteral(".asdf"))),
                                             QStringLiteral("installs/java")));
    scanJavaDirs(candidates, FS::PathCombine(environmentOr("GRADLE_USER_HOME", FS::PathCombine(home, QStringLiteral(".gradle"))),
                                             QStringLiteral("jdks")));
    scanVendorRuntimes(candidates, home);

    candidates.append(getTarvelJavaBundle());

    // A list separated by colons, its name built from the configured prefix. The parts are added
    // unchanged, so each has to name the executable itself and not the runtime's folder.
    const QString extra = qEnvironmentVariable(qPrintable(QStringLiteral("%1_JAVA_PATHS").arg(BuildConfig.environmentPrefix)));
    for (const QString& path : extra.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        candidates.append(path);

    // The first of several equal paths is kept, so a runtime holds the place of the earliest scan
    // that found it. The load task numbers its checkers by this order.
    candidates.removeDuplicates();
    return candidates;
}

QString JavaUtils::getJavaCheckPath()
{
    const auto* services = Tarvel::services();
    return services ? services->getJarPath(QStringLiteral("Dornick.jar")) : QString();
}

QStringList getTarvelJavaBundle()
{
    const auto* services = Tarvel::services();
    const QString folder = services ? services->javaPath() : QStringLiteral("java");
    QStringList candidates;
    for (const QFileInfo& entry : folderEntries(folder)) {
        const QString canonical = entry.canonicalFilePath();
        if (canonical.isEmpty())
            continue;
        // Three layouts are tried for each runtime folder: a nested "jre", a "bin" of its own, and
        // the executable directly inside the folder.
        candidates.append(FS::PathCombine(canonical, QStringLiteral("jre"), QStringLiteral("bin"), JavaUtils::javaExecutable));
        candidates.append(FS::PathCombine(canonical, QStringLiteral("bin"), JavaUtils::javaExecutable));
        candidates.append(FS::PathCombine(canonical, JavaUtils::javaExecutable));
    }
    return candidates;
}

QProcessEnvironment CleanEnviroment()
{
    static const QStringList ignored = {
        QStringLiteral("JAVA_ARGS"), QStringLiteral("CLASSPATH"),     QStringLiteral("CONFIGPATH"),   QStringLiteral("JAVA_HOME"),
        QStringLiteral("JRE_HOME"),  QStringLiteral("_JAVA_OPTIONS"), QStringLiteral("JAVA_OPTIONS"), QStringLiteral("JAVA_TOOL_OPTIONS"),
    };
    // These variables are passed on, but without the entries named in their "LAUNCHER_" twins.
    static const QStringList stripped = {
        QStringLiteral("LD_LIBRARY_PATH"),
        QStringLiteral("LD_PRELOAD"),
        QStringLiteral("QT_PLUGIN_PATH"),
        QStringLiteral("QT_FONTPATH"),
    };
    const QString launcherPrefix = QStringLiteral("LAUNCHER_");
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();

    QProcessEnvironment env;
    const QStringList keys = own.keys();
    for (const QString& key : keys) {
        QString value = own.value(key);
        if (ignored.contains(key) || key.startsWith(launcherPrefix)) {
            qDebug() << "Env: ignoring" << key;
            continue;
        }
        if (stripped.contains(key)) {
            // With LD_LIBRARY_PATH=/app/lib:/home/lib and LAUNCHER_LD_LIBRARY_PATH=/app/lib, only
            // /home/lib is left. Each launcher entry takes out one occurrence, so a path listed
            // twice stays once.
            QStringList entries = value.split(QLatin1Char(':'));
            // Read from the full environment and not from the copy: the "LAUNCHER_" variables
            // never get into the copy.
            const QStringList launcherEntries = own.value(launcherPrefix + key).split(QLatin1Char(':'));
            for (const QString& entry : launcherEntries) {
                if (!entries.removeOne(entry))
                    qWarning() << "An entry could not be stripped from variable" << key;
            }
            value = entries.join(QLatin1Char(':'));
            qDebug() << "Env: stripped the launcher's entries from" << key;
        }
        // Only this one setting is cut out; whatever else the variable holds is passed on.
        if (key == QLatin1String("XMODIFIERS") && value.contains(QLatin1String("@im=ibus"))) {
            value.remove(QStringLiteral("@im=ibus"));
            qDebug() << "Env: stripped @im=ibus from" << key;
        }
        env.insert(key, value);
    }
    // The variable is present in every environment returned, even where the launcher's own has
    // none.
    if (!env.contains(QStringLiteral("LD_LIBRARY_PATH")))
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), QString());
    return env;
}

bool JavaUtils::isPlainFolderName(const QString& name)
{
    // The name must stay a single step below the folder it is joined to: "jre-17" passes, while
    // "..", "a/b" and "../x" do not. A backslash is refused too, although Linux allows it in file
    // names.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\'));
}
