#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QWizard>
#include <cstdio>
#include <functional>

#include "AccountList.h"
#include "Application.h"
#include "BaseVersionList.h"
#include "EntryPoint.h"
#include "FakeModPlatforms.h"
#include "GameServers.h"
#include "InstanceList.h"
#include "LauncherSandbox.h"
#include "MinecraftAccount.h"
#include "TestUtil.h"
#include "UiShots.h"
#include "XvfbDisplay.h"
#include "dialogs/NewInstanceDialog.h"
#include "home/TarvelHomePage.h"
#include "java/JavaWizardWidget.h"
#include "mainwindow/MainWindow.h"
#include "settings/INIFile.h"
#include "versionselect/VersionListView.h"
#include "versionselect/VersionProxyModel.h"
#include "versionselect/VersionSelectWidget.h"

// A new user's first hour in the real program: the test runs itself again as the program (the
// same start-up as the shipped executable, its real windows and dialogs on an X server of its
// own) and drives it through its widgets only, found by object name and worked with events.
// The program reaches nothing but the servers the test runs on 127.0.0.1.
namespace {

constexpr const char* kRoadArgument = "--first-hour-road";
constexpr int kStepTimeoutMs = 60000;
constexpr int kRunTimeoutMs = 240000;
const QString kAccountName = QStringLiteral("Wanderer");
const QString kInstanceName = QStringLiteral("First World");
// The release the user picks, from the vendor manifest's list.
const QString kChosenRelease = QStringLiteral("26.2");
const QString kFabricVersion = QStringLiteral("0.16.14");

// ---------------------------------------------------------------------------------------------
// The driver, inside the program.

// The window a person looks at: the modal dialog, else the active window, else the last one shown.
QWidget* windowOnTop()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    QWidget* last = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isWindow() && !window->inherits("QMenu"))
            last = window;
    }
    return last;
}

// What is on the screen, for a failure report: every shown window and the texts of the one on top.
QString describeScreen()
{
    QStringList lines;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        lines.append(QStringLiteral("window %1 \"%2\" (%3)")
                         .arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle(), window->objectName()));
    }
    if (QWidget* top = windowOnTop()) {
        for (QLabel* label : top->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->text().trimmed().isEmpty())
                lines.append(QStringLiteral("  label: ") + label->text().simplified().left(200));
        }
        for (QAbstractButton* button : top->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && !button->text().isEmpty())
                lines.append(
                    QStringLiteral("  button: %1%2").arg(button->text(), button->isEnabled() ? QString() : QStringLiteral(" (disabled)")));
        }
        UiShots::save(top, QStringLiteral("e2e-failure"));
    }
    for (QString& line : lines)
        line.prepend(QStringLiteral("road: "));
    return lines.join(QLatin1Char('\n'));
}

template <typename T>
T* findShown(const QString& name)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (auto* self = qobject_cast<T*>(window); self && window->objectName() == name)
            return self;
        for (T* child : window->findChildren<T*>(name)) {
            if (auto* widget = qobject_cast<QWidget*>(child); !widget || widget->isVisible())
                return child;
        }
    }
    return nullptr;
}

template <typename T>
T* findShownOfType()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (auto* self = qobject_cast<T*>(window))
            return self;
        for (T* child : window->findChildren<T*>()) {
            if (child->isVisible())
                return child;
        }
    }
    return nullptr;
}

// A person's click, delivered from the event loop rather than from the driver's own call, so
// that a dialog the click opens runs its loop while the driver keeps watching.
void clickLater(QAbstractButton* button)
{
    QPointer<QAbstractButton> target(button);
    QTimer::singleShot(0, qApp, [target] {
        if (target)
            QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    });
}

void triggerLater(QAction* action)
{
    QPointer<QAction> target(action);
    QTimer::singleShot(0, qApp, [target] {
        if (target)
            target->trigger();
    });
}

