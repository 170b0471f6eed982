/*
 * Builds the main window around a home page held in a screen stack, and carries out its actions on
 * instances, folders and links. Selection has one path: a new current row in the list calls
 * instanceChanged(), which sets m_selectedInstance, adjusts the actions and stores the id, while
 * selectionBad() drops it. The hero card keeps state of its own: scheduleUpdateHero() leads to
 * updateHero(), which records the shown instance in m_shownHeroId, and the card's handlers act on
 * that id. Launches go to the shell services, and their controllers report back by signal to one
 * shared notice. Dialogs run the event loop, so the handlers that delete, rename or regroup an
 * instance keep their own pointer to it across the questions.
 */
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "AccountList.h"
#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "DesktopServices.h"
#include "FileSystem.h"
#include "HttpMetaCache.h"
#include "InstanceList.h"
#include "LaunchController.h"
#include "LaunchNotice.h"
#include "MinecraftInstance.h"
#include "MinecraftTarget.h"
#include "ShellServices.h"
#include "StringUtils.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/IconPickerDialog.h"
#include "home/AdBanner.h"
#include "home/InstanceSidebar.h"
#include "home/InstanceSidebarDelegate.h"
#include "home/InstanceSidebarModel.h"
#include "home/QuickPlayBar.h"
#include "home/TarvelHomePage.h"
#include "icons/IconList.h"
#include "instanceview/InstanceProxyModel.h"
#include "instanceview/ListViewDelegate.h"
#include "mainwindow/MainWindowSupport.h"
#include "mainwindow/ScreenStack.h"
#include "pages/PageContainer.h"
#include "profile/PackProfile.h"
#include "settings/SettingsObject.h"
#include "skins/SkinManageDialog.h"
#include "skins/SkinViewport.h"
#include "themes/ThemeManager.h"
#include "updater/ExternalUpdater.h"
#include "widgets/TarvelSpinner.h"
#include "widgets/TarvelUI.h"
#include "widgets/Toast.h"

using namespace MainWindowSupport;

namespace {

// The community and support addresses of this build.
const QString kCommunityUrl = QStringLiteral("https://discord.gg/tarvel");
const QString kCodeHostingUrl = QStringLiteral("https://github.com/tarvel-launcher");
// Used when the SupportURL setting is blank.
const QString kDonationUrl = QStringLiteral("https://tarvel.org/support");

}  // namespace

