/*
 * Presents a mods folder as a table and keeps a dependency graph between the mods in it. Once no
 * parse is pending, onParseFinished rebuilds the graph as two maps from mod id to mods, one for
 * each direction, and updateCounts copies the set sizes into the mods. Enabling, disabling and
 * asking for dependents walk these maps through collectMods. The maps hold bare pointers to mods
 * owned by the rows, so pruneGraph has to drop removed mods before a walk reads them.
 */
#include "content/ModFolderModel.h"

#include "content/ModUtils.h"
#include "content/UserPrompt.h"
#include "modplatform/ModIndex.h"

namespace {

// Matches by id instead of pointer, so another file of the same mod also counts as found.
Mod* findById(const QSet<Mod*>& mods, const QString& id)
{
    for (Mod* mod : mods) {
        if (mod->mod_id() == id)
            return mod;
    }
    return nullptr;
}

// Walks the relation level by level from the given mods and returns those reached whose enabled
// state differs from shouldBeEnabled. The starting level is not part of the result. seen carries
// the ids already expanded, which ends the walk on a cycle: if A and B require each other,
// starting at A expands B, finds A seen and stops.
QSet<Mod*> collectMods(const QSet<Mod*>& level, QHash<QString, QSet<Mod*>> relation, QSet<QString>& seen, bool shouldBeEnabled)
{
    QSet<Mod*> result;
    QSet<Mod*> next;
    for (Mod* mod : level) {
        const QString id = mod->mod_id();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        for (Mod* related : relation[id]) {
            const QString relatedId = related->mod_id();
            if (findById(level, relatedId) || seen.contains(relatedId))
                continue;
            if (related->enabled() != shouldBeEnabled)
                result.insert(related);
            // A mod already in the wanted state is still followed. If A requires an enabled B and
            // B requires a disabled C, enabling A returns C, though not B.
            next.insert(related);
        }
    }
    if (!next.isEmpty())
        result.unite(collectMods(next, relation, seen, shouldBeEnabled));
    return result;
}

}  // namespace

ModFolderModel::ModFolderModel(const QDir& dir, BaseInstance* instance, bool is_indexed, bool create_dir, QObject* parent)
    : ResourceFolderModel(dir, instance, is_indexed, create_dir, parent)
{
    // name, header tool tip, sort key, cells
    setColumns({
        {QT_TR_NOOP("Enable"), QT_TR_NOOP("Is the mod enabled?"), SortType::ENABLED, Cell::Enable},
        {QT_TR_NOOP("Image"), nullptr, SortType::NAME, Cell::Image},
        {QT_TR_NOOP("Name"), QT_TR_NOOP("The name of the mod."), SortType::NAME, Cell::Name},
        {QT_TR_NOOP("Version"), QT_TR_NOOP("The version of the mod."), SortType::VERSION, Cell::Own},
        {QT_TR_NOOP("Last Modified"), QT_TR_NOOP("The date and time this mod was last changed (or added)."), SortType::DATE, Cell::Date},
        {QT_TR_NOOP("Provider"), QT_TR_NOOP("The source provider of the mod."), SortType::PROVIDER, Cell::Provider},
        {QT_TR_NOOP("Size"), QT_TR_NOOP("The size of the mod."), SortType::SIZE, Cell::Size},
        {QT_TR_NOOP("Side"), QT_TR_NOOP("On what environment the mod is running."), SortType::SIDE, Cell::Own},
        {QT_TR_NOOP("Loaders"), QT_TR_NOOP("The mod loader."), SortType::LOADERS, Cell::Own},
        {QT_TR_NOOP("Minecraft Versions"), QT_TR_NOOP("The supported minecraft versions."), SortType::MC_VERSIONS, Cell::Own},
        {QT_TR_NOOP("Release Type"), QT_TR_NOOP("The release type."), SortType::RELEASE_TYPE, Cell::Own},
        {QT_TR_NOOP("Requires"), QT_TR_NOOP("For each mod, the number of other mods it depends on."), SortType::REQUIRES, Cell::Own},
        {QT_TR_NOOP("Required By"), QT_TR_NOOP("For each mod, the number of other mods which depend on it."), SortType::REQUIRED_BY,
         Cell::Own},
        {QT_TR_NOOP("File Name"), QT_TR_NOOP("The file name of the mod."), SortType::FILE_NAME, Cell::FileName},
    });

    // Connected in the constructor, and so ahead of handlers added through connectParseFinished:
    // Qt calls slots in connection order, which lets those handlers read fresh counts.
    connect(this, &ResourceFolderModel::parseFinished, this, &ModFolderModel::onParseFinished);
    // Removed rows leave the graph at once, so that no walk or count reaches them.
    connect(this, &QAbstractItemModel::rowsRemoved, this, &ModFolderModel::pruneGraph);
}

