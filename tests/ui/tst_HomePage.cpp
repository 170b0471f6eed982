/*
 * Tests the home page as a whole: its layout, the launch target with its split button, the switch
 * menu, dropped files and how the hero card looks under the themes. Instances are written to disk
 * as small configuration files and then read by an InstanceList, which the page shows through its
 * proxy model. Calls on the page change what its buttons say, and clicks, menu entries and drops
 * come back out as signals that the tests record. Tests of appearance draw a widget with and
 * without its text and measure the difference, so a widget's size must be fixed before its text is
 * removed.
 */
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "InstanceList.h"
#include "ShellTestServices.h"
#include "ShownText.h"
#include "ShownToolTip.h"
#include "TestInstanceKind.h"
#include "ThemeContrast.h"
#include "UiShots.h"
#include "home/HeroCard.h"
#include "home/InstanceSidebar.h"
#include "home/InstanceSidebarModel.h"
#include "home/LaunchSplitButton.h"
#include "home/QuickPlayBar.h"
#include "home/TarvelHomePage.h"
#include "widgets/TarvelHoverAnimator.h"

class HomePageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ShellTestServices> m_services;
    // No test calls this; it is kept alive for as long as instances may be loaded, and is created
    // before the list and released after it.
    std::unique_ptr<TestInstanceFactory> m_factory;
    std::unique_ptr<InstanceList> m_instances;

    QString instancesPath() const { return m_dir->filePath(QStringLiteral("instances")); }

    // Writes the instance's configuration under the given id, which becomes its folder name and is
    // also what the switch signal reports. The page sees it only after loadList() has been called.
    // A higher lastLaunch counts as more recent.
    void addInstance(const QString& id, const QString& name, qint64 lastLaunch)
    {
        QVERIFY(writeTestInstance(QDir(instancesPath()).filePath(id), "InstanceType=OneSix\nname=" + name.toUtf8() +
                                                                          "\nlastLaunchTime=" + QByteArray::number(lastLaunch) + "\n"));
    }

    // Returns the raw action texts, in menu order, with any ampersands still doubled.
    // ShownText::onButton() gives the text as it appears on screen.
    static QStringList entryNames(QMenu* menu)
    {
        QStringList names;
        for (QAction* action : menu->actions())
            names.append(action->text());
        return names;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
        m_factory = std::make_unique<TestInstanceFactory>();
        QDir().mkpath(instancesPath());
        m_instances = std::make_unique<InstanceList>(m_services->settings(), instancesPath(), nullptr);
        // The services hold a plain pointer to the list, which stays owned by this class.
        m_services->instances = m_instances.get();
    }

    void cleanup()
    {
        // Cleared before the list is destroyed, so the services do not keep a pointer to a deleted
        // object. The remaining members then go in the reverse order of their creation.
        m_services->instances = nullptr;
        m_instances.reset();
        m_factory.reset();
        m_services.reset();
        m_dir.reset();
    }

    // Fixes the structure other code and style sheets can refer to: the object names, the sizes,
    // and which part sits inside which.
    void pageLayout()
    {
        addInstance("a", "Alpha", 0);
        m_instances->loadList();
        QAction add(QStringLiteral("Add Instance"));
        TarvelHomePage page(m_instances.get(), &add);
        QCOMPARE(page.objectName(), QStringLiteral("tarvelHomePage"));
        QVERIFY(page.acceptDrops());
        QCOMPARE(page.heroCard()->objectName(), QStringLiteral("heroCard"));
        QCOMPARE(page.playerLabel()->objectName(), QStringLiteral("heroPlayerName"));
        QCOMPARE(page.sidebar()->width(), 300);
        // The sidebar's button carries the very action given to the page, so its text, state and
        // triggering all come from that one action.
        QCOMPARE(page.sidebar()->findChild<QToolButton*>(QStringLiteral("sidebarAddButton"))->defaultAction(), &add);
        // The view must show the proxy model and not the list directly, as the row count below is
        // taken from the proxy too.
        QCOMPARE(page.instanceView()->model(), page.proxyModel());
        QCOMPARE(page.proxyModel()->rowCount(), 1);
        QCOMPARE(page.launchButton()->objectName(), QStringLiteral("heroLaunchButton"));
        QCOMPARE(page.launchButton()->minimumSize(), QSize(260, 64));
        QVERIFY(page.launchButton()->findChild<TarvelHoverAnimator*>());
        QCOMPARE(page.switchButton()->objectName(), QStringLiteral("heroSwitchButton"));
        QCOMPARE(page.switchButton()->text(), QStringLiteral("⇄"));
        QCOMPARE(page.switchButton()->toolTip(), QStringLiteral("Switch instance"));
        QCOMPARE(page.switchButton()->popupMode(), QToolButton::InstantPopup);
        QCOMPARE(page.switchButton()->menu(), page.switchMenu());
        // The skin view sits in the face's place on the hero card.
        QWidget* face = page.heroCard()->faceWidget();
        QCOMPARE(face->objectName(), QStringLiteral("skinViewport"));
        QCOMPARE(face->parentWidget(), page.heroCard());
        QCOMPARE(page.quickPlayBar()->parentWidget(), &page);

        // Created without a parent: placing it in the page's layout hands it to the page, which
        // then deletes it.
        auto* banner = new QWidget;
        banner->setObjectName(QStringLiteral("announcementsBanner"));
        page.setBanner(banner);
        auto* layout = qobject_cast<QVBoxLayout*>(page.layout());
        // The banner must come last in the page's column, below everything that was there before.
        QCOMPARE(layout->indexOf(banner), layout->count() - 1);

        // Fills in a target and a player name so that the saved picture shows the page as it looks
        // in use.
        page.setLaunchTarget(QStringLiteral("Launch 1.20.1"), QStringLiteral("Alpha"), true);
        page.playerLabel()->setText(QStringLiteral("Steve"));
        page.resize(900, 560);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        UiShots::save(&page, QStringLiteral("home-page"));
    }

    void launchTarget_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("text");
        // An empty subtitle adds no second line and no trailing line feed.
        QTest::newRow("one line") << QStringLiteral("Create my first world") << QString() << true
                                  << QStringLiteral("Create my first world");
        QTest::newRow("two lines") << QStringLiteral("Launch 1.21") << QStringLiteral("Pack") << true
                                   << QStringLiteral("Launch 1.21\nPack");
        // A hidden target still gets its text, so the button is right as soon as it is shown
        // again.
        QTest::newRow("hidden") << QStringLiteral("Launch") << QStringLiteral("Pack") << false << QStringLiteral("Launch\nPack");
    }

    void launchTarget()
    {
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(bool, visible);
        QFETCH(QString, text);
        TarvelHomePage page(m_instances.get());
        page.show();
        // Starts from the opposite visibility and another text, so the second call has to change
        // both; a page that ignored it would fail.
        page.setLaunchTarget(QStringLiteral("before"), QString(), !visible);
        page.setLaunchTarget(title, subtitle, visible);
        QCOMPARE(page.launchButton()->text(), text);
        QCOMPARE(page.launchButton()->isVisible(), visible);
        // Both halves of the split button appear and disappear together.
        QCOMPARE(page.switchButton()->isVisible(), visible);
    }

    // The hero's button shows the instance's name whole where it fits and shortened with an ellipsis
    // where it does not, never cut at its edges, under every theme; the whole name is in its tool tip.
    void launchTargetKeepsInsideTheButton_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("smallest");  // the page as small as it can be, else roomy
        // Besides its length, the name holds markup and an ampersand, which a tool tip and a
        // button would each treat in a special way if they were not escaped.
        const QString longName = QStringLiteral("The Ultimate Modded Survival Experience With Extra Long Name <b>Deluxe</b> & Friends");
        for (const QString& theme : ThemeContrast::builtInThemes()) {
            QTest::newRow(qPrintable(theme + QStringLiteral(" long name"))) << theme << longName << false;
            QTest::newRow(qPrintable(theme + QStringLiteral(" long name, smallest"))) << theme << longName << true;
            QTest::newRow(qPrintable(theme + QStringLiteral(" ordinary name, smallest")))
                << theme << QStringLiteral("Better Minecraft Plus") << true;
        }
    }
    void launchTargetKeepsInsideTheButton()
    {
        QFETCH(QString, theme);
        QFETCH(QString, name);
        QFETCH(bool, smallest);
        ThemeContrast::ThemeScope scope(theme);
        TarvelHomePage page(m_instances.get());
        page.setLaunchTarget(QStringLiteral("Launch 1.21.1"), name, true);
        page.resize(1100, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        if (smallest)
            page.resize(page.minimumSizeHint());
        // Lets the layout and the button react to the new size before anything is read from them.
        QCoreApplication::processEvents();

        QPushButton* launch = page.launchButton();
        // The tool tip is compared as it reads on screen, so the markup and the ampersand in the
        // name must come out as written, and the name must be complete however short the button
        // is.
        QCOMPARE(shownToolTip(launch->toolTip()), QStringLiteral("Launch 1.21.1\n") + name);
        const QStringList lines = launch->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first(), QStringLiteral("Launch 1.21.1"));
        QString shownName = lines.last();
        // On a button a doubled ampersand is drawn as one, so this turns the button's text back
        // into what is seen.
        shownName.replace(QStringLiteral("&&"), QStringLiteral("&"));
        if (shownName != name) {
            // A shortened name must be a true beginning of the full one followed by a single
            // ellipsis character. "The Ulti…" would pass: without its last character it is "The
            // Ulti", which the name starts with.
            QVERIFY2(shownName.endsWith(QChar(0x2026)), qPrintable(shownName));
            QVERIFY2(name.startsWith(shownName.chopped(1)), qPrintable(shownName));
        }

        // The text's ink stays within the button's contents, away from its ends.
        launch->setFixedSize(launch->size());
        const QImage drawn = ThemeContrast::shown(launch);
        // The row's tag becomes part of the file name, with spaces turned into hyphens and commas
        // dropped: "dark long name, smallest" ends up as "dark-long-name-smallest".
        UiShots::save(&page, QStringLiteral("home-page-target-") +
                                 QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), '-').remove(QLatin1Char(',')));
        const QString text = launch->text();
        launch->setText(QString());
        // What changes when the text is taken away is the area the text was drawn in. The text is
        // put back right after, since the measurements below refer to it.
        const QRect ink = ThemeContrast::changedArea(drawn, ThemeContrast::shown(launch));
        launch->setText(text);
        QStyleOptionButton option;
        option.initFrom(launch);
        // The text was restored on the button, and the option carries it as well, so the style
        // works out the contents area for a button with this label.
        option.text = text;
        const QRect contents = launch->style()->subElementRect(QStyle::SE_PushButtonContents, &option, launch);
        QVERIFY(!ink.isEmpty());
        // As wide as the same lines drawn with room to spare: nothing of them is cut off.
        QImage free(4000, 4 * launch->height(), QImage::Format_RGB32);
        free.fill(Qt::white);
        const QImage blank = free.copy();
        {
            QPainter painter(&free);
            painter.setFont(launch->font());
            painter.setPen(Qt::black);
            // TextShowMnemonic draws a doubled ampersand as one, as the button does. Without it
            // the reference would be wider than the button's text.
            painter.drawText(free.rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text);
        }
        const int wholeWidth = ThemeContrast::changedArea(free, blank).width();
        // Allows three pixels of difference between the two ways of drawing. A larger gap means
        // that letters were cut off at an edge, which the check of the ink's position alone would
        // not reveal.
        QVERIFY2(ink.width() >= wholeWidth - 3, qPrintable(QStringLiteral("%1 of %2 pixels drawn").arg(ink.width()).arg(wholeWidth)));
        QVERIFY2(ink.left() >= contents.left() && ink.right() <= contents.right(),
                 qPrintable(QStringLiteral("ink %1..%2, contents %3..%4 of %5")
                                .arg(ink.left())
                                .arg(ink.right())
                                .arg(contents.left())
                                .arg(contents.right())
                                .arg(launch->width())));
    }

    // The page passes on what happens in its parts, so users of the page need to connect only to
    // the page itself.
    void clicksAreReported()
    {
        TarvelHomePage page(m_instances.get());
        QSignalSpy play(&page, &TarvelHomePage::playClicked);
        QSignalSpy quick(&page, &TarvelHomePage::quickPlayRequested);
        page.launchButton()->click();
        QCOMPARE(play.size(), 1);
        // The bar's signal is raised by hand, which saves setting up a stored server. The page
        // must forward both the address and the game folder, in the same order.
        Q_EMIT page.quickPlayBar()->serverClicked(QStringLiteral("mc.example.org:25570"), QStringLiteral("/games/one"));
        QCOMPARE(quick.size(), 1);
        QCOMPARE(quick.at(0).at(0).toString(), QStringLiteral("mc.example.org:25570"));
        QCOMPARE(quick.at(0).at(1).toString(), QStringLiteral("/games/one"));
    }

    // Covers the menu from empty to filled: the placeholder, the order by last launch, the tick on
    // the selected instance and the signal sent for a chosen entry.
    void switchMenu()
    {
        TarvelHomePage page(m_instances.get());
        page.populateSwitchMenu();
        QCOMPARE(entryNames(page.switchMenu()), QStringList{"No instances yet"});
        // The placeholder only informs. Were it enabled, picking it would ask for a switch to no
        // instance.
        QVERIFY(!page.switchMenu()->actions().first()->isEnabled());

        addInstance("a", "Alpha", 100);
        addInstance("b", "Bravo", 300);
        addInstance("c", "Charlie", 200);
        m_instances->loadList();
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("c"));
        // Raised by hand to rebuild the entries as on opening, without putting a popup on the
        // screen.
        Q_EMIT page.switchMenu()->aboutToShow();
        // Latest launch first: Bravo has 300, Charlie 200 and Alpha 100, which is neither the
        // order of creation nor the alphabet.
        QCOMPARE(entryNames(page.switchMenu()), (QStringList{"Bravo", "Charlie", "Alpha"}));
        const QList<QAction*> entries = page.switchMenu()->actions();
        QVERIFY(entries.at(1)->isCheckable() && entries.at(1)->isChecked());
        QVERIFY(!entries.at(0)->isChecked() && !entries.at(2)->isChecked());

        // A fresh launch moves the instance to the top the next time the menu opens.
        m_instances->getInstanceById(QStringLiteral("a"))->settings()->set(QStringLiteral("lastLaunchTime"), 999);
        m_services->set(QStringLiteral("SelectedInstance"), QStringLiteral("a"));
        Q_EMIT page.switchMenu()->aboutToShow();
        QCOMPARE(entryNames(page.switchMenu()), (QStringList{"Alpha", "Bravo", "Charlie"}));
        QVERIFY(page.switchMenu()->actions().at(0)->isChecked());

        QSignalSpy switched(&page, &TarvelHomePage::switchToInstance);
        page.switchMenu()->actions().at(2)->trigger();
        QCOMPARE(switched.size(), 1);
        // The signal carries the instance's id and not its name, as names need not be unique.
        QCOMPARE(switched.at(0).at(0).toString(), QStringLiteral("c"));
    }

    // Instance names come from packs: the switch menu shows them as written, and no letter of
    // one picks its entry.
    void switchMenuShowsNamesAsWritten()
    {
        // A single ampersand in a menu text marks the next letter as a shortcut and is not drawn
        // itself. Left as it is, this name would read "RD Lab" and the D key would pick it.
        addInstance("a", "R&D Lab", 300);
        addInstance("b", "Tom & Jerry", 200);
        addInstance("c", "Fish&&Chips", 100);
        m_instances->loadList();
        TarvelHomePage page(m_instances.get());
        page.populateSwitchMenu();
        QMenu* menu = page.switchMenu();
        QSignalSpy switched(&page, &TarvelHomePage::switchToInstance);
        // The menu has to be really open, since it handles keys only while it is shown.
        menu->popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // D is the letter after the ampersand in "R&D Lab", so an unescaped name would be chosen
        // here and a switch signalled.
        QTest::keyClick(menu, Qt::Key_D);
        QCoreApplication::processEvents();
        QCOMPARE(switched.size(), 0);
        menu->hide();

        QStringList shown;
        for (QAction* action : menu->actions()) {
            shown.append(ShownText::onButton(action->text()));
            // Asks Qt directly whether the text contains a shortcut, which covers the letters not
            // tried with a key press.
            QCOMPARE(QKeySequence::mnemonic(action->text()), QKeySequence());
        }
        // The third name has two ampersands of its own and must show both, so each one has to be
        // doubled separately.
        QCOMPARE(shown, (QStringList{"R&D Lab", "Tom & Jerry", "Fish&&Chips"}));
    }

    // Drag and drop events are built and sent straight to the page, so no real drag is needed.
    // Addresses are taken and reported; plain text is turned away at both steps.
    void drops()
    {
        TarvelHomePage page(m_instances.get());
        QSignalSpy dropped(&page, &TarvelHomePage::droppedURLs);
        // Mixes local files with a web address, in an order that is not sorted. The page must
        // report the list unchanged and leave the sorting out of kinds to the receiver.
        const QList<QUrl> urls{QUrl::fromLocalFile(QStringLiteral("/tmp/b.zip")), QUrl(QStringLiteral("https://example.org/a.jar")),
                               QUrl::fromLocalFile(QStringLiteral("/tmp/c.mrpack"))};
        QMimeData withUrls;
        withUrls.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &withUrls, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&page, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &withUrls, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&page, &drop);
        QCOMPARE(dropped.size(), 1);
        QCOMPARE(dropped.at(0).at(0).value<QList<QUrl>>(), urls);

        QMimeData text;
        text.setText(QStringLiteral("just text"));
        QDragEnterEvent textEnter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        // Starts out as refused, so that an accepted event could only be the page's doing.
        textEnter.setAccepted(false);
        QCoreApplication::sendEvent(&page, &textEnter);
        QVERIFY(!textEnter.isAccepted());
        QDropEvent textDrop(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&page, &textDrop);
        // The count is still the one from the first drop, so a drop without addresses raises no
        // signal, not even one with an empty list.
        QCOMPARE(dropped.size(), 1);
    }

    // The card's face can be exchanged while its place and stretch in the layout stay the same.
    // The card gets rid of the old widget, and being handed the widget it already has changes
    // nothing.
    void faceWidgetIsReplacedInPlace()
    {
        HeroCard card;
        QWidget* old = card.faceWidget();
        QPointer<QWidget> watch(old);
        auto* layout = qobject_cast<QVBoxLayout*>(card.layout());
        // The position is noted before the exchange, as the old widget is no longer in the layout
        // afterwards.
        const int at = layout->indexOf(old);
        auto* face = new QWidget(&card);
        card.setFaceWidget(face);
        QCOMPARE(layout->indexOf(face), at);
        QCOMPARE(layout->stretch(at), 1);
        // A second call with the same widget must not treat it as the old one, which would remove
        // and delete the face in use.
        card.setFaceWidget(face);
        QCOMPARE(layout->indexOf(face), at);
        // Widgets given up with deleteLater() go only when such events are handled. No event loop
        // is running here, so they are delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(watch.isNull());
    }

    // Draws the same card with two highlight colours and compares the pictures, so the check does
    // not depend on exact shades, only on which colour prevails.
    void heroCardPaintsItsAccent()
    {
        HeroCard card;
        card.resize(400, 300);
        QPalette palette = card.palette();
        palette.setColor(QPalette::Highlight, QColor(255, 0, 0));
        card.setPalette(palette);
        const QImage red = card.grab().toImage();
        palette.setColor(QPalette::Highlight, QColor(0, 0, 255));
        card.setPalette(palette);
        const QImage blue = card.grab().toImage();
        // The glow's centre follows the highlight colour; the corner outside the rounding stays clear.
        const QColor centreRed = red.pixelColor(200, 105);
        // x = 200 is the middle of the 400 pixel wide card, and the same point is read in both
        // pictures.
        const QColor centreBlue = blue.pixelColor(200, 105);
        QVERIFY(centreRed.red() > centreRed.blue());
        QVERIFY(centreBlue.blue() > centreBlue.red());
        // A pixel outside the rounded corner has to be the same in both, as the highlight colour
        // must not reach it.
        QCOMPARE(red.pixelColor(0, 0), blue.pixelColor(0, 0));
    }

    // The card stays dark under every theme, so its buttons must carry a fill and a text colour that
    // read on it, whether the theme was in force before the page was built, chosen later or switched
    // to from another; the quick-play bar's texts read on what lies under them too. The default
    // theme is also tried with each accent the Appearance page offers, and with a custom one.
    void heroButtonsReadUnderEveryTheme_data()
    {
        QTest::addColumn<QString>("first");  // in force when the page is built; empty: none
        QTest::addColumn<QString>("later");  // switched to once the page is shown; empty: none
        QTest::addColumn<QString>("accent");
        for (const QString& theme : ThemeContrast::builtInThemes()) {
            // Every theme gets three rows: in force from the start, chosen after the page was
            // built with none, and switched to from another theme.
            QTest::newRow(qPrintable(theme)) << theme << QString() << QString();
            QTest::newRow(qPrintable(theme + QStringLiteral(" chosen later"))) << QString() << theme << QString();
            // From a dark look to a light one, and back.
            const QString from = theme == QLatin1String("dark") ? QStringLiteral("bright") : QStringLiteral("dark");
            // The starting theme must differ from the one switched to, so "dark" comes from
            // "bright" and the others come from "dark".
            QTest::newRow(qPrintable(theme + QStringLiteral(" after ") + from)) << from << theme << QString();
        }
        for (const char* accent : {"#3b82f6", "#14b8a6", "#22c55e", "#f59e0b", "#f43f5e", "#ec4899", "#64748b", "#808080"})
            QTest::newRow(qPrintable(QStringLiteral("tarvel accent ") + QLatin1String(accent)))
                << QStringLiteral("tarvel") << QString() << QString::fromLatin1(accent);
    }
    void heroButtonsReadUnderEveryTheme()
    {
        QFETCH(QString, first);
        QFETCH(QString, later);
        QFETCH(QString, accent);
        // Set before a theme is applied, so that the theme picks up the accent when it builds its
        // colours. An empty accent leaves the setting alone.
        if (!accent.isEmpty())
            m_services->settings()->getOrRegisterSetting(QStringLiteral("AccentColor"), QString())->set(accent);
        // Declared before the page, so both scopes outlive it. They end in reverse order, the
        // later theme first, which undoes the changes step by step.
        std::optional<ThemeContrast::ThemeScope> before;
        std::optional<ThemeContrast::ThemeScope> after;
        if (!first.isEmpty())
            before.emplace(first);
        TarvelHomePage page(m_instances.get());
        page.setLaunchTarget(QStringLiteral("Launch 1.21.1"), QStringLiteral("Alpha"), true);
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Applied to a page that is already on screen, so its buttons have to take on new colours
        // instead of those they were built with.
        if (!later.isEmpty())
            after.emplace(later);
        // The new look lays the bars out again.
        QCoreApplication::processEvents();

        QPushButton* launch = page.launchButton();
        QToolButton* switcher = page.switchButton();
        auto* bar = page.findChild<QuickPlayBar*>();
        auto* caption = bar->findChild<QLabel*>(QStringLiteral("quickPlayCaption"));
        auto* empty = bar->findChild<QLabel*>(QStringLiteral("quickPlayEmpty"));
        // No servers are saved here, so the bar shows its empty text, and that text can be
        // measured as well.
        QVERIFY(!empty->isHidden());
        // The two halves of the split button stand as one, with a one-line target too.
        for (const QString& subtitle : {QStringLiteral("Alpha"), QString()}) {
            // Two lines make the launch button taller than one, so both forms are tried. The
            // heights may settle only after a new layout, which is why the comparison waits.
            page.setLaunchTarget(QStringLiteral("Launch 1.21.1"), subtitle, true);
            QTRY_COMPARE(launch->height(), switcher->height());
            QVERIFY2(launch->height() >= 64, qPrintable(QString::number(launch->height())));
        }
        // The loop ended with an empty subtitle, so the two-line target is restored before the
        // pictures are taken.
        page.setLaunchTarget(QStringLiteral("Launch 1.21.1"), QStringLiteral("Alpha"), true);
        QCoreApplication::processEvents();
        // The texts keep their place while they come and go.
        for (QWidget* widget : std::initializer_list<QWidget*>{launch, switcher, caption, empty})
            widget->setFixedSize(widget->size());
        // The pictures with text are all taken before any text is removed, so that clearing one
        // label cannot affect the picture of another.
        const QImage launchDrawn = ThemeContrast::shown(launch);
        const QImage switchDrawn = ThemeContrast::shown(switcher);
        const QImage captionDrawn = ThemeContrast::shown(caption);
        const QImage emptyDrawn = ThemeContrast::shown(empty);
        UiShots::save(&page, QStringLiteral("home-page-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), '-'));
        launch->setText(QString());
        switcher->setText(QString());
        caption->setText(QString());
        empty->setText(QString());
        // Draws each widget a second time, now without its text. What differs from the first
        // picture is the text, and its strongest contrast with what lies beneath is kept under a
        // name for the failure message.
        const QList<std::pair<const char*, double>> contrasts{
            {"launch text", ThemeContrast::strongest(launchDrawn, ThemeContrast::shown(launch))},
            {"switch text", ThemeContrast::strongest(switchDrawn, ThemeContrast::shown(switcher))},
            {"quick-play caption", ThemeContrast::strongest(captionDrawn, ThemeContrast::shown(caption))},
            {"no saved servers", ThemeContrast::strongest(emptyDrawn, ThemeContrast::shown(empty))}};
        // Each text has to reach 4.5:1 on its own. The message gives the widget's label and the
        // measured ratio to one decimal.
        for (const auto& [what, contrast] : contrasts)
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1 at %2:1").arg(QLatin1String(what)).arg(contrast, 0, 'f', 1)));
    }
};

QTEST_MAIN(HomePageTest)
#include "tst_HomePage.moc"
