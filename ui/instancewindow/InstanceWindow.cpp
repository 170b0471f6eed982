/*
 * Hosts the pages of one instance in a window and keeps the Launch and Kill buttons in step with
 * its state. The constructor builds the page container, then the button row, restores the saved
 * layout and connects to the instance before showing the window. Running changes, profiler changes
 * and applied global settings all lead to updateButtons, which reads the instance afresh. Closing
 * passes through closeEvent, where pages can refuse unless the instance is gone. The layout is
 * stored under fixed keys shared by these windows, so the last one closed sets the layout of the
 * next one opened.
 */
#include "InstanceWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>

#include "ApplicationServices.h"
#include "LaunchTask.h"
#include "ShellServices.h"
#include "instancewindow/InstancePageProvider.h"
#include "pages/BasePage.h"
#include "pages/PageContainer.h"
#include "pages/PageModel.h"
#include "pages/instance/ManagedPackPage.h"
#include "settings/SettingsObject.h"
#include "widgets/OpeningSize.h"

InstanceWindow::InstanceWindow(std::shared_ptr<BaseInstance> instance, QWidget* parent)
    : QMainWindow(parent), m_instance(std::move(instance))
{
    // An accepted close deletes the window, so whoever keeps a pointer to it has to drop it on
    // isClosing. A refused close leaves the window alive.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* shell = Tarvel::shellServices();
    if (shell)
        setWindowIcon(shell->instanceIcon(m_instance->iconKey()));
    setWindowTitle(tr("Console window for ") + m_instance->name());

    {
        // The provider lives only inside this block, so the container has to take what it needs
        // from it during construction.
        InstancePageProvider provider(m_instance);
        m_container = new PageContainer(&provider, QStringLiteral("console"), this);
        m_container->setParentContainer(this);
        setCentralWidget(m_container);
        setContentsMargins(0, 0, 0, 0);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setContentsMargins(0, 0, 6, 6);

    auto* help = new QPushButton(tr("Help"));
    help->setObjectName(QStringLiteral("helpButton"));
    connect(help, &QPushButton::clicked, m_container, &PageContainer::help);
    buttons->addWidget(help);
    buttons->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_launchButton = new QToolButton(this);
    m_launchButton->setObjectName(QStringLiteral("launchButton"));
    m_launchButton->setText(tr("&Launch"));
    m_launchButton->setToolTip(tr("Launch the instance"));
    m_launchButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_launchButton->setMinimumWidth(80);
    buttons->addWidget(m_launchButton);
    connect(m_launchButton, &QToolButton::clicked, this, [this] {
        if (auto* services = Tarvel::shellServices())
            services->launch(m_instance, LaunchMode::Normal, nullptr, nullptr, QString());
    });

    m_killButton = new QPushButton(this);
    m_killButton->setObjectName(QStringLiteral("killButton"));
    m_killButton->setText(tr("&Kill"));
    m_killButton->setToolTip(tr("Kill the running instance"));
    m_killButton->setShortcut(QKeySequence(tr("Ctrl+K")));
    buttons->addWidget(m_killButton);
    connect(m_killButton, &QPushButton::clicked, this, [this] {
        if (auto* services = Tarvel::shellServices())
            services->kill(m_instance);
    });

    // Needs both the launch and the kill button to exist, as updateButtons uses them unchecked;
    // the close button is not involved and can follow later.
    updateButtons();

    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setText(tr("Close"));
    buttons->addWidget(m_closeButton);
    connect(m_closeButton, &QPushButton::clicked, this, &QMainWindow::close);

    m_container->addButtonRow(buttons);

    connect(m_instance.get(), &BaseInstance::profilerChanged, this, &InstanceWindow::updateButtons);
    if (shell)
        connect(shell->shellEvents(), &Tarvel::ShellEvents::globalSettingsApplied, this, &InstanceWindow::updateButtons);

    Tarvel::UI::openRoomy(this);
    // Comes after openRoomy so that a saved layout wins over the default opening size. Qt rejects
    // empty or invalid data here and leaves the window as it is.
    if (auto* services = Tarvel::services(); services && services->settings()) {
        const auto settings = services->settings();
        restoreState(QByteArray::fromBase64(settings->get(QStringLiteral("ConsoleWindowState")).toByteArray()));
        restoreGeometry(QByteArray::fromBase64(settings->get(QStringLiteral("ConsoleWindowGeometry")).toByteArray()));
    }

    // The signal connected next reports only later changes, so a task that already exists is
    // picked up here.
    m_launchTask = m_instance->launchTask();
    connect(m_instance.get(), &BaseInstance::launchTaskChanged, this, &InstanceWindow::instanceLaunchTaskChanged);
    connect(m_instance.get(), &BaseInstance::runningStatusChanged, this, &InstanceWindow::runningStateChanged);
    connect(m_instance.get(), &BaseInstance::statusChanged, this, &InstanceWindow::on_instanceStatusChanged);

    // A successful pack update closes this window, unless someone else set the page's callback.
    if (auto* managedPack = dynamic_cast<ManagedPackPage*>(m_container->getPage(QStringLiteral("managed_pack"))))
        managedPack->setInstanceWindow(this);
    show();
}

void InstanceWindow::updateButtons()
{
    m_launchButton->setEnabled(m_instance->canLaunch());
    m_killButton->setEnabled(m_instance->runningCount() > 0);
    // The menu is emptied and refilled rather than replaced, so repeated updates do not pile up
    // menus owned by the window.
    QMenu* menu = m_launchButton->menu();
    if (menu)
        menu->clear();
    else
        menu = new QMenu(this);
    m_instance->populateLaunchMenu(menu);
    m_launchButton->setMenu(menu);
}

void InstanceWindow::instanceLaunchTaskChanged(shared_qobject_ptr<LaunchTask> proc)
{
    m_launchTask = proc;
}

void InstanceWindow::runningStateChanged(bool running)
{
    updateButtons();
    // Refreshed before the selection below, so that the console page is looked up in an up-to-date
    // container. When the instance stops, the user's current page is left selected.
    m_container->refreshContainer();
    if (running)
        selectPage(QStringLiteral("console"));
}

void InstanceWindow::on_instanceStatusChanged(BaseInstance::Status, BaseInstance::Status newStatus)
{
    if (newStatus == BaseInstance::Status::Gone) {
        // Must be set before close(), which runs closeEvent at once and reads the flag there.
        m_doNotSave = true;
        close();
    }
}

void InstanceWindow::closeEvent(QCloseEvent* event)
{
    // With the flag set, the pages are not even asked. After a refusal nothing is stored and
    // isClosing is not sent.
    if (!m_doNotSave && !m_container->applyAllForClose()) {
        event->ignore();
        return;
    }
    if (auto* services = Tarvel::services(); services && services->settings()) {
        const auto settings = services->settings();
        // The state is binary, so it is kept as base64 text, three bytes becoming four characters;
        // the constructor decodes it again.
        settings->set(QStringLiteral("ConsoleWindowState"), QString::fromLatin1(saveState().toBase64()));
        settings->set(QStringLiteral("ConsoleWindowGeometry"), QString::fromLatin1(saveGeometry().toBase64()));
    }
    Q_EMIT isClosing();
    event->accept();
}

bool InstanceWindow::applyAllPages()
{
    // Pages applied before a refusal stay applied. If the second of three pages refuses, the first
    // has kept its edits and the third is never asked.
    for (BasePage* page : m_container->pageModel()->pages())
        if (!page->apply())
            return false;
    return true;
}

bool InstanceWindow::selectPage(const QString& pageId)
{
    return m_container->selectPage(pageId);
}

BasePage* InstanceWindow::selectedPage() const
{
    return m_container->selectedPage();
}

void InstanceWindow::refreshContainer()
{
    m_container->refreshContainer();
}

bool InstanceWindow::requestClose()
{
    // Asking the pages first lets a refusal reach the caller without a close event being sent.
    if (!m_container->applyAllForClose())
        return false;
    close();
    return true;
}