bool clickVersionRow(VersionSelectWidget* chooser, const QString& version)
{
    VersionProxyModel* proxy = chooser->proxy();
    for (int row = 0; row < proxy->rowCount(); row++) {
        const QModelIndex index = proxy->index(row, 0);
        if (index.data(BaseVersionList::VersionRole).toString() != version)
            continue;
        chooser->view()->scrollTo(index);
        QTest::mouseClick(chooser->view()->viewport(), Qt::LeftButton, {}, chooser->view()->visualRect(index).center());
        return true;
    }
    return false;
}

// The road as a list of moves: each waits for what the person would see, then acts. A polling
// timer checks the condition, so the moves go on while a dialog runs its own loop.
class RoadDriver : public QObject {
public:
    struct Move {
        int step;
        QString what;
        std::function<bool()> ready;
        std::function<void()> act;
        QString shot;
    };

    void add(int step, const QString& what, std::function<bool()> ready, std::function<void()> act = {}, const QString& shot = {})
    {
        m_moves.append({step, what, std::move(ready), std::move(act), shot});
    }

    void start()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &RoadDriver::tick);
        m_clock.start();
        m_timer.start();
    }

private:
    void tick()
    {
        if (m_busy)
            return;
        if (m_next >= m_moves.size()) {
            m_timer.stop();
            std::fprintf(stdout, "road: done\n");
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            return;
        }
        const Move& move = m_moves.at(m_next);
        m_busy = true;
        const bool ready = move.ready();
        m_busy = false;
        if (!ready) {
            if (m_clock.elapsed() > kStepTimeoutMs)
                fail(move);
            return;
        }
        if (!move.shot.isEmpty()) {
            // The picture waits for a screen change's cross-fade to end.
            QWidget* top = windowOnTop();
            if (top && top->findChild<QLabel*>(QStringLiteral("tarvelFadeOverlay")))
                return;
            UiShots::save(top, move.shot);
        }
        std::fprintf(stdout, "road: step %d: %s\n", move.step, qPrintable(move.what));
        std::fflush(stdout);
        ++m_next;
        m_clock.restart();
        if (move.act) {
            m_busy = true;
            move.act();
            m_busy = false;
        }
    }

    [[noreturn]] static void fail(const Move& move)
    {
        std::fprintf(stderr, "road: FAILED at step %d while waiting for: %s\nroad: on the screen:\n%s\n", move.step, qPrintable(move.what),
                     qPrintable(describeScreen()));
        std::fflush(stderr);
        std::_Exit(3);
    }

    QList<Move> m_moves;
    qsizetype m_next = 0;
    bool m_busy = false;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

// The program as shipped, with only the mod platform's address pointed at the test's server.
class RoadApplication : public Application {
public:
    RoadApplication(int& argc, char** argv) : Application(argc, argv) {}
    QString modrinthApiBaseUrl() const override { return qEnvironmentVariable("FIRST_HOUR_MODRINTH"); }
};

