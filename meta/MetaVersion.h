#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <memory>

#include "BaseEntity.h"
#include "BaseVersion.h"
#include "Require.h"
#include "versionfile/VersionFile.h"

namespace Meta {

// One version of one component in the metadata: the summary its version list gives, and once its
// own file is loaded, the component file itself. Shared by the version list, components and
// pages; every load updates the same object.
class Version : public QObject, public BaseVersion, public BaseEntity {
    Q_OBJECT
public:
    using Ptr = std::shared_ptr<Version>;

    Version(const QString& uid, const QString& version);
    ~Version() override;

    QString descriptor() const override { return m_version; }
    // The component file's name once loaded, else the uid.
    QString name() const override;
    QString typeString() const override { return m_type; }

    QString localFilename() const override;
    void parse(const QJsonObject& obj) override;
    bool hasSafeFilename() const override { return isSafeId(m_uid) && isSafeId(m_version); }

    QString uid() const { return m_uid; }
    QString version() const { return m_version; }
    QString type() const { return m_type; }
    // Release time in whole seconds since the epoch.
    qint64 rawTime() const { return m_time; }
    QDateTime time() const;
    const RequireSet& requiredSet() const { return m_requires; }
    const RequireSet& conflictSet() const { return m_conflicts; }
    bool isRecommended() const { return m_recommended; }
    bool isVolatile() const { return m_volatile; }
    bool providesRecommendations() const { return m_providesRecommendations; }
    VersionFile::Ptr data() const { return m_data; }
    // The component file is there and loaded as isLoaded() demands.
    bool isFullyLoaded() const { return m_data && isLoaded(); }

    void setType(const QString& type);
    void setTime(qint64 time);
    void setRequires(const RequireSet& requirements, const RequireSet& conflicts);
    void setVolatile(bool isVolatile) { m_volatile = isVolatile; }
    void setRecommended(bool recommended) { m_recommended = recommended; }
    void setProvidesRecommendations(bool provides) { m_providesRecommendations = provides; }
    void setData(const VersionFile::Ptr& data) { m_data = data; }

    // Takes over what a newer reading of this version says, keeping this object.
    void mergeFromList(const Ptr& other);

Q_SIGNALS:
    void typeChanged();
    void timeChanged();
    void requiresChanged();

private:
    bool m_providesRecommendations = false;
    bool m_recommended = false;
    QString m_uid;
    QString m_version;
    QString m_type;
    qint64 m_time = 0;
    RequireSet m_requires;
    RequireSet m_conflicts;
    bool m_volatile = false;
    VersionFile::Ptr m_data;
};

}  // namespace Meta

Q_DECLARE_METATYPE(Meta::Version::Ptr)
