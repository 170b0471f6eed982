/*
 * Derives a content item's kind, display name, size and enabled state from its file, and changes
 * that file when the item is disabled, enabled or deleted. On disk the disabled state is the
 * ".disabled" suffix, so switching it is a rename followed by a new parse. Platform metadata, once
 * set, replaces the file-based name. Search texts and the sort name are cached from these names,
 * so a change to either source has to drop them.
 */
#include "content/Resource.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

#include "FileSystem.h"
#include "StringUtils.h"
#include "content/modplatform/Packwiz.h"

namespace {

const QString s_curseforgeProjectsUrl = QStringLiteral("https://www.curseforge.com/projects/");
const QString s_modrinthModsUrl = QStringLiteral("https://modrinth.com/mod/");

const QString s_disabledSuffix = QStringLiteral(".disabled");

// The name without a leading "the" or "teh" and the spaces after it, in any case: read from the
// first characters instead of by an expression.
QStringView withoutArticle(QStringView name)
{
    const auto isArticle = [](QStringView word) {
        return word.compare(u"the", Qt::CaseInsensitive) == 0 || word.compare(u"teh", Qt::CaseInsensitive) == 0;
    };
    // The space is required, so "Theory" keeps its first letters, while "The  Aether" is compared
    // as "Aether".
    if (name.size() > 3 && name[3] == u' ' && isArticle(name.first(3))) {
        qsizetype end = 4;
        while (end < name.size() && name[end] == u' ')
            ++end;
        name = name.sliced(end);
    }
    return name.trimmed();
}

}  // namespace

Resource::Resource(QObject* parent) : QObject(parent)
{
}

Resource::Resource(QFileInfo file_info) : m_file_info(std::move(file_info))
{
    parseFile();
}

void Resource::parseFile()
{
    forgetSearchTexts();
    QString file_name = m_file_info.fileName();
    // The id is the full file name, taken before any suffix is cut: "a.jar" and "a.jar.disabled"
    // are different ids, and the folder load task pairs files by them.
    m_internal_id = file_name;
    m_type = ResourceType::UNKNOWN;

    if (m_file_info.isDir()) {
        const QDir folder(m_file_info.filePath());
        // For a folder the size is its number of direct entries, for a file it is bytes.
        m_size_info = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
        m_size_str = QStringLiteral("%1 %2").arg(m_size_info).arg(m_size_info == 1 ? QObject::tr("item") : QObject::tr("items"));
    } else {
        m_size_info = m_file_info.size();
        m_size_str = StringUtils::humanReadableFileSize(static_cast<double>(m_size_info), true);
    }

    if (m_file_info.isDir()) {
        m_type = ResourceType::FOLDER;
        m_name = file_name;
    } else if (m_file_info.isFile()) {
        // The suffix goes first so that the real extension shows: "a.jar.disabled" becomes
        // "a.jar", then the ZIPFILE named "a".
        if (file_name.endsWith(s_disabledSuffix)) {
            file_name.chop(s_disabledSuffix.size());
            m_enabled = false;
        }

        if (file_name.endsWith(QLatin1String(".zip")) || file_name.endsWith(QLatin1String(".jar"))) {
            m_type = ResourceType::ZIPFILE;
            file_name.chop(4);
        } else if (file_name.endsWith(QLatin1String(".nilmod"))) {
            m_type = ResourceType::ZIPFILE;
            file_name.chop(7);
        } else if (file_name.endsWith(QLatin1String(".litemod"))) {
            m_type = ResourceType::LITEMOD;
            file_name.chop(8);
        } else {
            // The extension stays in the name here, so "notes.txt" is shown as "notes.txt".
            m_type = ResourceType::SINGLEFILE;
        }
        m_name = file_name;
    }

    m_changed_date_time = m_file_info.lastModified();
    m_known_links.reset();
}

QString Resource::name() const
{
    if (m_metadata)
        return m_metadata->name;
    return m_name;
}

QString Resource::provider() const
{
    if (!m_metadata)
        return QCoreApplication::translate("Resource", "Unknown");
    switch (m_metadata->provider) {
        case ModPlatform::ResourceProvider::Modrinth:
            return QStringLiteral("Modrinth");
        case ModPlatform::ResourceProvider::Flame:
            return QStringLiteral("CurseForge");
    }
    return {};
}

QString Resource::homepage() const
{
    if (!m_metadata)
        return {};
    const QString base = m_metadata->provider == ModPlatform::ResourceProvider::Flame ? s_curseforgeProjectsUrl : s_modrinthModsUrl;
    return base + m_metadata->projectId.toString();
}

int Resource::compare(const Resource& other, SortType type) const
{
    switch (type) {
        case SortType::NAME:
            return sortName().compare(other.sortName(), Qt::CaseInsensitive);
        case SortType::DATE:
            return compareValues(dateTimeChanged(), other.dateTimeChanged());
        case SortType::PROVIDER:
            return provider().compare(other.provider(), Qt::CaseInsensitive);
        case SortType::SIZE:
            // Entry counts and bytes do not compare, so folders come before everything else; two
            // folders, or two files of any kind, go by number.
            if (m_type != other.type()) {
                if (m_type == ResourceType::FOLDER)
                    return -1;
                if (other.type() == ResourceType::FOLDER)
                    return 1;
            }
            return compareValues(sizeInfo(), other.sizeInfo());
        case SortType::FILE_NAME:
            return QString::localeAwareCompare(fileinfo().fileName(), other.fileinfo().fileName());
        default:
            // ENABLED, and every key a resource kind does not order itself: disabled first.
            return compareValues(enabled(), other.enabled());
    }
}