void addFirstStart(RoadDriver& road)
{
    auto wizard = [] { return findShown<QWizard>(QStringLiteral("SetupWizard")); };
    auto onPage = [wizard](const char* name) {
        QWizard* w = wizard();
        return w && w->currentPage() && w->currentPage()->objectName() == QLatin1String(name);
    };
    auto next = [wizard] { clickLater(wizard()->button(QWizard::NextButton)); };

    road.add(
        1, QStringLiteral("the setup wizard on its language page"), [onPage] { return onPage("languagePage"); }, next,
        QStringLiteral("e2e-01-language"));
    // The pages in between take their defaults (Java management, the paste service, the theme,
    // the sign-in): Next once on each, until the last page. Where the Java page is shown, the
    // machine's own JDK is chosen from the list and probed first.
    auto clicked = std::make_shared<QPointer<QWizardPage>>();
    auto javaChosen = std::make_shared<bool>(false);
    road.add(
        1, QStringLiteral("the first-instance page"),
        [wizard, onPage, clicked, javaChosen] {
            if (onPage("FirstInstanceWizardPage"))
                return true;
            QWizard* w = wizard();
            if (!w || !w->currentPage() || *clicked == w->currentPage())
                return false;
            if (onPage("javaPage")) {
                auto* download = findShown<QCheckBox>(QStringLiteral("autodownloadCheckBox"));
                if (download && download->isChecked())
                    QTest::mouseClick(download, Qt::LeftButton, {}, QPoint(4, download->height() / 2));
                auto* list = findShown<VersionSelectWidget>(QStringLiteral("javaList"));
                if (!*javaChosen) {
                    if (!list || list->isLoading() || list->proxy()->rowCount() == 0)
                        return false;
                    const QModelIndex first = list->proxy()->index(0, 0);
                    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, list->view()->visualRect(first).center());
                    *javaChosen = true;
                    return false;
                }
                auto* widget = findShownOfType<JavaWizardWidget>();
                if (!widget || widget->status() != JavaWizardWidget::JavaStatus::Working)
                    return false;
            }
            *clicked = w->currentPage();
            UiShots::save(w, QStringLiteral("e2e-01-") + w->currentPage()->objectName());
            clickLater(w->button(QWizard::NextButton));
            return false;
        },
        [wizard] {
            auto* launchAfter = findShown<QCheckBox>(QStringLiteral("launchAfterCheckBox"));
            if (launchAfter && launchAfter->isChecked())
                QTest::mouseClick(launchAfter, Qt::LeftButton, {}, QPoint(4, launchAfter->height() / 2));
            UiShots::save(wizard(), QStringLiteral("e2e-01-first-instance"));
            clickLater(wizard()->button(QWizard::FinishButton));
        });
    road.add(
        1, QStringLiteral("the main window after Finish"),
        [wizard] {
            return !wizard() && APPLICATION->mainWindow() && APPLICATION->mainWindow()->isVisible() && !QApplication::activeModalWidget();
        },
        {}, QStringLiteral("e2e-01-main-window"));
}

void clickRow(QAbstractItemView* view, const QModelIndex& index)
{
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// Clicks the entry of that name in the page list of the main window's current screen, unless it
// is the one shown; true once it is.
bool selectPageEntry(const QString& name)
{
    for (QAbstractItemView* view : APPLICATION->mainWindow()->findChildren<QAbstractItemView*>()) {
        if (!view->isVisible() || !view->model() || !view->selectionModel())
            continue;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QModelIndex index = view->model()->index(row, 0);
            if (index.data(Qt::DisplayRole).toString() != name)
                continue;
            if (view->selectionModel()->isSelected(index) || view->currentIndex() == index)
                return true;
            clickRow(view, index);
            return false;
        }
    }
    return false;
}

// The machine's Java instead of a download: on the Java settings page, which the wizard leaves out
// while the launcher manages Java itself.
void addJavaChoice(RoadDriver& road)
{
    road.add(
        1, QStringLiteral("the main window's settings action"),
        [] { return APPLICATION->mainWindow()->findChild<QAction*>(QStringLiteral("actionSettings")) != nullptr; },
        [] { triggerLater(APPLICATION->mainWindow()->findChild<QAction*>(QStringLiteral("actionSettings"))); });
    road.add(
        1, QStringLiteral("the Java settings page"),
        [] { return selectPageEntry(QStringLiteral("Java")) && findShown<QCheckBox>(QStringLiteral("manageJavaCheckBox")); },
        [] {
            auto* manage = findShown<QCheckBox>(QStringLiteral("manageJavaCheckBox"));
            if (manage->isChecked())
                QTest::mouseClick(manage, Qt::LeftButton, {}, QPoint(4, manage->height() / 2));
        });
    road.add(
        1, QStringLiteral("the Java installation choices"), [] { return findShown<QCheckBox>(QStringLiteral("autodownloadJavaCheckBox")); },
        [] {
            auto* download = findShown<QCheckBox>(QStringLiteral("autodownloadJavaCheckBox"));
            if (download->isChecked())
                QTest::mouseClick(download, Qt::LeftButton, {}, QPoint(4, download->height() / 2));
        });
    road.add(
        1, QStringLiteral("Java downloads switched off, installed Javas still chosen automatically"),
        [] {
            auto* download = findShown<QCheckBox>(QStringLiteral("autodownloadJavaCheckBox"));
            auto* detect = findShown<QCheckBox>(QStringLiteral("autodetectJavaCheckBox"));
            return download && !download->isChecked() && detect && detect->isChecked();
        },
        [] { clickLater(findShown<QAbstractButton>(QStringLiteral("embeddedBackButton"))); }, QStringLiteral("e2e-01-java-settings"));
    road.add(1, QStringLiteral("the home page again, the Java choice stored"), [] {
        return !findShown<QCheckBox>(QStringLiteral("autodownloadJavaCheckBox")) &&
               !APPLICATION->settings()->get(QStringLiteral("AutomaticJavaDownload")).toBool();
    });
}

