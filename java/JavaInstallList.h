#pragma once

#include <QList>

#include "BaseVersionList.h"
#include "QObjectPtr.h"
#include "Task.h"

class JavaListLoadTask;

// The Java runtimes found on the machine (or, managed-only, in the launcher's own Java folder),
// probed and sorted, as a version list. Loaded on demand; every load rescans the machine and the
// old rows stay until the new ones arrive. The application owns one in normal mode.
class JavaInstallList : public BaseVersionList {
    Q_OBJECT
public:
    enum class Status { NotLoaded, Loading, Loaded };

    explicit JavaInstallList(QObject* parent = nullptr, bool onlyManaged = false);
    ~JavaInstallList() override;

    // The running load, else a new one, started. Never null: a load that ended during its start is
    // handed out all the same, already finished, so check isFinished() before waiting for it.
    Task::Ptr getLoadTask(bool forceReload = false) override;
    bool isLoaded() override { return m_status == Status::Loaded; }
    Status status() const { return m_status; }
    BaseVersion::Ptr at(int index) const override { return m_versions.at(index); }
    int count() const override { return static_cast<int>(m_versions.size()); }
    RoleList providesRoles() const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void sortVersions() override;

public Q_SLOTS:
    void updateListData(QList<BaseVersion::Ptr> versions) override;

private:
    Status m_status = Status::NotLoaded;
    shared_qobject_ptr<JavaListLoadTask> m_loadTask;
    QList<BaseVersion::Ptr> m_versions;
    bool m_onlyManaged;
};

// Whether right comes after left: both hold JavaInstalls.
bool sortJavas(const BaseVersion::Ptr& left, const BaseVersion::Ptr& right);
