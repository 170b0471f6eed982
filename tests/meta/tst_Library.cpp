/*
 * Checks what a library record leads to on a given runtime: whether it applies, where its jar
 * lies, and which download requests are due. Small helpers build runtimes, rules and download
 * records, and turn requests into a list of addresses to compare. The working directory is moved
 * to a temporary folder and one metadata cache is opened there; both are shared by the tests until
 * the final cleanup. Tests that store cache entries therefore use library names of their own, so
 * an entry left behind cannot change another result. Requests are only inspected, not started, so
 * the example hosts are not contacted.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "BuildConfig.h"
#include "FileSystem.h"
#include "HttpMetaCache.h"
#include "versionfile/Library.h"

namespace {

// Sets the architecture alone. The system part stays as the context supplies it, and the
// expectations in this class count on it being linux.
RuntimeContext runtime(const QString& realArchitecture)
{
    RuntimeContext context;
    context.javaRealArchitecture = realArchitecture;
    return context;
}

// Without a system name r.os stays unset, and the rule then applies on any system. Setting it to
// an empty name instead would not be the same thing.
Rule rule(Rule::Action action, const QString& os = QString())
{
    Rule r;
    r.action = action;
    if (!os.isEmpty())
        r.os = Rule::OS{os, QString()};
    return r;
}

MojangDownloadInfo::Ptr download(const QString& url, const QString& sha1)
{
    auto info = std::make_shared<MojangDownloadInfo>();
    info->url = url;
    info->sha1 = sha1;
    return info;
}

// Keeps the order of the requests, so comparing the result also checks the order in which files
// are asked for.
QStringList urlsOf(const QList<Net::NetRequest::Ptr>& requests)
{
    QStringList urls;
    for (const auto& request : requests)
        urls.append(request->url().toString());
    return urls;
}

}  // namespace

// Registers the rule type with Qt's meta-type system so that a list of rules can be a table
// column. It has to stand outside any namespace and before its first use in addColumn or QFETCH.
Q_DECLARE_METATYPE(Rule)

class LibraryTest : public QObject {
    Q_OBJECT

private:
    // Removes the folder and its contents when the test object is destroyed, which is after
    // cleanupTestCase has run.
    QTemporaryDir m_dir;
    QString m_previousDir;
    std::shared_ptr<HttpMetaCache> m_cache;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_previousDir = QDir::currentPath();
        // Library paths are relative to the data folder, the working directory.
        QVERIFY(QDir::setCurrent(m_dir.path()));
        // The cache keeps its own index file beside the libraries folder. The base added next ties
        // the name "libraries" to that folder, and the paths expected by the later tests lie under
        // it.
        m_cache = std::make_shared<HttpMetaCache>(m_dir.filePath(QStringLiteral("metacache")));
        m_cache->addBase(QStringLiteral("libraries"), m_dir.filePath(QStringLiteral("libraries")));
    }

    // Drops the cache while its folder still exists, then leaves the folder. A directory that is
    // still some process's working directory cannot be removed on every platform, so m_dir could
    // otherwise fail to clean up.
    void cleanupTestCase()
    {
        m_cache.reset();
        QDir::setCurrent(m_previousDir);
    }

    void runtimeContext_data()
    {
        QTest::addColumn<QString>("arch");
        QTest::addColumn<QString>("classifier");
        // Whether a library that just says "linux" fits this runtime. That holds for the x86
        // architectures only; arm needs its own key such as linux-arm64.
        QTest::addColumn<bool>("bareLinux");
        QTest::newRow("amd64") << "amd64"
                               << "linux-x86_64" << true;
        QTest::newRow("x86_64") << "x86_64"
                                << "linux-x86_64" << true;
        QTest::newRow("i686") << "i686"
                              << "linux-x86" << true;
        QTest::newRow("aarch64") << "aarch64"
                                 << "linux-arm64" << false;
        QTest::newRow("armhf") << "armhf"
                               << "linux-arm32" << false;
        // Architecture names are matched by exact case. "AMD64" is not turned into x86_64, so it
        // keeps its spelling in the classifier and loses the match with bare linux.
        QTest::newRow("case differs") << "AMD64"
                                      << "linux-AMD64" << false;
        // An empty architecture leaves the dash with nothing behind it, and bare linux does not
        // match then.
        QTest::newRow("no check yet") << ""
                                      << "linux-" << false;
    }

    void runtimeContext()
    {
        QFETCH(QString, arch);
        QFETCH(QString, classifier);
        const RuntimeContext context = runtime(arch);
        QCOMPARE(context.platformClassifier(), classifier);
        // A runtime has to match its own classifier, even an odd one such as "linux-".
        QVERIFY(context.matchesPlatform(classifier));
        QTEST(context.matchesPlatform(QStringLiteral("linux")), "bareLinux");
    }

    void isActive_data()
    {
        QTest::addColumn<QList<Rule>>("rules");
        QTest::addColumn<QStringList>("natives");  // key=classifier pairs
        QTest::addColumn<bool>("onAmd64");
        QTest::addColumn<bool>("onI686");
        QTest::addColumn<bool>("onAarch64");

        using A = Rule::Action;
        // With neither rules nor natives there is nothing to restrict the library, so it is active
        // everywhere.
        QTest::newRow("no rules, no natives") << QList<Rule>{} << QStringList{} << true << true << true;
        QTest::newRow("allow then disallow osx")
            << QList<Rule>{rule(A::Allow), rule(A::Disallow, "osx")} << QStringList{} << true << true << true;
        // Once there are rules the starting answer is no. The only rule here is for another
        // system, so nothing turns that into a yes.
        QTest::newRow("allow windows only") << QList<Rule>{rule(A::Allow, "windows")} << QStringList{} << false << false << false;
        QTest::newRow("allow linux: not on arm") << QList<Rule>{rule(A::Allow, "linux")} << QStringList{} << true << true << false;
        QTest::newRow("allow linux-arm64") << QList<Rule>{rule(A::Allow, "linux-arm64")} << QStringList{} << false << false << true;
        // An unspecified action does not change the answer reached so far. Alone it leaves the
        // initial no; after an allow, as in the next row, it leaves the yes.
        QTest::newRow("unspecified alone") << QList<Rule>{rule(A::Unspecified)} << QStringList{} << false << false << false;
        QTest::newRow("unspecified keeps earlier")
            << QList<Rule>{rule(A::Allow), rule(A::Unspecified)} << QStringList{} << true << true << true;
        // The last rule that matches decides. On amd64 both match and the disallow wins; on
        // aarch64 bare linux does not match, so the earlier allow stands.
        QTest::newRow("disallow linux") << QList<Rule>{rule(A::Allow), rule(A::Disallow, "linux")} << QStringList{} << false << false
                                        << true;
        QTest::newRow("natives linux") << QList<Rule>{} << QStringList{"linux=natives-linux"} << true << true << false;
        QTest::newRow("natives arm64") << QList<Rule>{} << QStringList{"linux-arm64=natives-linux-arm64"} << false << false << true;
        // Rules and natives must both agree. Here the rule allows the library but no native fits
        // linux; in the next row a native fits but the rule is for osx.
        QTest::newRow("allowed native without fit")
            << QList<Rule>{rule(A::Allow)} << QStringList{"osx=natives-osx"} << false << false << false;
        QTest::newRow("native disallowed by rule")
            << QList<Rule>{rule(A::Allow, "osx")} << QStringList{"linux=natives-linux"} << false << false << false;
    }

    void isActive()
    {
        QFETCH(QList<Rule>, rules);
        QFETCH(QStringList, natives);
        Library library(QStringLiteral("org.lwjgl:lwjgl:3.3.1"));
        library.setRules(rules);
        // Each pair is cut at its first equals sign, so "linux=natives-linux" gives the key
        // "linux" and the classifier "natives-linux". Plain strings keep the table rows short.
        QMap<QString, QString> classifiers;
        for (const QString& pair : natives)
            classifiers.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        library.setNativeClassifiers(classifiers);
        QTEST(library.isActive(runtime(QStringLiteral("amd64"))), "onAmd64");
        QTEST(library.isActive(runtime(QStringLiteral("i686"))), "onI686");
        QTEST(library.isActive(runtime(QStringLiteral("aarch64"))), "onAarch64");
    }

    void nativeNamesAndPaths()
    {
        Library library(QStringLiteral("org.lwjgl:lwjgl:3.3.1"));
        library.setNativeClassifiers({{QStringLiteral("linux"), QStringLiteral("natives-linux")},
                                      {QStringLiteral("linux-x86_64"), QStringLiteral("natives-linux-x64")}});
        // The exact platform key wins over the bare system name.
        QCOMPARE(library.getCompatibleNative(runtime(QStringLiteral("amd64"))), QStringLiteral("natives-linux-x64"));
        QCOMPARE(library.getCompatibleNative(runtime(QStringLiteral("i686"))), QStringLiteral("natives-linux"));
        // Bare linux does not stand in for arm, and there is no linux-arm64 key, so the answer is
        // a null string.
        QVERIFY(library.getCompatibleNative(runtime(QStringLiteral("aarch64"))).isNull());
        // The dots of the group become folders, followed by artifact and version. The classifier
        // appears in the file name only.
        QCOMPARE(library.storageSuffix(runtime(QStringLiteral("i686"))),
                 QStringLiteral("org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-natives-linux.jar"));
        // When no native fits, the name carries INVALID, so it cannot be confused with the plain
        // jar lwjgl-3.3.1.jar.
        QCOMPARE(library.storageSuffix(runtime(QStringLiteral("aarch64"))),
                 QStringLiteral("org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-INVALID.jar"));
        QCOMPARE(library.filename(runtime(QStringLiteral("aarch64"))), QStringLiteral("lwjgl-3.3.1-INVALID.jar"));

        // A file name set by hand replaces the last part of the path alone; the folders still come
        // from the library name, and the classifier is no longer added.
        library.setFilename(QStringLiteral("custom.jar"));
        QCOMPARE(library.filename(runtime(QStringLiteral("amd64"))), QStringLiteral("custom.jar"));
        QCOMPARE(library.storageSuffix(runtime(QStringLiteral("amd64"))), QStringLiteral("org/lwjgl/lwjgl/3.3.1/custom.jar"));
    }

    void applicableFiles()
    {
        const RuntimeContext context = runtime(QStringLiteral("amd64"));
        // The calls below share these four lists, so jar is emptied before each later call whose
        // jar result is compared.
        QStringList jar, native, native32, native64;

        Library plain(QStringLiteral("com.example:lib:1.0"));
        plain.getApplicableFiles(context, jar, native, native32, native64, QString());
        QCOMPARE(jar, QStringList{m_dir.filePath(QStringLiteral("libraries/com/example/lib/1.0/lib-1.0.jar"))});

        Library arch(QStringLiteral("tv.twitch:twitch-platform:5.16"));
        // A native classifier with "${arch}" stands for two files. Both the 32 and the 64 variant
        // are listed although the runtime is amd64, each in its own list, and the plain native
        // list stays empty.
        arch.setNativeClassifiers({{QStringLiteral("linux"), QStringLiteral("natives-linux-${arch}")}});
        arch.getApplicableFiles(context, jar, native, native32, native64, QString());
        QCOMPARE(native32, QStringList{m_dir.filePath(
                               QStringLiteral("libraries/tv/twitch/twitch-platform/5.16/twitch-platform-5.16-natives-linux-32.jar"))});
        QCOMPARE(native64, QStringList{m_dir.filePath(
                               QStringLiteral("libraries/tv/twitch/twitch-platform/5.16/twitch-platform-5.16-natives-linux-64.jar"))});
        QVERIFY(native.isEmpty());

        // "${arch}" outside natives is left as it is.
        jar.clear();
        Library nonNative(QStringLiteral("g:a-${arch}:1"));
        nonNative.getApplicableFiles(context, jar, native, native32, native64, QString());
        QCOMPARE(jar, QStringList{m_dir.filePath(QStringLiteral("libraries/g/a-${arch}/1/a-${arch}-1.jar"))});

        jar.clear();
        Library local(QStringLiteral("custom:mod:1"));
        // A local library is looked up directly in the folder passed as the last argument, by file
        // name alone: custom:mod:1 becomes mod-1.jar with no group or version folders.
        local.setHint(QStringLiteral("local"));
        local.getApplicableFiles(context, jar, native, native32, native64, m_dir.filePath(QStringLiteral("inst/libraries")));
        QCOMPARE(jar, QStringList{m_dir.filePath(QStringLiteral("inst/libraries/mod-1.jar"))});

        jar.clear();
        Library prefixed(QStringLiteral("g:a:1"));
        // The prefix takes the place of the libraries folder, while the layout below it,
        // g/a/1/a-1.jar, stays the same.
        prefixed.setStoragePrefix(m_dir.filePath(QStringLiteral("elsewhere")));
        prefixed.getApplicableFiles(context, jar, native, native32, native64, QString());
        QCOMPARE(jar, QStringList{m_dir.filePath(QStringLiteral("elsewhere/g/a/1/a-1.jar"))});
    }

    // Each row puts the climbing part into a different input, the version, the file name or the
    // native classifier, because each of them ends up in the path by its own route.
    void unsafeLibrariesGiveNoFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("native");
        QTest::newRow("climbing version") << "g:a:../../../outside"
                                          << ""
                                          << "";
        QTest::newRow("file name with slash") << "g:a:1"
                                              << "../../outside.jar"
                                              << "";
        QTest::newRow("native classifier") << "g:a:1"
                                           << ""
                                           << "../../../x";
    }

    void unsafeLibrariesGiveNoFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        QFETCH(QString, native);
        Library library(name);
        library.setFilename(fileName);
        // Setting an empty classifier would turn the library into one with natives, and the first
        // two rows are meant to cover plain jars.
        if (!native.isEmpty())
            library.setNativeClassifiers({{QStringLiteral("linux"), native}});
        // Gives the library a complete address, so that an empty download list below cannot be put
        // down to having nowhere to fetch from.
        library.setAbsoluteUrl(QStringLiteral("https://example.invalid/x.jar"));
        QVERIFY(!library.hasSafePaths());

        QStringList jar, nat, n32, n64, failed;
        library.getApplicableFiles(runtime(QStringLiteral("amd64")), jar, nat, n32, n64, QString());
        // The refusal covers the files to use as well as the downloads, so neither path of the
        // record can lead outside the folder.
        QVERIFY(jar.isEmpty() && nat.isEmpty() && n32.isEmpty() && n64.isEmpty());
        QVERIFY(library.getDownloads(runtime(QStringLiteral("amd64")), m_cache, failed, QString()).isEmpty());
    }

    // The rows set the precedence: an absolute address beats a repository, and the base address
    // from the build is used when neither is given.
    void downloadLocations_data()
    {
        QTest::addColumn<QString>("repository");
        QTest::addColumn<QString>("absolute");
        QTest::addColumn<QString>("expected");
        QTest::newRow("repository with slash") << "https://maven.example/repo/"
                                               << ""
                                               << "https://maven.example/repo/g/a/1/a-1.jar";
        // The missing slash is added, so this row and the one before expect the same address.
        QTest::newRow("repository without slash") << "https://maven.example/repo"
                                                  << ""
                                                  << "https://maven.example/repo/g/a/1/a-1.jar";
        // The expected address is joined here without adding a slash, which relies on
        // libraryBaseUrl ending in one.
        QTest::newRow("build base") << ""
                                    << "" << BuildConfig.libraryBaseUrl + QStringLiteral("g/a/1/a-1.jar");
        QTest::newRow("absolute wins") << "https://maven.example/repo"
                                       << "https://cdn.example/a.jar"
                                       << "https://cdn.example/a.jar";
    }

    void downloadLocations()
    {
        QFETCH(QString, repository);
        QFETCH(QString, absolute);
        Library library(QStringLiteral("g:a:1"));
        library.setRepositoryURL(repository);
        library.setAbsoluteUrl(absolute);
        QStringList failed;
        // The cache has no entry for this jar, so exactly one request is due in each row.
        const auto requests = library.getDownloads(runtime(QStringLiteral("amd64")), m_cache, failed, QString());
        QFETCH(QString, expected);
        QCOMPARE(urlsOf(requests), QStringList{expected});
        // Compares the whole set of options, so an additional flag would fail here too. The
        // always-stale hint is what adds one in a later test.
        QCOMPARE(requests.first()->options(), Net::NetRequest::Options(Net::NetRequest::Option::EternalEntry));
    }

    void vendorDownloads()
    {
        const RuntimeContext context = runtime(QStringLiteral("amd64"));
        QStringList failed;

        Library twitch(QStringLiteral("tv.twitch:twitch-external-platform:4.5"));
        twitch.setNativeClassifiers({{QStringLiteral("linux"), QStringLiteral("natives-linux-${arch}")}});
        auto info = std::make_shared<MojangLibraryDownloadInfo>();
        // The download records are keyed by the expanded classifiers. "natives-linux-${arch}" is
        // looked up once with 32 and once with 64, and both files are requested in that order.
        info->classifiers.insert(QStringLiteral("natives-linux-32"), download(QStringLiteral("https://host/32.jar"), QStringLiteral("aa")));
        info->classifiers.insert(QStringLiteral("natives-linux-64"), download(QStringLiteral("https://host/64.jar"), QStringLiteral("bb")));
        twitch.setMojangDownloadInfo(info);
        QCOMPARE(urlsOf(twitch.getDownloads(context, m_cache, failed, QString())),
                 (QStringList{QStringLiteral("https://host/32.jar"), QStringLiteral("https://host/64.jar")}));

        // No native for this runtime: nothing is asked for.
        QVERIFY(twitch.getDownloads(runtime(QStringLiteral("aarch64")), m_cache, failed, QString()).isEmpty());

        Library noArtifact(QStringLiteral("g:a:1"));
        // Vendor download data without an artifact means there is no jar to get. The library must
        // not fall back to the base address as it does when it has no vendor data.
        noArtifact.setMojangDownloadInfo(std::make_shared<MojangLibraryDownloadInfo>());
        QVERIFY(noArtifact.getDownloads(context, m_cache, failed, QString()).isEmpty());
        // Having nothing to download is not a failure, so neither case above may report a missing
        // file.
        QVERIFY(failed.isEmpty());
    }

    void freshEntriesAreNotFetchedUnlessAlwaysStale()
    {
        const QString relative = QStringLiteral("g/fresh/1/fresh-1.jar");
        const QString path = m_dir.filePath(QStringLiteral("libraries/") + relative);
        // The file has to be written before the entry is filled in, because the entry records the
        // file's modification time.
        FS::write(path, "jar");
        MetaEntry::Ptr entry = m_cache->resolveEntry(QStringLiteral("libraries"), relative);
        entry->setMD5Sum(QStringLiteral("68995fcbf432492d15484d04a9d2ac40"));
        entry->setLocalChangedTimestamp(QFileInfo(path).lastModified().toUTC().toMSecsSinceEpoch());
        // An eternal entry does not expire with time, so the result does not depend on when the
        // test runs.
        entry->makeEternal(true);
        entry->setStale(false);
        QVERIFY(m_cache->updateEntry(entry));

        QStringList failed;
        Library fresh(QStringLiteral("g:fresh:1"));
        QVERIFY(fresh.getDownloads(runtime(QStringLiteral("amd64")), m_cache, failed, QString()).isEmpty());

        // The entry is as fresh as before, yet the hint makes the library ask again. The request
        // also carries the flag to keep the local file on failure, since there already is a usable
        // one.
        fresh.setHint(QStringLiteral("always-stale"));
        const auto requests = fresh.getDownloads(runtime(QStringLiteral("amd64")), m_cache, failed, QString());
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first()->options(), Net::NetRequest::Option::EternalEntry | Net::NetRequest::Option::KeepLocalOnFailure);
    }

    // A shared file serves a record that declares a SHA-1 only once it was checked against that
    // SHA-1; checking it is remembered, and a record declaring another one fetches it afresh.
    void sharedFilesServeOnlyTheSha1TheyWereCheckedAgainst_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("recorded");  // the SHA-1 the record was checked against
        QTest::addColumn<bool>("fetched");
        const QString vendor = QString::fromLatin1(QCryptographicHash::hash("vendor", QCryptographicHash::Sha1).toHex());
        // Nothing is recorded yet, so the file itself is hashed. It matches and no download is
        // needed; the next row has other bytes and is fetched.
        QTest::newRow("never checked, the vendor's bytes") << QByteArray("vendor") << QString() << false;
        QTest::newRow("never checked, other bytes") << QByteArray("planted") << QString() << true;
        QTest::newRow("checked against the vendor's") << QByteArray("vendor") << vendor << false;
        // A recorded SHA-1 is taken as it stands. The bytes would match the vendor's hash, but the
        // record names another one, so the file is fetched anyway.
        QTest::newRow("checked against another") << QByteArray("vendor") << QString(40, QLatin1Char('a')) << true;
    }

    void sharedFilesServeOnlyTheSha1TheyWereCheckedAgainst()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, recorded);
        QFETCH(bool, fetched);
        // Counts up across the rows to give each one its own version. The first row uses
        // g/shared/1/shared-1.jar, the second g/shared/2/shared-2.jar, so no row finds the file or
        // entry of another.
        static int row = 0;
        const QString version = QString::number(++row);
        const QString relative = QStringLiteral("g/shared/%1/shared-%1.jar").arg(version);
        const QString path = m_dir.filePath(QStringLiteral("libraries/") + relative);
        FS::write(path, content);
        MetaEntry::Ptr entry = m_cache->resolveEntry(QStringLiteral("libraries"), relative);
        // MD5 and modification time are true for the written bytes in every row, so the entry
        // looks fresh and the SHA-1 alone makes the difference.
        entry->setMD5Sum(QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex()));
        entry->setLocalChangedTimestamp(QFileInfo(path).lastModified().toUTC().toMSecsSinceEpoch());
        // An ETag is stored here so that its removal can be seen when the file has to be fetched.
        entry->setETag(QStringLiteral("\"copied\""));
        entry->setSha1(recorded);
        entry->makeEternal(true);
        entry->setStale(false);
        QVERIFY(m_cache->updateEntry(entry));

        const QString vendor = QString::fromLatin1(QCryptographicHash::hash("vendor", QCryptographicHash::Sha1).toHex());
        Library library(QStringLiteral("g:shared:") + version);
        auto info = std::make_shared<MojangLibraryDownloadInfo>();
        info->artifact = download(QStringLiteral("https://libraries.example/") + relative, vendor);
        library.setMojangDownloadInfo(info);
        QStringList failed;
        const auto requests = library.getDownloads(runtime(QStringLiteral("amd64")), m_cache, failed, QString());
        QCOMPARE(requests.size(), fetched ? 1 : 0);
        if (fetched) {
            // Asked for in full: a conditional answer would keep the bytes unchecked.
            QVERIFY(entry->isStale());
            QVERIFY(entry->getETag().isEmpty());
        } else {
            // The successful check is written into the entry, and the second call below then finds
            // the file ready as well.
            QCOMPARE(entry->getSha1(), vendor);
            QVERIFY(library.getDownloads(runtime(QStringLiteral("amd64")), m_cache, failed, QString()).isEmpty());
        }
    }

    void localLibrariesReportMissingFiles()
    {
        const QString localFolder = m_dir.filePath(QStringLiteral("inst/libraries"));
        FS::write(localFolder + QStringLiteral("/present-1.jar"), "x");
        QStringList failed;

        Library present(QStringLiteral("custom:present:1"));
        present.setHint(QStringLiteral("local"));
        // Local libraries give no download requests, whether or not the file is there. A missing
        // one is reported through the failed list instead.
        QVERIFY(present.getDownloads(runtime(QStringLiteral("amd64")), m_cache, failed, localFolder).isEmpty());
        QVERIFY(failed.isEmpty());

        Library missing(QStringLiteral("custom:missing:1"));
        missing.setHint(QStringLiteral("local"));
        QVERIFY(missing.getDownloads(runtime(QStringLiteral("amd64")), m_cache, failed, localFolder).isEmpty());
        // The full path is reported, built from the folder that was passed in and the plain file
        // name.
        QCOMPARE(failed, QStringList{localFolder + QStringLiteral("/missing-1.jar")});
    }

    void limitedCopy()
    {
        auto base = std::make_shared<Library>(QStringLiteral("g:a:1"));
        base->setDisplayName(QStringLiteral("Shown"));
        // Both flags are switched on first so that the copy can be seen to drop them, along with
        // the display name. What identifies and locates the library is carried over.
        base->setApplyRules(true);
        base->setApplyExcludes(true);
        base->setHint(QStringLiteral("local"));
        base->setFilename(QStringLiteral("f.jar"));
        base->setMojangDownloadInfo(std::make_shared<MojangLibraryDownloadInfo>());
        const Library::Ptr copy = Library::limitedCopy(base);
        QVERIFY(copy->displayName().isEmpty());
        QVERIFY(!copy->applyRules());
        QVERIFY(!copy->applyExcludes());
        QCOMPARE(copy->hint(), QStringLiteral("local"));
        QCOMPARE(copy->fileName(), QStringLiteral("f.jar"));
        QCOMPARE(copy->vendorDownloads(), base->vendorDownloads());
        QCOMPARE(copy->rawName().serialize(), QStringLiteral("g:a:1"));
    }
};

QTEST_GUILESS_MAIN(LibraryTest)
#include "tst_Library.moc"
