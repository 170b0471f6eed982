// The accounts and theme menus, and the launcher's own update check.

#include "MainWindow.h"
#include "ui_MainWindow.h"

#include <QActionGroup>
#include <QDebug>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPushButton>
#include <QSysInfo>
#include <QToolBar>
#include <QToolButton>
#include <QUrlQuery>

#include "BuildConfig.h"
#include "Download.h"
#include "NetJob.h"
#include "StringUtils.h"
#include "Version.h"
#include "mainwindow/MainWindowSupport.h"
#include "themes/ITheme.h"
#include "themes/ThemeManager.h"
#include "updater/ExternalUpdater.h"
#include "widgets/Toast.h"

using namespace MainWindowSupport;

namespace {

// Fills the accounts and theme menus and runs the update check. Account entries carry their row as
// data: choosing one leads through changeActiveAccount to defaultAccountChanged, which rebuilds
// the menus from the account list. The update check is asynchronous: startTarvelUpdateCheck keeps
// the job, its buffer and who asked in members, and the finish handler takes them over. If it
// finds a newer version, it stores the version, address and notes that promptUpdateDownload later
// shows.
QString profileInUseFilter(const QString& name, bool inUse)
{
    const QString shown = StringUtils::plainButtonText(name);
    return inUse ? QObject::tr("%1 (in use)").arg(shown) : shown;
}

QString tarvelAccountLabel(const MinecraftAccountPtr& account)
{
    return account->alias().isEmpty() ? account->displayName() : account->alias();
}

QIcon accountIcon(const MinecraftAccountPtr& account)
{
    // An account without a face picture gets the theme's "noaccount" icon.
    const QImage face = account->getFace(64, 64);
    return face.isNull() ? QIcon::fromTheme(QStringLiteral("noaccount")) : QIcon(QPixmap::fromImage(face));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Accounts

void MainWindow::repopulateAccountsMenu()
{
    // clear() deletes only actions the menu owns. The account entries belong to the window, so
    // they are merely taken out here and deleted with their group below.
    ui->accountsMenu->clear();
    QMenu* dropDown = ui->actionAccountsButton->menu();
    // The button needs a menu separate from accountsMenu, as both are filled below. One is made on
    // the first run, or if the button still shares accountsMenu.
    if (dropDown && dropDown != ui->accountsMenu) {
        dropDown->clear();
    } else {
        dropDown = new QMenu(this);
        ui->actionAccountsButton->setMenu(dropDown);
    }
    // The entries of the last build go with their group.
    if (auto* oldGroup = findChild<QActionGroup*>(QStringLiteral("accountsGroup"), Qt::FindDirectChildrenOnly)) {
        // This action is part of the window's form and is used again in every build, so it leaves
        // the group before the group's entries are deleted.
        oldGroup->removeAction(ui->actionNoDefaultAccount);
        for (QAction* entry : oldGroup->actions())
            delete entry;
        delete oldGroup;
    }

    AccountList* accounts = accountList();
    // Without an account list there is no current account either; the code below then shows the
    // placeholder and checks the "no default" entry.
    const MinecraftAccountPtr current = accounts ? accounts->defaultAccount() : nullptr;
    ui->actionManageSkins->setEnabled(current && current->accountType() == AccountType::MSA && !current->isActive());
    // With no current account the old text stays; defaultAccountChanged sets the neutral one.
    if (current)
        ui->actionAccountsButton->setText(profileInUseFilter(tarvelAccountLabel(current), current->isInUse()));

    auto* group = new QActionGroup(this);
    group->setObjectName(QStringLiteral("accountsGroup"));
    group->setExclusive(true);
    if (!accounts || accounts->rowCount() == 0) {
        ui->actionNoAccountsAdded->setEnabled(false);
        ui->accountsMenu->addAction(ui->actionNoAccountsAdded);
    } else {
        for (int i = 0; i < accounts->rowCount(); ++i) {
            const MinecraftAccountPtr account = accounts->at(i);
            auto* entry = new QAction(profileInUseFilter(account->displayName(), account->isInUse()), this);
            // The row is what changeActiveAccount later looks up, so the menu must be rebuilt
            // whenever the list changes, or an entry would point to another account.
            entry->setData(i);
            entry->setCheckable(true);
            entry->setActionGroup(group);
            entry->setChecked(account == current);
            entry->setIcon(accountIcon(account));
            // The first nine accounts get a key: row 0 has Ctrl+1 and row 8 has Ctrl+9. From the
            // tenth on there is none.
            if (i < 9)
                entry->setShortcut(QKeySequence(tr("Ctrl+%1").arg(i + 1)));
            ui->accountsMenu->addAction(entry);
            connect(entry, &QAction::triggered, this, &MainWindow::changeActiveAccount);
        }
    }
    ui->accountsMenu->addSeparator();
    // -1 cannot be a row, so it stands for "no default account" in changeActiveAccount.
    ui->actionNoDefaultAccount->setData(-1);
    ui->actionNoDefaultAccount->setActionGroup(group);
    ui->actionNoDefaultAccount->setChecked(!current);
    ui->accountsMenu->addAction(ui->actionNoDefaultAccount);
    static const char* connectedMark = "tarvelConnected";
    // The action outlives the rebuilds, and a plain connect each time would add one more
    // connection, so a single click would run the slot several times. The mark on the action
    // itself limits it to one.
    if (!ui->actionNoDefaultAccount->property(connectedMark).toBool()) {
        connect(ui->actionNoDefaultAccount, &QAction::triggered, this, &MainWindow::changeActiveAccount);
        ui->actionNoDefaultAccount->setProperty(connectedMark, true);
    }
    ui->accountsMenu->addSeparator();
    ui->accountsMenu->addAction(ui->actionManageSkins);
    ui->accountsMenu->addAction(ui->actionManageAccounts);
    // Comes last because it copies the finished list. Both menus hold the same action objects, so
    // check marks, icons and enabled states agree without further work.
    dropDown->addActions(ui->accountsMenu->actions());
}

void MainWindow::defaultAccountChanged()
{
    repopulateAccountsMenu();
    updateHero();
    AccountList* accounts = accountList();
    const MinecraftAccountPtr current = accounts ? accounts->defaultAccount() : nullptr;
    // The rebuild has already set a text for any current account. An account without a profile
    // name is put back to the neutral text and icon here.
    if (current && !current->profileName().isEmpty()) {
        ui->actionAccountsButton->setText(profileInUseFilter(tarvelAccountLabel(current), current->isInUse()));
        ui->actionAccountsButton->setIcon(accountIcon(current));
    } else {
        ui->actionAccountsButton->setIcon(QIcon::fromTheme(QStringLiteral("noaccount")));
        ui->actionAccountsButton->setText(tr("Accounts"));
    }
}

void MainWindow::changeActiveAccount()
{
    // sender() is set only while a signal is being delivered, so a direct call returns here. So
    // does an action whose data is not an integer.
    auto* action = qobject_cast<QAction*>(sender());
    if (!action || action->data().typeId() != QMetaType::Int)
        return;
    const int row = action->data().toInt();
    AccountList* accounts = accountList();
    if (!accounts)
        return;
    accounts->setDefaultAccount(row == -1 ? nullptr : accounts->at(row));
    // Called directly, so the check marks, the button and the hero area follow the choice at once.
    defaultAccountChanged();
}

// ---------------------------------------------------------------------------------------
// Themes

void MainWindow::updateThemeMenu()
{
    // The menu is kept between builds. Its entries were created by the menu itself, so clear()
    // deletes them and their connections go too.
    QMenu* menu = ui->actionChangeTheme->menu();
    if (menu)
        menu->clear();
    else
        menu = new QMenu(this);
    auto* shell = Tarvel::shellServices();
    ThemeManager* themes = shell ? shell->themeManager() : nullptr;
    // Without a theme manager the menu is still attached below, but empty.
    if (themes) {
        auto* group = new QActionGroup(menu);
        group->setExclusive(true);
        const QString current = setting(QStringLiteral("ApplicationTheme")).toString();
        for (ITheme* theme : themes->getValidApplicationThemes()) {
            QAction* entry = menu->addAction(StringUtils::plainButtonText(theme->name()));
            entry->setCheckable(true);
            entry->setChecked(theme->id() == current);
            entry->setActionGroup(group);
            // Copied into the handler, which runs long after this loop and so need not hold on to
            // the theme object.
            const QString id = theme->id();
            connect(entry, &QAction::triggered, this, [themes, id] {
                themes->setApplicationTheme(id, false);
                // The next build of this menu compares this stored id with the themes to set the
                // check mark.
                storeSetting(QStringLiteral("ApplicationTheme"), id);
            });
        }
    }
    ui->actionChangeTheme->setMenu(menu);
}

// ---------------------------------------------------------------------------------------
// Launcher updates

void MainWindow::checkForUpdates()
{
    auto* shell = Tarvel::shellServices();
    // Where no external updater is enabled, the launcher's own manifest check takes over. It runs
    // as asked for by the user, so its outcome is shown and not just logged.
    if (!shell || !shell->updaterEnabled()) {
        startTarvelUpdateCheck(true);
        return;
    }
    ExternalUpdater* updater = shell->updater();
    if (!updater) {
        qDebug() << "Updater not available.";
        return;
    }
    qDebug() << "Checking for updates.";
    // Set before every check, so a changed channel setting applies without a restart.
    updater->setBetaAllowed(setting(QStringLiteral("UpdateChannel")).toString() == QLatin1String("beta"));
    updater->checkForUpdates();
}

void MainWindow::startTarvelUpdateCheck(bool triggeredByUser)
{
    // One check at a time: the member is set until the finish handler clears it, and calls in
    // between return at once.
    if (m_updateCheck)
        return;
    // An unasked check does not run while an instance is running; one the user asked for does.
    if (!triggeredByUser && runningInstanceCount() > 0)
        return;
    const QString text = setting(QStringLiteral("UpdateManifestUrl")).toString().trimmed();
    QUrl url(text);
    // An address that is empty, malformed or not http(s) counts as not configured. An automatic
    // check then ends without a word.
    if (text.isEmpty() || !url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        if (triggeredByUser)
            Toast::show(this, tr("Update checking is not configured."), 2000);
        return;
    }
    auto* services = Tarvel::services();
    QNetworkAccessManager* network = services ? services->network() : nullptr;
    if (!network)
        return;
    // The finish handler runs later and takes no arguments, so it learns from this member whether
    // to show messages.
    m_updateCheckByUser = triggeredByUser;
    // Starts from the query already in the address, so its items are kept: "?a=1" becomes
    // "?a=1&v=…&os=…&arch=…".
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("v"), BuildConfig.versionString());
    query.addQueryItem(QStringLiteral("os"), QSysInfo::productType());
    query.addQueryItem(QStringLiteral("arch"), QSysInfo::currentCpuArchitecture());
    url.setQuery(query);
    if (triggeredByUser)
        Toast::show(this, tr("Checking for updates…"), 2000);
    // Through the network layer like every request: its bound, time-out, redirect and header rules.
    auto [download, manifest] = Net::Download::makeByteArray(url, Net::Resend::Safe);
    auto job = makeShared<NetJob>(QStringLiteral("Update check"), network, 1);
    // A failure goes straight to the finish handler, which decides whether the user hears of it; a
    // retry question would interrupt someone who did not ask for a check.
    job->setAskRetry(false);
    job->addNetAction(download);
    // Both members are set before start(), so the handler finds them however soon the job ends.
    // They also keep the job and its buffer alive in the meantime.
    m_updateCheck = job;
    m_updateManifest = manifest;
    connect(job.get(), &Task::finished, this, &MainWindow::onTarvelUpdateCheckFinished);
    job->start();
}

void MainWindow::onTarvelUpdateCheckFinished()
{
    // Emptied before anything else, so a new check can start whichever way this method ends. The
    // local copies keep the job and the body alive until then.
    const Task::Ptr check = std::exchange(m_updateCheck, nullptr);
    const std::shared_ptr<QByteArray> manifestBody = std::exchange(m_updateManifest, nullptr);
    if (!check || !manifestBody)
        return;
    const bool byUser = m_updateCheckByUser;
    // Every failure is logged, but only a user who asked sees a message. The logged reason is more
    // exact than the text shown.
    const auto fail = [this, byUser](const QString& reason) {
        qWarning().noquote() << "[UpdateCheck]" << reason;
        if (byUser)
            Toast::show(this, tr("Could not check for updates. Try again later."), 2000);
    };
    if (!check->wasSuccessful()) {
        fail(QStringLiteral("network error: ") + check->failReason());
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*manifestBody, &error);
    // Valid JSON is not enough: an array parses without error but is no object, hence the second
    // test and its own reason.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        fail(QStringLiteral("invalid manifest JSON: ") +
             (error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not an object")));
        return;
    }
    const QJsonObject manifest = document.object();
    // toString() gives an empty string for a missing key and also for a value that is not a
    // string, so a version written as a bare number is refused below.
    const QString latest = manifest.value(QStringLiteral("version")).toString().trimmed();
    if (latest.isEmpty()) {
        fail(QStringLiteral("manifest has no 'version'"));
        return;
    }
    const QString installed = BuildConfig.versionString();
    // Written as "not older", so an equal version and a newer installed one both count as up to
    // date. The badge of an earlier check is hidden in that case.
    if (!(Version(installed) < Version(latest))) {
        qInfo().noquote() << "[UpdateCheck] up to date; installed=" + installed << "latest=" + latest;
        m_updateBadge->hide();
        if (byUser)
            Toast::show(this, tr("You're on the latest version (%1).").arg(BuildConfig.printableVersionString()), 2000);
        return;
    }
    qInfo().noquote() << "[UpdateCheck] update available; installed=" + installed << "latest=" + latest;
    // Skipping concerns automatic checks alone; whoever asks is shown the version again. The
    // strings must match exactly, so the next release is announced as usual.
    if (!byUser && setting(QStringLiteral("UpdateSkipVersion")).toString() == latest) {
        qInfo().noquote() << "[UpdateCheck] version" << latest << "skipped by user; not prompting";
        return;
    }
    // The first address that is not empty wins: the Linux one, then the general one, then the
    // download page built into the launcher.
    QString address = manifest.value(QStringLiteral("url_linux")).toString().trimmed();
    if (address.isEmpty())
        address = manifest.value(QStringLiteral("url")).toString().trimmed();
    if (address.isEmpty())
        address = BuildConfig.downloadPageUrl.trimmed();
    // Kept in members because the prompt can come later than this check; promptUpdateDownload
    // reads all three.
    m_latestVersion = latest;
    m_updateUrl = address;
    m_updateNotes = manifest.value(QStringLiteral("notes")).toString().trimmed();
    m_updateBadge->setToolTip(tr("Version %1 is available — click to update.").arg(latest));
    m_updateBadge->show();
    // An automatic check stops at the badge and opens no dialog.
    if (byUser)
        promptUpdateDownload();
}

void MainWindow::promptUpdateDownload()
{
    // Empty until a check has found a newer version; there is nothing to offer before that.
    if (m_latestVersion.isEmpty())
        return;
    const QUrl url(m_updateUrl);
    // With an address that is not http(s) the box has no Download button, so openUrl is not
    // reached with another scheme.
    const bool downloadable = url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    QMessageBox box(this);
    box.setWindowTitle(tr("Update available"));
    box.setIcon(QMessageBox::Information);
    // Rich text is needed for the bold version and the line breaks, so the manifest's text goes in
    // escaped. In the notes, escaping comes before the newlines are turned into break tags; the
    // other way round, those tags would show as text.
    box.setTextFormat(Qt::RichText);
    box.setText(tr("A new version of %1 is available: <b>%2</b>.<br>You have %3.")
                    .arg(BuildConfig.displayName, m_latestVersion.toHtmlEscaped(), BuildConfig.printableVersionString().toHtmlEscaped()));
    // The informative label guesses its own format: the manifest's notes go in escaped, so no markup
    // or link of theirs is drawn.
    if (!m_updateNotes.isEmpty())
        box.setInformativeText(
            QStringLiteral("<p>%1</p>").arg(m_updateNotes.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
    QPushButton* download = downloadable ? box.addButton(tr("Download"), QMessageBox::AcceptRole) : nullptr;
    QPushButton* skip = box.addButton(tr("Skip this version"), QMessageBox::DestructiveRole);
    box.addButton(tr("Later"), QMessageBox::RejectRole);
    if (download)
        box.setDefaultButton(download);
    DialogRunner::exec(&box);
    // download is null when no such button was added, and clickedButton() can be null as well.
    // Without the first test, the two nulls would match and open the address.
    if (download && box.clickedButton() == download) {
        QDesktopServices::openUrl(url);
    } else if (box.clickedButton() == skip) {
        // This is the value the finish handler compares on automatic checks. "Later" stores
        // nothing and leaves the badge in place.
        storeSetting(QStringLiteral("UpdateSkipVersion"), m_latestVersion);
        m_updateBadge->hide();
    }
}
