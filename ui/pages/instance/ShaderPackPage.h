#pragma once

#include "ExternalResourcesPage.h"

class MinecraftInstance;
class ShaderPackFolderModel;

// The page of an instance's shader packs folder. Packs are added, removed and switched as on every
// folder page; their update metadata can be reset.
class ShaderPackPage : public ExternalResourcesPage {
    Q_OBJECT
public:
    ShaderPackPage(MinecraftInstance* instance, ShaderPackFolderModel* model, QWidget* parent = nullptr);

    QString displayName() const override { return tr("Shader Packs"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("shaderpacks")); }
    QString id() const override { return QStringLiteral("shaderpacks"); }
    QString helpPage() const override { return QStringLiteral("shader-packs"); }
    bool shouldDisplay() const override;

public Q_SLOTS:
    void downloadShaderPack();
    void updateShaderPacks();
    void deleteShaderPackMetadata();
    void changeShaderPackVersion();

private:
    ShaderPackFolderModel* m_model;
};
