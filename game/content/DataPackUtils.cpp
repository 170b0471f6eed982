/*
 * Turns a pack's metadata and icon into fields of a DataPack. process() picks the archive or the
 * folder reader by resource type, and both hand raw bytes to processMCMeta() and processPackPNG(),
 * which store their results through the pack's setters. processMCMeta() reads the format range
 * with parseVersion() and the description with processComponent(), which calls itself through
 * nested arrays and objects. The metadata alone decides success, and the Basic level leaves the
 * icon unread.
 */
#include "content/DataPackUtils.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

#include "FileSystem.h"
#include "Json.h"
#include "archive/ArchiveReader.h"
#include "content/DataPack.h"
#include "content/WebAddress.h"

namespace DataPackUtils {

namespace {

// A colour name ("gold", "dark_purple") or a hexadecimal value; anything else could carry more
// style rules or leave the attribute.
bool isColour(const QString& colour)
{
    // Both anchors are needed, since the whole text goes into a style attribute: "#fff" passes,
    // while "red; x" fails on the semicolon and "#ff" on its length.
    static const QRegularExpression s_colourRe(QStringLiteral("^(?:[A-Za-z_]+|#[0-9A-Fa-f]{3,8})$"));
    return s_colourRe.match(colour).hasMatch();
}

// On failure data is left as it was. The isFile() test also turns away a folder that happens to
// carry the wanted name.
bool readFile(const QString& path, QByteArray& data)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    data = file.readAll();
    file.close();
    return true;
}

}  // namespace

bool process(DataPack* pack, ProcessingLevel level)
{
    switch (pack->type()) {
        case ResourceType::ZIPFILE:
            return processZIP(pack, level);
        case ResourceType::FOLDER:
            return processFolder(pack, level);
        default:
            qWarning() << "Invalid type for data pack parse task!";
            return false;
    }
}

bool processZIP(DataPack* pack, ProcessingLevel level)
{
    // Seen means that the entry was met, read means that it was also usable. The walk stops on the
    // seen flags, so a broken icon does not keep it searching, and only the first entry of each
    // name counts.
    bool mcmetaSeen = false;
    bool pngSeen = false;
    bool mcmetaRead = false;
    bool pngRead = false;

    ZVTZip::ArchiveReader zip(pack->fileinfo().filePath());
    bool walked = false;
    try {
        walked = zip.parse([&](ZVTZip::ArchiveReader::File* file, bool& stop) {
            const QString name = file->filename();
            if (!mcmetaSeen && name == QLatin1String("pack.mcmeta")) {
                mcmetaSeen = true;
                mcmetaRead = processMCMeta(pack, file->readAll());
                if (!mcmetaRead)
                    stop = true;
            } else if (level != ProcessingLevel::Basic && !pngSeen && name == QLatin1String("pack.png")) {
                // A broken icon does not make the pack unreadable: the walk goes on to pack.mcmeta.
                pngSeen = true;
                pngRead = processPackPNG(pack, file->readAll());
            } else {
                file->skip();
            }
            // Entries can come in any order, so a full read ends only after both names were met. A
            // basic read ends at pack.mcmeta.
            if (mcmetaSeen && (level == ProcessingLevel::Basic || pngSeen))
                stop = true;
            return true;
        });
    } catch (const std::exception& e) {
        qWarning() << "Failed to read data pack" << pack->fileinfo().filePath() << ":" << e.what();
        return false;
    }
    if (!walked)
        return false;

    // Covers both an archive without the entry and one whose entry could not be parsed.
    if (!mcmetaRead) {
        qWarning() << "Data pack at" << pack->fileinfo().filePath() << "does not have a valid pack.mcmeta";
        return false;
    }
    if (level != ProcessingLevel::Basic && !pngRead)
        qWarning() << "Data pack at" << pack->fileinfo().filePath() << "does not have a valid pack.png";
    return true;
}

bool processFolder(DataPack* pack, ProcessingLevel level)
{
    const QString folder = pack->fileinfo().filePath();
    QByteArray data;
    if (!readFile(FS::PathCombine(folder, QStringLiteral("pack.mcmeta")), data) || !processMCMeta(pack, std::move(data))) {
        qWarning() << "Data pack at" << folder << "does not have a valid pack.mcmeta";
        return false;
    }
    if (level == ProcessingLevel::Basic)
        return true;

    QByteArray image;
    if (!readFile(FS::PathCombine(folder, QStringLiteral("pack.png")), image) || !processPackPNG(pack, std::move(image)))
        qWarning() << "Data pack at" << folder << "does not have a valid pack.png";
    return true;
}

