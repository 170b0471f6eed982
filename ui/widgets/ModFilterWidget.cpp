/*
 * Turns the panel's controls into one shared filter record and tells listeners when it changes.
 * The constructor connects the handlers, seeds the record from the instance if there is one, and
 * then starts loading the version list. Handlers write the record first and call setChanged last,
 * so a slot on filterChanged that calls getFilter reads current values. Until the version list is
 * in, m_presetPending keeps the boxes' own start-up signals from overwriting the instance's
 * version in the record.
 */
#include "ModFilterWidget.h"
#include "ui_ModFilterWidget.h"

#include <QCheckBox>
#include <QVBoxLayout>
#include <algorithm>

#include "ApplicationServices.h"
#include "Filters.h"
#include "Index.h"
#include "Json.h"
#include "MetaVersionList.h"
#include "MinecraftInstance.h"
#include "StringUtils.h"
#include "profile/PackProfile.h"
#include "settings/SettingsObject.h"
#include "versionselect/AllVersionProxyModel.h"
#include "versionselect/VersionBasicModel.h"
#include "versionselect/VersionProxyModel.h"

namespace {

using Loader = ModPlatform::ModLoaderType;

// The one table pairing boxes with flags: the constructor uses it to connect and tick,
// onLoadersFilterChanged to read back. A loader gets into the filter from the panel only if it has
// a row here.
QList<std::pair<QCheckBox*, Loader>> loaderBoxes(Ui::ModFilterWidget* ui)
{
    return {
        {ui->neoForge, Loader::NeoForge},     {ui->forge, Loader::Forge},
        {ui->liteLoader, Loader::LiteLoader}, {ui->fabric, Loader::Fabric},
        {ui->quilt, Loader::Quilt},           {ui->babric, Loader::Babric},
        {ui->btaBabric, Loader::BTA},         {ui->legacyFabric, Loader::LegacyFabric},
        {ui->ornithe, Loader::Ornithe},       {ui->rift, Loader::Rift},
    };
}

// Needs a non-null instance. With the override on, its list is used as it stands: an empty one
// gives no loaders rather than falling back to those of the pack profile.
ModPlatform::ModLoaderTypes instanceLoaders(MinecraftInstance* instance)
{
    const auto settings = instance->settings();
    if (settings->get(QStringLiteral("OverrideModDownloadLoaders")).toBool()) {
        ModPlatform::ModLoaderTypes loaders;
        for (const QString& id : Json::toStringList(settings->get(QStringLiteral("ModDownloadLoaders")).toString()))
            loaders |= ModPlatform::getModLoaderFromString(id);
        return loaders;
    }
    return instance->packProfile()->getSupportedModLoaders().value_or(ModPlatform::ModLoaderTypes());
}

}  // namespace

