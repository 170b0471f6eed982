/*
 * Shows three pack lists on tabs, public, third party and private, which share one search field,
 * sort box and version box. Each list has its own list model and filter model; onTabChanged points
 * the m_current members at the visible tab's set. The first opening connects the fetch task and
 * requests the lists, with the private packs requested by code. A selected row is copied to
 * m_selectedPack and the version box refilled; the box's signal stores the version and calls
 * suggestCurrent, which hands an install task and a logo to the dialog.
 */
#include "Page.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "ApplicationServices.h"
#include "StringUtils.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/NewInstanceDialog.h"
#include "legacy_ftb/FilterModel.h"
#include "legacy_ftb/ListModel.h"
#include "legacy_ftb/PackFetchTask.h"
#include "legacy_ftb/PackInstallTask.h"
#include "widgets/ProjectDescriptionPage.h"
#include "widgets/ProjectItemDelegate.h"

namespace LegacyFTB {

namespace {

QNetworkAccessManager* network()
{
    auto* services = Tarvel::services();
    return services ? services->network() : nullptr;
}

}  // namespace

Page::Page(NewInstanceDialog* dialog, QWidget* parent) : QWidget(parent), m_dialog(dialog)
{
    // Created without a parent, so the destructor has to dispose of it. Nothing is fetched until
    // openedImpl.
    m_packFetchTask = new PackFetchTask(network());

    setObjectName(QStringLiteral("LegacyFTB__Page"));
    resize(709, 602);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    m_searchEdit->setClearButtonEnabled(true);
    horizontalLayout->addWidget(m_searchEdit);
    verticalLayout->addLayout(horizontalLayout);

    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));

    auto* tab = new QWidget();
    tab->setObjectName(QStringLiteral("tab"));
    auto* gridLayout = new QGridLayout(tab);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_publicPackList = makePackList(QStringLiteral("publicPackList"), tab);
    m_publicPackDescription = makeDescription(QStringLiteral("publicPackDescription"), tab);
    gridLayout->addWidget(m_publicPackList, 0, 0);
    gridLayout->addWidget(m_publicPackDescription, 0, 1);
    // Tabs get empty titles here; retranslate sets them by index, so the order of the addTab calls
    // must match its 0, 1, 2 and the tests in onTabChanged.
    m_tabWidget->addTab(tab, QString());

    auto* tab2 = new QWidget();
    tab2->setObjectName(QStringLiteral("tab_2"));
    auto* gridLayout3 = new QGridLayout(tab2);
    gridLayout3->setObjectName(QStringLiteral("gridLayout_3"));
    m_thirdPartyPackList = makePackList(QStringLiteral("thirdPartyPackList"), tab2);
    m_thirdPartyPackDescription = makeDescription(QStringLiteral("thirdPartyPackDescription"), tab2);
    gridLayout3->addWidget(m_thirdPartyPackList, 0, 0);
    gridLayout3->addWidget(m_thirdPartyPackDescription, 0, 1);
    m_tabWidget->addTab(tab2, QString());

    auto* tab3 = new QWidget();
    tab3->setObjectName(QStringLiteral("tab_3"));
    auto* gridLayout2 = new QGridLayout(tab3);
    gridLayout2->setObjectName(QStringLiteral("gridLayout_2"));
    m_privatePackList = makePackList(QStringLiteral("privatePackList"), tab3);
    m_addPackBtn = new QPushButton(tab3);
    m_addPackBtn->setObjectName(QStringLiteral("addPackBtn"));
    m_removePackBtn = new QPushButton(tab3);
    m_removePackBtn->setObjectName(QStringLiteral("removePackBtn"));
    m_privatePackDescription = makeDescription(QStringLiteral("privatePackDescription"), tab3);
    gridLayout2->addWidget(m_privatePackList, 0, 0);
    gridLayout2->addWidget(m_addPackBtn, 1, 0);
    gridLayout2->addWidget(m_removePackBtn, 2, 0);
    gridLayout2->addWidget(m_privatePackDescription, 0, 1, 3, 1);
    m_tabWidget->addTab(tab3, QString());
    m_tabWidget->setCurrentIndex(0);
    verticalLayout->addWidget(m_tabWidget);

    auto* horizontalLayout2 = new QHBoxLayout();
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_sortByBox = new QComboBox(this);
    m_sortByBox->setObjectName(QStringLiteral("sortByBox"));
    m_sortByBox->setMinimumWidth(265);
    horizontalLayout2->addWidget(m_sortByBox);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    horizontalLayout2->addWidget(m_label);
    m_versionSelectionBox = new QComboBox(this);
    m_versionSelectionBox->setObjectName(QStringLiteral("versionSelectionBox"));
    horizontalLayout2->addWidget(m_versionSelectionBox);
    verticalLayout->addLayout(horizontalLayout2);
    retranslate();

    m_publicFilterModel = new FilterModel(this);
    m_publicListModel = new ListModel(this);
    setUpList(m_publicPackList, m_publicListModel, m_publicFilterModel);

    // Filled before the box's signal is connected below, so the first caption added does not
    // change the sorting.
    const auto& sortings = m_publicFilterModel->availableSortings();
    for (auto it = sortings.constBegin(); it != sortings.constEnd(); ++it)
        m_sortByBox->addItem(it.key());
    m_sortByBox->setCurrentText(sortings.key(m_publicFilterModel->sorting()));

    m_thirdPartyFilterModel = new FilterModel(this);
    m_thirdPartyListModel = new ListModel(this);
    setUpList(m_thirdPartyPackList, m_thirdPartyListModel, m_thirdPartyFilterModel);
    // With that signal not yet connected, the other lists are given the public list's sorting
    // directly, so all three start alike.
    m_thirdPartyFilterModel->setSorting(m_publicFilterModel->sorting());

    m_privateFilterModel = new FilterModel(this);
    m_privateListModel = new ListModel(this);
    setUpList(m_privatePackList, m_privateListModel, m_privateFilterModel);
    m_privateFilterModel->setSorting(m_publicFilterModel->sorting());

    QAbstractItemView* versionList = m_versionSelectionBox->view();
    versionList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    versionList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (QWidget* popup = versionList->parentWidget())
        popup->setMaximumHeight(300);

    connect(m_sortByBox, &QComboBox::currentTextChanged, this, &Page::onSortingSelectionChanged);
    connect(m_versionSelectionBox, &QComboBox::currentTextChanged, this, &Page::onVersionSelectionItemChanged);
    connect(m_searchEdit, &QLineEdit::textChanged, this, &Page::triggerSearch);
    // setUpList must have run by now: a view gets its selection model with its model.
    connect(m_publicPackList->selectionModel(), &QItemSelectionModel::currentChanged, this, &Page::onPublicPackSelectionChanged);
    connect(m_thirdPartyPackList->selectionModel(), &QItemSelectionModel::currentChanged, this, &Page::onThirdPartyPackSelectionChanged);
    connect(m_privatePackList->selectionModel(), &QItemSelectionModel::currentChanged, this, &Page::onPrivatePackSelectionChanged);
    connect(m_addPackBtn, &QPushButton::clicked, this, &Page::onAddPackClicked);
    connect(m_removePackBtn, &QPushButton::clicked, this, &Page::onRemovePackClicked);
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &Page::onTabChanged);

    // reset sends no signals, so no selection handler runs before onTabChanged below has set the
    // m_current members.
    for (QTreeView* view : {m_publicPackList, m_thirdPartyPackList, m_privatePackList}) {
        view->selectionModel()->reset();
        view->setItemDelegate(new ProjectItemDelegate(this));
    }
    // The first tab was chosen before the signal was connected, so its setup is called directly.
    onTabChanged(m_tabWidget->currentIndex());
}

