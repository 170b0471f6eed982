/*
 * Opens the dialog that copies an instance against a small set of instances, groups and icons
 * built in a temporary folder, and finds its controls by object name. Clicks and typed text go in
 * through the controls; the outcome is read from the dialog's getters, its copy options and the
 * state of its check boxes. Much of it concerns the link and clone options, which depend on the
 * filesystem and on each other. The tests also cover the icon picker, the help button and the form
 * the dialog takes inside another window.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "BuildConfig.h"
#include "DialogAnswers.h"
#include "InstanceList.h"
#include "ShellTestServices.h"
#include "SizeChecks.h"
#include "TestImage.h"
#include "TestInstanceKind.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "dialogs/CopyInstanceDialog.h"
#include "dialogs/IconPickerDialog.h"
#include "icons/IconList.h"

namespace {

// Records the pages handed to the desktop instead of opening a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its slot name, so open() must keep that name and take a QUrl. Both
    // schemes are caught, whichever the help address uses.
    UrlCatcher()
    {
        for (const char* scheme : {"https", "http"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    // The handlers apply to the whole process, so they are given back when the test that needed
    // them ends.
    ~UrlCatcher() override
    {
        for (const char* scheme : {"https", "http"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

}  // namespace

// The members are built in init() and taken down in cleanup() for every test and every data row,
// so no row sees changes made by another.
class CopyInstanceDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Holds plain pointers to the instance list and the icon list, which stay owned by the members
    // below.
    std::unique_ptr<ShellTestServices> m_services;
    std::unique_ptr<TestInstanceFactory> m_factory;
    std::unique_ptr<InstanceList> m_instances;
    std::unique_ptr<IconList> m_icons;

    QString instancesPath() const { return m_dir->filePath(QStringLiteral("instances")); }

    // The pointer does not keep the instance alive; it holds good as long as the list keeps the
    // instance, so it must not be used after cleanup().
    BaseInstance* instance(const QString& id) const { return m_instances->getInstanceById(id).get(); }

    // Stops the program with the missing name instead of returning null. QVERIFY would not do
    // here, as it returns without a value from the function it is used in.
    static QCheckBox* box(CopyInstanceDialog& dialog, const QString& name)
    {
        auto* found = dialog.findChild<QCheckBox*>(name);
        if (!found)
            qFatal("no check box %s", qPrintable(name));
        return found;
    }
    // Goes by role, not by text, because the labels of OK and Cancel change when the dialog is
    // embedded.
    static QPushButton* button(CopyInstanceDialog& dialog, QDialogButtonBox::StandardButton which)
    {
        return dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(which);
    }
    // The boxes that "select all" governs; that box itself is left out because it follows these.
    static QStringList copyBoxes()
    {
        return {"copySavesCheckbox",       "keepPlaytimeCheckbox", "copyGameOptionsCheckbox", "copyResPacksCheckbox",
                "copyShaderPacksCheckbox", "copyServersCheckbox",  "copyModsCheckbox",        "copyScreenshotsCheckbox"};
    }
    // The state of every option box: "c" checked, "e" enabled.
    static QString linkState(CopyInstanceDialog& dialog)
    {
        // Five pairs in a fixed order: symbolic, hard, recursive, don't link saves, clone. "ce" is
        // ticked and open to the user, "c-" ticked but locked, "-e" free to tick and "--" neither.
        QStringList parts;
        for (const char* name :
             {"symbolicLinksCheckbox", "hardLinksCheckbox", "recursiveLinkCheckbox", "dontLinkSavesCheckbox", "useCloneCheckbox"}) {
            QCheckBox* each = box(dialog, QString::fromLatin1(name));
            parts.append(QString(each->isChecked() ? "c" : "-") + (each->isEnabled() ? "e" : "-"));
        }
        return parts.join(' ');
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Registers the compiled-in resources once, before the first test, so that the icon folder
        // under ":/icons" can be found.
        Q_INIT_RESOURCE(quorvik);
        Q_INIT_RESOURCE(instanceicons);
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        m_factory = std::make_unique<TestInstanceFactory>();
        // The instance folders must exist before loadList() reads them. Alpha has an icon of its
        // own, and beta is left without a group on purpose.
        QVERIFY(writeTestInstance(QDir(instancesPath()).filePath("alpha"), "InstanceType=OneSix\nname=Alpha\niconKey=bee\n"));
        QVERIFY(writeTestInstance(QDir(instancesPath()).filePath("beta"), "InstanceType=OneSix\nname=Beta\n"));
        QVERIFY(writeTestInstance(QDir(instancesPath()).filePath("gamma"), "InstanceType=OneSix\nname=Gamma\n"));
        m_instances = std::make_unique<InstanceList>(m_services->settings(), instancesPath(), nullptr);
        m_instances->loadList();
        // Groups are set after loading, when the ids are known to the list. They supply the two
        // named entries of the group box.
        m_instances->setInstanceGroup("alpha", "Modded");
        m_instances->setInstanceGroup("gamma", "Vanilla");
        m_services->instances = m_instances.get();
        const QString icons = m_dir->filePath(QStringLiteral("icons"));
        QVERIFY(QDir().mkpath(icons));
        // An icon from a file beside the built-in ones; its key is the file name without the
        // ending, mypack.
        TestUtil::writeFile(QDir(icons).filePath("mypack.png"), TestImage::png(16, 16, Qt::red));
        m_icons = std::make_unique<IconList>(QStringList{QStringLiteral(":/icons/quorvik/128x128/instances/")}, icons);
        m_services->iconStore = m_icons.get();
    }
    void cleanup()
    {
        // Each pointer in the services is cleared before the list it points to is destroyed. The
        // folder goes last, after everything built on it.
        m_services->iconStore = nullptr;
        m_icons.reset();
        m_services->instances = nullptr;
        m_instances.reset();
        m_factory.reset();
        m_services.reset();
        m_dir.reset();
    }

    void opensWithTheSourcesValues()
    {
        CopyInstanceDialog dialog(instance("alpha"), nullptr, false);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Copy Instance"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The check gives back a description of what is wrong, so an empty text means the contents
        // pass.
        QVERIFY2(SizeChecks::contentFault(&dialog).isEmpty(), qPrintable(SizeChecks::contentFault(&dialog)));
        QCOMPARE(dialog.findChild<QLineEdit*>("instNameTextBox")->text(), QStringLiteral("Alpha"));
        auto* groups = dialog.findChild<QComboBox*>("groupBox");
        QStringList items;
        for (int row = 0; row < groups->count(); ++row)
            items.append(groups->itemText(row));
        // The first entry is an empty text and stands for no group; the placeholder checked below
        // is what the user sees in its place.
        QCOMPARE(items, (QStringList{QString(), "Modded", "Vanilla"}));
        QCOMPARE(groups->currentText(), QStringLiteral("Modded"));
        QCOMPARE(groups->lineEdit()->placeholderText(), QStringLiteral("No group"));
        for (const QString& name : copyBoxes())
            QVERIFY2(box(dialog, name)->isChecked(), qPrintable(name));
        QVERIFY(box(dialog, "selectAllCheckbox")->isChecked());
        QCOMPARE(dialog.iconKey(), QStringLiteral("bee"));
        QCOMPARE(button(dialog, QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
        QCOMPARE(button(dialog, QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
        QCOMPARE(button(dialog, QDialogButtonBox::Help)->text(), QStringLiteral("Help"));
        const InstanceCopyPrefs& options = dialog.selectedOptions();
        QVERIFY(options.copySaves && options.keepPlaytime && options.copyMods && options.copyScreenshots);
        // Copying starts with everything included, but linking and cloning have to be asked for.
        QVERIFY(!options.symbolicLinks && !options.hardLinks && !options.recursiveLink && !options.dontLinkSaves && !options.useClone);
        dialog.show();
        UiShots::save(&dialog, QStringLiteral("CopyInstanceDialog"));
    }

    void ungroupedInstanceAndNewGroup()
    {
        CopyInstanceDialog dialog(instance("beta"), nullptr, false);
        auto* groups = dialog.findChild<QComboBox*>("groupBox");
        QCOMPARE(groups->currentIndex(), 0);
        QCOMPARE(dialog.instanceGroup(), QString());
        // The box can be edited, so a group that does not exist yet is named by typing it.
        groups->lineEdit()->clear();
        QTest::keyClicks(groups->lineEdit(), "Fresh");
        QCOMPARE(dialog.instanceGroup(), QStringLiteral("Fresh"));
    }

    void nameIsTrimmedAndRequired()
    {
        CopyInstanceDialog dialog(instance("alpha"), nullptr, false);
        auto* name = dialog.findChild<QLineEdit*>("instNameTextBox");
        QPushButton* ok = button(dialog, QDialogButtonBox::Ok);
        name->clear();
        // Blanks alone do not count as a name, so OK stays off. The next keys make the text "
        // Copy ", which is accepted and comes back as "Copy".
        QTest::keyClicks(name, "   ");
        QVERIFY(!ok->isEnabled());
        QTest::keyClicks(name, "Copy ");
        QVERIFY(ok->isEnabled());
        QCOMPARE(dialog.instanceName(), QStringLiteral("Copy"));
    }

    void selectAllFollowsTheCopyBoxes()
    {
        CopyInstanceDialog dialog(instance("alpha"), nullptr, false);
        QCheckBox* all = box(dialog, "selectAllCheckbox");
        // Clearing one box must clear "select all" without clearing the rest. Ticking it again
        // completes the set, so "select all" comes back by itself.
        box(dialog, "copyModsCheckbox")->click();
        QVERIFY(!all->isChecked());
        QVERIFY(!dialog.selectedOptions().copyMods);
        QVERIFY(box(dialog, "copySavesCheckbox")->isChecked());
        box(dialog, "copyModsCheckbox")->click();
        QVERIFY(all->isChecked());
        // Now the other way round: a click on "select all" carries over to all eight boxes and to
        // the options behind them.
        all->click();
        for (const QString& name : copyBoxes())
            QVERIFY2(!box(dialog, name)->isChecked(), qPrintable(name));
        const InstanceCopyPrefs& options = dialog.selectedOptions();
        QVERIFY(!options.copySaves && !options.keepPlaytime && !options.copyGameOptions && !options.copyResPacks &&
                !options.copyShaderPacks && !options.copyServers && !options.copyMods && !options.copyScreenshots);
        all->click();
        for (const QString& name : copyBoxes())
            QVERIFY2(box(dialog, name)->isChecked(), qPrintable(name));
        QVERIFY(dialog.selectedOptions().copyServers);
    }

    void filesystemDecidesTheCopyMethods_data()
    {
        // The filesystem type goes in as an int and is cast back in the test. Clone is open on
        // BTRFS and XFS only, and FAT allows no kind of link either. Recursive and don't link
        // saves start locked everywhere, because they need a link type first.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("label");
        // symbolic, hard, recursive, don't link saves, clone
        QTest::newRow("btrfs") << int(FS::FilesystemType::BTRFS) << "-e -e -- -- -e"
                               << "Reflinks are supported on BTRFS";
        QTest::newRow("xfs") << int(FS::FilesystemType::XFS) << "-e -e -- -- -e"
                             << "Reflinks are supported on XFS";
        QTest::newRow("ext4") << int(FS::FilesystemType::EXT_2_3_4) << "-e -e -- -- --"
                              << "Reflinks aren't supported on EXT2/3/4";
        QTest::newRow("fat") << int(FS::FilesystemType::FAT) << "-- -- -- -- --"
                             << "Reflinks aren't supported on FAT";
        QTest::newRow("unknown") << int(FS::FilesystemType::UNKNOWN) << "-e -e -- -- --"
                                 << "Reflinks aren't supported on UNKNOWN";
    }
    void filesystemDecidesTheCopyMethods()
    {
        QFETCH(int, type);
        QFETCH(QString, state);
        QFETCH(QString, label);
        CopyInstanceDialog dialog(instance("alpha"), nullptr, false);
        // The type is handed in directly, so the result does not depend on the disk that holds the
        // temporary folder.
        dialog.applyFilesystemType(FS::FilesystemType(type));
        QCOMPARE(linkState(dialog), state);
        QCOMPARE(dialog.findChild<QLabel*>("cloneSupportedLabel")->text(), label);
    }

    void linkChoicesExcludeEachOther()
    {
        CopyInstanceDialog dialog(instance("alpha"), nullptr, false);
        dialog.applyFilesystemType(FS::FilesystemType::BTRFS);
        // symbolic, hard, recursive, don't link saves, clone
        box(dialog, "symbolicLinksCheckbox")->click();
        // Symbolic links shut out hard links and clone, and open the two options that refine
        // linking.
        QCOMPARE(linkState(dialog), QStringLiteral("ce -- -e -e --"));
        box(dialog, "recursiveLinkCheckbox")->click();
        box(dialog, "dontLinkSavesCheckbox")->click();
        QCOMPARE(linkState(dialog), QStringLiteral("ce -- ce ce --"));
        QVERIFY(dialog.selectedOptions().recursiveLink && dialog.selectedOptions().dontLinkSaves);
        // Unticking the link type also unticks its two refinements and brings all three methods
        // back, so no hidden choice stays in the options.
        box(dialog, "symbolicLinksCheckbox")->click();
        QCOMPARE(linkState(dialog), QStringLiteral("-e -e -- -- -e"));
        QVERIFY(!dialog.selectedOptions().symbolicLinks);

        box(dialog, "hardLinksCheckbox")->click();
        // Hard links tick recursive and lock it: a directory cannot be hard linked in the usual
        // way, so its files have to be linked one by one. Leaving out the saves remains a free
        // choice.
        QCOMPARE(linkState(dialog), QStringLiteral("-- ce c- -e --"));
        QVERIFY(dialog.selectedOptions().hardLinks && dialog.selectedOptions().recursiveLink);
        box(dialog, "hardLinksCheckbox")->click();
        QCOMPARE(linkState(dialog), QStringLiteral("-e -e -- -- -e"));
        QVERIFY(!dialog.selectedOptions().recursiveLink);

        // Clone shuts out both link types, and their refinements stay locked.
        box(dialog, "useCloneCheckbox")->click();
        QCOMPARE(linkState(dialog), QStringLiteral("-- -- -- -- ce"));
        QVERIFY(dialog.selectedOptions().useClone);
        box(dialog, "useCloneCheckbox")->click();
        QCOMPARE(linkState(dialog), QStringLiteral("-e -e -- -- -e"));
        QVERIFY(!dialog.selectedOptions().useClone);
    }

    void savesAndTheirLinks()
    {
        CopyInstanceDialog dialog(instance("alpha"), nullptr, false);
        dialog.applyFilesystemType(FS::FilesystemType::EXT_2_3_4);
        box(dialog, "symbolicLinksCheckbox")->click();
        box(dialog, "dontLinkSavesCheckbox")->click();
        QVERIFY(box(dialog, "dontLinkSavesCheckbox")->isChecked());
        // If the saves are not copied at all, there is nothing to keep from being linked, so that
        // choice is cleared in both the box and the options.
        box(dialog, "copySavesCheckbox")->click();
        QVERIFY(!box(dialog, "dontLinkSavesCheckbox")->isChecked());
        QVERIFY(!dialog.selectedOptions().dontLinkSaves);
        // Copying the saves again does not bring the cleared choice back; the user has to tick it
        // anew.
        box(dialog, "copySavesCheckbox")->click();
        QVERIFY(!box(dialog, "dontLinkSavesCheckbox")->isChecked());
    }

    void iconFromThePicker_data()
    {
        // Both rows select mypack in the picker. Only OK takes it over; Cancel must leave the
        // instance's own icon, bee.
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("key");
        QTest::newRow("chosen") << true << "mypack";
        QTest::newRow("picker closed") << false << "bee";
    }
    void iconFromThePicker()
    {
        QFETCH(bool, accept);
        QFETCH(QString, key);
        CopyInstanceDialog dialog(instance("alpha"), nullptr, false);
        DialogAnswers answers;
        QString preselected;
        // Queued before the click, because the picker opens and closes within it. The answer gets
        // the dialog that was shown, and rejects it if it is not the picker so that the test does
        // not hang.
        answers.queue([&](QDialog* shown) {
            auto* picker = qobject_cast<IconPickerDialog*>(shown);
            if (!picker)
                return int(QDialog::Rejected);
            // Read before the selection changes, to prove that the picker opened on the icon the
            // dialog already had.
            preselected = picker->selectedIconKey;
            picker->preselect("mypack");
            auto* buttons = picker->findChild<QDialogButtonBox*>();
            buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            return picker->result();
        });
        QTest::mouseClick(dialog.findChild<QToolButton*>("iconButton"), Qt::LeftButton);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(preselected, QStringLiteral("bee"));
        QCOMPARE(dialog.iconKey(), key);
    }

    void embeddedFinishesThroughTheSignal_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("copy") << true;
        QTest::newRow("back") << false;
    }
    void embeddedFinishesThroughTheSignal()
    {
        QFETCH(bool, accept);
        // The last argument puts the dialog into its embedded form, where OK and Cancel read as
        // steps of a larger window.
        CopyInstanceDialog dialog(instance("alpha"), nullptr, true);
        QCOMPARE(button(dialog, QDialogButtonBox::Ok)->text(), QStringLiteral("&Copy Instance"));
        QCOMPARE(button(dialog, QDialogButtonBox::Cancel)->text(), QStringLiteral("&Back"));
        dialog.show();
        // Both signals are watched: the embedded form must report once through its own, with 1 for
        // copy and 0 for back, and must not send QDialog's or hide itself. Closing is left to
        // whoever holds it.
        QSignalSpy finished(&dialog, &CopyInstanceDialog::embeddedFinished);
        QSignalSpy closed(&dialog, &QDialog::finished);
        button(dialog, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), accept ? 1 : 0);
        QCOMPARE(closed.size(), 0);
        QVERIFY(dialog.isVisible());
    }

    void helpOpensTheCopyArticle()
    {
        // Must be in place before the click, or the page would open in a real browser.
        UrlCatcher urls;
        CopyInstanceDialog dialog(instance("alpha"), nullptr, false);
        button(dialog, QDialogButtonBox::Help)->click();
        if (BuildConfig.helpUrlTemplate.isEmpty())
            QSKIP("this build has no help address");
        // The article's name takes the place of %1 in the build's help address, and exactly one
        // page is opened.
        QCOMPARE(urls.opened, (QList<QUrl>{QUrl(QString(BuildConfig.helpUrlTemplate).replace("%1", "instance-copy"))}));
    }
};

QTEST_MAIN(CopyInstanceDialogTest)
#include "tst_CopyInstanceDialog.moc"