void addAccount(RoadDriver& road)
{
    road.add(
        2, QStringLiteral("the accounts action of the main window"),
        [] { return APPLICATION->mainWindow()->findChild<QAction*>(QStringLiteral("actionManageAccounts")) != nullptr; },
        [] { triggerLater(APPLICATION->mainWindow()->findChild<QAction*>(QStringLiteral("actionManageAccounts"))); });
    // The toolbar's button for the page's "actionAddOffline", as a person sees it.
    auto addOffline = []() -> QAbstractButton* {
        auto* page = findShown<QWidget>(QStringLiteral("AccountListPage"));
        auto* action = page ? page->findChild<QAction*>(QStringLiteral("actionAddOffline")) : nullptr;
        if (!action)
            return nullptr;
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->text() == action->text())
                return button;
        }
        return nullptr;
    };
    road.add(
        2, QStringLiteral("the accounts page with its Add Offline button"), [addOffline] { return addOffline() != nullptr; },
        [addOffline] { clickLater(addOffline()); }, QStringLiteral("e2e-02-accounts-empty"));
    road.add(
        2, QStringLiteral("the offline name dialog"),
        [] {
            QWidget* modal = QApplication::activeModalWidget();
            return modal && modal->inherits("ChooseOfflineNameDialog") && modal->findChild<QLineEdit*>(QStringLiteral("usernameTextBox"));
        },
        [] {
            QWidget* dialog = QApplication::activeModalWidget();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("usernameTextBox"));
            QTest::mouseClick(name, Qt::LeftButton);
            QTest::keyClicks(name, kAccountName);
            UiShots::save(dialog, QStringLiteral("e2e-02-offline-name"));
            clickLater(dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok));
        });
    road.add(
        2, QStringLiteral("the offline account listed and the default"),
        [] {
            const MinecraftAccountPtr account = APPLICATION->accounts()->defaultAccount();
            return !QApplication::activeModalWidget() && account && account->profileName() == kAccountName;
        },
        {}, QStringLiteral("e2e-02-accounts"));
}

// The home page's instance list holds a row of that name with an icon.
bool instanceListed(const QString& name)
{
    auto* home = APPLICATION->mainWindow()->findChild<TarvelHomePage*>();
    QListView* view = home ? home->instanceView() : nullptr;
    if (!view || !view->isVisible() || !view->model())
        return false;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(Qt::DisplayRole).toString() == name)
            return !index.data(Qt::DecorationRole).value<QIcon>().isNull();
    }
    return false;
}

