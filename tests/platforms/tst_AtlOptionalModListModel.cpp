/*
 * Drives AtlOptionalModListModel through its item-model interface and compares the resulting
 * choice of mods with an expected list. Mods are written as short text specs that mod() and mods()
 * turn into VersionMod values, packVersion() supplies the colour and warning tables those specs
 * refer to, and chosen() reads the selection back. The share-code tests set a route on m_server
 * before the model asks for it, which works because initTestCase() points the API base of the
 * services at that server. Server and services live for the whole run, so a route stays until it
 * is replaced or cleared, while the models are built anew inside the test functions.
 */
#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "MessageCapture.h"
#include "ShownToolTip.h"
#include "TestHttpServer.h"
#include "TestServices.h"
#include "TestUserPrompt.h"
#include "atlauncher/ATLShareCode.h"
#include "atlauncher/AtlOptionalModListModel.h"

using ATLauncher::VersionMod;
using Mods = QVector<VersionMod>;
// These declarations let the types travel as QVariant values, which is how QTest keeps the cells
// of a data table; the Response column in shareCodeFailures_data() depends on it.
Q_DECLARE_METATYPE(Mods)
Q_DECLARE_METATYPE(TestHttpServer::Response)

namespace {

// A mod written as "name" with optional parts: "+selected", "+recommended", "+hidden",
// "group=g", "needs=a,b", "colour=c", "warning=w".
VersionMod mod(const QString& spec)
{
    // Spaces separate the parts, so neither a name nor a value can contain one. Longer texts have
    // to come from the tables in packVersion() or be set on the finished mod.
    const QStringList parts = spec.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    VersionMod result;
    result.name = parts.value(0);
    result.description = "About " + result.name;
    result.optional = true;
    // mid(1) skips the name. "a +selected group=g needs=b,c" becomes the name a, selected set,
    // group g and depends [b, c]. A part that matches no branch is ignored without a message, so a
    // typo in a spec yields a mod that lacks the property.
    for (const QString& part : parts.mid(1)) {
        if (part == "+selected")
            result.selected = true;
        else if (part == "+recommended")
            result.recommended = true;
        else if (part == "+hidden")
            result.effectivelyHidden = true;
        else if (part.startsWith("group="))
            result.group = part.mid(6);
        else if (part.startsWith("needs="))
            result.depends = part.mid(6).split(QLatin1Char(','));
        else if (part.startsWith("colour="))
            result.colour = part.mid(7);
        else if (part.startsWith("warning="))
            result.warning = part.mid(8);
    }
    return result;
}

// The position in specs becomes the row in the model; the toggles and index() calls of the tests
// count on that order.
Mods mods(const QStringList& specs)
{
    Mods result;
    for (const QString& spec : specs)
        result.append(mod(spec));
    return result;
}

// The keys here are what "colour=" and "warning=" refer to. "blue" and "other" are left out on
// purpose of these tables' users: they stand for keys that a mod names but the pack does not
// define.
ATLauncher::PackVersion packVersion()
{
    ATLauncher::PackVersion version;
    version.colours.insert("red", "ff0000");
    version.warnings.insert("risky", "This mod eats worlds.");
    // Holds a tag and quotes so that warning() can tell escaped text from markup passed through.
    version.warnings.insert("linked", "<a href=\"smb://host/share\">x</a> eats worlds.");
    return version;
}

// Sends Qt::Checked whatever the state of the row, and the model flips it: the toggles {0, 0} in
// rules_data() tick row 0 and then untick it. QVERIFY returns from this helper alone, so after a
// failure the calling test still runs on.
void toggle(AtlOptionalModListModel& model, int row)
{
    QVERIFY(model.setData(model.index(row, 0), Qt::Checked, Qt::CheckStateRole));
}

// The lists are compared in order, and that order follows the rows, not the ticking: toggling 0,
// 2, 1 in "group excludes" is expected to give b before c.
QStringList chosen(const AtlOptionalModListModel& model)
{
    const QVector<QString> names = model.selectedModNames();
    return QStringList(names.begin(), names.end());
}

// Builds a successful answer, with the entries placed under data.mods.optional. The failure rows
// write their own JSON instead, leaving out or changing one part of this shape.
QByteArray shareCodeAnswer(const QList<QPair<QString, bool>>& entries)
{
    QJsonArray optional;
    for (const auto& entry : entries)
        optional.append(QJsonObject{{"name", entry.first}, {"selected", entry.second}});
    // A default QJsonValue is a JSON null, so the successful path has to accept a null message,
    // while the number in the row "message not text" has to be refused.
    const QJsonObject data{{"pack", "Pack"}, {"version", "1.0"}, {"mods", QJsonObject{{"optional", optional}}}};
    return QJsonDocument(QJsonObject{{"error", false}, {"code", 200}, {"message", QJsonValue()}, {"data", data}}).toJson();
}

}  // namespace

