/*
 * Runs the search, selection and suggestion cycle shared by the modpack platform pages.
 * triggerSearch() empties the selection and queries the list model; picking a row reaches
 * onSelectionChanged(), which loads details and versions, fills the version box and so leads to
 * suggestCurrent(), which offers an import task to the dialog. m_shownPack and m_chosenVersionId
 * carry the state between these steps, and version answers arriving late are checked against
 * m_shownPack. A platform page must call setUp() before anything else here is used, since the
 * form, model and filter panel are set there.
 */
#include "PackBrowsePage.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDebug>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>

#include "InstanceImportTask.h"
#include "StringUtils.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/NewInstanceDialog.h"
#include "pages/modplatform/PackListModel.h"
#include "widgets/ListFailureNotice.h"
#include "widgets/ProgressWidget.h"
#include "widgets/ProjectDescriptionPage.h"
#include "widgets/ProjectItemDelegate.h"

namespace {

// Platform texts go into rich text: names shown as text, addresses as quoted, encoded attributes.
QString link(const QString& url, const QString& text)
{
    // Both values go into one arg() call on purpose. With chained calls, a "%2F" inside the
    // encoded address would be taken for the placeholder %2 and replaced by the text.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(QUrl(url).toString(QUrl::FullyEncoded).toHtmlEscaped(), text.toHtmlEscaped());
}

}  // namespace

PackBrowsePage::PackBrowsePage(NewInstanceDialog* dialog, QWidget* parent) : QWidget(parent), m_dialog(dialog)
{
}

// The requests still running only lose their holder; their callbacks check that the page lives.
PackBrowsePage::~PackBrowsePage() = default;

// Kept out of the constructor because createFilterWidget() calls pure virtual methods, which
// resolve to the platform page only once its own constructor is running.
void PackBrowsePage::setUp(const Form& form, PackListModel* model, const QStringList& sortCaptions, const QString& cacheBase)
{
    m_form = form;
    m_progress = new ProgressWidget(this, false);
    m_form.searchEdit->installEventFilter(this);

    m_listModel = model;
    // Must precede the connection to selectionModel() below: setModel() gives the view a new
    // selection model, and a connection to the earlier one would hear nothing.
    m_form.packView->setModel(m_listModel);

    QAbstractItemView* popup = m_form.versionSelectionBox->view();
    popup->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    popup->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The limit is set on the popup's container, the widget that holds the list view.
    popup->parentWidget()->setMaximumHeight(300);

    m_typingTimer.setTimerType(Qt::CoarseTimer);
    m_typingTimer.setSingleShot(true);
    connect(&m_typingTimer, &QTimer::timeout, this, &PackBrowsePage::triggerSearch);

    m_progress->setHideIfInactive(true);
    m_progress->setFixedHeight(24);
    m_progress->progressBar()->setTextVisible(false);
    m_progress->hide();
    m_form.layout->insertWidget(m_form.progressPosition, m_progress);

    // Filled before the connection, so that building the page starts no search.
    m_form.sortByBox->addItems(sortCaptions);
    connect(m_form.sortByBox, &QComboBox::currentIndexChanged, this, &PackBrowsePage::triggerSearch);
    connect(m_form.packView->selectionModel(), &QItemSelectionModel::currentChanged, this, &PackBrowsePage::onSelectionChanged);
    connect(m_form.versionSelectionBox, &QComboBox::currentIndexChanged, this, &PackBrowsePage::onVersionSelectionChanged);

    m_form.packView->setItemDelegate(new ProjectItemDelegate(this));
    m_listFailure = new ListFailureNotice(m_form.packView);
    connect(m_listModel, &PackListModel::searchFailed, m_listFailure, &ListFailureNotice::showFailure);
    connect(m_listFailure, &ListFailureNotice::retryRequested, this, &PackBrowsePage::triggerSearch);
    m_form.packDescription->setMetaEntry(cacheBase);
    m_form.packDescription->setOpenLinks(true);
    m_form.packDescription->setOpenExternalLinks(true);

    // Creates m_filterPanel, which triggerSearch() and onSelectionChanged() use without a null
    // check, so it has to exist before the first event arrives.
    createFilterWidget();
}

