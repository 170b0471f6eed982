#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <memory>

#include "ExternalResourcesPage.h"

class ModFolderModel;
class QComboBox;
namespace Packwiz::V1 {
struct Mod;
}
namespace ResourceDownload {
class ModDownloadDialog;
}

// The page of an instance's mods folder: the base page's actions plus update metadata reset,
// removal that minds the mods depending on the removed ones, and the mod's details in the
// information panel. Instances without a mod loader are offered one first.
class ModFolderPage : public ExternalResourcesPage {
    Q_OBJECT
public:
    ModFolderPage(BaseInstance* instance, ModFolderModel* model, QWidget* parent = nullptr);
    ~ModFolderPage() override = default;

    QString displayName() const override { return tr("Mods"); }
    QIcon icon() const override;
    QString id() const override { return QStringLiteral("mods"); }
    QString helpPage() const override { return QStringLiteral("Loader-mods"); }
    bool shouldDisplay() const override { return true; }

public Q_SLOTS:
    void updateFrame(const QModelIndex& current, const QModelIndex& previous) override;

protected Q_SLOTS:
    void removeItems(const QItemSelection& selection) override;
    void downloadMods();
    void downloadDialogFinished(int result);
    void updateMods(bool includeDeps = false);
    void deleteModMetadata();
    void changeModVersion();
    void exportModMetadata();

    void updateProfileCombo();
    void onProfileSelected(int index);
    void newModProfile();
    void saveCurrentModProfile();
    void deleteModProfile();
    void saveModProfiles(const QJsonObject& profiles);

protected:
    // Offers to install a mod loader; true means the asking action stops.
    bool handleNoModLoader();
    // The guards of every action that reaches the mod platforms: a game instance with a mod
    // loader (offered when missing); true when the action may go on.
    bool passesCommonGuards();
    // False, after telling the user, while update metadata is switched off.
    bool metadataAllowed();
    // Opens the download dialog without waiting; with metadata, on that mod's versions.
    void openDownloadDialog(const std::shared_ptr<Packwiz::V1::Mod>& metadata = nullptr);
    // The updates the main window's background check counted are in now.
    void updatesInstalled() override;

    // The keys of the enabled mods, in row order.
    QJsonArray enabledModKeys() const;
    QString activeProfile() const;
    void setActiveProfile(const QString& name);

    ModFolderModel* m_model;
    // The open download dialog; it deletes itself once its downloads are collected.
    QPointer<ResourceDownload::ModDownloadDialog> m_downloadDialog;
    QComboBox* m_profileCombo = nullptr;
};