// The reference points into the cache and lasts until forgetSearchTexts drops it.
const QString& Resource::sortName() const
{
    if (!m_sort_name) {
        // Most names have nothing to strip: those are shared, not copied.
        const QString full = name();
        const QStringView compared = withoutArticle(full);
        m_sort_name.emplace(compared.size() == full.size() ? full : compared.toString());
    }
    return *m_sort_name;
}

bool Resource::applyFilter(const TextFilter& filter) const
{
    if (!m_search_texts)
        m_search_texts.emplace(searchTexts());
    return filter.matchesAny(*m_search_texts);
}

QStringList Resource::searchTexts() const
{
    return {name(), m_file_info.fileName()};
}

void Resource::setMetadata(std::shared_ptr<Packwiz::V1::Mod>&& metadata)
{
    // Other states stay as they are, so a record read before its file is seen is not taken for
    // installed.
    if (m_status == ResourceStatus::NO_METADATA)
        m_status = ResourceStatus::INSTALLED;
    m_metadata = std::move(metadata);
    // The name now comes from the metadata, so texts cached from the file name are stale.
    forgetSearchTexts();
}

void Resource::updateIssues(const std::optional<QString>& instanceGameVersion)
{
    m_issues.clear();
    if (!m_metadata || !instanceGameVersion)
        return;
    // A record without versions raises no issue. An empty instance version is still compared, so
    // it counts as a mismatch unless the list holds an empty entry.
    if (!m_metadata->mcVersions.isEmpty() && !m_metadata->mcVersions.contains(*instanceGameVersion))
        m_issues.append(QT_TRANSLATE_NOOP("Resource", "Not marked as compatible with the instance's game version."));
}

bool Resource::enable(EnableAction action)
{
    // Folders are not switched by renaming, and a missing or destroyed item has no file to rename.
    if (m_type == ResourceType::UNKNOWN || m_type == ResourceType::FOLDER)
        return false;

    const bool enable = action == EnableAction::TOGGLE ? !m_enabled : action == EnableAction::ENABLE;
    if (enable == m_enabled)
        return false;

    QString path = m_file_info.absoluteFilePath();
    if (enable) {
        // Without this check the chop would cut nine characters off a real name.
        if (!path.endsWith(s_disabledSuffix))
            return false;
        path.chop(s_disabledSuffix.size());
    } else {
        path += s_disabledSuffix;
        // A disabled twin already sits there: this file becomes "<name>.duplicate" instead.
        if (QFileInfo::exists(path))
            path = FS::getUniqueResourceName(path);
    }

    // QFile::rename does not overwrite, so enabling fails when a file with the plain name already
    // exists. Up to here no field has changed, so a failure leaves the resource as it was.
    if (!QFile::rename(m_file_info.absoluteFilePath(), path))
        return false;

    m_file_info = QFileInfo(path);
    parseFile();
    // Set after parsing, which can turn the flag off but not on: an enabled file would stay marked
    // disabled, and a "<name>.duplicate" has no suffix to tell that it is disabled.
    m_enabled = enable;
    return true;
}

bool Resource::destroy(const QDir& index_dir, bool preserve_metadata, bool attempt_trash)
{
    m_type = ResourceType::UNKNOWN;

    if (!preserve_metadata) {
        qDebug() << QStringLiteral("Destroying metadata for '%1' on purpose").arg(name());
        destroyMetadata(index_dir);
    }

    // When the trash is refused or fails, the item is deleted for good.
    if (attempt_trash && FS::trash(m_file_info.filePath()))
        return true;
    return FS::deletePath(m_file_info.filePath());
}

void Resource::destroyMetadata(const QDir& index_dir)
{
    // Without a record there is no index file of this resource; one found by its display
    // name would belong to another (a managed copy of the same mod).
    if (!m_metadata)
        return;
    QString slug = m_metadata->slug;
    Packwiz::V1::deleteModIndex(index_dir, slug);
    m_metadata.reset();
    forgetSearchTexts();
}

bool Resource::isSymLinkUnder(const QString& instPath, const QString& realFolder) const
{
    if (m_file_info.isSymLink())
        return true;
    const QString real = realFolder.isEmpty() ? m_file_info.canonicalFilePath() : realFolder + QLatin1Char('/') + m_file_info.fileName();
    const QDir instance(instPath);
    // Any link along the way makes the two paths differ. If "mods" in the instance points to a
    // folder "shared" beside the instance, "mods/a.jar" is compared with "../shared/a.jar".
    return instance.relativeFilePath(m_file_info.absoluteFilePath()) != instance.relativeFilePath(real);
}
