/*
 * Holds what is known of one data pack (its format numbers, description and picture) and turns the
 * formats into game versions for display, sorting and filtering. The setters store values under
 * the data lock. A pack states its format either as one number or as a range from a minimum to a
 * maximum; a major number of 0 means "not given" throughout. The texts and the filter look formats
 * up in a fixed table through mappings() and map(). The picture lives in a cache that may drop it,
 * so image() can read it from the pack again.
 */
#include "content/DataPack.h"

#include <QDebug>
#include <QMutexLocker>

#include "content/DataPackUtils.h"
#include "content/ResourceIconCache.h"

namespace {

// The table behind mappings(): a format as {major, minor} leads to the first and last game version
// that use it. For example {15, 0} stands for 1.20 to 1.20.1, and {83, 1} for the single snapshot
// 25w33a, which fills both places.
const PackFormatMappings& dataPackFormatVersions()
{
    // Built on the first call and shared afterwards; the language makes this first initialisation
    // thread-safe. A new format needs its own row, minor steps included, since map() does not fall
    // back to a neighbouring row.
    static const PackFormatMappings s_pack_format_versions = {
        {{4, 0}, {Version(QStringLiteral("1.13")), Version(QStringLiteral("1.14.4"))}},
        {{5, 0}, {Version(QStringLiteral("1.15")), Version(QStringLiteral("1.16.1"))}},
        {{6, 0}, {Version(QStringLiteral("1.16.2")), Version(QStringLiteral("1.16.5"))}},
        {{7, 0}, {Version(QStringLiteral("1.17")), Version(QStringLiteral("1.17.1"))}},
        {{8, 0}, {Version(QStringLiteral("1.18")), Version(QStringLiteral("1.18.1"))}},
        {{9, 0}, {Version(QStringLiteral("1.18.2")), Version(QStringLiteral("1.18.2"))}},
        {{10, 0}, {Version(QStringLiteral("1.19")), Version(QStringLiteral("1.19.3"))}},
        {{11, 0}, {Version(QStringLiteral("23w03a")), Version(QStringLiteral("23w05a"))}},
        {{12, 0}, {Version(QStringLiteral("1.19.4")), Version(QStringLiteral("1.19.4"))}},
        {{13, 0}, {Version(QStringLiteral("23w12a")), Version(QStringLiteral("23w14a"))}},
        {{14, 0}, {Version(QStringLiteral("23w16a")), Version(QStringLiteral("23w17a"))}},
        {{15, 0}, {Version(QStringLiteral("1.20")), Version(QStringLiteral("1.20.1"))}},
        {{16, 0}, {Version(QStringLiteral("23w31a")), Version(QStringLiteral("23w31a"))}},
        {{17, 0}, {Version(QStringLiteral("23w32a")), Version(QStringLiteral("23w35a"))}},
        {{18, 0}, {Version(QStringLiteral("1.20.2")), Version(QStringLiteral("1.20.2"))}},
        {{19, 0}, {Version(QStringLiteral("23w40a")), Version(QStringLiteral("23w40a"))}},
        {{20, 0}, {Version(QStringLiteral("23w41a")), Version(QStringLiteral("23w41a"))}},
        {{21, 0}, {Version(QStringLiteral("23w42a")), Version(QStringLiteral("23w42a"))}},
        {{22, 0}, {Version(QStringLiteral("23w43a")), Version(QStringLiteral("23w43b"))}},
        {{23, 0}, {Version(QStringLiteral("23w44a")), Version(QStringLiteral("23w44a"))}},
        {{24, 0}, {Version(QStringLiteral("23w45a")), Version(QStringLiteral("23w45a"))}},
        {{25, 0}, {Version(QStringLiteral("23w46a")), Version(QStringLiteral("23w46a"))}},
        {{26, 0}, {Version(QStringLiteral("1.20.3")), Version(QStringLiteral("1.20.4"))}},
        {{27, 0}, {Version(QStringLiteral("23w51a")), Version(QStringLiteral("23w51b"))}},
        {{28, 0}, {Version(QStringLiteral("24w03a")), Version(QStringLiteral("24w03b"))}},
        {{29, 0}, {Version(QStringLiteral("24w04a")), Version(QStringLiteral("24w04a"))}},
        {{30, 0}, {Version(QStringLiteral("24w05a")), Version(QStringLiteral("24w05b"))}},
        {{31, 0}, {Version(QStringLiteral("24w06a")), Version(QStringLiteral("24w06a"))}},
        {{32, 0}, {Version(QStringLiteral("24w07a")), Version(QStringLiteral("24w07a"))}},
        {{33, 0}, {Version(QStringLiteral("24w09a")), Version(QStringLiteral("24w09a"))}},
        {{34, 0}, {Version(QStringLiteral("24w10a")), Version(QStringLiteral("24w10a"))}},
        {{35, 0}, {Version(QStringLiteral("24w11a")), Version(QStringLiteral("24w11a"))}},
        {{36, 0}, {Version(QStringLiteral("24w12a")), Version(QStringLiteral("24w12a"))}},
        {{37, 0}, {Version(QStringLiteral("24w13a")), Version(QStringLiteral("24w13a"))}},
        {{38, 0}, {Version(QStringLiteral("24w14a")), Version(QStringLiteral("24w14a"))}},
        {{39, 0}, {Version(QStringLiteral("1.20.5-pre1")), Version(QStringLiteral("1.20.5-pre1"))}},
        {{40, 0}, {Version(QStringLiteral("1.20.5-pre2")), Version(QStringLiteral("1.20.5-pre2"))}},
        {{41, 0}, {Version(QStringLiteral("1.20.5")), Version(QStringLiteral("1.20.6"))}},
        {{42, 0}, {Version(QStringLiteral("24w18a")), Version(QStringLiteral("24w18a"))}},
        {{43, 0}, {Version(QStringLiteral("24w19a")), Version(QStringLiteral("24w19b"))}},
        {{44, 0}, {Version(QStringLiteral("24w20a")), Version(QStringLiteral("24w20a"))}},
        {{45, 0}, {Version(QStringLiteral("24w21a")), Version(QStringLiteral("24w21b"))}},
        {{46, 0}, {Version(QStringLiteral("1.21-pre1")), Version(QStringLiteral("1.21-pre1"))}},
        {{47, 0}, {Version(QStringLiteral("1.21-pre2")), Version(QStringLiteral("1.21-pre2"))}},
        {{48, 0}, {Version(QStringLiteral("1.21")), Version(QStringLiteral("1.21.1"))}},
        {{49, 0}, {Version(QStringLiteral("24w33a")), Version(QStringLiteral("24w33a"))}},
        {{50, 0}, {Version(QStringLiteral("24w34a")), Version(QStringLiteral("24w34a"))}},
        {{51, 0}, {Version(QStringLiteral("24w35a")), Version(QStringLiteral("24w35a"))}},
        {{52, 0}, {Version(QStringLiteral("24w36a")), Version(QStringLiteral("24w36a"))}},
        {{53, 0}, {Version(QStringLiteral("24w37a")), Version(QStringLiteral("24w37a"))}},
        {{54, 0}, {Version(QStringLiteral("24w38a")), Version(QStringLiteral("24w38a"))}},
        {{55, 0}, {Version(QStringLiteral("24w39a")), Version(QStringLiteral("24w39a"))}},
        {{56, 0}, {Version(QStringLiteral("24w40a")), Version(QStringLiteral("24w40a"))}},
        {{57, 0}, {Version(QStringLiteral("1.21.2")), Version(QStringLiteral("1.21.3"))}},
        {{58, 0}, {Version(QStringLiteral("24w44a")), Version(QStringLiteral("24w44a"))}},
        {{59, 0}, {Version(QStringLiteral("24w45a")), Version(QStringLiteral("24w45a"))}},
        {{60, 0}, {Version(QStringLiteral("24w46a")), Version(QStringLiteral("1.21.4-pre1"))}},
        {{61, 0}, {Version(QStringLiteral("1.21.4")), Version(QStringLiteral("1.21.4"))}},
        {{62, 0}, {Version(QStringLiteral("25w02a")), Version(QStringLiteral("25w02a"))}},
        {{63, 0}, {Version(QStringLiteral("25w03a")), Version(QStringLiteral("25w03a"))}},
        {{64, 0}, {Version(QStringLiteral("25w04a")), Version(QStringLiteral("25w04a"))}},
        {{65, 0}, {Version(QStringLiteral("25w05a")), Version(QStringLiteral("25w05a"))}},
        {{66, 0}, {Version(QStringLiteral("25w06a")), Version(QStringLiteral("25w06a"))}},
        {{67, 0}, {Version(QStringLiteral("25w07a")), Version(QStringLiteral("25w07a"))}},
        {{68, 0}, {Version(QStringLiteral("25w08a")), Version(QStringLiteral("25w08a"))}},
        {{69, 0}, {Version(QStringLiteral("25w09a")), Version(QStringLiteral("25w09b"))}},
        {{70, 0}, {Version(QStringLiteral("25w10a")), Version(QStringLiteral("1.21.5-pre1"))}},
        {{71, 0}, {Version(QStringLiteral("1.21.5")), Version(QStringLiteral("1.21.5"))}},
        {{72, 0}, {Version(QStringLiteral("25w15a")), Version(QStringLiteral("25w15a"))}},
        {{73, 0}, {Version(QStringLiteral("25w16a")), Version(QStringLiteral("25w16a"))}},
        {{74, 0}, {Version(QStringLiteral("25w17a")), Version(QStringLiteral("25w17a"))}},
        {{75, 0}, {Version(QStringLiteral("25w18a")), Version(QStringLiteral("25w18a"))}},
        {{76, 0}, {Version(QStringLiteral("25w19a")), Version(QStringLiteral("25w19a"))}},
        {{77, 0}, {Version(QStringLiteral("25w20a")), Version(QStringLiteral("25w20a"))}},
        {{78, 0}, {Version(QStringLiteral("25w21a")), Version(QStringLiteral("25w21a"))}},
        {{79, 0}, {Version(QStringLiteral("1.21.6-pre1")), Version(QStringLiteral("1.21.6-pre2"))}},
        {{80, 0}, {Version(QStringLiteral("1.21.6")), Version(QStringLiteral("1.21.6"))}},
        {{81, 0}, {Version(QStringLiteral("1.21.7")), Version(QStringLiteral("1.21.8"))}},
        {{82, 0}, {Version(QStringLiteral("25w31a")), Version(QStringLiteral("25w31a"))}},
        {{83, 0}, {Version(QStringLiteral("25w32a")), Version(QStringLiteral("25w32a"))}},
        {{83, 1}, {Version(QStringLiteral("25w33a")), Version(QStringLiteral("25w33a"))}},
        {{84, 0}, {Version(QStringLiteral("25w34a")), Version(QStringLiteral("25w34b"))}},
        {{85, 0}, {Version(QStringLiteral("25w35a")), Version(QStringLiteral("25w35a"))}},
        {{86, 0}, {Version(QStringLiteral("25w36a")), Version(QStringLiteral("25w36b"))}},
        {{87, 0}, {Version(QStringLiteral("25w37a")), Version(QStringLiteral("1.21.9-pre1"))}},
        {{87, 1}, {Version(QStringLiteral("1.21.9-pre1")), Version(QStringLiteral("1.21.9-pre1"))}},
        {{88, 0}, {Version(QStringLiteral("1.21.9")), Version(QStringLiteral("1.21.10"))}},
        {{89, 0}, {Version(QStringLiteral("25w41a")), Version(QStringLiteral("25w41a"))}},
        {{90, 0}, {Version(QStringLiteral("25w42a")), Version(QStringLiteral("25w42a"))}},
        {{91, 0}, {Version(QStringLiteral("25w43a")), Version(QStringLiteral("25w43a"))}},
        {{92, 0}, {Version(QStringLiteral("25w44a")), Version(QStringLiteral("25w44a"))}},
        {{93, 0}, {Version(QStringLiteral("25w45a")), Version(QStringLiteral("25w45a"))}},
        {{93, 1}, {Version(QStringLiteral("25w46a")), Version(QStringLiteral("25w46a"))}},
        {{94, 0}, {Version(QStringLiteral("1.21.11-pre1")), Version(QStringLiteral("1.21.11-pre3"))}},
        {{94, 1}, {Version(QStringLiteral("1.21.11-pre4")), Version(QStringLiteral("1.21.11"))}},
        {{95, 0}, {Version(QStringLiteral("26.1-snap1")), Version(QStringLiteral("26.1-snap1"))}},
        {{96, 0}, {Version(QStringLiteral("26.1-snap2")), Version(QStringLiteral("26.1-snap2"))}},
        {{97, 0}, {Version(QStringLiteral("26.1-snap3")), Version(QStringLiteral("26.1-snap3"))}},
        {{97, 1}, {Version(QStringLiteral("26.1-snap4")), Version(QStringLiteral("26.1-snap4"))}},
        {{98, 0}, {Version(QStringLiteral("26.1-snap5")), Version(QStringLiteral("26.1-snap5"))}},
        {{99, 0}, {Version(QStringLiteral("26.1-snap6")), Version(QStringLiteral("26.1-snap6"))}},
        {{99, 1}, {Version(QStringLiteral("26.1-snap7")), Version(QStringLiteral("26.1-snap7"))}},
        {{99, 2}, {Version(QStringLiteral("26.1-snap8")), Version(QStringLiteral("26.1-snap9"))}},
        {{99, 3}, {Version(QStringLiteral("26.1-snap10")), Version(QStringLiteral("26.1-snap10"))}},
        {{100, 0}, {Version(QStringLiteral("26.1-snap11")), Version(QStringLiteral("26.1-snap11"))}},
    };
    return s_pack_format_versions;
}

// The game versions of exactly that format; two empty versions when the table lacks it.
std::pair<Version, Version> map(PackFormat format, const PackFormatMappings& table)
{
    // A major number of 0 is a format the pack did not give, so it is answered without a lookup.
    if (format.first == 0 || table.isEmpty())
        return {};
    // Major and minor must both match: {83, 1} finds 25w33a, but {83, 2} finds nothing, although
    // {83, 1} and {84, 0} are listed.
    const auto it = table.constFind(format);
    if (it == table.constEnd())
        return {};
    return *it;
}

// The minor number shows only when it is not 0: {94, 1} gives "94.1" and {94, 0} gives "94".
QString formatNumber(PackFormat format)
{
    QString text = QString::number(format.first);
    if (format.second != 0)
        text += QLatin1Char('.') + QString::number(format.second);
    return text;
}

}  // namespace

