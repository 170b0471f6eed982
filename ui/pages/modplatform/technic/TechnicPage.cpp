/*
 * Lists Technic packs in the new-instance dialog and turns the chosen pack and version into an
 * install task. A selection copies the row's pack into m_current; suggestCurrent uses its data if
 * loaded or else fetches it, metadataReceived reads the answer, and metadataLoaded draws the
 * description and fills the version box. For a Solder pack it also fetches the build list and runs
 * once more when that arrives. The version box signals its changes, which set m_selectedVersion,
 * and selectVersion builds the task from both. Answers are matched to m_current by slug, and
 * m_jobPtr holds the current request.
 */
#include "TechnicPage.h"

#include <QAbstractItemView>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressBar>
#include <QUrl>

#include "ApiDownload.h"
#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "Download.h"
#include "Json.h"
#include "NetUtils.h"
#include "SizeLimitValidator.h"
#include "StringUtils.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/NewInstanceDialog.h"
#include "technic/SingleZipPackInstallTask.h"
#include "technic/SolderPackInstallTask.h"
#include "technic/SolderPackManifest.h"
#include "technic/TechnicListModel.h"
#include "ui_TechnicPage.h"
#include "widgets/ListFailureNotice.h"
#include "widgets/ProgressWidget.h"
#include "widgets/ProjectItemDelegate.h"

namespace {

// Answers are read into memory: a larger one is refused.
constexpr qint64 kAnswerLimit = 16 * 1024 * 1024;

QNetworkAccessManager* network()
{
    auto* services = Tarvel::services();
    return services ? services->network() : nullptr;
}

// The result ends in a slash whatever the setting looks like, because suggestCurrent appends
// "modpack/" directly to it.
QString apiBase()
{
    const auto* services = Tarvel::services();
    QString base = services ? services->technicApiBaseUrl() : BuildConfig.technicApiBaseUrl;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

// Encodes one piece of an address: "my pack/2" becomes "my%20pack%2F2", so a slash inside a slug
// does not add a path step.
QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

bool isWebAddress(const QString& address)
{
    return Net::isWebAddress(QUrl(address, QUrl::TolerantMode));
}

}  // namespace

TechnicPage::TechnicPage(NewInstanceDialog* dialog, QWidget* parent) : QWidget(parent), m_ui(new Ui::TechnicPage), m_dialog(dialog)
{
    m_ui->setupUi(this);
    // Routes the edit's key presses through eventFilter, which starts the searches.
    m_ui->searchEdit->installEventFilter(this);

    m_model = new Technic::ListModel(this);
    m_ui->packView->setModel(m_model);

    QAbstractItemView* popup = m_ui->versionSelectionBox->view();
    popup->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    popup->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The limit is set on the view's parent, the container that forms the popup, as the view
    // itself only fills it.
    popup->parentWidget()->setMaximumHeight(300);

    m_searchTimer.setTimerType(Qt::CoarseTimer);
    m_searchTimer.setSingleShot(true);
    connect(&m_searchTimer, &QTimer::timeout, this, &TechnicPage::triggerSearch);

    m_fetchProgress = new ProgressWidget(this, false);
    m_fetchProgress->setHideIfInactive(true);
    m_fetchProgress->setFixedHeight(24);
    m_fetchProgress->progressBar()->setTextVisible(false);
    m_fetchProgress->hide();
    m_ui->verticalLayout->insertWidget(1, m_fetchProgress);

    // The view gets its selection model from setModel, so this connection must come after that
    // call; setting another model later would leave it on the old selection model.
    connect(m_ui->packView->selectionModel(), &QItemSelectionModel::currentChanged, this, &TechnicPage::onSelectionChanged);
    connect(m_ui->versionSelectionBox, &QComboBox::currentTextChanged, this, &TechnicPage::onVersionSelectionChanged);

    m_ui->packView->setItemDelegate(new ProjectItemDelegate(this));

    m_listFailure = new ListFailureNotice(m_ui->packView);
    connect(m_model, &Technic::ListModel::searchFailed, m_listFailure, &ListFailureNotice::showFailure);
    connect(m_listFailure, &ListFailureNotice::retryRequested, this, &TechnicPage::triggerSearch);
}

// Requests still running lose their holder; their handlers are connected to the page and go with it.
TechnicPage::~TechnicPage()
{
    delete m_ui;
}

void TechnicPage::retranslate()
{
    m_ui->retranslateUi(this);
}

void TechnicPage::setSearchTerm(QString term)
{
    m_ui->searchEdit->setText(term);
}

QString TechnicPage::getSerachTerm() const
{
    return m_ui->searchEdit->text();
}

bool TechnicPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->searchEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return) {
            triggerSearch();
            key->accept();
            return true;
        }
        // Each key press starts the wait anew: typing "abc" with 100 ms between keys gives one
        // search, about 350 ms after the "c". The text is read when the timer fires, by which time
        // the edit has taken in the key.
        if (m_searchTimer.isActive())
            m_searchTimer.stop();
        m_searchTimer.start(350);
    }
    return QWidget::eventFilter(watched, event);
}

