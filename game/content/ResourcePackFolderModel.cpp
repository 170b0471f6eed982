/*
 * Supplies the resource-pack parts of a folder list whose general work lies in
 * ResourceFolderModel: the column table, the objects for files, their parse tasks and the cells
 * that need pack data. createResource() returns a ResourcePack, and the unchecked casts in the
 * other overrides rest on that.
 */
#include "content/ResourcePackFolderModel.h"

#include "content/LocalDataPackParseTask.h"
#include "content/ResourcePack.h"

// The rows stand in the order of the Columns enum, since cellData() compares a column number with
// PackFormatColumn: the fourth row here is column 3. Adding or moving a row means changing the
// enum too.
ResourcePackFolderModel::ResourcePackFolderModel(const QDir& dir, BaseInstance* instance, bool is_indexed, bool create_dir, QObject* parent)
    : ResourceFolderModel(dir, instance, is_indexed, create_dir, parent)
{
    // name, header tool tip, sort key, cells, header size hint
    setColumns({
        {QT_TR_NOOP("Enable"), QT_TR_NOOP("Is the resource pack enabled?"), SortType::ENABLED, Cell::Enable},
        {QT_TR_NOOP("Image"), nullptr, SortType::NAME, Cell::Image, QSize(64, 0)},
        {QT_TR_NOOP("Name"), QT_TR_NOOP("The name of the resource pack."), SortType::NAME, Cell::Name},
        {QT_TR_NOOP("Pack Format"), QT_TR_NOOP("The resource pack format ID, as well as the Minecraft versions it was designed for."),
         SortType::PACK_FORMAT, Cell::OwnWithExplanation},
        {QT_TR_NOOP("Last Modified"), QT_TR_NOOP("The date and time this resource pack was last changed (or added)."), SortType::DATE,
         Cell::Date},
        {QT_TR_NOOP("Provider"), QT_TR_NOOP("The source provider of the resource pack."), SortType::PROVIDER, Cell::Provider},
        {QT_TR_NOOP("Size"), QT_TR_NOOP("The size of the resource pack."), SortType::SIZE, Cell::Size},
        {QT_TR_NOOP("File Name"), QT_TR_NOOP("The file name of the resource pack."), SortType::FILE_NAME, Cell::FileName},
    });
}

ResourcePackFolderModel::~ResourcePackFolderModel()
{
    // Called here rather than left to the base destructor, where virtual calls would no longer
    // reach this class's overrides.
    shutDown();
}

Resource* ResourcePackFolderModel::createResource(const QFileInfo& file)
{
    return new ResourcePack(file);
}

Task* ResourcePackFolderModel::createParseTask(Resource& resource)
{
    return new LocalDataPackParseTask(m_next_resolution_ticket, static_cast<ResourcePack*>(&resource));
}

QVariant ResourcePackFolderModel::cellData(const Resource& resource, int column, int role) const
{
    // Answers only the display text; any other role or column gets an invalid QVariant.
    if (role == Qt::DisplayRole && column == PackFormatColumn)
        return static_cast<const ResourcePack&>(resource).packFormatStr();
    return {};
}

QVariant ResourcePackFolderModel::cellImage(const Resource& resource, QSize size) const
{
    return static_cast<const ResourcePack&>(resource).image(size, Qt::KeepAspectRatioByExpanding);
}
