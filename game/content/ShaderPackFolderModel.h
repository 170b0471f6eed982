#pragma once

#include "content/ResourceFolderModel.h"

// The folder model of shader packs. Their metadata files lie beside the packs, in the folder
// itself; files left in the old ".index" folder are moved there before every scan.
class ShaderPackFolderModel : public ResourceFolderModel {
    Q_OBJECT
public:
    ShaderPackFolderModel(const QDir& dir, BaseInstance* instance, bool is_indexed, bool create_dir, QObject* parent = nullptr);
    ~ShaderPackFolderModel() override;

    QString id() const override { return QStringLiteral("shaderpacks"); }

    QDir indexDir() const override { return m_dir; }
    bool startWatching() override { return ResourceFolderModel::startWatching({m_dir.absolutePath()}); }
    bool stopWatching() override { return ResourceFolderModel::stopWatching({m_dir.absolutePath()}); }

protected:
    Task* createPreUpdateTask() override;
    Resource* createResource(const QFileInfo& file) override;
    Task* createParseTask(Resource& resource) override;
};
