/*
 * Checks how FS::getFilesystemType and FS::getFilesystemTypeName translate between system names,
 * enum values and display names, and what FS::statFS reports for real paths. The first half is
 * driven by tables and touches no disk. The second half compares statFS with QStorageInfo and
 * covers paths that do not exist, for which the answer must come from the nearest folder that
 * does.
 */
#include <QDir>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include "FilesystemInfo.h"

using FS::FilesystemType;

class FilesystemInfoTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Several system names share one value: ext2, ext3 and ext4 all give EXT, and vfat and exfat
    // both give FAT. The ReFS row is written in mixed case, and names without a type of their own,
    // such as tmpfs, give UNKNOWN.
    void typeFromSystemName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<FilesystemType>("expected");

        QTest::newRow("btrfs") << "btrfs" << FilesystemType::BTRFS;
        QTest::newRow("ext2") << "ext2" << FilesystemType::EXT;
        QTest::newRow("ext3") << "ext3" << FilesystemType::EXT;
        QTest::newRow("ext4") << "ext4" << FilesystemType::EXT;
        QTest::newRow("xfs") << "xfs" << FilesystemType::XFS;
        QTest::newRow("vfat") << "vfat" << FilesystemType::FAT;
        QTest::newRow("exfat") << "exfat" << FilesystemType::FAT;
        QTest::newRow("ntfs3") << "ntfs3" << FilesystemType::NTFS;
        QTest::newRow("nfs4") << "nfs4" << FilesystemType::NFS;
        QTest::newRow("zfs") << "zfs" << FilesystemType::ZFS;
        QTest::newRow("apfs") << "apfs" << FilesystemType::APFS;
        QTest::newRow("hfsplus") << "hfsplus" << FilesystemType::HFS;
        QTest::newRow("fuseblk") << "fuseblk" << FilesystemType::FUSEBLK;
        QTest::newRow("f2fs") << "f2fs" << FilesystemType::F2FS;
        QTest::newRow("bcachefs") << "bcachefs" << FilesystemType::BCACHEFS;
        QTest::newRow("refs") << "ReFS" << FilesystemType::REFS;
        QTest::newRow("tmpfs") << "tmpfs" << FilesystemType::UNKNOWN;
        QTest::newRow("overlay") << "overlay" << FilesystemType::UNKNOWN;
        QTest::newRow("empty") << "" << FilesystemType::UNKNOWN;
    }

    void typeFromSystemName()
    {
        QFETCH(QString, name);
        QFETCH(FilesystemType, expected);
        QCOMPARE(FS::getFilesystemType(name), expected);
    }

    void canonicalNames_data()
    {
        QTest::addColumn<FilesystemType>("type");
        QTest::addColumn<QString>("expected");

        QTest::newRow("FAT") << FilesystemType::FAT << "FAT";
        QTest::newRow("EXT_2_OLD") << FilesystemType::EXT_2_OLD << "EXT_2_OLD";
        // The display name is not always the spelling of the enum value, as the slashes here show,
        // so code that prints or compares names has to go through the table.
        QTest::newRow("EXT_2_3_4") << FilesystemType::EXT_2_3_4 << "EXT2/3/4";
        QTest::newRow("HFSPLUS") << FilesystemType::HFSPLUS << "HFSPLUS";
        QTest::newRow("BCACHEFS") << FilesystemType::BCACHEFS << "BCACHEFS";
        QTest::newRow("UNKNOWN") << FilesystemType::UNKNOWN << "UNKNOWN";
        // A value that no enumerator has must fall back to UNKNOWN instead of giving an empty
        // name.
        QTest::newRow("outside the enumeration") << static_cast<FilesystemType>(99) << "UNKNOWN";
    }

    void canonicalNames()
    {
        QFETCH(FilesystemType, type);
        QFETCH(QString, expected);
        QCOMPARE(FS::getFilesystemTypeName(type), expected);
    }

    void tables()
    {
        QCOMPARE(FS::s_filesystem_type_names.size(), 18);
        // The map is sorted by key, so its first and last keys are the lowest and highest enum
        // values it holds. A new type changes the size above, and one placed after UNKNOWN breaks
        // the last key as well.
        QCOMPARE(FS::s_filesystem_type_names.firstKey(), FilesystemType::FAT);
        QCOMPARE(FS::s_filesystem_type_names.lastKey(), FilesystemType::UNKNOWN);
        const QList<FilesystemType> clone = {FilesystemType::BTRFS, FilesystemType::APFS, FilesystemType::ZFS,
                                             FilesystemType::XFS,   FilesystemType::REFS, FilesystemType::BCACHEFS};
        // List comparison includes the order, so rearranging the table fails this check just as
        // adding or removing an entry does.
        QCOMPARE(FS::s_clone_filesystems, clone);
        QCOMPARE(FS::s_non_link_filesystems, QList<FilesystemType>{FilesystemType::FAT});
        QVERIFY(!FS::s_clone_filesystems.contains(FilesystemType::EXT));
        QVERIFY(!FS::s_non_link_filesystems.contains(FilesystemType::EXT));
    }

    void existingFolder()
    {
        QTemporaryDir dir;
        const QStorageInfo storage(dir.path());
        const FS::FilesystemInfo info = FS::statFS(dir.path());
        QCOMPARE(info.rootPath, storage.rootPath());
        QCOMPARE(info.fsTypeName, QString::fromUtf8(storage.fileSystemType()));
        QCOMPARE(info.fsType, FS::getFilesystemType(info.fsTypeName));
        QVERIFY(info.bytesTotal > 0);
        QVERIFY(info.blockSize > 0);
        // Free space can include blocks reserved for the administrator, which are not available to
        // an ordinary user, so the two numbers may differ in this direction only.
        QVERIFY(info.bytesFree >= info.bytesAvailable);
    }

    void missingPathUsesNearestAncestor()
    {
        QTemporaryDir dir;
        const FS::FilesystemInfo existing = FS::statFS(dir.path());
        // Neither a, nor b, nor c.txt exists, so the lookup has to climb three levels to reach the
        // temporary folder.
        const FS::FilesystemInfo missing = FS::statFS(dir.filePath(QStringLiteral("a/b/c.txt")));
        QCOMPARE(missing.rootPath, existing.rootPath);
        QCOMPARE(missing.fsTypeName, existing.fsTypeName);
        // The total size is compared because it stays put between the two calls, while free space
        // can change at any moment.
        QCOMPARE(missing.bytesTotal, existing.bytesTotal);
    }

    void relativeMissingPath()
    {
        QTemporaryDir dir;
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const FS::FilesystemInfo info = FS::statFS(QStringLiteral("not/there/yet"));
        // The working folder is restored before the result is checked. A failing QCOMPARE returns
        // from the function at once, which would leave later tests running inside a deleted
        // folder.
        QVERIFY(QDir::setCurrent(cwd));
        QCOMPARE(info.rootPath, QStorageInfo(dir.path()).rootPath());
    }

    void pathUnderAMountPoint()
    {
        // /proc is a mount of its own on every Linux system.
        const FS::FilesystemInfo info = FS::statFS(QStringLiteral("/proc/no-such-entry/below"));
        // The climb has to stop at /proc, the first ancestor that exists. Going on to the root
        // folder would report the wrong file system, which the last check of this test rules out.
        QCOMPARE(info.rootPath, QStringLiteral("/proc"));
        QCOMPARE(info.fsTypeName, QStringLiteral("proc"));
        QCOMPARE(info.fsType, FilesystemType::UNKNOWN);
        QVERIFY(FS::statFS(QStringLiteral("/")).rootPath != info.rootPath);
    }
};

QTEST_GUILESS_MAIN(FilesystemInfoTest)
#include "tst_FilesystemInfo.moc"
