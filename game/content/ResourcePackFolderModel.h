#pragma once

#include "content/ResourceFolderModel.h"

// The folder model of resource packs: the pack's image and pack format and own name over the common
// columns. Created by its owner (the game instance) on first use.
class ResourcePackFolderModel : public ResourceFolderModel {
    Q_OBJECT
public:
    enum Columns {
        ActiveColumn = 0,
        ImageColumn,
        NameColumn,
        PackFormatColumn,
        DateColumn,
        ProviderColumn,
        SizeColumn,
        FileNameColumn,
        NUM_COLUMNS
    };

    ResourcePackFolderModel(const QDir& dir, BaseInstance* instance, bool is_indexed, bool create_dir, QObject* parent = nullptr);
    ~ResourcePackFolderModel() override;

    QString id() const override { return QStringLiteral("resourcepacks"); }

protected:
    Resource* createResource(const QFileInfo& file) override;
    Task* createParseTask(Resource& resource) override;
    QVariant cellData(const Resource& resource, int column, int role) const override;
    QVariant cellImage(const Resource& resource, QSize size) const override;
};
