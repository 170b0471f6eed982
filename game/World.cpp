#include "World.h"

#include <archive_entry.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sstream>
#include <stdexcept>
#include <typeinfo>

#include "FileSystem.h"
#include "FileSystemCopy.h"
#include "FileSystemLinks.h"
#include "GZip.h"
#include "PSaveFile.h"
#include "archive/ArchiveReader.h"
#include "archive/ZVTZip.h"
#include "nbt/io/stream_reader.h"
#include "nbt/io/stream_writer.h"
#include "nbt/nbt_tags.h"

namespace {

const QString levelDatName = QStringLiteral("level.dat");
// Real level.dat files inflate to well below a megabyte even with large mod registries; more is
// no level.dat worth reading.
constexpr qsizetype maxLevelDatSize = 8 * 1024 * 1024;

template <class Tag>
std::optional<typename Tag::value_type> readPrimitive(const nbt::value& parent, const char* name, const char* kind, const char* target)
{
    try {
        const nbt::value& child = parent.at(name);
        if (child.get_type() != Tag::type)
            return std::nullopt;
        return child.as<Tag>().get();
    } catch (const std::out_of_range&) {
        qWarning() << kind << "NBT tag" << name << "could not be found.";
    } catch (const std::bad_cast&) {
        qWarning() << "NBT tag" << name << "could not be converted to" << target;
    }
    return std::nullopt;
}

}  // namespace

std::unique_ptr<nbt::tag_compound> parseLevelDat(const QByteArray& data)
{
    QByteArray inflated;
    if (!GZip::unzip(data, inflated, maxLevelDatSize)) {
        qWarning() << "Unable to parse level.dat: not gzip data, damaged, or larger than" << maxLevelDatSize << "bytes inflated";
        return nullptr;
    }
    try {
        auto [name, root] = nbt::io::read_compound(inflated.constData(), static_cast<std::size_t>(inflated.size()));
        if (!name.empty() || !root)
            return nullptr;
        return std::move(root);
    } catch (const nbt::io::input_error& e) {
        qWarning() << "Unable to parse level.dat:" << e.what();
        return nullptr;
    }
}

QString getDatFromFS(const QFileInfo& world, const QString& file)
{
    if (!world.isDir())
        return QString();
    const QString path = QDir(world.absoluteFilePath()).absoluteFilePath(file);
    if (!QFileInfo::exists(path))
        return QString();
    return path;
}

