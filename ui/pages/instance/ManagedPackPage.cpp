/*
 * Shows which pack an instance came from and updates the instance from a platform version, a file
 * or a URL. openedImpl() chooses the mode: with a managed pack id it calls parseManagedPack(), and
 * fillVersionList() or setFailState() can then show the outcome; without an id it offers the URL
 * field of a local pack. The ways to start an update meet in updatePack(), which prepares an
 * import task and passes it to runUpdateTask(), where it runs through staging behind a progress
 * dialog. The instance object may be replaced by an update, so its id and a guarded pointer are
 * kept for reading the result afterwards.
 */
#include "ManagedPackPage.h"
#include "ui_ManagedPackPage.h"

#include <QDebug>
#include <QDir>
#include <QListView>
#include <QStyleFactory>
#include <QUrlQuery>

#include "ApplicationServices.h"
#include "DesktopServices.h"
#include "FileDialogs.h"
#include "InstanceImportTask.h"
#include "InstanceList.h"
#include "InstanceStaging.h"
#include "InstanceTask.h"
#include "ShellServices.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/ProgressDialog.h"
#include "instancewindow/InstanceWindow.h"
#include "settings/SettingsObject.h"
#include "widgets/NoBigComboBoxStyle.h"

namespace {

// A notice that waits for nobody and goes away when closed.
void showBox(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon)
{
    auto* box = CustomMessageBox::selectable(parent, title, text, icon);
    box->setAttribute(Qt::WA_DeleteOnClose);
    DialogRunner::open(box);
}

// A link without a scheme fails here, so relative links have to be resolved first. QUrl
// lower-cases the scheme, so a link typed in capitals passes too.
bool isWebLink(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// Letters, digits and dots continue a version or a word: "1" inside "1.12" is not the version "1".
bool continuesToken(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('.');
}

}  // namespace

ManagedPackPage::ManagedPackPage(BaseInstance* instance, InstanceWindow* instanceWindow, QWidget* parent)
    : QWidget(parent), m_instanceWindow(instanceWindow), ui(new Ui::ManagedPackPage), m_inst(instance)
{
    Q_ASSERT(m_inst);
    // Copied now because installedVersionName() needs it after an update, when m_inst may no
    // longer exist.
    m_instanceId = m_inst->id();
    m_instGuard = m_inst;
    ui->setupUi(this);
    // The platform names the pack and its version; a local pack shows the instance's name.
    ui->packName->setTextFormat(Qt::PlainText);
    ui->packVersion->setTextFormat(Qt::PlainText);
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ManagedPackPage"));

    // Some styles show a combo box's list over the box, which with many versions covers the page.
    if (!QStyleFactory::keys().contains(QStringLiteral("gtk2")))
        ui->versionsComboBox->setStyle(NoBigComboBoxStyle::getInstance(ui->versionsComboBox->style()));

    auto* list = new QListView(ui->versionsComboBox);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    ui->versionsComboBox->setView(list);
    ui->reloadButton->setVisible(false);

    connect(ui->reloadButton, &QPushButton::clicked, this, &ManagedPackPage::reload);
    connect(ui->changelogTextBrowser, &QTextBrowser::anchorClicked, this, &ManagedPackPage::openChangelogLink);
    // Stores the URL at every edit, which is why updateFromLocalUrl() can read the setting instead
    // of the field and apply() has nothing left to save.
    connect(ui->urlLine, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString trimmed = text.trimmed();
        // Showing the stored text again is no change worth a write.
        if (m_inst->settings()->get(QStringLiteral("ManagedPackURL")).toString() != trimmed)
            m_inst->settings()->set(QStringLiteral("ManagedPackURL"), trimmed);
    });
}

ManagedPackPage::~ManagedPackPage()
{
    delete ui;
}

QString ManagedPackPage::setting(const char* key) const
{
    return m_inst->settings()->get(QString::fromLatin1(key)).toString();
}

QString ManagedPackPage::displayName() const
{
    QString type = setting("ManagedPackType");
    // An empty type has no first character for the capitalising below.
    if (type.isEmpty())
        return QString();
    if (type == QLatin1String("flame"))
        return QStringLiteral("CurseForge");
    // Other types show their own key with a capital: "modrinth" becomes "Modrinth".
    type[0] = type[0].toUpper();
    return type;
}

QIcon ManagedPackPage::icon() const
{
    // The raw type is the theme icon's name, so the icon follows the stored key and not the
    // display name.
    return QIcon::fromTheme(setting("ManagedPackType"));
}

