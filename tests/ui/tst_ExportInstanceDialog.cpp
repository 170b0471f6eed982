/*
 * Exports a real instance folder through the dialog and checks the archive, the saved list of
 * left-out paths and the messages on failure. A fresh temporary folder with services, instance
 * list and icon list is set up for each test, and makeInstance fills one instance with files that
 * belong in an export and files that do not. The answers to the file chooser and to message boxes
 * are queued before the export button is clicked, because the click itself opens the chooser.
 * Afterwards the tests read the archive back or look at what the dialog showed.
 */
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "DialogAnswers.h"
#include "FileSystem.h"
#include "InstanceList.h"
#include "ShellTestServices.h"
#include "SizeChecks.h"
#include "TestImage.h"
#include "TestInstanceKind.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "archive/ArchiveReader.h"
#include "dialogs/ExportInstanceDialog.h"
#include "dialogs/FileIgnoreProxy.h"
#include "icons/IconList.h"

class ExportInstanceDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The services keep plain pointers to the two lists owned by the members below, so those
    // pointers have to be cleared before the lists go.
    std::unique_ptr<ShellTestServices> m_services;
    // Created before the instance list and destroyed after it, so it is there for as long as
    // instances can be loaded.
    std::unique_ptr<TestInstanceFactory> m_factory;
    std::unique_ptr<InstanceList> m_instances;
    std::unique_ptr<IconList> m_icons;

    // The last folder name is also the id under which the instance list knows the instance.
    QString root() const { return QDir(m_dir->path()).filePath(QStringLiteral("instances/inst")); }
    QString iconsFolder() const { return m_dir->filePath(QStringLiteral("icons")); }

    // Gives null when the configuration cannot be written or the list does not find the instance,
    // so callers check the result first. The given lines are added after the instance type, which
    // is always written.
    BaseInstance::Ptr makeInstance(const QByteArray& config = "name=Test Pack\n")
    {
        if (!writeTestInstance(root(), "InstanceType=OneSix\n" + config))
            return nullptr;
        // The options, the two configuration files and the notes are ordinary content; the rest
        // are logs, crash reports, caches, hidden files and system leftovers. On a file system
        // that ignores case, Thumbs.db and thumbs.db are one file.
        for (const char* file : {"minecraft/options.txt", "minecraft/config/a.cfg", "minecraft/config/sub/b.cfg",
                                 "minecraft/logs/latest.log", "minecraft/crash-reports/crash.txt", "minecraft/.cache/x",
                                 "minecraft/.DS_Store", "minecraft/Thumbs.db", "minecraft/thumbs.db", "minecraft/.hidden", "notes.txt"})
            TestUtil::writeFile(QDir(root()).filePath(QString::fromLatin1(file)), "x");
        // The list is loaded last, when the folder is complete, because it finds the instance by
        // scanning.
        m_instances->loadList();
        return m_instances->getInstanceById(QStringLiteral("inst"));
    }

    static QFileSystemModel* files(ExportInstanceDialog& dialog)
    {
        return qobject_cast<QFileSystemModel*>(dialog.proxyModel()->sourceModel());
    }
    // The proxy row of a path below the instance folder, once the file-system model has it.
    QModelIndex row(ExportInstanceDialog& dialog, const QString& relative) const
    {
        // The index is also invalid for a path that the proxy filters out. A check that something
        // is absent therefore means little until a neighbour in the same folder has appeared.
        const QModelIndex index = dialog.proxyModel()->mapFromSource(files(dialog)->index(QDir(root()).filePath(relative)));
        return index;
    }
    // Everything the archive holds, sorted.
    static QStringList entries(const QString& archive)
    {
        ZVTZip::ArchiveReader reader(archive);
        // An archive that cannot be read gives a marker entry, so that it cannot pass for an empty
        // archive in a comparison.
        if (!reader.collectFiles())
            return {QStringLiteral("<unreadable>")};
        QStringList names = reader.collectedNames();
        names.sort();
        return names;
    }
    static QPushButton* button(ExportInstanceDialog& dialog, QDialogButtonBox::StandardButton which)
    {
        // The button is found by its role and not by its caption, because the captions change when
        // the dialog is embedded.
        return dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(which);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Resources linked in from a static library have to be registered by hand. It has to
        // happen before the icon list reads its built-in icons from the resource path.
        Q_INIT_RESOURCE(quorvik);
        Q_INIT_RESOURCE(instanceicons);
    }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        m_factory = std::make_unique<TestInstanceFactory>();
        QVERIFY(QDir().mkpath(m_dir->filePath("instances")));
        m_instances = std::make_unique<InstanceList>(m_services->settings(), m_dir->filePath("instances"), nullptr);
        m_services->instances = m_instances.get();
        QVERIFY(QDir().mkpath(iconsFolder()));
        // The file name without its ending becomes the icon key, so this icon is the one that
        // "iconKey=mypack" refers to. It is written before the icon list is created.
        TestUtil::writeFile(QDir(iconsFolder()).filePath("mypack.png"), TestImage::png(16, 16, Qt::red));
        m_icons = std::make_unique<IconList>(QStringList{QStringLiteral(":/icons/quorvik/128x128/instances/")}, iconsFolder());
        m_services->iconStore = m_icons.get();
    }
    void cleanup()
    {
        // Each pointer in the services is cleared before the object behind it is destroyed, and
        // the temporary folder goes last because the other objects work in it.
        m_services->iconStore = nullptr;
        m_icons.reset();
        m_services->instances = nullptr;
        m_instances.reset();
        m_factory.reset();
        m_services.reset();
        m_dir.reset();
    }

    void offersACleanedFileName()
    {
        BaseInstance::Ptr instance = makeInstance("name=My:Pack/1?\n");
        QVERIFY(instance);
        ExportInstanceDialog dialog(instance.get());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Export Instance"));
        QVERIFY2(SizeChecks::roomyFault(&dialog).isEmpty(), qPrintable(SizeChecks::roomyFault(&dialog)));
        DialogAnswers answers;
        QString offered;
        QString caption;
        // The queued function runs while the chooser is open, reads what it offers and then
        // rejects it. The values have to be copied out here, since the chooser is gone when the
        // click returns.
        answers.queue([&](QDialog* shown) {
            auto* chooser = qobject_cast<QFileDialog*>(shown);
            caption = chooser->windowTitle();
            offered = chooser->selectedFiles().value(0);
            return int(QDialog::Rejected);
        });
        QSignalSpy closed(&dialog, &QDialog::finished);
        button(dialog, QDialogButtonBox::Ok)->click();
        // The caption shows the name as it is, while the file name has the characters replaced
        // that file systems refuse: "My:Pack/1?" is offered as "My-Pack-1-.zip".
        QCOMPARE(caption, QStringLiteral("Export My:Pack/1?"));
        QCOMPARE(offered, QDir(QDir::homePath()).filePath(QStringLiteral("My-Pack-1-.zip")));
        QCOMPARE(closed.size(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // The list is saved whatever the answer.
        QVERIFY(QFileInfo::exists(QDir(root()).filePath(".packignore")));
    }

    void exportsWhatIsChecked()
    {
        BaseInstance::Ptr instance = makeInstance("name=Test Pack\niconKey=mypack\n");
        QVERIFY(instance);
        ExportInstanceDialog dialog(instance.get());
        dialog.show();
        // The model lists folders in the background. Once this row is there the minecraft folder
        // has been listed, so the missing rows checked next are really filtered out and not just
        // late.
        QTRY_VERIFY_WITH_TIMEOUT(row(dialog, "minecraft/config").isValid(), 10000);
        // The fixed rules keep these out of the tree.
        QVERIFY(!row(dialog, "minecraft/logs").isValid());
        QVERIFY(!row(dialog, "minecraft/.DS_Store").isValid());
        QVERIFY(!row(dialog, "minecraft/Thumbs.db").isValid());
        QTRY_VERIFY_WITH_TIMEOUT(row(dialog, "notes.txt").isValid() && row(dialog, "minecraft/options.txt").isValid(), 10000);
        // Unchecking the folder takes everything below it out of the export, so neither a.cfg nor
        // sub/b.cfg appears in the archive.
        QVERIFY(dialog.proxyModel()->setData(row(dialog, "minecraft/config"), Qt::Unchecked, Qt::CheckStateRole));
        auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        tree->expand(row(dialog, "minecraft"));
        UiShots::save(&dialog, QStringLiteral("ExportInstanceDialog"));

        const QString output = m_dir->filePath(QStringLiteral("out/pack"));
        QVERIFY(QDir().mkpath(m_dir->filePath("out")));
        DialogAnswers answers;
        answers.queueFiles({output});
        QSignalSpy closed(&dialog, &QDialog::finished);
        button(dialog, QDialogButtonBox::Ok)->click();
        QCOMPARE(closed.size(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Used as typed, without an added extension.
        QVERIFY(QFileInfo::exists(output));
        QVERIFY(!QFileInfo::exists(output + ".zip"));
        // The user icon was copied in first; hidden files never go along.
        QCOMPARE(entries(output), (QStringList{"instance.cfg", "minecraft/options.txt", "mypack.png", "notes.txt"}));
        // The icon was copied into the instance folder itself, not just into the archive, and it
        // stays there after the export.
        QVERIFY(QFileInfo::exists(QDir(root()).filePath("mypack.png")));
    }

    // The icon goes along as it is now; one that cannot be put in the instance folder is named
    // among what the export left out.
    void iconCopyIsCommittedOrNamed_data()
    {
        QTest::addColumn<bool>("folderInTheWay");
        QTest::newRow("an older copy is replaced") << false;
        QTest::newRow("a folder of that name") << true;
    }
    void iconCopyIsCommittedOrNamed()
    {
        QFETCH(bool, folderInTheWay);
        BaseInstance::Ptr instance = makeInstance("name=Test Pack\niconKey=mypack\n");
        QVERIFY(instance);
        const QString copy = QDir(root()).filePath("mypack.png");
        // One path serves both cases: either an old file lies at the icon's place, or that place
        // is a folder, because a file is written below it.
        TestUtil::writeFile(folderInTheWay ? copy + "/kept.txt" : copy, "old");
        ExportInstanceDialog dialog(instance.get());
        const QString output = m_dir->filePath(QStringLiteral("pack.zip"));
        DialogAnswers answers;
        answers.queueFiles({output});
        // Only needed in the case with the folder; in the other case no message appears and this
        // answer stays unused.
        answers.queueButton(QMessageBox::Ok);
        button(dialog, QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        if (folderInTheWay) {
            // The first dialog seen is the file chooser and the second is the message, which may
            // appear after the click has returned.
            QTRY_COMPARE(answers.seen().size(), 2);
            QCOMPARE(answers.seen()[1].title, QStringLiteral("Export incomplete"));
            QCOMPARE(answers.seen()[1].text,
                     QStringLiteral("The instance was exported without these:\n"
                                    "mypack.png, the instance's icon, was left out: it could not be copied into the instance folder."));
            QVERIFY(QFileInfo::exists(copy + "/kept.txt"));
            QVERIFY(!QFileInfo::exists(copy + "/mypack.png"));
        } else {
            // Only the file chooser was shown, so a replaced copy is not worth a message. The
            // bytes compared next are those of the current icon, not "old".
            QCOMPARE(answers.seen().size(), 1);
            QFile file(copy);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), TestImage::png(16, 16, Qt::red));
        }
    }

    // Accepted at once, before the tree has listed anything: the export follows the saved list,
    // not what the tree has shown.
    void exportsBeforeTheTreeHasLoaded()
    {
        BaseInstance::Ptr instance = makeInstance();
        QVERIFY(instance);
        // The list is written before the dialog is constructed, which reads it. Its two lines take
        // out minecraft/config/sub with b.cfg, and notes.txt, while a.cfg next to the blocked
        // folder stays in.
        TestUtil::writeFile(QDir(root()).filePath(".packignore"), "minecraft/config/sub\nnotes.txt\n");
        ExportInstanceDialog dialog(instance.get());
        dialog.show();
        const QString output = m_dir->filePath(QStringLiteral("pack.zip"));
        DialogAnswers answers;
        answers.queueFiles({output});
        // There is no wait for the tree between showing the dialog and this click, unlike in the
        // tests that look up rows.
        button(dialog, QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(entries(output), (QStringList{"instance.cfg", "minecraft/config/a.cfg", "minecraft/options.txt"}));
    }

    // A zip that cannot be made ends the dialog with the reason, and leaves what was there.
    void aFailedExportSaysWhy()
    {
        BaseInstance::Ptr instance = makeInstance();
        QVERIFY(instance);
        ExportInstanceDialog dialog(instance.get());
        dialog.show();
        // A folder of that name: the zip cannot be written there.
        const QString output = m_dir->filePath(QStringLiteral("pack.zip"));
        // Writing a file below the chosen path turns that path into a folder. The file also shows
        // afterwards that the folder was left alone.
        TestUtil::writeFile(output + "/kept.txt", "x");
        DialogAnswers answers;
        answers.queueFiles({output});
        QSignalSpy closed(&dialog, &QDialog::finished);
        button(dialog, QDialogButtonBox::Ok)->click();
        QCOMPARE(closed.size(), 1);
        // The user did choose a file, but the result is that of a cancelled dialog, because no
        // archive was made.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // The message box is a child of the dialog and still exists after the dialog has finished,
        // so it is looked up directly instead of through the queued answers.
        auto* box = dialog.findChild<QMessageBox*>();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Could not create file"));
        QVERIFY(QFileInfo::exists(output + "/kept.txt"));
    }

    void blockedPathsComeBackExpanded()
    {
        BaseInstance::Ptr instance = makeInstance();
        QVERIFY(instance);
        {
            // The first dialog lives in its own block, so it is gone before the second one is
            // created. The second can know about the unchecked folder only from the list on disk.
            ExportInstanceDialog dialog(instance.get());
            QTRY_VERIFY_WITH_TIMEOUT(row(dialog, "minecraft/config/sub").isValid(), 10000);
            QVERIFY(dialog.proxyModel()->setData(row(dialog, "minecraft/config/sub"), Qt::Unchecked, Qt::CheckStateRole));
            // Cancelling saves the list too; only the export is given up.
            button(dialog, QDialogButtonBox::Cancel)->click();
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
        ExportInstanceDialog dialog(instance.get());
        dialog.show();
        auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        // Rows arrive in the background and are expanded as they come, so both conditions are
        // awaited together. The folders above the blocked one are expanded to make it visible, and
        // the blocked one itself stays closed.
        QTRY_VERIFY_WITH_TIMEOUT(row(dialog, "minecraft/config").isValid() && tree->isExpanded(row(dialog, "minecraft/config")), 10000);
        QVERIFY(tree->isExpanded(row(dialog, "minecraft")));
        QTRY_VERIFY_WITH_TIMEOUT(row(dialog, "minecraft/config/sub").isValid(), 10000);
        QCOMPARE(row(dialog, "minecraft/config/sub").data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(!tree->isExpanded(row(dialog, "minecraft/config/sub")));
    }

    void missingFolderCannotBeExported()
    {
        BaseInstance::Ptr instance = makeInstance();
        QVERIFY(instance);
        // The last argument embeds the dialog in another window: the buttons get other captions,
        // and the result is reported through embeddedFinished.
        ExportInstanceDialog dialog(instance.get(), nullptr, true);
        QCOMPARE(button(dialog, QDialogButtonBox::Ok)->text(), QStringLiteral("&Export"));
        QCOMPARE(button(dialog, QDialogButtonBox::Cancel)->text(), QStringLiteral("&Back"));
        // A file where the folder was: neither the list nor the archive can be written there.
        QVERIFY(QDir(root()).removeRecursively());
        TestUtil::writeFile(root(), "not a folder");
        DialogAnswers answers;
        answers.queueFiles({m_dir->filePath("pack.zip")});
        answers.queueButton(QMessageBox::Ok);
        QSignalSpy finished(&dialog, &ExportInstanceDialog::embeddedFinished);
        button(dialog, QDialogButtonBox::Ok)->click();
        // The chooser is still shown although the list could not be saved; the failure is reported
        // after a file has been chosen.
        QCOMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen()[1].title, QStringLiteral("Error"));
        QCOMPARE(answers.seen()[1].text, QStringLiteral("Unable to export instance"));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), 0);
        QVERIFY(!QFileInfo::exists(m_dir->filePath("pack.zip")));
    }

    // A linked copy: its folders are links into the source instance. The export holds what they
    // lead to, and names what it left out.
    void linkedCopyExportsTheSourceFiles()
    {
        BaseInstance::Ptr instance = makeInstance();
        QVERIFY(instance);
        // The source lies next to the exported instance and not inside it, so its files can reach
        // the archive only through the links.
        const QString source = m_dir->filePath(QStringLiteral("instances/src/minecraft"));
        TestUtil::writeFile(source + "/mods/a.jar", "jar");
        TestUtil::writeFile(source + "/saves/w/level.dat", "level");
        TestUtil::writeFile(m_dir->filePath("home/secret.txt"), "secret");
        // The three links differ on purpose: an absolute one to a folder, a relative one to a
        // folder, and one to a single file outside both instances. The relative one is resolved
        // from the folder that holds it: two steps up from instances/inst/minecraft is instances,
        // and from there it leads to src.
        QVERIFY(QFile::link(source + "/mods", QDir(root()).filePath("minecraft/mods")));
        QVERIFY(QFile::link("../../src/minecraft/saves", QDir(root()).filePath("minecraft/saves")));
        QVERIFY(QFile::link(m_dir->filePath("home/secret.txt"), QDir(root()).filePath("minecraft/secret.txt")));
        ExportInstanceDialog dialog(instance.get());
        const QString output = m_dir->filePath(QStringLiteral("pack.zip"));
        DialogAnswers answers;
        answers.queueFiles({output});
        answers.queueButton(QMessageBox::Ok);
        button(dialog, QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QStringList names = entries(output);
        QVERIFY2(names.contains("minecraft/mods/a.jar"), qPrintable(names.join(' ')));
        QVERIFY(names.contains("minecraft/saves/w/level.dat"));
        // The link to the file in home is not followed, so neither its content nor its name gets
        // into the archive.
        QVERIFY(!names.contains("minecraft/secret.txt"));
        QCOMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen()[1].title, QStringLiteral("Export incomplete"));
        // The message names the resolved target. The expected path is resolved as well, because
        // the temporary folder can itself lie behind a link.
        QCOMPARE(answers.seen()[1].text,
                 QStringLiteral("The instance was exported without these:\n"
                                "minecraft/secret.txt was left out: it is a link to %1, which is not part of the export.")
                     .arg(QFileInfo(m_dir->filePath("home/secret.txt")).canonicalFilePath()));
    }

    void embeddedBackEmitsTheResult()
    {
        BaseInstance::Ptr instance = makeInstance();
        QVERIFY(instance);
        ExportInstanceDialog dialog(instance.get(), nullptr, true);
        dialog.show();
        QSignalSpy finished(&dialog, &ExportInstanceDialog::embeddedFinished);
        button(dialog, QDialogButtonBox::Cancel)->click();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), 0);
        // When embedded, the dialog only reports the result and does not hide itself; closing is
        // left to the window around it.
        QVERIFY(dialog.isVisible());
    }
};

QTEST_MAIN(ExportInstanceDialogTest)
#include "tst_ExportInstanceDialog.moc"
