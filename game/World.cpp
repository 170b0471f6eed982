/*
 * Reads a saved world from its level.dat, in a folder or in a zip archive, and changes it on disk.
 * The constructor finds level.dat, inflates and parses it, and takes from it the name, play time,
 * game mode and seed, along with the two flags that destroy and install consult. Reading failures
 * end in empty results or a false flag, while rename and install hand the caller a translated
 * reason. Both of those get their data ready before the visible folder changes, and undo or
 * discard their work when a later step fails.
 */
#include "World.h"

#include <archive_entry.h>

#include <QCoreApplication>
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
#include "PackGuard.h"
#include "archive/ArchiveReader.h"
#include "archive/ZVTZip.h"
#include "nbt/io/stream_reader.h"
#include "nbt/io/stream_writer.h"
#include "nbt/nbt_tags.h"

namespace {

// Its length also tells readFromZip how much to cut off an entry path, so the match there may
// ignore case but must cover the whole name.
const QString levelDatName = QStringLiteral("level.dat");
// Real level.dat files inflate to well below a megabyte even with large mod registries; more is
// no level.dat worth reading.
constexpr qsizetype maxLevelDatSize = 8 * 1024 * 1024;

// Shared body of read_long and read_int: looks the child up by name, checks its type and returns
// the plain number. The kind and target texts serve just to word the warnings.
template <class Tag>
std::optional<typename Tag::value_type> readPrimitive(const nbt::value& parent, const char* name, const char* kind, const char* target)
{
    try {
        const nbt::value& child = parent.at(name);
        // Checked before the cast, so a child of another type, such as an Int where a Long is
        // wanted, gives an empty result without an exception or a warning. Numbers are not
        // widened.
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

// World is no QObject and the free functions here have no tr() of their own, so the texts share
// the explicit context "World".
QString trWorld(const char* text)
{
    return QCoreApplication::translate("World", text);
}

// The saves folder lists no folder whose name starts with a dot: a level name such as "..",
// "../../x" or ".hidden" must not give one, or the world would be there and never shown. Such
// a name loses its leading dots (and the hyphens and blanks among them); empty means none left.
QString visibleFolderName(const QString& name)
{
    // Slashes turn into hyphens first, which is why hyphens count as leading rubbish below:
    // "../../x" becomes "..-..-x", six characters are skipped and "x" remains. A name that starts
    // with a hyphen but no dot is returned as it is.
    const QString cleaned = FS::RemoveInvalidFilenameChars(name, QLatin1Char('-'));
    if (!cleaned.startsWith(QLatin1Char('.')))
        return cleaned;
    qsizetype start = 0;
    while (start < cleaned.size() &&
           (cleaned.at(start) == QLatin1Char('.') || cleaned.at(start) == QLatin1Char('-') || cleaned.at(start).isSpace()))
        ++start;
    return cleaned.mid(start);
}

// Turns the report of a failed extraction into a sentence for the user. The caller asks for it
// after ruling out Failure::None, so the default branch stands for the remaining real failures.
QString extractionFailure(const ZVTZip::ExtractReport& report)
{
    using Failure = ZVTZip::ExtractReport::Failure;
    switch (report.failure) {
        case Failure::Outside:
            return trWorld("It holds the entry \"%1\", which would be written outside the world's folder.").arg(report.entryName);
        case Failure::Link:
            return trWorld("It holds the link \"%1\", which leads outside the world's folder.").arg(report.entryName);
        case Failure::BadName:
            return trWorld("It holds an entry whose name is not valid text.");
        case Failure::Write:
        case Failure::TooLarge:
            return trWorld("Writing %1 failed.").arg(report.path);
        default:
            return trWorld("The archive is damaged or cannot be read.");
    }
}

}  // namespace

// Inflates under a size limit, then parses. The limit of 8 * 1024 * 1024 = 8388608 bytes bounds
// the memory a small but highly compressed file can claim. The constructor also uses this for
// world_gen_settings.dat, so the warnings name level.dat in that case too.
std::unique_ptr<nbt::tag_compound> parseLevelDat(const QByteArray& data)
{
    QByteArray inflated;
    if (!GZip::unzip(data, inflated, maxLevelDatSize)) {
        qWarning() << "Unable to parse level.dat: not gzip data, damaged, or larger than" << maxLevelDatSize << "bytes inflated";
        return nullptr;
    }
    try {
        auto [name, root] = nbt::io::read_compound(inflated.constData(), static_cast<std::size_t>(inflated.size()));
        // The root compound of such a document carries an empty name; a named root is taken as
        // some other NBT file.
        if (!name.empty() || !root)
            return nullptr;
        // A structured binding is not moved implicitly on return, and a unique_ptr cannot be
        // copied, so the move has to be spelled out.
        return std::move(root);
    } catch (const nbt::io::input_error& e) {
        qWarning() << "Unable to parse level.dat:" << e.what();
        return nullptr;
    }
}

// Callers tell a missing file by isNull(), so the failure paths return a null string.
QString getDatFromFS(const QFileInfo& world, const QString& file)
{
    if (!world.isDir())
        return QString();
    const QString path = QDir(world.absoluteFilePath()).absoluteFilePath(file);
    if (!QFileInfo::exists(path))
        return QString();
    return path;
}

// A missing file, one that cannot be opened and one of zero bytes give the same empty result.
// Callers that must tell them apart ask getDatFromFS as well.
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

// Does not go through readPrimitive, because the tag holds a std::string and the caller wants a
// QString, decoded from UTF-8.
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

// Leaves the record invalid when it returns early, since both flags start as false. A zip goes
// through readFromZip; a folder is read in place, and its icon is noted even when level.dat turns
// out to be unreadable.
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

    // Recorded apart from the contents: a level.dat that exists but is empty or cannot be opened
    // must still make the world count as unreadable instead of as no world at all.
    m_levelDatFound = !getDatFromFS(file, levelDatName).isNull();
    const QByteArray levelDat = getDatDataFromFS(file, levelDatName);
    if (levelDat.isEmpty())
        return;
    // Set before the parsing, because loadFromLevelDat falls back on it when there is no
    // LastPlayed value.
    m_lastModified = file.lastModified();
    loadFromLevelDat(levelDat);

    // Zero stands for "no seed found", so a world whose seed really is 0 also takes the look at
    // the second file below.
    if (m_seed != 0)
        return;
    const QByteArray genSettings = getDatDataFromFS(file, QStringLiteral("data/minecraft/world_gen_settings.dat"));
    if (genSettings.isEmpty())
        return;
    auto root = parseLevelDat(genSettings);
    if (!root)
        return;
    try {
        // A missing "data" throws here, outside the catch blocks of read_long, and needs the
        // handler below; the seed then stays 0.
        if (auto seed = read_long(root->at("data"), "seed"))
            m_seed = *seed;
    } catch (const std::out_of_range&) {
    }
}

// Walks the archive until the first entry whose last path part is level.dat, at whatever depth,
// and takes the folder around it as the world. Without such an entry both flags stay false, and
// install reports that no world was found.
void World::readFromZip(const QFileInfo& file)
{
    ZVTZip::ArchiveReader reader(file.absoluteFilePath());
    reader.parse([this](ZVTZip::ArchiveReader::File* entry, bool& stop) {
        const QString path = entry->filename();
        const QString last = path.section(QLatin1Char('/'), -1);
        if (last.compare(levelDatName, Qt::CaseInsensitive) != 0)
            return entry->skip();
        // What remains is the world's prefix inside the archive, which install hands to the
        // extraction: "Backup/MyWorld/level.dat" gives "Backup/MyWorld/", and a level.dat at the
        // top gives an empty prefix.
        m_containerOffsetPath = path.chopped(levelDatName.size());
        archive_entry* header = entry->entry();
        // Seconds and nanoseconds are joined into milliseconds: 5 s and 250000000 ns give 5000 +
        // 250 = 5250. Widening to qint64 comes before the multiplication, so the product does not
        // overflow a 32-bit time.
        const qint64 ms = qint64(archive_entry_mtime(header)) * 1000 + archive_entry_mtime_nsec(header) / 1000000;
        m_lastModified = QDateTime::fromMSecsSinceEpoch(ms);
        // A level.dat that cannot be read makes no world to install: extracted, it would be a
        // folder that neither the game nor the worlds page can use.
        m_levelDatFound = true;
        loadFromLevelDat(entry->readAll());
        // One archive gives one world; entries after the first match are not looked at.
        stop = true;
        return true;
    });
}

// Sets m_valid on each path out. The other values are filled in after "Data" has proved to be a
// compound, so a failed load leaves them as they were.
void World::loadFromLevelDat(const QByteArray& data)
{
    auto root = parseLevelDat(data);
    if (!root) {
        m_valid = false;
        return;
    }
    // Points into the tree owned by root, so it must not be used after this method returns.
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

    // A world without a readable LevelName is still valid and goes by its folder name, or by the
    // archive's file name.
    m_levelName = read_string(*levelData, "LevelName").value_or(m_folderName);
    if (auto lastPlayed = read_long(*levelData, "LastPlayed"))
        m_lastPlayed = QDateTime::fromMSecsSinceEpoch(*lastPlayed);
    else
        m_lastPlayed = m_lastModified;
    // The optional is passed on whole, so GameType itself deals with a missing value.
    m_gameType = GameType(read_int(*levelData, "GameType"));

    std::optional<qint64> seed;
    const auto& dataCompound = levelData->as<nbt::tag_compound>();
    // The seed inside WorldGenSettings is preferred, and RandomSeed is asked when that gives
    // nothing. Testing for the key first avoids a needless warning for worlds without it.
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

// Needs either flag, so a folder without a level.dat is not touched. The record itself is left
// unchanged; the world list drops the row after a true result.
bool World::destroy()
{
    if (!m_valid && !m_levelDatFound)
        return false;
    const QString path = m_containerFile.absoluteFilePath();
    if (!FS::isFlatpak() && FS::trash(path))
        return true;
    // Built afresh because m_containerFile may hold cached facts from the time of the scan.
    const QFileInfo current(path);
    // A linked world goes as the link: emptying it would delete the world it leads to.
    if (current.isFile() || current.isSymLink())
        return QFile::remove(path);
    if (current.isDir())
        return QDir(path).removeRecursively();
    // Nothing is left at the path, so a world that has already vanished counts as deleted.
    return true;
}

// Works in three stages: build the new level.dat in memory, move the folder, write the file. A
// failure in the first stage leaves the disk untouched, and the fields change after all three have
// succeeded.
bool World::rename(const QString& newName, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (m_containerFile.isFile())
        return fail(trWorld("A world kept in a zip file cannot be renamed."));

    const QByteArray levelDat = getDatDataFromFS(m_containerFile, levelDatName);
    auto root = levelDat.isEmpty() ? nullptr : parseLevelDat(levelDat);
    // Read again from disk instead of trusting m_valid, so the other values written back are the
    // current ones. The type test lets the cast below succeed.
    if (!root || !root->has_key("Data", nbt::tag_type::Compound))
        return fail(trWorld("Its level.dat could not be read."));
    root->at("Data").as<nbt::tag_compound>().put("LevelName", newName.toStdString());

    std::ostringstream out;
    try {
        nbt::io::write_tag("", *root, out);
    } catch (const std::exception& e) {
        qWarning() << "Unable to write level.dat:" << e.what();
        return fail(trWorld("Its level.dat could not be written."));
    }
    QByteArray compressed;
    if (!GZip::zip(QByteArray::fromStdString(out.str()), compressed))
        return fail(trWorld("Its level.dat could not be written."));

    // The folder moves first and moves back when level.dat cannot be written: a move is surer to
    // undo than a write. A name whose folder form is the folder's own name keeps the folder where
    // it is (the free-name search would otherwise count the world itself as taken), and so does a
    // name with no visible folder form.
    const QDir parent = QFileInfo(m_containerFile.absoluteFilePath()).dir();
    // Tracks where the world lies right now. As long as it equals m_folderName nothing has been
    // moved, and both the rollback and the field update below rely on that comparison.
    QString folder = m_folderName;
    const QString base = visibleFolderName(newName);
    if (!base.isEmpty() && base != m_folderName) {
        const QString free = FS::DirNameFromString(base, parent.absolutePath());
        // Having no usable folder name does not stop the rename: the folder keeps its name and
        // just the level name changes. A move that was tried and failed does stop it.
        if (free.isEmpty() || FS::PathCombineSafe(parent.absolutePath(), free).isEmpty()) {
            qWarning() << "No free folder name for the world" << newName << "in" << parent.absolutePath();
        } else if (!QDir(parent).rename(m_folderName, free)) {
            qWarning() << "Cannot move the world folder" << m_folderName << "to" << free << "in" << parent.absolutePath();
            return fail(trWorld("Its folder could not be renamed to %1.").arg(free));
        } else {
            folder = free;
        }
    }

    // Opened under the folder's new name, since the move has already happened.
    PSaveFile file(QDir(parent.absoluteFilePath(folder)).absoluteFilePath(levelDatName));
    // An empty text means success further down, so each failing branch has to fill it.
    QString writeError;
    if (!file.open(QIODevice::WriteOnly)) {
        writeError = file.errorString();
    } else if (file.write(compressed) != compressed.size() || !file.flush()) {
        // The flush is checked: the commit does not report a failed one.
        writeError = file.errorString();
        // Discards the incomplete data, so that it is not committed over the existing level.dat.
        file.cancelWriting();
    } else if (!file.commit()) {
        writeError = file.errorString();
    }
    if (!writeError.isEmpty()) {
        qWarning() << "Unable to write level.dat of the world" << folder << ":" << writeError;
        // The move back is tried just when there was a move. Should it fail too, that is logged
        // and the user is still told about the write error that came first.
        if (folder != m_folderName && !QDir(parent).rename(folder, m_folderName))
            qWarning() << "Cannot move the world folder" << folder << "back to" << m_folderName;
        return fail(trWorld("Its level.dat could not be written: %1").arg(writeError));
    }

    m_levelName = newName;
    if (folder != m_folderName) {
        m_folderName = folder;
        m_containerFile = QFileInfo(parent.absoluteFilePath(folder));
    }
    return true;
}

// Picks a free folder name, fills a staging folder by extraction or copy, applies the content
// rules to it, moves it into place and last gives it the requested name. The source is left as it
// was. Any failure before the move returns with the staging folder deleted by its destructor.
bool World::install(const QString& to, const QString& name, QString* error, QStringList* left)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!m_valid) {
        qWarning() << "Not installing" << m_containerFile.absoluteFilePath() << "as a world: it cannot be read";
        return fail(isUnreadable() ? trWorld("Its level.dat could not be read.") : trWorld("No world was found in it."));
    }

