#pragma once

#include <memory>

#include "ResourcePage.h"
#include "widgets/ModFilterWidget.h"

namespace ResourceDownload {

// The search page of mods: a filter panel beside the list and the mod link patterns.
class ModPage : public ResourcePage {
    Q_OBJECT
public:
    ModPage(ResourceDownloadDialog* dialog, BaseInstance& instance);
    ~ModPage() override;

    QString resourcesString() const override { return tr("mods"); }
    QString resourceString() const override { return tr("mod"); }
    bool supportsFiltering() const override { return true; }
    void addResourceToPage(ModPlatform::IndexedPack::Ptr pack,
                           ModPlatform::IndexedVersion& version,
                           ResourceFolderModel* folder,
                           QString downloadReason = QStringLiteral("standalone")) override;
    QMap<QString, QString> urlHandlers() const override;

    virtual std::unique_ptr<ModFilterWidget> createFilterWidget() = 0;
    virtual void prepareProviderCategories() {}

    void setFilterWidget(std::unique_ptr<ModFilterWidget>& widget);
    ModFilterWidget* filterWidget() const { return m_filter_widget.get(); }

public Q_SLOTS:
    void filterMods();
    void triggerSearch() override;

protected:
    std::unique_ptr<ModFilterWidget> m_filter_widget;
    std::shared_ptr<ModFilterWidget::Filter> m_filter;
};

// The project link patterns of the platforms' web sites: the path segments before the slug.
QString modrinthLinkPattern(const QString& segment);
QString flameLinkPattern(const QString& section);
QString legacyFlameLinkPattern();

}  // namespace ResourceDownload