template <typename T>
T* inNewInstanceDialog(const char* name)
{
    auto* dialog = findShownOfType<NewInstanceDialog>();
    return dialog ? dialog->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

void addInstance(RoadDriver& road)
{
    road.add(
        3, QStringLiteral("the main window's Add Instance action"),
        [] {
            return !QApplication::activeModalWidget() &&
                   APPLICATION->mainWindow()->findChild<QAction*>(QStringLiteral("actionAddInstance"));
        },
        [] { triggerLater(APPLICATION->mainWindow()->findChild<QAction*>(QStringLiteral("actionAddInstance"))); });
    road.add(
        3, QStringLiteral("the New Instance dialog listing the served versions"),
        [] {
            // An error box over the dialog would stop a person here.
            auto* games = inNewInstanceDialog<VersionSelectWidget>("versionList");
            auto* loaders = inNewInstanceDialog<VersionSelectWidget>("loaderVersionList");
            if (!games || games->isLoading() || !loaders || loaders->isLoading() || QApplication::activeModalWidget())
                return false;
            VersionProxyModel* proxy = games->proxy();
            for (int row = 0; row < proxy->rowCount(); ++row) {
                if (proxy->index(row, 0).data(BaseVersionList::VersionRole).toString() == kChosenRelease)
                    return true;
            }
            return false;
        },
        [] {
            clickVersionRow(inNewInstanceDialog<VersionSelectWidget>("versionList"), kChosenRelease);
            auto* fabric = inNewInstanceDialog<QRadioButton>("fabricFilter");
            QTest::mouseClick(fabric, Qt::LeftButton, {}, QPoint(4, fabric->height() / 2));
        },
        QStringLiteral("e2e-03-new-instance"));
    road.add(
        3, QStringLiteral("the Fabric loader versions"),
        [] {
            auto* games = inNewInstanceDialog<VersionSelectWidget>("versionList");
            auto* loaders = inNewInstanceDialog<VersionSelectWidget>("loaderVersionList");
            const BaseVersion::Ptr game = games ? games->selectedVersion() : nullptr;
            return game && game->descriptor() == kChosenRelease && loaders && !loaders->isLoading() && loaders->proxy()->rowCount() > 0;
        },
        [] {
            auto* loaders = inNewInstanceDialog<VersionSelectWidget>("loaderVersionList");
            clickVersionRow(loaders, kFabricVersion);
            auto* name = inNewInstanceDialog<QLineEdit>("instNameTextBox");
            QTest::mouseClick(name, Qt::LeftButton);
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, kInstanceName);
        });
    road.add(
        3, QStringLiteral("the loader chosen and the name typed"),
        [] {
            auto* loaders = inNewInstanceDialog<VersionSelectWidget>("loaderVersionList");
            auto* name = inNewInstanceDialog<QLineEdit>("instNameTextBox");
            const BaseVersion::Ptr loader = loaders ? loaders->selectedVersion() : nullptr;
            auto* buttons = inNewInstanceDialog<QDialogButtonBox>("buttonBox");
            return loader && loader->descriptor() == kFabricVersion && name && name->text() == kInstanceName && buttons &&
                   buttons->button(QDialogButtonBox::Ok)->isEnabled();
        },
        [] { clickLater(inNewInstanceDialog<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)); },
        QStringLiteral("e2e-03-new-instance-chosen"));
    road.add(
        3, QStringLiteral("the new instance in the list with its name and icon"),
        [] {
            if (auto* progress = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                progress && progress->inherits("ProgressDialog")) {
                static bool shot = false;
                if (!shot)
                    shot = UiShots::save(progress, QStringLiteral("e2e-03-progress"));
                return false;
            }
            return !QApplication::activeModalWidget() && instanceListed(kInstanceName);
        },
        {}, QStringLiteral("e2e-03-instance-listed"));
}

std::shared_ptr<BaseInstance> instanceNamed(const QString& name)
{
    InstanceList* instances = APPLICATION->instances();
    for (int row = 0; row < instances->count(); ++row) {
        if (instances->at(row)->name() == name)
            return instances->at(row);
    }
    return nullptr;
}

// The row of the home page's instance list of that name.
QModelIndex instanceRow(const QString& name)
{
    auto* home = APPLICATION->mainWindow()->findChild<TarvelHomePage*>();
    QListView* view = home ? home->instanceView() : nullptr;
    if (!view || !view->model())
        return {};
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        if (index.data(Qt::DisplayRole).toString() == name)
            return index;
    }
    return {};
}

// The console of the instance screen, once it shows.
QPlainTextEdit* console()
{
    for (QPlainTextEdit* text : APPLICATION->mainWindow()->findChildren<QPlainTextEdit*>(QStringLiteral("text"))) {
        if (text->isVisible() && text->inherits("LogView"))
            return text;
    }
    return nullptr;
}

// The colour the console draws the first line holding that text in; invalid when there is none.
QColor lineColour(QPlainTextEdit* text, const QString& needle)
{
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
        if (!block.text().contains(needle))
            continue;
        const QTextCharFormat format = block.begin().atEnd() ? block.charFormat() : block.begin().fragment().charFormat();
        return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : text->palette().color(QPalette::Text);
    }
    return {};
}

