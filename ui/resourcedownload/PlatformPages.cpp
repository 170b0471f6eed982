/*
 * Builds the Modrinth and CurseForge pages by joining a page kind to a model and a new API client.
 * The pack constructors only set a model; the mod constructors also create a filter panel, install
 * it and give its filter to the model. Installing the panel calls prepareProviderCategories, which
 * requests the platform's categories and fills the panel when the answer arrives. CurseForge pages
 * pass links through unwrapFlameRedirect before the base page opens them.
 */
#include "PlatformPages.h"

#include "MinecraftInstance.h"
#include "ModModel.h"
#include "PackModels.h"
#include "flame/FlameAPI.h"
#include "modrinth/ModrinthAPI.h"

namespace ResourceDownload {
namespace {

// Null when the instance is not a MinecraftInstance; the filter panel receives the result as it
// is.
MinecraftInstance* gameInstance(BaseInstance& instance)
{
    return dynamic_cast<MinecraftInstance*>(&instance);
}

}  // namespace

QUrl unwrapFlameRedirect(const QUrl& url)
{
    // A link with a scheme is already a full one, not a site-relative redirect.
    if (!url.scheme().isEmpty())
        return url;
    // Decoding happens twice, here and in fromPercentEncoding: "%252F" turns into "%2F" and then
    // into "/". The 10 characters skipped below are "remoteUrl=".
    const QString query = url.query(QUrl::FullyDecoded);
    if (!query.startsWith(QLatin1String("remoteUrl=")))
        return url;
    return QUrl(QUrl::fromPercentEncoding(query.mid(10).toUtf8()), QUrl::TolerantMode);
}

ModrinthModPage::ModrinthModPage(ResourceDownloadDialog* dialog, BaseInstance& instance) : ModPage(dialog, instance)
{
    // The model must be set first, since the last line uses it. Virtual calls in a constructor
    // reach this class's own overrides, so debugName() gives "Modrinth" here.
    setModel(new ModModel(instance, new ModrinthAPI(), debugName(), metaEntryBase()));
    // A named variable is needed because setFilterWidget takes a reference and moves the panel
    // out, leaving this pointer empty.
    auto filter = createFilterWidget();
    setFilterWidget(filter);
    // Sets the starting filter; later ones reach the model through triggerSearch.
    static_cast<ModModel*>(m_model)->setFilter(m_filter);
}

std::unique_ptr<ModFilterWidget> ModrinthModPage::createFilterWidget()
{
    return std::make_unique<ModFilterWidget>(gameInstance(m_base_instance), true);
}

void ModrinthModPage::prepareProviderCategories()
{
    auto [task, response] = ModrinthAPI::getModCategories();
    // Held as a member so the page keeps its hold on the request after this function returns.
    m_categories_task = task;
    if (!task)
        return;
    // Bound to the page: an answer after the page is gone is ignored.
    connect(task.get(), &Task::succeeded, this, [this, response = response] {
        if (m_filter_widget)
            m_filter_widget->setCategories(ModrinthAPI::loadCategories(*response, QStringLiteral("mod")));
    });
    // Started after connecting, so the success signal cannot be missed.
    task->start();
}

ModrinthResourcePackPage::ModrinthResourcePackPage(ResourceDownloadDialog* dialog, BaseInstance& instance)
    : ResourcePackResourcePage(dialog, instance)
{
    setModel(new ResourcePackResourceModel(instance, new ModrinthAPI(), debugName(), metaEntryBase()));
}

ModrinthTexturePackPage::ModrinthTexturePackPage(ResourceDownloadDialog* dialog, BaseInstance& instance)
    : TexturePackResourcePage(dialog, instance)
{
    // This model may also start loading the game's version list as soon as it is built.
    setModel(new TexturePackResourceModel(instance, new ModrinthAPI(), debugName(), metaEntryBase()));
}

ModrinthShaderPackPage::ModrinthShaderPackPage(ResourceDownloadDialog* dialog, BaseInstance& instance)
    : ShaderPackResourcePage(dialog, instance)
{
    setModel(new ShaderPackResourceModel(instance, new ModrinthAPI(), debugName(), metaEntryBase()));
}

ModrinthDataPackPage::ModrinthDataPackPage(ResourceDownloadDialog* dialog, BaseInstance& instance) : DataPackResourcePage(dialog, instance)
{
    setModel(new DataPackResourceModel(instance, new ModrinthAPI(), debugName(), metaEntryBase()));
}

FlameModPage::FlameModPage(ResourceDownloadDialog* dialog, BaseInstance& instance) : ModPage(dialog, instance)
{
    setModel(new ModModel(instance, new FlameAPI(), debugName(), metaEntryBase()));
    auto filter = createFilterWidget();
    setFilterWidget(filter);
    static_cast<ModModel*>(m_model)->setFilter(m_filter);
}

void FlameModPage::openUrl(const QUrl& url)
{
    // The base receives the target link, not the redirect around it.
    ModPage::openUrl(unwrapFlameRedirect(url));
}

std::unique_ptr<ModFilterWidget> FlameModPage::createFilterWidget()
{
    return std::make_unique<ModFilterWidget>(gameInstance(m_base_instance), false);
}

void FlameModPage::prepareProviderCategories()
{
    auto [task, response] = FlameAPI::getCategories(ModPlatform::ResourceType::Mod);
    m_categories_task = task;
    if (!task)
        return;
    // Bound to the page: an answer after the page is gone is ignored.
    connect(task.get(), &Task::succeeded, this, [this, response = response] {
        // The panel is looked up on arrival, so one installed after the request was sent gets the
        // answer too.
        if (m_filter_widget)
            m_filter_widget->setCategories(FlameAPI::loadModCategories(*response));
    });
    task->start();
}

FlameResourcePackPage::FlameResourcePackPage(ResourceDownloadDialog* dialog, BaseInstance& instance)
    : ResourcePackResourcePage(dialog, instance)
{
    setModel(new ResourcePackResourceModel(instance, new FlameAPI(), debugName(), metaEntryBase()));
}

void FlameResourcePackPage::openUrl(const QUrl& url)
{
    ResourcePackResourcePage::openUrl(unwrapFlameRedirect(url));
}

FlameTexturePackPage::FlameTexturePackPage(ResourceDownloadDialog* dialog, BaseInstance& instance)
    : TexturePackResourcePage(dialog, instance)
{
    // This subclass searches for the instance's own game version rather than the list up to "1.6".
    setModel(new FlameTexturePackModel(instance, new FlameAPI(), debugName(), metaEntryBase()));
}

void FlameTexturePackPage::openUrl(const QUrl& url)
{
    TexturePackResourcePage::openUrl(unwrapFlameRedirect(url));
}

FlameShaderPackPage::FlameShaderPackPage(ResourceDownloadDialog* dialog, BaseInstance& instance) : ShaderPackResourcePage(dialog, instance)
{
    setModel(new ShaderPackResourceModel(instance, new FlameAPI(), debugName(), metaEntryBase()));
}

void FlameShaderPackPage::openUrl(const QUrl& url)
{
    ShaderPackResourcePage::openUrl(unwrapFlameRedirect(url));
}

FlameDataPackPage::FlameDataPackPage(ResourceDownloadDialog* dialog, BaseInstance& instance) : DataPackResourcePage(dialog, instance)
{
    setModel(new DataPackResourceModel(instance, new FlameAPI(), debugName(), metaEntryBase()));
}

void FlameDataPackPage::openUrl(const QUrl& url)
{
    DataPackResourcePage::openUrl(unwrapFlameRedirect(url));
}

}  // namespace ResourceDownload