// Returns true when the caller may go on: at once if no instance lists this id among its linked
// ones, otherwise on a Yes. The verb comes in already translated and opens the last sentence, so
// "Deleting" reads "Deleting it could break the other instance(s)". The box runs the event loop,
// so a caller has to look at its instance again afterwards.
bool checkLinkedInstances(const QString& id, QWidget* parent, const QString& verb)
{
    QStringList linked;
    if (InstanceList* instances = instanceList()) {
        for (int row = 0; row < instances->count(); ++row) {
            const BaseInstance::Ptr instance = instances->at(row);
            if (instance && instance->getLinkedInstances().contains(id))
                linked.append(instance->id());
        }
    }
    if (linked.isEmpty())
        return true;
    // The count selects the plural form of the translation. Both values go through a single arg()
    // call, which fills the places in one pass, so an id that itself contains %2 is not replaced
    // by the verb.
    const QString text =
        QCoreApplication::translate("MainWindow",
                                    "The following instance(s) might reference files in this instance:\n\n%1\n\n%2 it could break "
                                    "the other instance(s), \n\nDo you wish to proceed?",
                                    nullptr, int(linked.size()))
            .arg(linked.join(QLatin1Char('\n')), verb);
    return runBox(parent, QCoreApplication::translate("MainWindow", "There are linked instances"), text, QMessageBox::Warning,
                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// The order of the steps counts. setupCustomTitleBar() runs before the code that reads
// m_customTitleBar, the home page exists before its view is connected, and retranslateUi() comes
// late because it sets texts on the badge and overflow button made here.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    // Lap times of the construction steps, with TARVEL_PERF set.
    const bool perf = Tarvel::UI::perfLogEnabled();
    QElapsedTimer perfTimer;
    if (perf)
        perfTimer.start();
    // restart() returns the time since the previous mark and starts again, so a line shows the
    // cost of one step and not the total so far. The timer is captured by reference: the lambda
    // must not outlive the constructor.
    const auto perfMark = [perf, &perfTimer](const char* mark) {
        if (perf)
            qDebug().noquote() << "[perf]" << mark << perfTimer.restart() << "ms";
    };

    ui->setupUi(this);
    perfMark("MainWindow setupUi:");
    setWindowIcon(QIcon(QStringLiteral(":/") + BuildConfig.iconName));
    setWindowTitle(BuildConfig.displayName);
    setAccessibleName(BuildConfig.displayName);

    // Brand block in front of the tool bar's first action.
    auto* logo = new QWidget(ui->mainToolBar);
    logo->setObjectName(QStringLiteral("topbarLogo"));
    auto* logoLayout = new QHBoxLayout(logo);
    logoLayout->setContentsMargins(8, 2, 8, 2);
    logoLayout->setSpacing(8);
    auto* logoIcon = new QLabel(logo);
    logoIcon->setFixedSize(24, 24);
    logoIcon->setScaledContents(true);
    // Read from the window's own icon, so setWindowIcon() has to come first.
    logoIcon->setPixmap(windowIcon().pixmap(24, 24));
    logoLayout->addWidget(logoIcon);
    auto* wordmark = new QLabel(QStringLiteral("TARVEL LAUNCHER"), logo);
    wordmark->setObjectName(QStringLiteral("topbarWordmark"));
    wordmark->setFont(Tarvel::UI::pixelFont(10));
    logoLayout->addWidget(wordmark);
    m_updateBadge = new QToolButton(logo);
    m_updateBadge->setObjectName(QStringLiteral("topbarUpdateBadge"));
    m_updateBadge->setIcon(QIcon::fromTheme(QStringLiteral("checkupdate")));
    m_updateBadge->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_updateBadge->setCursor(Qt::PointingHandCursor);
    // Stays hidden at start; its text is set in retranslateUi() and a click on it leads to
    // promptUpdateDownload().
    m_updateBadge->hide();
    logoLayout->addWidget(m_updateBadge);
    // value(0) gives null for a tool bar without actions, and insertWidget() then appends, so an
    // empty bar needs no case of its own.
    ui->mainToolBar->insertWidget(ui->mainToolBar->actions().value(0), logo);

    if (auto* pill = qobject_cast<QToolButton*>(ui->mainToolBar->widgetForAction(ui->actionAccountsButton))) {
        pill->setObjectName(QStringLiteral("accountsPill"));
        // A click opens the menu at once instead of triggering the action.
        pill->setPopupMode(QToolButton::InstantPopup);
        pill->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        pill->setCursor(Qt::PointingHandCursor);
        // The button pops up its action's drop-down. Handing it a menu of its own would detach
        // the action, so its label and icon would no longer follow the default account.
    }

    // Overflow: folders, local games, then the help menu.
    auto* overflow = new QMenu(this);
    overflow->addMenu(ui->foldersMenu);
    overflow->addAction(ui->actionLanGames);
    overflow->addSeparator();
    // The overflow menu shares the help menu's QAction objects, so texts changed in
    // retranslateUi() and shortcuts set below show in both. The list is taken once: an action
    // added to the help menu later does not appear here.
    overflow->addActions(ui->helpMenu->actions());
    m_overflowButton = new QToolButton(ui->mainToolBar);
    m_overflowButton->setObjectName(QStringLiteral("topbarOverflow"));
    m_overflowButton->setText(QStringLiteral("⋯"));
    m_overflowButton->setPopupMode(QToolButton::InstantPopup);
    m_overflowButton->setCursor(Qt::PointingHandCursor);
    m_overflowButton->setMenu(overflow);
    ui->mainToolBar->addWidget(m_overflowButton);

    auto* exportMenu = new QMenu(this);
    exportMenu->addAction(ui->actionExportInstanceZip);
    exportMenu->addAction(ui->actionExportInstanceMrPack);
    exportMenu->addAction(ui->actionExportInstanceFlamePack);
    ui->actionExportInstance->setMenu(exportMenu);

    setupCustomTitleBar();

    ui->actionReportBug->setVisible(!BuildConfig.bugTrackerUrl.isEmpty());
    auto* shell = Tarvel::shellServices();
    // Shown when the built-in updater is on or when a manifest address is set; a setting made of
    // blanks counts as not set because of trimmed().
    ui->actionCheckUpdate->setVisible((shell && shell->updaterEnabled()) ||
                                      !setting(QStringLiteral("UpdateManifestUrl")).toString().trimmed().isEmpty());
    // No instance is selected at this point. instanceChanged() switches these on once
    // restoreSelection() or the user picks one.
    setInstanceActionsEnabled(false);
    // Under gamescope windows carry no close button of their own, so the tool bar offers one. The
    // variable is compared as a whole, not searched for the word.
    if (qEnvironmentVariable("XDG_CURRENT_DESKTOP") == QLatin1String("gamescope"))
        ui->mainToolBar->addAction(ui->actionCloseWindow);
    // A tool bar keeps its buttons out of the Tab chain; the settings and accounts buttons open
    // what nothing else on the home screen opens.
    for (QAction* action : ui->mainToolBar->actions()) {
        // TabFocus lets the Tab key reach the button while a mouse click leaves the focus where it
        // was, for instance in the instance list. The brand block is a plain widget and fails the
        // cast, which is why the update badge inside it is marked separately below.
        if (auto* button = qobject_cast<QToolButton*>(ui->mainToolBar->widgetForAction(action))) {
            button->setFocusPolicy(Qt::TabFocus);
            Tarvel::UI::markKeyboardFocus(button);
        }
    }
    Tarvel::UI::markKeyboardFocus(m_updateBadge);
    ui->actionViewJavaFolder->setEnabled(BuildConfig.javaDownloaderEnabled);
    connect(ui->actionViewLog, &QAction::triggered, this, [] {
        if (auto* services = Tarvel::shellServices())
            services->showLogWindow();
    });
    if (QIcon::hasThemeIcon(QStringLiteral("log")))
        ui->actionViewLog->setIcon(QIcon::fromTheme(QStringLiteral("log")));

    ui->actionAddInstance->setShortcut(QKeySequence::New);
    ui->actionSettings->setShortcut(QKeySequence::Preferences);
    ui->actionUndoTrashInstance->setShortcut(QKeySequence::Undo);
    ui->actionCloseWindow->setShortcut(QKeySequence::Close);
    ui->actionDeleteInstance->setShortcuts({QKeySequence(tr("Backspace")), QKeySequence(QKeySequence::Delete)});
    ui->actionKeyboardShortcuts->setShortcuts({QKeySequence(Qt::Key_F1), QKeySequence(QStringLiteral("?"))});
    // Closes the window that holds the keyboard focus, which need not be this one; the active
    // window is the fallback when no widget has the focus.
    connect(ui->actionCloseWindow, &QAction::triggered, this, [] {
        if (QWidget* focus = QApplication::focusWidget())
            focus->window()->close();
        else if (QWidget* active = QApplication::activeWindow())
            active->close();
    });
    // In the tool bar mode the menu bar is hidden, and with it the shortcuts of its menus' actions;
    // held by the window as well, they work in both modes.
    for (QAction* menuAction : ui->menuBar->actions()) {
        if (QMenu* menu = menuAction->menu()) {
            for (QAction* action : menu->actions()) {
                // Goes one level deep: separators and entries that open a submenu are left out,
                // and the actions inside such a submenu are not added either.
                if (!action->isSeparator() && !action->menu())
                    addAction(action);
            }
        }
    }
    auto* quit = new QShortcut(QKeySequence::Quit, this);
    connect(quit, &QShortcut::activated, qApp, &QCoreApplication::quit);
    setupAltKey();
    m_konami = new KonamiCode(this);
    connect(m_konami, &KonamiCode::triggered, this, &MainWindow::konamiTriggered);

    // The home page on the first screen of the stack.
    InstanceList* instances = instanceList();
    m_homePage = new TarvelHomePage(instances, ui->actionAddInstance, ui->centralWidget);
    connect(m_homePage, &TarvelHomePage::playClicked, this, &MainWindow::onHomePlayClicked);
    connect(m_homePage, &TarvelHomePage::quickPlayRequested, this, &MainWindow::quickPlayJoin);
    connect(m_homePage, &TarvelHomePage::switchToInstance, this, &MainWindow::setSelectedInstanceById);
    // Queued, so the drop event has been handled completely before the URLs are processed.
    connect(m_homePage, &TarvelHomePage::droppedURLs, this, &MainWindow::processURLs, Qt::QueuedConnection);
    // After the editor has closed: moving the folder reloads the list, which would take the row,
    // and with it the keyboard's focus, from under an open editor.
    connect(m_homePage->delegate(), &InstanceSidebarDelegate::textChanged, this, &MainWindow::renameInstanceFolder, Qt::QueuedConnection);
    // Taken from the proxy model and not from the instance list, because instanceDataChanged()
    // compares these indexes with the view's current index, which belongs to the proxy.
    connect(m_homePage->proxyModel(), &QAbstractItemModel::dataChanged, this, &MainWindow::instanceDataChanged);
    // The banner strip exists only while switched on; a change takes effect at the next start.
    // Where the program carries no web engine (tools, tests) the native strip stands in for the web one.
    if (setting(QStringLiteral("AdsEnabled"), false).toBool()) {
        QFrame* strip = nullptr;
        // The web strip may come back null, and the native banner below then takes its place.
        if (setting(QStringLiteral("AdWebViewEnabled"), false).toBool())
            m_adWebBanner = strip = AdStrips::makeWebStrip(ui->centralWidget);
        if (!strip) {
            auto* banner = new AdBanner(ui->centralWidget);
            banner->refresh();
            strip = banner;
        } else {
            // Here the strip is known only as a QFrame, so its refresh is called by name through
            // the meta-object system. The compiler does not check that name: if the method is
            // renamed, the call merely fails at run time.
            QMetaObject::invokeMethod(strip, "refresh", Qt::DirectConnection);
        }
        m_homePage->setBanner(strip);
    }
    m_screenStack = new ScreenStack(ui->centralWidget);
    m_screenStack->addWidget(m_homePage);
    ui->horizontalLayout->addWidget(m_screenStack);
    perfMark("MainWindow home page:");

    QListView* view = m_homePage->instanceView();
    // The window's filter on the whole application already sees the list's keys.
    if (!m_customTitleBar)
        view->installEventFilter(this);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &MainWindow::showInstanceContextMenu);
    connect(view, &QListView::activated, this, &MainWindow::instanceActivated);
    // This is tied to the selection model the view has now. Giving the view another model replaces
    // its selection model, and the connection would have to be made again.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, &MainWindow::instanceChanged);
    if (instances) {
        // A single change of the list can raise several of these signals; scheduleUpdateHero()
        // folds those arriving in one turn of the event loop into one update.
        connect(instances, &InstanceList::instancesChanged, this, &MainWindow::scheduleUpdateHero);
        connect(instances, &QAbstractItemModel::dataChanged, this, &MainWindow::scheduleUpdateHero);
        connect(instances, &QAbstractItemModel::rowsInserted, this, &MainWindow::scheduleUpdateHero);
        connect(instances, &QAbstractItemModel::rowsRemoved, this, &MainWindow::scheduleUpdateHero);
        connect(instances, &InstanceList::dataIsInvalid, this, &MainWindow::selectionBad);
        connect(instances, &InstanceList::instanceSelectRequest, this, &MainWindow::instanceSelectRequest);
    }
    ui->statusBar->hide();
    if (IconList* icons = shell ? shell->iconList() : nullptr)
        connect(icons, &IconList::iconUpdated, this, &MainWindow::iconUpdated);
    if (shell) {
        connect(shell->shellEvents(), &Tarvel::ShellEvents::instanceLaunchStarted, this, &MainWindow::onInstanceLaunchStarted);
        connect(shell->shellEvents(), &Tarvel::ShellEvents::globalSettingsApplied, this, &MainWindow::globalSettingsClosed);
    }

    // The free part of the tool bar in front of the accounts button.
    auto* dragArea = new QWidget(ui->mainToolBar);
    dragArea->setObjectName(QStringLiteral("titleDragArea"));
    // Takes up the spare width, which pushes the accounts button and what follows it to the far
    // end of the bar.
    dragArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui->mainToolBar->insertWidget(ui->actionAccountsButton, dragArea);
    m_titleDragArea = dragArea;
    if (m_customTitleBar)
        dragArea->installEventFilter(this);

    // Makes a long list of accounts scroll instead of spreading over several columns.
    ui->accountsMenu->setStyleSheet(QStringLiteral("QMenu { menu-scrollable: 1; }"));
    if (AccountList* accounts = accountList()) {
        connect(accounts, &AccountList::defaultAccountChanged, this, &MainWindow::defaultAccountChanged);
        connect(accounts, &AccountList::listActivityChanged, this, &MainWindow::defaultAccountChanged);
        connect(accounts, &AccountList::listChanged, this, &MainWindow::defaultAccountChanged);
        // A skin manager built for the old default goes, unless it is on screen.
        const auto dropSkinDialog = [this] {
            if (m_cachedSkinDialog && m_cachedSkinDialog != m_embeddedDialog) {
                // deleteLater() acts once the event loop runs again. Clearing the pointer right
                // away keeps the old dialog from being picked up in between.
                m_cachedSkinDialog->deleteLater();
                m_cachedSkinDialog.clear();
            }
        };
        connect(accounts, &AccountList::defaultAccountChanged, this, dropSkinDialog);
        connect(accounts, &AccountList::listChanged, this, dropSkinDialog);
    }
    // The signals report changes only, so the state at start is set by this direct call.
    defaultAccountChanged();
    connect(ui->actionCheckUpdate, &QAction::triggered, this, &MainWindow::checkForUpdates);
    if (shell && shell->updaterEnabled()) {
        // The starting value; from here on updatesAllowedChanged() keeps it up to date.
        ui->actionCheckUpdate->setEnabled(runningInstanceCount() == 0);
        if (ExternalUpdater* updater = shell->updater())
            connect(updater, &ExternalUpdater::canCheckForUpdatesChanged, this, &MainWindow::updatesAllowedChanged);
    }
    connect(m_updateBadge, &QToolButton::clicked, this, &MainWindow::promptUpdateDownload);
    connect(ui->actionUndoTrashInstance, &QAction::triggered, this, &MainWindow::undoTrashInstance);
    ui->actionUndoTrashInstance->setEnabled(instances && instances->canUndoTrash());
    perfMark("MainWindow connects/accounts/menus:");

    // Comes after the connections above, because choosing the row has to reach instanceChanged(),
    // which sets m_selectedInstance and the actions.
    if (setting(QStringLiteral("ReopenLastInstance"), true).toBool())
        restoreSelection();
    perfMark("MainWindow P18 selection restore:");
    view->setFocus();

    // The launcher's own check runs only where the built-in updater is off. The delayed calls here
    // have the window as their context object, so they are dropped if it is destroyed before they
    // are due.
    if (shell && !shell->updaterEnabled() && setting(QStringLiteral("UpdateCheckOnStartup"), true).toBool())
        QTimer::singleShot(3500, Qt::CoarseTimer, this, [this] { startTarvelUpdateCheck(false); });
    QTimer::singleShot(2500, Qt::CoarseTimer, this, &MainWindow::maybeStartModUpdateCheck);
    if (shell) {
        // Launcher updates wait while a game runs.
        connect(shell->shellEvents(), &Tarvel::ShellEvents::updateAllowedChanged, this, &MainWindow::updatesAllowedChanged);
        // When launching a game withdraws the permission, a running mod check is aborted; when the
        // permission returns, the check is given another chance to start.
        connect(shell->shellEvents(), &Tarvel::ShellEvents::updateAllowedChanged, this, [this](bool allowed) {
            if (allowed)
                maybeStartModUpdateCheck();
            else if (m_modUpdateTask && m_modUpdateTask->isRunning())
                m_modUpdateTask->abort();
        });
    }

    // Has to exist before SettingChanged is connected below, because onSettingChanged() starts it
    // without testing for null.
    m_warmTimer = new QTimer(this);
    m_warmTimer->setSingleShot(true);
    m_warmTimer->setInterval(2000);
    connect(m_warmTimer, &QTimer::timeout, this, &MainWindow::warmSettingsContainer);
    if (const SettingsObjectPtr settings = globalSettings())
        connect(settings.get(), &SettingsObject::SettingChanged, this, &MainWindow::onSettingChanged);
    QTimer::singleShot(3000, Qt::CoarseTimer, this, &MainWindow::warmSettingsContainer);

    updateThemeMenu();
    updateMainToolBar();
    retranslateUi();
    perfMark("MainWindow retranslateUi:");
    scheduleUpdateHero();
}

