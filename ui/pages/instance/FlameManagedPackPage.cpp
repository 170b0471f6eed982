/*
 * Lists the files of a CurseForge project and updates the instance to the chosen one.
 * parseManagedPack() requests the versions and fills the combo box, a change of its index makes
 * suggestVersion() fetch that version's changelog, and update() hands the selected version to the
 * base class. The combo box index is used directly as an index into m_pack.versions, so both must
 * keep the same order. Answers arrive later through callbacks, which check m_alive before touching
 * the page.
 */
#include "FlameManagedPackPage.h"
#include "ui_ManagedPackPage.h"

#include <QDebug>

#include "StringUtils.h"

FlameManagedPackPage::FlameManagedPackPage(BaseInstance* instance, InstanceWindow* instanceWindow, QWidget* parent)
    : ManagedPackPage(instance, instanceWindow, parent)
{
    connect(ui->versionsComboBox, &QComboBox::currentIndexChanged, this, &FlameManagedPackPage::suggestVersion);
    connect(ui->updateButton, &QPushButton::clicked, this, &FlameManagedPackPage::update);
    connect(ui->updateFromFileButton, &QPushButton::clicked, this, &FlameManagedPackPage::updateFromFile);
}

FlameManagedPackPage::~FlameManagedPackPage()
{
    // Has to come before the aborts: an abort can call back at once, and the callback must already
    // find the pointer expired instead of working on a half-destroyed page.
    m_alive.reset();
    for (const Task::Ptr& job : {m_fetch_job, m_changelogJob}) {
        if (job && job->isRunning())
            job->abort();
    }
}

QString FlameManagedPackPage::url() const
{
    return QStringLiteral("https://www.curseforge.com/projects/") + m_inst->getManagedPackID();
}

void FlameManagedPackPage::parseManagedPack()
{
    qDebug() << "Parsing Flame pack";
    if (m_loaded)
        return;
    // An older request is given up, so that its answer cannot fill the list after the new one.
    if (m_fetch_job && m_fetch_job->isRunning())
        m_fetch_job->abort();

    m_pack = ModPlatform::IndexedPack();
    m_pack.provider = ModPlatform::ResourceProvider::Flame;
    m_pack.addonId = m_inst->getManagedPackID();

    ResourceAPI::VersionSearchArgs args;
    // The request gets its own copy of the pack; later changes to m_pack do not reach it.
    args.pack = std::make_shared<ModPlatform::IndexedPack>(m_pack);
    args.resourceType = ModPlatform::ResourceType::Modpack;
    args.includeChangelog = true;

    const std::weak_ptr<bool> alive = m_alive;
    ResourceAPI::Callback<QList<ModPlatform::IndexedVersion>> callbacks;
    callbacks.on_succeed = [this, alive](QList<ModPlatform::IndexedVersion>& versions) {
        if (alive.expired())
            return;
        m_pack.versions = versions;
        m_pack.versionsLoaded = true;
        // The installed version is found by comparing numbers, so the stored text is converted
        // once and captured.
        const int installed = setting("ManagedPackVersionID").toInt();
        fillVersionList(m_pack.versions,
                        [installed](const ModPlatform::IndexedVersion& version) { return version.fileId.toInt() == installed; });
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
    // No job means no callback will ever come, so the failure is shown here.
    if (!m_fetch_job) {
        setFailState();
        return;
    }
    m_fetch_job->start();
}

// The changelog comes from CurseForge without blocking the page: each selection starts its own
// request and only the answer for the version still selected is shown.
void FlameManagedPackPage::suggestVersion()
{
    const int index = ui->versionsComboBox->currentIndex();
    // The index is -1 while nothing is selected.
    if (m_pack.versions.isEmpty() || index < 0 || index >= m_pack.versions.size()) {
        setFailState();
        return;
    }
    const auto& version = m_pack.versions.at(index);

    if (m_changelogJob && m_changelogJob->isRunning())
        m_changelogJob->abort();
    ui->changelogTextBrowser->clear();
    // Aborting may not stop an answer already under way, so each request is numbered. Selecting A
    // takes 1 and then B takes 2: a late answer for A carries 1, differs from the counter and is
    // dropped.
    const quint64 request = ++m_changelogRequest;
    const std::weak_ptr<bool> alive = m_alive;
    m_changelogJob = m_api.getModFileChangelog(m_inst->getManagedPackID().toInt(), version.fileId.toInt(),
                                               [this, alive, request](const QString& changelog) {
                                                   if (alive.expired() || request != m_changelogRequest)
                                                       return;
                                                   ui->changelogTextBrowser->setHtml(StringUtils::htmlListPatch(changelog));
                                               });
    if (m_changelogJob)
        m_changelogJob->start();
    ManagedPackPage::suggestVersion();
}

void FlameManagedPackPage::update()
{
    // True means the update was dealt with there, and the combo box is not consulted.
    if (updateFromLocalUrl())
        return;
    const int index = ui->versionsComboBox->currentIndex();
    if (m_pack.versions.isEmpty() || index < 0 || index >= m_pack.versions.size()) {
        setFailState();
        return;
    }
    // CurseForge packs keep the instance's name.
    updateToVersion(m_pack.versions.at(index), QString());
}

void FlameManagedPackPage::updateFromFile()
{
    chooseUpdateFile(tr("CurseForge pack") + QStringLiteral(" (*.zip)"));
}