// Can be called again to rebuild the panel; the new one takes the place at splitter index 0 and
// the categories are requested afresh.
void PackBrowsePage::createFilterWidget()
{
    auto* panel = new ModFilterWidget(nullptr, extendedFilter());
    panel->hide();
    // The splitter gives up ownership of the widget it returns. On the first call that is the
    // form's own widget, deleted here; on later calls it is the previous panel, which the
    // condition leaves to the delete below so that it is freed once.
    QWidget* old = m_form.splitter->replaceWidget(0, panel);
    if (old && old != m_filterPanel)
        delete old;
    delete m_filterPanel;
    m_filterPanel = panel;

    // The panel is the context object, so deleting it drops the connection and a rebuilt panel is
    // not toggled alongside a dead one.
    connect(m_form.filterButton, &QPushButton::clicked, panel, [panel] { panel->setVisible(!panel->isVisible()); });
    // A hidden page searches when it is opened; the changed filter is still marked then.
    connect(panel, &ModFilterWidget::filterChanged, this, [this] {
        if (isOpen)
            triggerSearch();
    });

    auto [job, answer] = categoriesRequest();
    // The member keeps the job alive after this method returns.
    m_categoriesJob = job;
    if (!job)
        return;
    QPointer<ModFilterWidget> target(panel);
    connect(job.get(), &Task::succeeded, panel, [this, target, answer] {
        if (target)
            target->setCategories(readCategories(*answer));
    });
    // Started after the connection, so that even a job finishing at once delivers its categories.
    job->start();
}

// Watches key presses rather than text changes, which is why setSearchTerm() starts no search.
bool PackBrowsePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_form.searchEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return) {
            triggerSearch();
            key->accept();
            // Returning true consumes the key, so neither the search box nor the dialog around it
            // acts on Return.
            return true;
        }
        if (m_typingTimer.isActive())
            m_typingTimer.stop();
        // Every further key restarts the wait: keys at 0, 200 and 400 ms lead to one search at 750
        // ms.
        m_typingTimer.start(350);
    }
    return QWidget::eventFilter(watched, event);
}

void PackBrowsePage::openedImpl()
{
    suggestCurrent();
    triggerSearch();
}

void PackBrowsePage::setSearchTerm(QString term)
{
    m_form.searchEdit->setText(term);
}

QString PackBrowsePage::getSerachTerm() const
{
    return m_form.searchEdit->text();
}

void PackBrowsePage::triggerSearch()
{
    // Clearing the current row calls onSelectionChanged() with an invalid index, which drops
    // m_shownPack; version answers still on their way then fail isShown() and are ignored.
    m_form.packView->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::ClearAndSelect);
    m_form.packView->clearSelection();
    m_form.packDescription->clear();
    // Emptying a filled box reports index -1 to onVersionSelectionChanged(), which forgets the
    // chosen version.
    m_form.versionSelectionBox->clear();

    const bool changed = m_filterPanel->changed();
    const auto filter = m_filterPanel->getFilter();
    m_listFailure->hide();
    m_listModel->searchFor(m_form.searchEdit->text(), m_form.sortByBox->currentIndex(), filter, changed);
    if (Task::Ptr job = m_listModel->runningSearchJob())
        m_progress->watch(job.get());
}

// Lets a callback tell whether its pack is still the one on display; false when no pack is shown.
bool PackBrowsePage::isShown(const QVariant& packId) const
{
    return m_shownPack && ModPlatform::sameId(m_shownPack->addonId, packId);
}

bool PackBrowsePage::storePack(const QModelIndex& row)
{
    return m_listModel->setData(row, QVariant::fromValue(m_shownPack), Qt::UserRole);
}