void TechnicPage::openedImpl()
{
    // Restores the suggestion for the pack still held in m_current when the user comes back to the
    // page. It does nothing unless isOpen is set by then.
    suggestCurrent();
    triggerSearch();
}

void TechnicPage::triggerSearch()
{
    m_listFailure->hide();
    m_model->startSearch(m_ui->searchEdit->text());
    // Must follow startSearch, so that the job watched is the one of this search.
    m_fetchProgress->watch(m_model->runningSearchJob().get());
}

// Clearing the version box sends an empty text to onVersionSelectionChanged, which empties
// m_selectedVersion; no task can then be built from the old pack's version.
void TechnicPage::onSelectionChanged(QModelIndex first, QModelIndex second)
{
    Q_UNUSED(second)
    // Nothing of the previous pack stays beside the new selection while its data is awaited.
    m_ui->versionSelectionBox->clear();
    m_ui->packDescription->clear();
    if (!first.isValid()) {
        if (isOpen)
            m_dialog->setSuggestedPack();
        return;
    }
    // This is a copy: what later answers add to m_current is not written back to the model here,
    // so a pack selected again is read afresh from its row.
    m_current = m_model->data(first, Qt::UserRole).value<Technic::Modpack>();
    // The previous pack's task must not stay behind the new pack's name and icon.
    if (isOpen)
        m_dialog->setSuggestedPack();
    suggestCurrent();
}

// Makes the given job the current one and gets rid of the one before. The caller connects its
// handlers earlier and starts the job afterwards.
void TechnicPage::adoptJob(const NetJob::Ptr& job)
{
    if (m_jobPtr && m_jobPtr->isRunning()) {
        const NetJob::Ptr old = m_jobPtr;
        // Comes before the abort, so that ending the old job does not run the page's handlers and
        // show an error for a pack the user has left.
        disconnect(old.get(), nullptr, this, nullptr);
        old->abort();
        // An abort need not finish at once. Releasing the last pointer could destroy a job that is
        // still running, so the page holds it until it reports its end.
        if (old->isRunning()) {
            m_retiredJobs.append(old);
            // The lambda captures the bare pointer: a shared one would be stored in the job's own
            // connection and keep the job alive through itself.
            connect(old.get(), &Task::finished, this,
                    [this, raw = old.get()] { m_retiredJobs.removeIf([raw](const NetJob::Ptr& held) { return held.get() == raw; }); });
        }
    }
    m_jobPtr = job;
}

void TechnicPage::suggestCurrent()
{
    if (!isOpen)
        return;
    if (m_current.incomplete) {
        m_dialog->setSuggestedPack();
        return;
    }

    const QString iconName = QStringLiteral("technic_") + m_current.logoName;
    // The logo may arrive after the dialog is closed; the guarded pointer then reads null and the
    // callback does nothing.
    QPointer<NewInstanceDialog> dialog(m_dialog);
    m_model->lookupLogo(m_current.logoName, m_current.logoUrl, [dialog, iconName](const QString& path) {
        if (dialog && !path.isEmpty())
            dialog->suggestIconFile(path, iconName);
    });

    if (m_current.metadataLoaded) {
        // metadataLoaded appends to the box, so without this a second opening of the page would
        // list the versions twice.
        m_ui->versionSelectionBox->clear();
        metadataLoaded();
        return;
    }

    NetJob::Ptr job(new NetJob(QStringLiteral("Technic::PackMeta(%1)").arg(m_current.name), network()));
    const QString address =
        QStringLiteral("%1modpack/%2?build=%3").arg(apiBase(), encoded(m_current.slug), encoded(BuildConfig.technicApiBuild));
    auto [download, response] = Net::ApiDownload::makeByteArray(QUrl(address), Net::Resend::Safe);
    download->addValidator(new Net::SizeLimitValidator(kAnswerLimit, tr("The answer of the Technic platform is too large.")));
    job->addNetAction(download);
    QByteArray* buffer = response.get();
    // Taken by value, because m_current may describe another pack when the answer comes.
    const QString slug = m_current.slug;
    connect(job.get(), &NetJob::succeeded, this, [this, buffer, slug, raw = job.get()] {
        // The bytes are moved out before the job is released, as dropping the job can free the
        // buffer with it.
        const QByteArray body = std::move(*buffer);
        // Only the job's own entry is cleared; if a newer request has taken the place, it must
        // stay held.
        if (m_jobPtr.get() == raw)
            m_jobPtr.reset();
        metadataReceived(body, slug);
    });
    connect(job.get(), &NetJob::failed, this, &TechnicPage::showError);
    adoptJob(job);
    job->start();
}

