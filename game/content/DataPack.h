#pragma once

#include <QImage>
#include <QMap>
#include <QMutex>
#include <QPixmap>
#include <QSize>
#include <utility>

#include "Version.h"
#include "content/PackImageCacheKey.h"
#include "content/Resource.h"

// Pack formats are (major, minor); a format given as one number n is (n, 0).
using PackFormat = std::pair<int, int>;
// The first and last game version of each pack format.
using PackFormatMappings = QMap<PackFormat, std::pair<Version, Version>>;

// A data pack in an instance's or a world's data-pack folder, with what its "pack.mcmeta" says
// and its "pack.png" icon in the shared icon cache. Setters take the pack's lock; getters do
// not, because the GUI thread must never wait for it (a setter off the GUI thread holds it
// while it waits for the icon cache on the GUI thread).
class DataPack : public Resource {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<DataPack>;

    explicit DataPack(QObject* parent = nullptr) : Resource(parent) {}
    explicit DataPack(QFileInfo file_info) : Resource(std::move(file_info)) {}

    int packFormat() const { return m_pack_format; }
    PackFormat minPackFormat() const { return m_min_format; }
    PackFormat maxPackFormat() const { return m_max_format; }
    // An HTML fragment made from the pack's description; null until the metadata was read.
    QString description() const { return m_description; }

    void setPackFormat(int new_format_id, PackFormat min_format, PackFormat max_format);
    void setDescription(const QString& new_description);
    // Makes the image the pack's cached icon, scaled to 64 by 64.
    void setImage(const QImage& new_image) const;

    // The icon scaled to size (unchanged at 0 by 0); reloaded once from the pack when the
    // cache evicted it; empty when the pack has none.
    QPixmap image(QSize size, Qt::AspectRatioMode mode = Qt::AspectRatioMode::IgnoreAspectRatio) const;

    bool valid() const override;
    int compare(const Resource& other, SortType type) const override;
    bool applyFilter(const TextFilter& filter) const override;

    // The pack-format table of this kind of pack.
    virtual PackFormatMappings mappings() const;
    // The "Pack Format" column: the format with the game versions that use it.
    QString packFormatStr() const;

protected:
    mutable QMutex m_data_lock;

    int m_pack_format = 0;
    PackFormat m_min_format = {0, 0};
    PackFormat m_max_format = {0, 0};
    QString m_description;

    mutable PackImageCacheKey m_pack_image_cache_key;
};
