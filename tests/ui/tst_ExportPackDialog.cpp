/*
 * Drives the pack export dialog through its real widgets and checks what it asks of the export
 * task, what it stores in the instance settings and how it ends. A subclass overrides
 * makeExportTask(), records the request and hands back a task that succeeds, fails or aborts on
 * demand, so no pack is written. The tests build an instance on disk in a temporary folder, queue
 * replies in DialogAnswers and then click a button. The replies have to be queued first, because
 * the file chooser opens and is answered within the click.
 */
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

#include "DialogAnswers.h"
#include "GameInstanceFolder.h"
#include "ScopedEnvironmentVariable.h"
#include "ShellTestServices.h"
#include "SizeChecks.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "dialogs/ExportPackDialog.h"
#include "dialogs/FileIgnoreProxy.h"
#include "settings/SettingsObject.h"

namespace {

// Ends as the test asks, once started.
class EndingTask : public Task {
    Q_OBJECT
public:
    enum class End { Succeed, Fail, Abort };
    explicit EndingTask(End end, const QStringList& warnings = {}) : m_end(end), m_warnings(warnings) {}

protected:
    void executeTask() override
    {
        // The zero timer lets executeTask() return before the end signal comes, as with work done
        // in the background. The task is the context object, so the callback is dropped if the
        // task is destroyed first.
        QTimer::singleShot(0, this, [this] {
            // Warnings are logged ahead of the end signal, since a handler of that signal may read
            // them at once.
            for (const QString& warning : std::as_const(m_warnings))
                logWarning(warning);
            if (m_end == End::Succeed)
                emitSucceeded();
            else if (m_end == End::Fail)
                emitFailed(QStringLiteral("disk full"));
            else
                emitAborted();
        });
    }

private:
    End m_end;
    QStringList m_warnings;
};

// The dialog with a stand-in for the platform's export task.
class TestExportPackDialog : public ExportPackDialog {
public:
    using ExportPackDialog::ExportPackDialog;
    using ExportPackDialog::ExportRequest;

    // Left unset, makeExportTask() returns null and the dialog has no task to run. Set it before
    // Ok is clicked.
    std::optional<EndingTask::End> end;
    // Copied into the task when it is made, so a change after the click has no effect on it.
    QStringList warnings;
    QList<ExportRequest> requests;

protected:
    Task::Ptr makeExportTask(const ExportRequest& request) override
    {
        // Recorded before the check on end, so a request is counted even when no task is handed
        // back.
        requests.append(request);
        if (!end)
            return nullptr;
        return makeShared<EndingTask>(*end, warnings);
    }
};

const auto modrinth = ModPlatform::ResourceProvider::Modrinth;
const auto flame = ModPlatform::ResourceProvider::Flame;

}  // namespace