QByteArray getDatDataFromFS(const QFileInfo& world, const QString& file)
{
    const QString path = getDatFromFS(world, file);
    if (path.isNull())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

std::optional<qint64> read_long(const nbt::value& parent, const char* name)
{
    return readPrimitive<nbt::tag_long>(parent, name, "Long", "long.");
}

std::optional<int> read_int(const nbt::value& parent, const char* name)
{
    return readPrimitive<nbt::tag_int>(parent, name, "Int", "int.");
}

std::optional<QString> read_string(const nbt::value& parent, const char* name)
{
    try {
        const nbt::value& child = parent.at(name);
        if (child.get_type() != nbt::tag_type::String)
            return std::nullopt;
        return QString::fromStdString(child.as<nbt::tag_string>().get());
    } catch (const std::out_of_range&) {
        qWarning() << "String NBT tag" << name << "could not be found.";
    } catch (const std::bad_cast&) {
        qWarning() << "NBT tag" << name << "could not be converted to string.";
    }
    return std::nullopt;
}

World::World(const QFileInfo& file) : m_containerFile(file), m_folderName(file.fileName())
{
    if (file.isFile()) {
        if (file.suffix() == QLatin1String("zip"))
            readFromZip(file);
        return;
    }
    if (!file.isDir())
        return;

    const QString icon = QDir(file.absoluteFilePath()).absoluteFilePath(QStringLiteral("icon.png"));
    if (QFileInfo::exists(icon))
        m_iconFile = icon;

    const QByteArray levelDat = getDatDataFromFS(file, levelDatName);
    if (levelDat.isEmpty())
        return;
    m_lastModified = file.lastModified();
    loadFromLevelDat(levelDat);

    if (m_seed != 0)
        return;
    const QByteArray genSettings = getDatDataFromFS(file, QStringLiteral("data/minecraft/world_gen_settings.dat"));
    if (genSettings.isEmpty())
        return;
    auto root = parseLevelDat(genSettings);
    if (!root)
        return;
    try {
        if (auto seed = read_long(root->at("data"), "seed"))
            m_seed = *seed;
    } catch (const std::out_of_range&) {
    }
}

void World::readFromZip(const QFileInfo& file)
{
    ZVTZip::ArchiveReader reader(file.absoluteFilePath());
    reader.parse([this](ZVTZip::ArchiveReader::File* entry, bool& stop) {
        const QString path = entry->filename();
        const QString last = path.section(QLatin1Char('/'), -1);
        if (last.compare(levelDatName, Qt::CaseInsensitive) != 0)
            return entry->skip();
        m_containerOffsetPath = path.chopped(levelDatName.size());
        archive_entry* header = entry->entry();
        const qint64 ms = qint64(archive_entry_mtime(header)) * 1000 + archive_entry_mtime_nsec(header) / 1000000;
        m_lastModified = QDateTime::fromMSecsSinceEpoch(ms);
        loadFromLevelDat(entry->readAll());
        m_valid = true;
        stop = true;
        return true;
    });
}

void World::loadFromLevelDat(const QByteArray& data)
{
    auto root = parseLevelDat(data);
    if (!root) {
        m_valid = false;
        return;
    }
    const nbt::value* levelData = nullptr;
    try {
        levelData = &root->at("Data");
    } catch (const std::out_of_range& e) {
        qWarning() << "Unable to read NBT tags from " << m_folderName << ": " << e.what();
        m_valid = false;
        return;
    }
    m_valid = levelData->get_type() == nbt::tag_type::Compound;
    if (!m_valid)
        return;

    m_levelName = read_string(*levelData, "LevelName").value_or(m_folderName);
    if (auto lastPlayed = read_long(*levelData, "LastPlayed"))
        m_lastPlayed = QDateTime::fromMSecsSinceEpoch(*lastPlayed);
    else
        m_lastPlayed = m_lastModified;
    m_gameType = GameType(read_int(*levelData, "GameType"));

    std::optional<qint64> seed;
    const auto& dataCompound = levelData->as<nbt::tag_compound>();
    if (dataCompound.has_key("WorldGenSettings"))
        seed = read_long(dataCompound.at("WorldGenSettings"), "seed");
    if (!seed)
        seed = read_long(*levelData, "RandomSeed");
    m_seed = seed.value_or(0);

    qDebug() << "World Name:" << m_levelName;
    qDebug() << "Last Played:" << m_lastPlayed.toString();
    if (seed)
        qDebug() << "Seed:" << *seed;
    qDebug() << "Size:" << m_sizeOnDisk;
    qDebug() << "GameType:" << m_gameType.toLogString();
}

bool World::destroy()
{
    if (!m_valid)
        return false;
    const QString path = m_containerFile.absoluteFilePath();
    if (!FS::isFlatpak() && FS::trash(path))
        return true;
    const QFileInfo current(path);
    if (current.isDir())
        return QDir(path).removeRecursively();
    if (current.isFile() || current.isSymLink())
        return QFile::remove(path);
    return true;
}

void World::rename(const QString& newName)
{
    if (m_containerFile.isFile())
        return;

    const QByteArray levelDat = getDatDataFromFS(m_containerFile, levelDatName);
    if (levelDat.isEmpty())
        return;
    auto root = parseLevelDat(levelDat);
    if (!root || !root->has_key("Data", nbt::tag_type::Compound))
        return;
    root->at("Data").as<nbt::tag_compound>().put("LevelName", newName.toStdString());

    std::ostringstream out;
    bool serialised = true;
    try {
        nbt::io::write_tag("", *root, out);
    } catch (const std::exception& e) {
        qWarning() << "Unable to write level.dat:" << e.what();
        serialised = false;
    }
    QByteArray compressed;
    const QString path = getDatFromFS(m_containerFile, levelDatName);
    if (serialised && GZip::zip(QByteArray::fromStdString(out.str()), compressed) && !path.isNull()) {
        PSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            // The flush is checked: the commit does not report a failed one.
            if (file.write(compressed) == compressed.size() && file.flush())
                file.commit();
            else
                file.cancelWriting();
        }
    }

    m_levelName = newName;

    // A name whose folder form is the folder's own name keeps the folder where it is: the
    // free-name search would otherwise count the world itself as taken.
    if (FS::RemoveInvalidFilenameChars(m_levelName) == m_folderName)
        return;
    const QDir parent = QFileInfo(m_containerFile.absoluteFilePath()).dir();
    const QString folder = FS::DirNameFromString(m_levelName, parent.absolutePath());
    if (folder.isEmpty() || FS::PathCombineSafe(parent.absolutePath(), folder).isEmpty()) {
        qWarning() << "No free folder name for the world" << m_levelName << "in" << parent.absolutePath();
        return;
    }
    QDir(parent).rename(m_folderName, folder);
}

