#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "MessageCapture.h"
#include "SettingSignalLog.h"
#include "TestUtil.h"
#include "settings/INIFile.h"
#include "settings/INISettingsObject.h"

namespace {

INIFile onDisk(const QString& path)
{
    INIFile ini;
    ini.loadFile(path);
    return ini;
}

}  // namespace

class SettingsIniTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString path;

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        path = dir->filePath("instance.cfg");
    }

    void firstSetCreatesFile()
    {
        INISettingsObject settings(path);
        settings.registerSetting("name", "Unnamed");
        settings.registerSetting("other", 5);
        QCOMPARE(settings.get("name"), QVariant("Unnamed"));
        QVERIFY(!QFile::exists(path));

        settings.set("name", "Survival");
        const INIFile ini = onDisk(path);
        QCOMPARE(ini.keys(), (QStringList{"ConfigVersion", "name"}));
        QCOMPARE(ini.value("ConfigVersion"), QVariant("1.3"));
        QCOMPARE(ini.value("name"), QVariant("Survival"));
    }

    void legacyAliasIsReadThenReplaced()
    {
        TestUtil::writeFile(path, "ConfigVersion=1.3\nOverrideLaunchCmd=true\nunrelated=1\n");
        INISettingsObject settings(path);
        settings.registerSetting(QStringList{"OverrideCommands", "OverrideLaunchCmd"}, false);
        QCOMPARE(settings.get("OverrideCommands").toBool(), true);
        QVERIFY(!settings.getSetting("OverrideLaunchCmd"));

        settings.set("OverrideCommands", false);
        const INIFile ini = onDisk(path);
        QCOMPARE(ini.keys(), (QStringList{"ConfigVersion", "OverrideCommands", "unrelated"}));
        QCOMPARE(ini.value("OverrideCommands").toBool(), false);
    }

    void resetRemovesIdAndAliases()
    {
        TestUtil::writeFile(path, "ConfigVersion=1.3\nOverrideCommands=true\nOverrideLaunchCmd=true\n");
        INISettingsObject settings(path);
        settings.registerSetting(QStringList{"OverrideCommands", "OverrideLaunchCmd"}, false);
        settings.reset("OverrideCommands");
        QCOMPARE(onDisk(path).keys(), QStringList{"ConfigVersion"});
        QCOMPARE(settings.get("OverrideCommands"), QVariant(false));
    }

    void settingInvalidValueRemovesKeys()
    {
        TestUtil::writeFile(path, "ConfigVersion=1.3\nA=1\nB=2\n");
        INISettingsObject settings(path);
        settings.registerSetting(QStringList{"A", "B"}, "default");
        settings.set("A", QVariant());
        QCOMPARE(onDisk(path).keys(), QStringList{"ConfigVersion"});
        QCOMPARE(settings.get("A"), QVariant("default"));
    }

    void suspendedSavingWritesOnceOnResume()
    {
        INISettingsObject settings(path);
        for (int i = 0; i < 10; ++i)
            settings.registerSetting(QString("key%1").arg(i), 0);
        settings.suspendSave();
        settings.suspendSave();
        for (int i = 0; i < 10; ++i)
            settings.set(QString("key%1").arg(i), i);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(settings.get("key7"), QVariant(7));

        settings.resumeSave();  // one resume ends both suspensions
        QCOMPARE(onDisk(path).size(), 11);
        const QDateTime written = QFileInfo(path).lastModified();
        QFile::remove(path);
        settings.resumeSave();  // nothing held back any more
        QVERIFY(!QFile::exists(path));
        Q_UNUSED(written);

        settings.set("key0", 100);  // saving is back to every change
        QCOMPARE(onDisk(path).value("key0").toInt(), 100);
    }

    void resumeWithoutChangesWritesNothing()
    {
        INISettingsObject settings(path);
        settings.registerSetting("a", 1);
        settings.suspendSave();
        settings.resumeSave();
        QVERIFY(!QFile::exists(path));
    }

    void reloadReadsFileAndStoresEffectiveValues()
    {
        TestUtil::writeFile(path, "ConfigVersion=1.3\na=from file\n");
        INISettingsObject settings(path);
        settings.registerSetting("a", "a default");
        settings.registerSetting("b", "b default");
        TestUtil::writeFile(path, "ConfigVersion=1.3\na=changed outside\n");
        SettingSignalLog signalLog(&settings);

        QVERIFY(settings.reload());
        QCOMPARE(signalLog.changedIds, (QStringList{"a", "b"}));
        QCOMPARE(signalLog.changedValues, (QVariantList{"changed outside", "b default"}));
        const INIFile ini = onDisk(path);
        QCOMPARE(ini.value("a"), QVariant("changed outside"));
        QCOMPARE(ini.value("b"), QVariant("b default"));

        QFile::remove(path);
        QVERIFY(!settings.reload());
        QCOMPARE(settings.get("a"), QVariant("changed outside"));  // what a load does not find stays
    }

    void filePathCanMove()
    {
        INISettingsObject settings(path);
        settings.registerSetting("a", 1);
        QCOMPARE(settings.filePath(), path);
        const QString moved = dir->filePath("moved/instance.cfg");
        settings.setFilePath(moved);
        QVERIFY(!QFile::exists(moved));
        settings.set("a", 2);
        QCOMPARE(onDisk(moved).value("a").toInt(), 2);
        QVERIFY(!QFile::exists(path));
    }

    void malformedFileIsNeverOverwritten()
    {
        QVERIFY(QFile::copy(TestUtil::dataPath("settings/malformed.cfg"), path));
        const QByteArray before = TestUtil::readFile(path);
        MessageCapture log;
        INISettingsObject settings(path);
        QCOMPARE(log.count(QtCriticalMsg,
                           "A format error occurred while loading INI file \"" + path + "\" (is the file malformed or corrupted?)"),
                 1);
        settings.registerSetting("name", "Unnamed");
        QCOMPARE(settings.get("name"), QVariant("Unnamed"));

        settings.set("name", "changed");
        QCOMPARE(settings.get("name"), QVariant("changed"));  // kept in memory
        QCOMPARE(TestUtil::readFile(path), before);
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"instance.cfg"});

        // Once the file is repaired and read again, changes are saved.
        TestUtil::writeFile(path, "ConfigVersion=1.3\nname=repaired\n");
        QVERIFY(settings.reload());
        QCOMPARE(settings.get("name"), QVariant("repaired"));
        settings.set("name", "saved");
        QCOMPARE(onDisk(path).value("name"), QVariant("saved"));
    }

    // Content the caller read already counts as the file's: a malformed one is never overwritten either.
    void contentReadByTheCaller()
    {
        TestUtil::writeFile(path, "ConfigVersion=1.3\nname=on disk\n");
        INISettingsObject given(path, QByteArray("[General]\nConfigVersion=1.3\nname=given\n"));
        given.registerSetting("name", "Unnamed");
        QCOMPARE(given.get("name"), QVariant("given"));
        given.set("name", "saved");
        QCOMPARE(onDisk(path).value("name"), QVariant("saved"));

        const QByteArray malformed = TestUtil::readFile(TestUtil::dataPath("settings/malformed.cfg"));
        QVERIFY(QFile::copy(TestUtil::dataPath("settings/malformed.cfg"), dir->filePath("other.cfg")));
        MessageCapture log;
        INISettingsObject broken(dir->filePath("other.cfg"), malformed);
        QCOMPARE(log.count(QtCriticalMsg, "A format error occurred while loading INI file \"" + dir->filePath("other.cfg") +
                                              "\" (is the file malformed or corrupted?)"),
                 1);
        broken.registerSetting("name", "Unnamed");
        broken.set("name", "changed");
        QCOMPARE(broken.get("name"), QVariant("changed"));
        QCOMPARE(TestUtil::readFile(dir->filePath("other.cfg")), malformed);
    }

    void unreadableFileIsNeverOverwritten()
    {
        QVERIFY(QDir().mkdir(path));
        MessageCapture log;
        INISettingsObject settings(path);
        QCOMPARE(log.count(QtCriticalMsg, "An access error occurred while loading INI file \"" + path + "\""), 1);
        settings.registerSetting("a", 1);
        settings.set("a", 2);
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(settings.get("a"), QVariant(2));
    }

    void failedWriteKeepsValueForNextChange()
    {
        const QString blocked = dir->filePath("blocked");
        TestUtil::writeFile(blocked, "a file where a folder should be");
        INISettingsObject settings(blocked + "/instance.cfg");
        settings.registerSetting("a", 1);
        settings.registerSetting("b", 1);
        {
            MessageCapture log;
            settings.set("a", 2);
            QVERIFY(log.count(QtCriticalMsg) >= 1);
        }
        QCOMPARE(settings.get("a"), QVariant(2));
        settings.setFilePath(path);
        settings.set("b", 3);
        const INIFile ini = onDisk(path);
        QCOMPARE(ini.value("a").toInt(), 2);
        QCOMPARE(ini.value("b").toInt(), 3);
    }

    void olderLauncherFileIsCopied()
    {
        const QString current = dir->filePath("dorozozirivodu.cfg");
        const QString older = dir->filePath("trelwick.cfg");
        const QString oldest = dir->filePath("quorvik.cfg");
        TestUtil::writeFile(oldest, "ConfigVersion=1.3\nfrom=quorvik\n");
        {
            INISettingsObject settings(QStringList{current, older, oldest});
            settings.registerSetting("from", "");
            QCOMPARE(settings.filePath(), current);
            QCOMPARE(settings.get("from"), QVariant("quorvik"));
        }
        QCOMPARE(TestUtil::readFile(current), TestUtil::readFile(oldest));

        TestUtil::writeFile(older, "ConfigVersion=1.3\nfrom=trelwick\n");
        TestUtil::writeFile(current, "ConfigVersion=1.3\nfrom=current\n");
        INISettingsObject settings(QStringList{current, older, oldest});
        settings.registerSetting("from", "");
        QCOMPARE(settings.get("from"), QVariant("current"));  // an existing file is never replaced
    }

    void noOlderFileGivesEmptyStore()
    {
        const QString current = dir->filePath("dorozozirivodu.cfg");
        INISettingsObject settings(QStringList{current, dir->filePath("trelwick.cfg")});
        settings.registerSetting("a", "default");
        QCOMPARE(settings.get("a"), QVariant("default"));
        QVERIFY(!QFile::exists(current));
    }

    void overrideAcrossFiles()
    {
        INISettingsObject global(dir->filePath("global.cfg"));
        INISettingsObject instance(path);
        auto shared = global.registerSetting("MaxMemAlloc", 4096);
        auto gate = instance.registerSetting("OverrideMemory", false);
        instance.registerOverride(shared, gate);
        auto console = global.registerSetting("ConsoleMaxLines", 100000);
        instance.registerPassthrough(console, nullptr);

        instance.set("MaxMemAlloc", 2048);
        instance.set("ConsoleMaxLines", 5);
        QCOMPARE(instance.get("MaxMemAlloc").toInt(), 4096);
        instance.set("OverrideMemory", true);
        QCOMPARE(instance.get("MaxMemAlloc").toInt(), 2048);

        const INIFile instanceFile = onDisk(path);
        const INIFile globalFile = onDisk(dir->filePath("global.cfg"));
        QCOMPARE(instanceFile.value("MaxMemAlloc").toInt(), 2048);
        QVERIFY(!instanceFile.contains("ConsoleMaxLines"));
        QCOMPARE(globalFile.value("ConsoleMaxLines").toInt(), 5);
        QVERIFY(!globalFile.contains("MaxMemAlloc"));
    }
};

QTEST_GUILESS_MAIN(SettingsIniTest)
#include "tst_SettingsIni.moc"
