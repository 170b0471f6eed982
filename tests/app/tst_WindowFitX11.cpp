#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "AccountList.h"
#include "Application.h"
#include "GZip.h"
#include "InstanceList.h"
#include "LauncherSandbox.h"
#include "MinecraftAccount.h"
#include "ProgramRun.h"
#include "TestUtil.h"
#include "WindowFitChecks.h"
#include "XvfbDisplay.h"
#include "dialogs/DialogRunner.h"
#include "home/TarvelHomePage.h"
#include "mainwindow/MainWindow.h"
#include "nbt/io/stream_writer.h"
#include "nbt/nbt_tags.h"
#include "pages/BasePage.h"
#include "pages/PageContainer.h"
#include "pages/PageModel.h"
#include "widgets/ButtonText.h"
#include "widgets/NameLabel.h"

// The real program under a real X server with a window manager, on a small screen (1024 by 600,
// or the size TARVEL_TEST_SCREEN gives, as "1280x720"), with every name that comes from outside
// at its longest: every top-level window that the main window's commands open, and those that
// each page of each screen opens through its own actions, opens inside the screen's free area,
// framed as the window manager frames it, with its buttons inside; the main window comes back to
// its size after each screen.

namespace {

QSize testScreenSize()
{
    const QStringList parts = qEnvironmentVariable("TARVEL_TEST_SCREEN", QStringLiteral("1024x600")).split(QLatin1Char('x'));
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize(1024, 600);
}

const QString kNowhere = QStringLiteral("http://127.0.0.1:9/");

// The longest names the sweep gives: wide letters, longer than any screen holds in one line.
QString longName(QChar letter, int length = 100)
{
    return QString(length, letter);
}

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

QByteArray nbtBytes(const nbt::tag_compound& root, bool zipped)
{
    std::ostringstream out;
    nbt::io::write_tag("", root, out);
    const QByteArray raw = QByteArray::fromStdString(out.str());
    if (!zipped)
        return raw;
    QByteArray compressed;
    GZip::zip(raw, compressed);
    return compressed;
}

// An instance of the longest name, in a group of the longest name, from a pack of the longest
// name, with a world and saved servers of the longest names.
void writeInstance(const QString& data, const QString& id)
{
    const QDir folder(QDir(data).filePath(QStringLiteral("instances/") + id));
    TestUtil::writeFile(folder.filePath(QStringLiteral("instance.cfg")),
                        "[General]\nInstanceType=OneSix\nname=" + longName(QLatin1Char('N')).toUtf8() +
                            "\nManagedPack=true\nManagedPackType=modrinth\nManagedPackID=pack\nManagedPackVersionID=v1\n"
                            "ManagedPackName=" +
                            longName(QLatin1Char('P')).toUtf8() + "\nManagedPackVersionName=" + longName(QLatin1Char('V')).toUtf8() + "\n");
    TestUtil::writeFile(folder.filePath(QStringLiteral("zvt-pack.json")),
                        R"({"formatVersion": 1, "components": [{"uid": "net.minecraft", "version": "1.20.1", "important": true}]})");
    nbt::tag_compound root;
    nbt::tag_list list(nbt::tag_type::Compound);
    for (int i = 0; i < 5; ++i) {
        nbt::tag_compound server;
        server.put("name", longName(QLatin1Char('S'), 40).toStdString());
        server.put("ip", QStringLiteral("127.0.0.1:%1").arg(i + 1).toStdString());
        list.push_back(std::move(server));
    }
    root.put("servers", std::move(list));
    TestUtil::writeFile(folder.filePath(QStringLiteral("minecraft/servers.dat")), nbtBytes(root, false));
    nbt::tag_compound levelData;
    levelData.put("LevelName", longName(QLatin1Char('W')).toStdString());
    nbt::tag_compound level;
    level.put("Data", std::move(levelData));
    TestUtil::writeFile(folder.filePath(QStringLiteral("minecraft/saves/") + longName(QLatin1Char('w')) + QStringLiteral("/level.dat")),
                        nbtBytes(level, true));
    TestUtil::writeFile(QDir(data).filePath(QStringLiteral("instances/instgroups.json")),
                        QStringLiteral(R"({"formatVersion": "1", "groups": {"%1": {"hidden": false, "instances": ["%2"]}}})")
                            .arg(longName(QLatin1Char('G')), id)
                            .toUtf8());
}

// Pages and links the program opens go nowhere.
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

// Whether the text holds (a part of) one of the sweep's outside names.
bool showsOutsideName(const QString& text)
{
    for (const char letter : {'N', 'P', 'V', 'S', 'W', 'w', 'G', 'M'}) {
        if (text.contains(QString(10, QLatin1Char(letter))))
            return true;
    }
    return false;
}

bool isOwnWindow(const QWidget* widget)
{
    if (!widget->isWindow() || !widget->isVisible())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool;
}

QString named(const QWidget* widget)
{
    const QString title = widget->windowTitle();
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), title.left(40));
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

}  // namespace

