#pragma once

class ShaderPack;

// Tells a shader pack by its "shaders" folder, at the root or inside one top folder.
namespace ShaderPackUtils {

enum class ProcessingLevel { Full = 0, Basic = 1 };

// True and the pack VALID when the folder is there; the level changes nothing.
bool process(ShaderPack& pack, ProcessingLevel level = ProcessingLevel::Full);

}  // namespace ShaderPackUtils
