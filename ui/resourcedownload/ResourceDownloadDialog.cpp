/*
 * Lets the user search platforms for resources, pick versions and review them, then runs the
 * chosen downloads. A concrete constructor sets the title, builds the page container, connects the
 * buttons and restores the geometry; the container has to exist before the buttons are connected.
 * The dialog keeps no list of choices itself: adding, removing and collecting go through the
 * ResourcePage children of the container. Confirming may add dependencies, shows a review and
 * drops unchecked entries before accepting. runDownloadDialog reads the remaining tasks once the
 * dialog has returned.
 */
#include "ResourceDownloadDialog.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

#include "ApplicationServices.h"
#include "BaseInstance.h"
#include "ConcurrentTask.h"
#include "PlatformPages.h"
#include "ResourcePage.h"
#include "content/DataPackFolderModel.h"
#include "content/ModFolderModel.h"
#include "content/ResourcePackFolderModel.h"
#include "content/ShaderPackFolderModel.h"
#include "content/TexturePackFolderModel.h"
#include "content/modplatform/PackwizMod.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/ProgressDialog.h"
#include "dialogs/ReviewMessageBox.h"
#include "modplatform/GameInstanceInfo.h"
#include "pages/PageContainer.h"
#include "pages/PageView.h"
#include "settings/SettingsObject.h"
#include "widgets/OpeningSize.h"