// Dismisses the launch notice before the window goes. setClosing() precedes close() here as
// elsewhere, so that code testing isClosing() does not close the notice a second time.
MainWindow::~MainWindow()
{
    restoreResizeCursor();
    if (m_launchNotice) {
        m_launchNotice->setClosing(true);
        m_launchNotice->close();
    }
    // Frees just the generated struct of pointers. The widgets are children of the window and are
    // destroyed later by the base class, so nothing that runs during their destruction may reach
    // for ui.
    delete ui;
}

// Selects the instance whose id is stored in the settings. If the list is still empty it waits for
// the first inserted rows and then starts over; an empty id, or one the list does not know, leaves
// the selection as it is.
void MainWindow::restoreSelection()
{
    InstanceList* instances = instanceList();
    if (!instances)
        return;
    if (instances->count() == 0) {
        // The lambda has to disconnect itself, but the connection handle is known only after
        // connect() has returned. The shared pointer lets the lambda hold a place that is filled
        // in afterwards. Without the disconnect, each later insertion would bring back the stored
        // selection.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(instances, &QAbstractItemModel::rowsInserted, this, [this, connection] {
            disconnect(*connection);
            restoreSelection();
        });
        return;
    }
    const QString id = setting(QStringLiteral("SelectedInstance")).toString();
    if (id.isEmpty())
        return;
    setSelectedInstanceById(id);
    // setSelectedInstanceById() scrolls only when it had to clear the search, so the restored row
    // is brought into view here. The view works with proxy indexes, hence the mapping.
    const QModelIndex index = instances->getInstanceIndexById(id);
    if (index.isValid())
        m_homePage->instanceView()->scrollTo(m_homePage->proxyModel()->mapFromSource(index));
}

// Sets the texts again for the current language. ui->retranslateUi() has to come first: it puts
// back the raw texts with their %1 and the accounts button's default text, and the steps after it
// fill in the program's name and the account's label.
void MainWindow::retranslateUi()
{
    ui->retranslateUi(this);
    const QString name = BuildConfig.displayName;
    // Only texts that name the program take its name: arg() on any other text is a mistake.
    const QLatin1String placeholder("%1");
    for (QAction* action : ui->helpMenu->actions()) {
        if (action->text().contains(placeholder))
            action->setText(action->text().arg(name));
        if (action->toolTip().contains(placeholder))
            action->setToolTip(action->toolTip().arg(name));
    }
    if (AccountList* accounts = accountList(); accounts && accounts->defaultAccount()) {
        const MinecraftAccountPtr account = accounts->defaultAccount();
        // The alias the user gave wins over the account's own display name.
        const QString label = StringUtils::plainButtonText(account->alias().isEmpty() ? account->displayName() : account->alias());
        ui->actionAccountsButton->setText(account->isInUse() ? QObject::tr("%1 (in use)").arg(label) : label);
    }
    m_updateBadge->setText(tr("Update available"));
    m_overflowButton->setToolTip(tr("More options"));
    setWindowTitle(name);
}

