/*
 * Shows the FTB pack list and turns the chosen pack and version into a suggestion for the dialog.
 * The list model feeds a filter model, on which the view, the search field and the sort box act.
 * Selecting a row stores the pack and refills the version box, whose change signal stores the
 * version and calls suggestCurrent. The list is requested when the page opens, stopped when it
 * closes, and requested again on the next opening if it was stopped or failed.
 */
#include "FtbPage.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include "Markdown.h"
#include "dialogs/NewInstanceDialog.h"
#include "ftb/FTBPackInstallTask.h"
#include "ftb/FtbListModel.h"
#include "ui_FtbPage.h"
#include "widgets/ListFailureNotice.h"

FtbPage::FtbPage(NewInstanceDialog* dialog, QWidget* parent) : QWidget(parent), m_ui(new Ui::FtbPage), m_dialog(dialog)
{
    m_ui->setupUi(this);

    m_filterModel = new Ftb::FilterModel(this);
    m_listModel = new Ftb::ListModel(this);
    m_filterModel->setSourceModel(m_listModel);
    m_ui->packView->setModel(m_filterModel);
    // The filter model's orders assume the header's initial descending sort; the hidden header
    // keeps the user from turning it round.
    m_ui->packView->setSortingEnabled(true);
    m_ui->packView->header()->hide();
    m_ui->packView->setIndentation(0);

    m_ui->searchEdit->installEventFilter(this);

    m_ui->versionSelectionBox->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_ui->versionSelectionBox->view()->parentWidget()->setMaximumHeight(300);
    if (auto* view = qobject_cast<QAbstractItemView*>(m_ui->versionSelectionBox->view()))
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    // The box is filled before its signal is connected, so adding the first caption does not
    // overwrite the model's current sorting.
    const auto& sortings = m_filterModel->availableSortings();
    for (auto it = sortings.cbegin(); it != sortings.cend(); ++it)
        m_ui->sortByBox->addItem(it.key());
    m_ui->sortByBox->setCurrentText(m_filterModel->currentSortingCaption());

    connect(m_ui->searchEdit, &QLineEdit::textChanged, this, &FtbPage::triggerSearch);
    connect(m_ui->sortByBox, &QComboBox::currentTextChanged, this, &FtbPage::onSortingSelectionChanged);
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(m_ui->packView->selectionModel(), &QItemSelectionModel::currentChanged, this, &FtbPage::onSelectionChanged);
    connect(m_ui->versionSelectionBox, &QComboBox::currentTextChanged, this, &FtbPage::onVersionSelectionChanged);

    m_ui->packDescription->setMetaEntry(QStringLiteral("FTBPacks"));

    m_listFailure = new ListFailureNotice(m_ui->packView);
    connect(m_listModel, &Ftb::ListModel::listFailed, m_listFailure, &ListFailureNotice::showFailure);
    connect(m_listFailure, &ListFailureNotice::retryRequested, this, &FtbPage::requestList);
}

FtbPage::~FtbPage()
{
    delete m_ui;
}

void FtbPage::openedImpl()
{
    // A list stopped or failed is asked for again.
    if (!m_listRequested || m_listModel->wasAborted() || m_listModel->hasFailed())
        requestList();
    suggestCurrent();
}

void FtbPage::requestList()
{
    // This is also the notice's retry path, so an earlier failure is hidden before the list is
    // asked for again.
    m_listFailure->hide();
    m_listModel->request();
    m_listRequested = true;
}

void FtbPage::closedImpl()
{
    m_listModel->abortLoading();
}

void FtbPage::retranslate()
{
    m_ui->label_2->setText(tr("Note: Many recent FTB modpacks are also available from CurseForge!"));
    m_ui->searchEdit->setPlaceholderText(tr("Search and filter..."));
    m_ui->label->setText(tr("Version selected:"));
}

void FtbPage::setSearchTerm(QString term)
{
    m_ui->searchEdit->setText(term);
}

QString FtbPage::getSerachTerm() const
{
    return m_ui->searchEdit->text();
}

bool FtbPage::eventFilter(QObject* watched, QEvent* event)
{
    // Return searches at once and is consumed here, so neither the line edit nor a widget above it
    // acts on the key.
    if (watched == m_ui->searchEdit && event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (keyEvent->key() == Qt::Key_Return) {
            triggerSearch();
            keyEvent->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FtbPage::triggerSearch()
{
    m_filterModel->setSearchTerm(m_ui->searchEdit->text().trimmed());
}

void FtbPage::onSortingSelectionChanged(QString selected)
{
    // A caption the map does not hold falls back to sorting by plays.
    m_filterModel->setSorting(m_filterModel->availableSortings().value(selected, Ftb::FilterModel::ByPlays));
}

void FtbPage::onSelectionChanged(QModelIndex first, QModelIndex second)
{
    Q_UNUSED(second)
    m_ui->versionSelectionBox->clear();
    // Clearing the box has already emptied m_selectedVersion through onVersionSelectionChanged, so
    // m_selectedPack can keep its old value.
    if (!first.isValid()) {
        if (isOpen)
            m_dialog->setSuggestedPack();
        return;
    }
    // The pack is chosen before the version box fills, so that the version it selects first
    // belongs to this pack.
    m_selectedPack = m_filterModel->data(first, Qt::UserRole).value<FTB::Modpack>();
    m_ui->packDescription->setHtml(markdownToHTML(m_selectedPack.description));
    // Versions are added last to first, and the box selects the first item it gets: with 1.0 and
    // 1.1 listed in that order, 1.1 becomes the choice.
    for (auto it = m_selectedPack.versions.crbegin(); it != m_selectedPack.versions.crend(); ++it)
        m_ui->versionSelectionBox->addItem(it->name);
    // Needed for a pack without versions: the box then sends no signal, and this call withdraws
    // the previous pack's suggestion.
    suggestCurrent();
}

void FtbPage::onVersionSelectionChanged(QString selected)
{
    if (selected.isEmpty()) {
        m_selectedVersion.clear();
        return;
    }
    m_selectedVersion = selected;
    suggestCurrent();
}

void FtbPage::suggestCurrent()
{
    // A page that is not open must not replace another page's suggestion.
    if (!isOpen)
        return;
    if (m_selectedVersion.isEmpty()) {
        m_dialog->setSuggestedPack();
        return;
    }
    m_dialog->setSuggestedPack(m_selectedPack.name, m_selectedVersion, new FTB::PackInstallTask(m_selectedPack, m_selectedVersion, this));

    const QString logo = m_selectedPack.logoFileName;
    for (const FTB::Art& art : std::as_const(m_selectedPack.art)) {
        if (art.type != QStringLiteral("square"))
            continue;
        // The logo name is copied into the callback, so a later selection does not change the icon
        // name it reports.
        m_listModel->lookupLogo(logo, art.url,
                                [this, logo](const QString& path) { m_dialog->suggestIconFile(path, QStringLiteral("ftb_") + logo); });
    }
}
