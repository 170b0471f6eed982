#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "DialogAnswers.h"
#include "FileSystem.h"
#include "GameInstanceFolder.h"
#include "ShellTestServices.h"
#include "TestArchive.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "WorldList.h"
#include "pages/PageContainer.h"
#include "pages/PageView.h"
#include "pages/instance/DataPackPage.h"
#include "pages/instance/WorldListPage.h"
#include "widgets/WideBar.h"

class WorldListPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ShellTestServices> m_services;
    std::shared_ptr<MinecraftInstance> m_instance;

    QString saves() const { return QDir(m_instance->gameRoot()).filePath(QStringLiteral("saves")); }
    static QByteArray levelData()
    {
        QFile level(TestUtil::dataPath(QStringLiteral("nbt/level.dat")));
        return level.open(QIODevice::ReadOnly) ? level.readAll() : QByteArray();
    }
    void addWorld(const QString& folder)
    {
        QFile level(TestUtil::dataPath(QStringLiteral("nbt/level.dat")));
        QVERIFY(level.open(QIODevice::ReadOnly));
        FS::write(QDir(saves()).filePath(folder + QStringLiteral("/level.dat")), level.readAll());
    }
    static QAction* action(WorldListPage& page, const char* name) { return page.findChild<QAction*>(QLatin1String(name)); }
    static void selectFirst(WorldListPage& page)
    {
        auto* view = page.findChild<QTreeView*>(QStringLiteral("worldTreeView"));
        QTRY_VERIFY(view->model()->rowCount() > 0);
        view->selectionModel()->setCurrentIndex(view->model()->index(0, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        m_services->settings()->registerSetting(QStringLiteral("MCEditPath"), QString());
        GameInstanceFolder folder(QDir(m_dir->path()).filePath(QStringLiteral("instances/inst")));
        folder.writeComponents("[]");
        m_instance = folder.open(m_services->settings());
        addWorld(QStringLiteral("My World"));
    }
    void cleanup()
    {
        m_instance.reset();
        m_services.reset();
        m_dir.reset();
    }

    void noJoinWithoutQuickPlay()
    {
        WorldListPage page(m_instance);
        page.opened();
        selectFirst(page);
        QVERIFY(!action(page, "actionJoin")->isEnabled());
        QVERIFY(!page.findChild<WideBar*>(QStringLiteral("toolBar"))->actions().contains(action(page, "actionJoin")));
        QVERIFY(action(page, "actionCopy_Seed")->isEnabled());
        action(page, "actionJoin")->trigger();
        UiShots::save(&page, QStringLiteral("WorldListPage"));
        page.closed();
    }

    void mceditGetsTheWorldFolderOnly()
    {
        const QString tool = m_dir->filePath(QStringLiteral("mcedit"));
        const QString record = m_dir->filePath(QStringLiteral("argv.txt"));
        FS::write(tool + QStringLiteral("/mcedit.sh"),
                  QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n").arg(record).toUtf8());
        QFile::setPermissions(tool + QStringLiteral("/mcedit.sh"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(WorldListPage::mceditProgram(tool), tool + QStringLiteral("/mcedit.sh"));
        m_services->settings()->set(QStringLiteral("MCEditPath"), tool);

        WorldListPage page(m_instance);
        page.opened();
        selectFirst(page);
        action(page, "actionMCEdit")->trigger();
        QTRY_VERIFY(QFile::exists(record));
        QTRY_COMPARE(QString::fromUtf8(FS::read(record)), QDir(saves()).filePath(QStringLiteral("My World")) + QLatin1Char('\n'));
        page.closed();
    }

    void deleteAsksFirst()
    {
        WorldListPage page(m_instance);
        page.opened();
        selectFirst(page);
        {
            DialogAnswers answers;
            action(page, "actionRemove")->trigger();
            QCOMPARE(answers.seen().size(), 1);
            QCOMPARE(answers.seen().first().title, QStringLiteral("Confirm Deletion"));
        }
        QVERIFY(QFileInfo::exists(QDir(saves()).filePath(QStringLiteral("My World"))));
        DialogAnswers answers;
        answers.queueButton(QMessageBox::Yes);
        action(page, "actionRemove")->trigger();
        QTRY_VERIFY(!QFileInfo::exists(QDir(saves()).filePath(QStringLiteral("My World"))));
        page.closed();
    }

    void copySeed()
    {
        WorldListPage page(m_instance);
        page.opened();
        selectFirst(page);
        action(page, "actionCopy_Seed")->trigger();
        bool ok = false;
        QApplication::clipboard()->text().toLongLong(&ok);
        QVERIFY(ok);
        page.closed();
    }

    void addInstallsWorldZips()
    {
        QDir().mkpath(m_dir->filePath(QStringLiteral("picked")));
        const QString zip = TestArchive::writeZip(m_dir->filePath(QStringLiteral("picked/Second.zip")),
                                                  {TestArchive::file(QStringLiteral("Second/level.dat"), levelData())});
        DialogAnswers answers;
        WorldListPage page(m_instance);
        page.opened();
        QVERIFY(action(page, "actionAdd")->isVisible());
        answers.queueFiles({zip});
        action(page, "actionAdd")->trigger();
        // The new folder is named after the level name stored in the world.
        QTRY_COMPARE(QDir(saves()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Select a Minecraft world zip"));
        page.closed();
    }

    void dataPacksDialogCreatesTheFolder()
    {
        DialogAnswers answers;
        bool hasPage = false;
        bool listHidden = false;
        answers.queue([&](QDialog* dialog) {
            hasPage = dialog->findChild<DataPackPage*>() != nullptr;
            auto* container = dialog->findChild<PageContainer*>();
            listHidden = container && container->pageList()->isHidden();
            UiShots::save(dialog, QStringLiteral("WorldDataPacksDialog"));
            return int(QDialog::Rejected);
        });
        WorldListPage page(m_instance);
        page.opened();
        selectFirst(page);
        QVERIFY(action(page, "actionData_Packs")->isVisible());
        QVERIFY(action(page, "actionData_Packs")->isEnabled());
        action(page, "actionData_Packs")->trigger();
        QTRY_COMPARE(answers.seen().size(), 1);
        QVERIFY(answers.seen().first().title.startsWith(QStringLiteral("Data packs for ")));
        QVERIFY(hasPage);
        QVERIFY(listHidden);
        QTRY_VERIFY(QFileInfo(QDir(saves()).filePath(QStringLiteral("My World/datapacks"))).isDir());
        page.closed();
    }
};

QTEST_MAIN(WorldListPageTest)
#include "tst_WorldListPage.moc"
