/*
 * Runs the folder models for resource, data, texture and shader packs against real files in a
 * temporary game instance. Each test creates a Fixture, builds a model on one of the instance's
 * folders and, where contents matter, writes packs there and calls rescan before looking at rows.
 * The models scan and parse asynchronously, so rows and parse results are only dependable after
 * rescan has returned true. Beside the cell contents, the tests cover the column tables, disabling
 * packs, and moving shader pack metadata out of an old index folder.
 */
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "ContentTestServices.h"
#include "FileSystem.h"
#include "LockedFile.h"
#include "TestArchive.h"
#include "TestIconCache.h"
#include "TestInstanceKind.h"
#include "TestUtil.h"
#include "content/DataPack.h"
#include "content/DataPackFolderModel.h"
#include "content/ResourcePackFolderModel.h"
#include "content/ShaderPackFolderModel.h"
#include "content/TexturePackFolderModel.h"

namespace {

// A short write counts as failure too, so a true result means that the whole content was written.
bool writeFile(const QString& path, const QByteArray& data = "x")
{
    FS::ensureFilePathExists(path);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A missing file reads as empty. Comparing the result with non-empty content therefore also proves
// that the file exists.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray png()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so it is filled before being encoded.
    image.fill(Qt::green);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Scans the folder and waits until the model is at rest. The updateFinished signal does not cover
// the parse tasks, which can still be running, so these are polled afterwards. Each phase has its
// own limit of five seconds, and running out of either gives false.
bool rescan(ResourceFolderModel& model)
{
    // The spy has to exist before update() is called, or an early signal could be missed.
    QSignalSpy finished(&model, &ResourceFolderModel::updateFinished);
    model.update();
    if (!finished.wait(5000))
        return false;
    QDeadlineTimer deadline(5000);
    // qWait keeps the event loop running, so results queued for this thread can arrive; a plain
    // sleep would hold them up.
    while (model.hasPendingParseTasks() && !deadline.hasExpired())
        QTest::qWait(5);
    QCoreApplication::processEvents();
    return !model.hasPendingParseTasks();
}

// The tests do not rely on the order in which packs are listed, so they look rows up by id. The
// result is -1 if there is no such pack.
int rowOf(ResourceFolderModel& model, const QString& id)
{
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.at(row).internal_id() == id)
            return row;
    return -1;
}

// The order of the members matters, as they are destroyed from last to first: the instance goes
// before the temporary folder it lives in, and the services go last. Tests declare the model after
// the fixture, so that it is gone before the instance it points to.
struct Fixture {
    ContentTestServices services;
    TestIconCache icons;
    QTemporaryDir tmp;
    std::unique_ptr<TestGameInstance> instance;

    Fixture()
    {
        instance = std::make_unique<TestGameInstance>(makeInstanceGlobalSettings(), std::make_shared<MemorySettingsObject>(),
                                                      tmp.filePath("inst"));
    }
    // Only builds the path; nothing is created on disk.
    QString game(const QString& relative) const { return tmp.filePath("inst/minecraft/" + relative); }
};

}  // namespace

class PackFolderModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resourcePacks()
    {
        Fixture f;
        ResourcePackFolderModel model(QDir(f.game("resourcepacks")), f.instance.get(), true, true);
        // Nothing has been written yet, so the folder can only come from the model's constructor.
        QVERIFY(QFileInfo(f.game("resourcepacks")).isDir());
        const QByteArray mcmeta = readFile(TestUtil::dataPath("content/pack.mcmeta-appleskin-resourcepack"));
        QVERIFY(TestArchive::write(f.game("resourcepacks/appleskin.zip"), "zip",
                                   {TestArchive::file("pack.mcmeta", mcmeta), TestArchive::file("pack.png", png())}));
        // A broken icon never fails the pack.
        QVERIFY(TestArchive::write(f.game("resourcepacks/brokenicon.zip"), "zip",
                                   {TestArchive::file("pack.mcmeta", mcmeta), TestArchive::file("pack.png", "not a png")}));
        // A pack that cannot be read stays listed, marked.
        QVERIFY(writeFile(f.game("resourcepacks/garbage.zip"), "not a zip at all"));
        QVERIFY(rescan(model));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 8);
        QCOMPARE(model.id(), QStringLiteral("resourcepacks"));

        const int row = rowOf(model, "appleskin.zip");
        // The name column drops the suffix, while the id used for the lookup keeps it.
        QCOMPARE(model.index(row, ResourcePackFolderModel::NameColumn).data().toString(), QStringLiteral("appleskin"));
        // Only the beginning is compared, as the cell may hold more than the bare number.
        QVERIFY(model.index(row, ResourcePackFolderModel::PackFormatColumn).data().toString().startsWith("6"));
        QCOMPARE(model.index(row, ResourcePackFolderModel::PackFormatColumn).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("The resource pack format ID, as well as the Minecraft versions it was designed for."));
        QCOMPARE(model.index(row, ResourcePackFolderModel::SizeColumn).data(Qt::ToolTipRole).toString(), QStringLiteral("appleskin.zip"));
        QCOMPARE(model.index(row, ResourcePackFolderModel::ImageColumn).data(Qt::SizeHintRole).toSize(), QSize(32, 32));
        QVERIFY(!model.index(row, ResourcePackFolderModel::ImageColumn).data(Qt::DecorationRole).value<QPixmap>().isNull());
        QCOMPARE(model.index(row, ResourcePackFolderModel::ProviderColumn).data().toString(), QStringLiteral("Unknown"));
        QCOMPARE(model.index(row, ResourcePackFolderModel::ActiveColumn).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

        // The same mcmeta as in the good pack, so the broken image is the one difference. It must
        // affect neither validity nor the parse result.
        QVERIFY(model.at(rowOf(model, "brokenicon.zip")).valid());
        QVERIFY(!model.parseFailed(rowOf(model, "brokenicon.zip")));
        QVERIFY(model.parseFailed(rowOf(model, "garbage.zip")));

        QCOMPARE(model.headerData(ResourcePackFolderModel::ImageColumn, Qt::Horizontal, Qt::SizeHintRole).toSize(), QSize(64, 0));
        QCOMPARE(model.headerData(ResourcePackFolderModel::ProviderColumn, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("The source provider of the resource pack."));
        QVERIFY(!model.headerData(ResourcePackFolderModel::ImageColumn, Qt::Horizontal, Qt::ToolTipRole).isValid());
        // The columns are 0 to 7, so 8 is the first index out of range.
        QVERIFY(!model.headerData(8, Qt::Horizontal).isValid());
        // The last two columns, size and file name, start out hidden.
        QCOMPARE(model.columnsShown(), (QList<bool>{true, true, true, true, true, true, false, false}));
    }

    void dataPacks()
    {
        Fixture f;
        DataPackFolderModel model(f.game("saves/World/datapacks"), f.instance.get(), false, true);
        const QByteArray mcmeta = readFile(TestUtil::dataPath("content/pack.mcmeta-radpack-datapack"));
        // This pack is a folder and the next one an archive with the same mcmeta, which covers
        // both forms a data pack can take here.
        QVERIFY(writeFile(f.game("saves/World/datapacks/recipes/pack.mcmeta"), mcmeta));
        QVERIFY(TestArchive::write(f.game("saves/World/datapacks/zipped.zip"), "zip", {TestArchive::file("pack.mcmeta", mcmeta)}));
        QVERIFY(rescan(model));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 7);
        const int row = rowOf(model, "recipes");
        QVERIFY(model.index(row, DataPackFolderModel::PackFormatColumn).data().toString().startsWith("9"));
        // For a folder the size column counts entries; here that is the single pack.mcmeta.
        QCOMPARE(model.index(row, DataPackFolderModel::SizeColumn).data().toString(), QStringLiteral("1 item"));
        QCOMPARE(model.index(row, DataPackFolderModel::ImageColumn).data(Qt::SizeHintRole).toSize(), QSize(32, 32));
        QCOMPARE(model.headerData(DataPackFolderModel::ActiveColumn, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("Is the data pack enabled? (Only valid for ZIPs)"));
        QCOMPARE(model.headerData(DataPackFolderModel::ImageColumn, Qt::Horizontal, Qt::SizeHintRole).toSize(), QSize(64, 0));
        // Folders cannot be disabled; archives can.
        QVERIFY(!model.setResourceEnabled({model.index(row, 0)}, EnableAction::DISABLE));
        QVERIFY(model.setResourceEnabled({model.index(rowOf(model, "zipped.zip"), 0)}, EnableAction::DISABLE));
        // Disabling is done on disk, by adding a suffix to the file name.
        QVERIFY(QFileInfo::exists(f.game("saves/World/datapacks/zipped.zip.disabled")));
    }

    void texturePacks()
    {
        Fixture f;
        TexturePackFolderModel model(QDir(f.game("texturepacks")), f.instance.get(), true, true);
        QVERIFY(TestArchive::write(f.game("texturepacks/old.zip"), "zip",
                                   {TestArchive::file("pack.txt", "An old pack"), TestArchive::file("pack.png", png())}));
        QVERIFY(rescan(model));
        QCOMPARE(model.columnCount(), 7);
        QCOMPARE(model.id(), QStringLiteral("texturepacks"));
        // There is only one pack, so row 0 needs no lookup.
        QCOMPARE(model.index(0, TexturePackFolderModel::DateColumn).data().toDateTime(), model.at(0).dateTimeChanged());
        // Resource and data packs do give a size hint for this header.
        QVERIFY(!model.headerData(TexturePackFolderModel::ImageColumn, Qt::Horizontal, Qt::SizeHintRole).isValid());
        QCOMPARE(model.headerData(TexturePackFolderModel::FileNameColumn, Qt::Horizontal).toString(), QStringLiteral("File Name"));
    }

    // The check box and the name are always shown and the name takes the spare width; the
    // sort keys follow the columns.
    void columnTables_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<SortType>>("sortKeys");
        QTest::addColumn<int>("nameColumn");
        using S = SortType;
        QTest::newRow("resource packs") << "resourcepacks" << QList<S>{S::ENABLED, S::NAME,     S::NAME, S::PACK_FORMAT,
                                                                       S::DATE,    S::PROVIDER, S::SIZE, S::FILE_NAME}
                                        << int(ResourcePackFolderModel::NameColumn);
        QTest::newRow("data packs") << "datapacks" << QList<S>{S::ENABLED, S::NAME, S::NAME, S::PACK_FORMAT, S::DATE, S::SIZE, S::FILE_NAME}
                                    << int(DataPackFolderModel::NameColumn);
        QTest::newRow("texture packs") << "texturepacks"
                                       << QList<S>{S::ENABLED, S::NAME, S::NAME, S::DATE, S::PROVIDER, S::SIZE, S::FILE_NAME}
                                       << int(TexturePackFolderModel::NameColumn);
        QTest::newRow("shader packs") << "shaderpacks" << QList<S>{S::ENABLED, S::NAME, S::DATE, S::PROVIDER, S::SIZE, S::FILE_NAME} << 1;
    }

    // Checks that the parallel per-column lists agree with each other. They are indexed by column
    // number, so adding a column means extending all of them in the same place.
    void columnTables()
    {
        QFETCH(QString, kind);
        QFETCH(QList<SortType>, sortKeys);
        QFETCH(int, nameColumn);
        Fixture f;
        const QDir dir(f.game(kind));
        std::unique_ptr<ResourceFolderModel> model;
        if (kind == "resourcepacks")
            model = std::make_unique<ResourcePackFolderModel>(dir, f.instance.get(), true, true);
        else if (kind == "datapacks")
            model = std::make_unique<DataPackFolderModel>(dir.absolutePath(), f.instance.get(), true, true);
        else if (kind == "texturepacks")
            model = std::make_unique<TexturePackFolderModel>(dir, f.instance.get(), true, true);
        else
            model = std::make_unique<ShaderPackFolderModel>(dir, f.instance.get(), true, true);

        // The id is the same as the folder name used in the rows, which lets kind serve for both.
        QCOMPARE(model->id(), kind);
        QCOMPARE(model->columnSortKeys(), sortKeys);
        QCOMPARE(model->columnCount(), int(sortKeys.size()));
        QCOMPARE(model->columnNames(false).size(), sortKeys.size());
        for (int column = 0; column < model->columnCount(); ++column) {
            // Column 0 is the check box. It and the name are the two columns that must not be
            // hideable.
            const bool fixed = column == 0 || column == nameColumn;
            QCOMPARE(model->columnsHideable().at(column), !fixed);
            QCOMPARE(model->columnResizeModes().at(column),
                     column == nameColumn ? ResourceFolderModel::Stretch : ResourceFolderModel::Interactive);
        }
        QCOMPARE(model->columnNames(false).at(nameColumn), QStringLiteral("Name"));
    }

    // Metadata files are kept next to the packs, so indexDir is the pack folder itself. Records
    // found in a .index folder below it are moved up during a scan, and the emptied folder is
    // removed.
    void shaderPackMetadataMoves()
    {
        Fixture f;
        const QString folder = f.game("shaderpacks");
        ShaderPackFolderModel model(QDir(folder), f.instance.get(), true, true);
        QCOMPARE(model.indexDir().absolutePath(), QDir(folder).absolutePath());
        QCOMPARE(model.columnCount(), 6);

        // Without an old index folder nothing moves.
        QVERIFY(rescan(model));

        // Both index files get this same record for a.zip, so the provider is the same whichever
        // of them the pack is matched with.
        const QByteArray record = "filename = \"a.zip\"\n[download]\nmode = \"url\"\n[update.modrinth]\nmod-id = \"S1\"\nversion = \"v\"\n";
        QVERIFY(writeFile(folder + "/.index/a.pw.toml", record));
        QVERIFY(writeFile(folder + "/.index/b.pw.toml", record));
        // A file of the same name is already at the destination. The record from the old folder
        // has to win over it.
        QVERIFY(writeFile(folder + "/b.pw.toml", "old"));
        QVERIFY(TestArchive::write(folder + "/a.zip", "zip", {TestArchive::folder("shaders/"), TestArchive::file("shaders/x.fsh", "x")}));
        QVERIFY(rescan(model));
        QVERIFY(!QFileInfo::exists(folder + "/.index"));
        QCOMPARE(readFile(folder + "/a.pw.toml"), record);
        QCOMPARE(readFile(folder + "/b.pw.toml"), record);
        const int row = rowOf(model, "a.zip");
        QVERIFY(row >= 0);
        QCOMPARE(model.at(row).status(), ResourceStatus::INSTALLED);
        // The archive holds nothing but a shader, so the provider can only come from the moved
        // record.
        QCOMPARE(model.at(row).provider(), QStringLiteral("Modrinth"));
        // The metadata files beside the packs are not listed as packs.
        QCOMPARE(model.rowCount(), 1);
    }

    // A migration that fails must cost neither the listing nor later scans: the packs still
    // appear, and the model does not stay stuck in the middle of an update.
    void failedMigrationStillScans()
    {
        Fixture f;
        const QString folder = f.game("shaderpacks");
        ShaderPackFolderModel model(QDir(folder), f.instance.get(), true, true);
        QVERIFY(writeFile(folder + "/.index/a.pw.toml", "record"));
        QVERIFY(TestArchive::write(folder + "/pack.zip", "zip", {TestArchive::file("shaders/x.fsh", "x")}));
        // A file that cannot leave the old folder makes the migration fail.
        const QString stuck = folder + "/.index/a.pw.toml";
        // Kept outside the block so that it can be checked once the lock is released.
        bool scanned = false;
        {
            LockedFile lock(stuck);
            // If the lock did not take, this says so directly; otherwise it would show up further
            // down as a file that was moved after all.
            QVERIFY2(lock.active(), "the file could not be locked");
            scanned = rescan(model);
        }
        QVERIFY(scanned);
        QVERIFY(QFileInfo::exists(stuck));
        QVERIFY(rowOf(model, "pack.zip") >= 0);
        // And the model is idle again: the next scan runs.
        QVERIFY(rescan(model));
    }
};

// The image column hands out QPixmap objects, which need a GUI application, so the guiless main
// would not do.
QTEST_MAIN(PackFolderModelsTest)
#include "tst_PackFolderModels.moc"
