#pragma once

#include <atomic>

#include "Task.h"

class ShaderPack;

// Reads one shader pack for its folder model, on the thread it belongs to. An abort does not
// interrupt the reading; it only reports a successful end as aborted.
class LocalShaderPackParseTask : public Task {
    Q_OBJECT
public:
    LocalShaderPackParseTask(int token, ShaderPack& pack);

    int token() const { return m_token; }
    bool canAbort() const override { return true; }
    bool abort() override;

protected:
    void executeTask() override;

private:
    int m_token;
    ShaderPack& m_pack;
    std::atomic<bool> m_aborted = false;
};