void World::install(const QString& to, const QString& name)
{
    // An archive whose level.dat could not be read has no level name: it is named after
    // its file instead, so that the new folder is never the saves folder itself.
    const QString displayName = m_levelName.isEmpty() ? m_containerFile.completeBaseName() : m_levelName;
    const QString folder = FS::DirNameFromString(displayName, to);
    const QString target = folder.isEmpty() ? QString() : FS::PathCombineSafe(to, folder);
    if (target.isEmpty()) {
        qWarning() << "No free folder name for the world" << displayName << "in" << to;
        return;
    }
    if (!FS::ensureFolderPathExists(to))
        return;

    // Built in a hidden sibling and renamed into place once whole: a failed install leaves
    // nothing in the saves folder that could list as a world.
    QTemporaryDir staging(QDir(to).absoluteFilePath(QStringLiteral(".installing-XXXXXX")));
    if (!staging.isValid()) {
        qWarning() << "Cannot prepare the install of the world" << displayName << "in" << to << ":" << staging.errorString();
        return;
    }
    bool ok = false;
    if (m_containerFile.isFile()) {
        ZVTZip::ArchiveReader reader(m_containerFile.absoluteFilePath());
        ok = ZVTZip::extractSubDir(reader, m_containerOffsetPath, staging.path()).has_value();
    } else if (m_containerFile.isDir()) {
        FS::copy copy(m_containerFile.absoluteFilePath(), staging.path());
        ok = copy();
    }
    if (!ok) {
        qWarning() << "Installing the world" << displayName << "failed";
        return;
    }
    if (!QDir().rename(staging.path(), target)) {
        qWarning() << "Cannot move the installed world" << displayName << "to" << target;
        return;
    }
    staging.setAutoRemove(false);
    // The staging folder was private to the owner; a world folder is not.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                      QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);

    if (!name.isEmpty() && name != m_levelName) {
        World installed{QFileInfo(target)};
        if (installed.isValid())
            installed.rename(name);
    }
}

bool World::isSymLinkUnder(const QString& instPath) const
{
    if (m_containerFile.isSymLink())
        return true;
    const QDir instDir(instPath);
    return instDir.relativeFilePath(m_containerFile.absoluteFilePath()) != instDir.relativeFilePath(m_containerFile.canonicalFilePath());
}

bool World::isMoreThanOneHardLink() const
{
    if (m_containerFile.isDir())
        return FS::hardLinkCount(QDir(m_containerFile.absoluteFilePath()).absoluteFilePath(levelDatName)) > 1;
    return FS::hardLinkCount(m_containerFile.absoluteFilePath()) > 1;
}
