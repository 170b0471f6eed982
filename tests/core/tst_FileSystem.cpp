/*
 * Tests the FS path helpers and the file operations for reading, writing, syncing, deleting,
 * trashing and merging, along with PSaveFile and SavePathRegistry. File operations run on real
 * files in temporary folders, and the text helpers run from tables of input and expected result.
 * Several tests change state of the whole process, such as the working folder, environment
 * variables, the file-size limit or the installed registry. Scoped objects and cleanup put that
 * state back, so tests do not affect one another.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "FileSizeLimit.h"
#include "FileSystem.h"
#include "FileSystemCopy.h"
#include "PSaveFile.h"
#include "SavePathRegistry.h"
#include "ScopedEnvironmentVariable.h"

namespace {

// Writes directly through QFile, so that preparing a test does not depend on the FS functions it
// checks. A failing check in here returns from this helper alone; the test is marked as failed but
// its caller carries on.
void writeRaw(const QString& path, const QByteArray& data)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(data), data.size());
}

// Returns a marker text when the file cannot be opened, so a missing file is not mistaken for an
// empty one.
QByteArray readRaw(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// Returns the permission bits of what the path leads to, following links. The failure value 0xFFFF
// cannot be a real result, since the mask allows at most 0777.
unsigned modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0xFFFF;
    return st.st_mode & 0777;
}

// Installs a registry for the length of a test.
class ScopedRegistry {
public:
    // The registry member is built before this body runs, so the pointer installed here refers to
    // a finished object.
    ScopedRegistry() { SavePathRegistry::install(&registry); }
    // The body of a destructor runs before the members are destroyed, so the pointer is withdrawn
    // while the registry still exists.
    ~ScopedRegistry() { SavePathRegistry::install(nullptr); }
    SavePathRegistry registry;
};

}  // namespace

class FileSystemTest : public QObject {
    Q_OBJECT

private:
    // The working folder as it was before the current test, for cleanup to return to.
    QString m_startDir;

private Q_SLOTS:
    void init() { m_startDir = QDir::currentPath(); }
    // Runs after each test function and data row, including failed ones. By then a test's
    // temporary folder may be gone while still being the working folder, so later relative paths
    // would not resolve.
    void cleanup()
    {
        QDir::setCurrent(m_startDir);
        FS::setFlatpakMarkerForTesting(QString());
    }

    void pathCombine_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("result");
        QTest::newRow("plain") << "a"
                               << "b"
                               << "a/b";
        // An empty first part returns the second without cleaning, so x/../y is not shortened to
        // y. Combining with a non-empty first part does clean the result.
        QTest::newRow("empty first kept as is") << ""
                                                << "x/../y"
                                                << "x/../y";
        QTest::newRow("empty second") << "a"
                                      << ""
                                      << "a";
        QTest::newRow("slashes collapse") << "a/"
                                          << "/b/"
                                          << "a/b";
        // The second part is appended even if it starts with a slash. This differs from functions
        // where an absolute second path replaces the first.
        QTest::newRow("absolute second does not replace") << "a"
                                                          << "/x"
                                                          << "a/x";
        // Going up from a leaves nothing, which is written as a single dot and not as an empty
        // string.
        QTest::newRow("dot dot resolved") << "a"
                                          << ".."
                                          << ".";
        QTest::newRow("dots inside") << "/root/a"
                                     << "./b/../c"
                                     << "/root/a/c";
    }
    void pathCombine()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, result);
        QCOMPARE(FS::PathCombine(a, b), result);
    }

    void pathCombineManyParts()
    {
        // Empty parts are skipped and leave no double slash. In the next line a/b/../c/d/ is
        // cleaned to a/c/d.
        QCOMPARE(FS::PathCombine("a", "", "c"), QString("a/c"));
        QCOMPARE(FS::PathCombine("a", "b", "../c", "d/"), QString("a/c/d"));
        QCOMPARE(FS::PathCombine("", "", "x"), QString("x"));
    }

    // An empty result means the relative path was refused. Accepted paths must end up strictly
    // below the base, judged after dot segments are resolved.
    void pathCombineSafe_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("result");
        QTest::newRow("plain") << "/data/cache"
                               << "a/b.json"
                               << "/data/cache/a/b.json";
        QTest::newRow("relative base") << "instances/x"
                                       << "mods/a.jar"
                                       << "instances/x/mods/a.jar";
        QTest::newRow("climb that stays inside") << "/data"
                                                 << "a/../b"
                                                 << "/data/b";
        QTest::newRow("dot segments") << "/data"
                                      << "./a/./b"
                                      << "/data/a/b";
        // Just the exact name .. climbs; a longer run of dots is an ordinary file name.
        QTest::newRow("three dots is a name") << "/data"
                                              << "..."
                                              << "/data/...";
        // A backslash does not separate folders on this platform, so the whole text is a single
        // name and cannot climb.
        QTest::newRow("backslashes are names here") << "/data"
                                                    << "..\\..\\x"
                                                    << "/data/..\\..\\x";
        QTest::newRow("empty base") << ""
                                    << "a//b"
                                    << "a/b";
        QTest::newRow("parent") << "/data"
                                << "../x"
                                << "";
        // One step down and two up end one level above the base, so the path is refused although
        // it starts harmlessly.
        QTest::newRow("climbs out later") << "/data"
                                          << "a/../../x"
                                          << "";
        QTest::newRow("deep climb") << "/data"
                                    << "a/b/../../../etc/passwd"
                                    << "";
        QTest::newRow("absolute") << "/data"
                                  << "/etc/passwd"
                                  << "";
        QTest::newRow("empty") << "/data"
                               << ""
                               << "";
        // The base itself is not a place below the base, so it is refused. The same holds for a/..
        // in the next row.
        QTest::newRow("the base itself") << "/data"
                                         << "."
                                         << "";
        QTest::newRow("back to the base") << "/data"
                                          << "a/.."
                                          << "";
        QTest::newRow("empty base climbs") << ""
                                           << "../x"
                                           << "";
        // The string is put together from a QChar because a plain literal would end at the NUL.
        // System calls also stop there, so such a path would name a different file from the one
        // checked.
        QTest::newRow("NUL") << "/data" << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << "";
    }
    void pathCombineSafe()
    {
        QFETCH(QString, base);
        QFETCH(QString, relative);
        QFETCH(QString, result);
        QCOMPARE(FS::PathCombineSafe(base, relative), result);
    }

    void normalizePath()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(QDir(tmp.path()).mkpath("data/sub"));
        const QString data = QDir(tmp.path()).absoluteFilePath("data");
        // The results depend on the working folder: paths inside it become relative to it, while
        // /usr/bin below stays absolute.
        QVERIFY(QDir::setCurrent(data));

        QCOMPARE(FS::NormalizePath(data + "/sub/f.txt"), QString("sub/f.txt"));
        QCOMPARE(FS::NormalizePath("sub//./f.txt"), QString("sub/f.txt"));
        QCOMPARE(FS::NormalizePath("/usr/bin"), QString("/usr/bin"));
        // The test is on text: a sibling that shares the prefix comes out relative.
        QCOMPARE(FS::NormalizePath(data + "X/f"), QString("../dataX/f"));
    }

    // The two expected columns differ just in the separators: slash and backslash survive in a
    // path but are replaced in a file name.
    void removeInvalidChars_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("asPath");
        QTest::addColumn<QString>("asFilename");
        QTest::newRow("separators and specials") << "a/b:c?"
                                                 << "a/b-c-"
                                                 << "a-b-c-";
        QTest::newRow("backslash") << "a\\b"
                                   << "a\\b"
                                   << "a-b";
        QTest::newRow("exclamation") << "hi!"
                                     << "hi-"
                                     << "hi-";
        QTest::newRow("tab and line feed") << "a\tb\nc\r"
                                           << "a-b-c-"
                                           << "a-b-c-";
        QTest::newRow("all forbidden") << "<>:\"|?*"
                                       << "-------"
                                       << "-------";
        QTest::newRow("private use") << QString(QChar(0xE000)) << "-"
                                     << "-";
        QTest::newRow("unicode kept") << "Ümlaut ßpace"
                                      << "Ümlaut ßpace"
                                      << "Ümlaut ßpace";
        // This character takes two UTF-16 units in a QString, and each unit is replaced on its
        // own, giving two dashes.
        QTest::newRow("outside the BMP doubles") << QString::fromUcs4(U"a\U0001F600b") << "a--b"
                                                 << "a--b";
    }
    void removeInvalidChars()
    {
        QFETCH(QString, input);
        QFETCH(QString, asPath);
        QFETCH(QString, asFilename);
        QCOMPARE(FS::RemoveInvalidPathChars(input, '-'), asPath);
        QCOMPARE(FS::RemoveInvalidFilenameChars(input, '-'), asFilename);
        // Replacement is one unit for one unit, so the length never changes in these rows.
        QCOMPARE(FS::RemoveInvalidFilenameChars(input, '_').size(), input.size());
    }

    void dirNameFromString()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QDir dir(tmp.path());
        // The colon is replaced first and the cleaned name is then looked up in the folder. It is
        // still free, so no number is added.
        QCOMPARE(FS::DirNameFromString("My: Pack", tmp.path()), QString("My- Pack"));
        QVERIFY(dir.mkdir("My- Pack"));
        writeRaw(dir.filePath("My- Pack(1)"), "a file counts too");
        // The folder takes the plain name and a regular file takes (1), so the first free number
        // is 2.
        QCOMPARE(FS::DirNameFromString("My: Pack", tmp.path()), QString("My- Pack(2)"));
        // With the slashes replaced, the text is a single name inside the folder. The dots may
        // stay, because they no longer form a path segment of their own.
        QCOMPARE(FS::DirNameFromString("../../escape", tmp.path()), QString("..-..-escape"));
    }

    void dirNameFromStringGivesUp()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QDir dir(tmp.path());
        QVERIFY(dir.mkdir("x"));
        // Takes x(1) to x(8999), which leaves x(9000) as the last number that is tried.
        for (int i = 1; i < 9000; ++i)
            QVERIFY(dir.mkdir(QStringLiteral("x(%1)").arg(i)));
        QCOMPARE(FS::DirNameFromString("x", tmp.path()), QString("x(9000)"));
        QVERIFY(dir.mkdir("x(9000)"));
        // An empty name tells the caller that no free one was found, so it must be checked before
        // being joined to a path.
        QCOMPARE(FS::DirNameFromString("x", tmp.path()), QString());
    }

    void uniqueResourceName()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QDir dir(tmp.path());
        QVERIFY(dir.mkdir("mods"));
        QVERIFY(QDir::setCurrent(tmp.path()));
        const QString mods = dir.absoluteFilePath("mods");

        // As long as nothing is in the way the path comes back exactly as given, still relative
        // and with the case of its suffix kept.
        QCOMPARE(FS::getUniqueResourceName("mods/x.jar"), QString("mods/x.jar"));
        QCOMPARE(FS::getUniqueResourceName("mods/x.jar.disabled"), QString("mods/x.jar.disabled"));
        QCOMPARE(FS::getUniqueResourceName("mods/x.jar.DISABLED"), QString("mods/x.jar.DISABLED"));
        writeRaw("mods/x.jar", "enabled twin");
        // The disabled file does not exist, yet its enabled twin x.jar is enough to count as a
        // clash. The result drops the disabled suffix and is an absolute path, unlike the
        // unchanged results above.
        QCOMPARE(FS::getUniqueResourceName("mods/x.jar.disabled"), mods + "/x.jar.duplicate");
        writeRaw("mods/x.jar.duplicate", "");
        // The first duplicate has no number and the next one gets 2, so the count includes the
        // plain one.
        QCOMPARE(FS::getUniqueResourceName("mods/x.jar.disabled"), mods + "/x.jar.duplicate2");
        writeRaw("mods/x.jar.duplicate2", "");
        QCOMPARE(FS::getUniqueResourceName("mods/x.jar.disabled"), mods + "/x.jar.duplicate3");
    }

    void pathDepth_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("depth");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("bare name") << "c" << 0;
        QTest::newRow("relative") << "a/b/c" << 2;
        // The leading slash adds no level: /a/b has a depth of 1, just like a/b.
        QTest::newRow("absolute") << "/a/b" << 1;
        // The .. takes back the level that a added, so b is the one level left above c.
        QTest::newRow("dot dot") << "a/../b/c" << 1;
        // A trailing slash makes c a folder that has been entered, which adds a level compared
        // with a/b/c.
        QTest::newRow("trailing slash") << "a/b/c/" << 3;
    }
    void pathDepth()
    {
        QFETCH(QString, path);
        QFETCH(int, depth);
        QCOMPARE(FS::pathDepth(path), depth);
    }

    // The last segment is dropped and the rest is cut to the given depth. For a/b/c/d.txt at depth
    // 1 this leaves a/b, whose pathDepth is 1.
    void pathTruncate_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("result");
        QTest::newRow("climbs") << "a/b/c/d.txt" << 1 << "a/b";
        // A depth larger than the path has does not keep the last segment: a/b still becomes a.
        QTest::newRow("shorter than depth") << "a/b" << 5 << "a";
        QTest::newRow("depth 0") << "a/x" << 0 << "a";
        QTest::newRow("bare name") << "x" << 0 << "";
        QTest::newRow("absolute keeps slash") << "/a/b/c/d" << 1 << "/a/b";
        QTest::newRow("dot prefix kept") << "./a/b" << 3 << "./a";
        // A negative depth gives an empty result and no error.
        QTest::newRow("negative") << "a/b/c" << -1 << "";
        QTest::newRow("empty") << "" << 2 << "";
    }
    void pathTruncate()
    {
        QFETCH(QString, path);
        QFETCH(int, depth);
        QFETCH(QString, result);
        QCOMPARE(FS::pathTruncate(path, depth), result);
    }

    void resolveExecutable()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QDir dir(tmp.path());
        QVERIFY(dir.mkdir("bin"));
        QVERIFY(dir.mkdir("work"));
        const QString onPath = dir.absoluteFilePath("bin/tarvel-on-path");
        writeRaw(onPath, "#!/bin/sh\n");
        // The execute bit decides whether the file is found; the file named plain below is left
        // without it.
        QVERIFY(QFile::setPermissions(onPath, QFile::permissions(onPath) | QFileDevice::ExeOwner));
        const QString local = dir.absoluteFilePath("work/tarvel-local");
        writeRaw(local, "#!/bin/sh\n");
        QVERIFY(QFile::setPermissions(local, QFile::permissions(local) | QFileDevice::ExeOwner));
        writeRaw(dir.absoluteFilePath("work/plain"), "not a program");
        QVERIFY(QDir::setCurrent(dir.absoluteFilePath("work")));

        const QByteArray oldPath = qgetenv("PATH");
        // PATH is replaced and not extended, so bin is the one folder searched and programs
        // installed on the machine cannot affect the result.
        qputenv("PATH", QFile::encodeName(dir.absoluteFilePath("bin")));
        QCOMPARE(FS::ResolveExecutable("tarvel-on-path"), onPath);
        QCOMPARE(FS::ResolveExecutable("tarvel-local"), QString());  // the working directory is not searched
        qputenv("PATH", oldPath);

        // A name with a slash is resolved against the working folder instead of the PATH and comes
        // back as an absolute path.
        QCOMPARE(FS::ResolveExecutable("./tarvel-local"), local);
        QCOMPARE(FS::ResolveExecutable("./plain"), QString());
        // A folder usually has its execute bits set as well, so that bit alone must not make it a
        // program.
        QCOMPARE(FS::ResolveExecutable(dir.absoluteFilePath("bin")), QString());
        QCOMPARE(FS::ResolveExecutable("./missing"), QString());
        QCOMPARE(FS::ResolveExecutable(""), QString());
    }

    // Java uses an exclamation mark to separate a jar from the entry inside it, so a folder with
    // one in its name can break class loading. The mark is found in any folder of the path, here
    // in a parent.
    void problematicJavaPath()
    {
        QVERIFY(FS::checkProblemticPathJava(QDir("/home/u/games!/x")));
        QVERIFY(!FS::checkProblemticPathJava(QDir("/home/u/games/x")));
    }

    void readFiles()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString empty = tmp.filePath("empty");
        writeRaw(empty, "");
        // An empty file is a valid result and does not throw, unlike the missing one below.
        QCOMPARE(FS::read(empty), QByteArray());

        const QString data = tmp.filePath("data.bin");
        // Since 7 is odd, i * 7 runs through all 256 byte values, including NUL and line ends, so
        // a read that treated the data as text would show.
        QByteArray bytes(70000, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7);
        writeRaw(data, bytes);
        QCOMPARE(FS::read(data), bytes);

        const QString missing = tmp.filePath("missing");
        try {
            FS::read(missing);
            // Reached just when the read did not throw; QFAIL then ends the test.
            QFAIL("reading a missing file must throw");
        } catch (const Exception& e) {
            QVERIFY2(e.cause().startsWith("Unable to open " + missing + " for reading: "), e.what());
        }
        // Reading a folder must throw as well, not return empty data.
        QVERIFY_THROWS_EXCEPTION(FS::FileSystemException, FS::read(tmp.path()));
    }

    void writeCreatesFolders()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString target = tmp.filePath("a/b/c/file.json");
        FS::write(target, "content");
        QCOMPARE(readRaw(target), QByteArray("content"));
        // Writing empty content replaces the old content with an empty file and does not skip the
        // write.
        FS::write(target, "");
        QCOMPARE(readRaw(target), QByteArray());
        // The Hidden flag matters: a leftover temporary file with a leading dot would otherwise go
        // unnoticed.
        QCOMPARE(QDir(tmp.filePath("a/b/c")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"file.json"});
    }

    void writeRelativeToWorkingDirectory()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(QDir::setCurrent(tmp.path()));
        // The path has no folder part, so the folder to create or check is the working folder
        // itself.
        FS::write("accounts.json", "{}");
        QCOMPARE(readRaw(tmp.filePath("accounts.json")), QByteArray("{}"));
    }

    void writeFolderCannotBeCreated()
    {
        ScopedRegistry scoped;
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // A regular file in place of the parent folder stops its creation for any user, root
        // included, which permission bits would not.
        writeRaw(tmp.filePath("blocker"), "a file where a folder should be");
        const QString target = tmp.filePath("blocker/inner/file.txt");
        const QString folder = QFileInfo(target).absolutePath();
        try {
            FS::write(target, "x");
            QFAIL("must throw");
        } catch (const FS::FileSystemException& e) {
            // The message gives the folder's own name first and then its full path, here inner and
            // the path ending in blocker/inner.
            QCOMPARE(e.cause(), "Unable to create folder inner (" + folder + ")");
        }
        // The failure must leave no registration behind. The registry's keys are the absolute
        // target path followed by a dot.
        QVERIFY(!scoped.registry.isQSavePathInProgress(target + "."));
        QCOMPARE(readRaw(tmp.filePath("blocker")), QByteArray("a file where a folder should be"));
    }

    // A folder already sits at the target path. The write must fail with the opening message and
    // leave that folder alone.
    void writeIntoFolderPathFails()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(QDir(tmp.path()).mkdir("taken"));
        const QString target = tmp.filePath("taken");
        try {
            FS::write(target, "x");
            QFAIL("must throw");
        } catch (const FS::FileSystemException& e) {
            QVERIFY2(e.cause().startsWith("Couldn't open " + target + " for writing: "), e.what());
        }
        QVERIFY(QFileInfo(target).isDir());
    }

    // A write that fails part-way (the file-size limit stops it, for root as well) must leave
    // the old file whole, no temporary behind, and the registry free again.
    void failedWriteKeepsOldFile_data()
    {
        QTest::addColumn<int>("access");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("limit");
        // With 1 MiB of data against a limit of 64 KiB, the limit is hit well before all the data
        // is out. The enum values travel as int columns.
        QTest::newRow("default") << int(FS::FileAccess::Default) << (1 << 20) << 64 * 1024;
        QTest::newRow("owner only") << int(FS::FileAccess::OwnerOnly) << (1 << 20) << 64 * 1024;
        // Small enough to sit in the file's buffer until the commit flushes it.
        QTest::newRow("buffered") << int(FS::FileAccess::Default) << 10000 << 4096;
        // With a limit of 0 not even the first byte can be stored, so a small write that failed
        // late would be noticed too.
        QTest::newRow("buffered, nothing fits") << int(FS::FileAccess::Default) << 100 << 0;
        QTest::newRow("buffered owner only") << int(FS::FileAccess::OwnerOnly) << 10000 << 4096;
    }
    void failedWriteKeepsOldFile()
    {
        QFETCH(int, access);
        QFETCH(int, size);
        QFETCH(int, limit);
        ScopedRegistry scoped;
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString target = tmp.filePath("settings.cfg");
        const QByteArray old = "old content that must survive\n";
        writeRaw(target, old);

        const QByteArray big(size, 'n');
        bool threw = false;
        {
            // The limit covers just this block. It has to be gone before the second write, which
            // must succeed.
            FileSizeLimit limited{rlim_t(limit)};
            try {
                FS::write(target, big, FS::FileAccess(access));
            } catch (const FS::FileSystemException& e) {
                threw = true;
                // The message must end with the system's text for EFBIG, which shows that the
                // cause was kept until the exception was built.
                QVERIFY2(e.cause().endsWith(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(e.cause()));
                // Depending on how much is buffered, the error comes up while writing or at the
                // commit, so either beginning is accepted.
                QVERIFY2(e.cause().startsWith("Error writing data to " + target + ": ") ||
                             e.cause().startsWith("Error while committing data to " + target + ": "),
                         qPrintable(e.cause()));
            }
        }
        QVERIFY(threw);
        QCOMPARE(readRaw(target), old);
        // The old file must be the sole entry, which rules out a temporary file left by the failed
        // attempt.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"settings.cfg"});
        QVERIFY(!scoped.registry.isQSavePathInProgress(QFileInfo(target).absoluteFilePath() + "."));

        // The same write succeeds once the limit is gone.
        FS::write(target, big, FS::FileAccess(access));
        QCOMPARE(readRaw(target), big);
    }

    // There is no earlier file this time. After the failed write the folder must be empty, so no
    // partial file with private content remains.
    void failedOwnerOnlyWriteLeavesNoFile()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString target = tmp.filePath("accounts.json");
        {
            FileSizeLimit limit(4096);
            QVERIFY_THROWS_EXCEPTION(FS::FileSystemException, FS::write(target, QByteArray(1 << 20, 't'), FS::FileAccess::OwnerOnly));
        }
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // A save abandoned before its commit (a crash, an exception in the caller) changes nothing.
    // Downloads sync their file system once, also when the folder they fill is not made yet.
    void syncFileSystemOfMissingPaths()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(FS::syncFileSystem(tmp.path()));
        // Three folder levels are missing here and the call still succeeds, so a caller need not
        // create the folder first.
        QVERIFY(FS::syncFileSystem(tmp.filePath("not/made/yet")));
    }

    // Only the listed paths are synced; one that cannot be opened, or more files than syncing each
    // is worth, syncs their file system whole, once, and still counts as synced.
    void syncPathsSyncsEachOrFallsBack_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<int>("limit");
        // True if the paths are expected to be covered by one sync of the whole file system
        // instead of one sync per path.
        QTest::addColumn<bool>("whole");
        QTest::newRow("files") << QStringList{"a.jar", "b.cfg", "c"} << QStringList() << QStringList() << -1 << false;
        QTest::newRow("nested folders") << QStringList{"mods/a.jar", "config/x/y/b.cfg", "config/x/c.cfg"} << QStringList()
                                        << QStringList{".", "config", "config/x/y"} << -1 << false;
        // Two files are missing, yet a single whole sync is expected, not one for each.
        QTest::newRow("missing file") << QStringList{"mods/a.jar"} << QStringList{"mods/gone.jar", "gone/too.jar"} << QStringList() << -1
                                      << true;
        QTest::newRow("missing folder") << QStringList{"a.jar"} << QStringList() << QStringList{"not/there"} << -1 << true;
        // Three files against a limit of 2 cause the whole sync. Two files against 2, in the next
        // row, are still synced on their own.
        QTest::newRow("more files than the limit")
            << QStringList{"a.jar", "mods/b.jar", "c"} << QStringList() << QStringList() << 2 << true;
        QTest::newRow("as many files as the limit") << QStringList{"a.jar", "mods/b.jar"} << QStringList() << QStringList() << 2 << false;
        QTest::newRow("empty") << QStringList() << QStringList() << QStringList() << -1 << false;
    }

    void syncPathsSyncsEachOrFallsBack()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, missing);
        QFETCH(QStringList, folders);
        QFETCH(int, limit);
        QFETCH(bool, whole);
        FS::setSyncPathsLimitForTesting(limit);
        // The limit is shared by the whole process, so the guard resets it even if a check below
        // returns early. The value -1 stands for no override, as in most rows.
        const auto restore = qScopeGuard([] { FS::setSyncPathsLimitForTesting(-1); });
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QStringList paths;
        for (const QString& file : std::as_const(files)) {
            QVERIFY(QDir().mkpath(QFileInfo(tmp.filePath(file)).path()));
            QFile out(tmp.filePath(file));
            // The file's name serves as its content. The names are plain ASCII, so the byte count
            // equals the string's length.
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file.toUtf8()) == file.size());
            paths << tmp.filePath(file);
        }
        for (const QString& file : std::as_const(missing))
            paths << tmp.filePath(file);
        QStringList folderPaths;
        for (const QString& folder : std::as_const(folders))
            folderPaths << tmp.filePath(folder);
        // The counter runs on across tests, so only the difference from here is meaningful.
        const quint64 before = FS::fileSystemSyncs();
        // The warning belongs to a path that cannot be opened. The row that exceeds the limit
        // falls back without one, and announcing a message that does not come would fail the test.
        if (whole && limit < 0)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot sync .* on its own"));
        QVERIFY(FS::syncPaths(paths, folderPaths));
        // All on one file system: synced whole at most once.
        QCOMPARE(FS::fileSystemSyncs() - before, whole ? 1u : 0u);
        for (const QString& file : std::as_const(files))
            QVERIFY(QFileInfo(tmp.filePath(file)).size() == file.size());
    }

    void abandonedSaveKeepsOldFile()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString target = tmp.filePath("instance.cfg");
        writeRaw(target, "old");
        {
            PSaveFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("new and half") > 0);
            // The new data goes to a temporary file until the commit, so a reader still sees the
            // old content during the save.
            QCOMPARE(readRaw(target), QByteArray("old"));
        }
        // Leaving the block destroyed the file object without a commit, which drops the temporary
        // file and keeps the target as it was.
        QCOMPARE(readRaw(target), QByteArray("old"));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"instance.cfg"});
    }

    void ownerOnlyPermissions()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString fresh = tmp.filePath("tokens/accounts.json");
        FS::write(fresh, "{\"token\":1}", FS::FileAccess::OwnerOnly);
        // The mode has to be exactly 0600 for a newly created file, with nothing granted to group
        // or others.
        QCOMPARE(modeOf(fresh), 0600u);
        QCOMPARE(readRaw(fresh), QByteArray("{\"token\":1}"));

        const QString existing = tmp.filePath("old-accounts.json");
        writeRaw(existing, "old");
        // The starting mode is set explicitly, so it does not depend on the umask of whoever runs
        // the test.
        QVERIFY(QFile::setPermissions(existing,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QCOMPARE(modeOf(existing), 0644u);
        FS::write(existing, "new", FS::FileAccess::OwnerOnly);
        // An existing file readable by others ends up at 0600: OwnerOnly overrides the old
        // permissions and does not inherit them.
        QCOMPARE(modeOf(existing), 0600u);
        QCOMPARE(readRaw(existing), QByteArray("new"));
    }

    // A default write replaces the file but carries over its permission bits. The mode 0640 is set
    // first because it is unlikely to come from the umask, so a file made afresh would show.
    void defaultWriteKeepsPermissions()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString target = tmp.filePath("f");
        writeRaw(target, "old");
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        FS::write(target, "new");
        QCOMPARE(modeOf(target), 0640u);
    }

    void registryCountsSaveFiles()
    {
        ScopedRegistry scoped;
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(QDir::setCurrent(tmp.path()));
        // The key is the absolute path plus a dot. Temporary files are named after the target with
        // a dot and random characters, so they begin with the key.
        const QString key = QDir(tmp.path()).absoluteFilePath("f.json") + ".";
        auto& registry = scoped.registry;
        {
            PSaveFile first("f.json");
            QVERIFY(registry.isQSavePathInProgress(key));
            QVERIFY(registry.isQSavePathInProgress(key + "Xa81bc"));  // its temporary file
            // Without the final dot the text is the target itself, which must not be reported as a
            // file being saved.
            QVERIFY(!registry.isQSavePathInProgress(key.chopped(1)));
            {
                // The first object was given a relative path and this one an absolute path. Both
                // must lead to the same key, or the count would not be shared.
                PSaveFile second(tmp.filePath("f.json"));
                QVERIFY(registry.isQSavePathInProgress(key));
            }
            QVERIFY(registry.isQSavePathInProgress(key));  // still one left
        }
        QVERIFY(!registry.isQSavePathInProgress(key));

        // Removing a key that was never added must do nothing; a count going below zero would
        // swallow a later add.
        registry.removeQSavePath("never added.");
        registry.addQSavePath("k.");
        registry.addQSavePath("k.");
        registry.removeQSavePath("k.");
        // Two adds and one remove leave a count of one, so the path is still in progress. The
        // second remove clears it.
        QVERIFY(registry.isQSavePathInProgress("k.x"));
        registry.removeQSavePath("k.");
        QVERIFY(!registry.isQSavePathInProgress("k.x"));
    }

    // A successful write must also clear its registration, once the target has its final name.
    void registryAfterWrites()
    {
        ScopedRegistry scoped;
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString target = tmp.filePath("done.json");
        FS::write(target, "ok");
        QVERIFY(!scoped.registry.isQSavePathInProgress(target + "."));
    }

    void registryFromManyThreads()
    {
        ScopedRegistry scoped;
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString target = tmp.filePath("shared.json");
        std::vector<std::thread> threads;
        // Eight threads each create and destroy 200 files, so the shared key is added and removed
        // 1600 times. An update lost between threads could leave a count behind, which the last
        // check would see.
        for (int t = 0; t < 8; ++t) {
            threads.emplace_back([&target] {
                for (int i = 0; i < 200; ++i)
                    PSaveFile file(target);
            });
        }
        // Joining comes first because the threads use target by reference and the registry must
        // outlive them.
        for (auto& thread : threads)
            thread.join();
        QVERIFY(!scoped.registry.isQSavePathInProgress(target + "."));
    }

    // Without a registry, saving must still work; the pointer from installed() may be null.
    void noRegistryInstalled()
    {
        QVERIFY(SavePathRegistry::installed() == nullptr);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        FS::write(tmp.filePath("x"), "fine");
        QCOMPARE(readRaw(tmp.filePath("x")), QByteArray("fine"));
    }

    void ensurePaths()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(QDir::setCurrent(tmp.path()));
        // Creates the folders above the file but not the file itself, as the next two checks show.
        QVERIFY(FS::ensureFilePathExists("one/two/file.txt"));
        QVERIFY(QFileInfo(tmp.filePath("one/two")).isDir());
        QVERIFY(!QFileInfo::exists(tmp.filePath("one/two/file.txt")));
        QVERIFY(FS::ensureFilePathExists("file-in-cwd.txt"));

        QVERIFY(FS::ensureFolderPathExists(QStringLiteral("three/four")));
        QVERIFY(QFileInfo(tmp.filePath("three/four")).isDir());
        QVERIFY(FS::ensureFolderPathExists(QFileInfo(tmp.filePath("three/four"))));

        writeRaw(tmp.filePath("regular"), "r");
        // A regular file at the path also gives true and is left as it is. The result therefore
        // says that the path exists, not that it is a folder.
        QVERIFY(FS::ensureFolderPathExists(QStringLiteral("regular")));
        QVERIFY(QFileInfo(tmp.filePath("regular")).isFile());

        // A regular file in the middle of the path cannot hold folders, so both functions return
        // false.
        QVERIFY(!FS::ensureFilePathExists("regular/below/file"));
        QVERIFY(!FS::ensureFolderPathExists(QStringLiteral("regular/below")));
    }

    void deletePaths()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QDir dir(tmp.path());
        // Deleting something that is not there counts as success, so callers need not test for it
        // first.
        QVERIFY(FS::deletePath(tmp.filePath("does-not-exist")));

        QVERIFY(dir.mkpath("tree/a/b"));
        writeRaw(tmp.filePath("tree/a/b/f"), "f");
        writeRaw(tmp.filePath("tree/g"), "g");
        QVERIFY(FS::deletePath(tmp.filePath("tree")));
        QVERIFY(!QFileInfo::exists(tmp.filePath("tree")));

        QVERIFY(dir.mkpath("kept/inner"));
        writeRaw(tmp.filePath("kept/inner/precious"), "p");
        QVERIFY(QFile::link(tmp.filePath("kept"), tmp.filePath("link")));
        // The path is a link to a folder. Just the link may go; walking through it would delete
        // the files in kept.
        QVERIFY(FS::deletePath(tmp.filePath("link")));
        // isSymLink looks at the link itself, whereas an existence check would follow it.
        QVERIFY(!QFileInfo(tmp.filePath("link")).isSymLink());
        QCOMPARE(readRaw(tmp.filePath("kept/inner/precious")), QByteArray("p"));

        // A link inside a tree is removed, what it points to stays.
        QVERIFY(dir.mkpath("tree2"));
        QVERIFY(QFile::link(tmp.filePath("kept"), tmp.filePath("tree2/link")));
        QVERIFY(FS::deletePath(tmp.filePath("tree2")));
        QCOMPARE(readRaw(tmp.filePath("kept/inner/precious")), QByteArray("p"));
    }

    void trashToFreedesktopTrash_data()
    {
        QTest::addColumn<bool>("dataHomeExists");
        QTest::newRow("data home present") << true;
        // A fresh account may have none yet: the trash must not land in the working folder.
        QTest::newRow("data home missing") << false;
    }
    void trashToFreedesktopTrash()
    {
        QFETCH(bool, dataHomeExists);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QDir dir(tmp.path());
        QVERIFY(dir.mkpath("home"));
        if (dataHomeExists)
            QVERIFY(dir.mkpath("data"));
        QVERIFY(dir.mkpath("work"));
        const QString file = dir.absoluteFilePath("home/doomed.txt");
        QString inTrash;
        // The results are kept outside the block so that most checks run after the environment and
        // the working folder are restored.
        bool trashed = false;
        bool folderTrashed = false;
        {
            // The trash of the home volume is used only for files on that volume: keep both in tmp.
            const ScopedEnvironmentVariable home("HOME", dir.absoluteFilePath("home"));
            const ScopedEnvironmentVariable dataHome("XDG_DATA_HOME", dir.absoluteFilePath("data"));
            FS::setFlatpakMarkerForTesting(tmp.filePath("no-such-marker"));
            const QString before = QDir::currentPath();
            // The empty folder work becomes the working folder, so a trash created under a
            // relative path would appear there and be caught below.
            QVERIFY(QDir::setCurrent(dir.absoluteFilePath("work")));
            // Declared last, so it runs first when the block ends: the working folder is put back
            // before the two environment variables.
            const auto back = qScopeGuard([&] { QDir::setCurrent(before); });

            writeRaw(file, "bye");
            trashed = FS::trash(file, &inTrash);

            QVERIFY(dir.mkpath("home/folder/inner"));
            writeRaw(dir.absoluteFilePath("home/folder/inner/x"), "x");
            folderTrashed = FS::trash(dir.absoluteFilePath("home/folder"));
        }

        QCOMPARE(QDir(dir.absoluteFilePath("work")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QVERIFY(trashed);
        QVERIFY(!QFileInfo::exists(file));
        const QString trashFiles = dir.absoluteFilePath("data/Trash/files");
        QVERIFY2(inTrash.startsWith(trashFiles + "/"), qPrintable(inTrash));
        QCOMPARE(readRaw(inTrash), QByteArray("bye"));
        // The freedesktop.org layout pairs each trashed item with an info file of the same name
        // plus .trashinfo. Its Path line records where the item came from, which restoring needs.
        const QString info = dir.absoluteFilePath("data/Trash/info/") + QFileInfo(inTrash).fileName() + ".trashinfo";
        QVERIFY2(readRaw(info).contains("Path="), qPrintable(info));

        QVERIFY(folderTrashed);
        QVERIFY(!QFileInfo::exists(dir.absoluteFilePath("home/folder")));
        // The folder is moved as a whole, keeping its name and the nested content.
        QCOMPARE(readRaw(trashFiles + "/folder/inner/x"), QByteArray("x"));
    }

    // The presence of the marker file decides whether the program counts as running in Flatpak. In
    // that case trash must refuse, leave the file in place and leave the output path empty.
    void trashRefusedInFlatpak()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString marker = tmp.filePath(".flatpak-info");
        writeRaw(marker, "[Application]\n");
        FS::setFlatpakMarkerForTesting(marker);
        QVERIFY(FS::isFlatpak());
        const QString file = tmp.filePath("stays.txt");
        writeRaw(file, "here");
        QString inTrash;
        QVERIFY(!FS::trash(file, &inTrash));
        QCOMPARE(readRaw(file), QByteArray("here"));
        QVERIFY(inTrash.isEmpty());

        // A marker path that does not exist means no Flatpak, so the answer follows the path
        // currently set and is not kept from the first call.
        FS::setFlatpakMarkerForTesting(tmp.filePath("gone"));
        QVERIFY(!FS::isFlatpak());
    }

    void overrideFolder()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QDir dir(tmp.path());
        QVERIFY(dir.mkpath("source/sub"));
        writeRaw(tmp.filePath("source/both.txt"), "from source");
        writeRaw(tmp.filePath("source/sub/new.txt"), "new");
        QVERIFY(dir.mkpath("target/sub"));
        writeRaw(tmp.filePath("target/both.txt"), "from target");
        writeRaw(tmp.filePath("target/sub/own.txt"), "own");

        // Files in both trees take the source's content, new ones are added, and those found just
        // in the target stay: both.txt changes while sub/own.txt survives.
        QVERIFY(FS::overrideFolder(tmp.filePath("target"), tmp.filePath("source")));
        QCOMPARE(readRaw(tmp.filePath("target/both.txt")), QByteArray("from source"));
        QCOMPARE(readRaw(tmp.filePath("target/sub/new.txt")), QByteArray("new"));
        QCOMPARE(readRaw(tmp.filePath("target/sub/own.txt")), QByteArray("own"));

        // The target and its parent do not exist yet and are created on the way.
        QVERIFY(FS::overrideFolder(tmp.filePath("fresh/target"), tmp.filePath("source")));
        QCOMPARE(readRaw(tmp.filePath("fresh/target/sub/new.txt")), QByteArray("new"));

        writeRaw(tmp.filePath("blocker"), "b");
        // Any warning from here on fails the test. A target that cannot be created must therefore
        // be reported through the return value without one.
        QTest::failOnWarning(QRegularExpression(".*"));
        QVERIFY(!FS::overrideFolder(tmp.filePath("blocker/target"), tmp.filePath("source")));

        // A missing source logs two critical messages, the paths and then the reason, so both have
        // to be announced.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Failed to apply override from .*missing.* to .*"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Reason: "));
        QVERIFY(!FS::overrideFolder(tmp.filePath("target"), tmp.filePath("missing")));
    }

    // The source's content lands over the target, merged folder by folder, and the source goes;
    // a path the target blocks fails the move and stays in the source for another attempt.
    void moveOver()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // Creates the parent folders first, because writeRaw cannot open a file in a folder that
        // does not exist.
        const auto put = [](const QString& path, const QByteArray& data) {
            QDir().mkpath(QFileInfo(path).path());
            writeRaw(path, data);
        };
        put(tmp.filePath("source/both.txt"), "from source");
        put(tmp.filePath("source/sub/new.txt"), "new");
        // The hidden file and the empty folder are there because a plain directory listing leaves
        // out the one and a walk over files misses the other.
        put(tmp.filePath("source/.hidden"), "h");
        QVERIFY(QDir().mkpath(tmp.filePath("source/empty")));
        put(tmp.filePath("target/both.txt"), "from target");
        put(tmp.filePath("target/sub/own.txt"), "own");

        QVERIFY(FS::moveOver(tmp.filePath("source"), tmp.filePath("target")));
        QCOMPARE(readRaw(tmp.filePath("target/both.txt")), QByteArray("from source"));
        QCOMPARE(readRaw(tmp.filePath("target/sub/new.txt")), QByteArray("new"));
        QCOMPARE(readRaw(tmp.filePath("target/sub/own.txt")), QByteArray("own"));
        QCOMPARE(readRaw(tmp.filePath("target/.hidden")), QByteArray("h"));
        QVERIFY(QFileInfo(tmp.filePath("target/empty")).isDir());
        QVERIFY(!QFileInfo::exists(tmp.filePath("source")));

        // In the target, sub is a folder with files from the first move, so a file of that name
        // cannot take its place.
        put(tmp.filePath("again/sub"), "a file where the target has a folder");
        put(tmp.filePath("again/fine.txt"), "fine");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Could not move .*again/sub"));
        QVERIFY(!FS::moveOver(tmp.filePath("again"), tmp.filePath("target")));
        // One blocked path does not stop the rest: fine.txt is moved although the call as a whole
        // returns false.
        QCOMPARE(readRaw(tmp.filePath("target/fine.txt")), QByteArray("fine"));
        QVERIFY(QFileInfo(tmp.filePath("target/sub")).isDir());
        // The blocked file stays in the source unchanged, so nothing is lost and the move can be
        // tried again.
        QCOMPARE(readRaw(tmp.filePath("again/sub")), QByteArray("a file where the target has a folder"));
    }
};

// Runs the test slots in the order in which they are declared, without needing a display.
QTEST_GUILESS_MAIN(FileSystemTest)
#include "tst_FileSystem.moc"
