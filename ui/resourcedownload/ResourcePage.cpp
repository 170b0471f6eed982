/*
 * Builds the browsing page for downloadable resources (search row, result list, description,
 * version box and select button) and turns user actions into searches and selections. Picking a
 * row makes the model load what that row still lacks; versionListUpdated then fills the version
 * box, whose current item sets m_selected_version_index, which the select button acts on. Choosing
 * and unchoosing go through the parent dialog, while addResourceToPage and removeResourceFromPage
 * change the page's own model. A toggle on a row whose versions are not loaded waits in
 * m_pending_toggles until they are. setModel has to run before searching, toggling or opening a
 * project, because those use the model and the connections made there.
 */
#include "ResourcePage.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "ApplicationServices.h"
#include "DesktopServices.h"
#include "Markdown.h"
#include "ResourceDownloadDialog.h"
#include "StringUtils.h"
#include "dialogs/DialogRunner.h"
#include "settings/SettingsObject.h"
#include "widgets/ProjectDescriptionPage.h"
#include "widgets/ProjectItemDelegate.h"

namespace ResourceDownload {

namespace {

// Platform texts go into rich text: names shown as text, addresses as quoted, encoded attributes.
QString link(const QString& url, const QString& text)
{
    const QString href = QUrl(url).toString(QUrl::FullyEncoded).toHtmlEscaped();
    // Both values go into one arg call because an encoded address can contain sequences such as
    // %20, which a second, chained arg call would take for a place marker.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(href, text.toHtmlEscaped());
}

// Without services or settings the answer is false, so metadata counts as enabled.
// addResourceToPage passes the inverse on as the isIndexed argument of addPack.
bool metadataDisabled()
{
    auto* services = Tarvel::services();
    auto settings = services ? services->settings() : nullptr;
    return settings && settings->get(QStringLiteral("ModMetadataDisabled")).toBool();
}

}  // namespace

// Builds all widgets by hand and connects those signals that need no model; the rest are connected
// in setModel. m_fetch_progress is a member rather than a heap child, so it is destroyed with the
// page's members, before QWidget deletes the remaining children.
ResourcePage::ResourcePage(ResourceDownloadDialog* parent, BaseInstance& instance)
    : QWidget(parent), m_parent_dialog(parent), m_base_instance(instance), m_fetch_progress(this, false)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ResourcePage"));
    resize(837, 685);

    m_verticalLayout = new QVBoxLayout(this);
    m_verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto* top = new QHBoxLayout();
    top->setObjectName(QStringLiteral("horizontalLayout"));
    m_resourceFilterButton = new QPushButton(this);
    m_resourceFilterButton->setObjectName(QStringLiteral("resourceFilterButton"));
    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    top->addWidget(m_resourceFilterButton);
    top->addWidget(m_searchEdit);
    m_verticalLayout->addLayout(top);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setChildrenCollapsible(false);
    m_filterWidget = new QWidget(m_splitter);
    m_filterWidget->setObjectName(QStringLiteral("filterWidget"));
    m_filterWidget->hide();
    m_packView = new QListView(m_splitter);
    m_packView->setObjectName(QStringLiteral("packView"));
    m_packView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_packView->setAlternatingRowColors(true);
    m_packView->setIconSize(QSize(48, 48));
    m_packView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_packDescription = new ProjectDescriptionPage(m_splitter);
    m_packDescription->setObjectName(QStringLiteral("packDescription"));
    // With link opening off, the browser does not navigate by itself and a click just emits
    // anchorClicked, which openUrl handles. Otherwise the description would be replaced by the
    // link's target.
    m_packDescription->setOpenLinks(false);
    m_packDescription->setOpenExternalLinks(false);
    m_splitter->addWidget(m_filterWidget);
    m_splitter->addWidget(m_packView);
    m_splitter->addWidget(m_packDescription);
    m_verticalLayout->addWidget(m_splitter, 1);