// QtTest calls init() and cleanup() around each test function and each of its data rows, so
// settings stored by one case are gone in the next.
class ExportPackDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ShellTestServices> m_services;
    std::unique_ptr<ScopedEnvironmentVariable> m_home;
    // Null until makeInstance() has run, which the tests do before they build a dialog. It is
    // opened on the settings of m_services, so it has to go first.
    std::unique_ptr<MinecraftInstance> m_instance;

    QString root() const { return m_dir->filePath(QStringLiteral("instances/inst")); }

    // Writes a minimal instance below root(), then opens and loads it. The name goes into
    // instance.cfg, from where the dialog gets its placeholder, its caption and the offered file
    // name.
    void makeInstance(const QString& name = QStringLiteral("Pack"))
    {
        GameInstanceFolder folder(root());
        folder.writePatch(QStringLiteral("net.minecraft"),
                          R"({"formatVersion": 1, "uid": "net.minecraft", "name": "Minecraft", "version": "1.20.1", "type": "release",
                              "mainClass": "net.minecraft.client.main.Main"})");
        folder.writeComponents(R"([{"uid": "net.minecraft", "important": true}])");
        TestUtil::writeFile(folder.path("instance.cfg"), "InstanceType=OneSix\nname=" + name.toUtf8() + "\n");
        // The files cover both sides of the dialog's filter: options.txt, a.jar and config should
        // be listed, while .index, b.pw.toml and logs should not.
        for (const char* file : {"minecraft/options.txt", "minecraft/mods/a.jar", "minecraft/mods/.index/a.pw.toml",
                                 "minecraft/mods/b.pw.toml", "minecraft/logs/latest.log", "minecraft/config/c.cfg"})
            TestUtil::writeFile(folder.path(QString::fromLatin1(file)), "x");
        m_instance = folder.open(m_services->settings());
        QVERIFY(GameInstanceFolder::load(*m_instance));
    }

    // Finds a widget by type and object name. A miss ends the whole run through qFatal(), so
    // callers use the result without a null check.
    template <class T>
    static T* child(ExportPackDialog& dialog, const char* name)
    {
        auto* found = dialog.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }
    static QPushButton* button(ExportPackDialog& dialog, QDialogButtonBox::StandardButton which)
    {
        return child<QDialogButtonBox>(dialog, "buttonBox")->button(which);
    }
    // Maps a path relative to root() to its row in the filtered file tree. The index is invalid
    // when the proxy hides the file, but also while QFileSystemModel, which reads folders in the
    // background, has not listed it yet. Tests therefore poll for a file they expect before they
    // conclude that another one is hidden.
    QModelIndex row(ExportPackDialog& dialog, const QString& relative) const
    {
        auto* files = qobject_cast<QFileSystemModel*>(dialog.proxyModel()->sourceModel());
        return dialog.proxyModel()->mapFromSource(files->index(QDir(root()).filePath(relative)));
    }
    QVariant setting(const char* key) const { return m_instance->settings()->get(QString::fromLatin1(key)); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // With HOME in the temporary folder, the location offered by the file chooser is known and
        // can be compared.
        m_home = std::make_unique<ScopedEnvironmentVariable>("HOME", m_dir->path());
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        // The base for the memory proposal checked in memoryProposalAndReset().
        m_services->set(QStringLiteral("MaxMemAlloc"), 16384);
    }
    void cleanup()
    {
        // The reverse of init(): the instance uses the services, and the services work in the
        // folder, which is deleted last.
        m_instance.reset();
        m_services.reset();
        m_home.reset();
        m_dir.reset();
    }

    void platformForms_data()
    {
        QTest::addColumn<bool>("curseforge");
        QTest::addColumn<QString>("title");
        QTest::newRow("modrinth") << false << "Export Modrinth Pack";
        QTest::newRow("curseforge") << true << "Export CurseForge Pack";
    }
    void platformForms()
    {
        QFETCH(bool, curseforge);
        QFETCH(QString, title);
        makeInstance();
        TestExportPackDialog dialog(m_instance.get(), nullptr, curseforge ? flame : modrinth);
        // isVisible() is false for the children of a hidden window, so the visibility checks below
        // need the dialog shown.
        dialog.show();
        QCOMPARE(dialog.windowTitle(), title);
        QVERIFY2(SizeChecks::roomyFault(&dialog).isEmpty(), qPrintable(SizeChecks::roomyFault(&dialog)));
        // The instance name is a placeholder and not text: the field itself stays empty until the
        // user types a name.
        QCOMPARE(child<QLineEdit>(dialog, "name")->placeholderText(), QStringLiteral("Pack"));
        QCOMPARE(child<QLineEdit>(dialog, "version")->text(), QStringLiteral("1.0.0"));
        // Author and recommended memory belong to the CurseForge form, the summary to the Modrinth
        // form. The widgets exist in both, so child() finds them either way.
        QCOMPARE(child<QLineEdit>(dialog, "author")->isVisible(), curseforge);
        QCOMPARE(child<QWidget>(dialog, "recommendedMemoryWidget")->isVisible(), curseforge);
        QCOMPARE(child<QPlainTextEdit>(dialog, "summary")->isVisible(), !curseforge);
        QVERIFY(child<QCheckBox>(dialog, "optionalFiles")->isChecked());

        // A Modrinth pack needs a version; CurseForge takes any.
        auto* version = child<QLineEdit>(dialog, "version");
        // Backspace on the selection empties the preset 1.0.0. Ok then stays enabled for
        // CurseForge alone, and typing "2" enables it for Modrinth again.
        version->selectAll();
        QTest::keyClick(version, Qt::Key_Backspace);
        QCOMPARE(button(dialog, QDialogButtonBox::Ok)->isEnabled(), curseforge);
        QTest::keyClicks(version, "2");
        QVERIFY(button(dialog, QDialogButtonBox::Ok)->isEnabled());
        // Waits for the file tree to fill, so that the picture below does not show an empty one.
        QTRY_VERIFY_WITH_TIMEOUT(row(dialog, "minecraft/options.txt").isValid() && row(dialog, "minecraft/mods").isValid(), 10000);
        // The data tag in the name keeps the second platform's picture from replacing the first.
        UiShots::save(&dialog, QStringLiteral("ExportPackDialog-") + QTest::currentDataTag());
    }

    void metadataNeverShowsAsFiles()
    {
        makeInstance();
        QVERIFY(QDir().mkpath(QDir(root()).filePath("minecraft/mods/.index")));
        TestExportPackDialog dialog(m_instance.get(), nullptr, modrinth);
        dialog.show();
        // Nothing is valid before the folder has been read, so the negative checks below mean
        // something only once a.jar, a neighbour of b.pw.toml, has turned up.
        QTRY_VERIFY_WITH_TIMEOUT(row(dialog, "minecraft/mods/a.jar").isValid(), 10000);
        QVERIFY(!row(dialog, "minecraft/mods/.index").isValid());
        QVERIFY(!row(dialog, "minecraft/mods/b.pw.toml").isValid());
        QVERIFY(!row(dialog, "minecraft/logs").isValid());
        QVERIFY(row(dialog, "minecraft/config").isValid());
    }

    void memoryProposalAndReset()
    {
        makeInstance();
        {
            TestExportPackDialog dialog(m_instance.get(), nullptr, flame);
            auto* memory = child<QSpinBox>(dialog, "recommendedMemory");
            // Nothing is stored yet, so the spin box holds a proposal: 12288, below the 16384 that
            // init() set as MaxMemAlloc. It stays disabled until the check box is ticked.
            QCOMPARE(memory->value(), 12288);
            QVERIFY(!memory->isEnabled());
            child<QCheckBox>(dialog, "recommendedMemoryCheckBox")->click();
            QVERIFY(memory->isEnabled());
            memory->setValue(4096);
            // Cancel stores the value too. The block then destroys this dialog, so the next one
            // can know 4096 from the settings alone.
            button(dialog, QDialogButtonBox::Cancel)->click();
        }
        QCOMPARE(setting("ExportRecommendedRAM").toInt(), 4096);
        TestExportPackDialog dialog(m_instance.get(), nullptr, flame);
        QVERIFY(child<QCheckBox>(dialog, "recommendedMemoryCheckBox")->isChecked());
        QCOMPARE(child<QSpinBox>(dialog, "recommendedMemory")->value(), 4096);
        // The stored 4096 ticked the box when the dialog opened, so this click unticks it. An
        // unticked box counts as 0 in both the request and the setting, whatever number the spin
        // box still shows.
        child<QCheckBox>(dialog, "recommendedMemoryCheckBox")->click();
        dialog.end = EndingTask::End::Succeed;
        DialogAnswers answers;
        answers.queueFiles({m_dir->filePath("pack.zip")});
        button(dialog, QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.requests.size(), 1);
        QCOMPARE(dialog.requests.first().recommendedRam, 0);
        QCOMPARE(setting("ExportRecommendedRAM").toInt(), 0);
    }

    void cancelKeepsTheAnswers()
    {
        makeInstance();
        {
            TestExportPackDialog dialog(m_instance.get(), nullptr, modrinth);
            QTest::keyClicks(child<QLineEdit>(dialog, "name"), "Cozy");
            child<QLineEdit>(dialog, "version")->setText("3.1");
            child<QPlainTextEdit>(dialog, "summary")->setPlainText("A calm pack");
            // The box starts out ticked, so one click turns it off and makes the stored value
            // differ from the default.
            child<QCheckBox>(dialog, "optionalFiles")->click();
            QTRY_VERIFY_WITH_TIMEOUT(row(dialog, "minecraft/config").isValid(), 10000);
            // Goes through the proxy, as a click on the tree's check box would. The row has to be
            // listed by then, hence the wait above.
            QVERIFY(dialog.proxyModel()->setData(row(dialog, "minecraft/config"), Qt::Unchecked, Qt::CheckStateRole));
            button(dialog, QDialogButtonBox::Cancel)->click();
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
        QCOMPARE(setting("ExportName").toString(), QStringLiteral("Cozy"));
        QCOMPARE(setting("ExportVersion").toString(), QStringLiteral("3.1"));
        QCOMPARE(setting("ExportSummary").toString(), QStringLiteral("A calm pack"));
        QCOMPARE(setting("ExportOptionalFiles").toBool(), false);
        // A new dialog on the same instance has to bring back the fields as well as the unticked
        // folder.
        TestExportPackDialog dialog(m_instance.get(), nullptr, modrinth);
        QCOMPARE(child<QLineEdit>(dialog, "name")->text(), QStringLiteral("Cozy"));
        QVERIFY(!child<QCheckBox>(dialog, "optionalFiles")->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(row(dialog, "minecraft/config").isValid(), 10000);
        QCOMPARE(row(dialog, "minecraft/config").data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    }

    void outputExtension_data()
    {
        QTest::addColumn<bool>("curseforge");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("used");
        // For Modrinth .zip and .mrpack are both accepted and anything else here gets .mrpack.
        // CurseForge takes .zip alone, and the ending is appended, not swapped: pack.mrpack
        // becomes pack.mrpack.zip.
        QTest::newRow("modrinth zip stays") << false << "pack.zip"
                                            << "pack.zip";
        QTest::newRow("modrinth gets mrpack") << false << "pack"
                                              << "pack.mrpack";
        QTest::newRow("modrinth mrpack stays") << false << "pack.mrpack"
                                               << "pack.mrpack";
        QTest::newRow("curseforge gets zip") << true << "pack.mrpack"
                                             << "pack.mrpack.zip";
        QTest::newRow("curseforge zip stays") << true << "pack.zip"
                                              << "pack.zip";
    }
    void outputExtension()
    {
        QFETCH(bool, curseforge);
        QFETCH(QString, typed);
        QFETCH(QString, used);
        makeInstance();
        TestExportPackDialog dialog(m_instance.get(), nullptr, curseforge ? flame : modrinth);
        dialog.end = EndingTask::End::Succeed;
        DialogAnswers answers;
        answers.queueFiles({m_dir->filePath(typed)});
        button(dialog, QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.requests.size(), 1);
        QCOMPARE(dialog.requests.first().output, m_dir->filePath(used));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void emptyNameUsesTheInstanceName()
    {
        makeInstance("My:Pack");
        TestExportPackDialog dialog(m_instance.get(), nullptr, flame);
        DialogAnswers answers;
        QString caption;
        QString offered;
        // Notes what the file chooser offers, then cancels it. The captured variables are read
        // once click() has returned.
        answers.queue([&](QDialog* shown) {
            auto* chooser = qobject_cast<QFileDialog*>(shown);
            caption = chooser->windowTitle();
            offered = chooser->selectedFiles().value(0);
            return int(QDialog::Rejected);
        });
        QSignalSpy finished(&dialog, &QDialog::finished);
        button(dialog, QDialogButtonBox::Ok)->click();
        // The caption keeps the name as it is, while the file name has the colon replaced: My:Pack
        // is offered as My-Pack.zip.
        QCOMPARE(caption, QStringLiteral("Export My:Pack"));
        QCOMPARE(offered, m_dir->filePath("My-Pack.zip"));
        // A cancelled file choice keeps the dialog open.
        QCOMPARE(finished.size(), 0);
        // The task is asked for after a file has been chosen, so a cancelled choice leaves no
        // request behind.
        QVERIFY(dialog.requests.isEmpty());
    }

    void exportEnds_data()
    {
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("box");
        // An empty box title means that no message box may be left open after the export.
        QTest::newRow("succeeded") << int(EndingTask::End::Succeed) << true << "";
        QTest::newRow("failed") << int(EndingTask::End::Fail) << false << "Error";
        QTest::newRow("aborted") << int(EndingTask::End::Abort) << false << "Task aborted";
    }
    void exportEnds()
    {
        QFETCH(int, end);
        QFETCH(bool, closed);
        QFETCH(QString, box);
        makeInstance();
        // The last argument makes the dialog report its end through embeddedFinished, which is
        // watched here instead of QDialog::finished.
        TestExportPackDialog dialog(m_instance.get(), nullptr, modrinth, true);
        QCOMPARE(button(dialog, QDialogButtonBox::Ok)->text(), QStringLiteral("&Export"));
        dialog.end = EndingTask::End(end);
        DialogAnswers answers;
        answers.queueFiles({m_dir->filePath("pack.mrpack")});
        QSignalSpy finished(&dialog, &ExportPackDialog::embeddedFinished);
        button(dialog, QDialogButtonBox::Ok)->click();
        QCOMPARE(finished.size(), closed ? 1 : 0);
        // No reply is queued for the message box, so it is still open after the click and is
        // looked up among the dialog's children. Hidden boxes are skipped.
        QMessageBox* shown = nullptr;
        for (QMessageBox* each : dialog.findChildren<QMessageBox*>()) {
            if (each->isVisible())
                shown = each;
        }
        // With no box open this compares a null QString with an empty one, which Qt treats as
        // equal.
        QCOMPARE(shown ? shown->windowTitle() : QString(), box);
        if (shown && box == "Task aborted")
            QCOMPARE(shown->text(), QStringLiteral("The task has been aborted by the user."));
        if (shown && box == "Error")
            QCOMPARE(shown->text(), QStringLiteral("disk full"));
    }

    // What the export left out (links out of the instances folder) is shown once the pack is written,
    // before the dialog ends.
    void leftOutFilesAreShown_data()
    {
        QTest::addColumn<bool>("curseforge");
        QTest::newRow("modrinth") << false;
        QTest::newRow("curseforge") << true;
    }
    void leftOutFilesAreShown()
    {
        QFETCH(bool, curseforge);
        makeInstance();
        TestExportPackDialog dialog(m_instance.get(), nullptr, curseforge ? flame : modrinth, true);
        dialog.end = EndingTask::End::Succeed;
        // The second warning carries markup on purpose: read as rich text, its <b> tags would
        // vanish from the message.
        dialog.warnings = {QStringLiteral("saves was left out: it is a link to /home/u/saves, which is not part of the export."),
                           QStringLiteral("<b>mods</b>/a.jar was left out: it is a link to a file that does not exist.")};
        DialogAnswers answers;
        answers.queueFiles({m_dir->filePath("pack.zip")});
        // Stays empty if the second dialog is not a message box, and the comparison below then
        // fails.
        std::optional<Qt::TextFormat> format;
        answers.queue([&format](QDialog* shown) {
            if (auto* box = qobject_cast<QMessageBox*>(shown))
                format = box->textFormat();
            return DialogAnswers::answerButton(QMessageBox::Ok)(shown);
        });
        QSignalSpy finished(&dialog, &ExportPackDialog::embeddedFinished);
        button(dialog, QDialogButtonBox::Ok)->click();
        // Entry 0 is the file chooser and entry 1 the warning box.
        QCOMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen()[1].title, QStringLiteral("Export warnings"));
        // A file's name is shown as it is, whatever it looks like.
        QCOMPARE(format, std::optional<Qt::TextFormat>(Qt::PlainText));
        QCOMPARE(answers.seen()[1].text,
                 QStringLiteral("The pack was exported, with these warnings:\n"
                                "saves was left out: it is a link to /home/u/saves, which is not part of the export.\n"
                                "<b>mods</b>/a.jar was left out: it is a link to a file that does not exist."));
        // Reported once, and as accepted: warnings do not turn a finished export into a failed
        // one.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    }

    void withoutAnExportTaskTheDialogSaysSo()
    {
        makeInstance();
        // end is left unset, so makeExportTask() returns null once the file is chosen. The dialog
        // has to show an error and stay open.
        TestExportPackDialog dialog(m_instance.get(), nullptr, modrinth);
        DialogAnswers answers;
        answers.queueFiles({m_dir->filePath("pack.mrpack")});
        answers.queueButton(QMessageBox::Ok);
        QSignalSpy finished(&dialog, &QDialog::finished);
        button(dialog, QDialogButtonBox::Ok)->click();
        QCOMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen()[1].title, QStringLiteral("Error"));
        QCOMPARE(finished.size(), 0);
    }
};

// The Q_OBJECT classes are defined in this .cpp, so their meta-object code is included below,
// after them. Without it the test would not link.
QTEST_MAIN(ExportPackDialogTest)
#include "tst_ExportPackDialog.moc"
