// The screens shown in place over the home page: page containers, embedded dialogs, and the
// entry points that open them; the modal and background task runners.

#include "MainWindow.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDebug>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "BuildConfig.h"
#include "DesktopServices.h"
#include "InstanceCopyTask.h"
#include "InstanceStaging.h"
#include "InstanceToTemplateTask.h"
#include "MinecraftInstance.h"
#include "StringUtils.h"
#include "Task.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/CopyInstanceDialog.h"
#include "dialogs/CreateShortcutDialog.h"
#include "dialogs/ExportInstanceDialog.h"
#include "dialogs/ExportPackDialog.h"
#include "dialogs/LanGamesDialog.h"
#include "dialogs/NewInstanceDialog.h"
#include "dialogs/ProgressDialog.h"
#include "home/InstanceSidebarModel.h"
#include "home/TarvelHomePage.h"
#include "instanceview/InstanceProxyModel.h"
#include "instancewindow/InstancePageProvider.h"
#include "mainwindow/MainWindowSupport.h"
#include "mainwindow/ShortcutsDialog.h"
#include "pages/BasePage.h"
#include "pages/PageContainer.h"
#include "pages/PageEntryFilterModel.h"
#include "pages/PageModel.h"
#include "pages/instance/ManagedPackPage.h"
#include "profile/PackProfile.h"
#include "skins/SkinManageDialog.h"
#include "widgets/ButtonText.h"
#include "widgets/TarvelUI.h"
#include "widgets/Toast.h"
#include "widgets/WindowCenterFilter.h"

using namespace MainWindowSupport;