bool processMCMeta(DataPack* pack, QByteArray&& raw_data)
{
    try {
        QJsonParseError error;
        const QJsonDocument document = Json::parseUntilGarbage(raw_data, &error);
        if (error.error != QJsonParseError::NoError) {
            qWarning().noquote() << "Failed to parse JSON:" << error.errorString();
            return false;
        }
        // A root that is not an object gives an empty object here, so it is handled like a root
        // without "pack".
        const QJsonObject metadata = Json::requireIsType<QJsonObject>(document.object(), QStringLiteral("pack"), QStringLiteral("pack"));

        // Missing keys do not fail the read: the number falls back to 0 and the two bounds to (0,
        // 0).
        pack->setPackFormat(metadata.value("pack_format").toInt(0), parseVersion(metadata.value("min_format")),
                            parseVersion(metadata.value("max_format")));
        pack->setDescription(processComponent(metadata.value("description")));
        return true;
    } catch (const Json::JsonException& e) {
        qWarning().noquote() << "JsonException:" << e.cause();
        return false;
    } catch (const std::exception& e) {
        qWarning() << "Failed to read pack.mcmeta:" << e.what();
        return false;
    }
}

std::pair<int, int> parseVersion(const QJsonValue& value)
{
    if (value.isDouble())
        return {value.toInt(0), 0};
    if (value.isArray()) {
        const QJsonArray parts = value.toArray();
        // QJsonArray::at() gives an undefined value past the end, so short arrays need no length
        // check: [88] gives (88, 0) and [] gives (0, 0).
        return {parts.at(0).toInt(0), parts.at(1).toInt(0)};
    }
    return {0, 0};
}

QString processComponent(const QJsonValue& value, bool strikethrough, bool underline)
{
    switch (value.type()) {
        case QJsonValue::String:
            return value.toString().toHtmlEscaped();
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Double:
            // Six significant digits, so 0.5 stays "0.5" but 1234567 becomes "1.23457e+06".
            return QString::number(value.toDouble(), 'g', 6);
        case QJsonValue::Array:
            return processComponent(value.toArray(), strikethrough, underline);
        case QJsonValue::Object:
            return processComponent(value.toObject(), strikethrough, underline);
        default:
            // Null and undefined values end here, so a pack without a description still loads,
            // with an empty text and this warning.
            qWarning() << "Invalid component type!";
            return {};
    }
}

QString processComponent(const QJsonArray& value, bool strikethrough, bool underline)
{
    QString result;
    // The parts are joined without a separator: ["a", 1, true] gives "a1true".
    for (const QJsonValue element : value)
        result += processComponent(element, strikethrough, underline);
    return result;
}

QString processComponent(const QJsonObject& object, bool strikethrough, bool underline)
{
    // The object's own boolean replaces the inherited flag; without one, the caller's value stays
    // in force and is passed on to "extra".
    if (const QJsonValue value = object.value("underlined"); value.isBool())
        underline = value.toBool();
    if (const QJsonValue value = object.value("strikethrough"); value.isBool())
        strikethrough = value.toBool();

    QString result = object.value("text").toString().toHtmlEscaped();
    if (underline)
        result = QStringLiteral("<u>%1</u>").arg(result);
    if (strikethrough)
        result = QStringLiteral("<s>%1</s>").arg(result);

    // The children are added after the <u> and <s> tags are closed, because an inner element could
    // not switch an outer line off. An underlined "a" with the child object "b" that sets
    // underlined to false gives <u>a</u>b.
    result += processComponent(object.value("extra").toArray(), strikethrough, underline);

    QStringList style;
    if (const QString colour = object.value("color").toString(); !colour.isEmpty() && isColour(colour))
        style.append(QStringLiteral("color: %1;").arg(colour));
    // Tested by presence, not by value: an explicit false must write "normal" to undo the bold of
    // an enclosing span. Colour, bold and italic reach the children through that span, so they
    // need no parameters.
    if (object.contains("bold"))
        style.append(
            QStringLiteral("font-weight: %1;").arg(object.value("bold").toBool() ? QStringLiteral("bold") : QStringLiteral("normal")));
    if (object.contains("italic"))
        style.append(
            QStringLiteral("font-style: %1;").arg(object.value("italic").toBool() ? QStringLiteral("italic") : QStringLiteral("normal")));
    if (!style.isEmpty())
        result = QStringLiteral("<span style=\"%1\">%2</span>").arg(style.join(QLatin1Char(' ')), result);

    // Done last, so that the link encloses the styled text and its children. Any other action, or
    // an address that isWeb() refuses, leaves the text without a link.
    if (object.contains("clickEvent")) {
        const QJsonObject clickEvent = object.value("clickEvent").toObject();
        const QString action = clickEvent.value("action").toString();
        const QString link = clickEvent.value("value").toString();
        if (action == QLatin1String("open_url") && !link.isEmpty() && WebAddress::isWeb(QUrl(link)))
            result = QStringLiteral("<a href=\"%1\">%2</a>").arg(link.toHtmlEscaped(), result);
    }
    return result;
}

bool processPackPNG(const DataPack* pack, QByteArray&& raw_data)
{
    // No format is given, so Qt detects it from the bytes, not from the entry's name. An image
    // that cannot be decoded never reaches setImage(), so the pack's present icon is kept.
    const QImage image = QImage::fromData(raw_data);
    if (image.isNull()) {
        qWarning() << "Failed to parse pack.png.";
        return false;
    }
    pack->setImage(image);
    return true;
}

}  // namespace DataPackUtils