void PackBrowsePage::onSelectionChanged(const QModelIndex& first, const QModelIndex&)
{
    // Cleared before m_shownPack changes, so that the version id chosen for the old pack is
    // forgotten and never looked up in the new one.
    m_form.versionSelectionBox->clear();
    // Whatever was suggested belonged to the pack shown before.
    if (isOpen)
        m_dialog->setSuggestedPack();
    if (!first.isValid()) {
        m_shownPack.reset();
        return;
    }
    m_shownPack = m_listModel->data(first, Qt::UserRole).value<ModPlatform::IndexedPack::Ptr>();
    if (!m_shownPack)
        return;

    loadDetails(m_shownPack, first);

    // A changed filter asks for the versions again even when the pack already has them.
    if (!m_shownPack->versionsLoaded || m_filterPanel->changed()) {
        qDebug().noquote() << QStringLiteral("Loading %1 modpack versions").arg(logName());
        // The callback keeps the id, not the pack: after a switch from pack A to pack B, the late
        // answer for A no longer matches and is dropped.
        const QVariant packId = m_shownPack->addonId;
        // A persistent index follows its row when others are inserted or removed, and turns
        // invalid when the row itself goes.
        const QPersistentModelIndex row(first);
        QPointer<PackBrowsePage> self(this);
        ResourceAPI::Callback<QList<ModPlatform::IndexedVersion>> callbacks;
        callbacks.on_succeed = [self, packId, row](QList<ModPlatform::IndexedVersion>& versions) {
            if (!self || !self->isShown(packId))
                return;
            // Set before addVersions(): the first item added to the empty box becomes current at
            // once, and the suggestCurrent() this triggers searches these versions.
            self->m_shownPack->versions = versions;
            self->m_shownPack->versionsLoaded = true;
            self->addVersions(versions, false);
            if (!self->storePack(row))
                qWarning() << "Failed to cache versions for the current pack!";
            // Needed when the filter leaves no version: the placeholder entry makes no suggestion
            // itself, and this call tells the dialog that there is none.
            self->suggestCurrent();
        };
        callbacks.on_fail = [self](const QString& reason, int) {
            if (self)
                self->showError(reason);
        };
        // The panel's filter is not part of the request; addVersions() applies it to the versions
        // that come back.
        ResourceAPI::VersionSearchArgs args{m_shownPack, std::nullopt, std::nullopt, ModPlatform::ResourceType::Modpack, false};
        if (Task::Ptr job = api().getProjectVersions(std::move(args), std::move(callbacks))) {
            m_versionsJob = job;
            job->start();
        }
    } else {
        addVersions(m_shownPack->versions, true);
        suggestCurrent();
    }
}

// Each criterion rejects only when the filter sets it; a null filter or an empty criterion lets
// the version pass.
bool PackBrowsePage::accepted(const ModPlatform::IndexedVersion& version, const std::shared_ptr<ModFilterWidget::Filter>& filter) const
{
    if (!filter)
        return true;
    // Loaders are bit flags and one in common is enough: filter 1 accepts a version with 1|2 and
    // rejects one with 2. A version naming no loader passes.
    if (filter->loaders && version.loaders && !(filter->loaders & version.loaders))
        return false;
    if (!filter->releases.isEmpty() && !filter->releases.contains(version.releaseType))
        return false;
    if (!filter->versions.isEmpty()) {
        const bool any = std::any_of(filter->versions.cbegin(), filter->versions.cend(),
                                     [&version](const Version& game) { return version.gameVersions.contains(game.toString()); });
        if (!any)
            return false;
    }
    return true;
}

void PackBrowsePage::addVersions(const QList<ModPlatform::IndexedVersion>& versions, bool stored)
{
    const auto filter = m_filterPanel->getFilter();
    for (const ModPlatform::IndexedVersion& version : versions) {
        if (!accepted(version, filter))
            continue;
        // Ids are stored as strings, even numeric ones, so that an int can mark the placeholder
        // entry below.
        m_form.versionSelectionBox->addItem(stored ? storedLabel(version) : version.getVersionDisplayString(), version.fileId.toString());
    }
    if (m_form.versionSelectionBox->count() == 0)
        m_form.versionSelectionBox->addItem(tr("No version is available!"), -1);
}

