/*
 * Plays a user through the ATLauncher dialogs by means of queued callbacks. The helpers build one
 * sample pack, which goes either straight into the checklist dialog or through
 * AtlUserInteractionSupportImpl, whose calls block until the dialog closes. A callback queued
 * beforehand therefore does the clicking while the call is still running, and the test checks the
 * returned value afterwards. Share codes are answered by the local test server, and the version
 * lists come from the same fixture's metadata index.
 */
#include <QHeaderView>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "DialogAnswers.h"
#include "Index.h"
#include "MetaVersionList.h"
#include "NewInstanceFixture.h"
#include "UiShots.h"
#include "dialogs/MessageBoxUserPrompt.h"
#include "pages/modplatform/atlauncher/AtlOptionalModDialog.h"
#include "pages/modplatform/atlauncher/AtlUserInteractionSupportImpl.h"
#include "versionselect/VersionListView.h"
#include "versionselect/VersionSelectDialog.h"
#include "versionselect/VersionSelectWidget.h"
#include "widgets/ModListView.h"

using ATLauncher::VersionMod;

namespace {

// Builds an optional mod; what is not set here keeps its default until packMods() fills it in.
// Dependencies are given by mod name, so they must match the other mod's name exactly.
VersionMod mod(const QString& name, bool selected = false, bool recommended = false, const QStringList& depends = {})
{
    VersionMod result;
    result.name = name;
    result.description = "What " + name + " does";
    result.optional = true;
    result.selected = selected;
    result.recommended = recommended;
    result.depends = depends;
    return result;
}

ATLauncher::PackVersion pack()
{
    ATLauncher::PackVersion version;
    version.version = "1.0";
    version.minecraft = "1.20.1";
    // Warnings and colours are tables looked up by key: a mod whose warning is "risky" shows this
    // text, and one whose colour is "gold" gets d4af37.
    version.warnings.insert("risky", "This mod eats worlds.");
    version.colours.insert("gold", "d4af37");
    return version;
}

// The order of the returned list fixes the row numbers used in the "tick N" steps: 0 Map, 1 Map
// Library, 2 Shaders, 3 Sounds, 4 Music. Reordering it would make those steps hit other mods.
QVector<VersionMod> packMods()
{
    VersionMod shaders = mod("Shaders", false, true);
    shaders.warning = "risky";
    VersionMod map = mod("Map", true, true, {"Map Library"});
    map.colour = "gold";
    // Not selected itself; it appears in the default result because Map, which is, depends on it.
    VersionMod library = mod("Map Library");
    library.library = true;
    library.effectivelyHidden = true;
    VersionMod sounds = mod("Sounds");
    sounds.group = "audio";
    VersionMod music = mod("Music", true);
    // Shares a group with Sounds, and of the two just one can be on. Music starts selected, so
    // ticking Sounds has to switch it off.
    music.group = "audio";
    return {map, library, shaders, sounds, music};
}

// Found by object name, and the result is used unchecked, so the dialog's list must keep the name
// "treeView".
ModListView* view(QDialog* dialog)
{
    return dialog->findChild<ModListView*>("treeView");
}

// The names passed here are the buttons' object names, which answers_data() also uses as step
// words.
void click(QDialog* dialog, const char* button)
{
    dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
}

// What the view does when the user clicks a row's check box.
void tick(QDialog* dialog, int row)
{
    // The value sent is Checked even if the row is already on. "tick 0" on the selected Map is
    // expected to switch it off, so the model has to treat the edit as a toggle.
    QAbstractItemModel* model = view(dialog)->model();
    model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
}

// Builds the server's reply to a share code. The choices sit under data, mods, optional, with one
// name and selected flag for each pair passed in.
QByteArray shareCode(const QList<QPair<QString, bool>>& mods)
{
    QJsonArray optional;
    for (const auto& entry : mods)
        optional.append(QJsonObject{{"name", entry.first}, {"selected", entry.second}});
    return QJsonDocument(
               QJsonObject{{"error", false},
                           {"code", 200},
                           {"data", QJsonObject{{"pack", "P"}, {"version", "1.0"}, {"mods", QJsonObject{{"optional", optional}}}}}})
        .toJson();
}

// Types the code and closes the prompt through accept(); a dialog that is not an input prompt is
// answered with Rejected.
DialogAnswers::Answer typeCode(const QString& code)
{
    return [code](QDialog* dialog) -> int {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        if (!input)
            return QDialog::Rejected;
        input->setTextValue(code);
        input->accept();
        return QDialog::Accepted;
    };
}

}  // namespace

