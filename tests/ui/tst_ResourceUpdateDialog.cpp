/*
 * Runs ResourceUpdateDialog from start to finish against a local HTTP server that plays Modrinth
 * and CurseForge. A test puts jars into a temporary mods folder, with or without a metadata
 * record, rescans it, queues answers for the dialogs that will pop up, and then calls
 * checkCandidates. It then checks which questions and reports appeared, which rows are offered
 * and, in some tests, which requests reached the server or what changed on disk. The order
 * matters: files and records come before the rescan, and answers are queued before
 * checkCandidates, because the questions open inside that call. The server and the fake platforms
 * are rebuilt for each test, so routes and hit counts do not carry over.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTreeWidget>

#include "../platforms/ModUpdatesFixture.h"
#include "ConcurrentTask.h"
#include "DialogAnswers.h"
#include "Markdown.h"
#include "ShownText.h"
#include "SizeChecks.h"
#include "UiShots.h"
#include "dialogs/ChooseProviderDialog.h"
#include "dialogs/ProgressDialog.h"
#include "dialogs/ResourceUpdateDialog.h"

using ModPlatform::ModLoaderType;
using ModPlatform::ResourceProvider;

namespace {

// Searches the fixture for the version with this id and returns its JSON unchanged. An id that is
// not there gives an empty object instead of a failure, so a mistyped id shows up later, in the
// test that uses it.
QJsonObject lithiumVersion(const QString& id)
{
    for (const QJsonValue& value : fixtureArray(QStringLiteral("modrinth-lithium-versions.json")))
        if (value.toObject().value(QStringLiteral("id")).toString() == id)
            return value.toObject();
    return {};
}

QJsonObject jeiProject()
{
    return fixtureObject(QStringLiteral("curseforge-mod-238222.json")).value(QStringLiteral("data")).toObject();
}

// Like lithiumVersion, but the ids are numbers and the list sits inside the project's own JSON
// under latestFiles. An unknown id gives an empty object.
QJsonObject jeiFile(int id)
{
    for (const QJsonValue& value : jeiProject().value(QStringLiteral("latestFiles")).toArray())
        if (value.toObject().value(QStringLiteral("id")).toInt() == id)
            return value.toObject();
    return {};
}

// Builds an earlier JEI release by copying file 5626487 and replacing its id, names and date.
// Whatever is not replaced stays as in the fixture, so the two files differ in nothing else. The
// id 4600001 is repeated in the records that say this file is installed; change it in all places
// together.
QJsonObject olderJeiFile()
{
    QJsonObject file = jeiFile(5626487);
    file.insert(QStringLiteral("id"), 4600001);
    file.insert(QStringLiteral("displayName"), QStringLiteral("jei-1.20.1-fabric-15.0.0.1.jar"));
    file.insert(QStringLiteral("fileName"), QStringLiteral("jei-1.20.1-fabric-15.0.0.1.jar"));
    file.insert(QStringLiteral("fileDate"), QStringLiteral("2023-07-01T10:00:00.000Z"));
    return file;
}

// Writes the metadata entry that marks a jar in the folder as installed from a platform. The slug
// doubles as the display name, and the loader is fixed to Fabric, which matches the loader the
// tests pass to the dialog. The hash must be that of the bytes written to fileName, in the format
// named by hashFormat. Call it before rescan, as the tests do, so that the scan can pick the entry
// up.
void record(const ModsFolder& mods,
            const QString& fileName,
            const QString& slug,
            ResourceProvider provider,
            const QVariant& projectId,
            const QVariant& fileId,
            const QString& hashFormat,
            const QString& hash,
            const QString& versionNumber)
{
    Packwiz::V1::Mod mod;
    mod.slug = slug;
    mod.name = slug;
    mod.filename = fileName;
    mod.provider = provider;
    mod.projectId = projectId;
    mod.fileId = fileId;
    mod.hashFormat = hashFormat;
    mod.hash = hash;
    mod.versionNumber = versionNumber;
    mod.loaders = ModLoaderType::Fabric;
    // The download mode follows the provider: a CurseForge entry gets "metadata:curseforge", a
    // Modrinth entry gets "url".
    mod.mode = provider == ResourceProvider::Flame ? QStringLiteral("metadata:curseforge") : QStringLiteral("url");
    Packwiz::V1::updateModIndex(mods.indexDir(), mod);
}

// Answers the provider question with one of its buttons, after ticking or clearing "try others".
DialogAnswers::Answer chooseProvider(const char* button, const QString& platform = {}, bool tryOthers = true)
{
    // Captures by copy, because the lambda runs when the dialog opens, long after this function
    // has returned. The button name is copied as a bare pointer, so pass a string literal. If some
    // other dialog turns up instead of the provider question, it is rejected, and the test then
    // fails on its own checks.
    return [=](QDialog* dialog) -> int {
        auto* chooser = qobject_cast<ChooseProviderDialog*>(dialog);
        if (!chooser)
            return QDialog::Rejected;
        // Matches the radio button by its visible text. With the default empty platform no
        // labelled button matches, so the dialog keeps the choice it opened with.
        for (auto* radio : chooser->findChildren<QRadioButton*>())
            if (radio->text() == platform)
                radio->click();
        // The checkbox has to be set before the button is clicked, since the click is what settles
        // the answer. The result is read after it for the same reason. The button argument is the
        // object name of a push button, such as "confirmAllButton", not its label.
        chooser->findChild<QCheckBox*>(QStringLiteral("tryOthersCheckbox"))->setChecked(tryOthers);
        chooser->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        return chooser->result();
    };
}

// Answers a report dialog with a fixed result without pressing any of its buttons. If the dialog
// has a checkbox, the first one found is set to option, so the default false also clears a box
// that was ticked. A dialog without one is simply answered.
DialogAnswers::Answer answerReport(int result, bool option = false)
{
    return [=](QDialog* dialog) -> int {
        if (auto* box = dialog->findChild<QCheckBox*>())
            box->setChecked(option);
        return result;
    };
}

// The titles of the progress windows shown while it lives, in order.
class ShownProgress : public QObject {
public:
    // A filter on the application object sees the events of all the widgets, so the progress
    // windows need not be known beforehand. Create this object before the work starts; windows
    // shown earlier are missed.
    ShownProgress() { qApp->installEventFilter(this); }
    ~ShownProgress() override { qApp->removeEventFilter(this); }
    QStringList titles;

protected:
    // Notes the title a progress window has at the moment it is shown; a window shown twice is
    // listed twice. It returns false so that the event still reaches the window, which would
    // otherwise not be handled as shown.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<ProgressDialog*>(watched))
            titles.append(static_cast<QWidget*>(watched)->windowTitle());
        return false;
    }
};

}  // namespace

class ResourceUpdateDialogTest : public QObject {
    Q_OBJECT

    ModUpdatesServices m_services;
    // Declared before m_platforms, which is built on a reference to this server. Members are
    // destroyed in reverse order, so the server outlives its user here too.
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<FakeModPlatforms> m_platforms;

    // Registers Lithium 0.10.4 and 0.11.1 with the fake Modrinth and installs one of them as
    // lithium.jar with a matching record. By default that is the old one, version id 7scJ9RTg, so
    // an update to m6sVgAi6 is waiting. With newest set, the file, hash, id and version number all
    // switch to 0.11.1 and there is nothing to update.
    Resource* installOldLithium(ModsFolder& mods, bool newest = false)
    {
        const QByteArray oldJar = modJar(QStringLiteral("lithium"), QStringLiteral("0.10.4"));
        const QByteArray newJar = modJar(QStringLiteral("lithium"), QStringLiteral("0.11.1"));
        m_platforms->addModrinthVersion(lithiumVersion(QStringLiteral("7scJ9RTg")), oldJar);
        m_platforms->addModrinthVersion(lithiumVersion(QStringLiteral("m6sVgAi6")), newJar);
        // The same bytes are written to disk and hashed for the record, so the record really
        // describes the installed file.
        const QByteArray installed = newest ? newJar : oldJar;
        mods.write(QStringLiteral("lithium.jar"), installed);
        record(mods, QStringLiteral("lithium.jar"), QStringLiteral("lithium"), ResourceProvider::Modrinth, QStringLiteral("gvQqBUqZ"),
               newest ? QStringLiteral("m6sVgAi6") : QStringLiteral("7scJ9RTg"), QStringLiteral("sha512"),
               FakeModPlatforms::sha512(installed), newest ? QStringLiteral("mc1.19.2-0.11.1") : QStringLiteral("mc1.19.2-0.10.4"));
        return nullptr;
    }

    // JEI 15.0.0.1 for Fabric 1.20.1; with a record unless asked not to.
    void installOldJei(ModsFolder& mods, bool withRecord = true)
    {
        // Both files are registered in either case, so an update from 4600001 to 5626487 exists on
        // CurseForge. Without the record the jar is the same, but the dialog first has to find out
        // where it came from. The record uses sha1, where the Lithium one uses sha512.
        const QByteArray oldJar = modJar(QStringLiteral("jei"), QStringLiteral("15.0.0.1"));
        m_platforms->addFlameProject(jeiProject());
        m_platforms->addFlameFile(olderJeiFile(), oldJar);
        m_platforms->addFlameFile(jeiFile(5626487), modJar(QStringLiteral("jei"), QStringLiteral("15.12.2.51")));
        mods.write(QStringLiteral("jei.jar"), oldJar);
        if (withRecord)
            record(mods, QStringLiteral("jei.jar"), QStringLiteral("jei"), ResourceProvider::Flame, 238222, 4600001, QStringLiteral("sha1"),
                   FakeModPlatforms::sha1(oldJar), QStringLiteral("15.0.0.1"));
    }

    // Files that no platform knows: one jar and one folder, both without metadata.
    static void installUnknown(ModsFolder& mods)
    {
        // Neither of these is registered with m_platforms, so a lookup of the jar finds nothing on
        // either platform.
        mods.write(QStringLiteral("unknown.jar"), modJar(QStringLiteral("unknown")));
        mods.write(QStringLiteral("folder-mod/fabric.mod.json"), "{\"schemaVersion\": 1, \"id\": \"folder-mod\", \"version\": \"1\"}");
    }

    static QTreeWidget* tree(ResourceUpdateDialog& dialog) { return dialog.findChild<QTreeWidget*>(QStringLiteral("modTreeWidget")); }

    // Lists top-level rows only, one per offered update. The version, provider and changelog lines
    // are children of those rows and are not counted.
    static QStringList rowNames(ResourceUpdateDialog& dialog)
    {
        QStringList names;
        for (int i = 0; i < tree(dialog)->topLevelItemCount(); ++i)
            names << tree(dialog)->topLevelItem(i)->text(0);
        return names;
    }

    // Counts by class name, so reports and message boxes among the seen dialogs add nothing. The
    // comparison is a bool that adds 0 or 1.
    static int providerQuestions(const DialogAnswers& answers)
    {
        int count = 0;
        for (const auto& seen : answers.seen())
            count += seen.className == QLatin1String("ChooseProviderDialog");
        return count;
    }

    // Runs the tasks together, at most 6 at a time, and returns true only if they finish within 20
    // seconds and succeed.
    static bool runAll(const QList<ResourceUpdateDialog::DownloadTaskPtr>& tasks)
    {
        ConcurrentTask all(QStringLiteral("Download Mods"), 6);
        for (const auto& task : tasks)
            all.addTask(task);
        // The spy is connected before start because the work may finish inside start itself. In
        // that case waiting for another signal would run into the timeout, so the count is looked
        // at first.
        QSignalSpy finished(&all, &Task::finished);
        all.start();
        return (finished.count() > 0 || finished.wait(20000)) && all.wasSuccessful();
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row. The new server has
    // no routes and no hits yet, which the tests that expect 0 requests depend on.
    void init()
    {
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_services.useServer(*m_server);
        m_services.flameKey = QStringLiteral("test-key");
        m_platforms = std::make_unique<FakeModPlatforms>(*m_server);
        m_platforms->addModrinthProject(fixtureArray(QStringLiteral("modrinth-projects.json")).at(3).toObject());
    }

    // The fake platforms go first, since they were built on a reference to the server.
    void cleanup()
    {
        m_platforms.reset();
        m_server.reset();
    }

    // The provider is stored as an int, a type Qt Test can carry in a column without registering
    // the enum. The test compares it as an int again.
    void updateRoad_data()
    {
        QTest::addColumn<int>("provider");
        QTest::addColumn<bool>("includeDeps");
        QTest::newRow("Modrinth") << int(ResourceProvider::Modrinth) << false;
        QTest::newRow("CurseForge") << int(ResourceProvider::Flame) << false;
        // The new Lithium needs nothing: the dependency search runs and adds no row.
        QTest::newRow("Modrinth, dependencies searched") << int(ResourceProvider::Modrinth) << true;
    }

    // Follows one update all the way: the question about the unknown jar, the offered row and its
    // details, the changelog, the tick box, then the real download and the updated record. Both
    // platforms share the same steps, with Lithium on 1.19.2 for Modrinth and JEI on 1.20.1 for
    // CurseForge.
    void updateRoad()
    {
        QFETCH(int, provider);
        QFETCH(bool, includeDeps);
        const bool modrinth = provider == int(ResourceProvider::Modrinth);
        ModsFolder mods(modrinth ? QStringLiteral("1.19.2") : QStringLiteral("1.20.1"));
        if (modrinth)
            installOldLithium(mods);
        else
            installOldJei(mods);
        installUnknown(mods);
        QVERIFY(mods.rescan());
        const QList<Resource::Ptr> candidates = mods.model->allSharedResources();
        // Three candidates: the known jar, unknown.jar and the folder mod. The last two must drop
        // out on the way, leaving one row.
        QCOMPARE(candidates.size(), 3);

        DialogAnswers answers;
        answers.queue(chooseProvider("skipOneButton"));
        ResourceUpdateDialog dialog(nullptr, mods.instance.get(), mods.model.get(), candidates, includeDeps, {ModLoaderType::Fabric});
        dialog.checkCandidates();
        // Only the jar without metadata is asked about; the folder is left out.
        QCOMPARE(providerQuestions(answers), 1);
        QCOMPARE(answers.seen().size(), 1);
        QVERIFY(!dialog.wasAborted());
        QVERIFY(!dialog.hasNoUpdates());
        const QString name = modrinth ? QStringLiteral("lithium") : QStringLiteral("jei");
        QCOMPARE(rowNames(dialog),
                 QStringList{mods.resource(modrinth ? QStringLiteral("lithium.jar") : QStringLiteral("jei.jar"))->name()});

        // Uses isVisibleTo because the dialog has not been shown yet. Plain isVisible would be
        // false for any child at this point and the check would prove nothing.
        QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("toggleDepsButton"))->isVisibleTo(&dialog));
        // The details, descending, and the changelog in its browser.
        QTreeWidgetItem* row = tree(dialog)->topLevelItem(0);
        QVERIFY(row->isExpanded());
        QCOMPARE(row->child(0)->text(0), QStringLiteral("Provider: %1").arg(modrinth ? "Modrinth" : "CurseForge"));
        QVERIFY(row->child(1)->text(0).startsWith(QStringLiteral("Old version: ")));
        QVERIFY(row->child(2)->text(0).startsWith(QStringLiteral("New version: ")));
        // The changelog is looked up as the last child, so detail lines between the new version
        // and the changelog do not matter here. The first three are checked by position.
        QTreeWidgetItem* changelogItem = row->child(row->childCount() - 1);
        QCOMPARE(changelogItem->text(0), QStringLiteral("Changelog of the latest version"));
        // The unrendered changelog text is kept in the item's user data. It serves below as the
        // source for the expected result.
        const QString raw = changelogItem->child(0)->data(0, Qt::UserRole).toString();
        // Made once its row is opened, not for every row of the review; opening it again keeps it.
        QVERIFY(!changelogItem->isExpanded());
        QVERIFY(!tree(dialog)->itemWidget(changelogItem->child(0), 0));
        changelogItem->setExpanded(true);
        auto* browser = qobject_cast<QTextBrowser*>(tree(dialog)->itemWidget(changelogItem->child(0), 0));
        QVERIFY(browser);
        changelogItem->setExpanded(false);
        changelogItem->setExpanded(true);
        // Getting the same pointer back, together with a single browser in the whole dialog, shows
        // that reopening did not build a second one.
        QCOMPARE(tree(dialog)->itemWidget(changelogItem->child(0), 0), browser);
        QCOMPARE(dialog.findChildren<QTextBrowser*>(QStringLiteral("changelogBrowser")).size(), 1);
        QVERIFY(!browser->openLinks());
        QTextDocument asHtml;
        asHtml.setHtml(raw);
        // Modrinth changelogs are Markdown and are converted first, while CurseForge ones are
        // already HTML. The expected text also goes through a QTextDocument, so both sides lose
        // their markup and get their line breaks in the same way.
        if (modrinth) {
            QTextDocument rendered;
            rendered.setHtml(markdownToHTML(raw));
            QCOMPARE(browser->toPlainText(), rendered.toPlainText());
        } else {
            QCOMPARE(browser->toPlainText(), asHtml.toPlainText());
        }
        UiShots::save(&dialog, QStringLiteral("ResourceUpdateDialog-") + name);
        // A review of a few rows opens at what they and its lines ask for.
        dialog.show();
        // Wait for the window to be on screen before measuring, as its layout and size are not
        // settled until then.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QString fault = SizeChecks::contentFault(&dialog);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        // Unchecked: nothing to do; checked: exactly that jar is replaced and its record updated.
        row->setCheckState(0, Qt::Unchecked);
        QVERIFY(dialog.getTasks().isEmpty());
        row->setCheckState(0, Qt::Checked);
        const auto tasks = dialog.getTasks();
        QCOMPARE(tasks.size(), 1);
        QVERIFY(runAll(tasks));
        // The old jar's path must be gone after the update, while unknown.jar, which had no row,
        // must be left alone.
        QVERIFY(!QFileInfo::exists(mods.path(modrinth ? QStringLiteral("lithium.jar") : QStringLiteral("jei.jar"))));
        QVERIFY(QFileInfo::exists(mods.path(QStringLiteral("unknown.jar"))));
        // The file id is compared as text because it is a string on Modrinth and a number on
        // CurseForge. For Lithium it moves from 7scJ9RTg to m6sVgAi6, for JEI from 4600001 to
        // 5626487.
        QCOMPARE(mods.record(name).fileId.toString(), modrinth ? QStringLiteral("m6sVgAi6") : QStringLiteral("5626487"));
    }

    // A progress window only for work that runs: generating metadata only for jars without it.
    void progressWindowsShown_data()
    {
        QTest::addColumn<bool>("withRecord");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("every jar has metadata") << true << QStringList{QStringLiteral("Checking for updates...")};
        QTest::newRow("a jar without metadata")
            << false << QStringList{QStringLiteral("Generating metadata..."), QStringLiteral("Checking for updates...")};
    }

    // The same JEI jar is checked with and without its record. Both runs must end with one offered
    // row, so the difference lies in the windows shown on the way there.
    void progressWindowsShown()
    {
        QFETCH(bool, withRecord);
        QFETCH(QStringList, titles);
        ModsFolder mods(QStringLiteral("1.20.1"));
        installOldJei(mods, withRecord);
        QVERIFY(mods.rescan());
        const QList<Resource::Ptr> candidates = mods.model->allSharedResources();
        DialogAnswers answers;
        // CurseForge is where JEI is registered, so the chosen platform can identify the jar and
        // "try others" can be cleared.
        answers.queue(chooseProvider("confirmAllButton", QStringLiteral("CurseForge"), false));
        ShownProgress shown;
        ResourceUpdateDialog dialog(nullptr, mods.instance.get(), mods.model.get(), candidates, false, {ModLoaderType::Fabric});
        dialog.checkCandidates();
        QVERIFY(!dialog.wasAborted());
        QCOMPARE(rowNames(dialog).size(), 1);
        QCOMPARE(shown.titles, titles);
    }

    // With the newest Lithium installed and recorded, the check must end quietly. No answer is
    // queued because no dialog is expected, and having no updates must not count as being aborted.
    void upToDateShowsNothing()
    {
        ModsFolder mods(QStringLiteral("1.19.2"));
        installOldLithium(mods, true);
        QVERIFY(mods.rescan());
        const QList<Resource::Ptr> candidates = mods.model->allSharedResources();
        DialogAnswers answers;
        ResourceUpdateDialog dialog(nullptr, mods.instance.get(), mods.model.get(), candidates, false, {ModLoaderType::Fabric});
        dialog.checkCandidates();
        QVERIFY(dialog.hasNoUpdates());
        QVERIFY(!dialog.wasAborted());
        QVERIFY(answers.seen().isEmpty());
        QVERIFY(dialog.getTasks().isEmpty());
    }

    // The question about a mod without metadata names it as its own metadata writes it.
    void providerQuestionShowsTheNameAsWritten()
    {
        ModsFolder mods(QStringLiteral("1.19.2"));
        // A mod name full of markup: bold text, an image and a link. If the question drew it as
        // rich text, the tags would vanish from view and take effect instead of being read as part
        // of the name.
        const QString name = QStringLiteral("<b>Bold</b><img src=\"%1\"><a href=\"https://example.org/\">link</a>")
                                 .arg(mods.tmp.filePath(QStringLiteral("picture.png")));
        // Built as JSON rather than pasted together, so the quotes inside the name are escaped and
        // the name survives the round trip unchanged.
        const QJsonObject json{{"schemaVersion", 1}, {"id", "marked"}, {"version", "1.0"}, {"name", name}};
        mods.write(QStringLiteral("marked.jar"),
                   TestArchive::bytes(QStringLiteral("zip"),
                                      {TestArchive::file(QStringLiteral("fabric.mod.json"), QJsonDocument(json).toJson())}));
        QVERIFY(mods.rescan());
        const QList<Resource::Ptr> candidates = mods.model->allSharedResources();
        QCOMPARE(candidates.size(), 1);
        QCOMPARE(candidates.first()->name(), name);

        DialogAnswers answers;
        QString shown;
        // Starts as true so that the final check fails if the answer below never runs. Capturing
        // by reference is fine here, as the answer runs during checkCandidates while these
        // variables are alive.
        bool rich = true;
        answers.queue([&](QDialog* dialog) {
            const auto* label = dialog->findChild<QLabel*>(QStringLiteral("explanationLabel"));
            shown = label->text();
            rich = ShownText::drawsRichText(label);
            return int(QDialog::Rejected);
        });
        ResourceUpdateDialog dialog(nullptr, mods.instance.get(), mods.model.get(), candidates, false, {ModLoaderType::Fabric});
        dialog.checkCandidates();
        QCOMPARE(providerQuestions(answers), 1);
        QVERIFY(shown.contains(QStringLiteral("The resource '%1' does not have a metadata yet.").arg(name)));
        QVERIFY(!rich);
    }

    // The unknown jar is looked up on Modrinth only, is not found, and the report about it is
    // rejected. That must stop the whole check, even though Lithium has a record and an update
    // waiting, before any update request is sent.
    void cancelledMetadataReportChecksNothing()
    {
        ModsFolder mods(QStringLiteral("1.19.2"));
        installOldLithium(mods);
        installUnknown(mods);
        QVERIFY(mods.rescan());
        const QList<Resource::Ptr> candidates = mods.model->allSharedResources();
        DialogAnswers answers;
        answers.queue(chooseProvider("confirmOneButton", QStringLiteral("Modrinth"), false));
        answers.queue(answerReport(QDialog::Rejected));
        ResourceUpdateDialog dialog(nullptr, mods.instance.get(), mods.model.get(), candidates, false, {ModLoaderType::Fabric});
        dialog.checkCandidates();
        QVERIFY(dialog.wasAborted());
        QCOMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen().at(1).title, QStringLiteral("Metadata generation failed"));
        QCOMPARE(m_server->hits(QStringLiteral("/v2/version_files/update")), 0);
        QCOMPARE(tree(dialog)->topLevelItemCount(), 0);
    }

    void confirmForAllTriesTheOtherPlatform()
    {
        ModsFolder mods(QStringLiteral("1.20.1"));
        installOldJei(mods, false);
        installUnknown(mods);
        QVERIFY(mods.rescan());
        const QList<Resource::Ptr> candidates = mods.model->allSharedResources();
        DialogAnswers answers;
        // One answer stands for both jars. The next queued answer is meant for the report, so a
        // second provider question would use it up and the checks would fail.
        answers.queue(chooseProvider("confirmAllButton", QStringLiteral("Modrinth"), true));
        QString report;
        answers.queue([&report](QDialog* dialog) {
            if (auto* browser = dialog->findChild<QTextBrowser*>())
                report = browser->toPlainText();
            return int(QDialog::Accepted);
        });
        ResourceUpdateDialog dialog(nullptr, mods.instance.get(), mods.model.get(), candidates, false, {ModLoaderType::Fabric});
        dialog.checkCandidates();
        QVERIFY(!dialog.wasAborted());
        // One question for both jars; JEI, missed on Modrinth, is found on CurseForge.
        QCOMPARE(providerQuestions(answers), 1);
        // The fingerprints request is how CurseForge identifies a file by its content. A hit shows
        // that the lookup moved on to the second platform.
        QVERIFY(m_server->hits(QStringLiteral("/v1/fingerprints")) >= 1);
        QCOMPARE(rowNames(dialog).size(), 1);
        QVERIFY2(report.contains(QStringLiteral("unknown.jar")) &&
                     report.contains(QStringLiteral("Couldn't find a valid version on the selected mod provider(s)")) &&
                     !report.contains(QStringLiteral("jei.jar")),
                 qPrintable(report));
    }

    // CurseForge answers nothing but 503: what Modrinth found is still offered, and the failed
    // lookup is told in the report of the resources it left out.
    void oneFailedPlatformKeepsTheOthersUpdates_data()
    {
        QTest::addColumn<bool>("jeiRecorded");
        QTest::addColumn<QString>("reportTitle");
        QTest::addColumn<QString>("leftOut");
        // The provider box answered with its default: Modrinth, trying the other one on a miss.
        QTest::newRow("metadata looked up on CurseForge")
            << false << QStringLiteral("Metadata generation failed") << QStringLiteral("unknown.jar");
        QTest::newRow("update checked on CurseForge") << true << QStringLiteral("Failed to check for updates") << QStringLiteral("jei");
    }

    // The failing platform is met at two different stages. Without JEI's record, unknown.jar is
    // missed on Modrinth and then looked up on CurseForge, so generating metadata fails. With it,
    // the jar is already tied to CurseForge and the update check itself fails. In both cases
    // Lithium must still be offered.
    void oneFailedPlatformKeepsTheOthersUpdates()
    {
        QFETCH(bool, jeiRecorded);
        QFETCH(QString, reportTitle);
        QFETCH(QString, leftOut);
        ModsFolder mods(QStringLiteral("1.19.2"));
        installOldLithium(mods);
        if (jeiRecorded)
            installOldJei(mods);
        else
            mods.write(QStringLiteral("unknown.jar"), modJar(QStringLiteral("unknown")));
        // The CurseForge paths begin with /v1/ and the Modrinth ones with /v2/, so this breaks the
        // first platform and leaves the second working.
        m_server->routePrefix(QStringLiteral("/v1/"),
                              [](const TestHttpServer::Request&) { return TestHttpServer::Response::withStatus(503); });
        QVERIFY(mods.rescan());
        const QList<Resource::Ptr> candidates = mods.model->allSharedResources();
        DialogAnswers answers;
        // Queue this only when the question will be asked. Otherwise the report would receive it,
        // and chooseProvider rejects any dialog that is not the provider question.
        if (!jeiRecorded)
            answers.queue(chooseProvider("confirmOneButton"));
        QString report;
        answers.queue([&report](QDialog* dialog) {
            if (auto* browser = dialog->findChild<QTextBrowser*>())
                report = browser->toPlainText();
            return int(QDialog::Accepted);
        });
        ResourceUpdateDialog dialog(nullptr, mods.instance.get(), mods.model.get(), candidates, false, {ModLoaderType::Fabric});
        dialog.checkCandidates();
        QVERIFY(!dialog.wasAborted());
        QCOMPARE(rowNames(dialog), QStringList{mods.resource(QStringLiteral("lithium.jar"))->name()});
        QStringList titles;
        for (const auto& seen : answers.seen())
            titles << seen.title;
        // The report must be the last dialog and appear once; a separate "Error" box for the
        // failed platform is not wanted.
        QCOMPARE(titles.last(), reportTitle);
        QCOMPARE(titles.count(reportTitle), 1);
        QVERIFY(!titles.contains(QStringLiteral("Error")));
        QVERIFY2(report.contains(leftOut) && report.contains(QStringLiteral("CurseForge")) &&
                     report.contains(QStringLiteral("Service Unavailable")),
                 qPrintable(report));
        QCOMPARE(dialog.getTasks().size(), 1);
    }

    // Accepting the report with its box ticked disables the mod that could not be checked, which
    // renames gone.jar to gone.jar.disabled. Lithium, checked in the same run, must keep its row.
    void disableUnavailableMods()
    {
        ModsFolder mods(QStringLiteral("1.19.2"));
        installOldLithium(mods);
        // A Modrinth record whose file the platform does not know.
        const QByteArray unknown = modJar(QStringLiteral("gone"), QStringLiteral("1.0"));
        mods.write(QStringLiteral("gone.jar"), unknown);
        // These ids are not registered with the fake Modrinth, and neither is the hash. The jar
        // therefore skips the provider question, having a record, and fails at the update check.
        record(mods, QStringLiteral("gone.jar"), QStringLiteral("gone"), ResourceProvider::Modrinth, QStringLiteral("AAAAAAAA"),
               QStringLiteral("BBBBBBBB"), QStringLiteral("sha512"), FakeModPlatforms::sha512(unknown), QStringLiteral("1.0"));
        QVERIFY(mods.rescan());
        const QList<Resource::Ptr> candidates = mods.model->allSharedResources();
        DialogAnswers answers;
        answers.queue(answerReport(QDialog::Accepted, true));
        ResourceUpdateDialog dialog(nullptr, mods.instance.get(), mods.model.get(), candidates, false, {ModLoaderType::Fabric});
        dialog.checkCandidates();
        QVERIFY(!dialog.wasAborted());
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Failed to check for updates"));
        QVERIFY(QFileInfo::exists(mods.path(QStringLiteral("gone.jar.disabled"))));
        QVERIFY(!QFileInfo::exists(mods.path(QStringLiteral("gone.jar"))));
        QCOMPARE(rowNames(dialog).size(), 1);
    }

    // The newest JEI is handed out by the site only: the report links its page, and a quote in the
    // platform's address cannot end the link's target and start another.
    void reportLinkKeepsItsTarget()
    {
        ModsFolder mods(QStringLiteral("1.20.1"));
        const QByteArray oldJar = modJar(QStringLiteral("jei"), QStringLiteral("15.0.0.1"));
        QJsonObject project = jeiProject();
        QJsonObject links = project.value(QStringLiteral("links")).toObject();
        links.insert(QStringLiteral("websiteUrl"), QStringLiteral("https://www.curseforge.com/x'href='smb://host/share"));
        // QJsonObject hands out copies, so the changed links have to be put back into the project
        // before it is registered.
        project.insert(QStringLiteral("links"), links);
        m_platforms->addFlameProject(project);
        m_platforms->addFlameFile(olderJeiFile(), oldJar);
        // The last argument makes this the file that cannot be fetched through the platform, which
        // is what the report has to explain.
        m_platforms->addFlameFile(jeiFile(5626487), modJar(QStringLiteral("jei"), QStringLiteral("15.12.2.51")), false);
        mods.write(QStringLiteral("jei.jar"), oldJar);
        record(mods, QStringLiteral("jei.jar"), QStringLiteral("jei"), ResourceProvider::Flame, 238222, 4600001, QStringLiteral("sha1"),
               FakeModPlatforms::sha1(oldJar), QStringLiteral("15.0.0.1"));
        QVERIFY(mods.rescan());
        const QList<Resource::Ptr> candidates = mods.model->allSharedResources();
        DialogAnswers answers;
        QStringList shownLinks;
        QString report;
        answers.queue([&](QDialog* dialog) {
            if (auto* browser = dialog->findChild<QTextBrowser*>()) {
                shownLinks = ShownText::links(browser);
                report = browser->toPlainText();
            }
            return int(QDialog::Accepted);
        });
        ResourceUpdateDialog dialog(nullptr, mods.instance.get(), mods.model.get(), candidates, false, {ModLoaderType::Fabric});
        dialog.checkCandidates();
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Failed to check for updates"));
        QVERIFY2(report.contains(QStringLiteral("not downloadable using CurseForge")), qPrintable(report));
        QCOMPARE(shownLinks.size(), 1);
        // Parsing the one link found shows where it would really lead. The scheme and host must
        // still be those of the platform, and the path must end with the newest file's id, so the
        // quotes stayed inside the address.
        const QUrl target(shownLinks.first());
        QCOMPARE(target.scheme(), QStringLiteral("https"));
        QCOMPARE(target.host(), QStringLiteral("www.curseforge.com"));
        QVERIFY2(target.path().endsWith(QStringLiteral("/download/5626487")), qPrintable(shownLinks.first()));
    }

    // Lithium is installed with an update waiting, so the 0 update requests come from the missing
    // game version and not from having nothing to check. The message box is answered with Ok and
    // the dialog counts as aborted, unlike a check that finds no updates.
    void noGameVersionIsAnError()
    {
        ModsFolder mods(QString(), {});
        installOldLithium(mods);
        QVERIFY(mods.rescan());
        const QList<Resource::Ptr> candidates = mods.model->allSharedResources();
        DialogAnswers answers;
        answers.queueButton(QMessageBox::Ok);
        ResourceUpdateDialog dialog(nullptr, mods.instance.get(), mods.model.get(), candidates, false, {});
        dialog.checkCandidates();
        QVERIFY(dialog.wasAborted());
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Error"));
        QCOMPARE(m_server->hits(QStringLiteral("/v2/version_files/update")), 0);
    }
};

QTEST_MAIN(ResourceUpdateDialogTest)
#include "tst_ResourceUpdateDialog.moc"
