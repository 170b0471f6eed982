/*
 * Holds a shader pack's status, which alone decides valid(); a parser reports its finding through
 * setPackStatus().
 */
#pragma once

#include <QMutex>

#include "content/Resource.h"

enum class ShaderPackFormat { VALID = 0, INVALID = 1 };

// A shader pack: an archive or folder with a "shaders" folder.
class ShaderPack : public Resource {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<ShaderPack>;

    explicit ShaderPack(QObject* parent = nullptr) : Resource(parent) {}
    explicit ShaderPack(QFileInfo file_info) : Resource(std::move(file_info)) {}

    ShaderPackFormat packStatus() const { return m_pack_status; }
    void setPackStatus(ShaderPackFormat status);

    bool valid() const override { return m_pack_status != ShaderPackFormat::INVALID; }

protected:
    mutable QMutex m_data_lock;
    // Starts as invalid, so a pack that no parser has accepted yet is not valid.
    ShaderPackFormat m_pack_status = ShaderPackFormat::INVALID;
};
