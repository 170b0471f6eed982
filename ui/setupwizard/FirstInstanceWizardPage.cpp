#include "FirstInstanceWizardPage.h"

#include <QMessageBox>
#include <QSet>

#include "ApplicationServices.h"
#include "BaseEntityLoadTask.h"
#include "Index.h"
#include "InstanceList.h"
#include "InstanceStaging.h"
#include "MetaVersionList.h"
#include "ShellServices.h"
#include "VanillaCreationTask.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/ProgressDialog.h"
#include "ui_FirstInstanceWizardPage.h"

namespace {
const QString GameUid = QStringLiteral("net.minecraft");

Meta::VersionList::Ptr gameVersions()
{
    auto* services = Tarvel::services();
    Meta::Index* index = services ? services->metadataIndex() : nullptr;
    return index ? index->get(GameUid) : nullptr;
}
}  // namespace

FirstInstanceWizardPage::FirstInstanceWizardPage(QWidget* parent) : BaseWizardPage(parent), ui(new Ui::FirstInstanceWizardPage)
{
    setObjectName(QStringLiteral("FirstInstanceWizardPage"));
    ui->setupUi(this);
}

FirstInstanceWizardPage::~FirstInstanceWizardPage()
{
    delete ui;
}

void FirstInstanceWizardPage::retranslate()
{
    ui->retranslateUi(this);
}

void FirstInstanceWizardPage::initializePage()
{
    // The list loads in the background while the user reads the page.
    const auto versions = gameVersions();
    if (!versions || versions->isLoaded())
        return;
    if (auto task = versions->loadTask(Net::Mode::Online, false); task && !task->isRunning() && !task->isFinished())
        task->start();
}

bool FirstInstanceWizardPage::validatePage()
{
    const auto versions = gameVersions();
    auto* shell = Tarvel::shellServices();
    InstanceList* instances = shell ? shell->instanceList() : nullptr;
    if (!versions || !instances)
        return true;
    if (!versions->isLoaded()) {
        auto task = versions->loadTask(Net::Mode::Online, false);
        ProgressDialog dialog(this);
        dialog.setSkipButton(true, tr("Skip"));
        if (!task || dialog.execWithTask(task.get()) != 1) {
            // A skip is the user's own choice; a failed load is not, and the promised instance is missing.
            if (task && task->getState() == Task::State::Failed)
                tellNotMade(tr("The list of Minecraft versions could not be loaded: %1").arg(task->failReason()));
            return true;
        }
    }
    const BaseVersion::Ptr version = versions->getRecommended();
    if (!version) {
        tellNotMade(tr("The list of Minecraft versions names no recommended version."));
        return true;
    }

    QSet<QString> before;
    for (int row = 0; row < instances->count(); ++row)
        before.insert(instances->at(row)->id());

    auto* creation = new VanillaCreationTask(version);
    creation->setName(InstanceName(version->descriptor(), QString()));
    creation->setIcon(QStringLiteral("default"));
    creation->setAutomaticMemory(true);
    auto* staging = new InstanceStaging(instances, creation, Tarvel::services()->settings());
    ProgressDialog dialog(this);
    const int result = dialog.execWithTask(staging);
    if (staging->getState() == Task::State::Failed)
        tellNotMade(staging->failReason());
    if (result == 1 && ui->launchAfterCheckBox->isChecked()) {
        for (int row = 0; row < instances->count(); ++row) {
            const QString id = instances->at(row)->id();
            if (!before.contains(id)) {
                shell->setInstanceToPlayAfterSetup(id);
                break;
            }
        }
    }
    staging->deleteLater();
    return true;
}

void FirstInstanceWizardPage::tellNotMade(const QString& reason)
{
    QMessageBox* box = CustomMessageBox::selectable(
        this, tr("First instance"),
        tr("Your first instance could not be made.\n\n%1\n\nYou can create one from the main window later.").arg(reason),
        QMessageBox::Warning);
    // Waits for the user, so the word comes before the main window does.
    DialogRunner::exec(box);
    box->deleteLater();
}