void MainWindow::updateMainToolBar()
{
    const bool menuInstead = setting(QStringLiteral("MenuBarInsteadOfToolBar"), false).toBool();
    ui->menuBar->setVisible(menuInstead);
    // A native menu bar lies outside the window and takes no room in it, so the tool bar then
    // stays even when the menu bar is preferred. With a menu bar inside the window exactly one of
    // the two is shown: setting off gives the tool bar, setting on the menu bar.
    const bool toolBarShown = ui->menuBar->isNativeMenuBar() || !menuInstead;
    ui->mainToolBar->setVisible(toolBarShown);
    // The tool bar is the title bar: without it the window manager frames the window, so that it
    // can still be moved, minimised, maximised and closed with the mouse.
    if (m_customTitleBar)
        setOwnFrame(toolBarShown);
    const bool compact = setting(QStringLiteral("CompactMainToolbar"), true).toBool();
    ui->mainToolBar->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    // The style set on the bar is passed on to the buttons of its actions, so the accounts button
    // gets its icon with text again afterwards. It would lose the account's name in compact mode
    // otherwise.
    if (auto* pill = ui->mainToolBar->widgetForAction(ui->actionAccountsButton))
        static_cast<QToolButton*>(pill)->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

// Fills the drop-down of the launch action for the selected instance. The menu object is made once
// and then reused; with nothing selected it is left empty, so entries of the previous instance do
// not linger.
void MainWindow::updateLaunchButton()
{
    auto* menu = ui->actionLaunchInstance->menu();
    if (!menu) {
        menu = new QMenu(this);
        ui->actionLaunchInstance->setMenu(menu);
    }
    menu->clear();
    if (m_selectedInstance)
        m_selectedInstance->populateLaunchMenu(menu);
}

QIcon MainWindow::iconFor(const QString& key) const
{
    auto* shell = Tarvel::shellServices();
    return shell ? shell->instanceIcon(key) : QIcon();
}

// The key is kept beside the icon so that iconUpdated() can tell whether a changed picture
// concerns the one on display.
void MainWindow::setCurrentInstanceIcon(const QString& key)
{
    m_currentInstanceIconKey = key;
    ui->actionChangeInstIcon->setIcon(iconFor(key));
}

// Discards the settings screen that was built ahead of time and has a new one built later. The ids
// in the set are exceptions: SelectedInstance, for example, is stored whenever another row is
// chosen, and without the exception browsing the list would discard the prepared screen again and
// again.
void MainWindow::onSettingChanged(const Setting& changed, const QVariant& value)
{
    Q_UNUSED(value)
    static const QSet<QString> runtimeOnly = {
        QStringLiteral("SelectedInstance"),   QStringLiteral("LastModUpdateCheck"),   QStringLiteral("MainWindowState"),
        QStringLiteral("MainWindowGeometry"), QStringLiteral("ConsoleWindowState"),   QStringLiteral("ConsoleWindowGeometry"),
        QStringLiteral("LastHostname"),       QStringLiteral("UpdateDialogGeometry"),
    };
    if (runtimeOnly.contains(changed.id()))
        return;
    if (m_warmContainer) {
        m_warmContainer->deleteLater();
        m_warmContainer.clear();
    }
    // start() on a running timer begins its 2000 ms afresh. Changes at 0, 500 and 900 ms therefore
    // lead to one rebuild at about 2900 ms.
    m_warmTimer->start();
}

int MainWindow::runningInstanceCount() const
{
    int running = 0;
    if (InstanceList* instances = instanceList()) {
        for (int row = 0; row < instances->count(); ++row)
            if (const BaseInstance::Ptr instance = instances->at(row); instance && instance->isRunning())
                ++running;
    }
    return running;
}

// ---------------------------------------------------------------------------------------
// Selection

void MainWindow::setInstanceActionsEnabled(bool enabled)
{
    // Launch and kill are not in this list, because instanceChanged() sets them from the
    // instance's state. Export is switched on here and then narrowed by canExport(), so this call
    // has to come before that one.
    for (QAction* action : {ui->actionEditInstance, ui->actionChangeInstGroup, ui->actionViewSelectedInstFolder, ui->actionExportInstance,
                            ui->actionDeleteInstance, ui->actionCopyInstance, ui->actionCreateInstanceShortcut})
        action->setEnabled(enabled);
}

// Serves both a newly chosen row and a refresh of the same one; refreshCurrentInstance() and
// instanceDataChanged() pass the current index twice for that. The previous index is not needed,
// as m_selectedInstance still holds the instance being left.
void MainWindow::instanceChanged(const QModelIndex& current, const QModelIndex& previous)
{
    Q_UNUSED(previous)
    if (!current.isValid()) {
        // Clearing the stored id means that the next start restores no selection.
        storeSetting(QStringLiteral("SelectedInstance"), QString());
        selectionBad();
        return;
    }
    InstanceList* instances = instanceList();
    const QString id = current.data(InstanceList::InstanceIdRole).toString();
    const BaseInstance::Ptr instance = instances ? instances->getInstanceById(id) : nullptr;
    bool isNew = true;
    // For the instance already selected the signals stay connected and nothing is stored.
    // Connecting again on a refresh would add a second connection, and each status change would
    // then run this method twice, then more often still.
    if (instance && instance == m_selectedInstance) {
        isNew = false;
    } else {
        if (m_selectedInstance) {
            disconnect(m_selectedInstance.get(), &BaseInstance::runningStatusChanged, this, &MainWindow::refreshCurrentInstance);
            disconnect(m_selectedInstance.get(), &BaseInstance::profilerChanged, this, &MainWindow::refreshCurrentInstance);
        }
        // Assigned even when it is null. The old instance has been disconnected just above, so
        // selectionBad(), called next in that case, finds nothing left to disconnect.
        m_selectedInstance = instance;
    }
    if (!instance) {
        storeSetting(QStringLiteral("SelectedInstance"), QString());
        selectionBad();
        return;
    }
    setInstanceActionsEnabled(true);
    // The settings and the running state are read anew on each pass, which is why the instance's
    // running signal leads back here.
    ui->actionLaunchInstance->setEnabled(mayLaunch(*instance, setting(QStringLiteral("AllowMultiLaunch"), false).toBool()));
    ui->actionKillInstance->setEnabled(instance->isRunning());
    ui->actionExportInstance->setEnabled(instance->canExport());
    setCurrentInstanceIcon(instance->iconKey());
    updateLaunchButton();
    scheduleUpdateHero();
    if (isNew) {
        storeSetting(QStringLiteral("SelectedInstance"), instance->id());
        connect(instance.get(), &BaseInstance::runningStatusChanged, this, &MainWindow::refreshCurrentInstance);
        connect(instance.get(), &BaseInstance::profilerChanged, this, &MainWindow::refreshCurrentInstance);
    }
}

// For signals that carry no index: runs instanceChanged() for the current row again. If no row is
// current, the index is invalid and the selection is dropped.
void MainWindow::refreshCurrentInstance()
{
    const QModelIndex current = m_homePage->instanceView()->currentIndex();
    instanceChanged(current, current);
}

void MainWindow::instanceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    const QModelIndex current = m_homePage->instanceView()->currentIndex();
    if (!current.isValid() || current.parent() != topLeft.parent())
        return;
    // Refreshes only when the current cell lies inside the changed block. With row 3 current, a
    // change of rows 2 to 5 counts and one of rows 4 to 5 does not. The parents are compared first
    // because row numbers mean something only below the same parent.
    if (current.row() >= topLeft.row() && current.row() <= bottomRight.row() && current.column() >= topLeft.column() &&
        current.column() <= bottomRight.column())
        instanceChanged(current, current);
}

// Puts the window into the state of having no instance; calling it twice does no harm. It leaves
// the stored SelectedInstance alone, so the callers that want it forgotten clear it themselves.
// After dataIsInvalid the stored id therefore stays.
void MainWindow::selectionBad()
{
    if (m_selectedInstance) {
        disconnect(m_selectedInstance.get(), &BaseInstance::runningStatusChanged, this, &MainWindow::refreshCurrentInstance);
        disconnect(m_selectedInstance.get(), &BaseInstance::profilerChanged, this, &MainWindow::refreshCurrentInstance);
    }
    // Cleared after the disconnects, which still need the pointer, and before
    // updateLaunchButton(), which reads it and would otherwise fill the menu for the old instance.
    m_selectedInstance = nullptr;
    ui->statusBar->clearMessage();
    setInstanceActionsEnabled(false);
    updateLaunchButton();
    scheduleUpdateHero();
    setCurrentInstanceIcon(QStringLiteral("grass"));
}

