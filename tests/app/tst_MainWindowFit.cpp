#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "Application.h"
#include "DialogAnswers.h"
#include "InstanceList.h"
#include "LauncherSandbox.h"
#include "ProgramRun.h"
#include "TestUtil.h"
#include "WindowFitChecks.h"
#include "home/ChipRow.h"
#include "home/QuickPlayBar.h"
#include "home/TarvelHomePage.h"
#include "mainwindow/MainWindow.h"
#include "nbt/io/stream_writer.h"
#include "nbt/nbt_tags.h"
#include "pages/BasePage.h"
#include "pages/PageContainer.h"
#include "pages/PageModel.h"
#include "widgets/ButtonText.h"

// The main window of the real program on a small screen (1024 by 600, or the size the
// environment's TARVEL_TEST_SCREEN gives, as "1280x720"): it opens inside the screen whatever the
// shown instance holds, and every screen it shows in place fits with its buttons in reach, and
// gives the window back its size when it is left. The program starts without network: its lists
// come from a local address that answers nothing.

namespace {

QSize testScreenSize()
{
    const QStringList parts = qEnvironmentVariable("TARVEL_TEST_SCREEN", QStringLiteral("1024x600")).split(QLatin1Char('x'));
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize(1024, 600);
}

const QString kNowhere = QStringLiteral("http://127.0.0.1:9/");

// The program with every platform it reads from at that address.
class FitApplication : public Application {
public:
    FitApplication(int& argc, char** argv) : Application(argc, argv) {}
    QString modrinthApiBaseUrl() const override { return kNowhere + QStringLiteral("modrinth"); }
    QString flameApiBaseUrl() const override { return kNowhere + QStringLiteral("flame"); }
    QString atlDownloadServerUrl() const override { return kNowhere + QStringLiteral("atl/"); }
    QString atlApiBaseUrl() const override { return kNowhere + QStringLiteral("atlapi/"); }
    QString technicApiBaseUrl() const override { return kNowhere + QStringLiteral("technic"); }
    QString ftbApiBaseUrl() const override { return kNowhere + QStringLiteral("ftb"); }
    QString legacyFtbCdnBaseUrl() const override { return kNowhere + QStringLiteral("legacyftb"); }
};

// Five saved servers of each kind of name: the longest a chip shows is 22 characters.
QByteArray serversFile(const QStringList& names)
{
    nbt::tag_compound root;
    nbt::tag_list list(nbt::tag_type::Compound);
    for (int i = 0; i < names.size(); ++i) {
        nbt::tag_compound server;
        server.put("name", names[i].toStdString());
        server.put("ip", QStringLiteral("s%1.example.org").arg(i).toStdString());
        list.push_back(std::move(server));
    }
    root.put("servers", std::move(list));
    std::ostringstream out;
    nbt::io::write_tag("", root, out);
    const std::string bytes = out.str();
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

const QStringList& ordinaryNames()
{
    static const QStringList names{"Hypixel", "Mineplex Network", "CubeCraft Games", "Wynncraft", "The Hive Server"};
    return names;
}

const QStringList& longestNames()
{
    static const QStringList names(5, QString(40, QLatin1Char('W')));
    return names;
}

void writeInstance(const QString& data, const QString& id, const QStringList& servers)
{
    const QDir folder(QDir(data).filePath(QStringLiteral("instances/") + id));
    TestUtil::writeFile(folder.filePath(QStringLiteral("instance.cfg")), "[General]\nInstanceType=OneSix\nname=" + id.toUtf8() + "\n");
    TestUtil::writeFile(folder.filePath(QStringLiteral("zvt-pack.json")),
                        R"({"formatVersion": 1, "components": [{"uid": "net.minecraft", "version": "1.20.1", "important": true}]})");
    if (!servers.isEmpty())
        TestUtil::writeFile(folder.filePath(QStringLiteral("minecraft/servers.dat")), serversFile(servers));
}

// Pages and links the screens open go nowhere.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls()
    {
        for (const char* scheme : {"https", "http", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~OpenedUrls() override
    {
        for (const char* scheme : {"https", "http", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

public Q_SLOTS:
    void open(const QUrl&) {}
};

using WindowFitChecks::insideScrollArea;
using WindowFitChecks::rectText;

}  // namespace

class MainWindowFitTest : public QObject {
    Q_OBJECT

    Application* app() const { return static_cast<Application*>(QCoreApplication::instance()); }

    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // What is wrong with the window as shown: past the screen, or a button of the shown part out of
    // the window or squeezed below its least size, or shortened without its whole text in its tip.
    static QStringList faults(MainWindow* window, QWidget* shown)
    {
        QStringList out;
        const QRect area = available();
        if (!area.contains(window->frameGeometry()))
            out << QStringLiteral("the window at %1 is past the screen's %2").arg(rectText(window->frameGeometry()), rectText(area));
        if (window->minimumSize().width() > area.width() || window->minimumSize().height() > area.height())
            out << QStringLiteral("the window's least size %1x%2").arg(window->minimumSize().width()).arg(window->minimumSize().height());
        const QRect windowArea(window->mapToGlobal(QPoint(0, 0)), window->size());
        for (QAbstractButton* button : shown->findChildren<QAbstractButton*>()) {
            // A tab bar places and sizes its own scroll buttons.
            if (!button->isVisibleTo(window) || button->window() != window || qobject_cast<QTabBar*>(button->parentWidget()))
                continue;
            const QString name = button->objectName().isEmpty() ? button->text() : button->objectName();
            const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
            // A button in a list or a scrolled page is reached by scrolling.
            if (!insideScrollArea(button, window) && (!windowArea.contains(place) || !area.contains(place)))
                out << QStringLiteral("button \"%1\" at %2 is outside the window %3 or the screen")
                           .arg(name, rectText(place), rectText(windowArea));
            const QSize least(button->minimumWidth() > 0 ? button->minimumWidth() : button->minimumSizeHint().width(),
                              button->minimumHeight() > 0 ? button->minimumHeight() : button->minimumSizeHint().height());
            if (button->width() < least.width() || button->height() < least.height())
                out << QStringLiteral("button \"%1\" squeezed to %2x%3 under its least %4x%5")
                           .arg(name)
                           .arg(button->width())
                           .arg(button->height())
                           .arg(least.width())
                           .arg(least.height());
            if (ButtonText::isShortened(button) && !ButtonText::toolTip(button).contains(button->text().remove(QLatin1Char('&'))))
                out << QStringLiteral("button \"%1\" is shortened without its text in its tip").arg(name);
        }
        return out;
    }

    // The shown part, and each page of every page list in it, in turn.
    static QStringList screenFaults(MainWindow* window, QWidget* screen, const QString& what)
    {
        QStringList out;
        settle();
        for (const QString& fault : faults(window, screen))
            out << what + QStringLiteral(": ") + fault;
        QList<QPointer<PageContainer>> containers;
        for (PageContainer* container : screen->findChildren<PageContainer*>())
            containers.append(container);
        containers.append(qobject_cast<PageContainer*>(screen));
        for (const QPointer<PageContainer>& container : containers) {
            if (!container)
                continue;
            const QList<BasePage*> pages = container->pageModel()->pages();
            for (BasePage* page : pages) {
                if (!page->shouldDisplay() || !container->selectPage(page->id()))
                    continue;
                settle();
                for (const QString& fault : faults(window, screen))
                    out << QStringLiteral("%1, page %2: %3").arg(what, page->id(), fault);
            }
        }
        return out;
    }

    MainWindow* shownWindow()
    {
        MainWindow* window = app()->mainWindow();
        if (window && !window->isVisible())
            window->show();
        return window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), testScreenSize());
        QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app()->instances()->getInstanceById(QStringLiteral("longest")), 10000);
        QVERIFY(QTest::qWaitForWindowExposed(app()->mainWindow()));
    }

    // The program opens on the instance with five servers of the longest names.
    void opensInsideTheScreen()
    {
        MainWindow* window = shownWindow();
        QCOMPARE(window->heroInstance()->id(), QStringLiteral("longest"));
        QTRY_COMPARE(window->homePage()->quickPlayBar()->findChild<ChipRow*>()->chips().size(), 5);
        settle();
        const QStringList found = faults(window, window->homePage());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void quickPlayKeepsTheWindowInside_data()
    {
        QTest::addColumn<QString>("instance");
        QTest::newRow("no servers") << "plain";
        QTest::newRow("five ordinary names") << "ordinary";
        QTest::newRow("five of the longest names") << "longest";
    }

    // Whatever the shown instance holds, the chips that do not fit are left out; those shown are
    // the first ones, whole, inside the window.
    void quickPlayKeepsTheWindowInside()
    {
        QFETCH(QString, instance);
        MainWindow* window = shownWindow();
        window->setSelectedInstanceById(instance);
        QTRY_COMPARE(window->homePage()->quickPlayBar()->gameRoot().contains(instance), true);
        settle();
        const QStringList found = faults(window, window->homePage());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        auto* row = window->homePage()->quickPlayBar()->findChild<ChipRow*>();
        QVERIFY(row);
        const QList<QWidget*> chips = row->chips();
        for (int i = 0; i < chips.size(); ++i) {
            QCOMPARE(chips[i]->isHidden(), i >= row->shownCount());
            if (!chips[i]->isHidden())
                QVERIFY(row->rect().contains(chips[i]->geometry()));
        }
        if (instance == QLatin1String("ordinary"))
            QVERIFY(row->shownCount() > 0);
    }

    // On a first start without network, the custom page's button says the versions could not be
    // loaded; on a small screen the text is shortened, and whole in its tip.
    void failedVersionListShortensItsButton()
    {
        MainWindow* window = shownWindow();
        window->addInstance();
        QDialog* dialog = window->embeddedDialog();
        QVERIFY(dialog);
        auto* button = dialog->findChild<QPushButton*>(QStringLiteral("recommendedButton"));
        QVERIFY(button);
        QTRY_VERIFY2_WITH_TIMEOUT(button->text().contains(QLatin1String("no Minecraft versions could be loaded")),
                                  qPrintable(button->text()), 20000);
        settle();
        const QStringList found = faults(window, dialog);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        if (ButtonText::isShortened(button)) {
            QVERIFY(ButtonText::shownText(button).endsWith(QStringLiteral("\u2026")));
            QVERIFY(ButtonText::toolTip(button).contains(QLatin1String("no Minecraft versions could be loaded")));
        }
        QVERIFY(testScreenSize().width() > 1024 || ButtonText::isShortened(button));
        dialog->reject();
        settle();
    }

    // Every action of the window that shows a screen in place (the window's own list of actions,
    // all but those that act outside the window) is followed there and judged, each page of it too.
    void everyScreenFits()
    {
        MainWindow* window = shownWindow();
        window->setSelectedInstanceById(QStringLiteral("ordinary"));
        settle();
        DialogAnswers answers;
        OpenedUrls urls;
        // These start, stop, delete or close things, or leave the program.
        static const QSet<QString> outside{"actionLaunchInstance",    "actionKillInstance",   "actionDeleteInstance",
                                           "actionCloseWindow",       "actionCheckUpdate",    "actionClearMetadata",
                                           "actionUndoTrashInstance", "actionRenameInstance", "actionViewLog"};
        QList<QAction*> actions = window->findChildren<QAction*>();
        std::sort(actions.begin(), actions.end(), [](QAction* a, QAction* b) { return a->objectName() < b->objectName(); });
        QMap<QString, QStringList> found;
        QStringList judged;
        for (QAction* action : actions) {
            const QString name = action->objectName();
            if (name.isEmpty() || action->menu() || action->isSeparator() || outside.contains(name) || !action->isEnabled())
                continue;
            const QSize before = window->size();
            action->trigger();
            QWidget* screen = window->embeddedDialog() ? static_cast<QWidget*>(window->embeddedDialog())
                                                       : static_cast<QWidget*>(window->currentContainer());
            if (!screen)
                continue;
            judged << name;
            found[name] << screenFaults(window, screen, name);
            if (window->embeddedDialog())
                window->embeddedDialog()->reject();
            else
                QVERIFY(window->popPages());
            settle();
            QCOMPARE(window->screenStack()->currentIndex(), 0);
            if (window->size() != before)
                found[name] << QStringLiteral("%1: the window stays %2x%3 after it, not %4x%5")
                                   .arg(name)
                                   .arg(window->width())
                                   .arg(window->height())
                                   .arg(before.width())
                                   .arg(before.height());
        }
        // The screens known today are among those reached.
        for (const char* expected : {"actionAddInstance", "actionSettings", "actionEditInstance", "actionCopyInstance", "actionAbout",
                                     "actionKeyboardShortcuts", "actionExportInstanceZip", "actionCreateInstanceShortcut"})
            QVERIFY2(judged.contains(QLatin1String(expected)), expected);
        for (const QString& name : std::as_const(judged)) {
            const QStringList faults = found.value(name);
            for (const QString& fault : faults)
                std::fprintf(stderr, "%s\n", qPrintable(fault));
            QVERIFY2(faults.isEmpty(), qPrintable(name + QStringLiteral(": ") + faults.value(0)));
        }
    }
};

int main(int argc, char** argv)
{
    QTemporaryDir sandbox;
    enterLauncherSandbox(sandbox.path());
    // The offscreen platform's one screen, of the size asked for.
    const QSize size = testScreenSize();
    const QString screens = sandbox.filePath(QStringLiteral("screens.json"));
    const QJsonObject screen{{QStringLiteral("name"), QStringLiteral("small")},
                             {QStringLiteral("x"), 0},
                             {QStringLiteral("y"), 0},
                             {QStringLiteral("width"), size.width()},
                             {QStringLiteral("height"), size.height()},
                             {QStringLiteral("logicalDpi"), 96},
                             {QStringLiteral("logicalBaseDpi"), 96},
                             {QStringLiteral("dpr"), 1}};
    TestUtil::writeFile(screens, QJsonDocument(QJsonObject{{QStringLiteral("screens"), QJsonArray{screen}}}).toJson());
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.toLocal8Bit());

    const QString data = sandbox.filePath(QStringLiteral("data"));
    TestUtil::writeFile(QDir(data).filePath(QStringLiteral("dorozozirivodu.cfg")),
                        launcherSettingsFile({{QStringLiteral("MetaURLOverride"), kNowhere},
                                              {QStringLiteral("SelectedInstance"), QStringLiteral("longest")}}));
    writeInstance(data, QStringLiteral("plain"), {});
    writeInstance(data, QStringLiteral("ordinary"), ordinaryNames());
    writeInstance(data, QStringLiteral("longest"), longestNames());

    return runTestInProgram<FitApplication, MainWindowFitTest>(argc, argv, data);
}

#include "tst_MainWindowFit.moc"