QString ManagedPackPage::helpPage() const
{
    return QString();
}

bool ManagedPackPage::shouldDisplay() const
{
    return m_inst->settings()->get(QStringLiteral("ManagedPack")).toBool();
}

void ManagedPackPage::retranslate()
{
    ui->retranslateUi(this);
}

void ManagedPackPage::openedImpl()
{
    if (!m_inst->getManagedPackID().isEmpty()) {
        ui->urlLine->hide();
        ui->packName->setText(m_inst->getManagedPackName());
        ui->packVersion->setText(m_inst->getManagedPackVersionName());
        // The ids come from the pack's own files: shown as text, never as markup or another link.
        const QString link = QUrl(url(), QUrl::TolerantMode).toString(QUrl::FullyEncoded).toHtmlEscaped();
        // The link is fully encoded because the href has no quotes, and a space would end it. All
        // four values go in by one arg() call: an encoded link can contain "%20", which chained
        // calls would take for a place marker.
        ui->packOrigin->setText(tr("Website: <a href=%1>%2</a>    |    Pack ID: %3    |    Version ID: %4")
                                    .arg(link, displayName().toHtmlEscaped(), m_inst->getManagedPackID().toHtmlEscaped(),
                                         setting("ManagedPackVersionID").toHtmlEscaped()));
        parseManagedPack();
        return;
    }

    ui->packVersionLabel->hide();
    ui->packVersion->hide();
    ui->packOriginLabel->hide();
    ui->packOrigin->hide();
    ui->versionsComboBox->hide();
    ui->updateToVersionLabel->setText(tr("URL:"));
    ui->updateButton->setText(tr("Update Pack"));
    ui->updateButton->setDisabled(false);
    // This fires the textChanged handler, so a stored URL with blanks around it is written back
    // trimmed.
    ui->urlLine->setText(setting("ManagedPackURL").trimmed());
    ui->packName->setText(m_inst->name());
    ui->changelogTextBrowser->setText(
        tr("This is a local modpack.\nThis can be updated either using a file in %1 format or an URL.\nDo not use a different format "
           "than the one mentioned as it may break the instance.\nMake sure you also trust the URL.\n")
            .arg(displayName()));
}

void ManagedPackPage::reload()
{
    ui->reloadButton->setVisible(false);
    // Within this class only fillVersionList() sets the flag again, once a list has arrived.
    m_loaded = false;
    openedImpl();
}

void ManagedPackPage::suggestVersion()
{
    // Also undoes setFailState(), which leaves the button disabled with another text.
    ui->updateButton->setText(tr("Update Pack"));
    ui->updateButton->setDisabled(false);
}

void ManagedPackPage::setFailState()
{
    qDebug() << "Setting fail state!";
    {
        // Without the blocker, clearing and adding would signal a new current index, and a
        // listener would take the failure message for a chosen version.
        const QSignalBlocker blocker(ui->versionsComboBox);
        ui->versionsComboBox->clear();
        ui->versionsComboBox->addItem(tr("Failed to search for available versions."));
    }
    ui->changelogTextBrowser->setText(tr("Failed to request changelog data for this modpack."));
    ui->updateButton->setText(tr("Cannot update!"));
    ui->updateButton->setDisabled(true);
    // The way out of the fail state: reload() hides this button again and starts over with
    // openedImpl().
    ui->reloadButton->setVisible(true);
}

// Links reach the browser only when they lead to a web page: a changelog is the pack author's
// text and could carry file: or script links. Relative links from the platform's redirector
// carry their target in "remoteUrl", percent-encoded twice.
void ManagedPackPage::openChangelogLink(const QUrl& link)
{
    if (!link.scheme().isEmpty()) {
        if (isWebLink(link))
            DesktopServices::openUrl(link);
        return;
    }
    // Two decoding steps for the two encodings: "%253A" becomes "%3A" here and ":" in the next
    // line. A link without "remoteUrl" gives an empty text, hence an invalid URL, and nothing
    // opens.
    const QString remote = QUrlQuery(link).queryItemValue(QStringLiteral("remoteUrl"), QUrl::FullyDecoded);
    const QUrl target(QUrl::fromPercentEncoding(remote.toUtf8()), QUrl::TolerantMode);
    if (isWebLink(target))
        DesktopServices::openUrl(target);
}