    // The first non-empty choice wins: the level name, then the source's file name without its
    // last suffix, then "World". A level name of ".." cleans to nothing, so "backup.zip" would
    // give "backup".
    QString base = visibleFolderName(m_levelName);
    if (base.isEmpty())
        base = visibleFolderName(m_containerFile.completeBaseName());
    if (base.isEmpty())
        base = QStringLiteral("World");
    const QString folder = FS::DirNameFromString(base, to);
    // Combined through the checking variant, whose empty result is refused below along with a
    // missing free name.
    const QString target = folder.isEmpty() ? QString() : FS::PathCombineSafe(to, folder);
    if (target.isEmpty()) {
        qWarning() << "No free folder name for the world" << m_levelName << "in" << to;
        return fail(trWorld("No free folder name was found for it in %1.").arg(to));
    }
    if (!FS::ensureFolderPathExists(to))
        return fail(trWorld("The folder %1 could not be made.").arg(to));

    // Built in a hidden sibling and renamed into place once whole: a failed install leaves
    // nothing in the saves folder that could list as a world.
    QTemporaryDir staging(QDir(to).absoluteFilePath(QStringLiteral(".installing-XXXXXX")));
    if (!staging.isValid()) {
        qWarning() << "Cannot prepare the install of the world" << m_levelName << "in" << to << ":" << staging.errorString();
        return fail(trWorld("A folder for it could not be made in %1: %2").arg(to, staging.errorString()));
    }
    QString failure;
    if (m_containerFile.isFile()) {
        // The archive is opened anew, as the reader used by the constructor is gone. The prefix
        // found back then selects the world's part of it.
        ZVTZip::ArchiveReader reader(m_containerFile.absoluteFilePath());
        ZVTZip::ExtractHooks hooks;
        hooks.replaceInvalidChars = true;
        hooks.countFirst = false;
        const ZVTZip::ExtractReport report = ZVTZip::extractEntries(reader, m_containerOffsetPath, staging.path(), hooks);
        if (report.failure != ZVTZip::ExtractReport::Failure::None)
            failure = extractionFailure(report);
    } else if (m_containerFile.isDir()) {
        FS::copy copy(m_containerFile.absoluteFilePath(), staging.path());
        if (!copy())
            failure = trWorld("Copying failed for: %1").arg(copy.failedPaths().join(QStringLiteral(", ")));
    } else {
        failure = trWorld("It is no longer there.");
    }
    if (failure.isEmpty()) {
        // What came from outside follows the rules of every install from outside: the game must be
        // able to write the world's folders, and the data packs page must list every data pack.
        const PackGuard::HeldContent held = PackGuard::holdToRules(staging.path(), QStringLiteral("saves/") + folder);
        for (const QString& path : held.modesFailed)
            qWarning() << "Could not fix permissions for" << path;
        // Three outcomes are told apart: permissions that could not be fixed are logged, removed
        // content is also reported through left, and content that should have gone but could not
        // be removed fails the whole install below.
        for (const QString& path : held.links.removed + held.files.removed) {
            qWarning() << "Not installing" << path << "of the world" << m_levelName << ": no page would show it";
            if (left)
                left->append(path);
        }
        const QStringList kept = held.links.kept + held.files.kept;
        if (!kept.isEmpty())
            failure = trWorld("%1 could not be removed from it, and no page would show it.").arg(kept.first());
    }
    if (!failure.isEmpty()) {
        qWarning() << "Installing the world" << m_levelName << "failed:" << failure;
        return fail(failure);
    }
    if (!QDir().rename(staging.path(), target)) {
        qWarning() << "Cannot move the installed world" << m_levelName << "to" << target;
        return fail(trWorld("It could not be moved to %1.").arg(target));
    }
    // The path of the staging folder no longer holds the world, so its destructor has nothing to
    // delete. Until here the automatic removal is what cleans up after a failure.
    staging.setAutoRemove(false);
    // The staging folder was private to the owner; a world folder is not.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                      QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);

