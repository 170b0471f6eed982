/*
 * Supplies the data-pack parts of ResourceFolderModel: the column table, the resource objects,
 * their parse tasks and the contents of two columns. createResource() makes the objects that the
 * other overrides cast back to DataPack without a check, so these must change together.
 */
#include "content/DataPackFolderModel.h"

#include "content/DataPack.h"
#include "content/LocalDataPackParseTask.h"

// The rows must stay in the order of the Columns enum, because cellData() finds the pack format by
// PackFormatColumn, which is 3, the fourth row here.
DataPackFolderModel::DataPackFolderModel(const QString& dir, BaseInstance* instance, bool is_indexed, bool create_dir, QObject* parent)
    : ResourceFolderModel(QDir(dir), instance, is_indexed, create_dir, parent)
{
    // name, header tool tip, sort key, cells, header size hint
    setColumns({
        {QT_TR_NOOP("Enable"), QT_TR_NOOP("Is the data pack enabled? (Only valid for ZIPs)"), SortType::ENABLED, Cell::Enable},
        {QT_TR_NOOP("Image"), nullptr, SortType::NAME, Cell::Image, QSize(64, 0)},
        {QT_TR_NOOP("Name"), QT_TR_NOOP("The name of the data pack."), SortType::NAME, Cell::Name},
        {QT_TR_NOOP("Pack Format"), QT_TR_NOOP("The data pack format ID, as well as the Minecraft versions it was designed for."),
         SortType::PACK_FORMAT, Cell::OwnWithExplanation},
        {QT_TR_NOOP("Last Modified"), QT_TR_NOOP("The date and time this data pack was last changed (or added)."), SortType::DATE,
         Cell::Date},
        {QT_TR_NOOP("Size"), QT_TR_NOOP("The size of the data pack."), SortType::SIZE, Cell::Size},
        {QT_TR_NOOP("File Name"), QT_TR_NOOP("The file name of the data pack."), SortType::FILE_NAME, Cell::FileName},
    });
}

DataPackFolderModel::~DataPackFolderModel()
{
    // Runs while this class's overrides are still in place; in the base destructor, virtual calls
    // would no longer reach them.
    shutDown();
}

Resource* DataPackFolderModel::createResource(const QFileInfo& file)
{
    return new DataPack(file);
}

Task* DataPackFolderModel::createParseTask(Resource& resource)
{
    return new LocalDataPackParseTask(m_next_resolution_ticket, static_cast<DataPack*>(&resource));
}

QVariant DataPackFolderModel::cellData(const Resource& resource, int column, int role) const
{
    if (role == Qt::DisplayRole && column == PackFormatColumn)
        return static_cast<const DataPack&>(resource).packFormatStr();
    return {};
}

QVariant DataPackFolderModel::cellImage(const Resource& resource, QSize size) const
{
    // The expanding mode fills the size without distortion: the square icon asked for at 48 by 32
    // becomes 48 by 48.
    return static_cast<const DataPack&>(resource).image(size, Qt::KeepAspectRatioByExpanding);
}