Page::~Page()
{
    // deleteLater leaves the deletion to the event loop, so the task is not destroyed in the
    // middle of one of its own signals.
    m_packFetchTask->deleteLater();
}

QTreeView* Page::makePackList(const QString& objectName, QWidget* parent)
{
    auto* view = new QTreeView(parent);
    view->setObjectName(objectName);
    view->setMaximumSize(16777215, 16777215);
    view->setAlternatingRowColors(true);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    return view;
}

// The lists' descriptions are the server's HTML: the page opens only web links and reads nothing local.
ProjectDescriptionPage* Page::makeDescription(const QString& objectName, QWidget* parent)
{
    auto* browser = new ProjectDescriptionPage(parent);
    browser->setObjectName(objectName);
    browser->setOpenExternalLinks(true);
    return browser;
}

// Chains list model, filter model and view, so indexes from the view belong to the filter model.
// Enabling sorting sorts at once by the header's current order, and the hidden header leaves no
// column to click that would change it.
void Page::setUpList(QTreeView* view, ListModel* listModel, FilterModel* filterModel)
{
    filterModel->setSourceModel(listModel);
    view->setModel(filterModel);
    view->setSortingEnabled(true);
    view->header()->hide();
    view->setIndentation(0);
    view->setIconSize(QSize(42, 42));
}

