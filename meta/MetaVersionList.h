#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <memory>

#include "BaseEntity.h"
#include "BaseVersionList.h"
#include "MetaVersion.h"

namespace Meta {

// Every version the metadata offers for one component uid, as a list model for version selection
// and as the answer to which version fits a parent component. Created once per uid by the index
// and kept for the whole run; reloads merge into it, so version objects handed out stay live.
class VersionList : public BaseVersionList, public BaseEntity {
    Q_OBJECT
    Q_PROPERTY(QString uid READ uid CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
public:
    using Ptr = std::shared_ptr<VersionList>;

    enum MetaRoles { UidRole = Qt::UserRole + 100, TimeRole, RequiresRole, MetaVersionRole };

    explicit VersionList(const QString& uid, QObject* parent = nullptr);
    ~VersionList() override;

    Task::Ptr getLoadTask(bool forceReload = false) override;
    bool isLoaded() override;
    bool isLoaded() const { return BaseEntity::isLoaded(); }
    BaseVersion::Ptr at(int i) const override;
    int count() const override;
    void sortVersions() override;
    BaseVersion::Ptr getRecommended() const override;

    QVariant data(const QModelIndex& index, int role) const override;
    RoleList providesRoles() const override { return m_providedRoles; }
    // Lets the owner of a view show another set of columns.
    void setProvidedRoles(const RoleList& roles) { m_providedRoles = roles; }
    QHash<int, QByteArray> roleNames() const override;

    QString localFilename() const override;
    void parse(const QJsonObject& obj) override;
    bool hasSafeFilename() const override { return isSafeId(m_uid); }

    QString uid() const { return m_uid; }
    QString name() const { return m_name; }
    void setName(const QString& name);
    const QList<Version::Ptr>& versions() const { return m_versions; }
    void setVersions(const QList<Version::Ptr>& versions);
    void merge(const VersionList::Ptr& other);

    // The version of this id; a placeholder, added as the last row, when the list has none yet.
    Version::Ptr getVersion(const QString& version);
    // Whether the list has a version of this id, without adding a placeholder.
    bool hasVersion(const QString& version) const { return m_lookup.contains(version); }
    Version::Ptr getRecommendedForParent(const QString& uid, const QString& version);
    Version::Ptr getLatestForParent(const QString& uid, const QString& version);

    // Loads the list (and the index before it) in a nested event loop unless it is loaded.
    void waitToLoad();

    void addExtraRecommendedIds(const QStringList& ids) { m_externalRecommendsVersions.append(ids); }
    void clearExtraRecommendedIds() { m_externalRecommendsVersions.clear(); }

public Q_SLOTS:
    void updateListData(QList<BaseVersion::Ptr>) override {}

Q_SIGNALS:
    void nameChanged(const QString& name);

private:
    void setupAddedVersion(int row, const Version::Ptr& version);

    QList<Version::Ptr> m_versions;
    QStringList m_externalRecommendsVersions;
    QHash<QString, Version::Ptr> m_lookup;
    QString m_uid;
    QString m_name;
    Version::Ptr m_recommended;
    RoleList m_providedRoles;
};

// The better of a current best and a candidate: of one type the newer (ties to the candidate),
// of two types the current one when it is a release, else the candidate.
Version::Ptr getBetterVersion(Version::Ptr a, Version::Ptr b);

}  // namespace Meta

Q_DECLARE_METATYPE(Meta::VersionList::Ptr)
