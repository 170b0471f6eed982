#pragma once

#include "content/DataPack.h"

// A resource pack: read like a data pack, with the resource-pack format table.
class ResourcePack : public DataPack {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<ResourcePack>;

    explicit ResourcePack(QObject* parent = nullptr) : DataPack(parent) {}
    explicit ResourcePack(QFileInfo file_info) : DataPack(std::move(file_info)) {}

    PackFormatMappings mappings() const override;
};
