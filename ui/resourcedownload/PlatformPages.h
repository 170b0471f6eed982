/*
 * Declares one page per platform and content kind: mods, resource packs, texture packs, shader
 * packs and data packs, each for Modrinth and CurseForge. The behaviour comes from the kind page
 * each class extends; the classes here give names, icons and identifiers, and their constructors
 * attach the model. The constructors call debugName and metaEntryBase while building that model,
 * so these must not depend on state set up later. Mod pages add a filter panel and a category
 * request, and CurseForge pages also unwrap redirect links.
 */
#pragma once

#include <QIcon>

#include "ModPage.h"
#include "PackPages.h"

namespace ResourceDownload {

// The platform pages: each gives its kind page the identity of Modrinth or CurseForge and creates
// its model over a new client of that platform.
class ModrinthModPage : public ModPage {
    Q_OBJECT
public:
    // Sets the model, then installs the filter panel, which in turn starts the category request.
    ModrinthModPage(ResourceDownloadDialog* dialog, BaseInstance& instance);

    QString displayName() const override { return QStringLiteral("Modrinth"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("modrinth")); }
    // Equals the value that urlHandlers gives for Modrinth links; change both together.
    QString id() const override { return QStringLiteral("modrinth"); }
    QString helpPage() const override { return QStringLiteral("Mod-platform"); }
    bool shouldDisplay() const override { return true; }
    QString metaEntryBase() const override { return QStringLiteral("ModrinthPacks"); }
    QString debugName() const override { return QStringLiteral("Modrinth"); }
    // Returns a new panel owned by the caller; setFilterWidget then takes it over.
    std::unique_ptr<ModFilterWidget> createFilterWidget() override;
    // Runs from setFilterWidget, so each newly installed panel leads to a new request.
    void prepareProviderCategories() override;

private:
    // Keeps the latest category request; a further call replaces it.
    Task::Ptr m_categories_task;
};

// Searches through a ResourcePackResourceModel, which sets no game version limit.
class ModrinthResourcePackPage : public ResourcePackResourcePage {
    Q_OBJECT
public:
    ModrinthResourcePackPage(ResourceDownloadDialog* dialog, BaseInstance& instance);

    QString displayName() const override { return QStringLiteral("Modrinth"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("modrinth")); }
    QString id() const override { return QStringLiteral("modrinth"); }
    QString helpPage() const override { return QString(); }
    bool shouldDisplay() const override { return true; }
    // Read while the constructor builds the model, which keeps its own copy.
    QString metaEntryBase() const override { return QStringLiteral("ModrinthPacks"); }
    QString debugName() const override { return QStringLiteral("Modrinth"); }
};

// Uses TexturePackResourceModel, which limits the search to game versions up to "1.6" once the
// version list is loaded.
class ModrinthTexturePackPage : public TexturePackResourcePage {
    Q_OBJECT
public:
    ModrinthTexturePackPage(ResourceDownloadDialog* dialog, BaseInstance& instance);

    QString displayName() const override { return QStringLiteral("Modrinth"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("modrinth")); }
    QString id() const override { return QStringLiteral("modrinth"); }
    QString helpPage() const override { return QString(); }
    bool shouldDisplay() const override { return true; }
    QString metaEntryBase() const override { return QStringLiteral("ModrinthPacks"); }
    QString debugName() const override { return QStringLiteral("Modrinth"); }
};

// Shares its model class with the CurseForge shader page; the API client and the names passed in
// differ.
class ModrinthShaderPackPage : public ShaderPackResourcePage {
    Q_OBJECT
public:
    ModrinthShaderPackPage(ResourceDownloadDialog* dialog, BaseInstance& instance);

    QString displayName() const override { return QStringLiteral("Modrinth"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("modrinth")); }
    QString id() const override { return QStringLiteral("modrinth"); }
    QString helpPage() const override { return QString(); }
    bool shouldDisplay() const override { return true; }
    QString metaEntryBase() const override { return QStringLiteral("ModrinthPacks"); }
    QString debugName() const override { return QStringLiteral("Modrinth"); }
};

// Its model adds the data pack loader to searches and version requests, and its search trigger
// keeps the list's current item.
class ModrinthDataPackPage : public DataPackResourcePage {
    Q_OBJECT
public:
    ModrinthDataPackPage(ResourceDownloadDialog* dialog, BaseInstance& instance);

