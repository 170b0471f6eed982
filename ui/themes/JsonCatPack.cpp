/*
 * Turns a cat pack's manifest into a default path and a list of dated variants, then picks the
 * image for a given day. The constructor does all the JSON reading, so a bad required field throws
 * there and path() works on stored values alone. Variants are tried in manifest order, and the
 * default is used when none covers the date.
 */
#include "JsonCatPack.h"

#include <QDir>
#include <QImageReader>
#include <QJsonArray>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

#include "Json.h"
#include "ThemePaths.h"

namespace {

int wholeOr1(const QJsonValue& value)
{
    if (!value.isDouble())
        return 1;
    const double number = value.toDouble();
    if (number != std::floor(number))
        return 1;
    // Clamped while still a double, since converting one beyond int's range is undefined.
    return int(std::clamp(number, -1e9, 1e9));
}

QDate clampedDate(int year, const MonthDay& day)
{
    const QDate first(year, day.month, 1);
    // The day is cut to the month's length in that year: 29 February becomes the 28th in 2023 and
    // stays in 2024.
    return QDate(year, day.month, std::min(day.day, first.daysInMonth()));
}

}  // namespace

MonthDay partialDate(const QJsonObject& date)
{
    MonthDay result;
    result.month = std::clamp(wholeOr1(date.value(QStringLiteral("month"))), 1, 12);
    result.day = std::clamp(wholeOr1(date.value(QStringLiteral("day"))), 1, 31);
    return result;
}

JsonCatPack::JsonCatPack(const QFileInfo& manifest) : BasicCatPack(manifest.dir().dirName(), QString())
{
    const QString folder = manifest.absolutePath();
    const QJsonObject root = Json::requireObject(Json::requireDocument(manifest.absoluteFilePath(), QStringLiteral("CatPack JSON file")));
    m_name = Json::requireIsType<QString>(root, QStringLiteral("name"), QStringLiteral("Catpack name"));
    // Paths that leave the pack's folder count as missing.
    m_defaultPath =
        ThemePaths::containedPath(folder, Json::requireIsType<QString>(root, QStringLiteral("default"), QStringLiteral("Default Cat")));
    const QJsonArray variants = root.value(QStringLiteral("variants")).toArray();
    for (const QJsonValue& value : variants) {
        const QJsonObject variant = Json::requireIsType<QJsonObject>(value, QStringLiteral("Variant"));
        Variant entry;
        entry.path = ThemePaths::containedPath(
            folder, Json::requireIsType<QString>(variant, QStringLiteral("path"), QStringLiteral("Variant path")));
        entry.startTime =
            partialDate(Json::requireIsType<QJsonObject>(variant, QStringLiteral("startTime"), QStringLiteral("Variant startTime")));
        entry.endTime =
            partialDate(Json::requireIsType<QJsonObject>(variant, QStringLiteral("endTime"), QStringLiteral("Variant endTime")));
        m_variants.append(entry);
    }
}

QString JsonCatPack::path(const QDate& date) const
{
    for (const Variant& variant : m_variants) {
        QDate start = clampedDate(date.year(), variant.startTime);
        QDate end = clampedDate(date.year(), variant.endTime);
        // A range that crosses New Year has its start after its end within one year, so one of
        // them moves by a year. For 20 December to 5 January, 3 January pulls the start back a
        // year, while 25 December pushes the end forward.
        if (start > end) {
            if (end >= date)
                start = clampedDate(date.year() - 1, variant.startTime);
            else
                end = clampedDate(date.year() + 1, variant.endTime);
        }
        if (start <= date && date <= end)
            return variant.path;
    }

    const QFileInfo defaultInfo(m_defaultPath);
    // A default that is not a folder is returned as it stands, without a check that it exists.
    if (m_defaultPath.isEmpty() || !defaultInfo.isDir())
        return m_defaultPath;
    QStringList filters;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        filters << QStringLiteral("*.") + QString::fromLatin1(format);
    QDir folder(m_defaultPath);
    // Sorting by name keeps the daily rotation stable between calls.
    const QFileInfoList entries = folder.entryInfoList(filters, QDir::Files, QDir::Name);
    if (entries.isEmpty())
        return {};
    qsizetype index;
    if (folder.dirName().compare(QLatin1String("random"), Qt::CaseInsensitive) == 0)
        index = QRandomGenerator::global()->bounded(int(entries.size()));
    else
        index = (date.dayOfYear() - 1) % entries.size();
    return entries.at(index).absoluteFilePath();
}
