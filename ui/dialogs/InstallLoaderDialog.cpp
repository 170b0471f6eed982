/*
 * Lets the user pick a loader version and puts it into the profile when the dialog is accepted.
 * The container shows the pages from getPages; validate keeps OK in step with the page in view, on
 * a page change as well as on a version change in that page. OK and Cancel both end in done, which
 * makes the change and closes the dialog only if the change worked or there was none to make.
 */
#include "InstallLoaderDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "InstallLoaderPage.h"
#include "Mode.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "pages/PageContainer.h"
#include "pages/PageModel.h"
#include "profile/PackProfile.h"
#include "widgets/OpeningSize.h"

namespace {

// Null for a null page as well, so callers can pass the container's selected page unchecked.
InstallLoaderPage* loaderPage(BasePage* page)
{
    return dynamic_cast<InstallLoaderPage*>(page);
}

}  // namespace

// The container takes this dialog as the provider of its pages, and getPages hands m_profile on to
// them. m_profile must therefore stay declared before m_container, since members are set in the
// order of their declaration.
InstallLoaderDialog::InstallLoaderDialog(PackProfile* profile, const QString& uid, QWidget* parent)
    : QDialog(parent), m_profile(profile), m_container(new PageContainer(this, QString(), this)), m_buttons(new QDialogButtonBox(this))
{
    setObjectName(QStringLiteral("InstallLoaderDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_container->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout->addWidget(m_container);

    auto* buttonLayout = new QHBoxLayout();
    buttonLayout->setContentsMargins(0, 0, 6, 6);
    m_refreshButton = new QPushButton(tr("&Refresh"), this);
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    buttonLayout->addWidget(m_refreshButton);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    m_buttons->setOrientation(Qt::Horizontal);
    m_buttons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    buttonLayout->addWidget(m_buttons);
    m_container->addButtonRow(buttonLayout);

    connect(m_refreshButton, &QPushButton::clicked, this, [this] {
        if (InstallLoaderPage* page = loaderPage(m_container->selectedPage()))
            page->loadList(true);
    });
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    setWindowTitle(dialogTitle());
    setWindowModality(Qt::WindowModal);
    Tarvel::UI::openRoomy(this);

    for (BasePage* page : m_container->pageModel()->pages()) {
        InstallLoaderPage* loader = loaderPage(page);
        if (!loader)
            continue;
        // "net.fabricmc.fabric-loader" opens the dialog on Fabric; an empty or unknown uid matches
        // no page and leaves the container's own selection.
        if (loader->id() == uid)
            m_container->selectPage(loader->id());
        connect(loader, &VersionSelectWidget::selectedVersionChanged, this, [this, loader] {
            // Pages in the background can report changes too, and those must not switch OK for the
            // page in view.
            if (m_container->selectedPage() == loader)
                validate(loader);
        });
    }
    connect(m_container, &PageContainer::selectedPageChanged, this, [this](BasePage*, BasePage* selected) { validate(selected); });

    if (InstallLoaderPage* selected = loaderPage(m_container->selectedPage()))
        selected->searchField()->setFocus();
    // The page was selected before the connection above existed, so the first state of OK has to
    // be set here.
    validate(m_container->selectedPage());
}

// A page's id is more than a label: done stores the chosen version under it in the profile, and
// the page fetches its version list by it. It must be the loader's component uid.
QList<BasePage*> InstallLoaderDialog::getPages()
{
    // The oldest game version each loader supports; none means any.
    return {
        new InstallLoaderPage(QStringLiteral("net.neoforged"), QStringLiteral("neoforged"), tr("NeoForge"), std::nullopt, m_profile),
        new InstallLoaderPage(QStringLiteral("net.minecraftforge"), QStringLiteral("forge"), tr("Forge"), std::nullopt, m_profile),
        new InstallLoaderPage(QStringLiteral("net.fabricmc.fabric-loader"), QStringLiteral("fabricmc"), tr("Fabric"),
                              Version(QStringLiteral("1.14")), m_profile),
        new InstallLoaderPage(QStringLiteral("org.quiltmc.quilt-loader"), QStringLiteral("quiltmc"), tr("Quilt"),
                              Version(QStringLiteral("1.14")), m_profile),
        new InstallLoaderPage(QStringLiteral("com.mumfrey.liteloader"), QStringLiteral("liteloader"), tr("LiteLoader"), std::nullopt,
                              m_profile),
    };
}

QString InstallLoaderDialog::dialogTitle()
{
    return tr("Install Loader");
}

void InstallLoaderDialog::validate(BasePage* page)
{
    InstallLoaderPage* loader = loaderPage(page);
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(loader && loader->selectedVersion());
}

void InstallLoaderDialog::done(int result)
{
    InstallLoaderPage* page = loaderPage(m_container->selectedPage());
    // A double click in a page accepts without going through the OK button, so the version is
    // checked again. If there is none, the dialog closes and the profile stays as it was.
    if (result == QDialog::Accepted && m_profile && page && page->selectedVersion()) {
        const BaseVersion::Ptr version = page->selectedVersion();
        // Read before the change is tried, to choose between the two failure texts.
        const bool installed = m_profile->getComponent(page->id()) != nullptr;
        if (!m_profile->setComponentVersion(page->id(), version->descriptor(), false)) {
            // Nothing was changed: the dialog stays open so the user can choose again or cancel.
            const QString text = installed ? tr("Couldn't install %1 %2: the customized version file of the installed %1 could not be "
                                                "removed.")
                                                 .arg(page->displayName(), version->descriptor())
                                           : tr("Couldn't install %1 %2.").arg(page->displayName(), version->descriptor());
            QMessageBox* box = CustomMessageBox::selectable(this, tr("Error"), text, QMessageBox::Critical);
            box->setObjectName(QStringLiteral("installFailedBox"));
            DialogRunner::exec(box);
            // Each failed try makes a box of its own while the dialog stays open, so it is
            // disposed of here.
            box->deleteLater();
            return;
        }
        m_profile->resolve(Net::Mode::Online);
    }
    QDialog::done(result);
}
