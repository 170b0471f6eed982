/*
 * Checks the LAN games dialog and the about dialog, as windows of their own and embedded, through
 * their widgets and signals. LAN worlds arrive by a direct call to the scanner's handleDatagram()
 * or, in one test, as a real UDP packet. Each becomes a list row; choosing one enables the play
 * button, and joinRequested then carries its host and port. The about tests compare labels with
 * BuildConfig and read the resource bundles, which initTestCase() registers before the other tests
 * run.
 */
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUdpSocket>

#include "BuildConfig.h"
#include "UiShots.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/LanGamesDialog.h"
#include "server/LanServerScanner.h"

// The program registers its bundles at start; the about screen reads the logo and the credits from them.
static void initBundles()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this stays a global function. Its
    // arguments must match the names of the linked resource files; a wrong one fails at link time.
    Q_INIT_RESOURCE(tarvel);
    Q_INIT_RESOURCE(themes);
}

class InfoScreensTest : public QObject {
    Q_OBJECT

    static QTreeWidget* listOf(QDialog& dialog) { return dialog.findChild<QTreeWidget*>(QStringLiteral("gameList")); }
    static QPushButton* playOf(QDialog& dialog) { return dialog.findChild<QPushButton*>(QStringLiteral("playButton")); }
    static QLabel* statusOf(QDialog& dialog) { return dialog.findChild<QLabel*>(QStringLiteral("statusLabel")); }

private Q_SLOTS:
    void initTestCase() { initBundles(); }

    void lanRowsAndSelection()
    {
        LanGamesDialog dialog(nullptr, true);
        // A disabled list means that the scanner did not get its port, for example because another
        // program holds it. That says nothing about the rows, so the test is skipped, not failed.
        if (!listOf(dialog)->isEnabled())
            QSKIP("the discovery port is not available here");
        QVERIFY(!statusOf(dialog)->isHidden());
        QVERIFY(!playOf(dialog)->isEnabled());
        // Handing the packet over directly avoids the network. The name comes from the MOTD part
        // and the port from the AD part; the host is the sender's address, given separately.
        dialog.scanner()->handleDatagram("[MOTD]First world[/MOTD][AD]40001[/AD]", QStringLiteral("192.168.1.5"));
        dialog.scanner()->handleDatagram("[MOTD]Second world[/MOTD][AD]40002[/AD]", QStringLiteral("192.168.1.6"));
        QCOMPARE(listOf(dialog)->topLevelItemCount(), 2);
        // isHidden() works here where isVisible() would not: the dialog was not shown, so its
        // children do not count as visible.
        QVERIFY(statusOf(dialog)->isHidden());
        QCOMPARE(listOf(dialog)->topLevelItem(1)->text(0), QStringLiteral("Second world"));
        QCOMPARE(listOf(dialog)->topLevelItem(1)->text(1), QStringLiteral("192.168.1.6:40002"));

        // Choosing the second row lets the check below notice a refresh that falls back to the
        // first.
        listOf(dialog)->setCurrentItem(listOf(dialog)->topLevelItem(1));
        QVERIFY(playOf(dialog)->isEnabled());
        // A refresh keeps the chosen world chosen.
        dialog.scanner()->handleDatagram("[MOTD]Third world[/MOTD][AD]40003[/AD]", QStringLiteral("192.168.1.7"));
        QCOMPARE(listOf(dialog)->topLevelItemCount(), 3);
        QCOMPARE(listOf(dialog)->currentItem()->text(0), QStringLiteral("Second world"));

        // The spy must exist before the click, as it records only signals sent after its creation.
        QSignalSpy join(&dialog, &LanGamesDialog::joinRequested);
        playOf(dialog)->click();
        QCOMPARE(join.size(), 1);
        QCOMPARE(join.first().at(0).toString(), QStringLiteral("192.168.1.6"));
        QCOMPARE(join.first().at(1).value<quint16>(), quint16(40002));

        UiShots::save(&dialog, QStringLiteral("LanGamesDialog"));
    }

    // The world's name is what the user picks by: it gets the room, the address only what it needs.
    void lanWorldNamesShowWhole()
    {
        LanGamesDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QString name = QStringLiteral("Survival with the whole family, season three (hardcore, no mods)");
        // 65535 is the highest port, so a long name and a long address compete for the width.
        dialog.scanner()->handleDatagram(QStringLiteral("[MOTD]%1[/MOTD][AD]65535[/AD]").arg(name).toUtf8(),
                                         QStringLiteral("192.168.100.200"));
        QTreeWidget* list = listOf(dialog);
        QCOMPARE(list->topLevelItemCount(), 1);
        // Lets pending layout events run before the widths are read.
        QTest::qWait(0);
        for (int column = 0; column < 2; ++column) {
            const int needed = list->sizeHintForIndex(list->model()->index(0, column)).width();
            QVERIFY2(
                needed <= list->columnWidth(column),
                qPrintable(QStringLiteral("column %1: %2 px needed, %3 px given").arg(column).arg(needed).arg(list->columnWidth(column))));
        }
        // The columns must also fit side by side, or a wide name could pass by pushing the address
        // out of view.
        QVERIFY(list->columnWidth(0) + list->columnWidth(1) <= list->viewport()->width());
    }

