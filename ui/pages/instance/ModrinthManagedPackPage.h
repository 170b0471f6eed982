#pragma once

#include "ManagedPackPage.h"
#include "Task.h"
#include "modrinth/ModrinthAPI.h"

// The managed pack page of a Modrinth pack: the project's versions with their Markdown changelogs.
class ModrinthManagedPackPage : public ManagedPackPage {
    Q_OBJECT
public:
    ModrinthManagedPackPage(BaseInstance* instance, InstanceWindow* instanceWindow = nullptr, QWidget* parent = nullptr);
    ~ModrinthManagedPackPage() override;

    QString helpPage() const override { return QStringLiteral("modrinth-managed-pack"); }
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
    ModrinthAPI m_api;
};
