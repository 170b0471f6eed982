#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include "MemorySettingsObject.h"
#include "TestModList.h"
#include "profiles/ModProfiles.h"

using namespace Tarvel;

class ModProfilesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder;

    void touch(const QString& name)
    {
        QFile file(folder->filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // alpha.jar (id "alpha", enabled), beta.jar (no id, disabled), gamma.jar (no id, enabled)
    std::unique_ptr<TestModList> makeMods()
    {
        folder = std::make_unique<QTemporaryDir>();
        touch("alpha.jar");
        touch("beta.jar.disabled");
        touch("gamma.jar");
        auto mods = std::make_unique<TestModList>(folder->path());
        mods->setModId("alpha.jar", "alpha");
        mods->scan();
        return mods;
    }

    static QJsonObject profiles(const QString& json) { return QJsonDocument::fromJson(json.toUtf8()).object(); }

private Q_SLOTS:
    void modKey_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("modId");
        QTest::addColumn<QString>("key");
        QTest::newRow("id wins") << "whatever.jar" << true << "sodium"
                                 << "sodium";
        QTest::newRow("id of a disabled mod") << "whatever.jar.disabled" << false << "sodium"
                                              << "sodium";
        QTest::newRow("file name") << "a.jar" << true << ""
                                   << "file:a.jar";
        QTest::newRow("disabled file name") << "a.jar.disabled" << false << ""
                                            << "file:a.jar";
        QTest::newRow("folder mod") << "pack" << true << ""
                                    << "file:pack";
        QTest::newRow("enabled mod keeps a .disabled text") << "odd.disabled" << true << ""
                                                            << "file:odd.disabled";
    }

    void modKey()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, enabled);
        QFETCH(QString, modId);
        QFETCH(QString, key);
        QCOMPARE(ModProfiles::modKey(ProfileMod{fileName, enabled, modId}), key);
    }

    void loadProfiles_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("default") << "{}" << QStringList{};
        QTest::newRow("profiles") << R"({"Light":["alpha"],"Full":["alpha","file:beta.jar"]})" << QStringList{"Full", "Light"};
        QTest::newRow("array") << R"(["alpha"])" << QStringList{};
        QTest::newRow("broken") << R"({"Light":)" << QStringList{};
        QTest::newRow("empty text") << "" << QStringList{};
    }

    void loadProfiles()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, names);
        MemorySettingsObject settings;
        settings.registerSetting("ModProfiles", "{}");
        settings.set("ModProfiles", stored);
        QCOMPARE(ModProfiles::loadProfiles(settings).keys(), names);
    }

    void applySwitchesOnlyDifferingMods_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<int>("toggleCalls");
        QTest::newRow("disabled mod enabled by file key")
            << R"(["alpha","file:beta.jar","file:gamma.jar"])" << QStringList{"alpha.jar", "beta.jar", "gamma.jar"} << 1;
        QTest::newRow("empty profile disables all") << "[]" << QStringList{} << 1;
        QTest::newRow("not an array disables all") << R"("alpha")" << QStringList{} << 1;
        QTest::newRow("unknown mods ignored") << R"(["alpha","file:gamma.jar","file:gone.jar","other"])"
                                              << QStringList{"alpha.jar", "gamma.jar"} << 0;
        QTest::newRow("mod with id matched by id only") << R"(["file:alpha.jar","file:gamma.jar"])" << QStringList{"gamma.jar"} << 1;
        QTest::newRow("non-string element matches nothing") << R"([1,null,"alpha"])" << QStringList{"alpha.jar"} << 1;
    }

    void applySwitchesOnlyDifferingMods()
    {
        QFETCH(QString, profile);
        QFETCH(QStringList, enabled);
        QFETCH(int, toggleCalls);
        auto mods = makeMods();
        const QJsonObject all = profiles(QString(R"({"P":%1})").arg(profile));
        QCOMPARE(ModProfiles::applyToModel(*mods, all, "P"), int(ModProfiles::Applied));
        QCOMPARE(mods->enabledOnDisk(), enabled);
        QCOMPARE(mods->toggleCalls(), toggleCalls);
    }

    void missingProfileChangesNothing()
    {
        auto mods = makeMods();
        QCOMPARE(ModProfiles::applyToModel(*mods, profiles(R"({"P":[]})"), "p"), int(ModProfiles::ProfileMissing));
        QCOMPARE(ModProfiles::applyToModel(*mods, QJsonObject(), ""), int(ModProfiles::ProfileMissing));
        QCOMPARE(mods->toggleCalls(), 0);
        QCOMPARE(mods->enabledOnDisk(), (QStringList{"alpha.jar", "gamma.jar"}));
    }

    void failedSwitchIsReported()
    {
        auto mods = makeMods();
        mods->failToggling("gamma.jar");
        QCOMPARE(ModProfiles::applyToModel(*mods, profiles(R"({"P":["file:beta.jar"]})"), "P"), int(ModProfiles::SwitchFailed));
        // The others were still switched.
        QCOMPARE(mods->enabledOnDisk(), (QStringList{"beta.jar", "gamma.jar"}));
    }
};

QTEST_GUILESS_MAIN(ModProfilesTest)
#include "tst_ModProfiles.moc"