QIcon Page::icon() const
{
    return QIcon::fromTheme(QStringLiteral("ftb_logo"));
}

void Page::openedImpl()
{
    // The signals are connected in this branch only, so a reopened page does not get each answer
    // twice. They are connected before fetch, so no early answer is missed.
    if (!m_listsRequested) {
        connect(m_packFetchTask, &PackFetchTask::finished, this, &Page::ftbPackDataDownloadSuccessfully);
        connect(m_packFetchTask, &PackFetchTask::failed, this, &Page::ftbPackDataDownloadFailed);
        connect(m_packFetchTask, &PackFetchTask::aborted, this, &Page::ftbPackDataDownloadAborted);
        connect(m_packFetchTask, &PackFetchTask::privateFileDownloadFinished, this, &Page::ftbPrivatePackDataDownloadSuccessfully);
        connect(m_packFetchTask, &PackFetchTask::privateFileDownloadFailed, this, &Page::ftbPrivatePackDataDownloadFailed);

        m_packFetchTask->fetch();
        m_privatePackManager.load();
        const QSet<QString> codes = m_privatePackManager.packCodes();
        m_packFetchTask->fetchPrivate(QStringList(codes.begin(), codes.end()));
        m_listsRequested = true;
    } else if (m_listsFailed) {
        // Reset before the fetch, so that a new failure can set it again. Only the public and
        // third-party lists are repeated, since a failed private code is dealt with on its own.
        m_listsFailed = false;
        m_packFetchTask->fetch();
    }
    suggestCurrent();
}

void Page::retranslate()
{
    m_searchEdit->setPlaceholderText(tr("Search and filter..."));
    m_tabWidget->setTabText(0, tr("Public"));
    m_tabWidget->setTabText(1, tr("3rd Party"));
    m_tabWidget->setTabText(2, tr("Private"));
    m_addPackBtn->setText(tr("Add pack"));
    m_removePackBtn->setText(tr("Remove selected pack"));
    m_label->setText(tr("Version selected:"));
}

void Page::setSearchTerm(QString term)
{
    m_searchEdit->setText(term);
}

QString Page::getSerachTerm() const
{
    return m_searchEdit->text();
}

void Page::suggestCurrent()
{
    if (!isOpen)
        return;
    // A broken pack is never suggested, and without a version there is nothing to install; either
    // way the earlier suggestion is withdrawn.
    if (m_selectedPack.broken || m_selectedVersion.isEmpty()) {
        m_dialog->setSuggestedPack(QString(), nullptr);
        return;
    }

    m_dialog->setSuggestedPack(m_selectedPack.name, m_selectedVersion, new PackInstallTask(network(), m_selectedPack, m_selectedVersion));

    const QString logo = m_selectedPack.logo;
    // The prefix is not doubled, whatever its case: FTBLogo stays as it is, while Crash becomes
    // ftb_Crash.
    const QString iconName = logo.toLower().startsWith(QLatin1String("ftb")) ? logo : QStringLiteral("ftb_") + logo;
    // The logo comes from the list the pack belongs to, chosen by its type and not by the visible
    // tab.
    ListModel* listModel = nullptr;
    switch (m_selectedPack.type) {
        case PackType::Public:
            listModel = m_publicListModel;
            break;
        case PackType::ThirdParty:
            listModel = m_thirdPartyListModel;
            break;
        case PackType::Private:
            listModel = m_privateListModel;
            break;
    }
    if (!listModel)
        return;
    // The callback holds its own copies of the dialog pointer and the icon name and uses nothing
    // of the page, so a selection that has moved on does not affect it.
    NewInstanceDialog* dialog = m_dialog;
    listModel->getLogo(logo, [dialog, iconName](const QString& path) { dialog->suggestIconFile(path, iconName); });
}

void Page::ftbPackDataDownloadSuccessfully(ModpackList publicPacks, ModpackList thirdPartyPacks)
{
    m_publicListModel->fill(publicPacks);
    m_thirdPartyListModel->fill(thirdPartyPacks);
}

