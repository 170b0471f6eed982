/*
 * Adds texture packs to the generic folder list: the column table, the pack objects, their parse
 * tasks and the icon cell. createResource() returns a TexturePack, which the unchecked casts in
 * createParseTask() and cellImage() depend on.
 */
#include "content/TexturePackFolderModel.h"

#include "content/LocalTexturePackParseTask.h"
#include "content/TexturePack.h"

// Rows follow the Columns enum, so row and enumerator must be added or moved together; NameColumn
// is 2, the third row.
TexturePackFolderModel::TexturePackFolderModel(const QDir& dir, BaseInstance* instance, bool is_indexed, bool create_dir, QObject* parent)
    : ResourceFolderModel(dir, instance, is_indexed, create_dir, parent)
{
    // name, header tool tip, sort key, cells
    setColumns({
        {QT_TR_NOOP("Enable"), QT_TR_NOOP("Is the texture pack enabled?"), SortType::ENABLED, Cell::Enable},
        {QT_TR_NOOP("Image"), nullptr, SortType::NAME, Cell::Image},
        {QT_TR_NOOP("Name"), QT_TR_NOOP("The name of the texture pack."), SortType::NAME, Cell::Name},
        {QT_TR_NOOP("Last Modified"), QT_TR_NOOP("The date and time this texture pack was last changed (or added)."), SortType::DATE,
         Cell::Date},
        {QT_TR_NOOP("Provider"), QT_TR_NOOP("The source provider of the texture pack."), SortType::PROVIDER, Cell::Provider},
        {QT_TR_NOOP("Size"), QT_TR_NOOP("The size of the texture pack."), SortType::SIZE, Cell::Size},
        {QT_TR_NOOP("File Name"), QT_TR_NOOP("The file name of the texture pack."), SortType::FILE_NAME, Cell::FileName},
    });
}

TexturePackFolderModel::~TexturePackFolderModel()
{
    // Done before the base destructor starts, while this class's overrides can still be reached.
    shutDown();
}

Resource* TexturePackFolderModel::createResource(const QFileInfo& file)
{
    return new TexturePack(file);
}

Task* TexturePackFolderModel::createParseTask(Resource& resource)
{
    return new LocalTexturePackParseTask(m_next_resolution_ticket, static_cast<TexturePack&>(resource));
}

QVariant TexturePackFolderModel::cellImage(const Resource& resource, QSize size) const
{
    // In this mode Qt scales a 128x64 picture for a 32x32 area to 64x32, covering it fully.
    return static_cast<const TexturePack&>(resource).image(size, Qt::KeepAspectRatioByExpanding);
}