// Moves the list's current row to the instance; the rest follows through currentChanged and
// instanceChanged(). An unknown id changes nothing, and no signal comes if the row is already
// current.
void MainWindow::setSelectedInstanceById(const QString& id)
{
    InstanceList* instances = instanceList();
    if (id.isNull() || !instances)
        return;
    const QModelIndex index = instances->getInstanceIndexById(id);
    if (!index.isValid())
        return;
    QModelIndex row = m_homePage->proxyModel()->mapFromSource(index);
    // An instance the search hides is shown by showing every instance, not by choosing none.
    const bool hidden = !row.isValid();
    if (hidden) {
        m_homePage->sidebar()->clearSearch();
        // Mapped a second time, because the first result was taken while the filter still hid the
        // row and stays invalid.
        row = m_homePage->proxyModel()->mapFromSource(index);
    }
    m_homePage->instanceView()->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    if (hidden)
        m_homePage->instanceView()->scrollTo(row);
}

void MainWindow::instanceSelectRequest(const QString& id)
{
    setSelectedInstanceById(id);
}

void MainWindow::iconUpdated(const QString& key)
{
    if (key == m_currentInstanceIconKey)
        ui->actionChangeInstIcon->setIcon(iconFor(key));
}

// ---------------------------------------------------------------------------------------
// Launch

bool MainWindow::mayLaunch(const BaseInstance& instance, bool allowMultiLaunch)
{
    // With no game running, an intact version is enough, and a broken one passes if canLaunch()
    // agrees. With one running, canLaunch() is not asked: the setting must allow several and the
    // version must be intact. One running and the setting off therefore gives false, whatever else
    // holds.
    return instance.runningCount() < 1 ? !instance.hasVersionBroken() || instance.canLaunch()
                                       : allowMultiLaunch && !instance.hasVersionBroken();
}

// An empty address leaves the target null, which is a plain start without joining a server.
// mayLaunch() is not asked here: a caller that wants that check makes it first.
void MainWindow::launch(const BaseInstance::Ptr& instance, const QString& joinAddress)
{
    auto* shell = Tarvel::shellServices();
    if (!shell || !instance)
        return;
    MinecraftTargetPtr target;
    if (!joinAddress.isEmpty())
        target = std::make_shared<MinecraftTarget>(MinecraftTarget::parse(joinAddress, false));
    shell->launch(instance, LaunchMode::Normal, target, nullptr, QString());
}

// The instance the home card should show: the selected one, otherwise the one launched last. Null
// is returned only if nothing is selected and the list is missing, empty or holds no usable entry.
BaseInstance::Ptr MainWindow::heroInstance() const
{
    if (m_selectedInstance)
        return m_selectedInstance;
    InstanceList* instances = instanceList();
    if (!instances || instances->count() == 0)
        return nullptr;
    BaseInstance::Ptr hero = instances->at(0);
    // The leader's time is read once, not again for every row it is compared with.
    qint64 heroLaunch = hero ? hero->lastLaunch() : 0;
    for (int row = 1; row < instances->count(); ++row) {
        const BaseInstance::Ptr candidate = instances->at(row);
        if (!candidate)
            continue;
        const qint64 launch = candidate->lastLaunch();
        // The comparison is strict, so the earlier row wins a tie: times of 0, 500 and 500 give
        // the second row, and if none was ever launched the first row stays. The test for null
        // covers a first row without an instance.
        if (!hero || launch > heroLaunch) {
            hero = candidate;
            heroLaunch = launch;
        }
    }
    return hero;
}

void MainWindow::on_actionLaunchInstance_triggered()
{
    // Asked again at the moment of the click, since the action's enabled state dates from the last
    // refresh.
    if (m_selectedInstance && mayLaunch(*m_selectedInstance, setting(QStringLiteral("AllowMultiLaunch"), false).toBool()))
        launch(m_selectedInstance);
}

void MainWindow::instanceActivated(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    InstanceList* instances = instanceList();
    // Resolved from the activated row and not from m_selectedInstance, so the row that was
    // activated is the one started.
    const BaseInstance::Ptr instance =
        instances ? instances->getInstanceById(index.data(InstanceList::InstanceIdRole).toString()) : nullptr;
    if (instance)
        launch(instance);
}

// The instance the card named when it was last drawn. It may differ from heroInstance() while an
// update is still waiting, and a click is meant for what the card shows. Keeping the id and not a
// pointer means that an instance gone since comes back as null.
BaseInstance::Ptr MainWindow::shownHero() const
{
    InstanceList* instances = instanceList();
    return instances && !m_shownHeroId.isEmpty() ? instances->getInstanceById(m_shownHeroId) : nullptr;
}

void MainWindow::onHomePlayClicked()
{
    const BaseInstance::Ptr hero = shownHero();
    if (!hero) {
        // An empty card offers a first instance; one naming an instance gone since does nothing.
        if (m_shownHeroId.isEmpty())
            on_actionAddInstance_triggered();
        return;
    }
    if (mayLaunch(*hero, setting(QStringLiteral("AllowMultiLaunch"), false).toBool()))
        launch(hero);
    else
        Toast::show(this, tr("%1 is already running.").arg(hero->name()), 2000);
}

void MainWindow::quickPlayJoin(const QString& address, const QString& gameRoot)
{
    const BaseInstance::Ptr hero = shownHero();
    if (!hero) {
        if (m_shownHeroId.isEmpty())
            Toast::show(this, tr("Create an instance before joining a server."), 2000);
        return;
    }
    // The chips are made again a moment after the hero changes: one clicked before is about the
    // servers of an instance no longer on the card, and joins nothing.
    const auto* game = dynamic_cast<MinecraftInstance*>(hero.get());
    // An instance that is not a MinecraftInstance counts as having an empty root, the same rule by
    // which updateHero() hands the root to the quick play bar.
    if ((game ? game->gameRoot() : QString()) != gameRoot)
        return;
    if (mayLaunch(*hero, setting(QStringLiteral("AllowMultiLaunch"), false).toBool()))
        launch(hero, address);
    else
        Toast::show(this, tr("%1 is already running.").arg(hero->name()), 2000);
}

void MainWindow::on_actionKillInstance_triggered()
{
    if (m_selectedInstance && m_selectedInstance->isRunning())
        if (auto* shell = Tarvel::shellServices())
            shell->kill(m_selectedInstance);
}

// Ties the notice to the life of one launch: it appears when preparation starts and goes when the
// game window is ready or the controller is destroyed, whichever comes first. The second of these
// finds the launch already removed and does nothing.
void MainWindow::onInstanceLaunchStarted(LaunchController* controller)
{
    if (!controller)
        return;
    connect(controller, &LaunchController::preparingLaunch, this, [this, controller] { showLaunchNotice(controller); });
    connect(controller, &LaunchController::gameWindowReady, this, [this, controller] { dismissLaunchNotice(controller); });
    // When this signal arrives the LaunchController part of the object is already gone.
    // dismissLaunchNotice() therefore takes a QObject pointer and uses it as a key of the set,
    // without calling anything on it.
    connect(controller, &QObject::destroyed, this, [this, controller] { dismissLaunchNotice(controller); });
}