void Page::ftbPackDataDownloadFailed(QString reason)
{
    // Remembered for openedImpl, which asks again the next time the page is opened.
    m_listsFailed = true;
    QMessageBox* box = CustomMessageBox::selectable(this, tr("Error"), reason, QMessageBox::Critical);
    // Nothing keeps the box after this method returns, so it deletes itself on closing.
    box->setAttribute(Qt::WA_DeleteOnClose);
    DialogRunner::open(box);
}

void Page::ftbPackDataDownloadAborted()
{
    QMessageBox* box =
        CustomMessageBox::selectable(this, tr("Task aborted"), tr("The task has been aborted by the user."), QMessageBox::Information);
    box->setAttribute(Qt::WA_DeleteOnClose);
    DialogRunner::open(box);
}

void Page::ftbPrivatePackDataDownloadSuccessfully(Modpack pack)
{
    m_privateListModel->addPack(pack);
}

// The question names the code and leaves out the reason. No row has to go, because a pack is added
// to the list only after a successful download.
void Page::ftbPrivatePackDataDownloadFailed(QString reason, QString packCode)
{
    Q_UNUSED(reason)
    std::unique_ptr<QMessageBox> box(CustomMessageBox::selectable(
        this, tr("FTB private packs"), tr("Failed to download pack information for code %1.\nShould it be removed now?").arg(packCode),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No));
    if (DialogRunner::exec(box.get()) == QMessageBox::Yes)
        m_privatePackManager.remove(packCode);
}

void Page::onPackSelectionChanged(const Modpack* pack)
{
    // Emptying the box sends an empty text to onVersionSelectionItemChanged, which clears
    // m_selectedVersion, so the old version is never paired with the new pack.
    m_versionSelectionBox->clear();
    // Without a pack, m_selectedPack keeps its value; the empty version is what stops
    // suggestCurrent from offering it.
    if (!pack) {
        m_currentDescription->setHtml(QString());
        m_versionSelectionBox->clear();
        if (isOpen)
            m_dialog->setSuggestedPack(QString(), nullptr);
        return;
    }

    // Only the description is the list's HTML; the author, game version and mod names are plain text.
    QStringList mods = pack->mods.split(QLatin1Char(';'));
    // The names are escaped only after the split, because an escaped ampersand ends in a semicolon
    // and would be cut apart there.
    for (QString& mod : mods)
        mod = mod.toHtmlEscaped();
    const QString html = QStringLiteral("Pack by <b>") + pack->author.toHtmlEscaped() + QStringLiteral("</b>") +
                         QStringLiteral("<br>Minecraft ") + pack->mcVersion.toHtmlEscaped() + QStringLiteral("<br>") +
                         QStringLiteral("<br>") + pack->description + QStringLiteral("<ul><li>") + mods.join(QStringLiteral("</li><li>")) +
                         QStringLiteral("</li></ul>");
    m_currentDescription->setHtml(StringUtils::htmlListPatch(html));

    // The pack is chosen before the version box fills, so that the first version's suggestion
    // is already made for this pack.
    m_selectedPack = *pack;
    // The first item added becomes the box's current one, so with old versions 1.0 and 1.1 and
    // version 1.2 the choice starts at 1.0.
    for (const QString& version : pack->oldVersions)
        m_versionSelectionBox->addItem(version);
    // The pack's own version is added last, and only if the old versions lack it, so it is not
    // listed twice.
    if (!pack->oldVersions.contains(pack->version))
        m_versionSelectionBox->addItem(pack->version);
    // Covers a pack whose version text is empty: the box then leads to no suggestion, and this
    // call withdraws the former one.
    suggestCurrent();
}

void Page::selectionChangedIn(FilterModel* filterModel, const QModelIndex& current)
{
    if (!current.isValid()) {
        onPackSelectionChanged();
        return;
    }
    // The index belongs to the filter model, so the pack is read through that model. The local
    // copy lives only for this call; onPackSelectionChanged makes its own.
    const Modpack pack = filterModel->data(current, Qt::UserRole).value<Modpack>();
    onPackSelectionChanged(&pack);
}

void Page::onPublicPackSelectionChanged(QModelIndex first, QModelIndex)
{
    selectionChangedIn(m_publicFilterModel, first);
}