namespace ResourceDownload {

namespace {

std::shared_ptr<SettingsObject> globalSettings()
{
    auto* services = Tarvel::services();
    return services ? services->settings() : nullptr;
}

bool flameAvailable()
{
    auto* services = Tarvel::services();
    return services && (services->capabilities() & Tarvel::ApplicationServices::SupportsFlame);
}

QString providerName(ModPlatform::ResourceProvider provider)
{
    switch (provider) {
        case ModPlatform::ResourceProvider::Modrinth:
            return QStringLiteral("modrinth");
        case ModPlatform::ResourceProvider::Flame:
            return QStringLiteral("curseforge");
    }
    return {};
}

}  // namespace

// The title, container and geometry are left to the concrete constructors: a virtual call made
// here would not reach their overrides of getPages, resourcesString or geometrySaveKey.
ResourceDownloadDialog::ResourceDownloadDialog(QWidget* parent, ResourceFolderModel* baseModel, bool suppressInitialSearch)
    : QDialog(parent),
      m_base_model(baseModel),
      m_buttons(QDialogButtonBox::Help | QDialogButtonBox::Ok | QDialogButtonBox::Cancel),
      m_vertical_layout(this),
      m_suppress_initial_search(suppressInitialSearch)
{
    setObjectName(QStringLiteral("ResourceDownloadDialog"));
    Tarvel::UI::openRoomy(this);
    setWindowIcon(QIcon::fromTheme(QStringLiteral("new")));
    m_buttons.setContentsMargins(0, 0, 6, 6);
    QPushButton* ok = m_buttons.button(QDialogButtonBox::Ok);
    ok->setEnabled(false);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    ok->setText(tr("Review and confirm"));
    ok->setShortcut(QKeySequence(tr("Ctrl+Return")));
    // Push buttons in a dialog are auto-default unless told otherwise, so a focused Cancel or Help
    // would take the Enter key from the review button.
    for (auto which : {QDialogButtonBox::Cancel, QDialogButtonBox::Help}) {
        m_buttons.button(which)->setDefault(false);
        m_buttons.button(which)->setAutoDefault(false);
    }
    setWindowModality(Qt::WindowModal);
}

ResourceDownloadDialog::~ResourceDownloadDialog()
{
    // The button box is a member: take it out of the container before the container goes.
    m_buttons.setParent(nullptr);
    // Deleted here because the QWidget destructor, which would otherwise remove it, runs after
    // this class's members are gone.
    delete m_container;
}

// Must run from a concrete constructor's body, where getPages resolves to the override and
// m_instance is set, and before connectButtons, which needs m_container.
void ResourceDownloadDialog::initializeContainer()
{
    m_vertical_layout.setContentsMargins(0, 0, 0, 0);
    m_container = new PageContainer(this, QString(), this);
    m_container->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_container->layout()->setContentsMargins(0, 0, 0, 0);
    m_vertical_layout.addWidget(m_container);
    m_container->addButtonRow(&m_buttons);
    connect(m_container, &PageContainer::selectedPageChanged, this, &ResourceDownloadDialog::selectedPageChanged);
}

void ResourceDownloadDialog::connectButtons()
{
    QPushButton* ok = m_buttons.button(QDialogButtonBox::Ok);
    ok->setToolTip(
        tr("Opens a new popup to review your selected %1 and confirm your selection. Shortcut: Ctrl+Return").arg(resourcesString()));
    // Uses the button's clicked signal and not the box's accepted, so OK leads to the review
    // rather than straight to accept.
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(m_buttons.button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, [this] { reject(); });
    connect(m_buttons.button(QDialogButtonBox::Help), &QPushButton::clicked, m_container, &PageContainer::help);
}

// The page must already have its model. ResourceModel emits the first two signals after a
// loadEntry reply has been stored in its row. The page is the context object, so the connections
// end with it.
BasePage* ResourceDownloadDialog::adopt(ResourcePage* page)
{
    ResourceModel* model = page->model();
    connect(model, &ResourceModel::versionListUpdated, page, [page](const QModelIndex& index) { page->versionListUpdated(index); });
    connect(model, &ResourceModel::projectInfoUpdated, page, [page](const QModelIndex& index) { page->updateUi(index); });
    connect(model, &ResourceModel::modelReset, page, [page] { page->modelReset(); });
    page->setSuppressInitialSearch(m_suppress_initial_search);
    return page;
}

// Empty until the container exists, so getTasks and setButtonStatus then simply find nothing.
QList<ResourcePage*> ResourceDownloadDialog::resourcePages() const
{
    QList<ResourcePage*> pages;
    if (!m_container)
        return pages;
    for (auto* page : m_container->findChildren<ResourcePage*>(Qt::FindDirectChildrenOnly))
        pages.append(page);
    // Child order is not the list's order, since raising a widget moves it among its siblings;
    // listPosition restores the order of the list.
    std::sort(pages.begin(), pages.end(), [](ResourcePage* a, ResourcePage* b) { return a->listPosition < b->listPosition; });
    return pages;
}

ResourcePage* ResourceDownloadDialog::selectedPage() const
{
    return m_container ? dynamic_cast<ResourcePage*>(m_container->selectedPage()) : nullptr;
}

bool ResourceDownloadDialog::selectPage(const QString& pageId)
{
    return m_container && m_container->selectPage(pageId);
}

// Packs are matched by name, not by platform id: a second version of a project, or a project of
// the same name on another platform, replaces the first. The new one goes to the page now open
// whatever its provider, which is where the dependencies from confirm land too.
void ResourceDownloadDialog::addResource(ModPlatform::IndexedPack::Ptr pack, ModPlatform::IndexedVersion& version, const QString& reason)
{
    // Removal comes first; done after the add, it would take out the new choice as well.
    for (ResourcePage* page : resourcePages())
        page->removeResourceFromPage(pack->name);
    setButtonStatus();
    if (ResourcePage* page = selectedPage())
        page->addResourceToPage(pack, version, m_base_model, reason);
    setButtonStatus();
}

void ResourceDownloadDialog::removeResource(const QString& packName)
{
    for (ResourcePage* page : resourcePages())
        page->removeResourceFromPage(packName);
    setButtonStatus();
}

// Gathered anew on each call, page by page in list order. confirm sorts its own copy for the
// review, so the order shown there is not the one a caller gets.
QList<DownloadTaskPtr> ResourceDownloadDialog::getTasks() const
{
    QList<DownloadTaskPtr> tasks;
    for (ResourcePage* page : resourcePages())
        tasks.append(page->selectedPacks());
    return tasks;
}

void ResourceDownloadDialog::setButtonStatus()
{
    const auto pages = resourcePages();
    // any_of over an empty list is false, so without pages the button is off, as it is once the
    // last pack is removed.
    const bool any = std::any_of(pages.cbegin(), pages.cend(), [](ResourcePage* page) { return page->hasSelectedPacks(); });
    m_buttons.button(QDialogButtonBox::Ok)->setEnabled(any);
}

// Carries the search text along when the user switches platform. The first selection has no
// previous page and so nothing to carry; a new page of another type is left as it is.
void ResourceDownloadDialog::selectedPageChanged(BasePage* previous, BasePage* selected)
{
    if (!previous)
        return;
    auto* before = dynamic_cast<ResourcePage*>(previous);
    if (!before) {
        qCritical() << "Page '" + previous->displayName() + "' in ResourceDownloadDialog is not a ResourcePage!";
        return;
    }
    if (auto* after = dynamic_cast<ResourcePage*>(selected))
        after->searchEdit()->setText(before->searchEdit()->text());
}

// There are three ways out: a dependency check that does not succeed asks the dialog to close, an
// accepted review closes it, and a refused review takes the added dependencies out again and
// leaves it open.
void ResourceDownloadDialog::confirm()
{
    auto* review = new ReviewMessageBox(this, QString(), QString());
    review->setResourcesText(resourcesString());

    QStringList dependencyNames;
    QHash<QString, GetModDependenciesTask::PackDependencyExtraInfo> extraInfo;
    if (GetModDependenciesTask::Ptr task = getModDependenciesTask()) {
        connect(task.get(), &Task::failed, this, [this](const QString& reason) {
            QMessageBox* box = CustomMessageBox::selectable(this, tr("Error"), reason, QMessageBox::Critical);
            DialogRunner::exec(box);
            box->deleteLater();
        });
        // A weak pointer, because a Ptr captured in a handler of the task's own signal would make
        // the task keep itself alive.
        QPointer<GetModDependenciesTask> weak(task.get());
        connect(task.get(), &Task::succeeded, this, [this, weak] {
            if (!weak || weak->warnings().isEmpty())
                return;
            QMessageBox* box =
                CustomMessageBox::selectable(this, tr("Warnings"), weak->warnings().join(QLatin1Char('\n')), QMessageBox::Warning);
            DialogRunner::exec(box);
            box->deleteLater();
        });
        ProgressDialog progress(this);
        progress.setSkipButton(true, tr("Abort"));
        progress.setWindowTitle(tr("Checking for dependencies..."));
        progress.execWithTask(task.get());
        if (!task->wasSuccessful()) {
            // Queued, so this function returns before the dialog closes. The override asks first
            // when packs are selected, so answering No there keeps the dialog open.
            QMetaObject::invokeMethod(this, &ResourceDownloadDialog::reject, Qt::QueuedConnection);
            review->deleteLater();
            return;
        }
        for (const auto& dependency : task->getDependencies()) {
            addResource(dependency->pack, dependency->version, QStringLiteral("dependency"));
            dependencyNames.append(dependency->pack->name);
        }
        extraInfo = task->getExtraInfo();
    }

    QList<DownloadTaskPtr> tasks = getTasks();
    // Ignoring case puts "apple" before "Banana"; a plain comparison would put the capital first.
    std::sort(tasks.begin(), tasks.end(), [](const DownloadTaskPtr& a, const DownloadTaskPtr& b) {
        return a->getName().compare(b->getName(), Qt::CaseInsensitive) < 0;
    });
    for (const auto& task : tasks) {
        const auto& pack = task->getPack();
        // Looked up by the id's text; a pack without an entry, as when no check ran, gets a
        // default-constructed info.
        const auto info = extraInfo.value(pack->addonId.toString());
        ReviewMessageBox::ResourceEntry entry;
        entry.name = pack->name;
        entry.fileName = task->getFilename();
        entry.provider = providerName(pack->provider);
        entry.requiredBy = info.requiredBy;
        entry.versionType = task->getVersion().releaseType.toString();
        // A pack marked as possibly installed starts out disabled in the review.
        entry.enabled = !info.maybeInstalled;
        review->appendResource(std::move(entry));
    }

    if (DialogRunner::exec(review) == QDialog::Accepted) {
        // Must happen before accept: runDownloadDialog reads getTasks afterwards and would
        // download these packs otherwise.
        for (const QString& name : review->uncheckedResources())
            for (ResourcePage* page : resourcePages())
                page->removeResourceFromPage(name);
        accept();
        return;
    }
    // The next confirm looks the dependencies up afresh, so those of this round must not stay
    // behind as if the user had picked them.
    for (const QString& name : dependencyNames) {
        for (ResourcePage* page : resourcePages())
            page->removeResourceFromPage(name);
        setButtonStatus();
    }
}

// An empty key means the geometry is not remembered. Base64 turns the binary state into text that
// a setting can hold.
void ResourceDownloadDialog::saveGeometryToSettings()
{
    const QString key = geometrySaveKey();
    if (key.isEmpty())
        return;
    if (auto settings = globalSettings())
        settings->set(key, QString::fromLatin1(saveGeometry().toBase64()));
}

// Runs last in the concrete constructors. With no key, no settings or nothing stored, what the
// base constructor set up stays.
void ResourceDownloadDialog::restoreGeometryFromSettings()
{
    const QString key = geometrySaveKey();
    auto settings = globalSettings();
    if (key.isEmpty() || !settings)
        return;
    const QByteArray stored = QByteArray::fromBase64(settings->get(key).toString().toUtf8());
    if (!stored.isEmpty())
        restoreGeometry(stored);
}

void ResourceDownloadDialog::accept()
{
    saveGeometryToSettings();
    QDialog::accept();
}

// Escape and the window's close button arrive here too through QDialog, so chosen packs are not
// dropped without a question. With none chosen it closes at once; with three it asks, and stays
// open unless the answer is Yes.
void ResourceDownloadDialog::reject()
{
    const auto n = getTasks().size();
    if (n > 0) {
        QMessageBox* box = CustomMessageBox::selectable(
            this, tr("Confirmation Needed"), tr("You have %1 selected resources.\nAre you sure you want to close this dialog?").arg(n),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        const int answer = DialogRunner::exec(box);
        box->deleteLater();
        if (answer != QMessageBox::Yes)
            return;
    }
    saveGeometryToSettings();
    QDialog::reject();
}

// Turns the dialog into one for changing the version of a single known project: it opens the page
// of the metadata's platform and hides the parts for switching pages and confirming. Null metadata
// changes nothing.
void ResourceDownloadDialog::setResourceMetadata(const std::shared_ptr<Packwiz::V1::Mod>& metadata)
{
    if (!metadata || !m_container)
        return;
    const QString pageId =
        metadata->provider == ModPlatform::ResourceProvider::Flame ? QStringLiteral("curseforge") : QStringLiteral("modrinth");
    // The open page is compared as well. With Flame metadata while Flame is unavailable, pageId is
    // "curseforge", getPages made no such page, and found is false.
    const bool found = selectPage(pageId) && selectedPage() && selectedPage()->id() == pageId;
    setWindowTitle(tr("Change %1 version").arg(metadata->name));
    if (QLabel* caption = m_container->captionLabel())
        caption->hide();
    if (QWidget* list = m_container->pageList())
        list->hide();
    m_buttons.hide();
    if (!found) {
        // Without a page for the resource's platform there is nothing to offer: say so and close.
        // The box belongs to the caller, so it stays when this dialog closes and goes.
        QMessageBox* box = CustomMessageBox::selectable(parentWidget(), tr("Error"),
                                                        tr("%1 cannot be changed here: its platform is not available.").arg(metadata->name),
                                                        QMessageBox::Critical);
        box->setAttribute(Qt::WA_DeleteOnClose);
        DialogRunner::open(box);
        // Calls the base reject directly, so no question is asked and the geometry is not saved.
        // Queued, so it runs once control is back in an event loop.
        QMetaObject::invokeMethod(
            this, [this] { QDialog::reject(); }, Qt::QueuedConnection);
        return;
    }
    selectedPage()->openProject(metadata->projectId);
}

ModDownloadDialog::ModDownloadDialog(QWidget* parent, ModFolderModel* mods, BaseInstance* instance, bool suppressInitialSearch)
    : ResourceDownloadDialog(parent, mods, suppressInitialSearch), m_instance(instance)
{
    setWindowTitle(dialogTitle());
    initializeContainer();
    connectButtons();
    restoreGeometryFromSettings();
}

QList<BasePage*> ModDownloadDialog::getPages()
{
    QList<BasePage*> pages;
    if (!m_instance)
        return pages;
    const auto profile = GameInstanceInfo::profileOf(m_instance);
    if (!profile || !profile->supportedLoaders)
        return pages;
    using ModPlatform::ModLoaderType;
    const ModPlatform::ModLoaderTypes loaders = *profile->supportedLoaders;
    // Clears the Cauldron bit and stops when nothing is left: Cauldron alone or an empty set
    // yields no pages, while Forge with Cauldron still leaves Forge and goes on.
    if (!(loaders & ~ModPlatform::ModLoaderTypes(ModLoaderType::Cauldron)))
        return pages;
    pages.append(adopt(new ModrinthModPage(this, *m_instance)));
    // Flame needs its capability and at least one of these four loaders; otherwise the Modrinth
    // page stands alone.
    if (flameAvailable() && (loaders & (ModLoaderType::NeoForge | ModLoaderType::Forge | ModLoaderType::Fabric | ModLoaderType::Quilt)))
        pages.append(adopt(new FlameModPage(this, *m_instance)));
    return pages;
}

// Returns a task not yet started, which confirm runs, or null to skip the check. Missing settings
// do not switch the check off; a true ModDependenciesDisabled does.
GetModDependenciesTask::Ptr ModDownloadDialog::getModDependenciesTask()
{
    if (auto settings = globalSettings(); settings && settings->get(QStringLiteral("ModDependenciesDisabled")).toBool())
        return nullptr;
    auto* mods = dynamic_cast<ModFolderModel*>(m_base_model);
    if (!mods)
        return nullptr;
    QList<std::shared_ptr<GetModDependenciesTask::PackDependency>> selected;
    for (const auto& task : getTasks())
        selected.append(std::make_shared<GetModDependenciesTask::PackDependency>(task->getPack(), task->getVersion()));
    return GetModDependenciesTask::Ptr(new GetModDependenciesTask(m_instance, mods, selected));
}

void runDownloadDialog(QWidget* parent, ResourceDownloadDialog& dialog, ResourceFolderModel* folder)
{
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return;
    const QList<DownloadTaskPtr> downloads = dialog.getTasks();
    if (downloads.isEmpty())
        return;
    auto settings = globalSettings();
    // Six without settings. A stored 0, or text that is not a number, converts to 0 and is raised
    // to 1 by qMax, so at least one download can run.
    const int limit = settings ? settings->get(QStringLiteral("NumberOfConcurrentDownloads")).toInt() : 6;
    auto* tasks = new ConcurrentTask(QStringLiteral("Download Resources"), qMax(1, limit));
    QObject::connect(tasks, &Task::failed, parent, [parent](const QString& reason) {
        CustomMessageBox::selectable(parent, ResourceDownloadDialog::tr("Error"), reason, QMessageBox::Critical)->show();
    });
    QObject::connect(tasks, &Task::aborted, parent, [parent] {
        CustomMessageBox::selectable(parent, ResourceDownloadDialog::tr("Aborted"), ResourceDownloadDialog::tr("Download stopped by user."),
                                     QMessageBox::Information)
            ->show();
    });
    QObject::connect(tasks, &Task::succeeded, parent, [parent, tasks] {
        const QStringList warnings = tasks->warnings();
        if (!warnings.isEmpty())
            CustomMessageBox::selectable(parent, ResourceDownloadDialog::tr("Warnings"), warnings.join(QLatin1Char('\n')),
                                         QMessageBox::Warning)
                ->show();
    });
    // The task may be gone once execWithTask returns, so it must not be used after that. Deletion
    // waits for the event loop, which lets the succeeded handler still read the warnings.
    QObject::connect(tasks, &Task::finished, tasks, &QObject::deleteLater);
    for (const auto& task : downloads)
        tasks->addTask(task);
    ProgressDialog progress(parent);
    progress.setSkipButton(true, ResourceDownloadDialog::tr("Abort"));
    progress.execWithTask(tasks);
    // Done whatever the outcome, since some files may have arrived before a failure or an abort.
    if (folder)
        folder->update();
}

// Defines the constructor and getPages of a pack dialog; the uses differ in their class, folder
// and page types. Unlike for mods, the instance's loaders are not looked at. A // comment inside
// would swallow the lines joined by the backslashes.
#define TARVEL_PACK_DIALOG(Dialog, Folder, ModrinthPage, FlamePage)                                    \
    Dialog::Dialog(QWidget* parent, Folder* packs, BaseInstance* instance, bool suppressInitialSearch) \
        : ResourceDownloadDialog(parent, packs, suppressInitialSearch), m_instance(instance)           \
    {                                                                                                  \
        setWindowTitle(dialogTitle());                                                                 \
        initializeContainer();                                                                         \
        connectButtons();                                                                              \
        restoreGeometryFromSettings();                                                                 \
    }                                                                                                  \
    QList<BasePage*> Dialog::getPages()                                                                \
    {                                                                                                  \
        QList<BasePage*> pages;                                                                        \
        if (!m_instance)                                                                               \
            return pages;                                                                              \
        pages.append(adopt(new ModrinthPage(this, *m_instance)));                                      \
        if (flameAvailable())                                                                          \
            pages.append(adopt(new FlamePage(this, *m_instance)));                                     \
        return pages;                                                                                  \
    }

// These dialogs keep the base getModDependenciesTask, which returns null, so their review opens
// without a dependency check.
TARVEL_PACK_DIALOG(ResourcePackDownloadDialog, ResourcePackFolderModel, ModrinthResourcePackPage, FlameResourcePackPage)
TARVEL_PACK_DIALOG(TexturePackDownloadDialog, TexturePackFolderModel, ModrinthTexturePackPage, FlameTexturePackPage)
TARVEL_PACK_DIALOG(ShaderPackDownloadDialog, ShaderPackFolderModel, ModrinthShaderPackPage, FlameShaderPackPage)
TARVEL_PACK_DIALOG(DataPackDownloadDialog, DataPackFolderModel, ModrinthDataPackPage, FlameDataPackPage)

}  // namespace ResourceDownload
