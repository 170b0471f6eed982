#include "content/TexturePackFolderModel.h"

#include <QSize>

#include "content/LocalTexturePackParseTask.h"
#include "content/TexturePack.h"

TexturePackFolderModel::TexturePackFolderModel(const QDir& dir, BaseInstance* instance, bool is_indexed, bool create_dir, QObject* parent)
    : ResourceFolderModel(dir, instance, is_indexed, create_dir, parent)
{
    m_column_names = {"Enable", "Image", "Name", "Last Modified", "Provider", "Size", "File Name"};
    m_column_names_translated = {tr("Enable"), tr("Image"), tr("Name"), tr("Last Modified"), tr("Provider"), tr("Size"), tr("File Name")};
    m_column_sort_keys = {SortType::ENABLED,  SortType::NAME, SortType::NAME,     SortType::DATE,
                          SortType::PROVIDER, SortType::SIZE, SortType::FILE_NAME};
    m_column_resize_modes = {Interactive, Interactive, Stretch, Interactive, Interactive, Interactive, Interactive};
    m_columns_hideable = {false, true, false, true, true, true, true};
}

TexturePackFolderModel::~TexturePackFolderModel()
{
    shutDown();
}

int TexturePackFolderModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : NUM_COLUMNS;
}

Resource* TexturePackFolderModel::createResource(const QFileInfo& file)
{
    return new TexturePack(file);
}

Task* TexturePackFolderModel::createParseTask(Resource& resource)
{
    return new LocalTexturePackParseTask(m_next_resolution_ticket, static_cast<TexturePack&>(resource));
}

QVariant TexturePackFolderModel::data(const QModelIndex& index, int role) const
{
    const auto* pack = static_cast<const TexturePack*>(resourceAt(index));
    if (!pack)
        return {};
    const int row = index.row();
    const int column = index.column();

    if (role == Qt::DecorationRole && column == ImageColumn)
        return pack->image(QSize(32, 32), Qt::KeepAspectRatioByExpanding);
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

QVariant TexturePackFolderModel::headerData(int section, Qt::Orientation, int role) const
{
    if (section < 0 || section >= NUM_COLUMNS)
        return {};
    if (role == Qt::DisplayRole)
        return m_column_names_translated.value(section);
    if (role != Qt::ToolTipRole)
        return {};
    switch (section) {
        case ActiveColumn:
            return tr("Is the texture pack enabled?");
        case NameColumn:
            return tr("The name of the texture pack.");
        case DateColumn:
            return tr("The date and time this texture pack was last changed (or added).");
        case ProviderColumn:
            return tr("The source provider of the texture pack.");
        case SizeColumn:
            return tr("The size of the texture pack.");
        case FileNameColumn:
            return tr("The file name of the texture pack.");
        default:
            return {};
    }
}
