#pragma once

#include "content/AbortablePackParseTask.h"

class TexturePack;

// Reads one texture pack for its folder model (see AbortablePackParseTask).
class LocalTexturePackParseTask : public AbortablePackParseTask {
    Q_OBJECT
public:
    LocalTexturePackParseTask(int token, TexturePack& pack);

protected:
    bool readPack() override;

private:
    TexturePack& m_pack;
};
