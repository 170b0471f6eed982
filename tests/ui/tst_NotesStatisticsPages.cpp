/*
 * Checks the notes and statistics pages of an instance against real settings and a real session
 * log in a temporary folder. The tests put data into the settings or the log, build a page, and
 * read its labels or editor by object name. For the week figures a fixed clock and first weekday
 * replace the real ones, and refreshStats must follow before the labels show it. The reset tests
 * answer the page's message boxes through DialogAnswers, then look at both the labels and the log.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "DialogAnswers.h"
#include "FileSystem.h"
#include "GameInstanceFolder.h"
#include "Playtime.h"
#include "ShellTestServices.h"
#include "UiShots.h"
#include "pages/instance/NotesPage.h"
#include "pages/instance/StatisticsPage.h"
#include "settings/SettingsObject.h"

namespace {
// Monday 2026-12-28, noon.
const QDateTime monday(QDate(2026, 12, 28), QTime(12, 0));
// What the page shows for no play time at all, unlike dates, which show "Never".
const QString zero = QStringLiteral("0min 0s");

// Session start and end are in milliseconds since the epoch, while played time is in seconds: 600
// shows as "10min 0s".
qint64 ms(const QDateTime& time)
{
    return time.toMSecsSinceEpoch();
}
}  // namespace

class NotesStatisticsPagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ShellTestServices> m_services;
    std::shared_ptr<MinecraftInstance> m_instance;

    // The page names its value labels value0, value1 and so on by row. Row 0 is the total, row 2
    // the current week, row 4 the number of sessions and row 5 the last launch.
    static QString value(StatisticsPage& page, int row) { return page.findChild<QLabel*>(QStringLiteral("value%1").arg(row))->text(); }
    void writeSessions(const QList<Playtime::Session>& sessions) { Playtime::save(Playtime::logPath(*m_instance), sessions); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        GameInstanceFolder folder(QDir(m_dir->path()).filePath(QStringLiteral("instances/inst")));
        folder.writeComponents("[]");
        m_instance = folder.open(m_services->settings());
    }
    // Torn down in reverse order of init: the instance was opened with the services' settings, and
    // both have files in the folder, which goes last.
    void cleanup()
    {
        m_instance.reset();
        m_services.reset();
        m_dir.reset();
    }

    void notesRoundTripExactly()
    {
        // Markup, a newline, a tab and an ampersand: each would change if the editor read the note
        // as rich text instead of plain text.
        const QString markup = QStringLiteral("<b>not bold</b>\n\ttabbed & <i>");
        m_instance->settings()->set(QStringLiteral("notes"), markup);
        NotesPage page(m_instance.get());
        QCOMPARE(page.id(), QStringLiteral("notes"));
        auto* editor = page.findChild<QPlainTextEdit*>(QStringLiteral("noteEditor"));
        QVERIFY(editor);
        // Tab moves on to the next widget here, so a tab in a note can come from the stored text
        // but not from the Tab key.
        QVERIFY(editor->tabChangesFocus());
        QCOMPARE(editor->toPlainText(), markup);
        UiShots::save(&page, QStringLiteral("NotesPage"));

        editor->clear();
        QTest::keyClicks(editor, QStringLiteral("<p>typed</p>"));
        QVERIFY(page.apply());
        QCOMPARE(m_instance->settings()->get(QStringLiteral("notes")).toString(), QStringLiteral("<p>typed</p>"));
        // An emptied editor must overwrite the old note with empty text, not leave it in place.
        editor->clear();
        page.apply();
        QCOMPARE(m_instance->settings()->get(QStringLiteral("notes")).toString(), QString());
    }

    void newInstanceShowsEmptyValues()
    {
        StatisticsPage page(m_instance.get());
        QCOMPARE(page.id(), QStringLiteral("statistics"));
        QCOMPARE(value(page, 0), zero);
        QCOMPARE(value(page, 1), QStringLiteral("Never"));
        QCOMPARE(value(page, 2), zero);
        QCOMPARE(value(page, 3), zero);
        QCOMPARE(value(page, 4), QStringLiteral("0"));
        QCOMPARE(value(page, 5), QStringLiteral("Never"));
        QCOMPARE(value(page, 6), QStringLiteral("Never"));
    }

    // A session belongs to the week it ended in. Sunday 22:00 to Monday 01:00 counts in a week
    // that starts on Monday, though it began before it. One that ended at 22:10 on Sunday counts
    // only if the week starts on Sunday.
    void weekFollowsTheFirstDay_data()
    {
        QTest::addColumn<int>("firstDay");
        QTest::addColumn<QDateTime>("started");
        QTest::addColumn<QDateTime>("ended");
        QTest::addColumn<bool>("inWeek");
        const QDateTime sunday(QDate(2026, 12, 27), QTime(22, 0));
        QTest::newRow("Sunday to Monday, Monday first") << int(Qt::Monday) << sunday << monday.addSecs(-11 * 3600) << true;
        QTest::newRow("ended Sunday, Sunday first") << int(Qt::Sunday) << sunday << sunday.addSecs(600) << true;
        QTest::newRow("ended Sunday, Monday first") << int(Qt::Monday) << sunday << sunday.addSecs(600) << false;
    }
    void weekFollowsTheFirstDay()
    {
        QFETCH(int, firstDay);
        QFETCH(QDateTime, started);
        QFETCH(QDateTime, ended);
        QFETCH(bool, inWeek);
        writeSessions({{ms(started), ms(ended), 600}});
        StatisticsPage page(m_instance.get());
        // The clock stands at Monday noon, so the result does not depend on the day the test runs
        // or on the system's first weekday.
        page.setClock([] { return monday; }, Qt::DayOfWeek(firstDay));
        page.refreshStats();
        // Only the week row depends on the first day; the rows below count the session in either
        // case.
        QCOMPARE(value(page, 2), inWeek ? QStringLiteral("10min 0s") : zero);
        QCOMPARE(value(page, 3), QStringLiteral("10min 0s"));
        QCOMPARE(value(page, 4), QStringLiteral("1"));
        QCOMPARE(value(page, 6), QStringLiteral("10min 0s"));
    }

    void resetKeepsTheLastLaunch()
    {
        writeSessions({{ms(monday.addSecs(-7200)), ms(monday.addSecs(-3600)), 3600}});
        auto settings = m_instance->settings();
        // The total comes from this setting and not from the log: the log holds one hour, yet the
        // page shows "2h 0min".
        settings->set(QStringLiteral("totalTimePlayed"), 7200);
        settings->set(QStringLiteral("lastTimePlayed"), 3600);
        settings->set(QStringLiteral("lastLaunchTime"), ms(monday.addSecs(-7200)));
        StatisticsPage page(m_instance.get());
        page.setClock([] { return monday; }, Qt::Monday);
        page.refreshStats();
        QCOMPARE(value(page, 0), QStringLiteral("2h 0min"));
        UiShots::save(&page, QStringLiteral("StatisticsPage"));

        {
            DialogAnswers answers;
            answers.queueButton(QMessageBox::No);
            QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("resetButton")), Qt::LeftButton);
            QCOMPARE(answers.seen().size(), 1);
            QCOMPARE(answers.seen().first().title, QStringLiteral("Reset statistics"));
        }
        // Answering No must leave the figures as they were.
        QCOMPARE(value(page, 0), QStringLiteral("2h 0min"));

        DialogAnswers answers;
        answers.queueButton(QMessageBox::Yes);
        QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("resetButton")), Qt::LeftButton);
        QCOMPARE(value(page, 0), zero);
        QCOMPARE(value(page, 1), QStringLiteral("Never"));
        QCOMPARE(value(page, 4), QStringLiteral("0"));
        QCOMPARE(value(page, 6), QStringLiteral("Never"));
        // The launch time is not a play statistic, so it survives the reset. The log file also
        // stays, but with no sessions in it.
        QVERIFY(value(page, 5) != QStringLiteral("Never"));
        QVERIFY(Playtime::load(*m_instance).isEmpty());
        QVERIFY(QFile::exists(Playtime::logPath(*m_instance)));
    }

    void failedLogResetIsTold()
    {
        // A folder where the session log should be cannot be replaced by a file.
        QVERIFY(QDir().mkpath(Playtime::logPath(*m_instance)));
        StatisticsPage page(m_instance.get());
        DialogAnswers answers;
        answers.queueButton(QMessageBox::Yes);
        // Has to be set up before the reset. It also makes the warning required, since Qt Test
        // fails a test whose expected message never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Playtime: failed to clear session log")));
        page.resetStatistics();
        // The first box is the question and the second tells of the failure, so the user is not
        // left thinking the log was cleared.
        QTRY_COMPARE(answers.seen().size(), 2);
        QCOMPARE(answers.seen().last().title, QStringLiteral("Error"));
    }

    void noticeWhenTrackingIsOff()
    {
        auto settings = m_instance->settings();
        settings->set(QStringLiteral("totalTimePlayed"), 90);
        StatisticsPage page(m_instance.get());
        page.show();
        auto* notice = page.findChild<QLabel*>(QStringLiteral("noticeLabel"));
        // isHidden() tells the label's own state, whatever its parents show.
        QVERIFY(notice->isHidden());
        settings->set(QStringLiteral("OverrideGameTime"), true);
        settings->set(QStringLiteral("RecordGameTime"), false);
        page.refreshStats();
        QVERIFY(!notice->isHidden());
        QCOMPARE(notice->text(), QStringLiteral("Play time tracking is turned off for this instance."));
        // Turning tracking off hides nothing already recorded: 90 seconds still show as "1min
        // 30s".
        QCOMPARE(value(page, 0), QStringLiteral("1min 30s"));
    }
};

QTEST_MAIN(NotesStatisticsPagesTest)
#include "tst_NotesStatisticsPages.moc"
