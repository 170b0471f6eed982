#pragma once

#include "ExternalResourcesPage.h"

class MinecraftInstance;
class ResourcePackFolderModel;

// The page of an instance's resource packs folder. Packs are added, removed and switched as on every
// folder page; their update metadata can be reset.
class ResourcePackPage : public ExternalResourcesPage {
    Q_OBJECT
public:
    ResourcePackPage(MinecraftInstance* instance, ResourcePackFolderModel* model, QWidget* parent = nullptr);

    QString displayName() const override { return tr("Resource Packs"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("resourcepacks")); }
    QString id() const override { return QStringLiteral("resourcepacks"); }
    QString helpPage() const override { return QStringLiteral("Resource-packs"); }
    bool shouldDisplay() const override;

public Q_SLOTS:
    void updateFrame(const QModelIndex& current, const QModelIndex& previous) override;
    void downloadResourcePacks();
    void updateResourcePacks();
    void deleteResourcePackMetadata();
    void changeResourcePackVersion();

private:
    ResourcePackFolderModel* m_model;
};