ModFolderModel::~ModFolderModel()
{
    // Called here, while the members and overrides of this class still exist; in the base
    // destructor they would already be gone.
    shutDown();
}

Resource* ModFolderModel::createResource(const QFileInfo& file)
{
    return new Mod(file);
}

ResourceFolderModel::ParseJob ModFolderModel::createParseJob(const Resource& resource)
{
    // Reading a jar holds its thread for a while: a folder of thousands parsed on the GUI thread
    // kept the window from drawing. The job gets a path of its own, not the resource's QFileInfo,
    // whose cached state is not safe to share across threads.
    return [path = resource.fileinfo().filePath()]() -> ParseAnswer {
        Mod mod{QFileInfo(path)};
        // A file nothing could be read from ends with empty details, still a success.
        ModUtils::process(mod, ModUtils::ProcessingLevel::Full);
        // The job answers with a function that carries the details and puts them into the resource
        // it is given. It is mutable so that the details can be moved out, which means it delivers
        // them once. The cast relies on createResource making a Mod.
        return [details = mod.details()](Resource& parsed) mutable { static_cast<Mod&>(parsed).applyParsedDetails(std::move(details)); };
    };
}

// Supplies the text of the columns set up as Cell::Own; other roles and columns get an empty
// value.
QVariant ModFolderModel::cellData(const Resource& resource, int column, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    const auto& mod = static_cast<const Mod&>(resource);
    switch (column) {
        // A single file or a folder shows its kind in place of a version.
        case VersionColumn:
            if (mod.type() == ResourceType::SINGLEFILE)
                return tr("File");
            if (mod.type() == ResourceType::FOLDER)
                return tr("Folder");
            return mod.details().version;
        case SideColumn:
            return mod.side();
        case LoadersColumn:
            return mod.loaders();
        case McVersionsColumn:
            return mod.mcVersions().join(QStringLiteral(", "));
        case ReleaseTypeColumn:
            return mod.releaseType();
        case RequiresColumn:
            return mod.requiresCount();
        case RequiredByColumn:
            return mod.requiredByCount();
        default:
            return {};
    }
}

QVariant ModFolderModel::cellImage(const Resource& resource, QSize size) const
{
    return static_cast<const Mod&>(resource).icon(size, Qt::KeepAspectRatioByExpanding);
}

QList<Mod*> ModFolderModel::selectedMods(const QModelIndexList& indexes)
{
    QList<Mod*> mods;
    for (Resource* resource : selectedResources(indexes))
        mods.append(static_cast<Mod*>(resource));
    return mods;
}

QList<Mod*> ModFolderModel::allMods() const
{
    QList<Mod*> mods;
    mods.reserve(m_resources.size());
    for (const auto& resource : m_resources)
        mods.append(static_cast<Mod*>(resource.get()));
    return mods;
}

// Rebuilds the whole graph from two sources, the ids a mod declares and the required projects in
// its platform record. A dependency with no matching mod in the folder adds no edge, so the counts
// cover present mods only.
void ModFolderModel::onParseFinished()
{
    // Parses end one by one; waiting for the last avoids a rebuild for each and a graph made from
    // half the details.
    if (hasPendingParseTasks())
        return;

    const QList<Mod*> modList = allMods();
    const QSet<Mod*> mods(modList.begin(), modList.end());
    requiredByIndex.clear();
    requiresIndex.clear();

    // One look-up table for the whole graph: searching the list for each dependency took
    // seconds of the GUI thread for a folder of thousands. The first mod of an id wins, as
    // the search found it.
    QHash<QString, Mod*> byId;
    byId.reserve(mods.size());
    for (Mod* mod : mods)
        if (!byId.contains(mod->mod_id()))
            byId.insert(mod->mod_id(), mod);

    for (Mod* mod : mods) {
        const QString id = mod->mod_id();
        for (const QString& dependency : mod->details().dependencies) {
            if (Mod* target = byId.value(dependency)) {
                // Each edge is entered in both directions. As the values are sets, a dependency
                // named by both the mod and its platform record counts once.
                requiresIndex[id].insert(target);
                requiredByIndex[target->mod_id()].insert(mod);
            }
        }
        const auto metadata = mod->metadata();
        if (!metadata)
            continue;
        for (const ModPlatform::Dependency& dependency : metadata->dependencies) {
            // Other kinds, such as optional ones, must not pull mods along when something is
            // toggled.
            if (dependency.type != ModPlatform::DependencyType::REQUIRED)
                continue;
            // The provider is compared as well as the project id, because ids of different
            // platforms are unrelated and could coincide.
            for (Mod* candidate : modList) {
                const auto other = candidate->metadata();
                // A CurseForge id is a number in the record and a text in the dependency list.
                if (other && other->provider == metadata->provider && ModPlatform::sameId(other->projectId, dependency.addonId)) {
                    requiresIndex[id].insert(candidate);
                    requiredByIndex[candidate->mod_id()].insert(mod);
                    break;
                }
            }
        }
    }

    // Counts wait until the edges are complete, since a mod handled late can still add to the
    // required-by set of an earlier one.
    for (Mod* mod : modList)
        updateCounts(mod, 0, columnCount() - 1);
}