// One notice serves all launches under way: the set holds the controllers, and the text names the
// latest. Closing destroys the notice, so it is built here when there is none and reused while it
// exists.
void MainWindow::showLaunchNotice(LaunchController* controller)
{
    m_pendingLaunches.insert(controller);
    const BaseInstance::Ptr instance = controller->instance();
    const QString text =
        instance && !instance->name().isEmpty() ? tr("Launching Minecraft — %1…").arg(instance->name()) : tr("Launching Minecraft…");

    if (!m_launchNotice) {
        auto* notice = new LaunchNotice(window());
        notice->setAttribute(Qt::WA_DeleteOnClose);
        // Keeps the notice from taking the keyboard focus from the window in use.
        notice->setAttribute(Qt::WA_ShowWithoutActivating);
        // Without this attribute a plain widget subclass may not paint the background and border
        // its style sheet gives it.
        notice->setAttribute(Qt::WA_StyledBackground);
        notice->setPalette(window()->palette());
        notice->setStyleSheet(
            QStringLiteral(
                "LaunchNotice { background-color: #17171b; border: 1px solid %1; } QLabel#launchNoticeLabel { color: #e6e6ea; background: "
                "transparent; } QToolButton { border: none; background: transparent; color: #a1a1aa; font-size: 15px; font-weight: bold; "
                "border-radius: 6px; padding: 0 4px; } QToolButton:hover { color: #ffffff; background: #1c1c21; }")
                .arg(window()->palette().color(QPalette::Highlight).name(QColor::HexRgb)));
        auto* spinner = new TarvelSpinner(notice);
        auto* label = new QLabel(notice);
        label->setObjectName(QStringLiteral("launchNoticeLabel"));
        label->setTextFormat(Qt::PlainText);  // it names the instance
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setWordWrap(true);
        QFont font = label->font();
        font.setWeight(QFont::Bold);
        font.setPointSize(font.pointSize() + 1);
        label->setFont(font);
        auto* cancel = new QToolButton(notice);
        cancel->setObjectName(QStringLiteral("launchNoticeCancel"));
        cancel->setText(QStringLiteral("✕"));
        cancel->setCursor(Qt::PointingHandCursor);
        cancel->setToolTip(tr("Cancel"));
        cancel->setFocusPolicy(Qt::NoFocus);
        connect(cancel, &QToolButton::clicked, notice, &LaunchNotice::cancelRequested);
        auto* bar = new QProgressBar(notice);
        // Equal minimum and maximum turn the bar into a busy indicator, as there is no progress
        // figure to show.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(8);

        auto* row = new QHBoxLayout();
        row->setSpacing(12);
        row->addWidget(spinner, 0, Qt::AlignVCenter);
        row->addWidget(label, 1);
        row->addWidget(cancel, 0, Qt::AlignTop);
        auto* layout = new QVBoxLayout(notice);
        layout->setContentsMargins(22, 18, 16, 20);
        layout->setSpacing(16);
        layout->addLayout(row);
        layout->addWidget(bar);
        notice->setMinimumWidth(360);
        connect(notice, &LaunchNotice::cancelRequested, this, &MainWindow::onLaunchNoticeCancel);
        m_launchNotice = notice;
    }
    if (auto* label = m_launchNotice->findChild<QLabel*>(QStringLiteral("launchNoticeLabel")))
        label->setText(text);
    // A notice on its way out may be taken up again by a new launch. With the flag still set,
    // dismissLaunchNotice() would take it for closing and leave it on screen.
    m_launchNotice->setClosing(false);
    // After the new text, since a longer instance name can change the size the position depends
    // on.
    m_launchNotice->reposition();
    m_launchNotice->show();
    m_launchNotice->raise();

    const QPointer<LaunchController> guarded(controller);
    QTimer::singleShot(120000, Qt::CoarseTimer, this, [this, controller] { dismissLaunchNotice(controller); });
}

// Ends the wait for one launch and closes the notice when it was the last. With launches A and B
// pending, A's window leaves the notice up for B. Repeated calls for the same controller stop at
// the first test, since the set no longer holds it.
void MainWindow::dismissLaunchNotice(QObject* controller)
{
    if (!m_pendingLaunches.remove(controller))
        return;
    if (m_pendingLaunches.isEmpty() && m_launchNotice && !m_launchNotice->isClosing()) {
        m_launchNotice->setClosing(true);
        m_launchNotice->close();
    }
}

void MainWindow::onLaunchNoticeCancel()
{
    // The controller's own abort also ends a launch that is still choosing its account.
    for (QObject* pending : std::as_const(m_pendingLaunches)) {
        if (auto* controller = qobject_cast<LaunchController*>(pending))
            controller->abort();
    }
    // The notice goes at once and does not wait for the controllers to finish. The entries are not
    // removed here; that is done by dismissLaunchNotice(), which leaves a closing notice alone.
    if (m_launchNotice && !m_launchNotice->isClosing()) {
        m_launchNotice->setClosing(true);
        m_launchNotice->close();
    }
}

// Asks for an update of the home card in the next turn of the event loop; further requests until
// then are absorbed by the flag.
void MainWindow::scheduleUpdateHero()
{
    if (m_heroUpdateScheduled)
        return;
    m_heroUpdateScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Reset before the update and not after it: updateHero() may itself cause changes, for
        // instance by reading a component list, and such a request must be able to schedule
        // another run.
        m_heroUpdateScheduled = false;
        updateHero();
    });
}

// Redraws the home card in two parts: the default account's face, name and skin, then the instance
// to launch. It goes through scheduleUpdateHero(), as one run may read a component list from disk.
void MainWindow::updateHero()
{
    if (!m_homePage)
        return;
    AccountList* accounts = accountList();
    const MinecraftAccountPtr account = accounts ? accounts->defaultAccount() : nullptr;
    SkinViewport* face = m_homePage->skinViewport();
    if (account) {
        const QString label = account->alias().isEmpty() ? account->displayName() : account->alias();
        const MinecraftSkin& skin = account->profile().skin;
        // The face is rendered again only when what it shows has changed: another account, even
        // of the same name, may show another face from the same (empty) skin bytes.
        if (account->internalId() != m_heroAccountId || label != m_heroAccountLabel || skin.data != m_heroSkinData) {
            m_heroAccountId = account->internalId();
            m_heroAccountLabel = label;
            m_heroSkinData = skin.data;
            m_homePage->playerLabel()->setText(label);
            m_homePage->playerLabel()->setVisible(!label.isEmpty());
            // An account with no skin yet shows the default one rather than an empty card.
            QImage picture = account->getFace(256, 256);
            if (picture.isNull())
                picture = MinecraftAccount::defaultFace(256, 256);
            face->setFace(QPixmap::fromImage(picture));
            face->updateFaceScale();
        }
        const bool msa = account->accountType() == AccountType::MSA;
        // Passed on in each run, outside the comparison above. Accounts of other types hand over
        // empty skin bytes. The variant is compared without regard to case, so "SLIM" and "slim"
        // both select the slim model.
        m_homePage->setSkin(msa ? skin.data : QByteArray(), skin.variant.compare(QLatin1String("slim"), Qt::CaseInsensitive) == 0);
    } else {
        // The remembered values are cleared along with the card. If they stayed, the same account
        // coming back would count as unchanged and its face would not be drawn again.
        m_heroAccountId.clear();
        m_heroAccountLabel.clear();
        m_heroSkinData.clear();
        m_homePage->playerLabel()->clear();
        m_homePage->playerLabel()->setVisible(false);
        face->setFace(QPixmap());
        face->updateFaceScale();
        m_homePage->setSkin(QByteArray(), false);
    }

    const bool playButton = setting(QStringLiteral("HomePlayButton"), true).toBool();
    const BaseInstance::Ptr hero = heroInstance();
    // This is what shownHero() later resolves. An empty id means that the card offers to create a
    // first instance, and onHomePlayClicked() and quickPlayJoin() both tell the two cases apart by
    // it.
    m_shownHeroId = hero ? hero->id() : QString();
    if (hero) {
        QString version;
        QString gameRoot;
        if (auto* game = dynamic_cast<MinecraftInstance*>(hero.get())) {
            if (PackProfile* components = game->packProfile()) {
                // At start the instances' component lists are not read yet: the hero's is read
                // once from its file; one loaded or being resolved is taken as it stands.
                if (!components->isLoaded() && !components->currentUpdateTask())
                    components->reload(Net::Mode::Offline);
                version = components->getComponentVersion(QStringLiteral("net.minecraft"));
            }
            gameRoot = game->gameRoot();
        }
        m_homePage->quickPlayBar()->setGameRoot(gameRoot);
        // With a version of 1.20.1 the button reads "Launch 1.20.1"; when no version is known, or
        // the instance is of another kind, it reads just "Launch".
        m_homePage->setLaunchTarget(version.isEmpty() ? tr("Launch") : tr("Launch %1").arg(version), hero->name(), playButton);
    } else {
        m_homePage->quickPlayBar()->setGameRoot(QString());
        m_homePage->setLaunchTarget(tr("Create my first world"), QString(), playButton);
    }
}