class WindowFitX11Test : public QObject {
    Q_OBJECT

    Application* app() const { return static_cast<Application*>(QCoreApplication::instance()); }
    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // Until the window manager has framed and placed the window and it stays where it is.
    static void waitPlaced(const QPointer<QWidget>& window)
    {
        if (!window || !QTest::qWaitForWindowExposed(window.data(), 5000))
            return;
        QRect last;
        int steady = 0;
        for (int i = 0; i < 100 && steady < 3 && window; ++i) {
            QTest::qWait(20);
            if (!window)
                return;
            const QRect now = window->frameGeometry();
            steady = now == last && (now != window->geometry() || i > 10) ? steady + 1 : 0;
            last = now;
        }
        settle();
    }

    // What is wrong with the window as shown: its frame past the screen's free area, its least
    // size larger than it, or a button out of the window or the screen.
    static QStringList faults(QWidget* window, QWidget* shown = nullptr)
    {
        QStringList out;
        const QRect area = available();
        if (!area.contains(window->frameGeometry()))
            out << QStringLiteral("the window's frame %1 is past the free area %2").arg(rectText(window->frameGeometry()), rectText(area));
        const QSize least = window->minimumSize();
        if (least.width() > area.width() || least.height() > area.height())
            out << QStringLiteral("its least size %1x%2 is larger than the free area").arg(least.width()).arg(least.height());
        const QRect windowArea(window->mapToGlobal(QPoint(0, 0)), window->size());
        for (QAbstractButton* button : (shown ? shown : window)->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(window) || button->window() != window || qobject_cast<QTabBar*>(button->parentWidget()) ||
                insideScrollArea(button, window))
                continue;
            const QRect place(button->mapToGlobal(QPoint(0, 0)), button->size());
            if (!windowArea.contains(place) || !area.contains(place))
                out << QStringLiteral("button \"%1\" at %2 is outside the window %3 or the free area")
                           .arg(button->objectName().isEmpty() ? button->text() : button->objectName(), rectText(place),
                                rectText(windowArea));
            // A button showing an outside name wider than itself shows it shortened, the whole in its tip.
            const QString text = button->text().remove(QLatin1Char('&'));
            if (!showsOutsideName(text))
                continue;
            const QString tip = QTextDocumentFragment::fromHtml(button->toolTip()).toPlainText();
            int needed = 0;
            bool tipped = true;
            for (const QString& line : text.split(QLatin1Char('\n'))) {
                needed = qMax(needed, button->fontMetrics().horizontalAdvance(line));
                if (line.endsWith(QChar(0x2026)) && !tip.contains(line.chopped(1)))
                    tipped = false;
            }
            if (!tipped)
                out << QStringLiteral("button \"%1\" is shortened without its whole text in its tip").arg(text.left(30));
            else if (needed > button->width() && !(ButtonText::isShortened(button) && ButtonText::toolTip(button).contains(text)))
                out << QStringLiteral("button \"%1\" is cut: %2 wide in %3").arg(text.left(30)).arg(needed).arg(button->width());
        }
        // A label showing an outside name, cut by its place, shows its text shortened with "…" and the whole in its tip.
        for (QLabel* label : (shown ? shown : window)->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(window) || label->window() != window || label->wordWrap() || label->text().isEmpty() ||
                !label->pixmap().isNull() || insideScrollArea(label, window))
                continue;
            const QString text =
                label->textFormat() == Qt::PlainText ? label->text() : QTextDocumentFragment::fromHtml(label->text()).toPlainText();
            if (text.contains(QLatin1Char('\n')) || !showsOutsideName(text))
                continue;
            const int needed = label->fontMetrics().horizontalAdvance(text);
            const QString name = label->objectName().isEmpty() ? text.left(30) : label->objectName();
            const QString tip = QTextDocumentFragment::fromHtml(label->toolTip()).toPlainText();
            if (auto* shortened = qobject_cast<NameLabel*>(label); shortened && shortened->isShortened()) {
                if (!shortened->shownText().endsWith(QChar(0x2026)) || !tip.contains(text))
                    out << QStringLiteral("label \"%1\" is shortened without its whole text in its tip").arg(name);
            } else if (needed > label->contentsRect().width() + 1) {
                out << QStringLiteral("label \"%1\" is cut: %2 wide in %3").arg(name).arg(needed).arg(label->contentsRect().width());
            }
        }
        return out;
    }

    // Judges a top-level window as it opens, then closes it as Escape would.
    void judgeAndClose(QWidget* shown)
    {
        if (m_judging.contains(shown))
            return;
        QPointer<QWidget> window = shown;
        m_judging.insert(shown);
        waitPlaced(window);
        if (!window) {
            m_judging.remove(shown);
            return;
        }
        const QString what = m_where + QStringLiteral(" > ") + named(window);
        m_opened << what;
        for (const QString& fault : faults(window))
            m_faults << what + QStringLiteral(": ") + fault;
        if (auto* box = qobject_cast<QMessageBox*>(window.data())) {
            QAbstractButton* escape = box->escapeButton();
            for (auto button : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Close, QMessageBox::Abort, QMessageBox::Ok}) {
                if (!escape)
                    escape = box->button(button);
            }
            if (escape)
                escape->click();
        }
        if (window && window->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(window.data()))
                dialog->reject();
            else
                window->close();
        }
        m_judging.remove(shown);
        settle();
    }

    // Every window shown since the list was taken is judged and closed.
    void judgeNewWindows(const QSet<QWidget*>& before)
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (isOwnWindow(widget) && widget != app()->mainWindow() && !before.contains(widget))
                judgeAndClose(widget);
        }
    }

    static QSet<QWidget*> shownWindows()
    {
        QSet<QWidget*> out;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (isOwnWindow(widget))
                out.insert(widget);
        }
        return out;
    }

    // Triggers the action and judges every window it opens, whether run as a box that waits
    // for the user or shown on its own.
    void follow(QAction* action)
    {
        const QSet<QWidget*> before = shownWindows();
        action->trigger();
        settle();
        judgeNewWindows(before);
    }

    // The page's own commands, as its tool bar and menus offer them.
    static QList<QAction*> pageActions(QWidget* page)
    {
        QList<QAction*> out;
        for (QAction* action : page->findChildren<QAction*>()) {
            if (!action->objectName().startsWith(QLatin1String("action")) || action->menu() || action->isSeparator() ||
                action->isCheckable() || !action->isEnabled())
                continue;
            if (!out.contains(action))
                out.append(action);
        }
        std::sort(out.begin(), out.end(), [](QAction* a, QAction* b) { return a->objectName() < b->objectName(); });
        return out;
    }

    // The screen's own faults in the main window, then each page of each of its page lists and
    // every window that page's commands open.
    void walkScreen(MainWindow* window, QWidget* screen)
    {
        const QString at = m_where;
        for (const QString& fault : faults(window, screen))
            m_faults << at + QStringLiteral(": ") + fault;
        QList<QPointer<PageContainer>> containers;
        for (PageContainer* container : screen->findChildren<PageContainer*>())
            containers.append(container);
        if (auto* own = qobject_cast<PageContainer*>(screen))
            containers.append(own);
        for (const QPointer<PageContainer>& container : containers) {
            if (!container)
                continue;
            const QList<BasePage*> pages = container->pageModel()->pages();
            for (BasePage* page : pages) {
                if (!container || !page->shouldDisplay() || !container->selectPage(page->id()))
                    continue;
                settle();
                m_where = at + QStringLiteral(", page ") + page->id();
                for (const QString& fault : faults(window, screen))
                    m_faults << m_where + QStringLiteral(": ") + fault;
                auto* widget = dynamic_cast<QWidget*>(page);
                if (!widget)
                    continue;
                // The commands that act on what is chosen need a row chosen: the first one.
                for (QAbstractItemView* view : widget->findChildren<QAbstractItemView*>()) {
                    QAbstractItemModel* model = view->model();
                    if (!view->isVisibleTo(widget) || !model || model->rowCount() == 0 || !view->selectionModel() ||
                        view->selectionModel()->hasSelection())
                        continue;
                    view->selectionModel()->setCurrentIndex(model->index(0, 0),
                                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                }
                settle();
                for (QAction* action : pageActions(widget)) {
                    if (kPageActionsLeftOut.contains(action->objectName()) || !action->isEnabled())
                        continue;
                    m_where = at + QStringLiteral(", page ") + page->id() + QStringLiteral(", ") + action->objectName();
                    follow(action);
                }
            }
        }
        m_where = at;
    }

    // These start or stop the game, act outside the program, or leave it.
    inline static const QSet<QString> kCommandsLeftOut{"actionLaunchInstance", "actionKillInstance", "actionCloseWindow",
                                                       "actionUndoTrashInstance", "actionRenameInstance"};
    // A page's commands that start a game or a server, or take the instance away.
    inline static const QSet<QString> kPageActionsLeftOut{"actionLaunch", "actionJoin", "actionDeleteInstance"};

    QString m_where;
    QStringList m_faults;
    QStringList m_opened;
    QSet<QWidget*> m_judging;

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), testScreenSize());
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app()->instances()->getInstanceById(QStringLiteral("long")), 10000);
        // An offline account under the longest alias, the one shown.
        MinecraftAccountPtr account = MinecraftAccount::createOffline(longName(QLatin1Char('M'), 40));
        account->setAlias(longName(QLatin1Char('W'), 40));
        app()->accounts()->addAccount(account);
        app()->accounts()->setDefaultAccount(account);
        MainWindow* window = app()->mainWindow();
        window->show();
        waitPlaced(window);
    }

    // The home page keeps its size whatever the account's name, and shows a long one shortened
    // with the whole in its tip.
    void homeFits()
    {
        MainWindow* window = app()->mainWindow();
        window->setSelectedInstanceById(QStringLiteral("long"));
        const MinecraftAccountPtr account = app()->accounts()->defaultAccount();
        account->setAlias(QStringLiteral("Steve"));
        window->updateHero();
        settle();
        waitPlaced(window);
        const QSize plain = window->size();
        account->setAlias(longName(QLatin1Char('W'), 40));
        window->updateHero();
        settle();
        waitPlaced(window);
        QLabel* label = window->homePage()->playerLabel();
        QCOMPARE(label->isVisible(), true);
        QVERIFY2(QTextDocumentFragment::fromHtml(label->toolTip()).toPlainText().contains(longName(QLatin1Char('W'), 40)),
                 qPrintable(label->toolTip()));
        QCOMPARE(window->size(), plain);
        const QStringList found = faults(window, window->homePage());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void screenGivesBackTheSize_data()
    {
        QTest::addColumn<QString>("command");
        for (const char* command : {"actionAddInstance", "actionEditInstance", "actionSettings", "actionManageAccounts", "actionAbout"})
            QTest::newRow(command) << QString::fromLatin1(command);
    }

    // A screen shown in place and left at once, with Escape as the user leaves it: the window
    // comes back to the size it had on the home page.
    void screenGivesBackTheSize()
    {
        QFETCH(QString, command);
        MainWindow* window = app()->mainWindow();
        window->setSelectedInstanceById(QStringLiteral("long"));
        settle();
        waitPlaced(window);
        const QSize before = window->size();
        auto* action = window->findChild<QAction*>(command);
        QVERIFY(action);
        action->trigger();
        QVERIFY(window->screenStack()->currentIndex() != 0);
        waitPlaced(window);
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused && focused->window() == window ? focused : static_cast<QWidget*>(window), Qt::Key_Escape);
        QCOMPARE(window->screenStack()->currentIndex(), 0);
        waitPlaced(window);
        QCOMPARE(window->size(), before);
        QVERIFY(available().contains(window->frameGeometry()));
    }

    // Every command of the main window, every page of every screen it shows in place and every
    // page's own commands: each window opened fits, and the main window comes back to its size.
    void everyWindowFits()
    {
        MainWindow* window = app()->mainWindow();
        window->setSelectedInstanceById(QStringLiteral("long"));
        waitPlaced(window);
        OpenedUrls urls;
        // Boxes that wait for an answer are shown, judged and closed as Escape closes them.
        const DialogRunner::Answerer previous = DialogRunner::setAnswerer([this](QDialog* asked) {
            const QSet<QWidget*> before = shownWindows();
            QPointer<QDialog> dialog = asked;
            dialog->show();
            judgeAndClose(dialog);
            judgeNewWindows(before);
            return dialog ? dialog->result() : int(QDialog::Rejected);
        });
        // A box run outside that road, or a menu popped up, is judged and closed as well.
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [this] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            if (QWidget* modal = QApplication::activeModalWidget(); modal && !m_judging.contains(modal))
                judgeAndClose(modal);
        });
        watch.start(100);

        QList<QAction*> actions = window->findChildren<QAction*>();
        std::sort(actions.begin(), actions.end(), [](QAction* a, QAction* b) { return a->objectName() < b->objectName(); });
        QStringList followed;
        for (QAction* action : actions) {
            const QString name = action->objectName();
            if (name.isEmpty() || action->menu() || action->isSeparator() || action->isCheckable() || kCommandsLeftOut.contains(name) ||
                !action->isEnabled())
                continue;
            window->setSelectedInstanceById(QStringLiteral("long"));
            settle();
            const QSize before = window->size();
            m_where = name;
            followed << name;
            follow(action);
            QWidget* screen = window->embeddedDialog() ? static_cast<QWidget*>(window->embeddedDialog())
                                                       : static_cast<QWidget*>(window->currentContainer());
            if (!screen)
                continue;
            waitPlaced(window);
            walkScreen(window, screen);
            // Left as the user leaves it: Escape where the focus is.
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused && focused->window() == window ? focused : static_cast<QWidget*>(window), Qt::Key_Escape);
            settle();
            if (window->embeddedDialog())
                window->embeddedDialog()->reject();
            else
                QVERIFY(window->popPages());
            settle();
            waitPlaced(window);
            QCOMPARE(window->screenStack()->currentIndex(), 0);
            if (window->size() != before)
                m_faults << QStringLiteral("%1: the main window stays %2x%3 after it, not %4x%5")
                                .arg(name)
                                .arg(window->width())
                                .arg(window->height())
                                .arg(before.width())
                                .arg(before.height());
            if (!available().contains(window->frameGeometry()))
                m_faults << QStringLiteral("%1: the main window at %2 is past the free area after it")
                                .arg(name, rectText(window->frameGeometry()));
        }
        watch.stop();
        DialogRunner::setAnswerer(previous);
        std::fprintf(stderr, "followed %d commands, judged %d windows\n", int(followed.size()), int(m_opened.size()));
        for (const QString& opened : std::as_const(m_opened))
            std::fprintf(stderr, "  opened: %s\n", qPrintable(opened));
        for (const QString& fault : std::as_const(m_faults))
            std::fprintf(stderr, "FAULT %s\n", qPrintable(fault));
        // The screens and windows known today are among those reached.
        for (const char* expected : {"actionAddInstance", "actionSettings", "actionAbout", "actionEditInstance"})
            QVERIFY2(followed.contains(QLatin1String(expected)), expected);
        for (const char* expected : {"page accounts, actionManageSkins > SkinManageDialog", "actionViewLog > ViewLogWindow",
                                     "actionChangeInstGroup > QInputDialog", "page worlds, actionRename > QInputDialog"})
            QVERIFY2(std::any_of(m_opened.begin(), m_opened.end(), [&](const QString& o) { return o.contains(QLatin1String(expected)); }),
                     expected);
        QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.value(0)));
    }
};

int main(int argc, char** argv)
{
    QTemporaryDir sandbox;
    enterLauncherSandbox(sandbox.path());
    // After the sandbox, which names the headless platform.
    XvfbDisplay display;
    if (!display.start(testScreenSize()) || !display.startWindowManager()) {
        std::fprintf(stderr, "FAIL: this test needs Xvfb and openbox (scripts/setup.sh installs them)\n");
        return 1;
    }
    const QString data = sandbox.filePath(QStringLiteral("data"));
    TestUtil::writeFile(QDir(data).filePath(QStringLiteral("dorozozirivodu.cfg")),
                        launcherSettingsFile(
                            {{QStringLiteral("MetaURLOverride"), kNowhere}, {QStringLiteral("SelectedInstance"), QStringLiteral("long")}}));
    writeInstance(data, QStringLiteral("long"));
    const int result = runTestInProgram<FitApplication, WindowFitX11Test>(argc, argv, data);
    display.stop();
    return result;
}

#include "tst_WindowFitX11.moc"