// Copies the sizes of the mod's two sets into it and reports the given column range as changed.
// The sets are keyed by mod id, so files sharing an id show the same counts.
void ModFolderModel::updateCounts(Mod* mod, int firstColumn, int lastColumn)
{
    const QString id = mod->mod_id();
    const int requiredBy = static_cast<int>(requiredByIndex[id].size());
    const int requires_ = static_cast<int>(requiresIndex[id].size());
    // Unchanged counts send no signal, which spares the views a refresh of each row after a
    // rebuild.
    if (requiredBy == mod->requiredByCount() && requires_ == mod->requiresCount())
        return;
    mod->setRequiredByCount(requiredBy);
    mod->setRequiresCount(requires_);
    auto row = m_resources_index.constFind(mod->internal_id());
    if (row != m_resources_index.constEnd())
        Q_EMIT dataChanged(index(*row, firstColumn), index(*row, lastColumn));
}

// Intersecting with the present mods compares pointer values without reading through them, so it
// also works for pointers whose mod has been destroyed. Ids keep their entries, possibly with
// empty sets.
void ModFolderModel::pruneGraph()
{
    const QList<Mod*> modList = allMods();
    const QSet<Mod*> live(modList.begin(), modList.end());
    for (auto* graph : {&requiredByIndex, &requiresIndex}) {
        for (auto it = graph->begin(); it != graph->end(); ++it)
            it->intersect(live);
    }
}

// Turns internal ids into current rows. An id whose mod has left the folder is skipped, so the
// result may be shorter than the input or empty.
QModelIndexList ModFolderModel::indexesOf(const QSet<QString>& ids) const
{
    QModelIndexList indexes;
    for (const QString& id : ids) {
        auto row = m_resources_index.constFind(id);
        if (row != m_resources_index.constEnd())
            indexes.append(index(*row, 0));
    }
    return indexes;
}

// Changes the selected mods and, if the user agrees, the mods tied to them: enabling pulls in what
// they require, disabling pulls in what requires them. Returns false for an empty selection, a
// cancelled question or a failure on either side.
bool ModFolderModel::setResourceEnabled(const QModelIndexList& indexes, EnableAction action)
{
    if (indexes.isEmpty())
        return false;
    pruneGraph();

    const QList<Mod*> selected = selectedMods(indexes);
    QSet<Mod*> toEnable;
    QSet<Mod*> toDisable;
    for (Mod* mod : selected) {
        switch (action) {
            case EnableAction::ENABLE:
                toEnable.insert(mod);
                break;
            case EnableAction::DISABLE:
                toDisable.insert(mod);
                break;
            // Each mod flips by its own state, so one toggle can fill both sets.
            case EnableAction::TOGGLE:
                (mod->enabled() ? toDisable : toEnable).insert(mod);
                break;
        }
    }

    QSet<QString> seen;
    // The question below may wait in a modal box while a rescan replaces the mods: from here on
    // they are known by internal id only, and looked up again after the answer.
    auto idsOf = [](const QSet<Mod*>& mods) {
        QSet<QString> ids;
        for (const Mod* mod : mods)
            ids.insert(mod->internal_id());
        return ids;
    };
    // The two directions use opposite maps. If X requires Y, enabling X offers a disabled Y, while
    // disabling Y offers an enabled X.
    const QSet<QString> requiredToEnable = idsOf(collectMods(toEnable, requiresIndex, seen, true));
    const QSet<QString> requiredToDisable = idsOf(collectMods(toDisable, requiredByIndex, seen, false));
    QSet<QString> enableIds = idsOf(toEnable);
    QSet<QString> disableIds = idsOf(toDisable);

    if (!requiredToEnable.isEmpty() || !requiredToDisable.isEmpty()) {
        UserPrompt::Question question;
        question.offerCancel = true;
        const int enableCount = static_cast<int>(requiredToEnable.size());
        const int disableCount = static_cast<int>(requiredToDisable.size());
        if (!requiredToEnable.isEmpty() && !requiredToDisable.isEmpty()) {
            question.title = tr("Confirm toggle");
            question.text = tr("Toggling these mod(s) will cause changes to other mods.\n") +
                            tr("%n mod(s) will be enabled\n", "", enableCount) + tr("%n mod(s) will be disabled\n", "", disableCount) +
                            tr("Do you want to automatically apply these related changes?\nIgnoring them may break the game.");
            question.noText = tr("Only Toggle Selected");
            question.yesText = tr("Toggle Required Mods");
        } else if (!requiredToEnable.isEmpty()) {
            question.title = tr("Confirm enable");
            question.text = tr("The enabled mod(s) require %n mod(s).\n", "", enableCount) +
                            tr("Would you like to enable them as well?\nIgnoring them may break the game.");
            question.noText = tr("Only Enable Selected");
            question.yesText = tr("Enable Required");
        } else {
            question.title = tr("Confirm disable");
            question.text = tr("The disabled mod(s) are required by %n mod(s).\n", "", disableCount) +
                            tr("Would you like to disable them as well?\nIgnoring them may break the game.");
            question.noText = tr("Only Disable Selected");
            question.yesText = tr("Disable Required");
        }
        // Yes widens both id sets, No keeps to the selection, and Cancel leaves before anything
        // has been changed.
        switch (UserPrompt::askUser(question)) {
            case UserPrompt::Answer::Yes:
                enableIds.unite(requiredToEnable);
                disableIds.unite(requiredToDisable);
                break;
            case UserPrompt::Answer::Cancel:
                return false;
            case UserPrompt::Answer::No:
                break;
        }
    }

    // An empty side is not handed on, so that it asks nothing.
    bool disabled = true;
    // The enable side runs even if disabling failed. Its rows are looked up only after the disable
    // call, because that call may have changed the model.
    if (!disableIds.isEmpty())
        disabled = ResourceFolderModel::setResourceEnabled(indexesOf(disableIds), EnableAction::DISABLE);
    bool enabled = true;
    if (!enableIds.isEmpty())
        enabled = ResourceFolderModel::setResourceEnabled(indexesOf(enableIds), EnableAction::ENABLE);
    return disabled && enabled;
}

