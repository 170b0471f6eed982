/*
 * Declares a window-modal dialog for picking resources from several platforms, and the variants
 * that fill it in. A variant supplies the wording, a settings key for the geometry, the pages for
 * an instance and, for mods, a dependency check. A choice enters through addResource and leaves
 * through removeResource; confirm reviews the selection and ends in accept. runDownloadDialog runs
 * the dialog and collects its tasks afterwards, so the dialog has to outlive that call.
 */
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>
#include <memory>

#include "GetModDependenciesTask.h"
#include "ResourceModel.h"
#include "pages/BasePageProvider.h"

class BaseInstance;
class DataPackFolderModel;
class ModFolderModel;
class PageContainer;
class ResourceFolderModel;
class ResourcePackFolderModel;
class ShaderPackFolderModel;
class TexturePackFolderModel;
namespace Packwiz::V1 {
struct Mod;
}

namespace ResourceDownload {

class ResourcePage;

// The base of the five download dialogs: one search page per platform, at most one chosen version
// per project name across them, the review, and the chosen downloads left for the caller's
// getTasks. It downloads nothing itself.
class ResourceDownloadDialog : public QDialog, public BasePageProvider {
    Q_OBJECT
public:
    ResourceDownloadDialog(QWidget* parent, ResourceFolderModel* baseModel, bool suppressInitialSearch = false);
    ~ResourceDownloadDialog() override;

    // Pass a version that may be modified: choosing it sets its selected flag in place. pack must
    // not be null, as its name is read first.
    void addResource(ModPlatform::IndexedPack::Ptr pack, ModPlatform::IndexedVersion& version, const QString& reason);
    void removeResource(const QString& packName);
    QList<DownloadTaskPtr> getTasks() const;
    // Needs the container, so call it on a fully constructed dialog.
    void setResourceMetadata(const std::shared_ptr<Packwiz::V1::Mod>& metadata);
    void setButtonStatus();

    virtual QString resourcesString() const { return tr("resources"); }
    // Built from resourcesString, so ModDownloadDialog gives "Download mods" before translation.
    QString dialogTitle() override { return tr("Download %1").arg(resourcesString()); }
    // An empty key turns both saving and restoring off.
    virtual QString geometrySaveKey() const { return {}; }
    // Null means no check, and confirm goes straight to the review.
    virtual GetModDependenciesTask::Ptr getModDependenciesTask() { return nullptr; }

    bool selectPage(const QString& pageId);
    ResourcePage* selectedPage() const;
    QList<ResourcePage*> resourcePages() const;
    // Null until initializeContainer has run.
    PageContainer* container() const { return m_container; }
    // Points at a member, so the caller must not delete it.
    QDialogButtonBox* buttons() { return &m_buttons; }

public Q_SLOTS:
    void accept() override;
    void reject() override;
    void selectedPageChanged(BasePage* previous, BasePage* selected);
    virtual void confirm();

protected:
    void initializeContainer();
    void connectButtons();
    void restoreGeometryFromSettings();
    void saveGeometryToSettings();
    // Wires a new page to its model and gives it the mode; returns it as a page of the list.
    BasePage* adopt(ResourcePage* page);

    ResourceFolderModel* m_base_model;
    PageContainer* m_container = nullptr;
    // Held by value although the container takes it into its button row, which is why the
    // destructor has to detach it first.
    QDialogButtonBox m_buttons;
    QVBoxLayout m_vertical_layout;
    // Handed to the pages by adopt, so it has to be set before getPages runs.
    bool m_suppress_initial_search;
};

// The one variant with a dependency check, and the one whose pages depend on the instance's mod
// loaders.
class ModDownloadDialog final : public ResourceDownloadDialog {
    Q_OBJECT
public:
    ModDownloadDialog(QWidget* parent, ModFolderModel* mods, BaseInstance* instance, bool suppressInitialSearch = false);

    QString resourcesString() const override { return tr("mods"); }
    QString geometrySaveKey() const override { return QStringLiteral("ModDownloadGeometry"); }
    GetModDependenciesTask::Ptr getModDependenciesTask() override;
    QList<BasePage*> getPages() override;

private:
    // Set in the initializer list, before the container is built; a null instance yields no pages.
    BaseInstance* m_instance;
};

// The constructor and getPages come from a macro in the source file, as do those of the pack
// dialogs below, so a signature changed here must be changed there too.
class ResourcePackDownloadDialog final : public ResourceDownloadDialog {
    Q_OBJECT
public:
    ResourcePackDownloadDialog(QWidget* parent, ResourcePackFolderModel* packs, BaseInstance* instance, bool suppressInitialSearch = false);

    QString resourcesString() const override { return tr("resource packs"); }
    // Differs from the keys of the other dialogs, so that each remembers its own geometry.
    QString geometrySaveKey() const override { return QStringLiteral("RPDownloadGeometry"); }
    QList<BasePage*> getPages() override;

private:
    BaseInstance* m_instance;
};

class TexturePackDownloadDialog final : public ResourceDownloadDialog {
    Q_OBJECT
public:
    TexturePackDownloadDialog(QWidget* parent, TexturePackFolderModel* packs, BaseInstance* instance, bool suppressInitialSearch = false);

    QString resourcesString() const override { return tr("texture packs"); }
    QString geometrySaveKey() const override { return QStringLiteral("TPDownloadGeometry"); }
    QList<BasePage*> getPages() override;

private:
    BaseInstance* m_instance;
};

class ShaderPackDownloadDialog final : public ResourceDownloadDialog {
    Q_OBJECT
public:
    ShaderPackDownloadDialog(QWidget* parent, ShaderPackFolderModel* packs, BaseInstance* instance, bool suppressInitialSearch = false);

    QString resourcesString() const override { return tr("shader packs"); }
    QString geometrySaveKey() const override { return QStringLiteral("ShaderDownloadGeometry"); }
    QList<BasePage*> getPages() override;

private:
    BaseInstance* m_instance;
};

class DataPackDownloadDialog final : public ResourceDownloadDialog {
    Q_OBJECT
public:
    DataPackDownloadDialog(QWidget* parent, DataPackFolderModel* packs, BaseInstance* instance, bool suppressInitialSearch = false);

    QString resourcesString() const override { return tr("data packs"); }
    QString geometrySaveKey() const override { return QStringLiteral("DataPackDownloadGeometry"); }
    QList<BasePage*> getPages() override;

private:
    // Read by getPages when it creates the pages; with null it returns an empty list.
    BaseInstance* m_instance;
};

// Runs the dialog; when it is accepted, runs its downloads under a progress dialog parented to
// parent, then rescans the folder. A change-version dialog that closed itself at once is not run.
void runDownloadDialog(QWidget* parent, ResourceDownloadDialog& dialog, ResourceFolderModel* folder);

}  // namespace ResourceDownload
