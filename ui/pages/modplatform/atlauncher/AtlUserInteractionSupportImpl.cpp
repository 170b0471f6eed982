/*
 * Puts an install's questions to the user and hands the answers back as plain values. Each method
 * runs a modal dialog through DialogRunner over the borrowed widget and reads the answer once it
 * has closed. An empty optional or an empty string stands for no answer.
 */
#include "AtlUserInteractionSupportImpl.h"

#include <QMessageBox>
#include <algorithm>
#include <memory>

#include "AtlOptionalModDialog.h"
#include "MetaVersionList.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "versionselect/VersionSelectDialog.h"

AtlUserInteractionSupportImpl::AtlUserInteractionSupportImpl(QWidget* parent) : QObject(nullptr), parentWidget(parent)
{
}

// A cancelled dialog gives nullopt, which the caller can tell apart from an accepted dialog with
// an empty selection.
std::optional<QVector<QString>> AtlUserInteractionSupportImpl::chooseOptionalMods(const ATLauncher::PackVersion& version,
                                                                                  QVector<ATLauncher::VersionMod> mods)
{
    AtlOptionalModDialog dialog(parentWidget, version, std::move(mods));
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedModNames();
}

QString AtlUserInteractionSupportImpl::chooseVersion(std::shared_ptr<Meta::VersionList> vlist, QString minecraftVersion)
{
    // Without a list there is nothing to show, so the answer is the same empty string as for no
    // selection.
    if (!vlist)
        return {};
    VersionSelectDialog dialog(vlist.get(), QStringLiteral("Choose Version"), parentWidget, false);
    if (!minecraftVersion.isEmpty()) {
        dialog.setExactFilter(BaseVersionList::ParentGameVersionRole, minecraftVersion);
        dialog.setEmptyString(tr("No versions are currently available for Minecraft %1").arg(minecraftVersion));
    } else {
        dialog.setEmptyString(tr("No versions are currently available"));
    }
    dialog.setEmptyErrorString(tr("Couldn't load or download the version lists!"));

    // Preselects the first recommended version that fits. With no Minecraft version given, every
    // version fits; given 1.16.5, only one whose net.minecraft requirement equals 1.16.5 does, and
    // one without that requirement is passed over.
    for (const Meta::Version::Ptr& version : vlist->versions()) {
        bool fits = minecraftVersion.isEmpty();
        if (!fits) {
            const Meta::RequireSet& requirements = version->requiredSet();
            const auto game = std::find_if(requirements.begin(), requirements.end(),
                                           [](const Meta::Require& require) { return require.uid == QLatin1String("net.minecraft"); });
            // The end check comes first because game must not be dereferenced when no requirement
            // matched.
            fits = game != requirements.end() && game->equals == minecraftVersion;
        }
        if (fits && version->isRecommended()) {
            dialog.setCurrentVersion(version->descriptor());
            break;
        }
    }

    DialogRunner::exec(&dialog);
    // With nothing to choose from (an empty or unloadable list) there is no version to name.
    const BaseVersion::Ptr selected = dialog.selectedVersion();
    return selected ? selected->descriptor() : QString();
}

void AtlUserInteractionSupportImpl::displayMessage(QString message)
{
    const std::unique_ptr<QMessageBox> box(
        CustomMessageBox::selectable(parentWidget, tr("Installing"), message, QMessageBox::Information, QMessageBox::Ok));
    DialogRunner::exec(box.get());
}
