/*
 * Exercises paste uploading, log truncation and the file browsing helper without a person or an
 * outside service. Uploads go to a local HTTP server started before each test, and a DialogAnswers
 * object holds the replies given to dialogs in the order they were queued. Questions and the
 * finish notice turn up in answers.seen(), while failure notices stay open as children of the
 * parent widget and are read from there. A test therefore queues its answers first, calls the
 * helper, then checks the dialogs seen, the boxes left open and the requests the server received.
 */
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include "DialogAnswers.h"
#include "GuiUtil.h"
#include "PasteUpload.h"
#include "ShownText.h"
#include "TestApplicationServices.h"
#include "TestHttpServer.h"

using Response = TestHttpServer::Response;

namespace {
// Settings are registered before install() is called, so the code under test finds them with these
// defaults. The custom base starts empty, which makes uploads use the paste type's own
// defaultBase; init() points that at the test server.
class PasteServices : public TestApplicationServices {
public:
    PasteServices()
    {
        m_settings->registerSetting(QStringLiteral("PastebinType"), 3);
        m_settings->registerSetting(QStringLiteral("PastebinCustomAPIBase"), QString());
        m_settings->registerSetting(QStringLiteral("NumberOfManualRetries"), 0);
        install();
    }
};

QString linesOf(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    return text;
}
}  // namespace

class GuiUtilTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PasteServices> m_services;
    std::unique_ptr<TestHttpServer> m_server;
    QString m_savedKesslyBase;
    QWidget* m_parent = nullptr;

    // Drops the trailing slash of the server's root address, so that paths such as "/broken" can
    // be appended without doubling it.
    QString base() const { return m_server->url(QStringLiteral("/")).toString().chopped(1); }
    // Needs an upload to have reached the server first, since last() requires a non-empty list.
    // With several requests it reads the newest one.
    QString sentContent() const { return m_server->requests().last().formField(QStringLiteral("content")); }
    // Titles come in the order the dialogs appeared, so comparing the list also checks the order
    // of the questions.
    QStringList boxTitles(const DialogAnswers& answers) const
    {
        QStringList titles;
        for (const auto& seen : answers.seen())
            titles.append(seen.title);
        return titles;
    }
    // Collects the message boxes that are still open under m_parent. Failure notices are looked
    // for here because they are shown without waiting for an answer and so take none from the
    // queue. Hidden boxes are skipped, as a closed box may still exist as a child.
    QStringList openBoxTexts() const
    {
        QStringList texts;
        for (auto* box : m_parent->findChildren<QMessageBox*>())
            if (box->isVisible())
                texts.append(box->text());
        return texts;
    }