    void lanDatagramOnTheDiscoveryPort()
    {
        LanGamesDialog dialog;
        if (!listOf(dialog)->isEnabled())
            QSKIP("the discovery port is not available here");
        QUdpSocket sender;
        // writeDatagram() returns the number of bytes sent, or -1 on failure.
        QVERIFY(sender.writeDatagram("[MOTD]Sent world[/MOTD][AD]41234[/AD]", QHostAddress::LocalHost, LanServerScanner::DiscoveryPort) >
                0);
        // The packet comes in through the event loop, so the row is waited for.
        QTRY_COMPARE(listOf(dialog)->topLevelItemCount(), 1);
        QCOMPARE(listOf(dialog)->topLevelItem(0)->text(1), QStringLiteral("127.0.0.1:41234"));
        QSignalSpy join(&dialog, &LanGamesDialog::joinRequested);
        // The item passed with the signal is not enough: the dialog joins the current item, and a
        // new row does not become current by itself.
        Q_EMIT listOf(dialog)->itemActivated(listOf(dialog)->topLevelItem(0), 0);
        QCOMPARE(join.size(), 0);  // nothing is current yet
        listOf(dialog)->setCurrentItem(listOf(dialog)->topLevelItem(0));
        Q_EMIT listOf(dialog)->itemActivated(listOf(dialog)->topLevelItem(0), 0);
        QCOMPARE(join.size(), 1);
        QCOMPARE(join.first().at(1).value<quint16>(), quint16(41234));
    }

    void embeddedEscapeGoesBack_data()
    {
        QTest::addColumn<int>("screen");
        QTest::newRow("lan") << 0;
        QTest::newRow("about") << 1;
    }
    void embeddedEscapeGoesBack()
    {
        QFETCH(int, screen);
        std::unique_ptr<QDialog> dialog;
        if (screen == 0)
            dialog = std::make_unique<LanGamesDialog>(nullptr, true);
        else
            dialog = std::make_unique<AboutDialog>(nullptr, true);
        // The variable is a plain QDialog, which has no such signal, so the signal is named by a
        // string and looked up at run time. A wrong name gives a spy that records nothing.
        QSignalSpy finished(dialog.get(), SIGNAL(embeddedFinished(int)));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toInt(), 0);
        // An ordinary QDialog hides itself on Escape. An embedded one must only report the result,
        // 0 for rejected, and stay visible.
        QVERIFY(dialog->isVisible());
    }

    void aboutShowsTheBuild()
    {
        AboutDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("About %1").arg(BuildConfig.displayName));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("versionLabel"))->text(), BuildConfig.printableVersionString());
        // Holds for builds with and without a commit: the label is hidden exactly when there is
        // nothing to show.
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("commitLabel"))->isHidden(), BuildConfig.gitCommit.isEmpty());
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("urlLabel"))->text().contains(BuildConfig.sourcePageUrl.toHtmlEscaped()));
        QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("closeButton"))->text(), QStringLiteral("Close"));
        QVERIFY(dialog.property("hasCustomTitleBar").toBool());
        UiShots::save(&dialog, QStringLiteral("AboutDialog"));
        AboutDialog embedded(nullptr, true);
        QCOMPARE(embedded.findChild<QPushButton*>(QStringLiteral("closeButton"))->text(), QStringLiteral("&Back"));
        // A property that was not set reads as false, so the embedded dialog need not set it.
        QVERIFY(!embedded.property("hasCustomTitleBar").toBool());
    }

    void aboutShowsTheLogoAndTheCredits()
    {
        AboutDialog dialog(nullptr, true);
        const QPixmap logo = dialog.findChild<QLabel*>(QStringLiteral("icon"))->pixmap();
        QCOMPARE(logo.size(), QSize(64, 64));
        const QImage image = logo.toImage();
        // A blank pixmap could have the right size too, so pixels that are not fully transparent
        // are counted: more than 64 * 64 / 4 = 1024 of the 4096 are needed.
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        QVERIFY2(drawn > 64 * 64 / 4, qPrintable(QStringLiteral("%1 pixels of the logo drawn").arg(drawn)));

        const QString credits = dialog.findChild<QTextBrowser*>(QStringLiteral("creditsText"))->toPlainText();
        QVERIFY(credits.contains(QStringLiteral("%1 Developers").arg(BuildConfig.displayName)));
        // A leftover placeholder would mean that a value was not filled in.
        QVERIFY(!credits.contains(QStringLiteral("%1")));
        // What the program is built on, as its build files link it.
        for (const char* library : {"Qt", "libarchive", "zlib", "toml++", "cmark", "libqrencode", "OpenSSL", "Xlib"})
            QVERIFY2(credits.contains(QLatin1String(library)), library);
        // The tab is brought to the front for the screenshot; the text above was read without it.
        auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
        tabs->setCurrentWidget(dialog.findChild<QWidget*>(QStringLiteral("creditsTab")));
        UiShots::save(&dialog, QStringLiteral("AboutDialogCredits"));
    }
};

QTEST_MAIN(InfoScreensTest)
#include "tst_InfoScreens.moc"