    m_gridLayout = new QGridLayout();
    m_gridLayout->setObjectName(QStringLiteral("gridLayout_4"));
    m_sortByBox = new QComboBox(this);
    m_sortByBox->setObjectName(QStringLiteral("sortByBox"));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_versionSelectionBox = new QComboBox(this);
    m_versionSelectionBox->setObjectName(QStringLiteral("versionSelectionBox"));
    if (auto* popup = qobject_cast<QAbstractItemView*>(m_versionSelectionBox->view())) {
        popup->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        popup->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        // The height limit goes on the popup's container, since that is the window that would
        // otherwise grow with a long version list.
        if (popup->parentWidget())
            popup->parentWidget()->setMaximumHeight(300);
    }
    m_resourceSelectionButton = new QPushButton(this);
    m_resourceSelectionButton->setObjectName(QStringLiteral("resourceSelectionButton"));
    m_gridLayout->addWidget(m_sortByBox, 0, 0);
    m_gridLayout->addWidget(m_label, 0, 1);
    m_gridLayout->addWidget(m_versionSelectionBox, 0, 2);
    m_gridLayout->addWidget(m_resourceSelectionButton, 1, 2);
    m_verticalLayout->addLayout(m_gridLayout);

    setTabOrder(m_packView, m_packDescription);
    setTabOrder(m_packDescription, m_sortByBox);
    setTabOrder(m_sortByBox, m_versionSelectionBox);
    retranslate();

    m_fetch_progress.hide();
    m_fetch_progress.setHideIfInactive(true);
    m_fetch_progress.setFixedHeight(24);
    m_fetch_progress.progressBar()->setTextVisible(false);
    // Index 1 puts the bar between the search row at 0 and the splitter, which moves from 1 to 2.
    m_verticalLayout->insertWidget(1, &m_fetch_progress);

    auto* delegate = new ProjectItemDelegate(this);
    m_packView->setItemDelegate(delegate);

    m_search_timer.setTimerType(Qt::CoarseTimer);
    // Single shot, so a pause in typing gives one search; eventFilter restarts the timer at each
    // key press in the search field.
    m_search_timer.setSingleShot(true);
    connect(&m_search_timer, &QTimer::timeout, this, &ResourcePage::triggerSearch);
    connect(m_packDescription, &QTextBrowser::anchorClicked, this, &ResourcePage::openUrl);
    connect(m_packView, &QListView::doubleClicked, this, &ResourcePage::onResourceToggle);
    connect(delegate, &ProjectItemDelegate::checkboxClicked, this, &ResourcePage::onResourceToggle);
    m_searchEdit->installEventFilter(this);
    m_packView->installEventFilter(this);
    // The view and its viewport are both watched because key presses reach the view while mouse
    // presses reach its viewport.
    m_packView->viewport()->installEventFilter(this);
}

ResourcePage::~ResourcePage()
{
    // The view goes with the page's children; the model after it, so nothing reads a dead model.
    if (m_packView)
        m_packView->setModel(nullptr);
    delete m_model;
}

void ResourcePage::retranslate()
{
    m_resourceFilterButton->setText(QCoreApplication::translate("ResourcePage", "Filter options"));
    m_label->setText(QCoreApplication::translate("ResourcePage", "Version selected:"));
}

// Takes ownership: the destructor deletes the model. Meant to be called once per page, as
// connections from an earlier call are not undone and the sort box would be filled twice.
void ResourcePage::setModel(ResourceModel* model)
{
    m_model = model;
    m_packView->setModel(model);
    // The sort box is filled before its signal is connected, so that filling it cannot start a
    // search.
    addSortings();
    connect(m_sortByBox, &QComboBox::currentIndexChanged, this, &ResourcePage::triggerSearch);
    // The selection model is asked for after the view got its model, because setModel on a view
    // installs a new selection model and a connection to the earlier one would stay silent.
    connect(m_packView->selectionModel(), &QItemSelectionModel::currentChanged, this, &ResourcePage::onSelectionChanged);
    connect(m_versionSelectionBox, &QComboBox::currentIndexChanged, this, &ResourcePage::onVersionSelectionChanged);
    connect(m_resourceSelectionButton, &QPushButton::clicked, this, &ResourcePage::onResourceSelected);
    m_packDescription->setMetaEntry(metaEntryBase());
}

