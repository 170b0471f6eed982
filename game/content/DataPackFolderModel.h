#pragma once

#include "content/ResourceFolderModel.h"

// The folder model of data packs: the pack's image and pack format and own name over the common
// columns. Created by its owner (the game instance, or the worlds page for one world) on first use.
class DataPackFolderModel : public ResourceFolderModel {
    Q_OBJECT
public:
    enum Columns { ActiveColumn = 0, ImageColumn, NameColumn, PackFormatColumn, DateColumn, SizeColumn, FileNameColumn, NUM_COLUMNS };

    DataPackFolderModel(const QString& dir, BaseInstance* instance, bool is_indexed, bool create_dir, QObject* parent = nullptr);
    ~DataPackFolderModel() override;

    QString id() const override { return QStringLiteral("datapacks"); }

protected:
    Resource* createResource(const QFileInfo& file) override;
    Task* createParseTask(Resource& resource) override;
    QVariant cellData(const Resource& resource, int column, int role) const override;
    QVariant cellImage(const Resource& resource, QSize size) const override;
};
