#pragma once

#include "content/ResourceFolderModel.h"

// The folder model of texture packs: the pack's image and own name over the common
// columns. Created by its owner (the game instance) on first use.
class TexturePackFolderModel : public ResourceFolderModel {
    Q_OBJECT
public:
    enum Columns { ActiveColumn = 0, ImageColumn, NameColumn, DateColumn, ProviderColumn, SizeColumn, FileNameColumn, NUM_COLUMNS };

    TexturePackFolderModel(const QDir& dir, BaseInstance* instance, bool is_indexed, bool create_dir, QObject* parent = nullptr);
    ~TexturePackFolderModel() override;

    QString id() const override { return QStringLiteral("texturepacks"); }

protected:
    Resource* createResource(const QFileInfo& file) override;
    Task* createParseTask(Resource& resource) override;
    QVariant cellImage(const Resource& resource, QSize size) const override;
};