// Changes the three values in one locked step, as they belong together: with new_format_id at 0,
// packFormatStr() describes the pack by its range instead. Nothing is checked here; valid() judges
// the numbers later.
void DataPack::setPackFormat(int new_format_id, PackFormat min_format, PackFormat max_format)
{
    QMutexLocker locker(&m_data_lock);
    m_pack_format = new_format_id;
    m_min_format = min_format;
    m_max_format = max_format;
}

void DataPack::setDescription(const QString& new_description)
{
    QMutexLocker locker(&m_data_lock);
    m_description = new_description;
}

// Const although it stores something, because only the cache and its key change, not the pack's
// own data. The caller gets no result, so a picture the cache refuses shows up in the log alone.
void DataPack::setImage(const QImage& new_image) const
{
    QMutexLocker locker(&m_data_lock);
    if (!m_pack_image_cache_key.store(new_image)) {
        qWarning() << "Could not insert a image cache entry! Ignoring it.";
        m_pack_image_cache_key.forgetStored();
    }
}

// Tries the cache first, and reads the pack again only when its picture had been cached before and
// is gone. The result can still be a null pixmap, so callers have to expect one.
QPixmap DataPack::image(QSize size, Qt::AspectRatioMode mode) const
{
    if (QPixmap cached = m_pack_image_cache_key.find(size, mode); !cached.isNull())
        return cached;
    // A key that was never used has lost nothing. Without this check a pack that never had a
    // picture cached would be opened again on each call.
    if (!m_pack_image_cache_key.wasEverUsed())
        return {};

    qDebug() << "Data Pack" << name() << "Had it's image evicted from the cache. reloading...";
    ResourceIconCache::instance().markCacheMissByEviction();

    // Only zip files and folders are read for a picture; for other types the answer is whatever
    // the cache holds by now.
    if (type() != ResourceType::ZIPFILE && type() != ResourceType::FOLDER) {
        qWarning() << "Invalid type for data pack parse task!";
        return m_pack_image_cache_key.find(size, mode);
    }
    QByteArray png;
    // The order matters: the bytes are processed only if reading delivered them, and they are
    // moved away in that step, so png must not be used afterwards.
    if (!PackImageCacheKey::readPackPng(*this, png) || !DataPackUtils::processPackPNG(this, std::move(png)))
        qWarning() << "Data pack at" << fileinfo().filePath() << "does not have a valid pack.png";
    // The picture is not handed over directly. This second lookup finds it only if the processing
    // above has put it back into the cache, and it also applies the requested size and mode.
    return m_pack_image_cache_key.find(size, mode);
}

