/*
 * Fetches the versions of a managed Modrinth pack, shows the chosen one's changelog and starts the
 * update to it. parseManagedPack sends the request, and its callback fills m_pack.versions and the
 * version list. suggestVersion and update then use the combo box row as an index into those
 * versions, so the two must keep the same order.
 */
#include "ModrinthManagedPackPage.h"
#include "ui_ManagedPackPage.h"

#include <QDebug>

#include "Markdown.h"
#include "StringUtils.h"

ModrinthManagedPackPage::ModrinthManagedPackPage(BaseInstance* instance, InstanceWindow* instanceWindow, QWidget* parent)
    : ManagedPackPage(instance, instanceWindow, parent)
{
    connect(ui->versionsComboBox, &QComboBox::currentIndexChanged, this, &ModrinthManagedPackPage::suggestVersion);
    connect(ui->updateButton, &QPushButton::clicked, this, &ModrinthManagedPackPage::update);
    connect(ui->updateFromFileButton, &QPushButton::clicked, this, &ModrinthManagedPackPage::updateFromFile);
}

ModrinthManagedPackPage::~ModrinthManagedPackPage()
{
    // The job may outlive the page; its answer must not reach a page being destroyed.
    m_alive.reset();
    if (m_fetch_job && m_fetch_job->isRunning())
        m_fetch_job->abort();
}

QString ModrinthManagedPackPage::url() const
{
    return QStringLiteral("https://modrinth.com/mod/") + m_inst->getManagedPackID();
}

void ModrinthManagedPackPage::parseManagedPack()
{
    qDebug() << "Parsing Modrinth pack";
    if (m_loaded)
        return;
    // A request still under way is stopped first, so two answers do not compete for m_pack.
    if (m_fetch_job && m_fetch_job->isRunning())
        m_fetch_job->abort();

    m_pack = ModPlatform::IndexedPack();
    m_pack.provider = ModPlatform::ResourceProvider::Modrinth;
    m_pack.addonId = m_inst->getManagedPackID();

    ResourceAPI::VersionSearchArgs args;
    // The request gets its own copy of the pack, so its callback can change m_pack without
    // touching the arguments.
    args.pack = std::make_shared<ModPlatform::IndexedPack>(m_pack);
    args.resourceType = ModPlatform::ResourceType::Modpack;
    args.includeChangelog = true;

    // Captured weakly: a shared copy in the callbacks would keep the flag alive and hide the
    // page's end from them.
    const std::weak_ptr<bool> alive = m_alive;
    ResourceAPI::Callback<QList<ModPlatform::IndexedVersion>> callbacks;
    callbacks.on_succeed = [this, alive](QList<ModPlatform::IndexedVersion>& versions) {
        if (alive.expired())
            return;
        m_pack.versions = versions;
        m_pack.versionsLoaded = true;
        const QString installed = m_inst->getManagedPackVersionName();
        // The predicate marks the installed version by comparing names.
        fillVersionList(m_pack.versions, [&installed](const ModPlatform::IndexedVersion& version) { return version.name == installed; });
    };
    callbacks.on_fail = [this, alive](const QString&, int) {
        if (!alive.expired())
            setFailState();
    };
    callbacks.on_abort = [this, alive] {
        if (!alive.expired())
            setFailState();
    };

    m_fetch_job = m_api.getProjectVersions(std::move(args), std::move(callbacks));
    // Set before the job starts, so that an answer replaces this text and not the other way round.
    ui->changelogTextBrowser->setText(tr("Fetching changelogs..."));
    if (!m_fetch_job) {
        setFailState();
        return;
    }
    m_fetch_job->start();
}

void ModrinthManagedPackPage::suggestVersion()
{
    const int index = ui->versionsComboBox->currentIndex();
    // An empty combo box reports -1. With three versions, rows 0 to 2 pass, and anything else
    // shows the failure state.
    if (m_pack.versions.isEmpty() || index < 0 || index >= m_pack.versions.size()) {
        setFailState();
        return;
    }
    const auto& version = m_pack.versions.at(index);
    ui->changelogTextBrowser->setHtml(StringUtils::htmlListPatch(markdownToHTML(version.changelog)));
    ManagedPackPage::suggestVersion();
}

void ModrinthManagedPackPage::update()
{
    // An update from a local source takes precedence; the version list is not consulted once it
    // has been handled.
    if (updateFromLocalUrl())
        return;
    const int index = ui->versionsComboBox->currentIndex();
    if (m_pack.versions.isEmpty() || index < 0 || index >= m_pack.versions.size()) {
        setFailState();
        return;
    }
    // Copied, so that a refill of m_pack.versions during the update cannot leave a dangling
    // reference.
    const auto version = m_pack.versions.at(index);
    updateToVersion(version, version.name);
}

void ModrinthManagedPackPage::updateFromFile()
{
    chooseUpdateFile(tr("Modrinth pack") + QStringLiteral(" (*.mrpack *.zip)"));
}