    if (!name.isEmpty() && name != m_levelName) {
        // Read again from its new place, because this object still describes the source, which may
        // be a zip that rename refuses. The braces matter: with parentheses the line would declare
        // a function.
        World installed{QFileInfo(target)};
        if (installed.isValid())
            installed.rename(name);
    }
    return true;
}

// Besides the world being a link itself, finds a link higher up by comparing the path as written
// with the resolved one, both relative to the instance. With a "saves" folder in /inst linked to
// /x/saves, "saves/w" differs from "../x/saves/w".
bool World::isSymLinkUnder(const QString& instPath) const
{
    if (m_containerFile.isSymLink())
        return true;
    const QDir instDir(instPath);
    return instDir.relativeFilePath(m_containerFile.absoluteFilePath()) != instDir.relativeFilePath(m_containerFile.canonicalFilePath());
}

bool World::isMoreThanOneHardLink() const
{
    // Level.dat stands in for a folder world: the link count of a directory says nothing here, as
    // on many file systems it grows with the number of subfolders.
    if (m_containerFile.isDir())
        return FS::hardLinkCount(QDir(m_containerFile.absoluteFilePath()).absoluteFilePath(levelDatName)) > 1;
    return FS::hardLinkCount(m_containerFile.absoluteFilePath()) > 1;
}
