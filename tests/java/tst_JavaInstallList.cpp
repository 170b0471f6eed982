/*
 * Exercises the search for Java programs and the list that probes them, using fake runtimes in a
 * temporary directory. Each test gets a fresh directory with a set of services built on it, so the
 * managed Java folder starts out without runtimes. One group of tests checks the candidate paths
 * and their order. The other loads a JavaInstallList, waits for its task through the event loop
 * and then reads the rows back. Environment changes go through a scope object, because the
 * variables belong to the whole process and would otherwise leak into later tests.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "FakeJava.h"
#include "JavaInstall.h"
#include "JavaInstallList.h"
#include "JavaTestServices.h"
#include "JavaUtils.h"

namespace {

// Sets environment variables for the life of the object and restores them afterwards.
class EnvironmentScope {
public:
    // The old value has to be recorded before qputenv replaces it; in the other order the
    // destructor would restore the test's own value.
    void set(const char* name, const QByteArray& value)
    {
        remember(name);
        qputenv(name, value);
    }
    void unset(const char* name)
    {
        remember(name);
        qunsetenv(name);
    }
    ~EnvironmentScope()
    {
        // A null saved value means the variable did not exist before, so it is removed again
        // instead of being set to an empty string.
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
        }
    }

private:
    // Only the first call for a name stores anything. Setting HOME twice therefore still restores
    // the value from before the first change, not the one in between.
    void remember(const char* name)
    {
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
    }
    QMap<QByteArray, QByteArray> m_saved;
};

bool mkdir(const QString& path)
{
    return QDir().mkpath(path);
}

// Returns false for a null task or after 30 seconds without a finish. The result is the list's own
// loaded state, not the task's success, so tests that care about success check the task
// separately.
bool waitForLoad(JavaInstallList& list, const Task::Ptr& task)
{
    if (!task)
        return false;
    // A spy sees only signals emitted after it was made. Waiting on a task that has already
    // finished would run into the timeout, so that case skips the wait.
    if (!task->isFinished()) {
        QSignalSpy finished(task.get(), &Task::finished);
        if (!finished.wait(30000))
            return false;
    }
    return list.isLoaded();
}

}  // namespace

class JavaInstallListTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Works inside m_dir's folder, so it is created after the directory and destroyed before it.
    std::unique_ptr<JavaTestServices> m_services;

    QString path(const QString& relative) const { return QDir(m_dir->path()).filePath(relative); }
    QString javaDir() const { return m_services->javaFolder(); }
    // Resolves links, and gives an empty string for a path that does not exist. Create the folder
    // first, or the expected paths built from this lose their front part.
    QString canonical(const QString& relative) const { return QFileInfo(path(relative)).canonicalFilePath(); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_services = std::make_unique<JavaTestServices>(m_dir->path());
    }

    void cleanup()
    {
        // Services go first, while the folder they were given still exists.
        m_services.reset();
        m_dir.reset();
    }

    // Builds one folder for each kind of search location, then checks the order, the absence of
    // duplicates and the limits of the directory walk.
    void candidatePaths()
    {
        // Restores the variables when the function returns, which includes the early return of a
        // failed QVERIFY.
        EnvironmentScope env;
        const QString home = path(QStringLiteral("home"));
        env.set("HOME", home.toLocal8Bit());
        env.unset("SNAP");
        env.set("SDKMAN_DIR", path(QStringLiteral("sdkman")).toLocal8Bit());
        // With this variable unset, the asdf folder is expected under HOME, in home/.asdf. A value
        // from the developer's shell would move the search elsewhere.
        env.unset("ASDF_DATA_DIR");
        env.set("GRADLE_USER_HOME", path(QStringLiteral("gradle")).toLocal8Bit());

        QVERIFY(mkdir(path(QStringLiteral("home/.jdks/jdk-17"))));
        // Two names for one folder. Candidates are canonical paths, so the alias must collapse
        // into jdk-17 and not add a second set of entries.
        QVERIFY(QFile::link(path(QStringLiteral("home/.jdks/jdk-17")), path(QStringLiteral("home/.jdks/alias"))));
        QVERIFY(mkdir(path(QStringLiteral("sdkman/candidates/java/21.0.3-tem"))));
        QVERIFY(mkdir(path(QStringLiteral("home/.asdf/installs/java/zulu-11"))));
        QVERIFY(mkdir(path(QStringLiteral("gradle/jdks/jdk-8"))));
        const QString runtime = QStringLiteral("home/.minecraft/runtime/java-runtime-gamma/linux/java-runtime-gamma");
        QVERIFY(mkdir(path(runtime + QStringLiteral("/bin"))));
        QVERIFY(mkdir(path(runtime + QStringLiteral("/lib/deeper/bin"))));
        // A link back up the tree must not keep the walk going.
        QVERIFY(QFile::link(path(QStringLiteral("home/.minecraft/runtime")),
                            path(QStringLiteral("home/.minecraft/runtime/java-runtime-gamma/loop"))));
        QVERIFY(mkdir(QDir(javaDir()).filePath(QStringLiteral("java-runtime-delta"))));

        // This path is found by the sdkman search and also named in the environment variable
        // below. It must appear once, at the earlier sdkman position, not between the two /extra
        // entries.
        const QString early = canonical(QStringLiteral("sdkman/candidates/java/21.0.3-tem")) + QStringLiteral("/bin/java");
        env.set("DOROZOZIRIVODU_JAVA_PATHS", QByteArray("/extra/one/bin/java:") + early.toLocal8Bit() + ":/extra/two/bin/java");

        const QStringList candidates = JavaUtils::FindJavaPaths();
        QCOMPARE(candidates.first(), QStringLiteral("java"));
        // removeDuplicates returns how many entries it dropped, so 0 means that each candidate is
        // unique. It runs on a copy and leaves the list under test alone.
        QCOMPARE(QStringList(candidates).removeDuplicates(), 0);

        const QString jdk17 = canonical(QStringLiteral("home/.jdks/jdk-17"));
        const QString bundle = QFileInfo(QDir(javaDir()).filePath(QStringLiteral("java-runtime-delta"))).canonicalFilePath();
        const QStringList expectedOrder = {
            jdk17 + QStringLiteral("/jre/bin/java"),
            jdk17 + QStringLiteral("/bin/java"),
            early,
            canonical(QStringLiteral("home/.asdf/installs/java/zulu-11")) + QStringLiteral("/bin/java"),
            canonical(QStringLiteral("gradle/jdks/jdk-8")) + QStringLiteral("/bin/java"),
            canonical(runtime + QStringLiteral("/bin")) + QStringLiteral("/java"),
            bundle + QStringLiteral("/jre/bin/java"),
            bundle + QStringLiteral("/bin/java"),
            bundle + QStringLiteral("/java"),
            QStringLiteral("/extra/one/bin/java"),
            QStringLiteral("/extra/two/bin/java"),
        };
        // One comparison checks both presence and order. A missing path gives indexOf -1, which is
        // not greater than last even at the start, where last is -1 too. Other candidates, such as
        // the machine's own, may sit between the expected ones.
        qsizetype last = -1;
        for (const QString& expected : expectedOrder) {
            const qsizetype at = candidates.indexOf(expected);
            QVERIFY2(at > last, qPrintable(expected));
            last = at;
        }
        QCOMPARE(candidates.last(), QStringLiteral("/extra/two/bin/java"));
        // The walk stops at the first "bin" and never looks below it or beside it.
        QVERIFY(!candidates.contains(canonical(runtime + QStringLiteral("/lib/deeper/bin")) + QStringLiteral("/java")));

        // Depends on the machine: where this folder exists, each directory in it must have
        // contributed a bin/java candidate.
        if (QDir(QStringLiteral("/usr/lib/jvm")).exists()) {
            for (const QFileInfo& entry : QDir(QStringLiteral("/usr/lib/jvm")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
                QVERIFY(candidates.contains(entry.canonicalFilePath() + QStringLiteral("/bin/java")));
        }
    }

    // Two folders with three candidates each give 6 paths. The folders are empty, so candidates
    // are listed without checking that a program exists there.
    void managedBundleHasThreeCandidatesPerFolder()
    {
        QVERIFY(mkdir(QDir(javaDir()).filePath(QStringLiteral("one"))));
        QVERIFY(mkdir(QDir(javaDir()).filePath(QStringLiteral("two"))));
        const QStringList bundle = getTarvelJavaBundle();
        QCOMPARE(bundle.size(), 6);
        const QString one = QFileInfo(QDir(javaDir()).filePath(QStringLiteral("one"))).canonicalFilePath();
        QVERIFY(bundle.contains(one + QStringLiteral("/jre/bin/java")));
        QVERIFY(bundle.contains(one + QStringLiteral("/bin/java")));
        QVERIFY(bundle.contains(one + QStringLiteral("/java")));
    }

    // Writes five programs and expects four rows, then removes one and loads again.
    void loadsAndSortsManagedRuntimes()
    {
        const QDir java(javaDir());
        QVERIFY(FakeJava::writeRuntime(java.filePath(QStringLiteral("rt17/bin/java")), "17.0.2"));
        // A Java 8 with its jre folder answers on both paths and is listed twice.
        QVERIFY(FakeJava::writeRuntime(java.filePath(QStringLiteral("rt8/bin/java")), "1.8.0_392"));
        QVERIFY(FakeJava::writeRuntime(java.filePath(QStringLiteral("rt8/jre/bin/java")), "1.8.0_392"));
        QVERIFY(FakeJava::writeRuntime(java.filePath(QStringLiteral("arm/java")), "21", "aarch64"));
        // Prints something that is not a probe answer and exits with 1, so it must be left out
        // without failing the whole load.
        QVERIFY(FakeJava::writeScript(java.filePath(QStringLiteral("broken/bin/java")), "echo Segmentation fault; exit 1"));

        // The true argument limits the list to the managed folder. Without it the exact row counts
        // would depend on which Javas the machine has.
        JavaInstallList list(nullptr, true);
        QCOMPARE(list.status(), JavaInstallList::Status::NotLoaded);
        // Asking for the task also starts the load: the status is Loading right away, with no
        // start() call here. While it runs, a second request returns the same task instead of
        // starting another scan.
        const Task::Ptr task = list.getLoadTask();
        QVERIFY(task);
        QCOMPARE(list.status(), JavaInstallList::Status::Loading);
        QCOMPARE(list.getLoadTask(), task);
        QVERIFY(waitForLoad(list, task));
        QVERIFY(task->wasSuccessful());

        QCOMPARE(list.count(), 4);
        QStringList rows;
        for (int row = 0; row < list.count(); ++row) {
            const auto install = std::dynamic_pointer_cast<JavaInstall>(list.at(row));
            QVERIFY(install);
            rows.append(install->version.toString() + QLatin1Char(' ') + install->architecture + QLatin1Char(' ') +
                        QDir(javaDir()).relativeFilePath(install->path));
        }
        // Rows sort by architecture, then version, then path. "aarch64" comes before "amd64", so
        // 21 is first although it is the newest; among the amd64 rows 1.8.0_392 counts as 8 and
        // precedes 17. The two rt8 rows tie until the path, where "bin" comes before "jre".
        QCOMPARE(rows, (QStringList{"21 aarch64 arm/java", "1.8.0_392 amd64 rt8/bin/java", "1.8.0_392 amd64 rt8/jre/bin/java",
                                    "17.0.2 amd64 rt17/bin/java"}));

        const QModelIndex first = list.index(0);
        QCOMPARE(list.data(first, BaseVersionList::VersionRole).toString(), QStringLiteral("21"));
        QCOMPARE(list.data(first, BaseVersionList::VersionIdRole).toString(), QStringLiteral("21"));
        QCOMPARE(list.data(first, BaseVersionList::ArchitectureRole).toString(), QStringLiteral("aarch64"));
        QVERIFY(list.data(first, BaseVersionList::PathRole).toString().endsWith(QStringLiteral("arm/java")));
        QCOMPARE(list.data(first, BaseVersionList::RecommendedRole).toBool(), false);
        QVERIFY(list.data(first, BaseVersionList::VersionItemRole).value<BaseVersion::Ptr>());
        QVERIFY(!list.data(first, BaseVersionList::TypeRole).isValid());
        QCOMPARE(list.data(list.index(0), BaseVersionList::SortRole).toInt(), 0);
        // The sort value is the negated row number, so row 2 gives -2 and a higher value means
        // nearer the top.
        QCOMPARE(list.data(list.index(2), BaseVersionList::SortRole).toInt(), -2);
        QVERIFY(!list.data(QModelIndex(), BaseVersionList::VersionRole).isValid());
        QCOMPARE(list.providesRoles(), (BaseVersionList::RoleList{BaseVersionList::VersionItemRole, BaseVersionList::VersionIdRole,
                                                                  BaseVersionList::VersionRole, BaseVersionList::RecommendedRole,
                                                                  BaseVersionList::PathRole, BaseVersionList::ArchitectureRole}));

        // Another load rescans; the old rows stay until the new ones arrive.
        QVERIFY(QFile::remove(java.filePath(QStringLiteral("arm/java"))));
        // The first task has finished, so this request has to make a new one. The count is still 4
        // because the rows are replaced only when the load completes.
        const Task::Ptr again = list.getLoadTask();
        QVERIFY(again && again != task);
        QCOMPARE(list.count(), 4);
        QVERIFY(waitForLoad(list, again));
        QCOMPARE(list.count(), 3);
    }

    void emptyAndBrokenSetups()
    {
        // Nothing installed: loaded and empty.
        JavaInstallList empty(nullptr, true);
        QVERIFY(waitForLoad(empty, empty.getLoadTask()));
        QCOMPARE(empty.count(), 0);

        // Without the probe program every probe fails, and the load still ends with an empty list.
        QVERIFY(FakeJava::writeRuntime(QDir(javaDir()).filePath(QStringLiteral("rt17/bin/java")), "17.0.2"));
        // This folder is not created. The runtime written above would answer a working probe, so
        // the count of 0 below comes from the probing and not from the search.
        m_services->jarFolder = path(QStringLiteral("no-jars"));
        JavaInstallList noProbe(nullptr, true);
        const Task::Ptr task = noProbe.getLoadTask();
        QVERIFY(waitForLoad(noProbe, task));
        QVERIFY(task->wasSuccessful());
        QCOMPARE(noProbe.count(), 0);
    }

    void findsTheMachinesJava()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("java")).isEmpty())
            QSKIP("No java on this machine");
        EnvironmentScope env;
        // Points at a folder that does not exist in this test, which keeps Javas under the user's
        // real home directory out of the search by HOME.
        env.set("HOME", path(QStringLiteral("home")).toLocal8Bit());
        JavaInstallList list;
        QVERIFY(waitForLoad(list, list.getLoadTask()));
        QStringList paths;
        for (int row = 0; row < list.count(); ++row)
            paths.append(std::dynamic_pointer_cast<JavaInstall>(list.at(row))->path);
        // The row keeps the bare candidate "java" as its path; it is not replaced by the full
        // location of the program.
        QVERIFY2(paths.contains(QStringLiteral("java")), qPrintable(paths.join(QLatin1Char(' '))));
    }
};

// Runs without a GUI, but still creates the application object whose event loop the signal waits
// need.
QTEST_GUILESS_MAIN(JavaInstallListTest)
#include "tst_JavaInstallList.moc"