void TechnicPage::metadataReceived(const QByteArray& body, const QString& slug)
{
    if (m_current.slug != slug)
        return;

    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning() << "Error while parsing JSON response from Technic at" << parseError.offset << "reason:" << parseError.errorString();
        qWarning() << body;
        packUnreadable();
        return;
    }
    // A document that is valid JSON but not an object, such as an array, gives an empty object
    // here and ends in the branch for a missing url key.
    const QJsonObject root = document.object();

    // A usable url wins over solder, so a pack that names both is installed as a single archive.
    // With a null url and a web address under solder, the pack counts as a Solder pack.
    const QJsonValue url = root.value(QStringLiteral("url"));
    const QJsonValue solder = root.value(QStringLiteral("solder"));
    // Only web addresses: the install tasks fetch what the pack data names.
    if (url.isString() && isWebAddress(url.toString())) {
        m_current.url = url.toString();
        m_current.isSolder = false;
    } else if (solder.isString() && isWebAddress(solder.toString())) {
        m_current.url = solder.toString();
        m_current.isSolder = true;
    } else if (!root.contains(QStringLiteral("url"))) {
        qWarning() << "Json doesn't contain an url key";
        packUnreadable();
        return;
    } else {
        qWarning() << "Json doesn't contain a valid url or solder key";
        packUnreadable();
        return;
    }

    // A missing value or one of another type reads as empty: a number under "version" gives no
    // version text instead of failing the whole pack.
    const auto text = [&root](const char* key) {
        const QJsonValue value = root.value(QLatin1String(key));
        return value.isString() ? value.toString() : QString();
    };
    m_current.minecraftVersion = text("minecraft");
    m_current.platformUrl = text("platformUrl");
    m_current.author = text("user");
    m_current.description = text("description");
    m_current.currentVersion = text("version");
    // Must be set before metadataLoaded runs, since filling the version box leads to
    // selectVersion, which makes no task while this is false.
    m_current.metadataLoaded = true;
    metadataLoaded();
}

// Leaves metadataLoaded false, so the next suggestCurrent for this pack sends the request again.
void TechnicPage::packUnreadable()
{
    m_ui->packDescription->clear();
    m_ui->versionSelectionBox->clear();
    showError(tr("The data of the pack \"%1\" could not be read.").arg(m_current.name));
}

// Draws m_current and refills the version box, which the caller must have cleared. A Solder pack
// passes through twice: first with its current version alone while the builds are fetched, then
// with the full list.
void TechnicPage::metadataLoaded()
{
    QString text = m_current.platformUrl.isEmpty()
                       ? m_current.name.toHtmlEscaped()
                       : QStringLiteral("<a href=\"%1\">%2</a>")
                             .arg(QUrl(m_current.platformUrl).toString(QUrl::FullyEncoded).toHtmlEscaped(), m_current.name.toHtmlEscaped());
    if (!m_current.author.isEmpty())
        text += QStringLiteral("<br>") + tr(" by ") + m_current.author.toHtmlEscaped();
    text += QStringLiteral("<br><br>") + m_current.description;
    m_ui->packDescription->setHtml(StringUtils::htmlListPatch(text));

    if (m_current.isSolder) {
        // The paths below add their own slash: "base//" is cut to "base", so the request goes to
        // "base/modpack/" and the slug. The trimmed address is also the one the install task gets.
        while (m_current.url.endsWith(QLatin1Char('/')))
            m_current.url.chop(1);
        if (m_current.versionsLoaded) {
            // Runs backwards, so builds given as 1.0, 1.1, 1.2 are offered as 1.2, 1.1, 1.0. The
            // first item added to an empty box becomes the current one.
            for (auto it = m_current.versions.crbegin(); it != m_current.versions.crend(); ++it)
                m_ui->versionSelectionBox->addItem(*it);
            // If the recommended build is not in the list, findText gives -1 and the first entry,
            // the last build received, stays selected.
            const int recommended = m_ui->versionSelectionBox->findText(m_current.recommended, Qt::MatchExactly);
            if (recommended >= 0)
                m_ui->versionSelectionBox->setCurrentIndex(recommended);
        } else {
            // Offers the current version at once, so the pack can be chosen before the build list
            // is there; it also remains the only choice if that request fails.
            m_ui->versionSelectionBox->addItem(m_current.currentVersion);
            NetJob::Ptr job(new NetJob(QStringLiteral("Technic::SolderMeta(%1)").arg(m_current.name), network()));
            // A plain download: the platforms' API headers go only to their own hosts, never to a pack's server.
            auto [download, response] = Net::Download::makeByteArray(
                QUrl(QStringLiteral("%1/modpack/%2").arg(m_current.url, encoded(m_current.slug))), Net::Resend::Safe);
            download->addValidator(new Net::SizeLimitValidator(kAnswerLimit, tr("The answer of the pack's Solder server is too large.")));
            job->addNetAction(download);
            QByteArray* buffer = response.get();
            const QString slug = m_current.slug;
            connect(job.get(), &NetJob::succeeded, this, [this, buffer, slug, raw = job.get()] {
                // The build list carries no mark of its pack: one for a pack no longer shown is dropped.
                if (m_current.slug != slug) {
                    if (m_jobPtr.get() == raw)
                        m_jobPtr.reset();
                    return;
                }
                onSolderLoaded(buffer);
            });
            connect(job.get(), &NetJob::failed, this, &TechnicPage::showError);
            adoptJob(job);
            job->start();
        }
    } else {
        m_ui->versionSelectionBox->addItem(m_current.currentVersion);
    }
    selectVersion();
}

