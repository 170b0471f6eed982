#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <memory>
#include <optional>

#include "GameType.h"

namespace nbt {
class tag_compound;
class value;
}  // namespace nbt

// One saved game world: a folder, or a zip archive holding one, read through its level.dat.
// A plain value; the world list holds them and rebuilds them when the saves folder changes,
// since a record does not follow its folder after a rename or deletion.
class World {
public:
    explicit World(const QFileInfo& file);

    // Moves the world to the desktop trash, or deletes it for good inside a sandbox or when
    // the trash fails. Anything that is not a world, readable or not, is left alone (false).
    bool destroy();

    // Sets a new level name in level.dat and moves the folder to a name made from it.
    // Archive worlds are not renamed. False, with the reason for the user in error, when the
    // world keeps its old name.
    bool rename(const QString& newName, QString* error = nullptr);

    // Copies or extracts the world into a new folder under `to`, named after the level name
    // and free in `to`; a non-empty name different from the level name is then given to it.
    // A world that cannot be read is refused. False, with the reason for the user in error,
    // when nothing was installed. What the rules of every install from outside kept out of it (a
    // hidden data pack, a link) is added to left, as paths below the game folder, for the user.
    bool install(const QString& to, const QString& name = QString(), QString* error = nullptr, QStringList* left = nullptr);

    bool isSymLinkUnder(const QString& instPath) const;
    bool isMoreThanOneHardLink() const;

    QFileInfo containerFile() const { return m_containerFile; }
    QString containerOffsetPath() const { return m_containerOffsetPath; }
    QString folderName() const { return m_folderName; }
    QString levelName() const { return m_levelName; }
    QString iconFile() const { return m_iconFile; }
    QDateTime lastModified() const { return m_lastModified; }
    QDateTime lastPlayed() const { return m_lastPlayed; }
    qint64 sizeOnDisk() const { return m_sizeOnDisk; }
    qint64 seed() const { return m_seed; }
    GameType gameType() const { return m_gameType; }
    bool isValid() const { return m_valid; }
    // A world whose level.dat is there but could not be read: still a world of the user's,
    // shown and deletable, but neither renamed nor copied.
    bool isUnreadable() const { return !m_valid && m_levelDatFound; }

    void setSizeOnDisk(qint64 size) { m_sizeOnDisk = size; }
    void resetIconFile() { m_iconFile = QString(); }

    // Fills the level values and validity from the bytes of a level.dat (gzip NBT).
    void loadFromLevelDat(const QByteArray& data);

private:
    void readFromZip(const QFileInfo& file);

    QFileInfo m_containerFile;
    QString m_containerOffsetPath;
    QString m_folderName;
    QString m_levelName;
    QString m_iconFile;
    QDateTime m_lastModified;
    QDateTime m_lastPlayed;
    qint64 m_sizeOnDisk = 0;
    qint64 m_seed = 0;
    GameType m_gameType;
    bool m_valid = false;
    bool m_levelDatFound = false;
};

// The gzip NBT document of a level.dat: its unnamed root compound, or null for anything else.
std::unique_ptr<nbt::tag_compound> parseLevelDat(const QByteArray& data);

// The path of a file inside a world folder; null when the world is not a folder or the file
// is missing.
QString getDatFromFS(const QFileInfo& world, const QString& file);
// That file's contents; empty when it is missing or unreadable.
QByteArray getDatDataFromFS(const QFileInfo& world, const QString& file);

// Typed children of a compound value; empty when missing (logged) or of another type.
std::optional<qint64> read_long(const nbt::value& parent, const char* name);
std::optional<int> read_int(const nbt::value& parent, const char* name);
std::optional<QString> read_string(const nbt::value& parent, const char* name);
