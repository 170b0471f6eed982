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

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    Resource* createResource(const QFileInfo& file) override;
    Task* createParseTask(Resource& resource) override;
};
