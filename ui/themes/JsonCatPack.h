#pragma once

#include <QDate>
#include <QFileInfo>
#include <QJsonObject>
#include <QList>

#include "BasicCatPack.h"

// A day of the year without a year, so that a cat pack's variant repeats every year.
struct MonthDay {
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
};

// "month" and "day" of a partial date, each 1 when missing or not a whole number, clamped.
MonthDay partialDate(const QJsonObject& date);

// A folder with a "catpack.json": a default image (or a folder of images rotating daily or at
// random) and date-ranged variants, the first matching one winning.
class JsonCatPack : public BasicCatPack {
public:
    struct Variant {
        QString path;
        MonthDay startTime;
        MonthDay endTime;
    };

    // Reads the manifest; throws the file and JSON readers' exceptions on a bad one.
    explicit JsonCatPack(const QFileInfo& manifest);

    QString path() override { return path(QDate::currentDate()); }
    QString path(const QDate& date) const;

    QString defaultPath() const { return m_defaultPath; }
    const QList<Variant>& variants() const { return m_variants; }

private:
    QString m_defaultPath;
    QList<Variant> m_variants;
};