// Finds the enabled mods that depend on the given ones, directly or through others, and returns
// their rows without the given mods.
QModelIndexList ModFolderModel::enabledDependents(const QList<Mod*>& mods)
{
    pruneGraph();
    QSet<Mod*> level(mods.begin(), mods.end());
    QSet<QString> seen;
    QSet<QString> ids;
    // Passing false collects mods that are enabled, the ones that would lose something they need.
    for (Mod* mod : collectMods(level, requiredByIndex, seen, false)) {
        if (!level.contains(mod))
            ids.insert(mod->internal_id());
    }
    return indexesOf(ids);
}

bool ModFolderModel::deleteResources(const QModelIndexList& indexes)
{
    const bool result = ResourceFolderModel::deleteResources(indexes);
    // Has to precede the loop below, which reads the file path through each stored pointer.
    pruneGraph();
    for (Mod* mod : allMods()) {
        const QString id = mod->mod_id();
        for (auto* graph : {&requiredByIndex, &requiresIndex}) {
            auto& set = (*graph)[id];
            for (auto it = set.begin(); it != set.end();) {
                // A deleted file can still have its row and its mod here, so the disk is asked.
                // Without this the counts would include it until the next rebuild.
                if (!QFileInfo::exists((*it)->fileinfo().absoluteFilePath()))
                    it = set.erase(it);
                else
                    ++it;
            }
        }
        // Only the two count columns can differ after a deletion, so the signal is limited to
        // them.
        updateCounts(mod, RequiresColumn, RequiredByColumn);
    }
    return result;
}

QList<ProfileMod> ModFolderModel::profileMods() const
{
    QList<ProfileMod> mods;
    // Takes the declared id itself, which is empty for a mod that declares none; mod_id() would
    // put the file-based name there.
    for (Mod* mod : allMods())
        mods.append({mod->fileinfo().fileName(), mod->enabled(), mod->details().mod_id});
    return mods;
}

// Rows out of range are ignored. If none remain there is nothing to do and that counts as success,
// whereas setResourceEnabled answers an empty selection with false.
bool ModFolderModel::toggleModsEnabled(const QList<int>& rows)
{
    QModelIndexList indexes;
    for (int row : rows) {
        if (row >= 0 && row < m_resources.size())
            indexes.append(index(row, 0));
    }
    if (indexes.isEmpty())
        return true;
    return setResourceEnabled(indexes, EnableAction::TOGGLE);
}

// The model is the context object, so the connection ends with it. A caller whose handler captures
// something shorter-lived must disconnect through the returned connection.
QMetaObject::Connection ModFolderModel::connectUpdateFinished(std::function<void()> handler)
{
    return connect(this, &ResourceFolderModel::updateFinished, this, std::move(handler));
}

QMetaObject::Connection ModFolderModel::connectParseFinished(std::function<void()> handler)
{
    return connect(this, &ResourceFolderModel::parseFinished, this, std::move(handler));
}