namespace {

// The section captions of an instance's pages, by page id.
const QList<std::pair<const char*, QStringList>>& instanceSections()
{
    static const QList<std::pair<const char*, QStringList>> sections = {
        {QT_TRANSLATE_NOOP("MainWindow", "GAME"),
         {QStringLiteral("version"), QStringLiteral("managed_pack"), QStringLiteral("mods"), QStringLiteral("coremods"),
          QStringLiteral("nilmods"), QStringLiteral("resourcepacks"), QStringLiteral("datapacks"), QStringLiteral("texturepacks"),
          QStringLiteral("shaderpacks")}},
        {QT_TRANSLATE_NOOP("MainWindow", "WORLDS"), {QStringLiteral("worlds"), QStringLiteral("servers"), QStringLiteral("screenshots")}},
        {QT_TRANSLATE_NOOP("MainWindow", "INSTANCE"), {QStringLiteral("notes"), QStringLiteral("statistics"), QStringLiteral("settings")}},
        {QT_TRANSLATE_NOOP("MainWindow", "LOGS"), {QStringLiteral("console"), QStringLiteral("logs")}},
    };
    return sections;
}

void perfLog(const char* what, const QElapsedTimer& timer, const QString& detail = QString())
{
    if (!Tarvel::UI::perfLogEnabled())
        return;
    if (detail.isEmpty())
        qDebug().noquote() << "[perf]" << what << timer.elapsed() << "ms";
    else
        qDebug().noquote() << "[perf]" << what << timer.elapsed() << "ms (" + detail + ")";
}

// Whether typing goes into the widget: a field, not a button, list or box to tick.
bool takesText(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

bool canTakeFocus(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

BasePageProvider* globalSettingsProvider()
{
    auto* shell = Tarvel::shellServices();
    return shell ? shell->globalSettingsPageProvider() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Page containers in place

void MainWindow::pushPages(BasePageProvider* provider,
                           const QString& pageId,
                           EmbeddedScreen screen,
                           const BaseInstance::Ptr& instance,
                           const QString& title)
{
    if (!m_screenStack || !provider)
        return;
    if (m_currentContainer && !popPages())
        return;
    if (m_embeddedDialog)
        m_embeddedDialog->reject();

    QElapsedTimer timer;
    timer.start();
    PageContainer* container = nullptr;
    if (screen == EmbeddedScreen::Settings) {
        m_instanceDirAtSettingsOpen = setting(QStringLiteral("InstanceDir")).toString();
        if (auto* shell = Tarvel::shellServices())
            Q_EMIT shell->shellEvents()->globalSettingsAboutToOpen();
        if (const SettingsObjectPtr settings = globalSettings())
            settings->suspendSave();
        if (provider == globalSettingsProvider() && m_warmContainer) {
            container = m_warmContainer;
            m_warmContainer.clear();
            container->selectPage(pageId);
            container->show();
            perfLog("pushPages consumed warm container:", timer, title);
        }
    }
    if (!container) {
        container = new PageContainer(provider, pageId, this);
        perfLog("pushPages PageContainer ctor:", timer, title);
    }
    container->headerPrefix = title;
    container->updateHeaderText();

    if (screen == EmbeddedScreen::Instance) {
        for (const auto& [section, ids] : instanceSections()) {
            for (const QString& id : ids)
                container->pageModel()->categories.insert(id, tr(section));
            container->filterModel()->invalidate();
        }
    }

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 6, 6);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    if (screen == EmbeddedScreen::Instance && instance) {
        auto* launch = new QPushButton(tr("&Launch"), container);
        launch->setObjectName(QStringLiteral("accentButton"));
        connect(launch, &QPushButton::clicked, this, [this, instance] {
            // Closing the pages may ask first; the instance may have left the list since the screen opened.
            if (!popPages() || !isListed(instance))
                return;
            if (auto* shell = Tarvel::shellServices())
                shell->launch(instance, LaunchMode::Normal, nullptr, nullptr, QString());
        });
        Tarvel::UI::attachHoverAnimation(launch);
        buttons->addWidget(launch);
    }
    auto* help = new QPushButton(tr("Help"), container);
    help->setObjectName(QStringLiteral("embeddedHelpButton"));
    // The page on show knows its own article; the community chat is for pages without one.
    connect(help, &QPushButton::clicked, container, [container] {
        const BasePage* page = container->selectedPage();
        if (page && !page->helpPage().isEmpty())
            container->help();
        else
            DesktopServices::openUrl(QUrl(BuildConfig.discordUrl));
    });
    Tarvel::UI::attachHoverAnimation(help);
    buttons->addWidget(help);
    auto* back = new QPushButton(tr("&Back"), container);
    back->setObjectName(QStringLiteral("embeddedBackButton"));
    connect(back, &QPushButton::clicked, this, [this] { popPages(); });
    Tarvel::UI::attachHoverAnimation(back);
    buttons->addWidget(back);
    container->addButtonRow(buttons);

    // After a successful pack update the embedded screen goes back home; there is no window to close.
    if (screen == EmbeddedScreen::Instance) {
        if (auto* managedPack = dynamic_cast<ManagedPackPage*>(container->getPage(QStringLiteral("managed_pack"))))
            managedPack->completionCallback = [this] { popPages(); };
    }

    m_currentContainer = container;
    m_currentScreen = screen;
    fitScreen(container);
    const QPointer<QWidget> chosen = container->focusWidget();
    Tarvel::UI::crossFadeStackedWidget(m_screenStack, [this, container] {
        m_screenStack->addWidget(container);
        m_screenStack->setCurrentWidget(container);
    });
    keepOnScreen();
    focusScreen(container, chosen);
    setInstanceActionsEnabled(false);
}

bool MainWindow::popPages()
{
    PageContainer* container = m_currentContainer;
    if (!container)
        return true;
    QElapsedTimer timer;
    timer.start();
    if (!container->applyAllForClose())
        return false;
    perfLog("popPages prepareToClose():", timer);

    m_currentContainer.clear();
    const EmbeddedScreen oldScreen = m_currentScreen;
    m_currentScreen = EmbeddedScreen::None;
    Tarvel::UI::crossFadeStackedWidget(m_screenStack, [this, container] {
        m_screenStack->setCurrentIndex(0);
        m_screenStack->removeWidget(container);
    });
    container->hide();
    container->deleteLater();
    giveBackSizeAfterScreen();
    refreshCurrentInstance();

    if (oldScreen == EmbeddedScreen::Settings) {
        if (const SettingsObjectPtr settings = globalSettings())
            settings->resumeSave();
        if (auto* shell = Tarvel::shellServices())
            Q_EMIT shell->shellEvents()->globalSettingsApplied();
        m_warmTimer->start();
    }
    return true;
}

void MainWindow::showSettingsScreen(const QString& pageId)
{
    const QString page = pageId.isEmpty() ? QStringLiteral("global-settings") : pageId;
    // The screen holds every settings page, whichever it opens on.
    pushPages(globalSettingsProvider(), page, EmbeddedScreen::Settings, nullptr, tr("Settings"));
}

void MainWindow::showInstanceScreen(const BaseInstance::Ptr& instance, const QString& pageId)
{
    if (!instance)
        return;
    InstancePageProvider provider(instance);
    pushPages(&provider, pageId, EmbeddedScreen::Instance, instance, instance->name());
}

void MainWindow::warmSettingsContainer()
{
    BasePageProvider* provider = globalSettingsProvider();
    if (m_warmContainer || m_currentContainer || !provider)
        return;
    QElapsedTimer timer;
    timer.start();
    auto* container = new PageContainer(provider, QStringLiteral("global-settings"), this);
    container->hide();
    m_warmContainer = container;
    perfLog("warmSettingsContainer built in idle:", timer);
}

void MainWindow::globalSettingsClosed()
{
    if (setting(QStringLiteral("InstanceDir")).toString() != m_instanceDirAtSettingsOpen) {
        QElapsedTimer timer;
        timer.start();
        if (InstanceList* instances = instanceList())
            instances->loadList();
        perfLog("globalSettingsClosed loadList():", timer);
    }
    m_homePage->proxyModel()->invalidate();
    m_homePage->proxyModel()->sort(0, Qt::AscendingOrder);
    updateMainToolBar();
    updateLaunchButton();
    refreshCurrentInstance();
    updateThemeMenu();
    updateHero();
    storeSetting(QStringLiteral("MainWindowState"), QString::fromLatin1(saveState().toBase64()));
    update();
}

// ---------------------------------------------------------------------------------------
// Dialogs in place

void MainWindow::embedDialogEnter(QDialog* dialog)
{
    if (!dialog || !m_screenStack)
        return;
    m_embeddedDialog = dialog;
    fitScreen(dialog);
    // Noted before the stack takes the dialog: moving it there clears the focus it chose.
    const QPointer<QWidget> chosen = dialog->focusWidget();
    Tarvel::UI::crossFadeStackedWidget(m_screenStack, [this, dialog] {
        if (m_screenStack->indexOf(dialog) < 0)
            m_screenStack->addWidget(dialog);
        m_screenStack->setCurrentWidget(dialog);
        dialog->show();
    });
    keepOnScreen();
    focusScreen(dialog, chosen);
    for (QAction* action : {ui->actionEditInstance, ui->actionChangeInstGroup, ui->actionViewSelectedInstFolder, ui->actionExportInstance,
                            ui->actionDeleteInstance, ui->actionCopyInstance, ui->actionCreateInstanceShortcut})
        action->setEnabled(false);
}

void MainWindow::embedDialogLeave(QDialog* dialog)
{
    if (!dialog)
        return;
    if (dialog == m_embeddedDialog)
        m_embeddedDialog.clear();
    Tarvel::UI::crossFadeStackedWidget(m_screenStack, [this, dialog] {
        m_screenStack->setCurrentIndex(0);
        m_screenStack->removeWidget(dialog);
    });
    refreshCurrentInstance();
    if (dialog->property("tarvelReusable").toBool())
        dialog->hide();
    else {
        dialog->hide();
        dialog->deleteLater();
    }
    giveBackSizeAfterScreen();
}

void MainWindow::fitScreen(QWidget* screen)
{
    // A page that cannot load its list says so on a button; on a small screen that text alone
    // would be wider than the screen.
    ButtonText::fitToWidthBelow(screen);
    // From one screen straight to another, the size to go back to is still the home page's.
    if (!m_sizeBeforeScreen.isValid())
        m_sizeBeforeScreen = size();
}

void MainWindow::keepOnScreen()
{
    // The screen's least size takes effect now, and a window it made larger may reach past the
    // screen's edge from where it stood: it moves back inside, its frame with it. The same rule
    // moves it whenever it grows for another reason (the application's window fit).
    if (QLayout* own = layout())
        own->activate();
    if (!isVisible() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) || !screen())
        return;
    WindowCenterFilter::keepInside(this);
}

void MainWindow::giveBackSizeAfterScreen()
{
    if (m_currentContainer || m_embeddedDialog)
        return;
    const QSize before = std::exchange(m_sizeBeforeScreen, QSize());
    if (!before.isValid() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    // The least size the screen gave the window goes first: the stack's layout would drop it only
    // on its next layout request, after this resize, which it would hold at the screen's size.
    if (QLayout* stack = m_screenStack ? m_screenStack->layout() : nullptr) {
        stack->invalidate();
        stack->activate();
    }
    if (m_screenStack)
        m_screenStack->updateGeometry();
    if (QLayout* own = layout()) {
        own->invalidate();
        own->activate();
    }
    resize(before.expandedTo(minimumSize()));
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // A dialog in place sees Escape only while the focus is inside it; the focus may be elsewhere
    // in the window, or nowhere once a screen has left. Escape then does what the screen's Back
    // does, on a dialog and on pages alike.
    if (event->matches(QKeySequence::Cancel)) {
        if (m_embeddedDialog) {
            m_embeddedDialog->reject();
            return;
        }
        if (m_currentContainer) {
            popPages();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::focusScreen(QWidget* screen, const QPointer<QWidget>& chosen)
{
    // Whatever had the focus before (the home page's list, a title bar button) is out of sight or
    // outside the screen, and the stack hands it on to the screen's first button at best: what
    // is typed next belongs to the screen's field. A field that has the focus already (a screen
    // that placed it on being shown) keeps it; else the widget the screen chose before it was
    // shown, else its first field, else the first widget that takes the focus.
    const auto inScreen = [screen](const QWidget* widget) { return widget && widget != screen && screen->isAncestorOf(widget); };
    QWidget* focused = focusWidget();
    if (inScreen(focused) && focused->isVisible() && takesText(focused))
        return;
    QWidget* target = inScreen(chosen) && canTakeFocus(chosen) ? chosen.data() : nullptr;
    QWidget* firstFocusable = nullptr;
    for (QWidget* widget = screen->nextInFocusChain(); !target && widget && widget != screen; widget = widget->nextInFocusChain()) {
        if (!inScreen(widget) || !canTakeFocus(widget))
            continue;
        if (takesText(widget))
            target = widget;
        else if (!firstFocusable)
            firstFocusable = widget;
    }
    if (!target && inScreen(focused) && focused->isVisible())
        return;
    if (!target)
        target = firstFocusable ? firstFocusable : screen;
    target->setFocus(Qt::OtherFocusReason);
}

bool MainWindow::clearEmbeddedScreen()
{
    if (m_currentContainer && !popPages())
        return false;
    if (m_embeddedDialog)
        m_embeddedDialog->reject();
    return true;
}

// ---------------------------------------------------------------------------------------
// Tasks

void MainWindow::runModalTask(Task* task)
{
    if (!task)
        return;
    connect(task, &Task::failed, this, [this](const QString& reason) { showNotice(this, tr("Error"), reason, QMessageBox::Critical); });
    connect(task, &Task::succeeded, this, [this, task] {
        const QStringList warnings = task->warnings();
        if (!warnings.isEmpty())
            showNotice(this, tr("Warnings"), warnings.join(QLatin1Char('\n')), QMessageBox::Warning);
    });
    ProgressDialog progress(this);
    connect(task, &Task::aborted, this, [this, shown = QPointer<ProgressDialog>(&progress)] {
        // Cancelled to close the window: the user knows, and the window is about to go.
        if (!shown || !shown->closesItsWindow())
            showNotice(this, tr("Task aborted"), tr("The task has been aborted by the user."), QMessageBox::Information);
    });
    progress.setSkipButton(true, tr("Abort"));
    progress.execWithTask(task);
}

void MainWindow::startTask(Task* task)
{
    if (!task)
        return;
    connect(task, &Task::succeeded, this, &MainWindow::taskEnd);
    connect(task, &Task::failed, this, &MainWindow::taskEnd);
    task->start();
}

void MainWindow::taskEnd()
{
    QObject* finished = sender();
    if (!finished)
        return;
    if (finished == m_trackedTask)
        m_trackedTask.clear();
    finished->deleteLater();
}

// ---------------------------------------------------------------------------------------
// New instances

void MainWindow::on_actionAddInstance_triggered()
{
    addInstance();
}

void MainWindow::addInstance(const QString& url, const QMap<QString, QString>& extraInfo)
{
    const QString group = setting(QStringLiteral("LastUsedGroupForNewInstance")).toString();
    if (m_embeddedDialog)
        m_embeddedDialog->reject();
    if (m_currentContainer && !popPages())
        return;

    auto* dialog = new NewInstanceDialog(group, url, extraInfo, this, true);
    connect(dialog, &NewInstanceDialog::embeddedFinished, this, [this, dialog](int result) {
        if (result != QDialog::Accepted) {
            embedDialogLeave(dialog);
            return;
        }
        storeSetting(QStringLiteral("LastUsedGroupForNewInstance"), dialog->instGroup());
        InstanceTask* task = dialog->takeTask();
        if (task) {
            task->setName(InstanceName(dialog->suggestedName(), dialog->packVersion()));
            // The typed name wins; an empty box leaves the suggestion with its version.
            if (auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("instNameTextBox")))
                task->setModifiedName(nameBox->text().trimmed());
            task->setGroup(dialog->instGroup());
            task->setIcon(dialog->iconKey());
        }
        embedDialogLeave(dialog);
        InstanceList* instances = instanceList();
        if (!task || !instances)
            return;
        auto* staging = new InstanceStaging(instances, task, globalSettings());
        runModalTask(staging);
        staging->deleteLater();
    });
    embedDialogEnter(dialog);
}

// ---------------------------------------------------------------------------------------
// Dialogs on the selected instance

void MainWindow::on_actionCopyInstance_triggered()
{
    if (!m_selectedInstance || !clearEmbeddedScreen())
        return;
    const BaseInstance::Ptr instance = m_selectedInstance;
    auto* dialog = new CopyInstanceDialog(instance.get(), this, true);
    connect(dialog, &CopyInstanceDialog::embeddedFinished, this, [this, dialog, instance](int result) {
        InstanceList* instances = instanceList();
        // The selection may have moved on meanwhile: the copy is of the instance the dialog shows.
        if (result != QDialog::Accepted || !isListed(instance) || !instances) {
            embedDialogLeave(dialog);
            return;
        }
        auto* task = new InstanceCopyTask(instance, dialog->selectedOptions());
        task->setName(InstanceName(instance->name(), QString()));
        if (const QString name = dialog->instanceName(); !name.isEmpty())
            task->setModifiedName(name);
        task->setGroup(dialog->instanceGroup());
        task->setIcon(dialog->iconKey());
        embedDialogLeave(dialog);
        auto* staging = new InstanceStaging(instances, task, globalSettings());
        runModalTask(staging);
        staging->deleteLater();
    });
    embedDialogEnter(dialog);
}

void MainWindow::on_actionExportInstance_triggered()
{
    on_actionExportInstanceZip_triggered();
}

void MainWindow::on_actionExportInstanceZip_triggered()
{
    if (!m_selectedInstance || !clearEmbeddedScreen())
        return;
    auto* dialog = new ExportInstanceDialog(m_selectedInstance.get(), this, true);
    holdWhileOpen(dialog, m_selectedInstance);
    connect(dialog, &ExportInstanceDialog::embeddedFinished, this, [this, dialog] { embedDialogLeave(dialog); });
    embedDialogEnter(dialog);
}

void MainWindow::on_actionExportInstanceMrPack_triggered()
{
    exportPack(int(ModPlatform::ResourceProvider::Modrinth));
}

void MainWindow::on_actionExportInstanceFlamePack_triggered()
{
    exportPack(int(ModPlatform::ResourceProvider::Flame));
}

void MainWindow::exportPack(int provider)
{
    const BaseInstance::Ptr instance = m_selectedInstance;
    auto* game = dynamic_cast<MinecraftInstance*>(instance.get());
    if (!game)
        return;
    const auto platform = ModPlatform::ResourceProvider(provider);
    if (platform == ModPlatform::ResourceProvider::Flame) {
        const auto profile = game->packProfile();
        const auto component = profile ? profile->getComponent(QStringLiteral("net.minecraft")) : nullptr;
        const auto file = component ? component->getVersionFile() : nullptr;
        if (file && file->type == QLatin1String("snapshot")) {
            QMessageBox box(this);
            box.setText(tr("Snapshots are currently not supported by CurseForge modpacks."));
            DialogRunner::exec(&box);
            return;
        }
    }
    if (!clearEmbeddedScreen() || !isListed(instance))
        return;
    auto* dialog = new ExportPackDialog(game, this, platform, true);
    holdWhileOpen(dialog, instance);
    connect(dialog, &ExportPackDialog::embeddedFinished, this, [this, dialog] { embedDialogLeave(dialog); });
    embedDialogEnter(dialog);
}

void MainWindow::on_actionCreateInstanceShortcut_triggered()
{
    if (!m_selectedInstance || !clearEmbeddedScreen())
        return;
    auto* dialog = new CreateShortcutDialog(m_selectedInstance.get(), this, true);
    holdWhileOpen(dialog, m_selectedInstance);
    connect(dialog, &CreateShortcutDialog::embeddedFinished, this, [this, dialog](int result) {
        if (result == QDialog::Accepted)
            dialog->createShortcut();
        embedDialogLeave(dialog);
    });
    embedDialogEnter(dialog);
}

void MainWindow::saveInstanceAsTemplate()
{
    if (!m_selectedInstance)
        return;
    const BaseInstance::Ptr instance = m_selectedInstance;
    QInputDialog input(this);
    input.setWindowTitle(tr("Save as template"));
    input.setLabelText(tr("Template name:"));
    input.setTextValue(instance->name());
    if (DialogRunner::exec(&input) != QDialog::Accepted || !isListed(instance))
        return;
    const QString name = input.textValue().trimmed();
    if (name.isEmpty())
        return;
    auto* task = new InstanceToTemplateTask(instance, name);
    connect(task, &Task::succeeded, this, [this, name] { Toast::show(this, tr("Saved \"%1\" as a template.").arg(name), 2000); });
    connect(task, &Task::failed, this,
            [this](const QString& reason) { Toast::show(this, tr("Could not save template: %1").arg(reason), 2000); });
    runModalTask(task);
    task->deleteLater();
}

QMenu* MainWindow::createInstanceContextMenu(const QPoint& position)
{
    QListView* view = m_homePage->instanceView();
    auto* menu = new QMenu(this);
    const QModelIndex row = view->indexAt(position);
    if (row.isValid() && m_selectedInstance) {
        const BaseInstance::Ptr instance = m_selectedInstance;
        // The window's actions in the menu act on the selected instance when chosen: once another
        // is selected (a rescan that took this one, a switch from the hero), the menu is closed and
        // nothing in it can be chosen any more.
        const std::weak_ptr<BaseInstance> menuInstance = instance;
        const auto closeIfMovedOn = [this, menu, menuInstance] {
            if (m_selectedInstance && m_selectedInstance == menuInstance.lock())
                return;
            menu->setEnabled(false);
            menu->close();
        };
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, menu, closeIfMovedOn);
        connect(view->model(), &QAbstractItemModel::modelReset, menu, closeIfMovedOn);
        connect(view->model(), &QAbstractItemModel::rowsRemoved, menu, closeIfMovedOn);
        menu->addAction(StringUtils::plainButtonText(instance->name()))->setEnabled(false);
        menu->addSeparator();
        menu->addAction(ui->actionRenameInstance);
        menu->addAction(ui->actionChangeInstIcon);
        QList<QAction*> fileActions = ui->fileMenu->actions();
        if (fileActions.size() > 3)
            fileActions = fileActions.mid(1, fileActions.size() - 3);
        menu->addActions(fileActions);
        menu->addSeparator();
        const QString name = instance->name();
        const QString folder = QFileInfo(instance->instanceRoot()).absoluteFilePath();
        const QString id = instance->id();
        connect(menu->addAction(tr("Copy &name")), &QAction::triggered, this, [this, name] {
            QApplication::clipboard()->setText(name);
            Toast::show(this, tr("Instance name copied to clipboard."), 2000);
        });
        connect(menu->addAction(tr("Copy folder &path")), &QAction::triggered, this, [this, folder] {
            QApplication::clipboard()->setText(folder);
            Toast::show(this, tr("Instance folder path copied to clipboard."), 2000);
        });
        if (!id.isEmpty()) {
            connect(menu->addAction(tr("Copy &ID")), &QAction::triggered, this, [this, id] {
                QApplication::clipboard()->setText(id);
                Toast::show(this, tr("Instance ID copied to clipboard."), 2000);
            });
        }
        menu->addSeparator();
        const bool pinned = instance->isPinned();
        QAction* pin = menu->addAction(QIcon::fromTheme(QStringLiteral("star")), pinned ? tr("&Unpin") : tr("&Pin to top"));
        connect(pin, &QAction::triggered, this, [this, pinned, menuInstance] {
            const BaseInstance::Ptr held = menuInstance.lock();
            if (!isListed(held))
                return;
            held->setPinned(!pinned);
            Toast::show(this, pinned ? tr("Instance unpinned.") : tr("Instance pinned to top."), 2000);
        });
        menu->addSeparator();
        connect(menu->addAction(QIcon::fromTheme(QStringLiteral("copy")), tr("&Save as template…")), &QAction::triggered, this,
                [this, menuInstance] {
                    if (m_selectedInstance && m_selectedInstance == menuInstance.lock())
                        saveInstanceAsTemplate();
                });
        if (dynamic_cast<MinecraftInstance*>(instance.get())) {
            menu->addSeparator();
            QAction* updates = menu->addAction(QIcon::fromTheme(QStringLiteral("checkupdate")), tr("Check for mod &updates"));
            connect(updates, &QAction::triggered, this, [this, instance] { openModUpdateDialogFor(instance.get()); });
        }
    } else {
        menu->addAction(BuildConfig.displayName)->setEnabled(false);
        menu->addSeparator();
        QAction* create = menu->addAction(tr("&Create instance"));
        create->setToolTip(ui->actionAddInstance->toolTip());
        connect(create, &QAction::triggered, this, &MainWindow::on_actionAddInstance_triggered);
    }
    return menu;
}

void MainWindow::showInstanceContextMenu(const QPoint& position)
{
    QMenu* menu = createInstanceContextMenu(position);
    menu->exec(m_homePage->instanceView()->viewport()->mapToGlobal(position));
    menu->deleteLater();
}

// ---------------------------------------------------------------------------------------
// About, shortcuts, local games, skins

void MainWindow::on_actionAbout_triggered()
{
    if (!clearEmbeddedScreen())
        return;
    auto* dialog = new AboutDialog(this, true);
    connect(dialog, &AboutDialog::embeddedFinished, this, [this, dialog] { embedDialogLeave(dialog); });
    embedDialogEnter(dialog);
}

void MainWindow::on_actionKeyboardShortcuts_triggered()
{
    if (!clearEmbeddedScreen())
        return;
    auto* dialog = new ShortcutsDialog(ShortcutsDialog::sectionsFor(menuBar()), this, true);
    connect(dialog, &ShortcutsDialog::embeddedFinished, this, [this, dialog] { embedDialogLeave(dialog); });
    embedDialogEnter(dialog);
}

void MainWindow::on_actionLanGames_triggered()
{
    if (!clearEmbeddedScreen())
        return;
    auto* dialog = new LanGamesDialog(this, true);
    connect(dialog, &LanGamesDialog::joinRequested, this, &MainWindow::joinLanGame);
    connect(dialog, &LanGamesDialog::embeddedFinished, this, [this, dialog] { embedDialogLeave(dialog); });
    embedDialogEnter(dialog);
}

void MainWindow::joinLanGame(const QString& address, quint16 port)
{
    InstanceList* instances = instanceList();
    BaseInstance::Ptr chosen;
    for (int row = 0; instances && row < instances->count(); ++row) {
        const BaseInstance::Ptr candidate = instances->at(row);
        if (candidate && (!chosen || candidate->lastLaunch() > chosen->lastLaunch()))
            chosen = candidate;
    }
    if (!chosen) {
        showNotice(this, tr("Local Games"), tr("Create an instance before joining a local game."), QMessageBox::Information);
        return;
    }
    const bool may = !chosen->isRunning() || (setting(QStringLiteral("AllowMultiLaunch"), false).toBool() && !chosen->hasVersionBroken());
    if (!may) {
        showNotice(this, tr("Local Games"), tr("%1 is already running.").arg(chosen->name()), QMessageBox::Information);
        return;
    }
    auto target = std::make_shared<MinecraftTarget>();
    target->address = address;
    target->port = port;
    if (auto* shell = Tarvel::shellServices())
        shell->launch(chosen, LaunchMode::Normal, target, nullptr, QString());
}

void MainWindow::on_actionManageSkins_triggered()
{
    AccountList* accounts = accountList();
    const MinecraftAccountPtr account = accounts ? accounts->defaultAccount() : nullptr;
    if (!account || account->accountType() != AccountType::MSA || account->isActive())
        return;
    if (!clearEmbeddedScreen())
        return;
    if (m_cachedSkinDialog && m_cachedSkinAccountId == account->internalId()) {
        SkinManageDialog* dialog = m_cachedSkinDialog;
        if (auto* view = dialog->findChild<QListView*>()) {
            const int row = dialog->skinList()->getSelectedAccountSkin();
            view->setCurrentIndex(row >= 0 ? dialog->skinList()->index(row) : QModelIndex());
        }
        if (auto* capes = dialog->findChild<QComboBox*>()) {
            const int entry = capes->findData(account->currentCapeId());
            capes->setCurrentIndex(entry >= 0 ? entry : 0);
        }
        embedDialogEnter(dialog);
        return;
    }
    if (m_cachedSkinDialog)
        m_cachedSkinDialog->deleteLater();
    QElapsedTimer timer;
    timer.start();
    auto* dialog = new SkinManageDialog(this, account, true);
    perfLog("SkinManageDialog ctor:", timer);
    dialog->setProperty("tarvelReusable", true);
    m_cachedSkinDialog = dialog;
    m_cachedSkinAccountId = account->internalId();
    connect(dialog, &SkinManageDialog::embeddedFinished, this, [this, dialog] { embedDialogLeave(dialog); });
    embedDialogEnter(dialog);
}
