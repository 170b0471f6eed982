#pragma once

#include "ManagedPackPage.h"
#include "Task.h"
#include "flame/FlameAPI.h"

// The managed pack page of a CurseForge pack: the project's files, each changelog fetched from
// CurseForge when its version is selected.
class FlameManagedPackPage : public ManagedPackPage {
    Q_OBJECT
public:
    FlameManagedPackPage(BaseInstance* instance, InstanceWindow* instanceWindow = nullptr, QWidget* parent = nullptr);
    ~FlameManagedPackPage() override;

    QString helpPage() const override { return QStringLiteral("curseforge-managed-pack"); }
    void parseManagedPack() override;
    QString url() const override;

public Q_SLOTS:
    void suggestVersion() override;
    void update() override;
    void updateFromFile() override;

private:
    // Held only by the page: the jobs' answers check it, so none reaches a page being destroyed.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    Task::Ptr m_fetch_job;
    ModPlatform::IndexedPack m_pack;
    FlameAPI m_api;
    // The changelog request of the selected version; a newer selection replaces it.
    Task::Ptr m_changelogJob;
    quint64 m_changelogRequest = 0;
};
