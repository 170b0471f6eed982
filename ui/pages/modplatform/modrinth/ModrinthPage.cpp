/*
 * Provides the Modrinth side of the shared pack browsing page. The constructor hands the form's
 * widgets, a list model and the sort labels to setUp; the overridden functions supply the API,
 * categories, version labels and description HTML. For a pack's details, loadDetails either
 * redraws at once or starts a request whose success stores the pack in its row, renews the
 * suggestion and redraws. The last step is suggest, which gives the dialog the pack's name, a
 * version and the task.
 */
#include "ModrinthPage.h"

#include <QDebug>
#include <QUrl>

#include "Markdown.h"
#include "ModrinthModel.h"
#include "dialogs/NewInstanceDialog.h"
#include "modrinth/ModrinthAPI.h"
#include "ui_ModrinthPage.h"

namespace {
const ModrinthAPI& modrinthApi()
{
    // Built on first use and shared by all pages, so the reference that api() returns does not
    // depend on the life of a page.
    static const ModrinthAPI shared;
    return shared;
}
}  // namespace

ModrinthPage::ModrinthPage(NewInstanceDialog* dialog, QWidget* parent) : PackBrowsePage(dialog, parent), m_ui(new Ui::ModrinthPage)
{
    // Has to run first: the form below copies pointers to widgets that this call creates.
    m_ui->setupUi(this);
    Form form;
    form.layout = m_ui->verticalLayout;
    form.progressPosition = 1;
    form.filterButton = m_ui->filterButton;
    form.searchEdit = m_ui->searchEdit;
    form.splitter = m_ui->splitter;
    form.packView = m_ui->packView;
    form.packDescription = m_ui->packDescription;
    form.sortByBox = m_ui->sortByBox;
    form.versionSelectionBox = m_ui->versionSelectionBox;
    setUp(form, new Modrinth::ModpackListModel(this),
          {tr("Sort by Relevance"), tr("Sort by Total Downloads"), tr("Sort by Follows"), tr("Sort by Newest"), tr("Sort by Last Updated")},
          QStringLiteral("ModrinthModpacks"));
}

ModrinthPage::~ModrinthPage()
{
    // Frees only the struct of widget pointers; the widgets are children of the page and go with
    // it.
    delete m_ui;
}

void ModrinthPage::retranslate()
{
    m_ui->retranslateUi(this);
}

const ResourceAPI& ModrinthPage::api() const
{
    return modrinthApi();
}

ResourceAPI::JobAndBuffer ModrinthPage::categoriesRequest() const
{
    return ModrinthAPI::getModCategories();
}

QList<ModPlatform::Category> ModrinthPage::readCategories(const QByteArray& answer) const
{
    return ModrinthAPI::loadCategories(answer, QStringLiteral("modpack"));
}

void ModrinthPage::loadDetails(const ModPlatform::IndexedPack::Ptr& pack, const QModelIndex& row)
{
    if (pack->extraDataLoaded) {
        updateUI();
        return;
    }
    qDebug() << "Loading modrinth modpack information";
    const QVariant packId = pack->addonId;
    // Rows can move or vanish before the answer comes. A persistent index follows its row or turns
    // invalid, where a plain one could end up at another pack.
    const QPersistentModelIndex held(row);
    // The callbacks can outlive the page, so they hold a guarded pointer that reads null once the
    // page is deleted.
    QPointer<ModrinthPage> self(this);
    ResourceAPI::Callback<ModPlatform::IndexedPack::Ptr> callbacks;
    callbacks.on_succeed = [self, packId, held](ModPlatform::IndexedPack::Ptr&) {
        // An answer for a pack the user has left meanwhile is dropped, or it would renew the
        // suggestion for the wrong moment.
        if (!self || !self->isShown(packId))
            return;
        if (!self->storePack(held))
            qWarning() << "Failed to cache extra info for the current pack!";
        self->suggestCurrent();
        self->updateUI();
    };
    callbacks.on_fail = [self](const QString& reason, int) {
        if (self)
            self->showError(reason);
    };
    // Without a job nothing starts. The job is put in m_infoJob before its start, so the member
    // already refers to it if a callback runs early.
    if (Task::Ptr job = api().getProjectInfo(ResourceAPI::ProjectInfoArgs{pack}, std::move(callbacks), true)) {
        m_infoJob = job;
        job->start();
    }
}

QString ModrinthPage::storedLabel(const ModPlatform::IndexedVersion& version) const
{
    // Name "Pack 1.2" with number "1.2" stays as it is, while "Summer" with "1.2" becomes "Summer
    // - 1.2". An empty number counts as contained, so no dangling dash appears.
    if (version.name.contains(version.versionNumber))
        return version.name;
    return QStringLiteral("%1 - %2").arg(version.name, version.versionNumber);
}

QString ModrinthPage::extraDescription(const ModPlatform::IndexedPack& pack) const
{
    QString text;
    if (pack.status == QLatin1String("archived"))
        text += QStringLiteral("<br><br>") +
                tr("<b>This project has been archived. It will not receive any further updates unless the author decides to unarchive the "
                   "project.</b>");
    if (!pack.donationUrls.isEmpty()) {
        QStringList links;
        // The address is percent-encoded and then HTML-escaped, so that an ampersand or quote in
        // it cannot end the href early.
        for (const ModPlatform::DonationData& donation : pack.donationUrls)
            links.append(QStringLiteral("<a href=\"%1\">%2</a>")
                             .arg(QUrl(donation.url).toString(QUrl::FullyEncoded).toHtmlEscaped(), donation.platform.toHtmlEscaped()));
        text += QStringLiteral("<br><br>") + tr("Donate information: ") + links.join(QStringLiteral(", "));
    }
    if (!pack.issuesUrl.isEmpty() || !pack.wikiUrl.isEmpty() || !pack.sourceUrl.isEmpty() || !pack.discordUrl.isEmpty()) {
        text += QStringLiteral("<br><br>") + tr("External links:") + QStringLiteral("<br>");
        text += externalLinkLine(tr("Issues: <a href=%1>%1</a>"), pack.issuesUrl);
        text += externalLinkLine(tr("Wiki: <a href=%1>%1</a>"), pack.wikiUrl);
        text += externalLinkLine(tr("Source code: <a href=%1>%1</a>"), pack.sourceUrl);
        text += externalLinkLine(tr("Discord: <a href=%1>%1</a>"), pack.discordUrl);
    }
    return text;
}

QString ModrinthPage::bodyHtml(const ModPlatform::IndexedPack& pack) const
{
    return markdownToHTML(pack.body);
}

// A version without a number is suggested under its name instead.
void ModrinthPage::suggest(const ModPlatform::IndexedPack& pack, const ModPlatform::IndexedVersion& version, InstanceTask* task)
{
    // A version's name mostly holds the pack's already; the instance is named with the pack once.
    m_dialog->setSuggestedPack(pack.name, version.versionNumber.isEmpty() ? version.name : version.versionNumber, task);
}