void addLaunch(RoadDriver& road)
{
    road.add(
        4, QStringLiteral("the instance in the list, to select"), [] { return instanceRow(kInstanceName).isValid(); },
        [] { clickRow(APPLICATION->mainWindow()->findChild<TarvelHomePage*>()->instanceView(), instanceRow(kInstanceName)); });
    road.add(
        4, QStringLiteral("the launch button of the selected instance"),
        [] {
            auto* launch = findShown<QAbstractButton>(QStringLiteral("heroLaunchButton"));
            return launch && launch->isEnabled() && launch->text().contains(kInstanceName);
        },
        [] { clickLater(findShown<QAbstractButton>(QStringLiteral("heroLaunchButton"))); }, QStringLiteral("e2e-04-before-launch"));
    road.add(
        4, QStringLiteral("the game running"),
        [] {
            const std::shared_ptr<BaseInstance> instance = instanceNamed(kInstanceName);
            return instance && instance->isRunning();
        },
        [] { triggerLater(APPLICATION->mainWindow()->findChild<QAction*>(QStringLiteral("actionEditInstance"))); });
    road.add(
        4, QStringLiteral("the game's lines in the instance's console"),
        [] {
            QPlainTextEdit* text = console();
            if (!text) {
                // The instance screen opened on another page: its list holds the log page.
                selectPageEntry(QStringLiteral("Minecraft Log"));
                return false;
            }
            return text->toPlainText().contains(QStringLiteral("[main/INFO]"));
        },
        {}, QStringLiteral("e2e-04-console"));
    road.add(
        4, QStringLiteral("the game ended, its lines coloured by level"),
        [] {
            const std::shared_ptr<BaseInstance> instance = instanceNamed(kInstanceName);
            QPlainTextEdit* text = console();
            if (!instance || instance->isRunning() || !text || !text->toPlainText().contains(QStringLiteral("native: loaded")))
                return false;
            // The launcher's own lines and the game's information stand apart.
            const QColor launcher = lineColour(text, QStringLiteral("Minecraft folder is"));
            const QColor game = lineColour(text, QStringLiteral("[main/INFO]"));
            return launcher.isValid() && game.isValid() && launcher != game;
        },
        [] { clickLater(findShown<QAbstractButton>(QStringLiteral("embeddedBackButton"))); }, QStringLiteral("e2e-04-console-ended"));
    road.add(
        4, QStringLiteral("the play time on the instance"),
        [] {
            const std::shared_ptr<BaseInstance> instance = instanceNamed(kInstanceName);
            return instance && instance->lastTimePlayed() > 0 && instance->totalTimePlayed() > 0 && instanceListed(kInstanceName) &&
                   !console();
        },
        {}, QStringLiteral("e2e-04-played"));
}

}  // namespace

// Runs inside the program: the moves of one phase of the road.
static int runRoad(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        if (qstrcmp(argv[i], kRoadArgument) != 0)
            arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const int phase = qEnvironmentVariableIntValue("FIRST_HOUR_PHASE");
    std::vector<QByteArray> storage;
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> programArgv;
    for (QByteArray& argument : storage)
        programArgv.push_back(argument.data());
    programArgv.push_back(nullptr);
    int programArgc = int(storage.size());

    EntryPoint::applyChromiumFlagsDefault();
    EntryPoint::registerMainResources();
    RoadApplication app(programArgc, programArgv.data());
    if (app.status() != Application::StartingUp && app.status() != Application::Initialized) {
        std::fprintf(stderr, "road: the program did not start (status %d)\n", int(app.status()));
        return 2;
    }
    EntryPoint::registerRemainingResources();
    // The servers of the test; a person would type them into the settings.
    app.settings()->set(QStringLiteral("MetaURLOverride"), qEnvironmentVariable("FIRST_HOUR_META"));
    app.settings()->set(QStringLiteral("ResourceURLOverride"), qEnvironmentVariable("FIRST_HOUR_RESOURCES"));

    RoadDriver road;
    if (phase == 1) {
        addFirstStart(road);
        addJavaChoice(road);
        addAccount(road);
        addInstance(road);
        addLaunch(road);
    }
    road.start();
    return Application::exec();
}

