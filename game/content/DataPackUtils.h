#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <utility>

class DataPack;

// Readers of data packs and resource packs: "pack.mcmeta" (format, supported formats,
// description) and the "pack.png" icon, from an archive or a folder. They never throw.
namespace DataPackUtils {

enum class ProcessingLevel { Full = 0, Basic = 1 };

// True when the pack has a readable "pack.mcmeta"; a missing or broken icon only warns.
bool process(DataPack* pack, ProcessingLevel level = ProcessingLevel::Full);
bool processZIP(DataPack* pack, ProcessingLevel level = ProcessingLevel::Full);
bool processFolder(DataPack* pack, ProcessingLevel level = ProcessingLevel::Full);

bool processMCMeta(DataPack* pack, QByteArray&& raw_data);
// A number n gives (n, 0), an array [major, minor] the pair; anything else (0, 0).
std::pair<int, int> parseVersion(const QJsonValue& value);

// A text component (the game's JSON form of formatted text) as an HTML fragment for rich-text
// display. Texts are escaped, colours must look like colours, and only web links are made.
QString processComponent(const QJsonValue& value, bool strikethrough = false, bool underline = false);
QString processComponent(const QJsonObject& object, bool strikethrough = false, bool underline = false);
QString processComponent(const QJsonArray& value, bool strikethrough = false, bool underline = false);

bool processPackPNG(const DataPack* pack, QByteArray&& raw_data);

}  // namespace DataPackUtils
