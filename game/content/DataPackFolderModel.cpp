#include "content/DataPackFolderModel.h"

#include <QSize>

#include "content/DataPack.h"
#include "content/LocalDataPackParseTask.h"

DataPackFolderModel::DataPackFolderModel(const QString& dir, BaseInstance* instance, bool is_indexed, bool create_dir, QObject* parent)
    : ResourceFolderModel(QDir(dir), instance, is_indexed, create_dir, parent)
{
    m_column_names = {"Enable", "Image", "Name", "Pack Format", "Last Modified", "Size", "File Name"};
    m_column_names_translated = {tr("Enable"),        tr("Image"), tr("Name"),     tr("Pack Format"),
                                 tr("Last Modified"), tr("Size"),  tr("File Name")};
    m_column_sort_keys = {SortType::ENABLED, SortType::NAME, SortType::NAME,     SortType::PACK_FORMAT,
                          SortType::DATE,    SortType::SIZE, SortType::FILE_NAME};
    m_column_resize_modes = {Interactive, Interactive, Stretch, Interactive, Interactive, Interactive, Interactive};
    m_columns_hideable = {false, true, false, true, true, true, true};
}

DataPackFolderModel::~DataPackFolderModel()
{
    shutDown();
}

int DataPackFolderModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : NUM_COLUMNS;
}

Resource* DataPackFolderModel::createResource(const QFileInfo& file)
{
    return new DataPack(file);
}

Task* DataPackFolderModel::createParseTask(Resource& resource)
{
    return new LocalDataPackParseTask(m_next_resolution_ticket, static_cast<DataPack*>(&resource));
}

QVariant DataPackFolderModel::data(const QModelIndex& index, int role) const
{
    const auto* pack = static_cast<const DataPack*>(resourceAt(index));
    if (!pack)
        return {};
    const int row = index.row();
    const int column = index.column();

    if (role == Qt::DisplayRole) {
        if (column == PackFormatColumn)
            return pack->packFormatStr();
        if (column == SizeColumn)
            return pack->sizeStr();
    }
    if (role == Qt::DecorationRole && column == ImageColumn)
        return pack->image(QSize(32, 32), Qt::KeepAspectRatioByExpanding);
    if (role == Qt::ToolTipRole && column == PackFormatColumn)
        return tr("The data pack format ID, as well as the Minecraft versions it was designed for.");
    if (role == Qt::BackgroundRole)
        return rowBackground(row);
    if (role == Qt::SizeHintRole && column == ImageColumn)
        return QSize(32, 32);

    return baseDataInColumn(row, column, role,
                            {.enable = ActiveColumn,
                             .name = NameColumn,
                             .date = DateColumn,
                             .provider = NoColumn,
                             .size = SizeColumn,
                             .fileName = FileNameColumn});
}

QVariant DataPackFolderModel::headerData(int section, Qt::Orientation, int role) const
{
    if (section < 0 || section >= NUM_COLUMNS)
        return {};
    if (role == Qt::DisplayRole)
        return m_column_names_translated.value(section);
    if (role == Qt::SizeHintRole) {
        if (section == ImageColumn)
            return QSize(64, 0);
        return {};
    }
    if (role != Qt::ToolTipRole)
        return {};
    switch (section) {
        case ActiveColumn:
            return tr("Is the data pack enabled? (Only valid for ZIPs)");
        case NameColumn:
            return tr("The name of the data pack.");
        case PackFormatColumn:
            return tr("The data pack format ID, as well as the Minecraft versions it was designed for.");
        case DateColumn:
            return tr("The date and time this data pack was last changed (or added).");
        case SizeColumn:
            return tr("The size of the data pack.");
        case FileNameColumn:
            return tr("The file name of the data pack.");
        default:
            return {};
    }
}