// ---------------------------------------------------------------------------------------------
// The test, outside the program: the servers, the X server and the checks on disk.

class FirstHourTest : public QObject {
    Q_OBJECT

    XvfbDisplay m_display;
    QTemporaryDir m_sandbox;
    GameServers m_servers;
    TestHttpServer m_platformServer;
    std::unique_ptr<FakeModPlatforms> m_platforms;
    QString m_data;

    QString data(const QString& relative) const { return QDir(m_data).filePath(relative); }

    // The folder of the instance of that name; empty when there is none.
    QString instanceFolder(const QString& name) const
    {
        const QDir instances(data(QStringLiteral("instances")));
        for (const QString& id : instances.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            INIFile config;
            if (config.loadFile(instances.filePath(id + QStringLiteral("/instance.cfg"))) &&
                config.get(QStringLiteral("name"), QString()).toString() == name)
                return instances.filePath(id);
        }
        return {};
    }

    // "uid version" of each component of the instance.
    static QStringList components(const QString& folder)
    {
        QStringList result;
        const QJsonObject pack =
            QJsonDocument::fromJson(TestUtil::readFile(QDir(folder).filePath(QStringLiteral("zvt-pack.json")))).object();
        for (const QJsonValue& entry : pack.value(QStringLiteral("components")).toArray())
            result.append(entry[QStringLiteral("uid")].toString() + QLatin1Char(' ') + entry[QStringLiteral("version")].toString());
        return result;
    }