// The optional-mod checklist of an ATLauncher pack: the pack's defaults, the group and dependency
// rules, warnings, the bulk buttons and share codes answered by a server on 127.0.0.1.
class AtlOptionalModListModelTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_data;
    // Created in initTestCase(), as it needs the directory's path. Declared after m_data, it is
    // destroyed before the directory is removed.
    std::unique_ptr<TestServices> m_services;
    TestHttpServer m_server;

    // Starts the share code and waits until the model changed its rows or logged that warning.
    bool runShareCode(AtlOptionalModListModel& model, const QString& code, MessageCapture& capture, const QString& warning = QString())
    {
        // The spy must exist before the request starts, or a change made early would be missed.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.useShareCode(code);
        // An empty warning means that a change of rows is awaited, otherwise the log is watched.
        // The result is false after ten seconds, so callers wrap the call in QVERIFY.
        return QTest::qWaitFor([&] { return warning.isEmpty() ? !changed.isEmpty() : capture.countContaining(QtWarningMsg, warning) > 0; },
                               10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        QVERIFY(m_server.listen());
        // The server listens before its URL is asked for. The base ends in a slash, and the tests
        // route paths right below it, such as /api/v1/share-codes/ABC123.
        m_services = std::make_unique<TestServices>(m_data.path());
        m_services->atlApiBase = m_server.url("/api/v1/").toString();
    }

    // These rows check what the constructor makes of the pack's flags, before a toggle has
    // happened.
    void initialSelection_data()
    {
        QTest::addColumn<QStringList>("specs");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing selected") << QStringList{"a", "b"} << QStringList{};
        QTest::newRow("selected flags") << QStringList{"a +selected", "b", "c +selected"} << QStringList{"a", "c"};
        QTest::newRow("one group, the later wins")
            << QStringList{"a +selected group=g", "b +selected group=g", "c +selected group=h"} << QStringList{"b", "c"};
        // lib is not selected itself; a pulls it in although its row comes first.
        QTest::newRow("earlier dependency comes along") << QStringList{"lib", "a +selected needs=lib"} << QStringList{"lib", "a"};
        // The same with lib listed after a, so the result may not depend on whether the
        // dependency's row was already passed.
        QTest::newRow("later unselected dependency comes along") << QStringList{"a +selected needs=lib", "lib"} << QStringList{"a", "lib"};
        // a brings in lib, then b takes over group g and drops a. Nothing else needs the hidden
        // lib, so it goes too and b is left alone.
        QTest::newRow("group member's dependency")
            << QStringList{"a +selected group=g needs=lib", "b +selected group=g", "lib +hidden"} << QStringList{"b"};
        // lib is already on through a when its own flag is reached; the flag must not flip it off
        // again.
        QTest::newRow("later selected dependency stays")
            << QStringList{"a +selected needs=lib", "lib +selected"} << QStringList{"a", "lib"};
        // A dependency that names no mod in the list is passed over and does not stop a from being
        // chosen.
        QTest::newRow("unknown dependency") << QStringList{"a +selected needs=ghost"} << QStringList{"a"};
    }
    void initialSelection()
    {
        QFETCH(QStringList, specs);
        QFETCH(QStringList, expected);
        AtlOptionalModListModel model(nullptr, packVersion(), mods(specs));
        QCOMPARE(chosen(model), expected);
    }

    // Rows toggled in turn from the view, and the choice after each toggle.
    void rules_data()
    {
        QTest::addColumn<QStringList>("specs");
        QTest::addColumn<QList<int>>("toggles");
        QTest::addColumn<QStringList>("expected");
        // b on, a on, b off again: a is left.
        QTest::newRow("tick and untick") << QStringList{"a", "b"} << QList<int>{1, 0, 1} << QStringList{"a"};
        // a and c go on, then b takes group g from a. c names no group, so it excludes nobody and
        // stays.
        QTest::newRow("group excludes") << QStringList{"a group=g", "b group=g", "c"} << QList<int>{0, 2, 1} << QStringList{"b", "c"};
        QTest::newRow("dependency comes along") << QStringList{"a needs=b", "b"} << QList<int>{0} << QStringList{"a", "b"};
        // After the second toggle b stays, since the user can see it and untick it. The next row
        // differs just in the dependency being hidden, and there it leaves with its dependent.
        QTest::newRow("visible dependency stays") << QStringList{"a needs=b", "b"} << QList<int>{0, 0} << QStringList{"b"};
        QTest::newRow("hidden dependency leaves") << QStringList{"a needs=lib", "lib +hidden"} << QList<int>{0, 0} << QStringList{};
        // a and b both pull in lib. Unticking a must not remove it while b still needs it.
        QTest::newRow("hidden dependency still needed")
            << QStringList{"a needs=lib", "b needs=lib", "lib +hidden"} << QList<int>{0, 1, 0} << QStringList{"b", "lib"};
        // The first two toggles have already switched lib on, so the third one unticks it, and a
        // and b cannot stay without it.
        QTest::newRow("unticking a dependency unticks its dependents")
            << QStringList{"a needs=lib", "b needs=lib", "lib"} << QList<int>{0, 1, 2} << QStringList{};
        QTest::newRow("chain") << QStringList{"a needs=b", "b needs=c", "c +hidden"} << QList<int>{0} << QStringList{"a", "b", "c"};
        QTest::newRow("unknown dependency") << QStringList{"a needs=ghost", "b"} << QList<int>{0} << QStringList{"a"};
        // Following the dependencies in a circle has to come to an end, with both mods on.
        QTest::newRow("mutual dependency") << QStringList{"a needs=b", "b needs=a"} << QList<int>{0} << QStringList{"a", "b"};
        // The first toggle ticks the pair, so toggling row 1 unticks b, and a goes with it because
        // it needs b.
        QTest::newRow("unticking one of a mutual pair") << QStringList{"a needs=b", "b needs=a"} << QList<int>{0, 1} << QStringList{};
        // Rules that contradict themselves end: the mod being ticked is not flipped back by its
        // own dependency's group.
        QTest::newRow("dependency in the own group")
            << QStringList{"a group=g needs=b", "b group=g needs=a", "c"} << QList<int>{0, 2} << QStringList{"a", "b", "c"};
        // Both rows carry the same name and group. Ticking row 0 is expected to leave the two on
        // together: the group rule does not switch off a mod of the same name.
        QTest::newRow("duplicate name in a group") << QStringList{"a group=g", "a group=g"} << QList<int>{0} << QStringList{"a", "a"};
    }
    void rules()
    {
        QFETCH(QStringList, specs);
        QFETCH(QList<int>, toggles);
        QFETCH(QStringList, expected);
        AtlOptionalModListModel model(nullptr, packVersion(), mods(specs));
        for (int row : toggles)
            toggle(model, row);
        QCOMPARE(chosen(model), expected);
    }

    void toggleReportsTheCells()
    {
        AtlOptionalModListModel model(nullptr, packVersion(), mods({"a needs=b", "b", "c"}));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        toggle(model, 0);
        // One change for a and one for b, which a pulls in. The untouched c must not be reported.
        QCOMPARE(changed.size(), 2);
        for (const auto& change : changed) {
            QCOMPARE(change.at(0).toModelIndex().column(), 0);
            // The range covers a single cell, the check box in column 0, so a view repaints no
            // more than what changed.
            QCOMPARE(change.at(0).toModelIndex(), change.at(1).toModelIndex());
        }
        // The dependency is reported before the mod that was toggled.
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 0);
        // Ticking goes through Qt::CheckStateRole; another role is refused with false, and c stays
        // off.
        QVERIFY(!model.setData(model.index(2, 0), true, Qt::EditRole));
        QCOMPARE(chosen(model), QStringList({"a", "b"}));
    }

    void warning_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QList<UserPrompt::Answer>>("answers");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("text");
        // The expected question is the warning from the table, two line breaks and the fixed
        // sentence. It is compared whole, so a change of wording in the model shows up here.
        const QString risky = QStringLiteral("This mod eats worlds.<br><br>Are you sure that you want to enable this mod?");
        QTest::newRow("yes") << "a warning=risky" << QList<UserPrompt::Answer>{UserPrompt::Answer::Yes} << true << true << risky;
        QTest::newRow("no") << "a warning=risky" << QList<UserPrompt::Answer>{UserPrompt::Answer::No} << true << false << risky;
        // Closing the question without an answer counts as a no.
        QTest::newRow("closed") << "a warning=risky" << QList<UserPrompt::Answer>{UserPrompt::Answer::Cancel} << true << false << risky;
        // The mod names a warning that the table lacks. There is no text to show, so it is ticked
        // without a question.
        QTest::newRow("warning not in the table") << "a warning=other" << QList<UserPrompt::Answer>{} << false << true << QString();
        QTest::newRow("no warning") << "a" << QList<UserPrompt::Answer>{} << false << true << QString();
        // The pack's warning goes into the question's markup as text.
        QTest::newRow("markup in the warning")
            << "a warning=linked" << QList<UserPrompt::Answer>{UserPrompt::Answer::Yes} << true << true
            << "&lt;a href=&quot;smb://host/share&quot;&gt;x&lt;/a&gt; eats worlds.<br><br>Are you sure that you want to enable this mod?";
    }
    void warning()
    {
        QFETCH(QString, spec);
        QFETCH(QList<UserPrompt::Answer>, answers);
        QFETCH(bool, asked);
        QFETCH(bool, ticked);
        QFETCH(QString, text);
        // The prompt is not handed to the model. It has to be alive, with its answers set, by the
        // time toggle() makes the model ask.
        TestUserPrompt prompt;
        prompt.answers = answers;
        AtlOptionalModListModel model(nullptr, packVersion(), mods({spec}));
        toggle(model, 0);
        QCOMPARE(prompt.asked.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(prompt.asked.first().title, QStringLiteral("Warning"));
            QCOMPARE(prompt.asked.first().text, text);
            // The line breaks in the text need rich text, and that is why the pack's own part of
            // it has to be escaped.
            QVERIFY(prompt.asked.first().richText);
        }
        QCOMPARE(model.index(0, 0).data(Qt::CheckStateRole).toInt(), int(ticked ? Qt::Checked : Qt::Unchecked));
        if (ticked) {
            // Unticking never asks.
            toggle(model, 0);
            QCOMPARE(prompt.asked.size(), asked ? 1 : 0);
            QVERIFY(chosen(model).isEmpty());
        }
    }

    void bulkButtons()
    {
        // Rows 0 to 6 are a, b, c, d, lib, e and f. c is selected but not recommended, so
        // selectRecommended() has to switch it off.
        AtlOptionalModListModel model(nullptr, packVersion(),
                                      mods({"a group=g +recommended", "b group=g +recommended", "c +selected", "d +recommended needs=lib",
                                            "lib +hidden", "e needs=f", "f"}));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.selectRecommended();
        // Groups are ignored; what a recommended mod needs comes along.
        QCOMPARE(chosen(model), QStringList({"a", "b", "d", "lib"}));
        // A bulk change is reported once, as a range from the first row to the last in the check
        // box column, unlike the single cells of a toggle.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), model.index(0, 0));
        QCOMPARE(changed.first().at(1).toModelIndex(), model.index(6, 0));
        // The dependency is recorded: unticking d takes the hidden library with it.
        toggle(model, 3);
        QCOMPARE(chosen(model), QStringList({"a", "b"}));
        // Row 5 is e, which pulls in f; the dependency rules still hold after a bulk change.
        toggle(model, 5);
        QCOMPARE(chosen(model), QStringList({"a", "b", "e", "f"}));
        // The two toggles have emitted changes of their own. Without this the count below would
        // include them.
        changed.clear();
        model.clearAll();
        QVERIFY(chosen(model).isEmpty());
        QCOMPARE(changed.size(), 1);
    }

    void presentation()
    {
        // "red" is in the pack's colour table and "blue" is not, so the two rows show both
        // outcomes of the lookup.
        AtlOptionalModListModel model(nullptr, packVersion(), mods({"a colour=red +selected", "b colour=blue"}));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 3);
        // A row has no children; views that treat the model as a tree rely on the zero.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("a"));
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("About a"));
        QCOMPARE(model.index(0, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("About a"));
        QVERIFY(!model.index(0, 1).data(Qt::ToolTipRole).isValid());
        // The check box column carries no text, so its display role is empty, and the other
        // columns have no check state in turn.
        QVERIFY(!model.index(0, 0).data().isValid());
        QCOMPARE(model.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(!model.index(0, 1).data(Qt::CheckStateRole).isValid());
        // The pack's red, as red as still reads on the rows.
        const QColor red = model.index(0, 1).data(Qt::ForegroundRole).value<QColor>();
        // The exact shade is left open because the model may adapt it to the background. What must
        // hold is the hue: 0 is red, with equal green and blue parts.
        QCOMPARE(red.hsvHue(), 0);
        QVERIFY(red.red() > 0 && red.green() == red.blue());
        // For an unknown colour no brush is returned, so the view keeps its own text colour.
        QVERIFY(!model.index(1, 1).data(Qt::ForegroundRole).isValid());
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString());
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Description"));
        QVERIFY(!model.headerData(1, Qt::Vertical).isValid());
        QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable));
    }

    // The description comes with the pack: its tip shows it as the cell does, as written.
    void descriptionShowsInTheTipAsWritten()
    {
        // The description is set afterwards because a spec cannot contain spaces and mod() fills
        // in a text of its own.
        Mods list = mods({"a"});
        list[0].description = QStringLiteral("<img src=\"/etc/hostname\"><b>Big</b> & new");
        AtlOptionalModListModel model(nullptr, packVersion(), list);
        // Compares the text a user would read, not the raw role data: the tag, the bold markers
        // and the ampersand have to appear literally.
        QCOMPARE(shownToolTip(model.index(0, 2).data(Qt::ToolTipRole).toString()), list[0].description);
    }

    void shareCodeApplies()
    {
        MessageCapture capture;
        // The answer holds three cases: b to be switched on, ghost that the pack does not list,
        // and a to be switched off.
        m_server.route("/api/v1/share-codes/ABC123",
                       TestHttpServer::Response::ok(shareCodeAnswer({{"b", true}, {"ghost", true}, {"a", false}}), "application/json"));
        AtlOptionalModListModel model(nullptr, packVersion(), mods({"a +selected", "b group=g", "c +selected", "d needs=e", "e"}));
        QVERIFY(runShareCode(model, "ABC123", capture));
        // The code replaces the choice and does not add to it. a is off by its entry, c was
        // selected but is not mentioned and goes off as well, and ghost is ignored.
        QCOMPARE(chosen(model), QStringList({"b"}));
        QCOMPARE(m_server.requestsTo("/api/v1/share-codes/ABC123").size(), 1);

        // What a chosen mod needs comes along.
        m_server.route("/api/v1/share-codes/DEP", TestHttpServer::Response::ok(shareCodeAnswer({{"d", true}}), "application/json"));
        QVERIFY(runShareCode(model, "DEP", capture));
        // b from the code before is gone, and d has brought e along.
        QCOMPARE(chosen(model), QStringList({"d", "e"}));

        // None of its names is listed: every row goes off.
        m_server.route("/api/v1/share-codes/NONE", TestHttpServer::Response::ok(shareCodeAnswer({{"ghost", true}}), "application/json"));
        // The wait is for a change of rows, so switching everything off has to be signalled too.
        QVERIFY(runShareCode(model, "NONE", capture));
        QVERIFY(chosen(model).isEmpty());
    }

    void shareCodeFailures_data()
    {
        QTest::addColumn<TestHttpServer::Response>("answer");
        QTest::addColumn<QString>("warning");
        const auto json = [](const QJsonObject& object) {
            return TestHttpServer::Response::ok(QJsonDocument(object).toJson(), "application/json");
        };
        QTest::newRow("not found") << TestHttpServer::Response::withStatus(404) << "Failed to fetch the ATLauncher share code:";
        // The lambda is called on the spot because dropConnection has to be set on an object
        // before it goes into the table.
        QTest::newRow("dropped") << [] {
            TestHttpServer::Response r;
            r.dropConnection = true;
            return r;
        }() << "Failed to fetch the ATLauncher share code:";
        QTest::newRow("not JSON") << TestHttpServer::Response::ok("{\"error\":", "application/json")
                                  << "Error while parsing JSON response from ATL at";
        // A well-formed error from the API is logged under its own heading, apart from the rows
        // below whose JSON does not have the expected shape.
        QTest::newRow("API error") << json({{"error", true}, {"code", 404}, {"message", "No such code"}})
                                   << "ATLauncher API Response Error";
        QTest::newRow("no code") << json({{"error", false}}) << "Error while reading response from ATLauncher:";
        QTest::newRow("no data") << json({{"error", false}, {"code", 200}}) << "Error while reading response from ATLauncher:";
        // The envelope is complete and just the name of the single entry is missing; that is
        // enough to refuse the whole answer.
        QTest::newRow("entry without name")
            << json({{"error", false},
                     {"code", 200},
                     {"data", QJsonObject{{"pack", "P"},
                                          {"version", "1"},
                                          {"mods", QJsonObject{{"optional", QJsonArray{QJsonObject{{"selected", true}}}}}}}}})
            << "Error while reading response from ATLauncher:";
        QTest::newRow("message not text") << json({{"error", true}, {"code", 500}, {"message", 3}})
                                          << "Error while reading response from ATLauncher:";
    }
    void shareCodeFailures()
    {
        QFETCH(TestHttpServer::Response, answer);
        QFETCH(QString, warning);
        MessageCapture capture;
        m_server.route("/api/v1/share-codes/BAD", answer);
        // a starts selected, so a failed code that cleared the choice would be noticed.
        AtlOptionalModListModel model(nullptr, packVersion(), mods({"a +selected", "b"}));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(runShareCode(model, "BAD", capture, warning));
        QCOMPARE(chosen(model), QStringList({"a"}));
        // Nothing may have been applied halfway either: a refused answer leaves the rows without a
        // signal.
        QVERIFY(changed.isEmpty());
    }

    // Whatever the user types stays one path segment below "share-codes/".
    void shareCodeIsOnePathSegment()
    {
        MessageCapture capture;
        QList<QByteArray> targets;
        // The handler holds a reference to targets, so that list has to live as long as the route.
        m_server.routePrefix("/api/", [&targets](const TestHttpServer::Request& request) {
            targets.append(request.target);
            return TestHttpServer::Response::ok(shareCodeAnswer({{"b", true}}), "application/json");
        });
        AtlOptionalModListModel model(nullptr, packVersion(), mods({"a", "b"}));
        QVERIFY(runShareCode(model, "../../x?y=1#z", capture));
        QCOMPARE(targets.size(), 1);
        // Unescaped, the input would climb two folders and start a query and a fragment. Escaped,
        // "/" is %2F, "?" is %3F, "=" is %3D and "#" is %23; the dots may stay, as no slash
        // follows them.
        QCOMPARE(targets.first(), QByteArray("/api/v1/share-codes/..%2F..%2Fx%3Fy%3D1%23z"));
        QCOMPARE(chosen(model), QStringList({"b"}));
        // The prefix route would otherwise answer the API requests of later tests and write to the
        // local list.
        m_server.clearRoutes();
    }

    // A second code replaces the first request; the first one's answer never lands.
    void newCodeReplacesRunningRequest()
    {
        MessageCapture capture;
        TestHttpServer::Response slow = TestHttpServer::Response::ok(shareCodeAnswer({{"a", true}}), "application/json");
        // Holds the answer back so that this request is still running when the second code
        // arrives.
        slow.stallAfter = 0;
        m_server.route("/api/v1/share-codes/SLOW", slow);
        m_server.route("/api/v1/share-codes/FAST", TestHttpServer::Response::ok(shareCodeAnswer({{"b", true}}), "application/json"));
        AtlOptionalModListModel model(nullptr, packVersion(), mods({"a", "b"}));
        model.useShareCode("SLOW");
        // Waits until the first request has reached the server; otherwise it could be replaced
        // before it was ever sent.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.hits("/api/v1/share-codes/SLOW"), 1, 10000);
        QVERIFY(runShareCode(model, "FAST", capture));
        QCOMPARE(chosen(model), QStringList({"b"}));
        // Gives an answer or error of the first request time to arrive, since the choice was
        // already right before the wait.
        QTest::qWait(50);
        QCOMPARE(chosen(model), QStringList({"b"}));
        // Giving up the first request is intended and must not be logged as a failed fetch.
        QCOMPARE(capture.countContaining(QtWarningMsg, "Failed to fetch the ATLauncher share code:"), 0);
    }

    // Destroying the model with a request running leaves nothing behind to call it.
    void destroyedWhileRequesting()
    {
        TestHttpServer::Response slow = TestHttpServer::Response::ok(shareCodeAnswer({{"a", true}}), "application/json");
        slow.stallAfter = 0;
        m_server.route("/api/v1/share-codes/STALL", slow);
        // Kept on the heap so that it can be destroyed at a chosen moment, while its request is
        // running.
        auto model = std::make_unique<AtlOptionalModListModel>(nullptr, packVersion(), mods({"a"}));
        model->useShareCode("STALL");
        QTRY_COMPARE_WITH_TIMEOUT(m_server.hits("/api/v1/share-codes/STALL"), 1, 10000);
        model.reset();
        // Runs the event loop once more; a callback still bound to the destroyed model would be
        // called here.
        QTest::qWait(20);
    }
};

// The class with Q_OBJECT is defined in this source, so its generated moc code has to be included
// after the definition.
QTEST_MAIN(AtlOptionalModListModelTest)
#include "tst_AtlOptionalModListModel.moc"