// One number is enough, or else both ends of the range: format 0 with {88, 0} and {94, 1} is
// valid, with {88, 0} alone it is not. The version table is not consulted, so a format newer than
// its last row is valid too.
bool DataPack::valid() const
{
    return m_pack_format != 0 || (m_min_format.first != 0 && m_max_format.first != 0);
}

// Handles only the sort by pack format; other sort types go to the base class.
int DataPack::compare(const Resource& other, SortType type) const
{
    if (type != SortType::PACK_FORMAT)
        return Resource::compare(other, type);
    // The cast gives null when the other resource is not a data pack. It then counts as format 0,
    // the value for "not given".
    const auto* pack = qobject_cast<const DataPack*>(&other);
    return compareValues(m_pack_format, pack ? pack->packFormat() : 0);
}

// Goes from the cheap tests to the dearer one and stops at the first match: the base class's own
// test, the description, the format number as text, and last the game versions from the table.
bool DataPack::applyFilter(const TextFilter& filter) const
{
    if (Resource::applyFilter(filter) || filter.matches(m_description))
        return true;
    if (filter.matches(QString::number(m_pack_format)))
        return true;

    // Fetched once, as the loop looks up to three formats in it.
    const PackFormatMappings table = mappings();
    // The single number has no minor part, so it is looked up with minor 0. Only the two ends of a
    // row are tried: format 10 offers "1.19" and "1.19.3" to the filter, but not "1.19.2".
    for (const PackFormat& format : {PackFormat{m_pack_format, 0}, m_min_format, m_max_format}) {
        const auto versions = map(format, table);
        // An empty first version is how map() reports a format that is not given or not listed.
        // Skipping it keeps empty texts away from the filter.
        if (versions.first.toString().isEmpty())
            continue;
        if (filter.matches(versions.first.toString()) || filter.matches(versions.second.toString()))
            return true;
    }
    return false;
}

