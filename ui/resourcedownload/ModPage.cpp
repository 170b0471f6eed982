/*
 * Runs the mod search page: it builds the link patterns that map web links to a platform, swaps
 * filter panels in the splitter and starts searches. A derived page sets its model and then calls
 * setFilterWidget, which stores the panel, takes its filter and connects its changes to
 * triggerSearch. When a panel is present, triggerSearch reads the filter from it again and hands
 * it to the model before asking the base page to search.
 */
#include "ModPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>

#include "ApplicationServices.h"
#include "ModModel.h"
#include "ResourceDownloadDialog.h"
#include "settings/SettingsObject.h"

namespace ResourceDownload {

QString modrinthLinkPattern(const QString& segment)
{
    // The whole link must match, with the slug as the only capture: for segment "mod", the path
    // /mod/example/ yields "example", while /mod/example/versions does not match.
    return QRegularExpression::anchoredPattern(QStringLiteral("(?:www\\.)?modrinth\\.com\\/%1\\/([^\\/]+)\\/?").arg(segment));
}

QString flameLinkPattern(const QString& section)
{
    return QRegularExpression::anchoredPattern(QStringLiteral("(?:www\\.)?curseforge\\.com\\/minecraft\\/%1\\/([^\\/]+)\\/?").arg(section));
}

QString legacyFlameLinkPattern()
{
    return QRegularExpression::anchoredPattern(QStringLiteral("minecraft\\.curseforge\\.com\\/projects\\/([^\\/]+)\\/?"));
}

ModPage::ModPage(ResourceDownloadDialog* dialog, BaseInstance& instance) : ResourcePage(dialog, instance)
{
    connect(m_resourceFilterButton, &QPushButton::clicked, this, &ModPage::filterMods);
}

ModPage::~ModPage()
{
    // The panel lives in the splitter; take it out before the page's children go.
    if (m_filter_widget)
        m_filter_widget->setParent(nullptr);
}

void ModPage::addResourceToPage(ModPlatform::IndexedPack::Ptr pack,
                                ModPlatform::IndexedVersion& version,
                                ResourceFolderModel* folder,
                                QString downloadReason)
{
    ResourcePage::addResourceToPage(pack, version, folder, downloadReason);
}

QMap<QString, QString> ModPage::urlHandlers() const
{
    QMap<QString, QString> map;
    map.insert(modrinthLinkPattern(QStringLiteral("mod")), QStringLiteral("modrinth"));
    map.insert(flameLinkPattern(QStringLiteral("mc-mods")), QStringLiteral("curseforge"));
    map.insert(legacyFlameLinkPattern(), QStringLiteral("curseforge"));
    return map;
}

void ModPage::setFilterWidget(std::unique_ptr<ModFilterWidget>& widget)
{
    if (m_filter_widget)
        disconnect(m_filter_widget.get(), nullptr, nullptr, nullptr);
    QWidget* old = m_splitter->widget(0);
    // The new panel takes over the old one's visibility; an empty splitter slot counts as hidden.
    const bool hidden = old ? old->isHidden() : true;
    m_splitter->replaceWidget(0, widget.get());
    widget->setVisible(!hidden);
    // The old panel is owned by m_filter_widget and must be released through it, or it would be
    // deleted twice; another widget in the slot is deleted directly.
    if (old == m_filter_widget.get()) {
        m_filter_widget->setParent(nullptr);
        m_filter_widget.reset();
    } else if (old) {
        delete old;
    }
    m_filter_widget = std::move(widget);
    m_filterWidget = m_filter_widget.get();
    m_filter = m_filter_widget->getFilter();
    connect(m_filter_widget.get(), &ModFilterWidget::filterChanged, this, &ModPage::triggerSearch);
    // The category hook runs last because overrides fill the panel held in m_filter_widget.
    prepareProviderCategories();
}

void ModPage::filterMods()
{
    if (m_filter_widget)
        m_filter_widget->setVisible(m_filter_widget->isHidden());
}

void ModPage::triggerSearch()
{
    bool changed = false;
    if (m_filter_widget) {
        changed = m_filter_widget->changed();
        m_filter = m_filter_widget->getFilter();
        if (auto* model = qobject_cast<ModModel*>(m_model))
            model->setFilter(m_filter);
    }
    clearCurrent();
    searchIfChanged(changed);
}

}  // namespace ResourceDownload
