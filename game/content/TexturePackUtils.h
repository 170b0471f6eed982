#pragma once

#include <QByteArray>

class TexturePack;

// Readers of pre-1.6 texture packs: "pack.txt" and the "pack.png" icon. They never throw.
namespace TexturePackUtils {

enum class ProcessingLevel { Full = 0, Basic = 1 };

// True when the pack could be read (an archive also without "pack.txt"); whether it is a
// texture pack is then its valid(). A missing or broken icon only warns.
bool process(TexturePack& pack, ProcessingLevel level = ProcessingLevel::Full);
bool processZIP(TexturePack& pack, ProcessingLevel level = ProcessingLevel::Full);
bool processFolder(TexturePack& pack, ProcessingLevel level = ProcessingLevel::Full);

bool processPackPNG(const TexturePack& pack, QByteArray&& raw_data);

}  // namespace TexturePackUtils
