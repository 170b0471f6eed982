/*
 * Lets the user choose a Java runtime from several metadata sources and installs it into the
 * launcher's Java folder. Each source is a page with two lists: a major version fills the runtime
 * list, and a selected runtime enables the Download button. The dialog provides its own pages, so
 * m_pages is filled while the container is being built, and the rest of the constructor depends on
 * that. Accepting leads to done, which checks the runtime's name, downloads into a staging folder
 * and lets swapIn move the result into place.
 */
#include "InstallDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>
#include <optional>

#include "ApplicationServices.h"
#include "ArchiveDownloadTask.h"
#include "FileSystem.h"
#include "Filters.h"
#include "Index.h"
#include "JavaUtils.h"
#include "JavaVersionList.h"
#include "ManifestDownloadTask.h"
#include "MetaVersion.h"
#include "MetaVersionList.h"
#include "MinecraftInstance.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/ProgressDialog.h"
#include "java/JavaMetadata.h"
#include "pages/PageContainer.h"
#include "profile/Component.h"
#include "profile/PackProfile.h"
#include "versionselect/VersionListView.h"
#include "versionselect/VersionSelectWidget.h"

namespace {

// Null when the launcher services are not set up, so callers check before using it.
Meta::Index* metadataIndex()
{
    auto* services = Tarvel::services();
    return services ? services->metadataIndex() : nullptr;
}

// Returns at once and lets the box delete itself, which suits the cases where the dialog stays
// open behind it.
void showError(QWidget* parent, const QString& text)
{
    QMessageBox* box = CustomMessageBox::selectable(parent, Java::InstallDialog::tr("Error"), text, QMessageBox::Warning);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

// The dialog closes after a failed download and its callers delete it at once: the reason is
// read before that, in a box that waits for the user.
void showFailure(QWidget* parent, const QString& reason)
{
    QMessageBox* box = CustomMessageBox::selectable(parent, Java::InstallDialog::tr("Error"),
                                                    QStringLiteral("Java download failed: %1").arg(reason), QMessageBox::Warning);
    DialogRunner::exec(box);
    delete box;
}

// Puts the freshly downloaded runtime where the named one goes; an older folder of that name is
// replaced only once the new one is complete.
bool swapIn(const QString& staging, const QString& target)
{
    // The random suffix keeps the set-aside folder from colliding with an earlier one: "jdk-21"
    // becomes "jdk-21.old-" plus 32 hex digits.
    const QString previous = target + QStringLiteral(".old-") + QUuid::createUuid().toString(QUuid::Id128);
    // exists() follows links and is false for a link whose target is gone. The second test catches
    // such a link, which would otherwise still occupy the name.
    const bool hadPrevious = QFileInfo::exists(target) || QFileInfo(target).isSymLink();
    if (hadPrevious && !QDir().rename(target, previous))
        return false;
    // Both folders share a parent, so this is a rename and not a copy. If it fails, the earlier
    // folder gets its name back and the caller still has the staging folder to remove.
    if (!QDir().rename(staging, target)) {
        if (hadPrevious)
            QDir().rename(previous, target);
        return false;
    }
    // The new runtime is already in place, so the outcome of this cleanup does not change the
    // result.
    if (hadPrevious)
        FS::deletePath(previous);
    return true;
}

}  // namespace

namespace Java {

InstallJavaPage::InstallJavaPage(const QString& id, const QString& iconName, const QString& name, QWidget* parent)
    : QWidget(parent), m_id(id), m_iconName(iconName), m_name(name)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_majorList = new VersionSelectWidget(this);
    m_majorList->setObjectName(QStringLiteral("majorVersionSelect"));
    m_runtimeList = new VersionSelectWidget(this);
    m_runtimeList->setObjectName(QStringLiteral("javaVersionSelect"));
    layout->addWidget(m_majorList, 1);
    layout->addWidget(m_runtimeList, 4);
    m_majorList->setEmptyString(tr("No Java versions are currently available in the meta."));
    m_runtimeList->setEmptyString(tr("No Java versions are currently available for your OS."));
    m_majorList->setEmptyErrorString(tr("Couldn't load or download the Java version lists!"));
    m_runtimeList->setEmptyErrorString(tr("Couldn't load or download the Java version lists!"));

