#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <memory>

// One item the user can pick in a version list: a component version of the metadata, an installed
// Java or a downloadable Java. Always held through BaseVersion::Ptr.
class BaseVersion {
public:
    using Ptr = std::shared_ptr<BaseVersion>;

    virtual ~BaseVersion() = default;

    // Unique within its list and stable across loads; what lookups and stored selections use.
    virtual QString descriptor() const = 0;
    virtual QString name() const = 0;
    virtual QString typeString() const = 0;

    // By name(), comparing UTF-16 code units.
    virtual bool operator<(BaseVersion& other) const { return name() < other.name(); }
    virtual bool operator>(BaseVersion& other) const { return name() > other.name(); }
};

Q_DECLARE_METATYPE(BaseVersion::Ptr)
Q_DECLARE_METATYPE(QList<BaseVersion::Ptr>)