// Lists the platform's sorting methods in order of their index and stores that index as item data,
// which searchIfChanged reads back and hands to the model. The item's position in the box is not
// used for this, so gaps in the indexes do no harm.
void ResourcePage::addSortings()
{
    auto methods = m_model->api().getSortingMethods();
    std::sort(methods.begin(), methods.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    // Adding the first item to an empty combo box moves its current index from -1 to 0 and would
    // announce the change.
    const QSignalBlocker blocker(m_sortByBox);
    for (const auto& method : methods)
        m_sortByBox->addItem(method.displayName, method.index);
}

void ResourcePage::openedImpl()
{
    if (!supportsFiltering()) {
        m_resourceFilterButton->setVisible(false);
        if (m_filterWidget)
            m_filterWidget->setVisible(false);
    }
    m_searchEdit->setPlaceholderText(tr("Search for %1...").arg(resourcesString()));
    m_resourceSelectionButton->setText(tr("Select %1 for download").arg(resourceString()));
    updateSelectionButton();
    // The flag skips a single search: it is cleared here, so the next opening searches again.
    if (m_suppress_initial_search)
        m_suppress_initial_search = false;
    else
        triggerSearch();
    m_searchEdit->setFocus(Qt::OtherFocusReason);
}

// Return in the search field searches at once, Return in the list toggles the current row, and a
// middle click toggles the row under the mouse. Events that return true are consumed; the others
// go on to the widget, so typed text still arrives in the field.
bool ResourcePage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_searchEdit) {
            if (key->key() == Qt::Key_Return) {
                // Stops the pending delayed search, which would otherwise fire after this
                // immediate one.
                m_search_timer.stop();
                triggerSearch();
                key->accept();
                return true;
            }
            if (m_search_timer.isActive())
                m_search_timer.stop();
            // Each key starts the wait again: three letters typed 100 ms apart cause one search,
            // 350 ms after the third.
            m_search_timer.start(350);
        } else if (watched == m_packView && key->key() == Qt::Key_Return) {
            onResourceToggle(m_packView->currentIndex());
            key->accept();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == m_packView->viewport()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::MiddleButton) {
            // A click below the last row gives an invalid index, which onResourceToggle ignores.
            // Consuming the press keeps the view from making the row current, so a project can be
            // toggled without leaving the one being read.
            onResourceToggle(m_packView->indexAt(mouse->position().toPoint()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Gives null without a model, without a current row, or when the row's user data holds no pack, so
// callers have to check the result.
ModPlatform::IndexedPack::Ptr ResourcePage::getCurrentPack() const
{
    if (!m_model)
        return nullptr;
    const QModelIndex current = m_packView->currentIndex();
    if (!current.isValid())
        return nullptr;
    return m_model->data(current, Qt::UserRole).value<ModPlatform::IndexedPack::Ptr>();
}

void ResourcePage::clearCurrent(bool resetCurrentItem)
{
    if (resetCurrentItem)
        m_packView->selectionModel()->setCurrentIndex({}, QItemSelectionModel::Clear | QItemSelectionModel::Select);
    m_packView->clearSelection();
    m_packDescription->clear();
    // Emptying a filled box announces index -1, and onVersionSelectionChanged then resets
    // m_selected_version_index. That leaves the button disabled.
    m_versionSelectionBox->clear();
    updateSelectionButton();
}

// Refreshes the model when the text or the sorting differs from what it last received, or when
// forced. Term and sorting are set before refresh so that the new search is built from them.
void ResourcePage::searchIfChanged(bool force)
{
    const int sort = m_sortByBox->currentData(Qt::UserRole).toInt();
    const QString text = m_searchEdit->text();
    const QString term = m_model->searchTerm();
    // Null and empty strings compare equal in Qt, so nullness is compared as well. A model whose
    // term is still null thus counts as changed against an empty but non-null text, and its first
    // search runs even with nothing typed.
    const bool same = text == term && text.isNull() == term.isNull() && sort == m_model->sortIndex();
    if (!same || force) {
        m_model->setSearchTerm(text);
        m_model->setSortIndex(sort);
        m_model->refresh();
    }
    // This also runs when nothing changed, to show a search still in progress. A search waiting
    // for its arguments may have no running job yet, and then there is nothing to watch.
    if (auto job = m_model->activeSearchJob(); job && job->isRunning())
        m_fetch_progress.watch(job.get());
}

// Runs step once: immediately if no search is under way, otherwise when the current one ends.
// Start the search before calling this, or step runs at once on the old rows. The search may have
// failed or found nothing, so step has to check the rows itself.
void ResourcePage::afterSearch(std::function<void()> step)
{
    if (!m_model->searching()) {
        step();
        return;
    }
    // The lambda needs its own connection to undo it, but the handle exists only after connect
    // returns; the shared pointer lets it be filled in afterwards.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_model, &ResourceModel::searchFinished, this, [connection, step] {
        // Disconnected before the step runs, so a search started by the step does not call it a
        // second time.
        QObject::disconnect(*connection);
        step();
    });
}

// Shows the new current row with what is already known and asks the model for what is missing.
// Versions and extra data are tracked separately, so a row with its versions loaded may still need
// a load for its description.
void ResourcePage::onSelectionChanged(const QModelIndex& curr, const QModelIndex&)
{
    if (!curr.isValid())
        return;
    bool load = false;
    const auto pack = getCurrentPack();
    if (!pack || !pack->versionsLoaded) {
        m_resourceSelectionButton->setText(tr("Loading versions..."));
        m_resourceSelectionButton->setEnabled(false);
        load = true;
    } else {
        versionListUpdated(curr);
    }
    if (pack && !pack->extraDataLoaded)
        load = true;
    // A row with a pending toggle already had its load started by onResourceToggle, so a second
    // one is not requested.
    if (!m_pending_toggles.contains(curr.row()) && load)
        m_model->loadEntry(curr);
    updateUi(curr);
}

// Handles a row whose versions are available. For the current row it refills the version box; for
// another row it just carries out a waiting toggle, leaving the box and the shown project alone.
void ResourcePage::versionListUpdated(const QModelIndex& index)
{
    if (index != m_packView->currentIndex()) {
        if (m_pending_toggles.remove(index.row()))
            onResourceToggle(index);
        return;
    }
    {
        // The block ends before the items are added, on purpose: clearing stays silent, while the
        // first addItem announces index 0 and so selects the first listed version through
        // onVersionSelectionChanged.
        const QSignalBlocker blocker(m_versionSelectionBox);
        m_versionSelectionBox->clear();
    }
    // The silent clear did not reset this, and an index left from the previous project could point
    // into the new one's list.
    m_selected_version_index = -1;
    if (const auto pack = getCurrentPack()) {
        const QVariant installed = m_model->getInstalledPackVersion(pack);
        for (int i = 0; i < pack->versions.size(); ++i) {
            const auto& version = pack->versions.at(i);
            if (!m_model->checkVersionFilters(version))
                continue;
            QString text = version.name;
            if (version.releaseType.type() != ModPlatform::IndexedVersionType::Unknown)
                text += QStringLiteral(" [%1]").arg(version.releaseType.toString());
            if (ModPlatform::sameId(version.fileId, installed))
                text += tr(" [installed]", "Mod version select");
            // The item carries the version's index in the pack, since filtering makes box
            // positions differ. If version 0 is filtered out and 1 and 2 pass, box item 0 holds 1,
            // and m_selected_version_index becomes 1.
            m_versionSelectionBox->addItem(text, i);
        }
    }
    if (m_versionSelectionBox->count() == 0) {
        // The value -1 marks the placeholder as no version. updateSelectionButton then disables
        // the button and returns before touching its text, so the message set next stays visible.
        m_versionSelectionBox->addItem(tr("No valid version found."), -1);
        m_resourceSelectionButton->setText(tr("Cannot select invalid version :("));
    }
    // The entry is removed before the toggle so that it is carried out once. For the current row
    // onResourceToggle updates the button itself.
    if (m_pending_toggles.remove(index.row()))
        onResourceToggle(index);
    else
        updateSelectionButton();
}

void ResourcePage::onVersionSelectionChanged(int index)
{
    m_selected_version_index = m_versionSelectionBox->itemData(index, Qt::UserRole).toInt();
    // For index -1 itemData gives an invalid variant, which toInt turns into 0, a real version
    // index. It has to be replaced by -1.
    if (index < 0)
        m_selected_version_index = -1;
    updateSelectionButton();
}

// Brings the button in line with the selected version. While the page is not open or no version is
// selected, it is disabled and keeps its text, so messages such as the loading note survive.
void ResourcePage::updateSelectionButton()
{
    if (!isOpen || m_selected_version_index < 0) {
        m_resourceSelectionButton->setEnabled(false);
        return;
    }
    m_resourceSelectionButton->setEnabled(true);
    const auto pack = getCurrentPack();
    if (!pack) {
        qWarning() << "Tried to update the selected button but there is not a pack selected";
        return;
    }
    if (!pack->versionsLoaded) {
        m_resourceSelectionButton->setText(tr("Select %1 for download").arg(resourceString()));
    } else if (pack->versions.isEmpty()) {
        m_resourceSelectionButton->setEnabled(false);
        qWarning() << tr("No version available for the selected pack");
    } else if (m_selected_version_index < pack->versions.size() && pack->versions.at(m_selected_version_index).selected) {
        m_resourceSelectionButton->setText(tr("Deselect %1 for download").arg(resourceString()));
    } else {
        m_resourceSelectionButton->setText(tr("Select %1 for download").arg(resourceString()));
    }
}

// Toggles the version chosen in the box, unlike onResourceToggle, which picks one itself. Removal
// goes by the pack's name, not by version.
void ResourcePage::onResourceSelected()
{
    if (m_selected_version_index < 0)
        return;
    const auto pack = getCurrentPack();
    if (!pack || !pack->versionsLoaded || m_selected_version_index >= pack->versions.size())
        return;
    // Taken by reference, because updateSelectionButton reads the selected flag of this same list
    // element afterwards to choose the button's text.
    auto& version = pack->versions[m_selected_version_index];
    if (version.selected)
        m_parent_dialog->removeResource(pack->name);
    else
        addResourceToDialog(pack, version);
    m_model->setData(m_packView->currentIndex(), QVariant::fromValue(pack), Qt::UserRole);
    updateSelectionButton();
    m_packView->repaint();
}

// Toggles a whole project without using the version box. With any version selected the project is
// removed from the dialog; otherwise the first version in list order that passes the model's
// filters is added. If the versions are not loaded, the toggle is put off until versionListUpdated
// sees the row.
void ResourcePage::onResourceToggle(const QModelIndex& index)
{
    if (!index.isValid() || !m_model)
        return;
    const bool isCurrent = index == m_packView->currentIndex();
    const auto pack = m_model->data(index, Qt::UserRole).value<ModPlatform::IndexedPack::Ptr>();
    if (!pack)
        return;
    if (pack->versionsLoaded) {
        const bool anySelected = std::any_of(pack->versions.cbegin(), pack->versions.cend(), [](const auto& v) { return v.selected; });
        if (anySelected) {
            m_parent_dialog->removeResource(pack->name);
        } else {
            auto found = std::find_if(pack->versions.begin(), pack->versions.end(),
                                      [this](const auto& version) { return m_model->checkVersionFilters(version); });
            if (found != pack->versions.end()) {
                addResourceToDialog(pack, *found);
            } else {
                auto* box = new QMessageBox(
                    QMessageBox::Warning, tr("No versions available"),
                    tr("No versions for '%1' are available.\nThe author likely blocked third-party launchers.").arg(pack->name),
                    QMessageBox::Ok, this);
                box->setTextFormat(Qt::PlainText);  // the title comes from the platform
                box->setWindowModality(Qt::WindowModal);
                DialogRunner::open(box);
            }
        }
        if (isCurrent)
            updateSelectionButton();
        m_model->setData(index, QVariant::fromValue(pack), Qt::UserRole);
        return;
    }
    // Row numbers are kept in a set, so toggling a waiting row again still leaves one toggle to
    // carry out.
    m_pending_toggles.insert(index.row());
    // The current row's load was already started by onSelectionChanged. A middle click on row 7
    // while row 2 is current stores 7 and loads it here; when its versions arrive, it is toggled
    // and row 2 stays current.
    if (!isCurrent)
        m_model->loadEntry(index);
}

void ResourcePage::addResourceToDialog(ModPlatform::IndexedPack::Ptr pack, ModPlatform::IndexedVersion& version)
{
    m_parent_dialog->addResource(pack, version, QStringLiteral("standalone"));
}

void ResourcePage::removeResourceFromDialog(const QString& packName)
{
    m_parent_dialog->removeResource(packName);
}

void ResourcePage::removeResourceFromPage(const QString& name)
{
    m_model->removePack(name);
}

void ResourcePage::addResourceToPage(ModPlatform::IndexedPack::Ptr pack,
                                     ModPlatform::IndexedVersion& version,
                                     ResourceFolderModel* folder,
                                     QString downloadReason)
{
    m_model->addPack(pack, version, folder, !metadataDisabled(), downloadReason);
}

void ResourcePage::modelReset()
{
    // Pending toggles are row numbers, and after a reset the same number can stand for another
    // project, which would then be toggled by mistake.
    m_pending_toggles.clear();
}

// Rebuilds the whole description from the current pack. An index that is not current is ignored,
// so information arriving late for another row does not replace the text being read.
void ResourcePage::updateUi(const QModelIndex& index)
{
    if (index != m_packView->currentIndex())
        return;
    const auto pack = getCurrentPack();
    if (!pack) {
        m_packDescription->setHtml(QString());
        m_packDescription->flush();
        return;
    }
    QString text = pack->websiteUrl.isEmpty() ? pack->name.toHtmlEscaped() : link(pack->websiteUrl, pack->name);
    if (!pack->authors.isEmpty()) {
        QStringList authors;
        for (const auto& author : pack->authors)
            authors.append(author.url.isEmpty() ? author.name.toHtmlEscaped() : link(author.url, author.name));
        text += QStringLiteral("<br>") + tr(" by ") + authors.join(QStringLiteral(", "));
    }
    // Status, donations and external links are shown once the extra data is loaded; until then the
    // text has just title, authors and body or description.
    if (pack->extraDataLoaded) {
        if (pack->status == QLatin1String("archived"))
            text += QStringLiteral("<br><br>") + tr("<b>This project has been archived. It will not receive any further updates unless the "
                                                    "author decides to unarchive the project.</b>");
        if (!pack->donationUrls.isEmpty()) {
            QStringList donations;
            for (const auto& donation : pack->donationUrls)
                donations.append(link(donation.url, donation.platform));
            text += QStringLiteral("<br><br>") + tr("Donate information: ") + donations.join(QStringLiteral(", "));
        }
        if (!pack->issuesUrl.isEmpty() || !pack->sourceUrl.isEmpty() || !pack->wikiUrl.isEmpty() || !pack->discordUrl.isEmpty())
            text += QStringLiteral("<br><br>") + tr("External links:") + QStringLiteral("<br>");
        auto external = [&text](const QString& label, const QString& url) {
            if (url.isEmpty())
                return;
            const QString href = QUrl(url).toString(QUrl::FullyEncoded).toHtmlEscaped();
            // The label's "<a href=%1>%1</a>" gets a quoted address and an escaped text.
            QString line = label;
            line.replace(QStringLiteral("<a href=%1>%1</a>"), QStringLiteral("<a href=\"%1\">%2</a>"));
            text += QStringLiteral("- ") + line.arg(href, url.toHtmlEscaped()) + QStringLiteral("<br>");
        };
        external(tr("Issues: <a href=%1>%1</a>"), pack->issuesUrl);
        external(tr("Wiki: <a href=%1>%1</a>"), pack->wikiUrl);
        external(tr("Source code: <a href=%1>%1</a>"), pack->sourceUrl);
        external(tr("Discord: <a href=%1>%1</a>"), pack->discordUrl);
    }
    text += QStringLiteral("<hr>");
    // The short description is plain text and gets escaped, while the body is Markdown and is
    // converted. An empty body falls back to the description.
    text += pack->body.isEmpty() ? pack->description.toHtmlEscaped() : markdownToHTML(pack->body);
    m_packDescription->setHtml(StringUtils::htmlListPatch(text));
    m_packDescription->flush();
}

// Opens web links, inside the dialog where possible. A link to a project on a known platform
// switches to that platform's page and searches for it; everything else with an http or https
// scheme goes to the desktop's browser.
void ResourcePage::openUrl(const QUrl& url)
{
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
        qWarning() << "Unsupported scheme" << url.scheme();
        return;
    }
    // The handlers' patterns are matched against host and path alone, so scheme, port, query and
    // fragment play no part. The first matching pattern wins, and its first capture is the
    // project's slug.
    const QString address = url.host(QUrl::FullyDecoded) + url.path(QUrl::FullyDecoded);
    QString target;
    QString slug;
    const auto handlers = urlHandlers();
    for (auto it = handlers.cbegin(); it != handlers.cend(); ++it) {
        const QRegularExpressionMatch match = QRegularExpression(it.key()).match(address);
        if (match.hasMatch()) {
            target = it.value();
            slug = match.captured(1);
            break;
        }
    }
    const auto current = getCurrentPack();
    // No jump is made when the link points to the project already shown, since it would lead back
    // here; such a link opens in the browser.
    if (!target.isEmpty() && !m_do_not_jump_to_project && current && current->slug != slug) {
        m_parent_dialog->selectPage(target);
        auto* page = m_parent_dialog->selectedPage();
        if (!page) {
            DesktopServices::openUrl(url);
            return;
        }
        page->m_searchEdit->setText(slug);
        // Setting the text from code produces no key press, so the typing timer does not start and
        // the search has to be triggered here, before afterSearch is called.
        page->triggerSearch();
        QPointer<ResourcePage> target_page(page);
        page->afterSearch([target_page, slug, url] {
            if (!target_page)
                return;
            for (int row = 0; row < target_page->m_model->rowCount(); ++row) {
                const auto pack = target_page->m_model->packAt(row);
                // A text search for the slug can return several projects, so an exact match is
                // required. If no row matches, the original link opens in the browser instead.
                if (pack && pack->slug == slug) {
                    target_page->m_packView->setCurrentIndex(target_page->m_model->index(row, 0));
                    return;
                }
            }
            DesktopServices::openUrl(url);
        });
        return;
    }
    DesktopServices::openUrl(url);
}