    // Qt calls slots in the order they were connected: the runtime list is refilled first, and
    // only then does selectionChanged make the dialog check the selected runtime.
    connect(m_majorList, &VersionSelectWidget::selectedVersionChanged, this, &InstallJavaPage::setSelectedVersion);
    connect(m_majorList, &VersionSelectWidget::selectedVersionChanged, this, &InstallJavaPage::selectionChanged);
    connect(m_runtimeList, &VersionSelectWidget::selectedVersionChanged, this, &InstallJavaPage::selectionChanged);
}

InstallJavaPage::~InstallJavaPage() = default;

void InstallJavaPage::openedImpl()
{
    // The flag is set only after the list has been bound, so a page opened while the index or its
    // list is unavailable tries again the next time it is opened.
    if (m_bound)
        return;
    Meta::Index* index = metadataIndex();
    const Meta::VersionList::Ptr list = index ? index->get(m_id) : nullptr;
    if (!list)
        return;
    list->setProvidedRoles({BaseVersionList::JavaMajorRole, BaseVersionList::RecommendedRole, BaseVersionList::VersionItemRole});
    m_majorList->initialize(list.get());
    m_bound = true;
}

void InstallJavaPage::setParentContainer(BasePageContainer* container)
{
    BasePage::setParentContainer(container);
    // A double click on a runtime acts like Download, going through accept to done. It is wired
    // only when the container widget sits directly inside a dialog.
    auto* widget = dynamic_cast<QWidget*>(container);
    auto* dialog = widget ? qobject_cast<QDialog*>(widget->parentWidget()) : nullptr;
    if (dialog)
        connect(m_runtimeList->view(), &QAbstractItemView::doubleClicked, dialog, &QDialog::accept);
}

BaseVersion::Ptr InstallJavaPage::selectedRuntime() const
{
    return m_runtimeList->selectedVersion();
}

void InstallJavaPage::reload()
{
    m_majorList->loadList(true);
    m_runtimeList->loadList(true);
}

void InstallJavaPage::setRecommendedMajors(const QStringList& majors)
{
    m_recommendedMajors = majors;
    recommendedFilterChanged();
}

void InstallJavaPage::setRecommend(bool recommend)
{
    m_recommend = recommend;
    recommendedFilterChanged();
}

void InstallJavaPage::recommendedFilterChanged()
{
    // Both setters store their value and come here, so they can be called in either order. With
    // recommendation off the filter gets an empty list, the same as when no majors are known.
    m_majorList->setFilter(BaseVersionList::JavaMajorRole, Filters::equalsAny(m_recommend ? m_recommendedMajors : QStringList()));
}

void InstallJavaPage::setSelectedVersion(BaseVersion::Ptr version)
{
    const auto meta = std::dynamic_pointer_cast<Meta::Version>(version);
    // A null version, or one of another type, leaves the runtime list as it was.
    if (!meta)
        return;
    // The old model goes only after the view has the new one.
    auto runtimes = std::make_unique<Java::VersionList>(meta);
    m_runtimeList->initialize(runtimes.get());
    m_runtimes = std::move(runtimes);
    m_runtimeList->selectCurrent();
}

InstallDialog::InstallDialog(const QString& uid, BaseInstance* instance, QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Building the container calls back into getPages, so the loops over m_pages have to come
    // after this line.
    m_container = new PageContainer(this, QString(), this);
    layout->addWidget(m_container);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 6, 6);
    auto* leftRow = new QHBoxLayout;
    m_refresh = new QPushButton(tr("&Refresh"), this);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_recommended = new QCheckBox(QStringLiteral("Recommended"), this);
    m_recommended->setObjectName(QStringLiteral("recommendedCheckBox"));
    m_recommended->setChecked(true);
    leftRow->addWidget(m_refresh);
    leftRow->addWidget(m_recommended);
    row->addLayout(leftRow);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(tr("Download"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    row->addWidget(m_buttons);
    m_container->addButtonRow(row);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(m_refresh, &QPushButton::clicked, this, [this] {
        if (auto* page = dynamic_cast<InstallJavaPage*>(m_container->selectedPage()))
            page->reload();
    });
    connect(m_recommended, &QCheckBox::stateChanged, this, [this](int state) {
        // Goes to all the pages, not just the visible one, so the choice holds when the user
        // switches source.
        for (InstallJavaPage* page : std::as_const(m_pages))
            page->setRecommend(state == Qt::Checked);
    });

    setWindowTitle(dialogTitle());
    setWindowModality(Qt::WindowModal);
    resize(840, 480);

    QStringList recommended;
    if (auto* game = dynamic_cast<MinecraftInstance*>(instance)) {
        // For an instance the majors come from its own Minecraft component: 17 and 21 become "Java
        // 17" and "Java 21", the form compared with the major role. Without a component or version
        // file the list stays empty.
        const ComponentPtr component = game->packProfile() ? game->packProfile()->getComponent(QStringLiteral("net.minecraft")) : nullptr;
        if (component) {
            if (const VersionFile::Ptr file = component->getVersionFile())
                for (int major : file->compatibleJavaMajors)
                    recommended.append(QStringLiteral("Java %1").arg(major));
        }
    } else if (!instance) {
        // With no instance to ask, the majors are derived from the general list, at once if it is
        // loaded and otherwise when its load task succeeds.
        Meta::Index* index = metadataIndex();
        const Meta::VersionList::Ptr gameJavas = index ? index->get(QStringLiteral("net.minecraft.java")) : nullptr;
        if (gameJavas && gameJavas->isLoaded()) {
            recommended = Java::getRecommendedJavaVersionsFromVersionList(gameJavas);
        } else if (gameJavas) {
            if (Task::Ptr task = gameJavas->getLoadTask()) {
                // Connected before the start so that a quick finish is not missed. The lambda
                // keeps the list alive, and the connection ends with the dialog if that closes
                // first.
                connect(task.get(), &Task::succeeded, this,
                        [this, gameJavas] { setRecommendedForAll(Java::getRecommendedJavaVersionsFromVersionList(gameJavas)); });
                // The load may already be under way for another user of the list; then it is only
                // waited for.
                if (!task->isRunning())
                    task->start();
            } else {
                recommended = Java::getRecommendedJavaVersionsFromVersionList(gameJavas);
            }
        }
    }

    for (InstallJavaPage* page : std::as_const(m_pages)) {
        if (page->id() == uid)
            m_container->selectPage(uid);
        // The checkbox was ticked before its signal was connected, so the pages have not heard of
        // that state yet.
        page->setRecommend(true);
        connect(page, &InstallJavaPage::selectionChanged, this, [this, page] { validate(page); });
        // An empty list may just mean that loading is still running; setRecommendedForAll then
        // delivers the majors later.
        if (!recommended.isEmpty())
            page->setRecommendedMajors(recommended);
    }
    // Connected only now because validate needs the button box, which did not exist while the
    // container was built. The first check is therefore made by hand below.
    connect(m_container, &PageContainer::selectedPageChanged, this, [this](BasePage*, BasePage* selected) { validate(selected); });

    if (auto* page = dynamic_cast<InstallJavaPage*>(m_container->selectedPage())) {
        page->runtimeList()->searchField()->setFocus();
        validate(page);
    } else {
        validate(nullptr);
    }
}

InstallDialog::~InstallDialog() = default;

QList<BasePage*> InstallDialog::getPages()
{
    // The first argument serves twice: as the page id compared with the requested uid, and as the
    // key under which openedImpl looks up the version list. Keep the two uses in step when adding
    // a source.
    m_pages = {
        new InstallJavaPage(QStringLiteral("net.minecraft.java"), QStringLiteral("mojang"), tr("Mojang")),
        new InstallJavaPage(QStringLiteral("net.adoptium.java"), QStringLiteral("adoptium"), tr("Adoptium")),
        new InstallJavaPage(QStringLiteral("com.azul.java"), QStringLiteral("azul"), tr("Azul Zulu")),
        new InstallJavaPage(QStringLiteral("com.ibm.java"), QStringLiteral("openj9_hex_custom"), tr("IBM Semeru Open")),
    };
    return {m_pages.begin(), m_pages.end()};
}

QString InstallDialog::dialogTitle()
{
    return tr("Install Java");
}

QPushButton* InstallDialog::downloadButton() const
{
    return m_buttons->button(QDialogButtonBox::Ok);
}

void InstallDialog::setRecommendedForAll(const QStringList& majors)
{
    for (InstallJavaPage* page : std::as_const(m_pages))
        page->setRecommendedMajors(majors);
}

void InstallDialog::validate(BasePage* page)
{
    // A null page, a page of another kind and an empty selection all end as a null pointer here
    // and disable the button.
    auto* javaPage = dynamic_cast<InstallJavaPage*>(page);
    const bool runtime = javaPage && std::dynamic_pointer_cast<Java::Metadata>(javaPage->selectedRuntime());
    downloadButton()->setEnabled(runtime);
}

void InstallDialog::done(int result)
{
    // Accept and reject both arrive here. Returning without calling QDialog::done keeps the dialog
    // open, which the checks below use to let the user choose again.
    if (result != QDialog::Accepted) {
        QDialog::done(result);
        return;
    }
    // The selection is checked again because a double click reaches this point without passing
    // through the Download button and its enabled state.
    auto* page = dynamic_cast<InstallJavaPage*>(m_container->selectedPage());
    const auto meta = page ? std::dynamic_pointer_cast<Java::Metadata>(page->selectedRuntime()) : nullptr;
    if (!meta)
        return;
    // The name comes from downloaded metadata and must stay one folder inside the Java folder.
    if (!JavaUtils::isPlainFolderName(meta->m_name)) {
        showError(this, tr("The Java runtime \"%1\" has a name that cannot be used as a folder.").arg(meta->m_name));
        return;
    }
    const QString javaFolder = QDir(Tarvel::services()->javaPath()).absolutePath();
    // For a runtime named "jdk-21" the target is "jdk-21" in the Java folder, and the staging
    // folder beside it is ".jdk-21.download-" plus 32 hex digits.
    const QString target = FS::PathCombine(javaFolder, meta->m_name);
    // A fresh folder beside the target: a failed or aborted download never touches what is there.
    const QString staging =
        FS::PathCombine(javaFolder, QStringLiteral(".%1.download-%2").arg(meta->m_name, QUuid::createUuid().toString(QUuid::Id128)));

    Task::Ptr task;
    switch (meta->downloadType) {
        case Java::DownloadType::Manifest:
            task = makeShared<Java::ManifestDownloadTask>(meta->url, staging, meta->checksumType, meta->checksumHash);
            break;
        case Java::DownloadType::Archive:
            task = makeShared<Java::ArchiveDownloadTask>(meta->url, staging, meta->checksumType, meta->checksumHash);
            break;
        case Java::DownloadType::Unknown:
            showError(this, tr("Could not determine Java download type!"));
            return;
    }

    // The lambdas below hold references to these locals, so they may run only while this call is
    // on the stack; the disconnect after the progress dialog ensures that.
    bool failed = false;
    // Set only when there is a reason to show. An abort leaves it empty, so the dialog then closes
    // without a message.
    std::optional<QString> failure;
    connect(task.get(), &Task::failed, this, [staging, &failed, &failure](const QString& reason) {
        failed = true;
        failure = reason;
        FS::deletePath(staging);
    });
    connect(task.get(), &Task::aborted, this, [staging, &failed] {
        failed = true;
        FS::deletePath(staging);
    });

    ProgressDialog progress(this);
    progress.setSkipButton(true, tr("Abort"));
    progress.execWithTask(task.get());
    // The task may end after the progress dialog closed; nothing below may run twice.
    disconnect(task.get(), nullptr, this, nullptr);

    // The swap is tried only after a successful download. The other branch covers a task that has
    // neither succeeded nor reported an end by the time the progress dialog returns; it counts as
    // failed and its staging folder is removed.
    if (!failed && task->wasSuccessful() && !swapIn(staging, target)) {
        failed = true;
        FS::deletePath(staging);
        failure = tr("Could not move the runtime into \"%1\".").arg(target);
    } else if (!task->wasSuccessful() && !failed) {
        failed = true;
        FS::deletePath(staging);
    }
    if (failure)
        showFailure(this, *failure);
    // Callers see Accepted only when the new runtime has been moved to its final folder.
    QDialog::done(failed ? QDialog::Rejected : QDialog::Accepted);
}

}  // namespace Java
