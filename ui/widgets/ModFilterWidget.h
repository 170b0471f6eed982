#pragma once

#include <QList>
#include <QStringList>
#include <QTabWidget>
#include <memory>

#include "ModPlatformTypes.h"
#include "Task.h"
#include "Version.h"
#include "modplatform/ModIndex.h"

class MinecraftInstance;
class VersionProxyModel;
namespace Meta {
class VersionList;
}
namespace Ui {
class ModFilterWidget;
}

// The filter side panel of the platform searches. Every control edits one field of the shared
// filter record in place; filterChanged tells the page to search again. The page owns the panel
// and may keep the record beyond it.
class ModFilterWidget : public QTabWidget {
    Q_OBJECT
public:
    struct Filter {
        QList<Version> versions;  // empty: any
        QList<ModPlatform::IndexedVersionType> releases;
        ModPlatform::ModLoaderTypes loaders;
        ModPlatform::Side side = ModPlatform::Side::None;
        bool hideInstalled = false;
        QStringList categoryIds;
        bool openSource = false;
    };

    ModFilterWidget(MinecraftInstance* instance, bool extended);
    ~ModFilterWidget() override;

    // Clears the changed flag.
    std::shared_ptr<Filter> getFilter();
    bool changed() const { return m_filterChanged; }

Q_SIGNALS:
    void filterChanged();

public Q_SLOTS:
    void setCategories(const QList<ModPlatform::Category>& categories);

private Q_SLOTS:
    void onVersionFilterChanged(int);
    void onVersionFilterTextChanged(const QString& version);
    void onLoadersFilterChanged();
    void onSideFilterChanged();
    void onHideInstalledFilterChanged();
    void onShowAllVersionsChanged();
    void onOpenSourceFilterChanged();
    void onReleaseFilterChanged();
    void onShowMoreClicked();

private:
    void loadVersionList();
    // Ticks and selects the instance's game version once the list has it.
    void presetInstanceVersion();
    void setChanged(bool changed);

    Ui::ModFilterWidget* ui;
    MinecraftInstance* m_instance = nullptr;
    std::shared_ptr<Filter> m_filter;
    bool m_filterChanged = false;
    std::shared_ptr<Meta::VersionList> m_versionList;
    Task::Ptr m_loadTask;
    VersionProxyModel* m_versionsProxy = nullptr;
    QList<ModPlatform::Category> m_categories;
    QString m_instanceVersion;
    bool m_presetPending = false;
};