    // Runs one phase of the road in a fresh program; its output on failure.
    bool runPhase(int phase, QString* report)
    {
        QProcessEnvironment environment = launcherSandboxEnvironment(m_sandbox.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
        environment.insert(QStringLiteral("FIRST_HOUR_PHASE"), QString::number(phase));
        // The test game plays long enough for a play time, and tells what it loaded.
        environment.insert(QStringLiteral("GAME_SLEEP_MS"), QStringLiteral("2500"));
        environment.insert(QStringLiteral("GAME_MARKER"), m_sandbox.filePath(QStringLiteral("marker.txt")));
        environment.insert(QStringLiteral("FIRST_HOUR_META"), m_servers.metaUrl());
        environment.insert(QStringLiteral("FIRST_HOUR_RESOURCES"), m_servers.resourceUrl());
        environment.insert(QStringLiteral("FIRST_HOUR_MODRINTH"), m_platformServer.url(QStringLiteral("/v2")).toString());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(m_sandbox.path());
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kRoadArgument), QStringLiteral("--dir"), m_data});
        QByteArray output;
        const bool ended = QTest::qWaitFor(
            [&] {
                output += program.readAll();
                return program.state() == QProcess::NotRunning;
            },
            kRunTimeoutMs);
        output += program.readAll();
        if (!ended) {
            program.kill();
            program.waitForFinished(5000);
        }
        const bool passed = ended && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
        // The program's own log is long; the road's lines and the failure are what matter.
        QStringList lines;
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith("road:"))
                lines.append(QString::fromUtf8(line));
        }
        *report = (ended ? QString() : QStringLiteral("the program did not end in time\n")) + lines.join(QLatin1Char('\n'));
        if (!passed && lines.isEmpty())
            *report += QString::fromUtf8(output.right(4000));
        return passed;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_sandbox.isValid());
        if (!m_display.start())
            QSKIP("Xvfb is not installed");
        QString error;
        const QString jars = m_sandbox.filePath(QStringLiteral("game"));
        if (!GameServers::build(jars, &error))
            QSKIP(qPrintable(error));
        QVERIFY(m_servers.start(jars));
        // The releases and snapshots of the vendor's list, each the test game under its name.
        const QJsonObject manifest =
            QJsonDocument::fromJson(TestUtil::readFile(QStringLiteral(TARVEL_TEST_DATA "/e2e/version_manifest_v2.json"))).object();
        QJsonArray versions = manifest.value(QStringLiteral("versions")).toArray();
        if (versions.isEmpty())
            versions = QJsonArray{QJsonObject{{QStringLiteral("id"), kChosenRelease},
                                              {QStringLiteral("type"), QStringLiteral("release")},
                                              {QStringLiteral("releaseTime"), QStringLiteral("2026-06-01T00:00:00+00:00")}}};
        TestMetadataRepo* metadata = m_servers.metadata();
        for (const QJsonValue& value : versions) {
            const QJsonObject entry = value.toObject();
            QJsonObject file = m_servers.versionFile();
            file.insert(QStringLiteral("type"), entry.value(QStringLiteral("type")));
            metadata->addVersion(QStringLiteral("net.minecraft"), entry.value(QStringLiteral("id")).toString(), file, false,
                                 entry.value(QStringLiteral("releaseTime")).toString());
        }
        metadata->addVersion(QStringLiteral("net.fabricmc.fabric-loader"), kFabricVersion, {}, true,
                             QStringLiteral("2026-05-01T00:00:00+00:00"));
        // The New Instance dialog opens on the Forge list, which a real server has; none fits the chosen release.
        metadata->addVersion(QStringLiteral("net.minecraftforge"), QStringLiteral("58.0.0"),
                             {{QStringLiteral("requires"), QJsonArray{QJsonObject{{QStringLiteral("uid"), QStringLiteral("net.minecraft")},
                                                                                  {QStringLiteral("equals"), QStringLiteral("1.21.8")}}}}},
                             true, QStringLiteral("2025-07-20T00:00:00+00:00"));
        metadata->publish();
        m_data = m_sandbox.filePath(QStringLiteral("data"));

        QVERIFY(m_platformServer.listen());
        m_platforms = std::make_unique<FakeModPlatforms>(m_platformServer);
        for (const char* type : {"mod", "modpack"})
            m_platforms->modrinthCategories.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("adventure")},
                                                               {QStringLiteral("project_type"), QString::fromLatin1(type)},
                                                               {QStringLiteral("header"), QStringLiteral("categories")},
                                                               {QStringLiteral("icon"), QString()}});
    }

    void firstStart()
    {
        QString report;
        const bool passed = runPhase(1, &report);
        qInfo().noquote() << report;
        QVERIFY2(passed, qPrintable(report));
        INIFile settings;
        QVERIFY(settings.loadFile(data(QStringLiteral("dorozozirivodu.cfg"))));
        // What the wizard's pages chose is stored.
        QCOMPARE(settings.get(QStringLiteral("Language"), QString()).toString(), QStringLiteral("en_US"));
        // The offline account is stored for the next start.
        const QByteArray accounts = TestUtil::readFile(data(QStringLiteral("accounts.json")));
        QVERIFY2(accounts.contains(kAccountName.toUtf8()), accounts.constData());
        // The instance of the New Instance dialog holds the chosen game and loader.
        const QString folder = instanceFolder(kInstanceName);
        QVERIFY(!folder.isEmpty());
        const QStringList parts = components(folder);
        QVERIFY2(parts.contains(QStringLiteral("net.minecraft ") + kChosenRelease), qPrintable(parts.join(QLatin1Char(','))));
        QVERIFY2(parts.contains(QStringLiteral("net.fabricmc.fabric-loader ") + kFabricVersion), qPrintable(parts.join(QLatin1Char(','))));
        // The game ran in the instance's folder with its native library loaded.
        const QString marker = QString::fromUtf8(TestUtil::readFile(m_sandbox.filePath(QStringLiteral("marker.txt"))));
        QVERIFY2(marker.contains(QStringLiteral("native: loaded")), qPrintable(marker));
        QVERIFY2(marker.contains(QStringLiteral("dir: ") + QDir(folder).filePath(QStringLiteral("minecraft"))), qPrintable(marker));
    }
};

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], kRoadArgument) == 0)
            return runRoad(argc, argv);
    }
    QCoreApplication app(argc, argv);
    FirstHourTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_FirstHour.moc"
