#pragma once

#include "content/AbortablePackParseTask.h"

class ShaderPack;

// Reads one shader pack for its folder model (see AbortablePackParseTask).
class LocalShaderPackParseTask : public AbortablePackParseTask {
    Q_OBJECT
public:
    LocalShaderPackParseTask(int token, ShaderPack& pack);

protected:
    bool readPack() override;

private:
    ShaderPack& m_pack;
};
