#pragma once

#include <QList>
#include <QStringList>

#include "BaseVersionList.h"
#include "MetaVersion.h"
#include "MetaVersionList.h"
#include "java/JavaMetadata.h"

namespace Java {

// The downloadable runtimes of one Java major of the metadata ("net.minecraft.java") that fit this
// machine, greatest first. Rebuilt whole after every load of the metadata version.
class VersionList : public BaseVersionList {
    Q_OBJECT
public:
    explicit VersionList(Meta::Version::Ptr version, QObject* parent = nullptr);

    // The metadata version's online load; the list rebuilds itself when it finishes. Not started.
    Task::Ptr getLoadTask(bool forceReload = false) override;
    bool isLoaded() override;
    BaseVersion::Ptr at(int index) const override { return m_entries.at(index); }
    int count() const override { return static_cast<int>(m_entries.size()); }
    RoleList providesRoles() const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void sortVersions() override;

public Q_SLOTS:
    // The list fills itself from its metadata version alone.
    void updateListData(QList<BaseVersion::Ptr>) override {}

private:
    Meta::Version::Ptr m_version;
    QList<Java::Metadata::Ptr> m_entries;
};

// Whether right is less than left: sorting with it puts the greatest runtime first.
bool sortJavas(const BaseVersion::Ptr& left, const BaseVersion::Ptr& right);

// "Java 8", "Java 21", ... for the versions "java8", "java21", ... of the list; other ids as they are.
QStringList getRecommendedJavaVersionsFromVersionList(const Meta::VersionList::Ptr& list);

}  // namespace Java