// Searches from the end for an occurrence with no letter, digit or dot on either side. With "Pack
// 1 1.12", old version "1" and new version "2", the matches at 9 and 7 touch a dot and are passed
// over; the one at 5 stands between spaces, giving "Pack 2 1.12". A name without such an
// occurrence comes back unchanged.
QString ManagedPackPage::renamedForVersion(const QString& instanceName, const QString& oldVersion, const QString& newVersion)
{
    // An empty text matches at every position, so the new version could land in a name that never
    // had one.
    if (oldVersion.isEmpty())
        return instanceName;
    // The last occurrence that stands on its own is the version; the others belong to the name.
    qsizetype from = instanceName.size();
    while (from >= 0) {
        const qsizetype at = instanceName.lastIndexOf(oldVersion, from);
        if (at < 0)
            break;
        const qsizetype end = at + oldVersion.size();
        const bool freeBefore = at == 0 || !continuesToken(instanceName.at(at - 1));
        const bool freeAfter = end >= instanceName.size() || !continuesToken(instanceName.at(end));
        if (freeBefore && freeAfter) {
            QString renamed = instanceName;
            return renamed.replace(at, oldVersion.size(), newVersion);
        }
        // Nothing is left to search before position 0, and lastIndexOf() would read a start of -1
        // as the last character.
        if (at == 0)
            break;
        from = at - 1;
    }
    return instanceName;
}

void ManagedPackPage::updatePack(const QUrl& source, QString versionId, QString versionName)
{
    // The update could not go in while the game runs: nothing is fetched for it.
    if (m_inst->isRunning()) {
        showBox(this, tr("Error"), tr("Could not update the instance while its game is running. Close the game and update again."),
                QMessageBox::Critical);
        return;
    }
    QMap<QString, QString> extraInfo;
    // The version id goes in even when empty, as it is for a file or URL.
    extraInfo.insert(QStringLiteral("pack_id"), m_inst->getManagedPackID());
    extraInfo.insert(QStringLiteral("pack_version_id"), versionId);
    extraInfo.insert(QStringLiteral("original_instance_id"), m_inst->id());

    auto* task = new InstanceImportTask(source, this, std::move(extraInfo));
    // With a version name the instance's name follows the new version; for a file or URL, where
    // none is known, the instance keeps its name.
    if (!versionName.isEmpty()) {
        task->setOriginalName(m_inst->getManagedPackName());
        task->setVersion(versionName);
        task->setModifiedName(renamedForVersion(m_inst->name(), m_inst->getManagedPackVersionName(), versionName));
    } else {
        task->setModifiedName(m_inst->name());
    }

    auto* shell = Tarvel::shellServices();
    InstanceList* instances = shell ? shell->instanceList() : nullptr;
    // Group and icon are taken from the instance being replaced, so they carry over to the updated
    // one. Without an instance list the group stays empty, but then runUpdateTask() ends in its
    // failure box anyway.
    task->setGroup(instances ? instances->getInstanceGroup(m_inst->id()) : QString());
    task->setIcon(m_inst->iconKey());
    // The pack's creation task replaces this instance without asking whether to.
    task->setConfirmUpdate(false);
    // Comes last because the task runs to its end inside this call; anything set on it afterwards
    // would be too late.
    runUpdateTask(task);
}

void ManagedPackPage::runUpdateTask(InstanceTask* task)
{
    auto* shell = Tarvel::shellServices();
    auto* services = Tarvel::services();
    InstanceList* instances = shell ? shell->instanceList() : nullptr;
    if (!instances || !services) {
        // The task belongs to this method, so it is deleted here when it cannot run, and its
        // version is read before that.
        const QString target = task->version();
        delete task;
        showBox(nullptr, tr("Update Failed"), updateFailedText(target, QString()), QMessageBox::Critical);
        return;
    }

    auto* staging = new InstanceStaging(instances, task, services->settings());
    connect(staging, &Task::succeeded, this, [this, task] {
        const QStringList warnings = task->warnings();
        if (!warnings.isEmpty())
            showBox(this, tr("Warnings"), warnings.join(QLatin1Char('\n')), QMessageBox::Warning);
    });

    {
        // The scope ends the dialog before a result box opens. execWithTask() comes back when the
        // run is over, so the state read below is the final one.
        ProgressDialog progress(this);
        progress.setSkipButton(true, tr("Abort"));
        progress.execWithTask(staging);
    }
    // State, reason and target are copied before deleteLater(), so the boxes below need neither
    // the staging nor the import task.
    const Task::State end = staging->getState();
    const QString reason = staging->failReason();
    // The version the update was going to; the instance's own still names the one it stayed on.
    const QString target = task->version();
    staging->deleteLater();

    if (end == Task::State::Succeeded) {
        // The callback takes precedence and keeps the window open. The window pointer is guarded,
        // so a window closed in the meantime is simply skipped.
        if (completionCallback)
            completionCallback();
        else if (m_instanceWindow)
            m_instanceWindow->close();
        // No parent, since the window around the page may just have been closed.
        showBox(nullptr, tr("Update Successful"), tr("The instance updated to pack version %1 successfully.").arg(installedVersionName()),
                QMessageBox::Information);
    } else if (end == Task::State::AbortedByUser) {
        showBox(this, tr("Task aborted"), tr("The task has been aborted by the user."), QMessageBox::Information);
    } else {
        showBox(nullptr, tr("Update Failed"), updateFailedText(target, reason), QMessageBox::Critical);
    }
}

