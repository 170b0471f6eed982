#pragma once

#include <QDate>

#include "CatPack.h"

// A built-in pack: four images in the resources, one of them seasonal.
class BasicCatPack : public CatPack {
public:
    BasicCatPack(const QString& id, const QString& name) : m_id(id), m_name(name) {}

    QString id() override { return m_id; }
    QString name() override { return m_name; }
    QString path() override { return path(QDate::currentDate()); }
    // The image for a given day: "-xmas", "-spooky" or "-bday" near their dates, else the plain one.
    QString path(const QDate& date) const;

protected:
    QString m_id;
    QString m_name;
};
