/*
 * Checks what start-up does about the marker files an updater can leave in the data folder. Each
 * test puts markers, and sometimes an updater log, into a fresh temporary folder, queues the
 * answers a user would give and runs the handover with callbacks that record prompts instead of
 * showing them. It then compares the return value, the recorded prompts and the markers still on
 * disk. The lock file parser is also tested directly, and one test drives the real message boxes,
 * which is why the program needs a full QApplication.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "BuildConfig.h"
#include "TestUtil.h"
#include "UpdaterHandover.h"

namespace {

// One recorded callback call: `warning` is true for a prompt that needs an answer and false for
// one that merely informs.
struct Prompt {
    bool warning;
    QString title;
    QString text;
    QString details;
};

using TestUtil::writeFile;

}  // namespace

class UpdaterHandoverTest : public QObject {
    Q_OBJECT

private:
    // Replaced before each test; dropping the old object deletes its folder, so a path built in
    // one test means nothing in the next.
    std::unique_ptr<QTemporaryDir> m_data;
    QList<Prompt> m_prompts;
    // Taken from the front, one for each warning, so the order must follow the order in which the
    // warnings appear.
    QList<UpdaterHandover::Choice> m_answers;

    QString dataFile(const QString& name) const { return m_data->filePath(name); }
    QString lockPath() const { return dataFile(UpdaterHandover::lockMarkerName); }
    QString failPath() const { return dataFile(UpdaterHandover::failMarkerName); }
    QString successPath() const { return dataFile(UpdaterHandover::successMarkerName); }
    QString updaterLogPath() const { return dataFile("logs/tarvel_launcher_update.log"); }

    // Returns true when start-up may go on. Each call builds a new handover, but the folder, the
    // recorded prompts and the unused answers carry over, so a second call within a test sees what
    // the first one left behind.
    bool runHandover()
    {
        UpdaterHandover::Prompts prompts;
        prompts.warn = [this](const QString& title, const QString& text, const QString& details) {
            m_prompts << Prompt{true, title, text, details};
            // With no answer queued the warning is aborted, so a test that expects a stop needs no
            // setup, and an unexpected warning makes the run return false.
            return m_answers.isEmpty() ? UpdaterHandover::Choice::Abort : m_answers.takeFirst();
        };
        prompts.inform = [this](const QString& title, const QString& text, const QString& details) {
            m_prompts << Prompt{false, title, text, details};
        };
        return UpdaterHandover(m_data->path(), prompts).run();
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so rows share neither
    // files nor prompts.
    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        QVERIFY(m_data->isValid());
        m_prompts.clear();
        m_answers.clear();
    }

    void readLockRecord_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QDateTime>("timestamp");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("dataPath");

        const QDateTime stamp(QDate(2024, 5, 1), QTime(12, 30, 5), Qt::UTC);
        QTest::newRow("all keys") << QByteArray("timestamp=2024-05-01T12:30:05Z\nfrom=1.0\nto=1.1\ntarget=/opt/t\ndata_path=/home/u/d")
                                  << stamp << "1.0"
                                  << "1.1"
                                  << "/opt/t"
                                  << "/home/u/d";
        // Keys match in any letter case, and a key that is absent leaves its field empty.
        QTest::newRow("keys in other letter case") << QByteArray("Timestamp=2024-05-01T12:30:05Z\nTO=2.0") << stamp << ""
                                                   << "2.0"
                                                   << ""
                                                   << "";
        // The line is cut at its first equals sign: the key is `target` and the rest, `/a=b/c=`,
        // is kept whole.
        QTest::newRow("value holding equals signs") << QByteArray("target=/a=b/c=") << QDateTime() << ""
                                                    << ""
                                                    << "/a=b/c="
                                                    << "";
        // Lines end at the line feed alone, so `from` becomes `1.0` plus a carriage return. The
        // same stray character after the `Z` stops the timestamp from parsing, which leaves an
        // invalid date.
        QTest::newRow("carriage return kept, bad timestamp")
            << QByteArray("timestamp=2024-05-01T12:30:05Z\r\nfrom=1.0\r\n") << QDateTime() << "1.0\r"
            << ""
            << ""
            << "";
        // Keys are not trimmed, so ` from` with its blank is not `from`. The unknown key, the line
        // without an equals sign and the empty key are skipped without an error.
        QTest::newRow("leading blank and unknown keys ignored")
            << QByteArray(" from=1.0\nversion=3\nno equals here\n=x") << QDateTime() << ""
            << ""
            << ""
            << "";
        QTest::newRow("later line wins") << QByteArray("to=1\nto=2") << QDateTime() << ""
                                         << "2"
                                         << ""
                                         << "";
        QTest::newRow("empty") << QByteArray() << QDateTime() << ""
                               << ""
                               << ""
                               << "";
        // Neither 0xff nor 0xfe can occur in UTF-8, so each becomes one replacement character, two
        // in total, and the following line is still read.
        QTest::newRow("not utf-8") << QByteArray("from=\xff\xfe\nto=ok") << QDateTime() << QString(QChar::ReplacementCharacter).repeated(2)
                                   << "ok"
                                   << ""
                                   << "";
    }

    void readLockRecord()
    {
        QFETCH(QByteArray, content);
        writeFile(lockPath(), content);
        // The names bind by position, so they depend on the order of the record's members;
        // swapping two of its strings would still compile but compare the wrong fields.
        const auto [timestamp, from, to, target, dataPath] = UpdaterHandover::read_lock_File(lockPath());
        QTEST(timestamp, "timestamp");
        QTEST(from, "from");
        QTEST(to, "to");
        QTEST(target, "target");
        QTEST(dataPath, "dataPath");
    }

    void unreadableLockRecordIsEmpty()
    {
        // A file that is not there gives a default record rather than an error.
        const auto record = UpdaterHandover::read_lock_File(dataFile("missing"));
        QCOMPARE(record, UpdaterHandover::LockRecord());
    }

    void noMarkersAsksNothing()
    {
        QVERIFY(runHandover());
        QVERIFY(m_prompts.isEmpty());
    }

    void lockMarkerDialog()
    {
        writeFile(lockPath(), "timestamp=2024-05-01T12:30:05Z\nfrom=1.0\nto=1.1\ntarget=/opt/t\ndata_path=/d");
        // The two bytes are one accented letter in UTF-8; decoding the log as Latin-1 would give
        // two characters and fail the comparison of the details below.
        writeFile(updaterLogPath(), "updater said \xc3\xa9");
        // No answer is queued, so the warning is aborted and start-up stops.
        QVERIFY(!runHandover());
        QCOMPARE(m_prompts.size(), 1);
        const Prompt& prompt = m_prompts.first();
        QVERIFY(prompt.warning);
        QCOMPARE(prompt.title, QStringLiteral("Update In Progress"));
        QVERIFY(prompt.text.startsWith("This installation has a update lock file present at: " + QFileInfo(lockPath()).absoluteFilePath() +
                                       "\n\nTimestamp: 2024-05-01T12:30:05Z\nUpdating from version 1.0 to 1.1\nTarget install path: "
                                       "/opt/t\nData Path: /d\n"));
        QVERIFY(prompt.text.contains("updater log at: \n" + updaterLogPath() + "\nfor details"));
        QCOMPARE(prompt.details, QString::fromUtf8("updater said \xc3\xa9"));
        // Aborted: the marker stays for the next start.
        QVERIFY(QFile::exists(lockPath()));
    }

    // The presence of the lock file raises the warning, not its content: an empty one still asks,
    // with blank fields. Choosing Ignore removes the marker.
    void emptyLockMarkerShowsEmptyFields()
    {
        writeFile(lockPath(), "");
        m_answers << UpdaterHandover::Choice::Ignore;
        QVERIFY(runHandover());
        QCOMPARE(m_prompts.size(), 1);
        QVERIFY(m_prompts.first().text.contains("\n\nTimestamp: \nUpdating from version  to \nTarget install path: \nData Path: \n"));
        QVERIFY(!QFile::exists(lockPath()));
    }

    // Each row queues answers and lists the prompts reached. In "abort at fail", Ignore clears the
    // lock, then Abort stops the run, so two titles appear, the lock is gone and the fail marker
    // stays.
    void markersInOrder_data()
    {
        QTest::addColumn<QList<UpdaterHandover::Choice>>("answers");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("lockLeft");
        QTest::addColumn<bool>("failLeft");

        using C = UpdaterHandover::Choice;
        QTest::newRow("ignore both") << QList<C>{C::Ignore, C::Ignore} << true
                                     << QStringList{"Update In Progress", "Update Failed", "Update Succeeded"} << false << false;
        QTest::newRow("abort at lock") << QList<C>{C::Abort} << false << QStringList{"Update In Progress"} << true << true;
        QTest::newRow("abort at fail") << QList<C>{C::Ignore, C::Abort} << false << QStringList{"Update In Progress", "Update Failed"}
                                       << false << true;
    }

    void markersInOrder()
    {
        QFETCH(QList<UpdaterHandover::Choice>, answers);
        QFETCH(bool, goesOn);
        QFETCH(QStringList, titles);
        // All three markers exist at once, so the recorded titles prove the order: lock, then
        // failure, then success.
        writeFile(lockPath(), "to=2");
        writeFile(failPath(), "anything");
        writeFile(successPath(), "anything");
        m_answers = answers;

        QCOMPARE(runHandover(), goesOn);
        QStringList shown;
        for (const Prompt& prompt : m_prompts)
            shown << prompt.title;
        QCOMPARE(shown, titles);
        QTEST(QFile::exists(lockPath()), "lockLeft");
        QTEST(QFile::exists(failPath()), "failLeft");
        // The success box is only reached when nothing stopped start-up before it.
        QCOMPARE(QFile::exists(successPath()), !goesOn);
    }

    void failMarkerDialog()
    {
        writeFile(failPath(), "");
        QVERIFY(!runHandover());
        QCOMPARE(m_prompts.size(), 1);
        QVERIFY(m_prompts.first().warning);
        // The whole text is compared, so a change to the dialog's wording has to be made here as
        // well.
        QCOMPARE(m_prompts.first().text,
                 "An update attempt failed\n\nPlease ensure your installation is in working order before "
                 "proceeding.\nCheck the Tarvel Launcher updater log at: \n" +
                     updaterLogPath() + "\nfor details on the last update attempt.");
    }

    void successMarkerInformsAndIsConsumed()
    {
        writeFile(successPath(), "");
        writeFile(updaterLogPath(), "done");
        QVERIFY(runHandover());
        QCOMPARE(m_prompts.size(), 1);
        const Prompt& prompt = m_prompts.first();
        QVERIFY(!prompt.warning);
        QCOMPARE(prompt.text, "Update succeeded\n\nYou are now running " + BuildConfig.printableVersionString() +
                                  " .\nCheck the Tarvel Launcher updater log at: \n" + updaterLogPath() + "\nfor details.");
        QCOMPARE(prompt.details, QStringLiteral("done"));
        QVERIFY(!QFile::exists(successPath()));
        // The second run finds no marker, so the count of prompts stays at one: the success
        // message appears once per update.
        QVERIFY(runHandover());
        QCOMPARE(m_prompts.size(), 1);
    }

    void missingUpdaterLogIsExplained()
    {
        writeFile(failPath(), "");
        // Has to be registered before the run; Qt Test also fails the test if the expected warning
        // does not arrive.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("updater log .* does not exist"));
        runHandover();
        QCOMPARE(m_prompts.size(), 1);
        QVERIFY2(m_prompts.first().details.contains(updaterLogPath()), qPrintable(m_prompts.first().details));
    }

    void realDialogs()
    {
        const UpdaterHandover::Prompts boxes = UpdaterHandover::messageBoxes();
        QMessageBox* seen = nullptr;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        // The warning blocks in its own event loop until it is answered, so the click is queued
        // beforehand and fires once that loop runs. Capturing the locals by reference works
        // because the call returns after the click.
        QTimer::singleShot(0, [&] {
            seen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!seen)
                return;
            // Read while the box is still open, since it may be destroyed by the time the warning
            // returns; afterwards `seen` is just tested for null.
            defaultButton = seen->standardButton(seen->defaultButton());
            seen->button(QMessageBox::Ignore)->click();
        });
        QCOMPARE(boxes.warn("Title", "Text", "Details"), UpdaterHandover::Choice::Ignore);
        QVERIFY(seen);
        // Pressing Enter without reading therefore stops start-up instead of ignoring the marker.
        QCOMPARE(defaultButton, QMessageBox::Abort);

        boxes.inform("Informed", "Text", "Details");
        QMessageBox* info = nullptr;
        // The call hands back no pointer to the box, so it is looked up by its title among the
        // open windows.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->windowTitle() == u"Informed")
                info = box;
        }
        // Start-up does not wait for it; it goes away by itself once closed.
        QVERIFY(info);
        QVERIFY(info->isVisible());
        QCOMPARE(info->detailedText(), QStringLiteral("Details"));
        QVERIFY(info->testAttribute(Qt::WA_DeleteOnClose));
        // The guard turns null when the box is destroyed. Deletion on close is deferred to the
        // event loop, hence the retrying check after it.
        QPointer<QMessageBox> guard(info);
        info->close();
        QTRY_VERIFY(guard.isNull());
    }

    void folderNamedLikeAMarkerIsLeftAlone()
    {
        // Writing a file beneath the marker's name makes that name a folder. It must cause a
        // logged warning but no prompt, and its content must survive, because removing it like a
        // marker would destroy files.
        writeFile(dataFile(UpdaterHandover::lockMarkerName + "/keep.txt"), "precious");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is a folder, not an updater marker"));
        QVERIFY(runHandover());
        QVERIFY(m_prompts.isEmpty());
        QVERIFY(QFile::exists(dataFile(UpdaterHandover::lockMarkerName + "/keep.txt")));
    }
};

// The toolkit would otherwise make a runtime folder of its own in /tmp.
int main(int argc, char* argv[])
{
    // Declared before the application so that it is destroyed after it, keeping the folder in
    // place for as long as the toolkit runs.
    QTemporaryDir runtime;
    // Must be set before the application is constructed, as the toolkit may look up the runtime
    // folder while starting.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QApplication app(argc, argv);
    UpdaterHandoverTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_UpdaterHandover.moc"