// The ATLauncher install's questions as the user meets them: the optional-mod checklist with its
// buttons, warnings and share codes, the loader version chooser and the pack's message.
class AtlOptionalModDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<NewInstanceFixture> m_fixture;
    // Handed to UserPrompt as a plain pointer, so it is a member that outlives each test, and
    // cleanup() takes it out again.
    MessageBoxUserPrompt m_prompt;

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<NewInstanceFixture>();
        QVERIFY(m_fixture->listening);
        // Sends share-code requests to the local server: the code Xy12 then asks for
        // /api/v1/share-codes/Xy12, the route set up in shareCodes().
        m_fixture->services->atlApiBase = m_fixture->server->url("/api/v1/").toString();
        // Warnings now appear as real message boxes, which the queued answers can press buttons
        // on.
        UserPrompt::install(&m_prompt);
    }
    void cleanup()
    {
        UserPrompt::install(nullptr);
        // Called while the server and services still exist, since reset() destroys them with the
        // fixture.
        m_fixture->settle();
        m_fixture.reset();
    }

    void form()
    {
        AtlOptionalModDialog dialog(nullptr, pack(), packMods());
        QCOMPARE(dialog.objectName(), QStringLiteral("AtlOptionalModDialog"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Mods To Install"));
        QCOMPARE(dialog.size(), QSize(550, 310));
        const QList<QPair<const char*, QString>> buttons = {{"shareCodeButton", "Use Share Code"},
                                                            {"selectRecommendedButton", "Select Recommended"},
                                                            {"clearAllButton", "Clear All"},
                                                            {"installButton", "Install"}};
        for (const auto& [name, text] : buttons)
            QCOMPARE(dialog.findChild<QPushButton*>(QString::fromLatin1(name))->text(), text);
        // As the default button it is what Enter presses.
        QVERIFY(dialog.findChild<QPushButton*>("installButton")->isDefault());
        ModListView* list = view(&dialog);
        QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(list->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
        QCOMPARE(list->header()->sectionResizeMode(1), QHeaderView::ResizeToContents);
        QCOMPARE(list->header()->sectionResizeMode(2), QHeaderView::Stretch);
        // The hidden library still has its row in the model, so all five mods are counted.
        QCOMPARE(list->model()->rowCount(), 5);
        QCOMPARE(list->model()->index(0, 1).data().toString(), QStringLiteral("Map"));
        // The pack's defaults, with the library the map needs.
        QCOMPARE(dialog.selectedModNames(), QVector<QString>({"Map", "Map Library", "Music"}));
        dialog.show();
        UiShots::save(&dialog, "AtlOptionalModDialog");
    }

    void answers_data()
    {
        QTest::addColumn<QStringList>("steps");  // button names, "tick N", "no N" (tick, decline the warning), "yes N", "close"
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("defaults") << QStringList{} << true << QStringList{"Map", "Map Library", "Music"};
        // Closing the dialog gives no result at all, whereas unticking everything and installing
        // gives a result that is an empty list. The answered column keeps the two apart.
        QTest::newRow("closed") << QStringList{"close"} << false << QStringList{};
        QTest::newRow("all unticked") << QStringList{"clearAllButton"} << true << QStringList{};
        // Map and Shaders are the recommended ones; Map Library follows because Map needs it.
        QTest::newRow("recommended") << QStringList{"clearAllButton", "selectRecommendedButton"} << true
                                     << QStringList{"Map", "Map Library", "Shaders"};
        QTest::newRow("group switches") << QStringList{"tick 3"} << true << QStringList{"Map", "Map Library", "Sounds"};
        QTest::newRow("unticking the map takes its library") << QStringList{"tick 0"} << true << QStringList{"Music"};
        QTest::newRow("warning declined") << QStringList{"no 2"} << true << QStringList{"Map", "Map Library", "Music"};
        // Shaders comes before Music although it was ticked last, so names are returned in pack
        // order.
        QTest::newRow("warning accepted") << QStringList{"yes 2"} << true << QStringList{"Map", "Map Library", "Shaders", "Music"};
    }
    void answers()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, answered);
        QFETCH(QStringList, expected);
        DialogAnswers dialogs;
        QStringList warnings;
        // Runs inside chooseOptionalMods() below, while this function's locals are alive, so
        // capturing them by reference is fine.
        dialogs.queue([&](QDialog* dialog) -> int {
            for (const QString& step : steps) {
                const QStringList parts = step.split(' ');
                if (parts.first() == "close") {
                    dialog->reject();
                    // Returns at once, because clicking Install after the reject would act on a
                    // closed dialog.
                    return dialog->result();
                }
                if (parts.size() == 1) {
                    click(dialog, parts.first().toLatin1().constData());
                    continue;
                }
                // The warning opens during the tick and blocks until it is answered, so its button
                // has to be queued before tick() is called.
                if (parts.first() != "tick")
                    dialogs.queueButton(parts.first() == "yes" ? QMessageBox::Yes : QMessageBox::No);
                tick(dialog, parts.at(1).toInt());
            }
            click(dialog, "installButton");
            return dialog->result();
        });
        AtlUserInteractionSupportImpl support(nullptr);
        const auto result = support.chooseOptionalMods(pack(), packMods());
        QCOMPARE(result.has_value(), answered);
        if (answered)
            QCOMPARE(QStringList(result->begin(), result->end()), expected);
        // Steps that raise no warning pass through here without a comparison.
        for (const auto& seen : dialogs.seen()) {
            if (seen.title == "Warning")
                QCOMPARE(seen.text, QStringLiteral("This mod eats worlds.<br><br>Are you sure that you want to enable this mod?"));
        }
    }

    void shareCodes()
    {
        TestHttpServer& server = *m_fixture->server;
        // The reply names two of the five mods, one on and one off, and says nothing about the
        // others.
        server.route("/api/v1/share-codes/Xy12",
                     TestHttpServer::Response::ok(shareCode({{"Sounds", true}, {"Shaders", false}}), "application/json"));
        AtlOptionalModDialog dialog(nullptr, pack(), packMods());
        DialogAnswers dialogs;

        // Cancelled and empty codes ask nothing of the server.
        dialogs.queue([](QDialog* input) -> int {
            input->reject();
            return QDialog::Rejected;
        });
        click(&dialog, "shareCodeButton");
        dialogs.queue(typeCode(QString()));
        // The empty code leads to a second dialog, the complaint, which needs an answer of its
        // own.
        dialogs.queueButton(QMessageBox::Ok);
        click(&dialog, "shareCodeButton");
        // The cancelled prompt, the prompt with the empty code and the complaint about it.
        QCOMPARE(dialogs.seen().size(), 3);
        QCOMPARE(dialogs.seen().at(0).title, QStringLiteral("Select a share code"));
        QCOMPARE(dialogs.seen().at(2).text, QStringLiteral("No share code specified!"));
        // Neither attempt may disturb the pack's defaults.
        QCOMPARE(dialog.selectedModNames(), QVector<QString>({"Map", "Map Library", "Music"}));

        dialogs.queue(typeCode("Xy12"));
        click(&dialog, "shareCodeButton");
        // The reply arrives later through the event loop, so the selection is polled for up to ten
        // seconds. Map and Music, which the code does not mention, end up off: a share code
        // replaces the selection instead of adding to it.
        QTRY_COMPARE_WITH_TIMEOUT(dialog.selectedModNames(), QVector<QString>({"Sounds"}), 10000);
        // One request in all, which also shows that the two earlier attempts sent none for this
        // code.
        QCOMPARE(server.hits("/api/v1/share-codes/Xy12"), 1);
        dialog.show();
        UiShots::save(&dialog, "AtlOptionalModDialog-share-code");
    }

    void chooseVersion_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("game");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("chosen");
        // 47.2.0 comes first but only 47.1.0 is recommended; 25.0.219 is recommended for another game.
        QTest::newRow("forge for 1.20.1") << "net.minecraftforge"
                                          << "1.20.1" << QStringList{"47.2.0", "47.1.0"} << "47.1.0";
        QTest::newRow("forge for 1.13.2") << "net.minecraftforge"
                                          << "1.13.2" << QStringList{"25.0.219"} << "25.0.219";
        QTest::newRow("no forge for that game") << "net.minecraftforge"
                                                << "1.7.10" << QStringList{} << "";
        // With no game given both loaders are listed, and the second row is the one chosen, so the
        // preselection is not simply the first row.
        QTest::newRow("fabric without a game") << "net.fabricmc.fabric-loader"
                                               << "" << QStringList{"0.15.0", "0.14.21"} << "0.14.21";
    }
    void chooseVersion()
    {
        QFETCH(QString, uid);
        QFETCH(QString, game);
        QFETCH(QStringList, shown);
        QFETCH(QString, chosen);
        const auto list = m_fixture->services->metadataIndex()->get(uid);
        DialogAnswers dialogs;
        QStringList rows;
        QString title;
        // Starts as true so that the check below fails if the callback never reaches the dialog.
        bool cancelEnabled = true;
        dialogs.queue([&](QDialog* dialog) -> int {
            auto* chooser = qobject_cast<VersionSelectDialog*>(dialog);
            if (!chooser)
                return QDialog::Rejected;
            title = chooser->windowTitle();
            cancelEnabled = chooser->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->isEnabled();
            chooser->prepare();
            // Loading and filling are waited for separately, since the filtered rows may show up
            // shortly after loading has ended.
            const bool loaded = QTest::qWaitFor([&] { return !chooser->widget()->isLoading(); }, 20000);
            QAbstractItemModel* model = chooser->widget()->view()->model();
            const bool filled = QTest::qWaitFor([&] { return model->rowCount() == shown.size(); }, 5000);
            for (int row = 0; row < model->rowCount(); ++row)
                rows.append(model->index(row, 0).data().toString());
            // If no rows are expected there is nothing to preselect, and waiting for a selection
            // would just run into the timeout.
            const bool current = shown.isEmpty() || QTest::qWaitFor([&] { return chooser->selectedVersion() != nullptr; }, 5000);
            // QVERIFY cannot be used in a callback that returns int, as it expands to a bare
            // return. A chooser that did not settle is logged here and shows up in the comparisons
            // after the call.
            if (!loaded || !filled || !current)
                qWarning() << "The chooser did not settle:" << loaded << filled << current;
            UiShots::save(chooser, "AtlVersionChooser");
            // Accepted without touching a row, so the version returned is the one the chooser
            // preselected.
            chooser->accept();
            return QDialog::Accepted;
        });
        AtlUserInteractionSupportImpl support(nullptr);
        QCOMPARE(support.chooseVersion(list, game), chosen);
        QCOMPARE(title, QStringLiteral("Choose Version"));
        // The install needs an answer here, so the Cancel button must be disabled.
        QVERIFY(!cancelEnabled);
        QCOMPARE(rows, shown);
    }

    void displayMessage()
    {
        DialogAnswers dialogs;
        dialogs.queue([](QDialog* dialog) -> int {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (!box)
                return QDialog::Rejected;
            UiShots::save(box, "AtlInstallMessage");
            // Pressing the real button closes the box and sets the result that is returned.
            box->button(QMessageBox::Ok)->click();
            return box->result();
        });
        QWidget parent;
        AtlUserInteractionSupportImpl support(&parent);
        support.displayMessage("Read the pack's notes first.");
        QCOMPARE(dialogs.seen().size(), 1);
        QCOMPARE(dialogs.seen().first().title, QStringLiteral("Installing"));
        QCOMPARE(dialogs.seen().first().text, QStringLiteral("Read the pack's notes first."));
        // Nothing left in the queue means the callback was really used by the message box.
        QCOMPARE(dialogs.pending(), 0);
    }

    void castsToTheInterface()
    {
        AtlUserInteractionSupportImpl support(nullptr);
        QObject* object = &support;
        // qobject_cast finds an interface only if the class declares it to Qt's meta-object
        // system, while static_cast compiles from inheritance alone. Equal pointers show that the
        // declaration is in place.
        QCOMPARE(qobject_cast<ATLauncher::UserInteractionSupport*>(object), static_cast<ATLauncher::UserInteractionSupport*>(&support));
        // Built with a null parent, the object has no QObject owner, so the local variable is the
        // one thing that destroys it.
        QVERIFY(!object->parent());
    }
};

QTEST_MAIN(AtlOptionalModDialogTest)
#include "tst_AtlOptionalModDialog.moc"
