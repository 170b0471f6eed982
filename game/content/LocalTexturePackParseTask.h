#pragma once

#include <atomic>

#include "Task.h"

class TexturePack;

// Reads one texture pack for its folder model, on the thread it belongs to. An abort does not
// interrupt the reading; it only reports a successful end as aborted.
class LocalTexturePackParseTask : public Task {
    Q_OBJECT
public:
    LocalTexturePackParseTask(int token, TexturePack& pack);

    int token() const { return m_token; }
    bool canAbort() const override { return true; }
    bool abort() override;

protected:
    void executeTask() override;

private:
    int m_token;
    TexturePack& m_pack;
    std::atomic<bool> m_aborted = false;
};
