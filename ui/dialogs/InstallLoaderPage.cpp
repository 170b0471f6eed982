/*
 * Offers one loader's versions for the profile's game version. The filters and the installed
 * version are set on construction, while the version list is fetched when the page is first
 * opened. A double click on a version accepts the dialog around the page.
 */
#include "InstallLoaderPage.h"

#include <QDialog>

#include "ApplicationServices.h"
#include "BaseVersionList.h"
#include "Index.h"
#include "MetaVersionList.h"
#include "pages/BasePageContainer.h"
#include "profile/PackProfile.h"
#include "versionselect/VersionListView.h"

InstallLoaderPage::InstallLoaderPage(const QString& id,
                                     const QString& iconName,
                                     const QString& name,
                                     const std::optional<Version>& oldestVersion,
                                     PackProfile* profile)
    : VersionSelectWidget(nullptr), m_id(id), m_iconName(iconName), m_name(name)
{
    const QString gameVersion = profile ? profile->getComponentVersion(QStringLiteral("net.minecraft")) : QString();
    setEmptyString(tr("No versions are currently available for Minecraft %1").arg(gameVersion));
    // With 1.14 as the oldest version, game 1.20 keeps this filter, while 1.13 or an unknown game
    // gets the one below on the same role.
    setExactIfPresentFilter(BaseVersionList::ParentGameVersionRole, gameVersion);
    // No loader version names this value: a game older than the loader lists nothing. A missing
    // game version counts as older.
    if (oldestVersion && (gameVersion.isEmpty() || Version(gameVersion) < *oldestVersion))
        setExactFilter(BaseVersionList::ParentGameVersionRole, QStringLiteral("AAA"));
    if (profile && profile->getComponent(m_id))
        setCurrentVersion(profile->getComponentVersion(m_id));
}

void InstallLoaderPage::openedImpl()
{
    if (m_loaded)
        return;
    Tarvel::ApplicationServices* services = Tarvel::services();
    Meta::Index* index = services ? services->metadataIndex() : nullptr;
    if (index) {
        // The index owns the list for the whole run; the chooser only borrows it.
        const Meta::VersionList::Ptr list = index->get(m_id);
        initialize(list.get(), false);
    }
    // Set with or without an index, so later visits to the page skip the setup.
    m_loaded = true;
}

void InstallLoaderPage::setParentContainer(BasePageContainer* container)
{
    // The container must be a widget whose direct parent is the dialog; otherwise nothing is
    // connected and a double click does not accept.
    auto* widget = dynamic_cast<QWidget*>(container);
    auto* dialog = widget ? qobject_cast<QDialog*>(widget->parentWidget()) : nullptr;
    if (dialog)
        connect(view(), &QAbstractItemView::doubleClicked, dialog, &QDialog::accept);
}