// ---------------------------------------------------------------------------------------
// Deletion, undo and rename

void MainWindow::on_actionDeleteInstance_triggered()
{
    // The questions come in a fixed order, and each can end the deletion: a running game is
    // refused, the user confirms, and linked instances are reported. Nothing on disk or in the
    // settings changes before the last answer.
    InstanceList* instances = instanceList();
    if (!m_selectedInstance || !instances)
        return;
    // The questions run the event loop: the selection may change, and the game may start meanwhile.
    const BaseInstance::Ptr instance = m_selectedInstance;
    const auto refuseRunning = [this] {
        runBox(this, tr("Cannot Delete Running Instance"),
               tr("The selected instance is currently running and cannot be deleted. Please stop the instance before attempting to delete "
                  "it."),
               QMessageBox::Warning, QMessageBox::Ok);
    };
    if (instance->isRunning()) {
        refuseRunning();
        return;
    }
    const QString id = instance->id();
    const auto shortcuts = instance->shortcuts();
    // The count passed to tr() replaces %n and picks the plural form; without shortcuts the suffix
    // is empty and the sentence closes after the name.
    const QString suffix = shortcuts.isEmpty() ? QString() : tr(" and its %n registered shortcut(s)", nullptr, int(shortcuts.size()));
    const int answer =
        runBox(this, tr("Confirm Deletion"),
               tr("You are about to delete \"%1\"%2.\nThis may be permanent and will completely delete the instance.\n\nAre you sure?")
                   .arg(instance->name(), suffix),
               QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    if (!checkLinkedInstances(id, this, tr("Deleting")))
        return;
    // The trash is tried first because it can be undone, and the undo action is enabled only on
    // that path. Permanent deletion runs when trashing fails. If that fails too and the game was
    // started while the questions were open, the refusal is shown and the selection stays.
    if (instances->trashInstance(id)) {
        ui->actionUndoTrashInstance->setEnabled(true);
    } else if (!instances->deleteInstance(id) && instance->isRunning()) {
        refuseRunning();
        return;
    }
    // Another instance chosen while the questions were open stays chosen.
    if (m_selectedInstance && m_selectedInstance != instance && isListed(m_selectedInstance))
        return;
    storeSetting(QStringLiteral("SelectedInstance"), QString());
    selectionBad();
}

void MainWindow::undoTrashInstance()
{
    InstanceList* instances = instanceList();
    if (!instances)
        return;
    if (!instances->canUndoTrash()) {
        qWarning() << "Nothing to recover from trash.";
    } else if (!instances->undoTrashInstance()) {
        runBox(this, tr("Failed to undo trashing instance"),
               tr("Some instances and shortcuts could not be restored.\nPlease check your trashbin to manually restore them."),
               QMessageBox::Warning, QMessageBox::Ok);
    }
    // Asked again after the attempt, so the action follows what the list can still restore.
    ui->actionUndoTrashInstance->setEnabled(instances->canUndoTrash());
}

// Opens the editor in the list's current row. The folder comes later: when the editor closes, the
// delegate's textChanged signal leads to renameInstanceFolder().
void MainWindow::on_actionRenameInstance_triggered()
{
    if (m_selectedInstance)
        m_homePage->instanceView()->edit(m_homePage->instanceView()->currentIndex());
}

// Moves an instance's folder after its name was edited. The name is already stored when this runs,
// so each early return leaves the new name in place and the folder where it was. Nothing is moved
// until the checks and questions are through.
void MainWindow::renameInstanceFolder(const QString& instanceId, const QString& oldName, const QString& newName)
{
    InstanceList* instances = instanceList();
    if (!instances || oldName == newName)
        return;
    // This runs after the editor has closed, when another row may be current: the folder is the
    // edited instance's, found by its id. One gone or named otherwise since keeps every folder.
    const BaseInstance::Ptr instance = instances->getInstanceById(instanceId);
    // Asked at the start and after the questions, during which the instance can be deleted or
    // renamed once more; in that case the answer no longer fits and the folder is left alone.
    const auto stillEdited = [&instance, &newName] { return isListed(instance) && instance->name() == newName; };
    if (!stillEdited())
        return;
    // Three ways lead on from here: MetadataOnly stops, AskEverytime asks below, and another value
    // such as PhysicalDir moves the folder without that question.
    const QString mode = setting(QStringLiteral("InstRenamingMode"), QStringLiteral("AskEverytime")).toString();
    if (mode == QLatin1String("MetadataOnly"))
        return;
    const QString oldRoot = QFileInfo(instance->instanceRoot()).absoluteFilePath();
    const QString parentFolder = QFileInfo(oldRoot).absolutePath();
    const QString newRoot = FS::PathCombine(parentFolder, FS::DirNameFromString(newName, parentFolder));
    // Nothing to move if the folder already has the name worked out above, or is called exactly
    // like the new name even where DirNameFromString() gave something else.
    if (newRoot == oldRoot || oldRoot == FS::PathCombine(parentFolder, newName))
        return;
    // A running game holds files below its folder: only its name changes.
    if (instance->isRunning()) {
        runBox(this, tr("Cannot rename instance"), tr("The instance is running, so only its name is changed; its folder keeps its name."),
               QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    if (QFileInfo::exists(newRoot)) {
        // The message is rich text because of its line break, so the path is escaped; a folder
        // name containing < or & would otherwise be read as markup.
        runBox(this, tr("Cannot rename instance"),
               tr("New instance root (%1) already exists. <br />Only the metadata will be renamed.").arg(newRoot.toHtmlEscaped()),
               QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton, nullptr, Qt::RichText);
        return;
    }
    if (mode == QLatin1String("AskEverytime")) {
        auto* remember = new QCheckBox(tr("&Remember my choice"));
        const int answer =
            runBox(this, tr("Rename instance folder"),
                   tr("Would you also like to rename the instance folder?\n\nOld name: %1\nNew name: %2").arg(oldName, newName),
                   QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, remember);
        if (remember->isChecked())
            storeSetting(QStringLiteral("InstRenamingMode"),
                         answer == QMessageBox::Yes ? QStringLiteral("PhysicalDir") : QStringLiteral("MetadataOnly"));
        if (answer != QMessageBox::Yes || !stillEdited())
            return;
    }
    const QString oldId = instance->id();
    if (!checkLinkedInstances(oldId, this, tr("Renaming")) || !stillEdited())
        return;
    // Tested a second time, because the game can have been started while the questions were open,
    // and its folder must not be moved then.
    if (instance->isRunning()) {
        runBox(this, tr("Cannot rename instance"), tr("The instance is running, so only its name is changed; its folder keeps its name."),
               QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    // A failed move ends here, before the group or the list is touched, so the instance stays
    // registered under its old folder.
    if (!QDir().rename(oldRoot, newRoot)) {
        runBox(this, tr("Cannot rename instance"),
               tr("An error occurred when performing the following renaming operation: <br/> - Old instance root: %1<br/> - New instance "
                  "root: "
                  "%2<br/>Only the metadata is renamed.")
                   .arg(oldRoot.toHtmlEscaped(), newRoot.toHtmlEscaped()),
               QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton, nullptr, Qt::RichText);
        return;
    }
    // An instance is known by the name of its folder, so the move gives it a new id. The group is
    // stored by id and has to be carried over by hand: taken off the old id here and put on the
    // new one below.
    const QString newId = QFileInfo(newRoot).fileName();
    const QString group = instances->getInstanceGroup(oldId);
    const bool regroup = !group.isEmpty() && newId != oldId;
    if (regroup)
        instances->setInstanceGroup(oldId, QString());
    // The selection follows the moved instance only when it was on it; a row left for stays current.
    const bool followSelection = m_selectedInstance == instance;
    // The list has to be read again before newId can be found; the selection and the group
    // therefore follow it. Whether the moved instance was selected is noted beforehand, since the
    // reload can change the selection.
    instances->loadList();
    if (followSelection)
        setSelectedInstanceById(newId);
    if (regroup)
        instances->setInstanceGroup(newId, group);
}

void MainWindow::on_actionEditInstance_triggered()
{
    if (!m_selectedInstance)
        return;
    // An instance that cannot be edited is refused before the running state is looked at, so it is
    // not opened in its own window either.
    if (!m_selectedInstance->canEdit()) {
        showNotice(this, tr("Instance not editable"),
                   tr("This instance is not editable. It may be broken, invalid, or too old. Check logs for details."),
                   QMessageBox::Critical);
        return;
    }
    // A running game's pages belong in its own window, beside its console.
    if (m_selectedInstance->isRunning()) {
        if (auto* shell = Tarvel::shellServices())
            shell->showInstanceWindow(m_selectedInstance, QString());
        return;
    }
    showInstanceScreen(m_selectedInstance, QStringLiteral("version"));
}

void MainWindow::on_actionChangeInstGroup_triggered()
{
    InstanceList* instances = instanceList();
    if (!m_selectedInstance || !instances)
        return;
    const BaseInstance::Ptr instance = m_selectedInstance;
    const QString current = instances->getInstanceGroup(instance->id());
    QStringList groups = instances->getGroups();
    groups.prepend(QString());
    // The empty entry put in front stands for no group. With groups A and B the choices are "",
    // "A", "B", and a current group of B preselects 2. A group not found gives -1, which max()
    // turns into 0, the empty entry.
    const int preselected = std::max(0, int(groups.indexOf(current)));
    QInputDialog dialog(this);
    dialog.setWindowTitle(tr("Group name"));
    dialog.setLabelText(tr("Enter a new group name."));
    dialog.setComboBoxItems(groups);
    dialog.setComboBoxEditable(true);
    dialog.setTextValue(groups.value(preselected));
    if (DialogRunner::exec(&dialog) != QDialog::Accepted || !isListed(instance))
        return;
    // simplified() trims the ends and folds inner blanks, so "  My   pack " becomes "My pack" and
    // does not start a second, similar group. Blank input ends up empty, the value the folder
    // rename also uses to take an instance out of its group.
    instances->setInstanceGroup(instance->id(), dialog.textValue().simplified());
}

void MainWindow::on_actionChangeInstIcon_triggered()
{
    if (!m_selectedInstance)
        return;
    const BaseInstance::Ptr instance = m_selectedInstance;
    IconPickerDialog picker(this);
    picker.preselect(instance->iconKey());
    if (DialogRunner::exec(&picker) != QDialog::Accepted || !isListed(instance))
        return;
    instance->setIconKey(picker.selectedIconKey);
    // The icon goes to the instance the picker was opened for. The action's own icon changes only
    // if that instance is still the selected one.
    if (instance == m_selectedInstance)
        setCurrentInstanceIcon(picker.selectedIconKey);
}

// ---------------------------------------------------------------------------------------
// Folders, links and the rest of the menus

void MainWindow::on_actionViewLauncherRootFolder_triggered()
{
    // A relative path, like the one for the logs below, so both depend on the working directory of
    // the process.
    DesktopServices::openPath(QStringLiteral("."), false);
}

void MainWindow::on_actionViewInstanceFolder_triggered()
{
    DesktopServices::openPath(setting(QStringLiteral("InstanceDir")).toString(), false);
}

void MainWindow::on_actionViewCentralModsFolder_triggered()
{
    DesktopServices::openPath(setting(QStringLiteral("CentralModsDir")).toString(), true);
}

void MainWindow::on_actionViewIconThemeFolder_triggered()
{
    if (auto* shell = Tarvel::shellServices(); shell && shell->themeManager())
        DesktopServices::openPath(shell->themeManager()->getIconThemesFolder().path(), true);
}

void MainWindow::on_actionViewWidgetThemeFolder_triggered()
{
    if (auto* shell = Tarvel::shellServices(); shell && shell->themeManager())
        DesktopServices::openPath(shell->themeManager()->getApplicationThemesFolder().path(), true);
}

void MainWindow::on_actionViewIconsFolder_triggered()
{
    DesktopServices::openPath(QFileInfo(setting(QStringLiteral("IconsDir")).toString()).absoluteFilePath(), true);
}

void MainWindow::on_actionViewLogsFolder_triggered()
{
    DesktopServices::openPath(QStringLiteral("logs"), true);
}

void MainWindow::on_actionViewJavaFolder_triggered()
{
    if (auto* services = Tarvel::services())
        DesktopServices::openPath(services->javaPath(), true);
}

void MainWindow::on_actionViewSkinsFolder_triggered()
{
    DesktopServices::openPath(setting(QStringLiteral("SkinsDir")).toString(), true);
}

void MainWindow::on_actionViewSelectedInstFolder_triggered()
{
    if (m_selectedInstance)
        DesktopServices::openPath(m_selectedInstance->instanceRoot(), false);
}

void MainWindow::refreshInstances()
{
    if (InstanceList* instances = instanceList())
        instances->loadList();
}

void MainWindow::on_actionSettings_triggered()
{
    showSettingsScreen(QStringLiteral("global-settings"));
}

void MainWindow::on_actionManageAccounts_triggered()
{
    showSettingsScreen(QStringLiteral("accounts"));
}

void MainWindow::on_actionReportBug_triggered()
{
    // Without a tracker address in the build the community address is opened. The menu entry is
    // hidden at construction in that case.
    DesktopServices::openUrl(QUrl(BuildConfig.bugTrackerUrl.isEmpty() ? kCommunityUrl : BuildConfig.bugTrackerUrl));
}

void MainWindow::on_actionGitHub_triggered()
{
    DesktopServices::openUrl(QUrl(kCodeHostingUrl));
}

void MainWindow::on_actionSupportTarvel_triggered()
{
    // An address from the settings takes the place of the built-in one; blanks alone count as not
    // set.
    const QString url = setting(QStringLiteral("SupportURL")).toString().trimmed();
    DesktopServices::openUrl(QUrl(url.isEmpty() ? kDonationUrl : url));
}

void MainWindow::on_actionClearMetadata_triggered()
{
    auto* services = Tarvel::services();
    const std::shared_ptr<HttpMetaCache> cache = services ? services->metacache() : nullptr;
    if (!cache)
        return;
    // Only what is downloaded again on demand: the user's own translation files and the libraries and
    // asset indexes every instance shares are not a cache to clear.
    if (!cache->evictMetadata()) {
        showNotice(
            this, tr("Error"),
            tr("Metadata cache clear Failed!\nTo clear the metadata cache manually, press Folders -> View Launcher Root Folder, and after "
               "closing the launcher delete the folder named \"meta\"\n"),
            QMessageBox::Warning);
    }
    // Runs after a failed clearing as well as after a successful one.
    cache->SaveNow();
}

void MainWindow::updatesAllowedChanged(bool allowed)
{
    // Acts only with the built-in updater. Without it, a running game does not disable the action
    // here.
    auto* shell = Tarvel::shellServices();
    if (shell && shell->updaterEnabled())
        ui->actionCheckUpdate->setEnabled(allowed);
}

// ---------------------------------------------------------------------------------------
// Events

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Stops a mod check still under way before the pages are closed and the window's state is
    // saved.
    if (m_modUpdateTask && m_modUpdateTask->isRunning())
        m_modUpdateTask->abort();
    if (m_currentContainer) {
        // Read before popPages(), which may change the current screen. A false result from
        // popPages() does not keep the window open: the event is accepted further down in either
        // case.
        const bool settingsScreen = m_currentScreen == EmbeddedScreen::Settings;
        if (!popPages() && settingsScreen) {
            // Saving was held for the settings screen; it must not stay held past the window.
            if (const SettingsObjectPtr settings = globalSettings())
                settings->resumeSave();
        }
    }
    // Window state and geometry are binary, so they are stored as Base64 text. Both ids are among
    // the exceptions in onSettingChanged(), so saving them does not start a rebuild of the
    // settings screen while the window closes.
    storeSetting(QStringLiteral("MainWindowState"), QString::fromLatin1(saveState().toBase64()));
    storeSetting(QStringLiteral("MainWindowGeometry"), QString::fromLatin1(saveGeometry().toBase64()));
    event->accept();
    Q_EMIT isClosing();
}