// applyFilter() and packFormatStr() both get their table here, so they agree on which versions a
// format stands for.
PackFormatMappings DataPack::mappings() const
{
    return dataPackFormatVersions();
}

// The format as text for the user. The single number wins over the range if both are given: 48
// becomes "48 (1.21 - 1.21.1)", and 200, which the table lacks, stays "200". A format used by one
// version names it twice, as in "61 (1.21.4 - 1.21.4)".
QString DataPack::packFormatStr() const
{
    const PackFormatMappings table = mappings();
    if (m_pack_format != 0) {
        const auto versions = map({m_pack_format, 0}, table);
        if (versions.first.toString().isEmpty())
            return QString::number(m_pack_format);
        return QStringLiteral("%1 (%2 - %3)").arg(QString::number(m_pack_format), versions.first.toString(), versions.second.toString());
    }

    // The range runs from the first version of the lowest format to the last version of the
    // highest. With {88, 0} and {94, 1} the result is "[88 - 94.1] (1.21.9 - 1.21.11)".
    const QString first = map(m_min_format, table).first.toString();
    const QString last = map(m_max_format, table).second.toString();
    // Both ends must be in the table. Unlike a single unknown number, a range with one unknown end
    // is not shown by its numbers, and a pack without any format ends here as well.
    if (first.isEmpty() || last.isEmpty())
        return tr("Unrecognized");
    return QStringLiteral("[%1 - %2] (%3 - %4)").arg(formatNumber(m_min_format), formatNumber(m_max_format), first, last);
}
