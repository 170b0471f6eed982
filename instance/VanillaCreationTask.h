#pragma once

#include "BaseVersion.h"
#include "InstanceCreationTask.h"

// Creates a plain instance: one game version and at most one mod loader.
class VanillaCreationTask final : public InstanceCreationTask {
    Q_OBJECT
public:
    explicit VanillaCreationTask(BaseVersion::Ptr version);
    VanillaCreationTask(BaseVersion::Ptr version, QString loader, BaseVersion::Ptr loaderVersion);

    // The new instance overrides the global memory settings with the automatic choice.
    void setAutomaticMemory(bool automatic) { m_automatic_memory = automatic; }

protected:
    std::unique_ptr<BaseInstance> createInstance() override;

private:
    BaseVersion::Ptr m_version;
    bool m_using_loader = false;
    QString m_loader;
    BaseVersion::Ptr m_loader_version;
    bool m_automatic_memory = false;
};
