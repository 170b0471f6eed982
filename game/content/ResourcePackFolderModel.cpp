#include "content/ResourcePackFolderModel.h"

#include <QSize>

#include "content/LocalDataPackParseTask.h"
#include "content/ResourcePack.h"

ResourcePackFolderModel::ResourcePackFolderModel(const QDir& dir, BaseInstance* instance, bool is_indexed, bool create_dir, QObject* parent)
    : ResourceFolderModel(dir, instance, is_indexed, create_dir, parent)
{
    m_column_names = {"Enable", "Image", "Name", "Pack Format", "Last Modified", "Provider", "Size", "File Name"};
    m_column_names_translated = {tr("Enable"),        tr("Image"),    tr("Name"), tr("Pack Format"),
                                 tr("Last Modified"), tr("Provider"), tr("Size"), tr("File Name")};
    m_column_sort_keys = {SortType::ENABLED, SortType::NAME,     SortType::NAME, SortType::PACK_FORMAT,
                          SortType::DATE,    SortType::PROVIDER, SortType::SIZE, SortType::FILE_NAME};
    m_column_resize_modes = {Interactive, Interactive, Stretch, Interactive, Interactive, Interactive, Interactive, Interactive};
    m_columns_hideable = {false, true, false, true, true, true, true, true};
}

ResourcePackFolderModel::~ResourcePackFolderModel()
{
    shutDown();
}

int ResourcePackFolderModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : NUM_COLUMNS;
}

Resource* ResourcePackFolderModel::createResource(const QFileInfo& file)
{
    return new ResourcePack(file);
}

Task* ResourcePackFolderModel::createParseTask(Resource& resource)
{
    return new LocalDataPackParseTask(m_next_resolution_ticket, static_cast<ResourcePack*>(&resource));
}

QVariant ResourcePackFolderModel::data(const QModelIndex& index, int role) const
{
    const auto* pack = static_cast<const DataPack*>(resourceAt(index));
    if (!pack)
        return {};
    const int row = index.row();
    const int column = index.column();

    if (role == Qt::DisplayRole) {
        if (column == PackFormatColumn)
            return pack->packFormatStr();
    }
    if (role == Qt::DecorationRole && column == ImageColumn)
        return pack->image(QSize(32, 32), Qt::KeepAspectRatioByExpanding);
    if (role == Qt::ToolTipRole && column == PackFormatColumn)
        return tr("The resource pack format ID, as well as the Minecraft versions it was designed for.");
    if (role == Qt::BackgroundRole)
        return rowBackground(row);
    if (role == Qt::SizeHintRole && column == ImageColumn)
        return QSize(32, 32);

    return baseDataInColumn(row, column, role,
                            {.enable = ActiveColumn,
                             .name = NameColumn,
                             .date = DateColumn,
                             .provider = ProviderColumn,
                             .size = SizeColumn,
                             .fileName = FileNameColumn});
}

QVariant ResourcePackFolderModel::headerData(int section, Qt::Orientation, int role) const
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
            return tr("Is the resource pack enabled?");
        case NameColumn:
            return tr("The name of the resource pack.");
        case PackFormatColumn:
            return tr("The resource pack format ID, as well as the Minecraft versions it was designed for.");
        case DateColumn:
            return tr("The date and time this resource pack was last changed (or added).");
        case ProviderColumn:
            return tr("The source provider of the resource pack.");
        case SizeColumn:
            return tr("The size of the resource pack.");
        case FileNameColumn:
            return tr("The file name of the resource pack.");
        default:
            return {};
    }
}
