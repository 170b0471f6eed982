/*
 * Runs the FTB import page inside a NewInstanceDialog, with HOME pointing at a temporary folder
 * that holds made-up app data. One test lets the page find the instances through the app's
 * settings file, then sorts, searches, selects and creates an instance from the result. The other
 * starts with an empty list and picks a folder through the browse button. HOME and the data have
 * to be in place before the dialog is built.
 */
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "DialogAnswers.h"
#include "FileSystem.h"
#include "NewInstanceFixture.h"
#include "ScopedEnvironmentVariable.h"
#include "UiShots.h"
#include "ftb_app_import/FTBAppInstance.h"
#include "pages/modplatform/ImportFTBPage.h"
#include "settings/INIFile.h"

namespace {

// A failed open is recorded by QVERIFY, which returns from this helper only; the calling test goes
// on.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QFile::WriteOnly));
    file.write(data);
}

// Several values reappear in the checks after import: forge-47.2.0 becomes the component
// net.minecraftforge 47.2.0, and a play time of 7200000 milliseconds becomes 7200 seconds.
void writeInstance(const QString& folder, const QString& name, const QString& game, int id)
{
    const QJsonObject json{{"uuid", "u"},        {"id", id},          {"versionId", 1},           {"name", name},
                           {"version", "1.0"},   {"mcVersion", game}, {"totalPlayTime", 7200000}, {"modLoader", "forge-47.2.0"},
                           {"jvmArgs", "-Xss2m"}};
    writeFile(folder + "/instance.json", QJsonDocument(json).toJson());
}

QStringList shownNames(QTreeView* view)
{
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        names.append(view->model()->index(row, 0).data().toString());
    return names;
}

}  // namespace

class ImportFTBPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void importsTheSelectedInstance()
    {
        QTemporaryDir home;
        ScopedEnvironmentVariable homeVariable("HOME", home.path());
        const QString location = home.filePath("ftb");
        writeFile(home.filePath(".ftba/storage/settings.json"), QJsonDocument(QJsonObject{{"instanceLocation", location}}).toJson());
        writeInstance(location + "/old", "Pack 10", "1.7.10", 3);
        // The slash in the name is deliberate: it must survive as a suggested name yet stay out of
        // the icon key.
        writeInstance(location + "/new", "Pack/2", "1.20.1", 96);
        // The explicit length of 1 is needed, as a zero byte would otherwise end the literal and
        // give an empty array. The PNG data thus starts at offset 1.
        writeFile(location + "/new/.ftbapp/logo", QByteArray("\x00", 1) + TestImage::png(8, 8, Qt::blue));
        writeFile(location + "/new/config/a.cfg", "a=1");

        NewInstanceFixture fixture;
        QVERIFY(fixture.listening);
        NewInstanceDialog dialog(QString(), {}, {}, nullptr, true);
        auto* container = dialog.findChild<PageContainer*>();
        QVERIFY(container->selectPage("import_ftb"));
        auto* page = dialog.findChild<FTBImportAPP::ImportFTBPage*>();
        QVERIFY(page);
        auto* view = page->findChild<QTreeView*>("modpackList");
        auto* sortBox = page->findChild<QComboBox*>("sortByBox");
        QCOMPARE(sortBox->currentText(), QStringLiteral("Sort by Game Version"));
        QCOMPARE(sortBox->itemText(0), QStringLiteral("Sort by Game Version"));
        // Newest game version first, compared by number: 20 is above 7, whereas descending text
        // order would put 1.7.10 ahead of 1.20.1.
        QCOMPARE(shownNames(view), QStringList({"Pack/2", "Pack 10"}));

        sortBox->setCurrentText("Sort by Name");
        // Plain ascending character order would put "Pack 10" first, because a space sorts before
        // a slash.
        QCOMPARE(shownNames(view), QStringList({"Pack/2", "Pack 10"}));
        // Matching ignores case and outer spaces, so this finds "Pack 10" but not "Pack/2", while
        // the getter below still returns the text exactly as entered.
        page->findChild<QLineEdit*>("searchEdit")->setText("  pack 1 ");
        QCOMPARE(shownNames(view), QStringList({"Pack 10"}));
        QCOMPARE(page->getSerachTerm(), QStringLiteral("  pack 1 "));
        // The filter must be cleared first, or "Pack/2" would be missing from the view and indexOf
        // would return -1.
        page->setSearchTerm("");

        const int row = shownNames(view).indexOf("Pack/2");
        view->setCurrentIndex(view->model()->index(row, 0));
        QCOMPARE(dialog.suggestedName(), QStringLiteral("Pack/2"));
        UiShots::save(&dialog, "ImportFTBPage");

        QString reason;
        const BaseInstance::Ptr instance = fixture.createFrom(dialog, &reason);
        QVERIFY2(instance, qPrintable(reason));
        QVERIFY(QFile::exists(instance->instanceRoot() + "/minecraft/config/a.cfg"));
        QVERIFY(QFile::exists(instance->instanceRoot() + "/minecraft/.ftbapp/logo"));
        QCOMPARE(NewInstanceFixture::components(instance), QStringList({"net.minecraft 1.20.1", "net.minecraftforge 47.2.0"}));
        // The other program's Java arguments are kept, switched off as everything an import brings to run.
        QVERIFY(!instance->settings()->get("OverrideJavaArgs").toBool());
        // Reads the file directly, so the check covers what was stored rather than what the
        // settings object answers while the override is off.
        INIFile cfg;
        QVERIFY(cfg.loadFile(instance->instanceRoot() + "/instance.cfg"));
        QCOMPARE(cfg.value("JvmArgs").toString(), QStringLiteral("-Xss2m"));
        QCOMPARE(instance->settings()->get("totalTimePlayed").toLongLong(), 7200);
        // The logo became an imported icon under one plain file name.
        QVERIFY(!instance->iconKey().contains('/'));
        // Needed besides the slash check, since "default" contains no slash either and would pass
        // it even if the logo were lost.
        QVERIFY(instance->iconKey() != QStringLiteral("default"));
        fixture.settle();
    }

    void browseChoosesAnotherFolder()
    {
        QTemporaryDir home;
        ScopedEnvironmentVariable homeVariable("HOME", home.path());
        // The instance sits one level below the folder chosen later, so the page has to scan the
        // subfolders of the choice. No app settings file is written here, hence the empty list at
        // first.
        writeInstance(home.filePath("chosen/one"), "Chosen", "1.20.1", 5);
        NewInstanceFixture fixture;
        NewInstanceDialog dialog(QString(), {}, {}, nullptr, true);
        auto* container = dialog.findChild<PageContainer*>();
        QVERIFY(container->selectPage("import_ftb"));
        auto* page = dialog.findChild<FTBImportAPP::ImportFTBPage*>();
        auto* view = page->findChild<QTreeView*>("modpackList");
        QCOMPARE(view->model()->rowCount(), 0);
        DialogAnswers answers;
        // The answer is queued before the click, which opens the folder dialog.
        answers.queueFiles({home.filePath("chosen")});
        page->findChild<QPushButton*>("browseButton")->click();
        // Browsing must both store the chosen path in the settings and refill the list by the time
        // the click returns.
        QCOMPARE(fixture.services->settings()->get("FTBAppInstancesPath").toString(), home.filePath("chosen"));
        QCOMPARE(shownNames(view), QStringList({"Chosen"}));
        UiShots::save(page, "ImportFTBPage-chosen-folder");
        fixture.settle();
    }
};

QTEST_MAIN(ImportFTBPageTest)
#include "tst_ImportFTBPage.moc"
