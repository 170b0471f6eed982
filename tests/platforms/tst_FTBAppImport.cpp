/*
 * Checks how instances of the FTB App are read, listed and imported, using instance folders
 * written for each test. The reading tests call readInstanceFolder() on one folder, where an empty
 * path in the result means that it could not be read. The listing tests point the setting for the
 * instances folder at a temporary one and call update() on the model before looking at its rows.
 * The import tests pass what was read to PackInstallTask, mostly on its own with a staging folder
 * prepared by hand, and once through InstanceStaging, which adds rules of its own.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "FileSystem.h"
#include "GameInstanceFactory.h"
#include "InstanceList.h"
#include "InstanceStaging.h"
#include "MessageCapture.h"
#include "RunTask.h"
#include "ScopedEnvironmentVariable.h"
#include "ShownToolTip.h"
#include "TestImage.h"
#include "TestLogging.h"
#include "TestServices.h"
#include "ftb_app_import/FTBAppInstance.h"
#include "ftb_app_import/ListModel.h"
#include "ftb_app_import/PackInstallTask.h"
#include "settings/INIFile.h"

Q_DECLARE_METATYPE(QJsonObject)

using ModPlatform::ModLoaderType;

namespace {

// A complete instance that the tests change one key at a time. It has no jvmArgs, so the tests
// that need them put them in.
QJsonObject instanceJson(const QString& name = "Pack", const QString& modLoader = "forge-47.2.0")
{
    return QJsonObject{{"uuid", "u-1"},
                       {"id", 96},
                       {"versionId", 2345},
                       {"name", name},
                       {"version", "1.0.0"},
                       {"mcVersion", "1.20.1"},
                       {"totalPlayTime", 5400000},
                       {"modLoader", modLoader}};
}

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed QVERIFY marks the test as failed but returns only from this helper; the calling
    // test goes on with its next line.
    QVERIFY(file.open(QFile::WriteOnly));
    file.write(data);
}

void writeInstance(const QString& folder, const QJsonObject& json)
{
    writeFile(folder + "/instance.json", QJsonDocument(json).toJson());
}

}  // namespace

class FTBAppImportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // pictures() counts debug messages, so debug output has to be on before the first test runs.
    void initTestCase() { TestLogging::enableDebugOutput(); }

    void loaderDetection_data()
    {
        QTest::addColumn<QString>("modLoader");
        QTest::addColumn<QByteArray>("legacy");
        QTest::addColumn<int>("type");  // 0: none
        QTest::addColumn<QString>("version");
        // The first target is the game and not a loader, so reading has to go past it to find
        // Forge.
        const QByteArray forgeTargets = R"({"targets":[{"name":"minecraft","version":"1.20.1"},{"name":"forge","version":"47.1.0"}]})";
        QTest::newRow("Forge-47.2.0") << "Forge-47.2.0" << QByteArray() << int(ModLoaderType::Forge) << "47.2.0";
        QTest::newRow("fabric") << "fabric-0.15.11" << QByteArray() << int(ModLoaderType::Fabric) << "0.15.11";
        // The ending after the version is dropped: "21.1.77-beta" is read as "21.1.77".
        QTest::newRow("neoforge beta") << "neoforge-21.1.77-beta" << QByteArray() << int(ModLoaderType::NeoForge) << "21.1.77";
        // Spaces around the version are cut off.
        QTest::newRow("quilt spaces") << "quilt- 0.26 " << QByteArray() << int(ModLoaderType::Quilt) << "0.26";
        // "vanilla" names no loader, so the answer comes from the targets in .ftbapp/version.json.
        QTest::newRow("vanilla, legacy forge") << "vanilla" << forgeTargets << int(ModLoaderType::Forge) << "47.1.0";
        QTest::newRow("empty, no legacy") << "" << QByteArray() << 0 << "";
        // An unknown loader gives no type, yet the part after the dash is still kept as the
        // version.
        QTest::newRow("optifine keeps version") << "optifine-1.0" << QByteArray() << 0 << "1.0";
        // When the older file names a known loader, it replaces the version as well as the type:
        // "1.0" becomes "47.1.0".
        QTest::newRow("optifine, legacy overwrites") << "optifine-1.0" << forgeTargets << int(ModLoaderType::Forge) << "47.1.0";
        // Target names are compared with their case, unlike modLoader, where "Forge-47.2.0" is
        // accepted in the first row.
        QTest::newRow("capital Forge target") << "vanilla" << QByteArray(R"({"targets":[{"name":"Forge","version":"1"}]})") << 0 << "";
        // The forge target has no version, and reading stops there; the complete fabric target
        // behind it is not used.
        QTest::newRow("malformed target first")
            << "vanilla" << QByteArray(R"({"targets":[{"name":"forge"},{"name":"fabric","version":"1"}]})") << 0 << "";
    }

    void loaderDetection()
    {
        QFETCH(QString, modLoader);
        QFETCH(QByteArray, legacy);
        QFETCH(int, type);
        QFETCH(QString, version);
        QTemporaryDir dir;
        writeInstance(dir.path(), instanceJson("Pack", modLoader));
        // An empty column means that there is no such file, which is not the same as an empty
        // file.
        if (!legacy.isEmpty())
            writeFile(dir.filePath(".ftbapp/version.json"), legacy);
        const auto pack = FTBImportAPP::readInstanceFolder(dir.path());
        QCOMPARE(pack.path, dir.path());
        // The loader type is optional; 0 stands for a missing one, so that the column can be a
        // plain int.
        QCOMPARE(pack.loaderType ? int(*pack.loaderType) : 0, type);
        QCOMPARE(pack.loaderVersion, version);
    }

    void unreadableInstances_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<bool>("listed");
        QJsonObject noLoader = instanceJson();
        noLoader.remove("modLoader");
        // Nothing is removed here because instanceJson() already comes without jvmArgs.
        QJsonObject noJvm = instanceJson();
        QJsonObject fractionalId = instanceJson();
        fractionalId["id"] = 12.5;
        QJsonObject longPlayed = instanceJson();
        // More than 2147483647, the most a signed 32-bit number holds, so a play time kept in an
        // int would come out wrong.
        longPlayed["totalPlayTime"] = 3000000000.0;
        QTest::newRow("no modLoader") << noLoader << false;
        QTest::newRow("fractional id") << fractionalId << false;
        QTest::newRow("no jvmArgs") << noJvm << true;
        QTest::newRow("played 2^31 ms and more") << longPlayed << true;
    }

    void unreadableInstances()
    {
        QFETCH(QJsonObject, json);
        QFETCH(bool, listed);
        QTemporaryDir dir;
        writeInstance(dir.path(), json);
        const auto pack = FTBImportAPP::readInstanceFolder(dir.path());
        QCOMPARE(!pack.path.isEmpty(), listed);
        if (listed) {
            // Missing arguments give an invalid variant, which importTask() keeps apart from
            // arguments that are there but empty.
            QVERIFY(!pack.jvmArgs.isValid());
            QCOMPARE(pack.totalPlayTime, qint64(json["totalPlayTime"].toDouble()));
        }
    }

    void pictures_data()
    {
        // A logo file starts with one byte for the kind of picture, and the picture follows it.
        QTest::addColumn<QByteArray>("logo");
        QTest::addColumn<bool>("folderJpg");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<QString>("logged");
        // The logo here has the unknown type of a later row, so the icon can only have come from
        // folder.jpg.
        QTest::newRow("folder.jpg wins") << QByteArray("\x04", 1) << true << true << "";
        // The length is given because the text starts with a zero byte, at which a plain C string
        // would end.
        QTest::newRow("png logo") << QByteArray("\x00", 1) + TestImage::png(2, 2, Qt::blue) << false << true << "";
        // One type byte and the seven letters of "garbage" make the length of 8.
        QTest::newRow("broken gif") << QByteArray("\x02garbage", 8) << false << false << "The FTB image at";
        QTest::newRow("unknown type") << QByteArray("\x04", 1) << false << false << "Don't recognize FTB image type 0x4";
        QTest::newRow("empty logo") << QByteArray() << false << false << "Missing FTB image type header at";
        QImage webpProbe(2, 2, QImage::Format_ARGB32);
        webpProbe.fill(Qt::green);
        QByteArray webp;
        QBuffer buffer(&webp);
        buffer.open(QIODevice::WriteOnly);
        // WebP depends on the image plugins at hand. The row expects an icon only if Qt can both
        // read and write the format; otherwise the logo is a bare type byte and no icon is right.
        const bool webpSupported = QImageReader::supportedImageFormats().contains("webp") && webpProbe.save(&buffer, "WEBP");
        QTest::newRow("webp logo") << QByteArray("\x03", 1) + webp << false << webpSupported << "";
    }

    void pictures()
    {
        QFETCH(QByteArray, logo);
        QFETCH(bool, folderJpg);
        QFETCH(bool, icon);
        QFETCH(QString, logged);
        QTemporaryDir dir;
        writeInstance(dir.path(), instanceJson());
        writeFile(dir.filePath(".ftbapp/logo"), logo);
        if (folderJpg) {
            QImage image(3, 3, QImage::Format_RGB32);
            image.fill(Qt::red);
            QVERIFY(image.save(dir.filePath("folder.jpg"), "JPG"));
        }
        // Capturing starts before the read, since the message is logged while the folder is being
        // read.
        MessageCapture capture;
        const auto pack = FTBImportAPP::readInstanceFolder(dir.path());
        QCOMPARE(!pack.icon.isNull(), icon);
        // For rows without an expected message nothing is checked about the log; their result is
        // the icon alone.
        if (!logged.isEmpty())
            QCOMPARE(capture.countContaining(QtDebugMsg, logged), 1);
    }

    void discovery()
    {
        QTemporaryDir home;
        // The app's settings file is looked for below the home folder, so HOME has to point at the
        // temporary one before the model is made.
        ScopedEnvironmentVariable homeVariable("HOME", home.path());
        const QString location = home.filePath("FTBInstances");
        writeFile(home.filePath(".ftba/bin/settings.json"), QJsonDocument(QJsonObject{{"instanceLocation", location}}).toJson());
        writeInstance(location + "/a", instanceJson("Alpha"));
        writeInstance(location + "/.hidden", instanceJson("Hidden"));
        QDir().mkpath(location + "/empty");
        writeInstance(home.filePath("elsewhere/b"), instanceJson("Beta"));
        // The instance itself lies outside the location and is reached through this link alone.
        QVERIFY(QFile::link(home.filePath("elsewhere/b"), location + "/link"));

        TestServices services;
        services.set("FTBAppInstancesPath", location);
        FTBImportAPP::ListModel model;
        QCOMPARE(model.defaultInstancesPath(), location);
        // Making the model reads no instances; the rows appear with update().
        QCOMPARE(model.rowCount(), 0);
        model.update();
        QStringList found;
        for (int row = 0; row < model.rowCount(); ++row)
            found.append(model.index(row, 0).data(Qt::UserRole).value<FTBImportAPP::Modpack>().path);
        // The order of the rows is not part of this check, so the paths are sorted before they are
        // compared.
        found.sort();
        // The linked instance is listed under the link's path and not the path it leads to. The
        // folder without an instance.json is missing from the list.
        QCOMPARE(found, QStringList({location + "/.hidden", location + "/a", location + "/link"}));
        // Whichever instance comes first will do, because the three have the same game version.
        const QModelIndex first = model.index(0, 0);
        QCOMPARE(first.data(Qt::ToolTipRole).toString(), QStringLiteral("Minecraft 1.20.1"));
        QCOMPARE(first.data(Qt::UserRole + 2).toString(), QStringLiteral("Minecraft 1.20.1"));
        QCOMPARE(first.data(Qt::UserRole + 3).toBool(), false);
        QCOMPARE(first.data(Qt::SizeHintRole).toSize(), QSize(0, 58));
        // Row 3 is one past the last of three rows, and asking for it must give an invalid value.
        QVERIFY(!model.index(3, 0).data(Qt::DisplayRole).isValid());
    }

    // A few folders are read in place and many on the pool: either way every instance is listed
    // once, with the picture of its own folder, and a folder without a readable instance is not.
    void listsEveryInstanceOnceWithItsPicture_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("a few") << 5;
        QTest::newRow("many") << 150;
    }
    void listsEveryInstanceOnceWithItsPicture()
    {
        QFETCH(int, count);
        QTemporaryDir home;
        ScopedEnvironmentVariable homeVariable("HOME", home.path());
        const QString location = home.filePath("FTBInstances");
        // Plain colours tell the pictures apart. The number of the folder picks one, so a picture
        // shown for the wrong instance is likely to have the wrong colour.
        const Qt::GlobalColor colours[] = {Qt::red, Qt::green, Qt::blue};
        for (int i = 0; i < count; ++i) {
            const QString folder = location + QStringLiteral("/pack%1").arg(i);
            writeInstance(folder, instanceJson(QStringLiteral("Pack %1").arg(i)));
            const QByteArray picture = TestImage::png(8, 8, colours[i % 3]);
            // Odd folders use folder.jpg and even ones a logo, so both sources are read in one
            // run. The .jpg files hold PNG data, so the format has to be taken from the content
            // and not from the name.
            if (i % 2)
                writeFile(folder + "/folder.jpg", picture);
            else
                writeFile(folder + "/.ftbapp/logo", QByteArray(1, '\0') + picture);
        }
        // This folder has an instance.json that is not valid JSON; it must not add a row to the
        // count.
        writeFile(location + "/broken/instance.json", "{");
        TestServices services;
        services.set("FTBAppInstancesPath", location);
        FTBImportAPP::ListModel model;
        model.update();
        QCOMPARE(model.rowCount(), count);
        QSet<QString> names;
        for (int row = 0; row < model.rowCount(); ++row) {
            const auto pack = model.index(row, 0).data(Qt::UserRole).value<FTBImportAPP::Modpack>();
            names.insert(pack.name);
            // "Pack " is five characters long, so "Pack 17" gives 17. Its folder must then be
            // pack17 and its colour 17 % 3 = 2, which is blue.
            const int number = pack.name.mid(5).toInt();
            QCOMPARE(pack.path, location + QStringLiteral("/pack%1").arg(number));
            const QImage shown = pack.icon.pixmap(8, 8).toImage();
            QCOMPARE(shown.pixelColor(4, 4), QColor(colours[number % 3]));
        }
        // A set keeps equal names once. As many names as rows means that no instance was listed
        // twice and none was left out.
        QCOMPARE(names.size(), count);
    }

    // The version text is the FTB App's; the tip shows it as written.
    void toolTipShowsTheVersionAsWritten_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("image") << "<img src=\"icon.png\">1.20.1";
        QTest::newRow("bold") << "<b>1.20.1</b>";
        QTest::newRow("entity") << "&lt;b&gt;1.20.1";
        QTest::newRow("plain") << "1.20.1";
    }
    void toolTipShowsTheVersionAsWritten()
    {
        QFETCH(QString, version);
        QTemporaryDir home;
        ScopedEnvironmentVariable homeVariable("HOME", home.path());
        const QString location = home.filePath("FTBInstances");
        QJsonObject json = instanceJson("Alpha");
        json["mcVersion"] = version;
        writeInstance(location + "/a", json);
        TestServices services;
        services.set("FTBAppInstancesPath", location);
        FTBImportAPP::ListModel model;
        model.update();
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex first = model.index(0, 0);
        // A tool tip may take text with tags for rich text. The comparison is therefore made with
        // what the tip shows and not with the string the model returns, which may be escaped.
        QCOMPARE(shownToolTip(first.data(Qt::ToolTipRole).toString()), QStringLiteral("Minecraft ") + version);
        // The list draws its second line as plain text.
        QCOMPARE(first.data(Qt::UserRole + 2).toString(), QStringLiteral("Minecraft ") + version);
    }

    void settingsFileProblems()
    {
        QTemporaryDir home;
        ScopedEnvironmentVariable homeVariable("HOME", home.path());
        {
            // The inner block ends this capture before the second one starts, so the messages of
            // the two cases are counted apart.
            MessageCapture capture;
            TestServices services;
            // No instances path is set and the home folder holds no settings file. The list stays
            // empty and a single warning is logged.
            FTBImportAPP::ListModel model;
            model.update();
            QCOMPARE(model.rowCount(), 0);
            QCOMPARE(capture.count(QtWarningMsg, "The ftb app setings doesn't exist."), 1);
        }
        // Settings are read from .ftba/storage as well as from .ftba/bin, which discovery() uses.
        // The location here is a number where a text belongs, so the file is found but cannot be
        // used.
        writeFile(home.filePath(".ftba/storage/settings.json"), "{\"instanceLocation\": 5}");
        MessageCapture capture;
        // The failure shows as an empty path and one critical message; the caller gets no other
        // sign of it.
        QCOMPARE(FTBImportAPP::getDynamicPath(), QString());
        QCOMPARE(capture.countContaining(QtCriticalMsg, "Could not read ftb settings file:"), 1);
    }

    void filterModel()
    {
        QTemporaryDir home;
        ScopedEnvironmentVariable homeVariable("HOME", home.path());
        // Compared as text, "1.7.10" would come after "1.20.1"; compared as versions it is the
        // older one, since 7 is less than 20.
        QJsonObject old = instanceJson("Pack 10");
        old["mcVersion"] = "1.7.10";
        writeInstance(home.filePath("i/1"), old);
        writeInstance(home.filePath("i/2"), instanceJson("Pack 2"));
        writeInstance(home.filePath("i/3"), instanceJson("Other"));
        TestServices services;
        services.set("FTBAppInstancesPath", home.filePath("i"));
        FTBImportAPP::ListModel model;
        model.update();
        FTBImportAPP::FilterModel filter;
        filter.setSourceModel(&model);
        filter.sort(0, Qt::DescendingOrder);
        // Reads the rows anew at each call, so it shows the effect of the sorting or search term
        // set just before.
        auto shown = [&] {
            QStringList names;
            for (int row = 0; row < filter.rowCount(); ++row)
                names.append(filter.index(row, 0).data().toString());
            return names;
        };
        QCOMPARE(filter.translateCurrentSorting(), QStringLiteral("Sort by Game Version"));
        // Only the last name is checked: the other two instances share a game version, and their
        // order between themselves is left open.
        QCOMPARE(shown().last(), QStringLiteral("Pack 10"));
        filter.setSorting(FTBImportAPP::FilterModel::SortByName);
        // Names run from A to Z although the filter sorts in descending order, so the comparison
        // by name has to be turned round. Numbers count as numbers, which puts "Pack 2" before
        // "Pack 10".
        QCOMPARE(shown(), QStringList({"Other", "Pack 2", "Pack 10"}));
        // The term is in small letters and the names are not, so the search must ignore case.
        filter.setSearchTerm("pack");
        QCOMPARE(shown(), QStringList({"Pack 2", "Pack 10"}));
        // A sorting given as a bare number must not cost any rows: the two that match the search
        // term stay.
        filter.setSorting(FTBImportAPP::FilterModel::Sorting(7));
        QCOMPARE(filter.rowCount(), 2);
    }

    void importTask_data()
    {
        // An invalid variant means that the key is missing from the JSON, while an empty text is
        // written out as such.
        QTest::addColumn<QVariant>("jvmArgs");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("modLoader");
        QTest::addColumn<qint64>("playTime");
        QTest::newRow("no args, default icon") << QVariant() << "default"
                                               << "forge-47.2.0" << qint64(999);
        QTest::newRow("empty args") << QVariant("") << "flame"
                                    << "" << qint64(3000000000);
        QTest::newRow("args") << QVariant("-Xss2m") << "default"
                              << "fabric-0.15.11" << qint64(5400000);
    }

    void importTask()
    {
        QFETCH(QVariant, jvmArgs);
        QFETCH(QString, icon);
        QFETCH(QString, modLoader);
        QFETCH(qint64, playTime);
        QTemporaryDir root;
        TestServices services;
        const QString source = root.filePath("source");
        QJsonObject json = instanceJson("Imported", modLoader);
        // JSON numbers are doubles, which hold whole numbers of this size exactly.
        json["totalPlayTime"] = double(playTime);
        if (jvmArgs.isValid())
            json["jvmArgs"] = jvmArgs.toString();
        writeInstance(source, json);
        // The logo has its type byte but no picture. It gives no icon, yet it has to be copied
        // like any other file.
        writeFile(source + "/.ftbapp/logo", QByteArray("\x00", 1));
        writeFile(source + "/.hidden/options.txt", "x");
        writeFile(source + "/mods/a.jar", "jar");
        const auto pack = FTBImportAPP::readInstanceFolder(source);
        QVERIFY(!pack.path.isEmpty());

        const QString staging = root.filePath("staging");
        // The task runs without InstanceStaging here, so the folder it works in has to be made by
        // hand.
        QDir().mkpath(staging);
        FTBImportAPP::PackInstallTask task(pack);
        task.setGlobalSettings(services.settings());
        task.setStagingPath(staging);
        task.setName(InstanceName("Imported", ""));
        task.setIcon(icon);
        QList<qint64> progress;
        connect(&task, &Task::progress, this, [&](qint64 current, qint64) { progress.append(current); });
        QString reason;
        QVERIFY2(TestUtil::runTask(task, &reason), qPrintable(reason));
        QCOMPARE(progress.first(), qint64(1));
        QCOMPARE(progress.last(), qint64(2));
        QVERIFY(!task.canAbort());

        // Hidden files and folders must come along. Each source file is checked too, because the
        // import copies and must not move anything out of the app's folder.
        for (const QString relative : {"instance.json", ".ftbapp/logo", ".hidden/options.txt", "mods/a.jar"}) {
            QVERIFY2(QFile::exists(staging + "/minecraft/" + relative), qPrintable(relative));
            QVERIFY(QFile::exists(source + "/" + relative));
        }
        INIFile cfg;
        QVERIFY(cfg.loadFile(staging + "/instance.cfg"));
        QCOMPARE(cfg.value("InstanceType").toString(), QStringLiteral("OneSix"));
        QCOMPARE(cfg.value("name").toString(), QStringLiteral("Imported"));
        // The default icon gives way to the FTB logo, while an icon the user picked is kept.
        QCOMPARE(cfg.value("iconKey").toString(), icon == "default" ? QStringLiteral("ftb_logo") : icon);
        // Milliseconds become whole seconds, rounded down: 999 gives 0, 5400000 gives 5400 and
        // 3000000000 gives 3000000.
        QCOMPARE(cfg.value("totalTimePlayed").toLongLong(), playTime / 1000);
        // Missing and empty arguments are treated alike: neither writes a JvmArgs setting.
        const bool overrides = jvmArgs.isValid() && !jvmArgs.toString().isEmpty();
        QCOMPARE(cfg.contains("JvmArgs"), overrides);
        if (overrides) {
            QCOMPARE(cfg.value("OverrideJavaArgs").toBool(), true);
            QCOMPARE(cfg.value("JvmArgs").toString(), jvmArgs.toString());
        }
        const QJsonArray components = QJsonDocument::fromJson(FS::read(staging + "/zvt-pack.json")).object()["components"].toArray();
        QCOMPARE(components.at(0).toObject()["uid"].toString(), QStringLiteral("net.minecraft"));
        QCOMPARE(components.at(0).toObject()["version"].toString(), QStringLiteral("1.20.1"));
        // The game is the first component, and a loader adds a second one. The row with an empty
        // modLoader is left with the game alone.
        QCOMPARE(components.size(), modLoader.isEmpty() ? 1 : 2);
    }

    // Through the staging, as the page imports it: the other program's Java arguments are kept but
    // switched off, and the user told; a mod under a hidden name is not installed, nor a link that
    // would hide one.
    void importFollowsTheRulesOfEveryInstall()
    {
        QTemporaryDir root;
        TestServices services;
        const QString source = root.filePath("source");
        QJsonObject json = instanceJson("Imported");
        json["jvmArgs"] = "-javaagent:agent.jar";
        writeInstance(source, json);
        writeFile(source + "/mods/a.jar", "jar");
        writeFile(source + "/mods/.ghost.jar", "ghost");
        // A link in the other program's folder would show the page a folder of hidden files.
        writeFile(source + "/.stash/.r.zip", "r");
        // The target is relative, so a copy of the link would lead to the .stash folder of the new
        // instance.
        QVERIFY(QFile::link(".stash", source + "/resourcepacks"));
        const auto pack = FTBImportAPP::readInstanceFolder(source);
        QVERIFY(!pack.path.isEmpty());

        GameInstanceFactory factory;
        InstanceFactory::install(&factory);
        // Takes the factory out again even when a check fails and returns early. It is declared
        // after the factory and so runs before the factory is destroyed, which leaves no pointer
        // to a dead object behind.
        const auto uninstall = qScopeGuard([] { InstanceFactory::install(nullptr); });
        InstanceList list(services.settings(), root.filePath("instances"), nullptr);
        list.loadList();
        auto* task = new FTBImportAPP::PackInstallTask(pack);
        task->setName(InstanceName("Imported", ""));
        task->setIcon("default");
        InstanceStaging staging(&list, task, services.settings());
        QSignalSpy finished(&staging, &Task::finished);
        staging.start();
        // The staging may already have finished inside start(); waiting for a signal that is over
        // would only run into the time limit.
        QVERIFY(staging.isFinished() || finished.wait(20000));
        QVERIFY2(staging.wasSuccessful(), qPrintable(staging.failReason()));

        const QString instance = root.filePath("instances/Imported");
        INIFile cfg;
        QVERIFY(cfg.loadFile(instance + "/instance.cfg"));
        // In importTask() the same task on its own leaves this setting true. Switching the
        // arguments off is the work of the staging, which is why this test goes through it.
        QCOMPARE(cfg.value("OverrideJavaArgs").toBool(), false);
        QCOMPARE(cfg.value("JvmArgs").toString(), QStringLiteral("-javaagent:agent.jar"));
        QVERIFY(QFile::exists(instance + "/minecraft/mods/a.jar"));
        QVERIFY(!QFile::exists(instance + "/minecraft/mods/.ghost.jar"));
        // The rule applies to the new instance only; the file in the app's own folder is left
        // alone.
        QVERIFY(QFile::exists(source + "/mods/.ghost.jar"));
        QVERIFY(!QFileInfo(instance + "/minecraft/resourcepacks").isSymLink());
        QVERIFY(!QFile::exists(instance + "/minecraft/resourcepacks/.r.zip"));
        QVERIFY(QFileInfo(source + "/resourcepacks").isSymLink());
        // Each thing held back must be told to the user: the switched-off arguments, the hidden
        // mod and the link.
        const QString warnings = staging.warnings().join('\n');
        QVERIFY2(warnings.contains("Java arguments (tab \"Java\")") &&
                     warnings.contains("The file mods/.ghost.jar of the pack was not installed") &&
                     warnings.contains("The link resourcepacks of the pack was not installed"),
                 qPrintable(warnings));
    }

    // Links that leave the FTB App instance are not followed, and the import says so; links that
    // stay inside it keep their files.
    void linksLeavingTheInstanceAreNotFollowed()
    {
        QTemporaryDir root;
        TestServices services;
        const QString source = root.filePath("source");
        const QString home = root.filePath("home");
        writeInstance(source, instanceJson());
        writeFile(source + "/mods/a.jar", "jar");
        writeFile(source + "/config/real/c.cfg", "cfg");
        writeFile(home + "/.ssh/id_rsa", "private key");
        // The first two links lead out of the instance, one to a file and one to a folder. The
        // next two stay inside, and the last leads nowhere.
        QVERIFY(QFile::link(home + "/.ssh/id_rsa", source + "/key"));
        QVERIFY(QFile::link(home + "/.ssh", source + "/config/keys"));
        // A relative target counts from the folder of the link, so this one means mods/a.jar.
        QVERIFY(QFile::link("a.jar", source + "/mods/alias.jar"));
        QVERIFY(QFile::link("config/real", source + "/cfg"));
        QVERIFY(QFile::link(source + "/gone", source + "/broken"));
        const auto pack = FTBImportAPP::readInstanceFolder(source);
        QVERIFY(!pack.path.isEmpty());

        const QString staging = root.filePath("staging");
        QDir().mkpath(staging);
        FTBImportAPP::PackInstallTask task(pack);
        task.setGlobalSettings(services.settings());
        task.setStagingPath(staging);
        task.setName(InstanceName("Imported", ""));
        QString reason;
        QVERIFY2(TestUtil::runTask(task, &reason), qPrintable(reason));

        const QString game = staging + "/minecraft";
        // exists() follows a link and is false for one that leads nowhere, so isSymLink() is asked
        // too; otherwise a copied but broken link would go unnoticed.
        for (const QString relative : {"key", "config/keys", "broken"})
            QVERIFY2(!QFileInfo(game + "/" + relative).exists() && !QFileInfo(game + "/" + relative).isSymLink(), qPrintable(relative));
        // A link to a file inside the instance arrives as a file of its own with the same content.
        QCOMPARE(FS::read(game + "/mods/alias.jar"), QByteArray("jar"));
        QVERIFY(!QFileInfo(game + "/mods/alias.jar").isSymLink());
        QVERIFY(QFileInfo(game + "/cfg").isSymLink());
        // The folder link stays a link, and it has to lead to the copied folder. One that still
        // led to the source would tie the new instance to the app's folder.
        QCOMPARE(QFileInfo(game + "/cfg").canonicalFilePath(), QFileInfo(game + "/config/real").canonicalFilePath());
        QCOMPARE(FS::read(game + "/cfg/c.cfg"), QByteArray("cfg"));
        // The warnings come in the order of their paths. The targets are compared in canonical
        // form, because the temporary folder may itself be reached through a link.
        QCOMPARE(task.warnings(), (QStringList{"broken was not copied: it is a link that leads nowhere.",
                                               "config/keys was not copied: it is a link to " +
                                                   QFileInfo(home + "/.ssh").canonicalFilePath() + ", outside of the instance.",
                                               "key was not copied: it is a link to " +
                                                   QFileInfo(home + "/.ssh/id_rsa").canonicalFilePath() + ", outside of the instance."}));
    }

    // One file that cannot be copied fails the whole import: here a regular file stands where
    // the copy needs a folder.
    void failedCopyFails()
    {
        QTemporaryDir root;
        TestServices services;
        const QString source = root.filePath("source");
        writeInstance(source, instanceJson());
        writeFile(source + "/config/secret.dat", "x");
        // Writing the source's config/secret.dat needs a folder named config, and this regular
        // file takes the name.
        writeFile(root.filePath("staging/minecraft/config"), "in the way");
        const auto pack = FTBImportAPP::readInstanceFolder(source);
        FTBImportAPP::PackInstallTask task(pack);
        task.setGlobalSettings(services.settings());
        task.setStagingPath(root.filePath("staging"));
        QString reason;
        QVERIFY(!TestUtil::runTask(task, &reason));
        QCOMPARE(reason, QStringLiteral("Instance folder copy failed."));
        // The settings are written only after the copy has succeeded, so a failed import leaves no
        // instance.cfg that would make the folder look like an instance.
        QVERIFY(!QFile::exists(root.filePath("staging/instance.cfg")));
    }

    // A folder standing where the instance's own files go fails the import, which would
    // otherwise make an instance without them.
    void unwritableInstanceFails_data()
    {
        // Each row blocks another file and expects its own message, so the user learns which part
        // could not be saved.
        QTest::addColumn<QString>("inTheWay");
        QTest::addColumn<QString>("expected");
        QTest::newRow("component list") << "zvt-pack.json"
                                        << "Could not save the component list of the new instance.";
        QTest::newRow("settings file") << "instance.cfg"
                                       << "Could not save the settings of the new instance.";
    }

    void unwritableInstanceFails()
    {
        QFETCH(QString, inTheWay);
        QFETCH(QString, expected);
        QTemporaryDir root;
        TestServices services;
        const QString source = root.filePath("source");
        writeInstance(source, instanceJson());
        writeFile(source + "/mods/a.jar", "jar");
        // Writing a file below the name turns the name into a folder: staging/instance.cfg/x makes
        // instance.cfg a folder that is not empty, and a file can neither open nor replace it.
        writeFile(root.filePath("staging/" + inTheWay + "/x"), "in the way");
        const auto pack = FTBImportAPP::readInstanceFolder(source);
        FTBImportAPP::PackInstallTask task(pack);
        task.setGlobalSettings(services.settings());
        task.setStagingPath(root.filePath("staging"));
        task.setName(InstanceName("Imported", ""));
        QString reason;
        QVERIFY(!TestUtil::runTask(task, &reason));
        QCOMPARE(reason, expected);
    }
};

// Pixmaps and icons need a GUI application, so the variant without one would not do here.
QTEST_MAIN(FTBAppImportTest)
#include "tst_FTBAppImport.moc"
