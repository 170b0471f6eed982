#pragma once

#include <QMutex>

#include "content/Resource.h"

enum class WorldSaveFormat {
    SINGLE = 0,  // one world folder at the archive's root
    MULTI = 1,   // world folders inside a "saves" folder
    INVALID = 2,
};

// A world save handed to the launcher as an archive.
class WorldSave : public Resource {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<WorldSave>;

    explicit WorldSave(QObject* parent = nullptr) : Resource(parent) {}
    explicit WorldSave(QFileInfo file_info) : Resource(std::move(file_info)) {}

    WorldSaveFormat saveFormat() const { return m_save_format; }
    void setSaveFormat(WorldSaveFormat new_save_format);
    // The name of the world folder that was found.
    QString saveDirName() const { return m_save_dir_name; }
    void setSaveDirName(const QString& dir_name);

    bool valid() const override { return m_save_format != WorldSaveFormat::INVALID; }

protected:
    mutable QMutex m_data_lock;
    WorldSaveFormat m_save_format = WorldSaveFormat::INVALID;
    QString m_save_dir_name;
};