private Q_SLOTS:
    void init()
    {
        m_services = std::make_unique<PasteServices>();
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        m_server->route(QStringLiteral("/1/log"),
                        Response::ok("{\"success\": true, \"url\": \"https:\\/\\/logs.example\\/abc\"}", "application/json"));
        // The log service's default base is the test server, so the truncation rule applies to it.
        m_savedKesslyBase = PasteUpload::PasteTypes.at(PasteUpload::Kessly).defaultBase;
        // PasteTypes is shared by the whole process, which is why the old value is saved first and
        // put back in cleanup(). The server must already be listening here, because base() needs
        // its port.
        PasteUpload::PasteTypes.at(PasteUpload::Kessly).defaultBase = base();
        m_parent = new QWidget;
    }
    void cleanup()
    {
        // Takes any message box still open along with it, while the services and the server still
        // exist.
        delete m_parent;
        PasteUpload::PasteTypes.at(PasteUpload::Kessly).defaultBase = m_savedKesslyBase;
        m_server.reset();
        m_services.reset();
    }

    // Answering No to the first question ends the call with an empty result before anything is
    // sent. The question names the log in quotes, so the user can tell what would be uploaded.
    void declinedSendsNothing()
    {
        DialogAnswers answers;
        answers.queueButton(QMessageBox::No);
        QVERIFY(!GuiUtil::uploadPaste(QStringLiteral("latest.log"), QStringLiteral("hello"), m_parent));
        QCOMPARE(boxTitles(answers), QStringList{"Confirm Upload"});
        QVERIFY(answers.seen().first().text.contains(QStringLiteral("\"latest.log\"")));
        QVERIFY(m_server->requests().isEmpty());
    }

    // Follows a whole successful upload: the confirmation, the request, the link on the clipboard
    // and as a clickable address in the closing box.
    void uploadPutsTheLinkOnTheClipboard()
    {
        DialogAnswers answers;
        answers.queueButton(QMessageBox::Yes);
        answers.queueButton(QMessageBox::Ok);
        const auto link = GuiUtil::uploadPaste(QStringLiteral("latest.log"), QStringLiteral("at /home/alice/x"), m_parent);
        QCOMPARE(link, std::optional<QString>(QStringLiteral("https://logs.example/abc")));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("https://logs.example/abc"));
        // The extra parentheses keep the comma between the titles from being read as a separator
        // of macro arguments.
        QCOMPARE(boxTitles(answers), (QStringList{"Confirm Upload", "Upload finished"}));
        QVERIFY(answers.seen().last().text.contains(QStringLiteral("href=\"https://logs.example/abc\"")));
        // The folder name after /home/ is replaced by eight asterisks before the text is sent, so
        // the log does not give away the account name.
        QCOMPARE(sentContent(), QStringLiteral("at /home/********/x"));
    }

    // Pins the limit from both sides: 25000 line feeds go out without a question and 25001 bring
    // it up. The last row has the same 25001 but a custom base, where the question is not asked.
    void truncationQuestion_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("customBase");
        QTest::addColumn<bool>("asked");
        QTest::newRow("25000 line feeds") << 25000 << false << false;
        QTest::newRow("25001 line feeds") << 25001 << false << true;
        QTest::newRow("25001, self-hosted") << 25001 << true << false;
    }
    void truncationQuestion()
    {
        QFETCH(int, lines);
        QFETCH(bool, customBase);
        QFETCH(bool, asked);
        // The added slash makes this address differ from the default base as text although it
        // reaches the same server. Joining it with "/1/log" gives the path "//1/log", which is why
        // that route is added below.
        if (customBase)
            m_services->set(QStringLiteral("PastebinCustomAPIBase"), QString(base() + QStringLiteral("/")));
        m_server->route(QStringLiteral("//1/log"),
                        Response::ok("{\"success\": true, \"url\": \"https:\\/\\/logs.example\\/abc\"}", "application/json"));
        DialogAnswers answers;
        answers.queueButton(QMessageBox::Yes);
        // Queued between the confirmation and the closing box, because the truncation question
        // comes between them. No means the text is sent whole, so in all three rows the content
        // must equal the original.
        if (asked)
            answers.queueButton(QMessageBox::No);
        answers.queueButton(QMessageBox::Ok);
        const QString text = linesOf(lines);
        QVERIFY(GuiUtil::uploadPaste(QStringLiteral("log"), text, m_parent));
        QCOMPARE(boxTitles(answers).contains(QStringLiteral("Confirm Truncation")), asked);
        QCOMPARE(sentContent(), text);
    }

    // Covers the other two replies to the truncation question: Cancel gives up the upload with
    // nothing sent, and Yes sends the shortened text.
    void truncationYesAndCancel()
    {
        const QString text = linesOf(30000);
        {
            // The inner block ends the first set of answers before the second one is created.
            DialogAnswers answers;
            answers.queueButton(QMessageBox::Yes);
            answers.queueButton(QMessageBox::Cancel);
            QVERIFY(!GuiUtil::uploadPaste(QStringLiteral("log"), text, m_parent));
            QVERIFY(m_server->requests().isEmpty());
        }
        DialogAnswers answers;
        answers.queueButton(QMessageBox::Yes);
        answers.queueButton(QMessageBox::Yes);
        answers.queueButton(QMessageBox::Ok);
        QVERIFY(GuiUtil::uploadPaste(QStringLiteral("log"), text, m_parent));
        // Compares with truncateLog() itself, so this shows only that the shortened text is what
        // gets sent. What the shortening produces is checked in truncatedTextByteForByte().
        QCOMPARE(sentContent(), GuiUtil::truncateLog(text));
    }

    // Checks the three parts of a shortened log: the first 10000 lines, a banner of five lines and
    // the last 14901 pieces. The 30000 lines split into 30001 pieces because the text ends in a
    // line feed.
    void truncatedTextByteForByte()
    {
        const QString text = linesOf(30000);
        const QStringList pieces = text.split(QLatin1Char('\n'));
        QCOMPARE(pieces.size(), 30001);
        const QString truncated = GuiUtil::truncateLog(text);
        const QString head = pieces.mid(0, 10000).join(QLatin1Char('\n'));
        const QString tail = pieces.mid(30001 - 14901).join(QLatin1Char('\n'));
        QVERIFY(truncated.startsWith(head + QString(10, QLatin1Char('\n')) + QString(60, QLatin1Char('-')) + QLatin1Char('\n')));
        QVERIFY(truncated.endsWith(QString(60, QLatin1Char('-')) + QString(11, QLatin1Char('\n')) + tail));
        // Cuts away the head with its 10 line feeds and the tail with its 11. What remains is the
        // banner alone: five lines of 60 characters with four line feeds between them, 304
        // characters in all.
        const QString banner = truncated.mid(head.size() + 10, truncated.size() - head.size() - 10 - 11 - tail.size());
        const QStringList bannerLines = banner.split(QLatin1Char('\n'));
        QCOMPARE(bannerLines.size(), 5);
        for (const QString& line : bannerLines)
            QCOMPARE(line.size(), 60);
        // The words and their two spaces take 15 of the 60 characters, leaving an odd 45 dashes,
        // so the left side has one more than the right.
        QCOMPARE(bannerLines.at(1), QStringLiteral("----------------------- Log truncated ----------------------"));
        QVERIFY(bannerLines.at(3).startsWith(QStringLiteral("----- ")));
        QVERIFY(tail.startsWith(QStringLiteral("line 15100")));
    }

    // A base that is not a web address is refused before the confirmation is asked: no dialog
    // takes an answer, one notice is left open and the server hears nothing.
    void notAWebAddressFailsAtOnce()
    {
        m_services->set(QStringLiteral("PastebinCustomAPIBase"), QStringLiteral("file:///tmp/paste"));
        DialogAnswers answers;
        QVERIFY(!GuiUtil::uploadPaste(QStringLiteral("log"), QStringLiteral("x"), m_parent));
        QVERIFY(answers.seen().isEmpty());
        QCOMPARE(openBoxTexts().size(), 1);
        QVERIFY(m_server->requests().isEmpty());
    }

    // A successful answer is not enough if it carries no link. The body here is only a space and a
    // line feed, which must count as empty rather than be handed to the user as an address.
    void emptyLinkIsAFailure()
    {
        m_services->set(QStringLiteral("PastebinType"), 0);
        m_services->set(QStringLiteral("PastebinCustomAPIBase"), base());
        m_server->route(QStringLiteral("/"), Response::ok(" \n", "text/plain"));
        DialogAnswers answers;
        answers.queueButton(QMessageBox::Yes);
        QVERIFY(!GuiUtil::uploadPaste(QStringLiteral("log"), QStringLiteral("x"), m_parent));
        QCOMPARE(openBoxTexts(), QStringList{"The upload link is empty"});
    }

    void failedUploadShowsTheReason()
    {
        // The API path is added after the base's own path, so the request goes to "/broken/1/log"
        // and not to the route set in init(). The answer has status 200, so the failure has to be
        // read from "success" in the JSON.
        m_services->set(QStringLiteral("PastebinCustomAPIBase"), QString(base() + QStringLiteral("/broken")));
        m_server->route(QStringLiteral("/broken/1/log"), Response::ok("{\"success\": false, \"error\": \"too big\"}", "application/json"));
        DialogAnswers answers;
        answers.queueButton(QMessageBox::Yes);
        QVERIFY(!GuiUtil::uploadPaste(QStringLiteral("log"), QStringLiteral("x"), m_parent));
        QCOMPARE(openBoxTexts().size(), 1);
        QVERIFY(openBoxTexts().first().contains(QStringLiteral("too big")));
    }

    // The service writes the reason: its markup is shown as written and no link of it is drawn.
    void failureReasonIsShownAsText()
    {
        m_services->set(QStringLiteral("PastebinCustomAPIBase"), QString(base() + QStringLiteral("/broken")));
        // The quotes around the link are escaped once for C++ and once for JSON, so the decoded
        // reason holds plain quotes, as in the text expected at the end.
        m_server->route(
            QStringLiteral("/broken/1/log"),
            Response::ok("{\"success\": false, \"error\": \"<b>full</b> <a href=\\\"smb://host/share\\\">help</a>\"}", "application/json"));
        DialogAnswers answers;
        answers.queueButton(QMessageBox::Yes);
        QVERIFY(!GuiUtil::uploadPaste(QStringLiteral("log"), QStringLiteral("x"), m_parent));
        QMessageBox* shown = nullptr;
        for (auto* box : m_parent->findChildren<QMessageBox*>())
            if (box->isVisible())
                shown = box;
        QVERIFY(shown);
        QCOMPARE(shown->windowTitle(), QStringLiteral("Failed to upload logs!"));
        QVERIFY2(ShownText::links(shown).isEmpty(), qPrintable(ShownText::links(shown).join(' ')));
        QVERIFY(ShownText::anyContains(ShownText::texts(shown), QStringLiteral("<b>full</b> <a href=\"smb://host/share\">help</a>")));
    }

    // The folder is remembered per key, the first argument, and even when the dialog is cancelled.
    // The first "mods" dialog opens at the given default and is moved to another folder, the
    // second one opens there despite being given the same default, and "worlds" still starts at
    // its own default.
    void fileDialogRemembersItsFolder()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        QTemporaryDir elsewhere;
        QString shownAt;
        DialogAnswers answers;
        // The callback plays the user: it runs with the open dialog, may change it, and its return
        // value is the dialog's result. The cast relies on the dialog being a QFileDialog.
        answers.queue([&](QDialog* dialog) {
            auto* files = static_cast<QFileDialog*>(dialog);
            shownAt = files->directory().absolutePath();
            files->setDirectory(second.path());
            return int(QDialog::Rejected);
        });
        QVERIFY(GuiUtil::BrowseForFiles(QStringLiteral("mods"), QStringLiteral("Add"), QStringLiteral("*.jar"), first.path(), m_parent)
                    .isEmpty());
        // Both sides go through QDir so that they are compared as absolute paths in the same form.
        QCOMPARE(shownAt, QDir(first.path()).absolutePath());
        answers.queue([&](QDialog* dialog) {
            shownAt = static_cast<QFileDialog*>(dialog)->directory().absolutePath();
            return int(QDialog::Rejected);
        });
        GuiUtil::BrowseForFiles(QStringLiteral("mods"), QStringLiteral("Add"), QStringLiteral("*.jar"), first.path(), m_parent);
        QCOMPARE(shownAt, QDir(second.path()).absolutePath());
        answers.queue([&](QDialog* dialog) {
            shownAt = static_cast<QFileDialog*>(dialog)->directory().absolutePath();
            return int(QDialog::Rejected);
        });
        GuiUtil::BrowseForFiles(QStringLiteral("worlds"), QStringLiteral("Add"), QStringLiteral("*.zip"), elsewhere.path(), m_parent);
        QCOMPARE(shownAt, QDir(elsewhere.path()).absolutePath());
    }
};

QTEST_MAIN(GuiUtilTest)
#include "tst_GuiUtil.moc"