void TechnicPage::onSolderLoaded(QByteArray* responsePtr)
{
    // Moved out before the reset below, which may release the buffer along with its job.
    const QByteArray body = std::move(*responsePtr);
    m_jobPtr.reset();
    m_current.versions.clear();

    // Fallback for an unreadable build list. Marking the versions as loaded prevents another
    // request for this copy of the pack, and the box needs no refill because it already shows the
    // current version.
    const auto onlyCurrentVersion = [this] {
        m_current.versionsLoaded = true;
        m_current.versions = {m_current.currentVersion};
    };
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning() << "Error while parsing JSON response from Solder at" << parseError.offset << "reason:" << parseError.errorString();
        qWarning() << body;
        onlyCurrentVersion();
        return;
    }
    TechnicSolder::Pack pack;
    // Reading throws on missing or mistyped fields. It fills a local pack, so a failure halfway
    // leaves nothing partial in m_current.
    try {
        TechnicSolder::loadPack(pack, Json::requireObject(document, QStringLiteral("Document")));
    } catch (const Json::JsonException& e) {
        qCritical() << "Couldn't parse Solder pack metadata:" << e.cause();
        onlyCurrentVersion();
        return;
    }
    // Set before metadataLoaded is called again, which then lists the versions; with the flag
    // still false it would request the builds once more, without end.
    m_current.versionsLoaded = true;
    m_current.recommended = pack.recommended;
    m_current.versions.append(pack.builds);
    m_ui->versionSelectionBox->clear();
    metadataLoaded();
}

void TechnicPage::onVersionSelectionChanged(QString data)
{
    // An empty text comes when the box is cleared. Only the stored version is dropped; withdrawing
    // the dialog's suggestion is left to the code that changes the pack.
    if (data.isEmpty()) {
        m_selectedVersion.clear();
        return;
    }
    m_selectedVersion = data;
    selectVersion();
}

void TechnicPage::selectVersion()
{
    if (!isOpen)
        return;
    if (m_current.incomplete) {
        m_dialog->setSuggestedPack();
        return;
    }
    // A pack without a usable address or without any version makes no task.
    if (!m_current.metadataLoaded || m_selectedVersion.isEmpty())
        return;
    // The Solder task is told which build to fetch. A single archive has one address and one
    // version, so its task takes no version, and the selected one serves just as the label given
    // to the dialog.
    InstanceTask* task = nullptr;
    if (m_current.isSolder)
        task = new Technic::SolderPackInstallTask(network(), QUrl(m_current.url, QUrl::TolerantMode), m_current.slug, m_selectedVersion,
                                                  m_current.minecraftVersion);
    else
        task = new Technic::SingleZipPackInstallTask(QUrl(m_current.url, QUrl::TolerantMode), m_current.minecraftVersion);
    m_dialog->setSuggestedPack(m_current.name, m_selectedVersion, task);
}

// Called from request handlers, so it shows the box without waiting for an answer or blocking the
// dialog; the box deletes itself when closed.
void TechnicPage::showError(const QString& reason)
{
    QMessageBox* box = CustomMessageBox::selectable(this, tr("Error"), reason, QMessageBox::Critical, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}