    QString displayName() const override { return QStringLiteral("Modrinth"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("modrinth")); }
    QString id() const override { return QStringLiteral("modrinth"); }
    QString helpPage() const override { return QString(); }
    bool shouldDisplay() const override { return true; }
    QString metaEntryBase() const override { return QStringLiteral("ModrinthPacks"); }
    QString debugName() const override { return QStringLiteral("Modrinth"); }
};

// Follows the same construction order as the Modrinth mod page, with a CurseForge client and its
// own category request and link handling.
class FlameModPage : public ModPage {
    Q_OBJECT
public:
    FlameModPage(ResourceDownloadDialog* dialog, BaseInstance& instance);

    QString displayName() const override { return QStringLiteral("CurseForge"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("flame")); }
    // This id matches the value in urlHandlers for CurseForge links, while the icon is named
    // "flame" and the debug name is "Flame"; the strings are not interchangeable.
    QString id() const override { return QStringLiteral("curseforge"); }
    QString helpPage() const override { return QStringLiteral("Mod-platform"); }
    bool shouldDisplay() const override { return true; }
    QString metaEntryBase() const override { return QStringLiteral("FlameMods"); }
    QString debugName() const override { return QStringLiteral("Flame"); }
    // Turns a redirect link into its target before the mod page handles it; other links pass
    // through unchanged.
    void openUrl(const QUrl& url) override;
    std::unique_ptr<ModFilterWidget> createFilterWidget() override;
    void prepareProviderCategories() override;

private:
    Task::Ptr m_categories_task;
};

// The model class is the one the Modrinth page uses, so the request fields are built alike for
// both platforms.
class FlameResourcePackPage : public ResourcePackResourcePage {
    Q_OBJECT
public:
    FlameResourcePackPage(ResourceDownloadDialog* dialog, BaseInstance& instance);

    QString displayName() const override { return QStringLiteral("CurseForge"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("flame")); }
    QString id() const override { return QStringLiteral("curseforge"); }
    QString helpPage() const override { return QString(); }
    bool shouldDisplay() const override { return true; }
    QString metaEntryBase() const override { return QStringLiteral("FlameMods"); }
    QString debugName() const override { return QStringLiteral("Flame"); }
    void openUrl(const QUrl& url) override;
};

// Uses FlameTexturePackModel, which searches for the instance's own game version and asks for
// files without a version limit.
class FlameTexturePackPage : public TexturePackResourcePage {
    Q_OBJECT
public:
    FlameTexturePackPage(ResourceDownloadDialog* dialog, BaseInstance& instance);

    QString displayName() const override { return QStringLiteral("CurseForge"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("flame")); }
    QString id() const override { return QStringLiteral("curseforge"); }
    QString helpPage() const override { return QString(); }
    bool shouldDisplay() const override { return true; }
    QString metaEntryBase() const override { return QStringLiteral("FlameMods"); }
    QString debugName() const override { return QStringLiteral("Flame"); }
    void openUrl(const QUrl& url) override;
};

// The shader kind page matches CurseForge links of this page by their "customization" section.
class FlameShaderPackPage : public ShaderPackResourcePage {
    Q_OBJECT
public:
    FlameShaderPackPage(ResourceDownloadDialog* dialog, BaseInstance& instance);

    QString displayName() const override { return QStringLiteral("CurseForge"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("flame")); }
    QString id() const override { return QStringLiteral("curseforge"); }
    QString helpPage() const override { return QString(); }
    bool shouldDisplay() const override { return true; }
    QString metaEntryBase() const override { return QStringLiteral("FlameMods"); }
    QString debugName() const override { return QStringLiteral("Flame"); }
    void openUrl(const QUrl& url) override;
};

// Links are matched by the "data-packs" section, and as on the Modrinth page the trigger keeps the
// list's current item.
class FlameDataPackPage : public DataPackResourcePage {
    Q_OBJECT
public:
    FlameDataPackPage(ResourceDownloadDialog* dialog, BaseInstance& instance);

    QString displayName() const override { return QStringLiteral("CurseForge"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("flame")); }
    QString id() const override { return QStringLiteral("curseforge"); }
    QString helpPage() const override { return QString(); }
    bool shouldDisplay() const override { return true; }
    QString metaEntryBase() const override { return QStringLiteral("FlameMods"); }
    QString debugName() const override { return QStringLiteral("Flame"); }
    // The override is repeated in each CurseForge page because they extend different kind pages
    // and share no CurseForge base.
    void openUrl(const QUrl& url) override;
};

// A scheme-less CurseForge redirect link ("/linkout?remoteUrl=<encoded>") as the link it names;
// any other link unchanged.
QUrl unwrapFlameRedirect(const QUrl& url);

}  // namespace ResourceDownload