// Turns the page into a reinstall view for one project: searching, list and select button are
// hidden, and OK and Cancel take the select button's grid cell. The version box stays, so another
// version can be picked. Description links open in the browser from here on.
void ResourcePage::openProject(const QVariant& projectID)
{
    m_sortByBox->hide();
    m_searchEdit->hide();
    m_resourceFilterButton->hide();
    m_packView->hide();
    m_resourceSelectionButton->hide();
    m_do_not_jump_to_project = true;

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("projectButtons"));
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    ok->setText(tr("Reinstall"));
    ok->setShortcut(QKeySequence(tr("Ctrl+Return"), QKeySequence::PortableText));
    ok->setEnabled(false);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setDefault(false);
    cancel->setAutoDefault(false);
    cancel->setText(tr("Cancel"));
    m_gridLayout->addWidget(buttons, 1, 2);
    connect(ok, &QPushButton::clicked, this, [this] {
        // Selects the version before accepting, so the dialog already holds it when it closes.
        onResourceSelected();
        m_parent_dialog->accept();
    });
    connect(cancel, &QPushButton::clicked, m_parent_dialog, &ResourceDownloadDialog::reject);
    // OK starts disabled and follows the version box: an item holding version index 2 enables it,
    // the placeholder with -1 keeps it off.
    connect(m_versionSelectionBox, &QComboBox::currentIndexChanged, ok,
            [this, ok](int i) { ok->setEnabled(m_versionSelectionBox->itemData(i, Qt::UserRole).toInt() >= 0); });

    m_searchEdit->setText(QStringLiteral("#") + projectID.toString());
    triggerSearch();
    afterSearch([this] {
        // Only the project asked for may become current: a text search that stood in for an unknown
        // id found other projects, and reinstalling one of them would replace the wrong file.
        const auto pack = m_model->packAt(0);
        // Dropping the first character turns the term back into the id: "#123" is compared as
        // "123" with the pack's own id.
        if (m_model->rowCount() == 0 || !pack || !ModPlatform::sameId(pack->addonId, m_searchEdit->text().mid(1))) {
            m_packDescription->setPlainText(tr("The resource was not found"));
            return;
        }
        // Making the row current runs onSelectionChanged, which loads the versions if needed; the
        // box filled from them then enables OK.
        m_packView->setCurrentIndex(m_model->index(0, 0));
    });
}

}  // namespace ResourceDownload