void Page::onThirdPartyPackSelectionChanged(QModelIndex first, QModelIndex)
{
    selectionChangedIn(m_thirdPartyFilterModel, first);
}

void Page::onPrivatePackSelectionChanged(QModelIndex first, QModelIndex)
{
    selectionChangedIn(m_privateFilterModel, first);
}

void Page::onTabChanged(int tab)
{
    if (tab == 1) {
        m_currentFilterModel = m_thirdPartyFilterModel;
        m_currentPackList = m_thirdPartyPackList;
        m_currentDescription = m_thirdPartyPackDescription;
    } else if (tab == 2) {
        m_currentFilterModel = m_privateFilterModel;
        m_currentPackList = m_privatePackList;
        m_currentDescription = m_privatePackDescription;
    } else {
        m_currentFilterModel = m_publicFilterModel;
        m_currentPackList = m_publicPackList;
        m_currentDescription = m_publicPackDescription;
    }
    // Typing filters only the visible list, so a tab that was hidden takes over the search text
    // here.
    m_currentFilterModel->setSearchTerm(m_searchEdit->text().trimmed());
    // reset drops the selection without a signal, hence the direct call that clears the
    // description, versions and suggestion.
    m_currentPackList->selectionModel()->reset();
    onPackSelectionChanged();
}

void Page::onVersionSelectionItemChanged(QString data)
{
    // An empty text comes from clearing the box; onPackSelectionChanged, which does that, then
    // sees to the suggestion itself.
    if (data.isEmpty()) {
        m_selectedVersion.clear();
        return;
    }
    m_selectedVersion = data;
    suggestCurrent();
}

void Page::onSortingSelectionChanged(QString data)
{
    // A caption not in the map gives ByName. All three models are set, so switching tabs keeps the
    // order.
    const auto sorting = m_publicFilterModel->availableSortings().value(data, FilterModel::ByName);
    m_publicFilterModel->setSorting(sorting);
    m_thirdPartyFilterModel->setSorting(sorting);
    m_privateFilterModel->setSorting(sorting);
}

void Page::triggerSearch()
{
    m_currentFilterModel->setSearchTerm(m_searchEdit->text().trimmed());
}

void Page::onAddPackClicked()
{
    QInputDialog input(this);
    input.setWindowTitle(tr("Add FTB pack"));
    input.setLabelText(tr("Enter pack code:"));
    input.setTextEchoMode(QLineEdit::Normal);
    input.setTextValue(QString());
    if (DialogRunner::exec(&input) != QDialog::Accepted)
        return;
    const QString code = input.textValue();
    if (code.isEmpty())
        return;
    // The code is added before the download, so that ftbPrivatePackDataDownloadFailed can offer to
    // remove it again. The pack itself appears when the answer arrives through the slots connected
    // in openedImpl.
    m_privatePackManager.add(code);
    m_packFetchTask->fetchPrivate({code});
}

void Page::onRemovePackClicked()
{
    const QModelIndex index = m_privatePackList->currentIndex();
    if (!index.isValid())
        return;
    // The view counts filtered and sorted rows: its row 0 may be row 4 of the list model, so the
    // index is mapped first. The pack is copied because the question below needs it after the list
    // may have changed.
    const Modpack pack = m_privateListModel->at(m_privateFilterModel->mapToSource(index).row());
    std::unique_ptr<QMessageBox> box(CustomMessageBox::selectable(this, tr("Remove pack"),
                                                                  tr("Are you sure you want to remove pack %1?").arg(pack.name),
                                                                  QMessageBox::Question, QMessageBox::Yes | QMessageBox::No));
    if (DialogRunner::exec(box.get()) != QMessageBox::Yes)
        return;
    m_privatePackManager.remove(pack.packCode);
    // The list may have changed while the question was open: the row is looked up again.
    for (int row = 0; row < m_privateListModel->rowCount(); ++row) {
        const Modpack& shown = m_privateListModel->at(row);
        // Code and name both have to match, and the loop stops at the first hit, before the
        // shifted rows could be visited.
        if (shown.packCode == pack.packCode && shown.name == pack.name) {
            m_privateListModel->remove(row);
            break;
        }
    }
    // Empties the description, version box and suggestion, which may still belong to the removed
    // pack.
    onPackSelectionChanged();
}

}  // namespace LegacyFTB