ModFilterWidget::ModFilterWidget(MinecraftInstance* instance, bool extended)
    : QTabWidget(nullptr), ui(new Ui::ModFilterWidget), m_instance(instance), m_filter(std::make_shared<Filter>())
{
    ui->setupUi(this);

    m_versionsProxy = new VersionProxyModel(this);
    // Only releases are offered at first; unticking showAllVersions puts this same filter back.
    // Versions pass from the list through this proxy and basicModel to the boxes, and the
    // single-choice box adds AllVersionProxyModel on top.
    m_versionsProxy->setFilter(BaseVersionList::TypeRole, Filters::equals(QStringLiteral("release")));
    auto* basicModel = new VersionBasicModel(this);
    basicModel->setSourceModel(m_versionsProxy);

    // Extended, several versions can be ticked in ui->versions; otherwise a single one is picked
    // in ui->version. Both boxes exist either way, and the one not used is hidden.
    if (extended) {
        if (!instance)
            ui->environmentGroup->hide();
        ui->versions->setSourceModel(basicModel);
        ui->versions->setSeparator(QStringLiteral(", "));
        ui->versions->setDefaultText(tr("All Versions"));
        ui->version->hide();
    } else {
        auto* allVersions = new AllVersionProxyModel(this);
        allVersions->setSourceModel(basicModel);
        ui->version->setModel(allVersions);
        ui->versions->hide();
        ui->showAllVersions->hide();
        ui->environmentGroup->hide();
        ui->openSource->hide();
    }
    // With this style property at 0, Qt opens a scrolling list instead of a menu-like popup that
    // can grow to the height of the screen.
    ui->versions->setStyleSheet(QStringLiteral("combobox-popup: 0;"));
    ui->version->setStyleSheet(QStringLiteral("combobox-popup: 0;"));

    connect(ui->showAllVersions, &QCheckBox::stateChanged, this, &ModFilterWidget::onShowAllVersionsChanged);
    connect(ui->versions, &QComboBox::currentIndexChanged, this, &ModFilterWidget::onVersionFilterChanged);
    connect(ui->versions, &CheckComboBox::checkedItemsChanged, this, [this] { onVersionFilterChanged(0); });
    connect(ui->version, &QComboBox::currentTextChanged, this, &ModFilterWidget::onVersionFilterTextChanged);
    for (const auto& [box, flag] : loaderBoxes(ui))
        connect(box, &QCheckBox::stateChanged, this, &ModFilterWidget::onLoadersFilterChanged);
    connect(ui->showMoreButton, &QPushButton::clicked, this, &ModFilterWidget::onShowMoreClicked);

    if (extended) {
        connect(ui->clientSide, &QCheckBox::stateChanged, this, &ModFilterWidget::onSideFilterChanged);
        connect(ui->serverSide, &QCheckBox::stateChanged, this, &ModFilterWidget::onSideFilterChanged);
    } else {
        ui->showMoreButton->hide();
        ui->extendedModLoadersWidget->hide();
    }

    connect(ui->hideInstalled, &QCheckBox::stateChanged, this, &ModFilterWidget::onHideInstalledFilterChanged);
    connect(ui->openSource, &QCheckBox::stateChanged, this, &ModFilterWidget::onOpenSourceFilterChanged);
    for (auto* box : {ui->releaseCb, ui->betaCb, ui->alphaCb, ui->unknownCb})
        connect(box, &QCheckBox::stateChanged, this, &ModFilterWidget::onReleaseFilterChanged);

    // Hidden explicitly, the panel does not appear along with its parent; its owner has to show
    // it.
    hide();

    m_filter->openSource = false;
    if (m_instance) {
        m_filter->side = ModPlatform::Side::None;
        m_filter->hideInstalled = false;
        const ModPlatform::ModLoaderTypes loaders = instanceLoaders(m_instance);
        for (const auto& [box, flag] : loaderBoxes(ui))
            box->setChecked(loaders.testFlag(flag));
        // Ticking the boxes above already ran onLoadersFilterChanged, which knows only flags that
        // have a box. Assigning the whole set afterwards keeps any other loader the instance has,
        // until a loader box is next changed.
        m_filter->loaders = loaders;

        m_instanceVersion = m_instance->packProfile()->getComponentVersion(QStringLiteral("net.minecraft"));
        if (!m_instanceVersion.isEmpty())
            m_filter->versions.append(Version(m_instanceVersion));
    } else {
        ui->hideInstalled->hide();
    }

    // Must be set before loadVersionList: a list that is already loaded runs the preset within
    // that call, and filling the boxes fires their signals.
    m_presetPending = !m_instanceVersion.isEmpty();
    loadVersionList();
}

ModFilterWidget::~ModFilterWidget()
{
    delete ui;
}

// The caller shares the record rather than getting a copy, so later clicks show through the same
// pointer. Copy the fields to keep a snapshot.
std::shared_ptr<ModFilterWidget::Filter> ModFilterWidget::getFilter()
{
    m_filterChanged = false;
    return m_filter;
}

// The flag is set before the signal goes out, so a slot that calls getFilter clears it again and
// changed() is then false once the emit returns.
void ModFilterWidget::setChanged(bool changed)
{
    m_filterChanged = changed;
    if (changed)
        Q_EMIT filterChanged();
}

void ModFilterWidget::loadVersionList()
{
    auto* services = Tarvel::services();
    auto* index = services ? services->metadataIndex() : nullptr;
    if (!index)
        return;
    // Held as a member because setSourceModel does not take ownership of the model.
    m_versionList = index->get(QStringLiteral("net.minecraft"));
    if (!m_versionList)
        return;
    m_versionsProxy->setSourceModel(m_versionList.get());
    if (m_versionList->isLoaded()) {
        presetInstanceVersion();
        return;
    }

    // The list fills the boxes when it arrives; the panel never waits for it.
    const Task::Ptr task = m_versionList->getLoadTask(false);
    if (!task)
        return;
    // Kept until it ends: the list hands out its load without holding on to it.
    m_loadTask = task;
    connect(task.get(), &Task::failed, this, [this] {
        m_presetPending = false;
        ui->versions->setEnabled(false);
        ui->showAllVersions->setEnabled(false);
    });
    connect(task.get(), &Task::succeeded, this, &ModFilterWidget::presetInstanceVersion);
    // Another user of the list may have started the same load already. The connections come first,
    // so even a task that ends inside start() is noticed.
    if (!task->isRunning())
        task->start();
}

