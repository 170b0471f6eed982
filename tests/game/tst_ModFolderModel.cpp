/*
 * Runs a ModFolderModel over a real folder of generated mods and checks what its rows show, how it
 * counts dependencies, what it asks before enabling or disabling, and what its search finds. Each
 * test builds its own Fixture, writes files with the helpers and calls rescan(), which has to
 * succeed before rows are looked up by mod id. Questions end up at the fixture's prompt, which is
 * given its answers beforehand and records what was asked. Whether a mod is enabled is read from
 * the disk, by its file name, and not from the model.
 */
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "ContentTestServices.h"
#include "FileSystem.h"
#include "TestArchive.h"
#include "TestIconCache.h"
#include "TestInstanceKind.h"
#include "TestUserPrompt.h"
#include "content/ModFolderModel.h"

namespace {

// Creates the parent folders first, which the records under .index rely on. A failed open and a
// short write both return false. The default content makes the file non-empty.
bool writeFile(const QString& path, const QByteArray& data = "x")
{
    FS::ensureFilePathExists(path);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A Fabric mod jar with its id, version and required mod ids.
bool makeJar(const QString& path, const QString& id, const QStringList& requires_ = {})
{
    // These two appear in every jar made here but never add to a count, since no mod in the folder
    // provides them: a mod without further requirements has a requires count of 0.
    QJsonObject depends{{"fabricloader", ">=0.14"}, {"minecraft", "1.20.1"}};
    for (const QString& dependency : requires_)
        depends.insert(dependency, "*");
    // Id, name and version all differ in form, for example "alpha", "ALPHA" and "1.0.alpha", so a
    // cell that shows the wrong field is noticed.
    const QJsonObject json{
        {"schemaVersion", 1}, {"id", id}, {"version", QString("1.0." + id)}, {"name", id.toUpper()}, {"depends", depends}};
    return TestArchive::write(path, "zip", {TestArchive::file("fabric.mod.json", QJsonDocument(json).toJson())});
}

// Builds a metadata record as it lies in the .index folder; the filename key ties it to its jar.
// That key has to come before the first table header, because in TOML every key after a header
// belongs to that table.
QByteArray record(const QString& filename, const QString& projectId, const QString& requiredProject = {})
{
    QString text = QStringLiteral("filename = \"%1\"\n").arg(filename);
    // Without a required project the whole dependency table is left out, not written with an empty
    // id.
    if (!requiredProject.isEmpty())
        text += QStringLiteral("[[x-corvanelauncher-dependencies]]\naddonId = \"%1\"\ntype = \"required\"\n").arg(requiredProject);
    text += QStringLiteral("[download]\nmode = \"url\"\n[update.modrinth]\nmod-id = \"%1\"\nversion = \"v\"\n").arg(projectId);
    return text.toUtf8();
}

// The order of the members matters. They are destroyed from last to first, so the model goes
// before the instance it points to, the instance before the temporary directory, and the services
// after everything else.
struct Fixture {
    ContentTestServices services;
    TestUserPrompt prompt;
    TestIconCache icons;
    QTemporaryDir tmp;
    std::unique_ptr<TestGameInstance> instance;
    QString folder;
    std::unique_ptr<ModFolderModel> model;

    Fixture()
    {
        instance = std::make_unique<TestGameInstance>(makeInstanceGlobalSettings(), std::make_shared<MemorySettingsObject>(),
                                                      tmp.filePath("inst"));
        folder = tmp.filePath("inst/minecraft/mods");
        // The model gets a plain pointer and does not own the instance, so the instance has to
        // exist by now and outlive it. The tests write their files after this point and bring them
        // in with rescan().
        model = std::make_unique<ModFolderModel>(QDir(folder), instance.get(), true, true);
    }

    // Names may hold a subfolder, as in ".index/x.pw.toml".
    QString path(const QString& name) const { return folder + "/" + name; }

    // Brings the model in line with the disk and returns true once both the folder scan and the
    // parsing of the mods are over. Each of the two stages may take up to five seconds; running
    // out of time in either gives false.
    bool rescan()
    {
        // Connected before the scan starts, so that its signal has a listener from the beginning.
        QSignalSpy finished(model.get(), &ResourceFolderModel::updateFinished);
        model->update();
        if (!finished.wait(5000))
            return false;
        // The end of the scan is not the end of the work: rows exist by then, but their metadata
        // may still be on its way. qWait() keeps the event loop running so that results can be
        // delivered, which a plain sleep would not do.
        QDeadlineTimer deadline(5000);
        while (model->hasPendingParseTasks() && !deadline.hasExpired())
            QTest::qWait(5);
        // Delivers what the last tasks may have left in the event queue. The state is then asked
        // once more, because the loop above also ends when the deadline passes.
        QCoreApplication::processEvents();
        return !model->hasPendingParseTasks();
    }

    // Returns null when no mod has the id. The pointer belongs to the model, and a rescan can
    // replace the object, so tests look the mod up again instead of keeping the pointer.
    Mod* mod(const QString& id) const
    {
        for (Mod* mod : model->allMods())
            if (mod->mod_id() == id)
                return mod;
        return nullptr;
    }

    // Relies on allMods() being in row order. A file without metadata is found under its file
    // name, as with "notes.txt". An unknown id gives an invalid index, whose data is empty, so a
    // comparison on it fails instead of crashing.
    QModelIndex indexOf(const QString& id, int column = 0) const
    {
        const QList<Mod*> mods = model->allMods();
        for (int row = 0; row < mods.size(); ++row)
            if (mods[row]->mod_id() == id)
                return model->index(row, column);
        return {};
    }

    // Works for files named after their id, which the tests using it keep to. A disabled mod is
    // stored as a.jar.disabled, so the plain name is missing; the same goes for a mod that was
    // deleted.
    bool enabledOnDisk(const QString& id) const { return QFileInfo::exists(path(id + ".jar")); }
};

}  // namespace

class ModFolderModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Uses one entry of each kind, a jar, a loose file and a folder, since the version column
    // shows the kind when there is no version to show.
    void cellsAndHeaders()
    {
        Fixture f;
        QVERIFY(makeJar(f.path("alpha.jar"), "alpha"));
        QVERIFY(writeFile(f.path("notes.txt")));
        QVERIFY(QDir().mkpath(f.path("folder")));
        QVERIFY(f.rescan());
        QCOMPARE(f.model->columnCount(), 14);
        QCOMPARE(f.model->id(), QStringLiteral("mods"));

        const QModelIndex name = f.indexOf("alpha", ModFolderModel::NameColumn);
        QCOMPARE(name.data().toString(), QStringLiteral("ALPHA"));
        QCOMPARE(f.indexOf("alpha", ModFolderModel::VersionColumn).data().toString(), QStringLiteral("1.0.alpha"));
        QCOMPARE(f.indexOf("alpha", ModFolderModel::FileNameColumn).data().toString(), QStringLiteral("alpha.jar"));
        QCOMPARE(f.indexOf("alpha", ModFolderModel::ActiveColumn).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(f.indexOf("alpha", ModFolderModel::SizeColumn).data(Qt::ToolTipRole).toString(), QStringLiteral("alpha.jar"));
        // The image column reserves a fixed 32 by 32 space and has no display text, so the check
        // below expects an invalid value and not an empty string.
        QCOMPARE(f.indexOf("alpha", ModFolderModel::ImageColumn).data(Qt::SizeHintRole).toSize(), QSize(32, 32));
        QVERIFY(!f.indexOf("alpha", ModFolderModel::ImageColumn).data().isValid());
        QCOMPARE(f.indexOf("notes.txt", ModFolderModel::VersionColumn).data().toString(), QStringLiteral("File"));
        QCOMPARE(f.indexOf("folder", ModFolderModel::VersionColumn).data().toString(), QStringLiteral("Folder"));
        QCOMPARE(f.indexOf("alpha", ModFolderModel::RequiresColumn).data().toInt(), 0);

        QCOMPARE(f.model->headerData(ModFolderModel::McVersionsColumn, Qt::Horizontal).toString(), QStringLiteral("Minecraft Versions"));
        QCOMPARE(f.model->headerData(ModFolderModel::RequiredByColumn, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("For each mod, the number of other mods which depend on it."));
        QVERIFY(!f.model->headerData(ModFolderModel::ImageColumn, Qt::Horizontal, Qt::ToolTipRole).isValid());
        // Valid columns run from 0 to 13, so 14 is the first one past the end and has no header.
        QVERIFY(!f.model->headerData(14, Qt::Horizontal).isValid());
        // One flag per column, indexed by the column's own number. The size column starts hidden,
        // the version column visible.
        QCOMPARE(f.model->columnsShown().size(), 14);
        QVERIFY(!f.model->columnsShown()[ModFolderModel::SizeColumn]);
        QVERIFY(f.model->columnsShown()[ModFolderModel::VersionColumn]);
    }

    void parseResultReportsTheWholeRow()
    {
        Fixture f;
        // This first scan sees an empty folder. The jar is added afterwards, so the signals
        // recorded below belong to the new row being filled in.
        QVERIFY(f.rescan());
        QVERIFY(makeJar(f.path("alpha.jar"), "alpha"));
        QSignalSpy changed(f.model.get(), &QAbstractItemModel::dataChanged);
        QVERIFY(f.rescan());
        // Other, narrower changes may be reported as well, so it is enough that one signal spans
        // columns 0 to 13. Arguments 0 and 1 of dataChanged are the top left and bottom right
        // index; a range that is too small would leave some cells of a view outdated.
        bool whole = false;
        for (const auto& change : changed)
            whole = whole || (change.at(0).toModelIndex().column() == 0 && change.at(1).toModelIndex().column() == 13);
        QVERIFY(whole);
        QVERIFY(f.mod("alpha")->isResolved());
    }

    // A file nothing can be read from stays listed under its file name, read (with empty
    // details) rather than marked as failed; the jar beside it gets its declared details.
    void unreadableJarStaysListedWithoutDetails()
    {
        Fixture f;
        QVERIFY(makeJar(f.path("alpha.jar"), "alpha"));
        QVERIFY(writeFile(f.path("broken.jar"), "not an archive"));
        QVERIFY(f.rescan());
        QCOMPARE(f.model->rowCount(), 2);
        // The order of the two rows is left open, so each one is told apart by its file name.
        for (int row = 0; row < f.model->rowCount(); ++row) {
            const auto& mod = static_cast<const Mod&>(f.model->at(row));
            QVERIFY(mod.isResolved());
            QVERIFY(!f.model->parseFailed(row));
            if (mod.fileinfo().fileName() == "broken.jar") {
                // The declared id is empty, and the name falls back to the file name without its
                // suffix: broken.jar shows as "broken".
                QVERIFY(mod.details().mod_id.isEmpty());
                QCOMPARE(mod.name(), QString("broken"));
            } else {
                QCOMPARE(mod.details().mod_id, QString("alpha"));
                QCOMPARE(mod.name(), QString("ALPHA"));
            }
        }
    }

    // The mods form a chain, a needs b and b needs c, and the counts cover direct links only. So a
    // requires 1 mod and not 2, and c is required by 1. The id "unknown" adds nothing, because no
    // mod in the folder has it.
    void dependencyCounts()
    {
        Fixture f;
        QVERIFY(makeJar(f.path("a.jar"), "a", {"b", "unknown"}));
        QVERIFY(makeJar(f.path("b.jar"), "b", {"c"}));
        QVERIFY(makeJar(f.path("c.jar"), "c"));
        QVERIFY(f.rescan());
        QCOMPARE(f.mod("a")->requiresCount(), 1);
        QCOMPARE(f.mod("a")->requiredByCount(), 0);
        QCOMPARE(f.mod("b")->requiresCount(), 1);
        QCOMPARE(f.mod("b")->requiredByCount(), 1);
        QCOMPARE(f.mod("c")->requiredByCount(), 1);
        QCOMPARE(f.indexOf("c", ModFolderModel::RequiredByColumn).data().toInt(), 1);

        // Deleting a lowers the count of b at once, before the rescan removes its row.
        const QString marker = f.tmp.filePath("flatpak-info");
        writeFile(marker);
        // This setting belongs to the process and not to the model, so it is put back to an empty
        // path once the deletion is done; otherwise it would reach into later tests and name a
        // file that is gone with the fixture.
        FS::setFlatpakMarkerForTesting(marker);
        QSignalSpy changed(f.model.get(), &QAbstractItemModel::dataChanged);
        QVERIFY(f.model->deleteResources({f.indexOf("a")}));
        // Read straight after the deletion, with no event loop run in between, so the count has to
        // be updated within deleteResources() itself.
        QCOMPARE(f.mod("b")->requiredByCount(), 0);
        FS::setFlatpakMarkerForTesting(QString());
        // The rescan removes the row of a, and the count of b must stay at 0 and not be lowered a
        // second time.
        QVERIFY(f.rescan());
        QVERIFY(!f.mod("a"));
        QCOMPARE(f.mod("b")->requiredByCount(), 0);
    }

    // None of these jars names another one in its own metadata, so the counts can come only from
    // the records in .index, which link project ids and not mod ids.
    void platformDependencies()
    {
        Fixture f;
        QVERIFY(makeJar(f.path("x.jar"), "x"));
        QVERIFY(makeJar(f.path("y.jar"), "y"));
        // The record of x requires project PY, which is the project id in the record of y, so x
        // needs y although neither jar says so.
        writeFile(f.path(".index/x.pw.toml"), record("x.jar", "PX", "PY"));
        writeFile(f.path(".index/y.pw.toml"), record("y.jar", "PY"));
        // CurseForge records hold numbers; their dependency lists hold texts.
        QVERIFY(makeJar(f.path("cf1.jar"), "cf1"));
        QVERIFY(makeJar(f.path("cf2.jar"), "cf2"));
        // The dependency is the text "222" while the other record's project-id is the number 222,
        // and the two have to be matched. The type is in capitals here and in small letters in
        // record(); both mean a required mod.
        writeFile(f.path(".index/cf1.pw.toml"),
                  "filename = \"cf1.jar\"\n[[x-corvanelauncher-dependencies]]\naddonId = \"222\"\n"
                  "type = \"REQUIRED\"\n[download]\nmode = \"metadata:curseforge\"\n"
                  "[update.curseforge]\nfile-id = 1\nproject-id = 111\n");
        writeFile(f.path(".index/cf2.pw.toml"),
                  "filename = \"cf2.jar\"\n[download]\nmode = \"metadata:curseforge\"\n"
                  "[update.curseforge]\nfile-id = 2\nproject-id = 222\n");
        QVERIFY(f.rescan());
        QCOMPARE(f.mod("x")->requiresCount(), 1);
        QCOMPARE(f.mod("y")->requiredByCount(), 1);
        QCOMPARE(f.mod("cf1")->requiresCount(), 1);
        QCOMPARE(f.mod("cf2")->requiredByCount(), 1);
    }

    // Yes enables the required mod as well, No enables the selection alone, and Cancel changes
    // nothing and makes the call return false. The answer travels as an int and is cast back in
    // the test.
    void enablingOffersRequiredMods_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("aEnabled");
        QTest::addColumn<bool>("cEnabled");
        QTest::newRow("yes") << int(UserPrompt::Answer::Yes) << true << true << true;
        QTest::newRow("no") << int(UserPrompt::Answer::No) << true << true << false;
        QTest::newRow("cancel") << int(UserPrompt::Answer::Cancel) << false << false << false;
    }

    void enablingOffersRequiredMods()
    {
        QFETCH(int, answer);
        QFETCH(bool, result);
        QFETCH(bool, aEnabled);
        QFETCH(bool, cEnabled);
        Fixture f;
        // The mod a needs b, which is already on, and b needs c, which is off. The text speaks of
        // 1 mod: c is found by following the chain through b, while b is not counted because
        // nothing has to change for it.
        QVERIFY(makeJar(f.path("a.jar.disabled"), "a", {"b"}));
        QVERIFY(makeJar(f.path("b.jar"), "b", {"c"}));
        QVERIFY(makeJar(f.path("c.jar.disabled"), "c"));
        QVERIFY(f.rescan());

        f.prompt.answers = {static_cast<UserPrompt::Answer>(answer)};
        // Two cells of the same row are passed, as a view that selects whole rows would do. They
        // stand for one mod, which must be handled once: a toggle or rename done twice would undo
        // itself or fail.
        QCOMPARE(f.model->setResourceEnabled({f.indexOf("a"), f.indexOf("a", 2)}, EnableAction::ENABLE), result);
        QCOMPARE(f.prompt.asked.size(), 1);
        const auto& question = f.prompt.asked[0];
        QCOMPARE(question.title, QStringLiteral("Confirm enable"));
        QVERIFY2(question.text.startsWith("The enabled mod(s) require 1 mod(s).\n"), qPrintable(question.text));
        QCOMPARE(question.yesText, QStringLiteral("Enable Required"));
        QCOMPARE(question.noText, QStringLiteral("Only Enable Selected"));
        QVERIFY(question.offerCancel);
        QCOMPARE(f.enabledOnDisk("a"), aEnabled);
        QCOMPARE(f.enabledOnDisk("c"), cEnabled);
        // Already enabled before the call, so no answer may touch it, not even Cancel.
        QVERIFY(f.enabledOnDisk("b"));
    }

    // Two pairs in opposite states: a needs b and both are on, x needs y and both are off.
    // Toggling b and x turns b off, which takes a with it, and x on, which brings in y. Both
    // directions are covered by a single question.
    void disablingAndToggling()
    {
        Fixture f;
        QVERIFY(makeJar(f.path("a.jar"), "a", {"b"}));
        QVERIFY(makeJar(f.path("b.jar"), "b"));
        QVERIFY(makeJar(f.path("x.jar.disabled"), "x", {"y"}));
        QVERIFY(makeJar(f.path("y.jar.disabled"), "y"));
        QVERIFY(f.rescan());

        f.prompt.answers = {UserPrompt::Answer::Yes};
        QVERIFY(f.model->setResourceEnabled({f.indexOf("b"), f.indexOf("x")}, EnableAction::TOGGLE));
        QCOMPARE(f.prompt.asked.size(), 1);
        QCOMPARE(f.prompt.asked[0].title, QStringLiteral("Confirm toggle"));
        QVERIFY(f.prompt.asked[0].text.contains("1 mod(s) will be enabled\n1 mod(s) will be disabled\n"));
        QVERIFY(!f.enabledOnDisk("a"));
        QVERIFY(!f.enabledOnDisk("b"));
        QVERIFY(f.enabledOnDisk("x"));
        QVERIFY(f.enabledOnDisk("y"));

        // The files were renamed by the toggle, so the model is brought up to date before the next
        // action. Clearing the list makes index 0 the question asked from here on.
        QVERIFY(f.rescan());
        f.prompt.asked.clear();
        // Disabling y would leave x without a mod it needs. Answering No turns off just the
        // selected mod, and x stays enabled although its requirement is not met.
        f.prompt.answers = {UserPrompt::Answer::No};
        QVERIFY(f.model->setResourceEnabled({f.indexOf("y")}, EnableAction::DISABLE));
        QCOMPARE(f.prompt.asked[0].title, QStringLiteral("Confirm disable"));
        QVERIFY(f.prompt.asked[0].text.startsWith("The disabled mod(s) are required by 1 mod(s).\n"));
        QVERIFY(!f.enabledOnDisk("y"));
        QVERIFY(f.enabledOnDisk("x"));

        // An empty selection returns false, even though nothing went wrong.
        QVERIFY(!f.model->setResourceEnabled({}, EnableAction::ENABLE));
    }

    // The mod that a needs is itself selected, so nothing is left to offer. No answer is prepared,
    // as the prompt must not be reached.
    void selectionHoldingBothAsksNothing()
    {
        Fixture f;
        QVERIFY(makeJar(f.path("a.jar.disabled"), "a", {"b"}));
        QVERIFY(makeJar(f.path("b.jar.disabled"), "b"));
        QVERIFY(f.rescan());
        QVERIFY(f.model->setResourceEnabled({f.indexOf("a"), f.indexOf("b")}, EnableAction::ENABLE));
        QVERIFY(f.prompt.asked.isEmpty());
        QVERIFY(f.enabledOnDisk("a"));
        QVERIFY(f.enabledOnDisk("b"));
    }

    // Each mod needs the other, so following the links has to stop at a mod already visited. The
    // question names 1 mod, not 2, because the selected mod does not count as its own requirement.
    void cyclesEnd()
    {
        Fixture f;
        QVERIFY(makeJar(f.path("a.jar.disabled"), "a", {"b"}));
        QVERIFY(makeJar(f.path("b.jar.disabled"), "b", {"a"}));
        QVERIFY(f.rescan());
        f.prompt.answers = {UserPrompt::Answer::Yes};
        QVERIFY(f.model->setResourceEnabled({f.indexOf("a")}, EnableAction::ENABLE));
        QVERIFY(f.prompt.asked[0].text.startsWith("The enabled mod(s) require 1 mod(s).\n"));
        QVERIFY(f.enabledOnDisk("a"));
        QVERIFY(f.enabledOnDisk("b"));
    }

    void runningGameAsksOncePerSide()
    {
        Fixture f;
        QVERIFY(makeJar(f.path("a.jar"), "a"));
        QVERIFY(f.rescan());
        // The mod has no links to others, so the single question below is due to the running game
        // alone.
        f.instance->setRunning(true);
        f.prompt.answers = {UserPrompt::Answer::Yes};
        QVERIFY(f.model->setResourceEnabled({f.indexOf("a")}, EnableAction::DISABLE));
        // Only the side with mods asked; the empty enabling side asked nothing.
        QCOMPARE(f.prompt.asked.size(), 1);
        QVERIFY(!f.enabledOnDisk("a"));
        f.instance->setRunning(false);
    }

    // The question is a modal box: a rescan that merges while it waits replaces the changed mods
    // and moves rows. The answer applies to the mods as they are after it.
    void rescanWhileAsking()
    {
        Fixture f;
        QVERIFY(makeJar(f.path("0.jar"), "first"));
        QVERIFY(makeJar(f.path("a.jar.disabled"), "a", {"b"}));
        QVERIFY(makeJar(f.path("b.jar.disabled"), "b"));
        QVERIFY(f.rescan());

        bool rescanned = false;
        // Runs inside the setResourceEnabled() call below, while the question is open. A QVERIFY
        // that fails in here leaves only the lambda and not the test, so the flag checked
        // afterwards shows whether the hook got to its end.
        f.prompt.whileAsking = [&] {
            QVERIFY(QFile::remove(f.path("0.jar")));
            QFile b(f.path("b.jar.disabled"));
            QVERIFY(b.open(QIODevice::ReadWrite));
            // Setting the modification time back by three days makes the file count as changed, so
            // the rescan replaces the object for b while the call is still at work with it. The
            // time can be set only on an open file, hence the open and close around it.
            QVERIFY(b.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
            b.close();
            rescanned = f.rescan();
        };
        f.prompt.answers = {UserPrompt::Answer::Yes};
        // The index is taken before the question, and the row of 0.jar disappears during it. Going
        // by row number afterwards could hit the wrong mod.
        QVERIFY(f.model->setResourceEnabled({f.indexOf("a")}, EnableAction::ENABLE));
        QVERIFY(rescanned);
        QCOMPARE(f.prompt.asked.size(), 1);
        QVERIFY(f.enabledOnDisk("a"));
        QVERIFY(f.enabledOnDisk("b"));
        QVERIFY(!QFileInfo::exists(f.path("0.jar")));
    }

    // Covers the part of the model that works with ProfileMod values and plain row numbers instead
    // of indexes.
    void profileView()
    {
        Fixture f;
        QVERIFY(makeJar(f.path("a.jar"), "a"));
        QVERIFY(makeJar(f.path("b.jar.disabled"), "b"));
        QVERIFY(f.rescan());
        const QList<ProfileMod> mods = f.model->profileMods();
        QCOMPARE(mods.size(), 2);
        for (const ProfileMod& mod : mods) {
            QCOMPARE(mod.enabled, mod.fileName == "a.jar");
            // The files are named after one-letter ids, so the first character of the file name is
            // the expected id, with or without the .disabled suffix.
            QCOMPARE(mod.modId, mod.fileName.left(1));
        }
        const int rowB = f.indexOf("b").row();
        QVERIFY(f.model->toggleModsEnabled({rowB}));
        QVERIFY(f.enabledOnDisk("b"));
        QVERIFY(!f.model->hasRunningParseTasks());

        int updates = 0;
        // The callback must run once for the one rescan; the spy is there for waiting on the
        // signal.
        f.model->connectUpdateFinished([&updates] { ++updates; });
        QSignalSpy finished(f.model.get(), &ResourceFolderModel::updateFinished);
        f.model->rescan();
        QVERIFY(finished.wait(5000));
        QCOMPARE(updates, 1);
    }

    // The search looks at the description, each author, the name and the file name, each on its
    // own, without regard to case unless asked.
    void searchThroughTheProxy_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("description") << "shiny" << false << QStringList{"alpha"};
        QTest::newRow("author, other case") << "BOB" << false << QStringList{"alpha"};
        // Here "extra" occurs only in the file name beta-extra.jar.
        QTest::newRow("file name only") << "extra" << false << QStringList{"beta"};
        QTest::newRow("name only") << "tools" << false << QStringList{"alpha"};
        QTest::newRow("author beyond ASCII, plain word") << "ann" << false << QStringList{"beta"};
        QTest::newRow("two words of one name") << "alpha tools" << false << QStringList{"alpha"};
        // The pattern starts with a small letter a with diaeresis and the author's name with the
        // capital one, so ignoring case has to work beyond ASCII.
        QTest::newRow("case beyond ASCII") << QString::fromUtf8("\xc3\xa4rger") << false << QStringList{"beta"};
        // The third mod matches through its description, "Needs alpha". The expected ids are in
        // the order of the names, because the proxy is sorted by name.
        QTest::newRow("name and description") << "alpha" << false << QStringList{"alpha", "gamma"};
        QTest::newRow("never across two texts") << "tools shiny" << false << QStringList{};
        // This row and the next two try to match from the end of "Shiny things" into the author
        // "Bob" across a space, any character that is no letter, and a line break. They would hit
        // if the texts were joined by one of these before the search.
        QTest::newRow("white space between two texts") << "things\\sbob" << false << QStringList{};
        QTest::newRow("any but a letter between two texts") << "things[^a-z]bob" << false << QStringList{};
        QTest::newRow("a line break between two texts") << "things\nbob" << false << QStringList{};
        QTest::newRow("nothing") << "zzz" << false << QStringList{};
        QTest::newRow("empty") << "" << false << QStringList{"alpha", "beta", "gamma"};
        // The anchors refer to a single text, so ^ and $ fit around one author and do not need to
        // span everything known about the mod.
        QTest::newRow("one whole author") << "^bob$" << false << QStringList{"alpha"};
        QTest::newRow("start of a text") << "^gam" << false << QStringList{"gamma"};
        QTest::newRow("end of a text") << "things$" << false << QStringList{"alpha"};
        QTest::newRow("any character") << "a.ph" << false << QStringList{"alpha", "gamma"};
        // An invalid expression hides every row, unlike an empty one, which shows them all.
        QTest::newRow("broken expression") << "(alpha" << false << QStringList{};
        // With case respected, gamma drops out, since its description has "alpha" in small
        // letters.
        QTest::newRow("same case") << "Alpha" << true << QStringList{"alpha"};
        QTest::newRow("other case") << "bob" << true << QStringList{};
        QTest::newRow("other case beyond ASCII") << QString::fromUtf8("\xc3\xa4rger") << true << QStringList{};
    }

    void searchThroughTheProxy()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, caseSensitive);
        QFETCH(QStringList, shown);
        Fixture f;
        // Used in place of makeJar(), which sets neither a description nor authors and derives the
        // name from the id.
        const auto write = [&f](const QString& file, const QJsonObject& json) {
            return TestArchive::write(f.path(file), "zip", {TestArchive::file("fabric.mod.json", QJsonDocument(json).toJson())});
        };
        QVERIFY(write("alpha.jar", {{"schemaVersion", 1},
                                    {"id", "alpha"},
                                    {"version", "1"},
                                    {"name", "Alpha Tools"},
                                    {"description", "Shiny things"},
                                    {"authors", QJsonArray{"Bob"}}}));
        QVERIFY(write("beta-extra.jar", {{"schemaVersion", 1},
                                         {"id", "beta"},
                                         {"version", "1"},
                                         {"name", "Beta"},
                                         {"authors", QJsonArray{QString::fromUtf8("\xc3\x84rger Ann")}}}));
        QVERIFY(write("gamma.jar",
                      {{"schemaVersion", 1}, {"id", "gamma"}, {"version", "1"}, {"name", "Gamma"}, {"description", "Needs alpha"}}));
        QVERIFY(f.rescan());

        // Declared after the fixture and thus destroyed before the model it reads from.
        ResourceFolderModel::ProxyModel proxy;
        proxy.setSourceModel(f.model.get());
        // Gives the rows a fixed order, so the found ids can be compared as a list.
        proxy.sort(ModFolderModel::NameColumn);
        proxy.setFilterRegularExpression(
            QRegularExpression(pattern, caseSensitive ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption));
        QStringList ids;
        // Filtering and sorting shift the row numbers, so each proxy row is mapped back to its
        // source row before the mod is fetched.
        for (int row = 0; row < proxy.rowCount(); ++row)
            ids.append(static_cast<Mod&>(f.model->at(proxy.mapToSource(proxy.index(row, 0)).row())).mod_id());
        QCOMPARE(ids, shown);
    }
};

// Sets up the application whose event loop the waits above depend on. The moc include has to
// follow the class, since its Q_OBJECT class is defined in this source file.
QTEST_MAIN(ModFolderModelTest)
#include "tst_ModFolderModel.moc"