void PackBrowsePage::onVersionSelectionChanged(int index)
{
    const QVariant data = m_form.versionSelectionBox->itemData(index);
    // Index -1 comes from a cleared box, an int from the "No version" entry. Neither calls
    // suggestCurrent(); whoever refills or clears the box updates the dialog.
    if (index < 0 || data.typeId() == QMetaType::Int) {
        m_chosenVersionId.clear();
        return;
    }
    m_chosenVersionId = data.toString();
    suggestCurrent();
}

void PackBrowsePage::suggestCurrent()
{
    if (!isOpen)
        return;
    if (m_chosenVersionId.isEmpty() || !m_shownPack) {
        m_dialog->setSuggestedPack();
        return;
    }
    const auto& versions = m_shownPack->versions;
    const auto found = std::find_if(versions.cbegin(), versions.cend(),
                                    [this](const ModPlatform::IndexedVersion& v) { return v.fileId.toString() == m_chosenVersionId; });
    // An id without a matching version leaves the dialog's current suggestion as it is.
    if (found == versions.cend())
        return;

    QMap<QString, QString> extra;
    extra.insert(QStringLiteral("pack_id"), m_shownPack->addonId.toString());
    extra.insert(QStringLiteral("pack_version_id"), found->fileId.toString());
    suggest(*m_shownPack, *found, new InstanceImportTask(QUrl(found->downloadUrl), this, std::move(extra)));

    const QString iconName = iconPrefix() + m_shownPack->logoName;
    // The logo may arrive after the dialog has closed, so the callback holds a guarded pointer to
    // the dialog and nothing of this page.
    QPointer<NewInstanceDialog> dialog(m_dialog);
    m_listModel->fetchLogo(m_shownPack->logoName, m_shownPack->logoUrl, [dialog, iconName](const QString& path) {
        if (dialog && !path.isEmpty())
            dialog->suggestIconFile(path, iconName);
    });
}

// Summary line breaks become tags only after escaping; in the reverse order the tags would be
// shown as text.
void PackBrowsePage::updateUI()
{
    if (!m_shownPack)
        return;
    const ModPlatform::IndexedPack& pack = *m_shownPack;
    QString text = pack.websiteUrl.isEmpty() ? pack.name.toHtmlEscaped() : link(pack.websiteUrl, pack.name);
    if (!pack.authors.isEmpty()) {
        // Duplicates are compared as finished HTML: one author with the same link twice is listed
        // once, but the same name with and without a link stays as two entries.
        QStringList authors;
        for (const ModPlatform::ModpackAuthor& author : pack.authors)
            authors.append(author.url.isEmpty() ? author.name.toHtmlEscaped() : link(author.url, author.name));
        // A project may name one author more than once (in its search hit and its own page).
        authors.removeDuplicates();
        text += QStringLiteral("<br>") + tr(" by ") + authors.join(QStringLiteral(", "));
    }
    if (pack.extraDataLoaded)
        text += extraDescription(pack);
    // The summary is plain text: drawn as written, nothing it names is fetched.
    text += QStringLiteral("<hr>") + bodyHtml(pack) + pack.description.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    m_form.packDescription->setHtml(StringUtils::htmlListPatch(text));
    m_form.packDescription->flush();
}

QString PackBrowsePage::externalLinkLine(const QString& pattern, const QString& url)
{
    if (url.isEmpty())
        return {};
    QString line = pattern;
    // The translated pattern uses %1 twice. Splitting it into %1 and %2 lets the address be
    // encoded for the attribute while the visible text stays as the platform wrote it.
    line.replace(QStringLiteral("<a href=%1>%1</a>"), QStringLiteral("<a href=\"%1\">%2</a>"));
    return QStringLiteral("- ") + line.arg(QUrl(url).toString(QUrl::FullyEncoded).toHtmlEscaped(), url.toHtmlEscaped()) +
           QStringLiteral("<br>");
}

void PackBrowsePage::showError(const QString& reason)
{
    QMessageBox* box = CustomMessageBox::selectable(this, tr("Error"), reason, QMessageBox::Critical, QMessageBox::Ok);
    DialogRunner::exec(box);
    // The box is a child of the page and does not delete itself on closing, so without this each
    // error would leave one behind until the page goes.
    box->deleteLater();
}
