#pragma once

#include "ExternalResourcesPage.h"

class MinecraftInstance;
class TexturePackFolderModel;

// The page of the texture packs folder of old game versions. Packs are added, removed and switched as on every
// folder page; their update metadata can be reset.
class TexturePackPage : public ExternalResourcesPage {
    Q_OBJECT
public:
    TexturePackPage(MinecraftInstance* instance, TexturePackFolderModel* model, QWidget* parent = nullptr);

    QString displayName() const override { return tr("Texture packs"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("resourcepacks")); }
    QString id() const override { return QStringLiteral("texturepacks"); }
    QString helpPage() const override { return QStringLiteral("Texture-packs"); }
    bool shouldDisplay() const override;

public Q_SLOTS:
    void updateFrame(const QModelIndex& current, const QModelIndex& previous) override;
    void downloadTexturePacks();
    void updateTexturePacks();
    void deleteTexturePackMetadata();
    void changeTexturePackVersion();

private:
    TexturePackFolderModel* m_model;
};
