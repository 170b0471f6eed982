/*
 * Lets the user pick a pack and a version and suggests the matching install task to the dialog.
 * The list model's rows reach the view through the filter model, which does the searching and
 * sorting. Selecting a pack refills the version box, whose signals set selectedVersion and lead to
 * suggestCurrent. The order matters there: selected has to hold the new pack before the box is
 * filled, because the first version added already triggers a suggestion.
 */
#include "AtlPage.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QScrollBar>

#include "ApplicationServices.h"
#include "AtlUserInteractionSupportImpl.h"
#include "BuildConfig.h"
#include "HttpMetaCache.h"
#include "StringUtils.h"
#include "atlauncher/ATLPackInstallTask.h"
#include "atlauncher/AtlListModel.h"
#include "dialogs/NewInstanceDialog.h"
#include "ui_AtlPage.h"
#include "widgets/ListFailureNotice.h"
#include "widgets/ProjectItemDelegate.h"

namespace {

QString downloadServer()
{
    const auto* services = Tarvel::services();
    // Without services the address built into the program is used.
    return services ? services->atlDownloadServerUrl() : BuildConfig.atlCdnBaseUrl;
}

}  // namespace

AtlPage::AtlPage(NewInstanceDialog* dialog, QWidget* parent) : QWidget(parent), ui(new Ui::AtlPage), dialog(dialog)
{
    ui->setupUi(this);

    filterModel = new Atl::FilterModel(this);
    listModel = new Atl::ListModel(this);
    filterModel->setSourceModel(listModel);
    ui->packView->setModel(filterModel);
    // The orders of the filter model assume the view's initial descending sort of column 0.
    ui->packView->setSortingEnabled(true);
    ui->packView->header()->hide();
    ui->packView->setIndentation(0);

    ui->versionSelectionBox->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ui->versionSelectionBox->view()->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    ui->versionSelectionBox->view()->parentWidget()->setMaximumHeight(300);

    const auto sortings = filterModel->getAvailableSortings();
    for (auto it = sortings.constBegin(); it != sortings.constEnd(); ++it)
        ui->sortByBox->addItem(it.key());
    // The box is filled and set before its signal is connected, so building the page does not
    // count as a choice of sorting.
    ui->sortByBox->setCurrentText(filterModel->translateCurrentSorting());

    connect(ui->searchEdit, &QLineEdit::textChanged, this, &AtlPage::triggerSearch);
    connect(ui->sortByBox, &QComboBox::currentTextChanged, this, &AtlPage::onSortingSelectionChanged);
    // Setting a model gives the view a new selection model, so this connection must come after
    // setModel.
    connect(ui->packView->selectionModel(), &QItemSelectionModel::currentChanged, this, &AtlPage::onSelectionChanged);
    connect(ui->versionSelectionBox, &QComboBox::currentTextChanged, this, &AtlPage::onVersionSelectionChanged);

    ui->packView->setItemDelegate(new ProjectItemDelegate(this));

    listFailure = new ListFailureNotice(ui->packView);
    connect(listModel, &Atl::ListModel::listFailed, listFailure, &ListFailureNotice::showFailure);
    connect(listFailure, &ListFailureNotice::retryRequested, this, &AtlPage::requestList);
}

AtlPage::~AtlPage()
{
    delete ui;
}

QIcon AtlPage::icon() const
{
    return QIcon::fromTheme(QStringLiteral("atlauncher"));
}

void AtlPage::openedImpl()
{
    // A list that did not come is asked for again.
    if (!initialized || listModel->hasFailed())
        requestList();
    // Repeated on each opening, since another page may have changed the dialog's suggestion in the
    // meantime.
    suggestCurrent();
}

void AtlPage::requestList()
{
    // An earlier failure notice goes away before the new request, which may fail at once and show
    // it again.
    listFailure->hide();
    listModel->request();
    initialized = true;
}

void AtlPage::retranslate()
{
    ui->retranslateUi(this);
}

void AtlPage::setSearchTerm(QString term)
{
    ui->searchEdit->setText(term);
}

QString AtlPage::getSerachTerm() const
{
    return ui->searchEdit->text();
}

void AtlPage::triggerSearch()
{
    filterModel->setSearchTerm(ui->searchEdit->text().trimmed());
}

void AtlPage::onSortingSelectionChanged(QString data)
{
    // The box holds the translated names that are the map's keys; a text not found there falls
    // back to Popularity.
    filterModel->setSorting(filterModel->getAvailableSortings().value(data, Atl::FilterModel::Popularity));
}

void AtlPage::onSelectionChanged(QModelIndex first, QModelIndex)
{
    // Emptying a filled box reports an empty text, which makes onVersionSelectionChanged forget
    // the previous pack's version.
    ui->versionSelectionBox->clear();

    if (!first.isValid()) {
        if (isOpen)
            dialog->setSuggestedPack();
        return;
    }

    // The index belongs to the filter model, so that model must be asked; the same row in the list
    // model may be another pack.
    selected = filterModel->data(first, Qt::UserRole).value<ATLauncher::IndexedPack>();
    // HTML treats a line break as a space, so the breaks have to become tags to be seen.
    selected.description.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    ui->packDescription->setHtml(StringUtils::htmlListPatch(selected.description));

    for (const ATLauncher::IndexedVersion& version : std::as_const(selected.versions))
        ui->versionSelectionBox->addItem(version.version);

    // Needed for a pack without versions: the box then reports nothing, and this call clears the
    // suggestion.
    suggestCurrent();
}

void AtlPage::onVersionSelectionChanged(QString data)
{
    if (data.isEmpty()) {
        // An empty text comes from clearing the box; the method that cleared it takes care of the
        // suggestion.
        selectedVersion.clear();
        return;
    }
    selectedVersion = data;
    suggestCurrent();
}

void AtlPage::suggestCurrent()
{
    if (!isOpen)
        return;
    if (selectedVersion.isEmpty()) {
        dialog->setSuggestedPack();
        return;
    }

    auto* support = new AtlUserInteractionSupportImpl(this);
    dialog->setSuggestedPack(selected.name, selectedVersion,
                             new ATLauncher::PackInstallTask(support, selected.name, selectedVersion, ATLauncher::InstallMode::Install));

    const QString logo = selected.logoFileName;
    const QString iconName = QStringLiteral("atl_") + logo;
    auto* services = Tarvel::services();
    const auto cache = services ? services->metacache() : nullptr;
    // The icon is suggested only when the logo is already loaded. For a logo "x.png" the file is
    // "logos/x.png" in the cache and the icon is named "atl_x.png".
    if (listModel->hasLogo(logo) && cache) {
        const MetaEntry::Ptr entry = cache->resolveEntry(QStringLiteral("ATLauncherPacks"), QStringLiteral("logos/%1").arg(logo));
        if (entry)
            dialog->suggestIconFile(entry->getFullPath(), iconName);
    } else {
        // The path is appended as it is, so the server address has to end with a slash.
        listModel->requestLogo(logo, downloadServer() + QStringLiteral("launcher/images/%1").arg(logo));
    }
}
