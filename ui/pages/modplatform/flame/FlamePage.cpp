/*
 * Fits CurseForge into the shared browsing page: the constructor hands its widgets and list model
 * to setUp, and the overrides supply requests, texts and the suggestion. For a pack, loadDetails
 * draws what is known and fetches a missing description, which is stored in the shown pack and
 * drawn again.
 */
#include "FlamePage.h"

#include "FlameModel.h"
#include "dialogs/NewInstanceDialog.h"
#include "flame/FlameAPI.h"
#include "ui_FlamePage.h"

namespace {
const FlameAPI& flameApi()
{
    static const FlameAPI shared;
    return shared;
}
}  // namespace

FlamePage::FlamePage(NewInstanceDialog* dialog, QWidget* parent) : PackBrowsePage(dialog, parent), m_ui(new Ui::FlamePage)
{
    m_ui->setupUi(this);
    // setupUi has to run first, since the form only copies the widget pointers it creates.
    Form form;
    form.layout = m_ui->verticalLayout;
    form.progressPosition = 2;
    form.filterButton = m_ui->filterButton;
    form.searchEdit = m_ui->searchEdit;
    form.splitter = m_ui->splitter;
    form.packView = m_ui->packView;
    form.packDescription = m_ui->packDescription;
    form.sortByBox = m_ui->sortByBox;
    form.versionSelectionBox = m_ui->versionSelectionBox;
    // The order of the labels matters: Flame::ListModel turns an index into index + 1, so Sort by
    // Name at index 3 asks for field 4.
    setUp(form, new Flame::ListModel(this),
          {tr("Sort by Featured"), tr("Sort by Popularity"), tr("Sort by Last Updated"), tr("Sort by Name"), tr("Sort by Author"),
           tr("Sort by Total Downloads")},
          QStringLiteral("FlamePacks"));
}

FlamePage::~FlamePage()
{
    delete m_ui;
}

void FlamePage::retranslate()
{
    m_ui->retranslateUi(this);
}

const ResourceAPI& FlamePage::api() const
{
    return flameApi();
}

ResourceAPI::JobAndBuffer FlamePage::categoriesRequest() const
{
    return FlameAPI::getCategories(ModPlatform::ResourceType::Modpack);
}

QList<ModPlatform::Category> FlamePage::readCategories(const QByteArray& answer) const
{
    return FlameAPI::loadModCategories(answer);
}

void FlamePage::loadDetails(const ModPlatform::IndexedPack::Ptr& pack, const QModelIndex&)
{
    // Shows the pack at once; a body already filled needs no second request.
    updateUI();
    if (!pack->body.isEmpty())
        return;
    // The description arrives later; it is shown only if its pack is still the one shown.
    bool isNumber = false;
    const int projectId = pack->addonId.toString().toInt(&isNumber);
    if (!isNumber)
        return;
    const QVariant packId = pack->addonId;
    QPointer<FlamePage> self(this);
    // The guarded pointer covers a page deleted before the answer, and the id is copied because
    // the shown pack can change meanwhile. An empty answer leaves the body empty, so a later call
    // asks again.
    m_descriptionJob = flameApi().getModDescription(projectId, [self, packId](const QString& description) {
        if (!self || !self->isShown(packId) || description.isEmpty())
            return;
        self->m_shownPack->body = description;
        self->updateUI();
    });
    if (m_descriptionJob)
        m_descriptionJob->start();
}

QString FlamePage::extraDescription(const ModPlatform::IndexedPack& pack) const
{
    // With no links at all the heading is left out too.
    if (pack.issuesUrl.isEmpty() && pack.sourceUrl.isEmpty() && pack.wikiUrl.isEmpty())
        return {};
    QString text = QStringLiteral("<br><br>") + tr("External links:") + QStringLiteral("<br>");
    text += externalLinkLine(tr("Issues: <a href=%1>%1</a>"), pack.issuesUrl);
    text += externalLinkLine(tr("Wiki: <a href=%1>%1</a>"), pack.wikiUrl);
    text += externalLinkLine(tr("Source code: <a href=%1>%1</a>"), pack.sourceUrl);
    return text;
}

void FlamePage::suggest(const ModPlatform::IndexedPack& pack, const ModPlatform::IndexedVersion&, InstanceTask* task)
{
    m_dialog->setSuggestedPack(pack.name, task);
}
