/*
 * Answers questions about one mod from two sources: the details parsed from its own files and the
 * platform metadata record, either of which may be absent. Name and id fall back to the resource's
 * name, while game versions, side, loaders and release type come from the record alone. Icons live
 * in a shared cache under a key held here, so icon() must be ready to load again after an
 * eviction. applyParsedDetails is where a parse result enters and resets what depended on the old
 * details.
 */
#include "content/Mod.h"

#include <QDebug>
#include <QMutexLocker>

#include "Version.h"
#include "content/ModUtils.h"
#include "content/ResourceIconCache.h"

namespace {

QPixmap scaledTo(const QPixmap& pixmap, QSize size, Qt::AspectRatioMode mode)
{
    if (size.width() == 0 && size.height() == 0)
        return pixmap;
    return pixmap.scaled(size, mode, Qt::SmoothTransformation);
}

}  // namespace

Mod::Mod(const QFileInfo& file) : Resource(file)
{
    // Folders too: a mod folder named "x.disabled" is a disabled mod.
    m_enabled = file.suffix() != QLatin1String("disabled");
}

QString Mod::name() const
{
    if (!m_local_details.name.isEmpty())
        return m_local_details.name;
    return Resource::name();
}

QString Mod::mod_id() const
{
    if (!m_local_details.mod_id.isEmpty())
        return m_local_details.mod_id;
    return Resource::name();
}

// Looks at the declared id itself, because mod_id() falls back to the file-based name and would
// hide a missing one.
bool Mod::valid() const
{
    return !m_local_details.mod_id.isEmpty();
}

// The platform's page has precedence over the address the mod declares.
QString Mod::homepage() const
{
    const QString platformPage = Resource::homepage();
    if (!platformPage.isEmpty())
        return platformPage;
    return m_local_details.homeurl;
}

QStringList Mod::mcVersions() const
{
    if (const auto record = metadata())
        return record->mcVersions;
    return {};
}

QString Mod::releaseType() const
{
    if (const auto record = metadata())
        return record->releaseType.toString();
    // Without a record, the text of a default-built release type is shown.
    return ModPlatform::IndexedVersionType().toString();
}

QString Mod::side() const
{
    const auto record = metadata();
    if (!record)
        return QStringLiteral("both");
    switch (record->side) {
        case ModPlatform::Side::Client:
            return QStringLiteral("client");
        case ModPlatform::Side::Server:
            return QStringLiteral("server");
        case ModPlatform::Side::Both:
            return QStringLiteral("both");
        case ModPlatform::Side::None:
            break;
    }
    // A record whose side is None gives an empty text, unlike a missing record, which counts as
    // "both".
    return {};
}

QString Mod::loaders() const
{
    const auto record = metadata();
    if (!record)
        return {};
    QStringList names;
    for (ModPlatform::ModLoaderType loader : ModPlatform::modLoaderTypesToList(record->loaders))
        names.append(ModPlatform::getModLoaderAsString(loader));
    return names.join(QStringLiteral(", "));
}

int Mod::compare(const Resource& other, SortType type) const
{
    // A sort compares each row with many others: the keys every resource has skip the cast.
    switch (type) {
        case SortType::VERSION:
        case SortType::SIDE:
        case SortType::LOADERS:
        case SortType::RELEASE_TYPE:
        case SortType::REQUIRES:
        case SortType::REQUIRED_BY:
        case SortType::MC_VERSIONS:
            break;
        default:
            return Resource::compare(other, type);
    }
    // Rows that are not mods have none of these keys, so the base class decides their order.
    const auto* mod = qobject_cast<const Mod*>(&other);
    if (!mod)
        return Resource::compare(other, type);

    switch (type) {
        case SortType::VERSION:
            return compareValues(Version(details().version), Version(mod->details().version));
        case SortType::SIDE:
            return side().compare(mod->side(), Qt::CaseInsensitive);
        case SortType::LOADERS:
            return loaders().compare(mod->loaders(), Qt::CaseInsensitive);
        case SortType::RELEASE_TYPE:
            return releaseType().compare(mod->releaseType(), Qt::CaseInsensitive);
        case SortType::REQUIRES:
            return compareValues(requiresCount(), mod->requiresCount());
        case SortType::REQUIRED_BY:
            return compareValues(requiredByCount(), mod->requiredByCount());
        case SortType::MC_VERSIONS: {
            const QStringList mine = mcVersions();
            const QStringList theirs = mod->mcVersions();
            const qsizetype common = std::min(mine.size(), theirs.size());
            // Versions are compared pair by pair and the first difference decides. With 1.20
            // against 1.20, 1.20.1 the one common pair is equal, so the lengths 1 and 2 decide.
            for (qsizetype i = 0; i < common; ++i) {
                const int result = compareValues(Version(mine.at(i).trimmed()), Version(theirs.at(i).trimmed()));
                if (result != 0)
                    return result;
            }
            return compareValues(mine.size(), theirs.size());
        }
        default:
            return Resource::compare(other, type);
    }
}

QStringList Mod::searchTexts() const
{
    // The short texts a search most often means come first.
    return Resource::searchTexts() << m_local_details.description << m_local_details.authors;
}

QPixmap Mod::icon(QSize size, Qt::AspectRatioMode mode) const
{
    ResourceIconCache& cache = ResourceIconCache::instance();
    QPixmap cached;
    if (cache.find(m_icon_cache_key, &cached))
        return scaledTo(cached, size, mode);

    // An earlier load failed; only new details naming an icon file try again.
    if (!m_icon_ever_cached && m_icon_load_attempted)
        return {};
    if (m_local_details.icon_file.isEmpty())
        return {};

    if (m_icon_ever_cached) {
        qDebug() << "Mod" << name() << "Had it's icon evicted from the cache. reloading...";
        cache.markCacheMissByEviction();
    }
    // Set before loading, so that a first load that fails is remembered and not repeated on each
    // repaint.
    m_icon_load_attempted = true;

    QPixmap loaded;
    if (!ModUtils::loadIconFile(*this, &loaded))
        return {};
    return scaledTo(loaded, size, mode);
}

QPixmap Mod::setIcon(const QImage& image) const
{
    QMutexLocker locker(&m_icon_lock);
    ResourceIconCache& cache = ResourceIconCache::instance();
    // The replaced pixmap is dropped from the cache first, since its key is about to be
    // overwritten and nothing here could reach it afterwards.
    if (m_icon_cache_key.isValid())
        cache.remove(m_icon_cache_key);

    // Expanding makes the shorter side 64 and lets the longer one exceed it: 200 by 100 becomes
    // 128 by 64.
    QPixmap pixmap = QPixmap::fromImage(image.scaled(64, 64, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    m_icon_cache_key = cache.insert(pixmap);
    m_icon_ever_cached = true;
    m_icon_load_attempted = true;
    return pixmap;
}

void Mod::applyParsedDetails(ModDetails&& details)
{
    m_is_resolving = false;
    m_is_resolved = true;
    m_local_details = std::move(details);
    // Description and authors are part of the search texts, so texts gathered from the old details
    // no longer hold.
    forgetSearchTexts();
    // The file name is read from the member because details has been moved from by now.
    if (!m_local_details.icon_file.isEmpty())
        m_icon_load_attempted = false;
}