// One box says which version failed and why.
QString ManagedPackPage::updateFailedText(const QString& targetVersion, const QString& reason)
{
    // An empty reason, as when the task could not even start, points to the logs instead.
    const QString why = reason.isEmpty() ? tr("Please check launcher logs for more information.") : reason;
    if (targetVersion.isEmpty())
        return tr("The instance failed to update.\n\n%1").arg(why);
    // One arg() call for both values, so a "%2" inside a version name is not replaced by the
    // reason.
    return tr("The instance failed to update to pack version %1.\n\n%2").arg(targetVersion, why);
}

// An update replaces the instance in the list by a new object; its settings are the ones that
// tell the version now installed.
QString ManagedPackPage::installedVersionName() const
{
    if (auto* shell = Tarvel::shellServices(); shell && shell->instanceList()) {
        if (auto found = shell->instanceList()->getInstanceById(m_instanceId))
            return found->getManagedPackVersionName();
    }
    // m_inst must not be used here: the update may have deleted that object, which turns the guard
    // null and the name empty.
    return m_instGuard ? m_instGuard->getManagedPackVersionName() : QString();
}

void ManagedPackPage::fillVersionList(const QList<ModPlatform::IndexedVersion>& versions,
                                      const std::function<bool(const ModPlatform::IndexedVersion&)>& isInstalled)
{
    {
        // Only the clearing is silent. The first addItem() below makes index 0 current and its
        // signal gets through, so listeners learn of the first version without the index -1 that
        // clearing would report.
        const QSignalBlocker blocker(ui->versionsComboBox);
        ui->versionsComboBox->clear();
    }
    for (const auto& version : versions) {
        QString label = version.getVersionDisplayString();
        if (isInstalled(version))
            label = tr("%1 (Current)").arg(label);
        // The file id travels as item data, because the label is translated and may carry the
        // "(Current)" mark.
        ui->versionsComboBox->addItem(label, version.fileId);
    }
    suggestVersion();
    m_loaded = true;
}

void ManagedPackPage::chooseUpdateFile(const QString& filter)
{
    const QString path = FileDialogs::openFile(this, tr("Choose update file"), QDir::homePath(), filter);
    // A cancelled file dialog gives an empty path, and no update starts.
    if (path.isEmpty())
        return;
    // Not QUrl(path): a Windows path such as "C:/pack.zip" would be read as a URL with the scheme
    // "c".
    updatePack(QUrl::fromLocalFile(path));
}

void ManagedPackPage::updateToVersion(const ModPlatform::IndexedVersion& version, const QString& versionName)
{
    const QUrl source(version.downloadUrl, QUrl::TolerantMode);
    // Catches a missing link before an import task is made, so the user gets the reason and not a
    // failed download.
    if (version.downloadUrl.trimmed().isEmpty() || !source.isValid()) {
        showBox(this, tr("Error"),
                tr("The version %1 cannot be downloaded from here: the platform gives no download link for it.")
                    .arg(version.getVersionDisplayString()),
                QMessageBox::Critical);
        return;
    }
    updatePack(source, version.fileId.toString(), versionName);
}

bool ManagedPackPage::updateFromLocalUrl()
{
    const QString text = setting("ManagedPackURL").trimmed();
    // A pack with a platform id is never updated from the URL setting, even if one is stored.
    if (!m_inst->getManagedPackID().isEmpty() || text.isEmpty())
        return false;
    updatePack(QUrl(text, QUrl::TolerantMode));
    // True says that the URL was used, not that the update worked: updatePack() returns nothing
    // and reports refusals and failures in its own boxes.
    return true;
}