void ModFilterWidget::presetInstanceVersion()
{
    if (!m_presetPending)
        return;
    // Cleared before the box is touched, so the handlers treat what follows as ordinary changes.
    // Ticking the instance's version gives the list already in the record, hence no new search.
    m_presetPending = false;
    ui->versions->setCheckedItems({m_instanceVersion});
    // onVersionFilterTextChanged reports a change every time it runs, so it is kept out here: the
    // constructor has already put this version in the record. If the box lacks the version,
    // findText returns -1 and nothing is selected, while the record keeps it.
    const QSignalBlocker blocker(ui->version);
    ui->version->setCurrentIndex(ui->version->findText(m_instanceVersion, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void ModFilterWidget::onVersionFilterChanged(int)
{
    QStringList texts = ui->versions->checkedItems();
    // The list arriving moves the box's current row before the instance's version is ticked in it.
    if (m_presetPending && texts.isEmpty())
        return;
    // Sorted so that the order of ticking does not count as a change: 1.9 then 1.20, or the
    // reverse, both give 1.20, 1.9. This is text order, not version order, which is enough for
    // comparing.
    std::sort(texts.begin(), texts.end());
    QList<Version> versions;
    for (const QString& text : std::as_const(texts))
        versions.append(Version(text));
    const bool changed = versions != m_filter->versions;
    m_filter->versions = versions;
    setChanged(changed);
}

void ModFilterWidget::onVersionFilterTextChanged(const QString& version)
{
    // The list arriving sets the box's first row before the instance's version is selected in it.
    if (m_presetPending)
        return;
    m_filter->versions.clear();
    // The row whose data is "all" leaves the list empty, which the record takes as any version.
    if (ui->version->currentData().toString() != QLatin1String("all"))
        m_filter->versions.append(Version(version));
    setChanged(true);
}

void ModFilterWidget::onLoadersFilterChanged()
{
    ModPlatform::ModLoaderTypes loaders;
    for (const auto& [box, flag] : loaderBoxes(ui))
        if (box->isChecked())
            loaders |= flag;
    const bool changed = loaders != m_filter->loaders;
    m_filter->loaders = loaders;
    setChanged(changed);
}

void ModFilterWidget::onSideFilterChanged()
{
    // Client is bit 1 and server bit 2, so both ticked give 3 and neither gives 0. The number is
    // cast straight to Side, so these bits have to agree with the enum's values.
    const int side = (ui->clientSide->isChecked() ? 1 : 0) | (ui->serverSide->isChecked() ? 2 : 0);
    const auto value = ModPlatform::Side(side);
    const bool changed = value != m_filter->side;
    m_filter->side = value;
    setChanged(changed);
}

void ModFilterWidget::onHideInstalledFilterChanged()
{
    const bool value = ui->hideInstalled->isChecked();
    const bool changed = value != m_filter->hideInstalled;
    m_filter->hideInstalled = value;
    setChanged(changed);
}

void ModFilterWidget::onOpenSourceFilterChanged()
{
    const bool value = ui->openSource->isChecked();
    const bool changed = value != m_filter->openSource;
    m_filter->openSource = value;
    setChanged(changed);
}

void ModFilterWidget::onReleaseFilterChanged()
{
    using Type = ModPlatform::IndexedVersionType;
    // Built in a fixed order, so the comparison below depends only on which boxes are ticked: beta
    // and unknown always give Beta, Unknown.
    QList<Type> releases;
    if (ui->releaseCb->isChecked())
        releases.append(Type::Release);
    if (ui->betaCb->isChecked())
        releases.append(Type::Beta);
    if (ui->alphaCb->isChecked())
        releases.append(Type::Alpha);
    if (ui->unknownCb->isChecked())
        releases.append(Type::Unknown);
    const bool changed = releases != m_filter->releases;
    m_filter->releases = releases;
    setChanged(changed);
}

// Changes which versions are on offer, not the record; that is left to the version boxes'
// handlers.
void ModFilterWidget::onShowAllVersionsChanged()
{
    if (ui->showAllVersions->isChecked())
        m_versionsProxy->clearFilters();
    else
        m_versionsProxy->setFilter(BaseVersionList::TypeRole, Filters::equals(QStringLiteral("release")));
}

void ModFilterWidget::onShowMoreClicked()
{
    ui->extendedModLoadersWidget->setVisible(true);
    ui->showMoreButton->setVisible(false);
}

void ModFilterWidget::setCategories(const QList<ModPlatform::Category>& categories)
{
    m_categories = categories;
    // A widget accepts a new layout only once the old one is gone. Deleting a layout leaves its
    // widgets alive, so the boxes are deleted separately. On the first call there is no layout and
    // the delete does nothing.
    delete ui->categoryGroup->layout();
    // The boxes of an earlier list go with their layout's widgets.
    for (auto* box : ui->categoryGroup->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly))
        delete box;
    auto* layout = new QVBoxLayout(ui->categoryGroup);

    for (const auto& category : categories) {
        QString name = category.name;
        // For display only: "game-mechanics" becomes "game mechanics", and the capitalizing font
        // draws it as "Game Mechanics". The filter works with the untouched id.
        name.replace(QLatin1Char('-'), QLatin1Char(' '));
        auto* box = new QCheckBox(StringUtils::plainButtonText(name), ui->categoryGroup);
        QFont font = box->font();
        font.setCapitalization(QFont::Capitalize);
        box->setFont(font);
        layout->addWidget(box);
        // Copied for the lambda, which outlives the loop's reference. toggled fires only when the
        // state flips, so each tick appends the id once and the matching untick removes one.
        const QString id = category.id;
        connect(box, &QCheckBox::toggled, this, [this, id](bool checked) {
            if (checked)
                m_filter->categoryIds.append(id);
            else
                m_filter->categoryIds.removeOne(id);
            setChanged(true);
        });
    }
}
