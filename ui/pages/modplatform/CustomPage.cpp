/*
 * Keeps a game version chooser, a loader chooser and the dialog's suggested task in step. A new
 * game version is stored and leads to loaderFilterChanged, which refilters the loader list and
 * preselects a version; that choice comes back through setSelectedLoaderVersion and renews the
 * suggestion. The game list is attached on the first opening, not in the constructor. The
 * recommended button takes its own path: it waits for the Forge list if need be, picks a matching
 * pair, hands over the task and accepts the dialog.
 */
#include "CustomPage.h"

#include <QMessageBox>
#include <QRegularExpression>

#include "ApplicationServices.h"
#include "Filters.h"
#include "Index.h"
#include "MetaVersion.h"
#include "VanillaCreationTask.h"
#include "Version.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/NewInstanceDialog.h"
#include "ui_CustomPage.h"
#include "versionselect/VersionSelectWidget.h"
#include "widgets/TarvelUI.h"

namespace {
const QString GameUid = QStringLiteral("net.minecraft");
const QString ForgeUid = QStringLiteral("net.minecraftforge");
// A parent game version that no loader version carries: the list shows nothing.
const QString NoParent = QStringLiteral("AAA");

// The result is null when the services or their index are absent, and callers have to allow for
// that.
Meta::VersionList::Ptr metadataList(const QString& uid)
{
    auto* services = Tarvel::services();
    Meta::Index* index = services ? services->metadataIndex() : nullptr;
    return index ? index->get(uid) : nullptr;
}

// A Forge version for that game version: the recommended one, else the latest.
Meta::Version::Ptr forgeFor(const Meta::VersionList::Ptr& forge, const QString& gameVersion)
{
    // The list must not be null. A null result means it has nothing for that game version, which
    // finishRecommended() takes as the cue to try other releases.
    if (Meta::Version::Ptr recommended = forge->getRecommendedForParent(GameUid, gameVersion))
        return recommended;
    return forge->getLatestForParent(GameUid, gameVersion);
}
}  // namespace

CustomPage::CustomPage(NewInstanceDialog* dialog, QWidget* parent) : QWidget(parent), dialog(dialog), ui(new Ui::CustomPage)
{
    ui->setupUi(this);
    ui->versionCaption->setFont(Tarvel::UI::pixelFont(9, true));
    ui->loaderCaption->setFont(Tarvel::UI::pixelFont(9, true));
    ui->recommendedTitle->setFont(Tarvel::UI::pixelFont(12, true));
    Tarvel::UI::attachHoverAnimation(ui->recommendedButton);

    connect(ui->versionList, &VersionSelectWidget::selectedVersionChanged, this, &CustomPage::setSelectedVersion);
    // Called by hand once, since the boxes are not connected yet and their initial marks would
    // otherwise set no filter.
    filterChanged();
    for (QCheckBox* box : {ui->alphaFilter, ui->betaFilter, ui->snapshotFilter, ui->releaseFilter, ui->experimentsFilter})
        connect(box, &QCheckBox::stateChanged, this, &CustomPage::filterChanged);
    connect(ui->refreshBtn, &QPushButton::clicked, this, &CustomPage::refresh);

    connect(ui->loaderVersionList, &VersionSelectWidget::selectedVersionChanged, this, &CustomPage::setSelectedLoaderVersion);
    // Switching loaders unchecks one button and checks another, so the slot can run twice for one
    // click and has to be repeatable.
    for (QRadioButton* radio : {ui->neoForgeFilter, ui->forgeFilter, ui->fabricFilter, ui->quiltFilter, ui->liteLoaderFilter})
        connect(radio, &QRadioButton::toggled, this, &CustomPage::loaderFilterChanged);
    connect(ui->loaderRefreshBtn, &QPushButton::clicked, this, &CustomPage::loaderRefresh);
    connect(ui->recommendedButton, &QPushButton::clicked, this, &CustomPage::createRecommended);
    // The reason is kept because the button's state is worked out again later from other places,
    // such as a change of language.
    connect(ui->versionList, &VersionSelectWidget::loadFailed, this, [this](const QString& reason) {
        m_gameListFailure = reason;
        updateRecommendedState();
    });
}

CustomPage::~CustomPage()
{
    delete ui;
}

void CustomPage::retranslate()
{
    ui->retranslateUi(this);
    // Retranslating puts the form's own texts back, so the button's computed text has to be set
    // again.
    if (initialized)
        updateRecommendedState();
}

void CustomPage::openedImpl()
{
    // A later opening keeps the user's choices and only renews the suggestion, which another page
    // may have replaced meanwhile.
    if (initialized) {
        suggestCurrent();
        return;
    }
    // Checks one more box and leaves the others as they are; the toggle runs filterChanged().
    if (Tarvel::UI::globalSetting(QStringLiteral("CreationDefaultVersionChannel"), QStringLiteral("release")).toString() ==
        QLatin1String("snapshot"))
        ui->snapshotFilter->setChecked(true);

    // Applied before the game list is attached, so the loader is settled by the time a game
    // version gets selected. A setting that matches none of the five leaves the form's choice.
    const QString loader = Tarvel::UI::globalSetting(QStringLiteral("CreationDefaultLoader"), ForgeUid).toString();
    const std::pair<QRadioButton*, const char*> radios[] = {{ui->neoForgeFilter, "net.neoforged"},
                                                            {ui->forgeFilter, "net.minecraftforge"},
                                                            {ui->fabricFilter, "net.fabricmc.fabric-loader"},
                                                            {ui->quiltFilter, "org.quiltmc.quilt-loader"},
                                                            {ui->liteLoaderFilter, "com.mumfrey.liteloader"}};
    for (const auto& [radio, uid] : radios) {
        if (loader == QLatin1String(uid))
            radio->setChecked(true);
    }

    m_gameList = metadataList(GameUid);
    ui->versionList->initialize(m_gameList.get(), false);
    initialized = true;
    // Covers a list that loads later; the direct call below covers one that is loaded already and
    // sends no reset.
    if (m_gameList)
        connect(m_gameList.get(), &QAbstractItemModel::modelReset, this, &CustomPage::updateRecommendedState);
    updateRecommendedState();
}

void CustomPage::refresh()
{
    // Cleared first, or the button would go on showing the old failure once the new load is over
    // and before a version is known.
    m_gameListFailure.clear();
    ui->versionList->loadList(true);
    updateRecommendedState();
}

void CustomPage::loaderRefresh()
{
    ui->loaderVersionList->loadList(true);
}

void CustomPage::filterChanged()
{
    QStringList patterns;
    if (ui->alphaFilter->isChecked())
        patterns << QStringLiteral("(alpha)");
    if (ui->betaFilter->isChecked())
        patterns << QStringLiteral("(beta)");
    if (ui->snapshotFilter->isChecked())
        patterns << QStringLiteral("(snapshot)");
    if (ui->releaseFilter->isChecked())
        patterns << QStringLiteral("(release)");
    if (ui->experimentsFilter->isChecked())
        patterns << QStringLiteral("(experiment)");
    // Releases and snapshots together give "(snapshot)|(release)". With no box checked the
    // expression is empty, and an empty expression matches any type.
    ui->versionList->setFilter(BaseVersionList::TypeRole, Filters::regexp(QRegularExpression(patterns.join(QLatin1Char('|')))));
}

void CustomPage::setSelectedVersion(BaseVersion::Ptr version)
{
    // A null version is stored as well: suggestCurrent() then withdraws the suggestion and
    // loaderFilterChanged() blanks the loader list.
    m_selectedVersion = std::move(version);
    suggestCurrent();
    loaderFilterChanged();
}

void CustomPage::setSelectedLoaderVersion(BaseVersion::Ptr version)
{
    m_selectedLoaderVersion = std::move(version);
    suggestCurrent();
}

void CustomPage::loaderFilterChanged()
{
    VersionSelectWidget* loaders = ui->loaderVersionList;
    if (!m_selectedVersion) {
        loaders->setExactFilter(BaseVersionList::ParentGameVersionRole, NoParent);
        loaders->setEmptyString(tr("No Minecraft version is selected."));
        return;
    }
    const QString gameVersion = m_selectedVersion->descriptor();
    QString parentFilter = gameVersion;
    if (ui->neoForgeFilter->isChecked()) {
        m_selectedLoader = QStringLiteral("net.neoforged");
    } else if (ui->forgeFilter->isChecked()) {
        m_selectedLoader = ForgeUid;
    } else if (ui->liteLoaderFilter->isChecked()) {
        m_selectedLoader = QStringLiteral("com.mumfrey.liteloader");
    } else {
        // Fabric and Quilt versions carry no game version: one list serves 1.14 and newer.
        m_selectedLoader =
            ui->fabricFilter->isChecked() ? QStringLiteral("net.fabricmc.fabric-loader") : QStringLiteral("org.quiltmc.quilt-loader");
        // Compared as versions, because as text "1.9" would come after "1.14". Game version 1.12.2
        // gets NoParent and so an empty list, while 1.20.1 gets the shared one.
        parentFilter = Version(gameVersion) < Version(QStringLiteral("1.14")) ? NoParent : QString();
    }
    loaders->setExactFilter(BaseVersionList::ParentGameVersionRole, parentFilter);

    const Meta::VersionList::Ptr list = metadataList(m_selectedLoader);
    loaders->initialize(list.get(), false);
    if (list != m_loaderList) {
        // Only the list now shown may trigger a preselection, so the former one is cut off. On the
        // first run the connection is empty and this does nothing. With an unchanged list the old
        // connection stays, which avoids a second one.
        disconnect(m_loaderListReset);
        m_loaderList = list;
        // The chooser preselects only once in its life; a loader list that loads after a switch
        // of loader would otherwise show up with nothing selected. Connected after the chooser's
        // own models, so they have the new rows when this runs.
        if (list)
            m_loaderListReset = connect(list.get(), &QAbstractItemModel::modelReset, this, [this] {
                // A refresh resets the model too, and a version that is still selected then must
                // not be replaced.
                if (!ui->loaderVersionList->selectedVersion())
                    ui->loaderVersionList->selectRecommended();
            });
    }
    // Needed for a list that is loaded already, from which no reset will come.
    loaders->selectRecommended();
    loaders->setEmptyString(tr("No versions are currently available for Minecraft %1").arg(gameVersion));
}

void CustomPage::suggestCurrent()
{
    // Selections also change while the page is not open, and must not overwrite what another page
    // has suggested.
    if (!isOpen || !dialog)
        return;
    if (!m_selectedVersion) {
        dialog->setSuggestedPack();
        return;
    }
    // A game version alone is not offered: without a loader version no task is made.
    if (!ui->loaderVersionList->selectedVersion()) {
        dialog->setSuggestedPack();
        dialog->setSuggestedIcon(QStringLiteral("default"));
        return;
    }
    // The task goes to the dialog and is not kept here; each change of selection makes a new one.
    auto* task = new VanillaCreationTask(m_selectedVersion, m_selectedLoader, m_selectedLoaderVersion);
    task->setAutomaticMemory(false);
    dialog->setSuggestedPack(m_selectedVersion->descriptor(), task);
    dialog->setSuggestedIcon(QStringLiteral("default"));
}

void CustomPage::updateRecommendedState()
{
    // Worked out afresh on every call, whatever led to it. A recommended version wins over an
    // earlier failure, a failure shows only while nothing is loading, and the rest counts as
    // loading.
    const BaseVersion::Ptr recommended = m_gameList ? m_gameList->getRecommended() : nullptr;
    ui->recommendedButton->setEnabled(bool(recommended));
    if (recommended) {
        ui->recommendedButton->setText(tr("Create recommended instance (%1)").arg(recommended->descriptor()));
        ui->recommendedButton->setToolTip(QString());
    } else if (!m_gameListFailure.isEmpty() && !ui->versionList->isLoading()) {
        // A failed list is not one still loading; the reason stays at hand.
        ui->recommendedButton->setText(tr("Create recommended instance: no Minecraft versions could be loaded"));
        ui->recommendedButton->setToolTip(m_gameListFailure);
    } else {
        ui->recommendedButton->setText(tr("Loading versions..."));
        ui->recommendedButton->setToolTip(QString());
    }
}

void CustomPage::createRecommended()
{
    // The pending load doubles as a busy mark, so further clicks are ignored until it ends.
    if (!m_gameList || !m_gameList->getRecommended() || m_forgeLoad)
        return;
    const Meta::VersionList::Ptr forge = metadataList(ForgeUid);
    // A missing list goes straight on as well, since finishRecommended() is where that gets
    // reported.
    if (!forge || forge->isLoaded()) {
        finishRecommended(QString());
        return;
    }
    // Waits for the list without a nested event loop; the page (and so the dialog) may be gone
    // by the time it has loaded, and then nothing happens.
    m_forgeLoad = forge->getLoadTask(false);
    connect(m_forgeLoad.get(), &Task::finished, this, [this] {
        // The reason is read before the reset, which may release the task it comes from.
        const QString failure = m_forgeLoad && !m_forgeLoad->wasSuccessful() ? m_forgeLoad->failReason() : QString();
        m_forgeLoad.reset();
        finishRecommended(failure);
    });
    const Task::Ptr load = m_forgeLoad;  // a load that ends at once resets the member
    load->start();
}

void CustomPage::finishRecommended(const QString& loadFailure)
{
    // The list and the recommended game version are looked up again, as a whole download may lie
    // between the click and this call.
    const Meta::VersionList::Ptr forge = metadataList(ForgeUid);
    BaseVersion::Ptr game = m_gameList ? m_gameList->getRecommended() : nullptr;
    if (!game || !dialog)
        return;
    if (!forge || !forge->isLoaded()) {
        const QString reason = loadFailure.isEmpty() ? tr("The list of Forge versions is not available.") : loadFailure;
        showRecommendedFailure(tr("No instance was made: the Forge versions could not be loaded.\n\n%1").arg(reason));
        return;
    }
    BaseVersion::Ptr loader = forgeFor(forge, game->descriptor());
    if (!loader) {
        // An empty game is also what keeps the loop going. With rows of a snapshot, a release
        // without Forge and a release with it, the first two are passed over and the third ends
        // the search.
        game.reset();
        for (int row = 0; row < m_gameList->count() && !game; row++) {
            auto version = std::dynamic_pointer_cast<Meta::Version>(m_gameList->at(row));
            if (!version || version->type() != QLatin1String("release"))
                continue;
            // Game and loader are set together, so the pair always fits.
            if ((loader = forgeFor(forge, version->descriptor())))
                game = version;
        }
        if (!game) {
            showRecommendedFailure(tr("No instance was made: no Forge version was found for any Minecraft release."));
            return;
        }
    }
    auto* task = new VanillaCreationTask(game, ForgeUid, loader);
    // Only the one-click instance asks for this; a hand-picked one passes false in
    // suggestCurrent().
    task->setAutomaticMemory(true);
    dialog->setSuggestedPack(game->descriptor(), task);
    dialog->setSuggestedIcon(QStringLiteral("default"));
    // Comes last, because the dialog closes with whatever has been suggested by then.
    dialog->accept();
}

void CustomPage::showRecommendedFailure(const QString& text)
{
    QMessageBox* box = CustomMessageBox::selectable(this, tr("Create recommended instance"), text, QMessageBox::Warning);
    // The box stays open after this method returns and no pointer to it is kept, so it has to
    // delete itself.
    box->setAttribute(Qt::WA_DeleteOnClose);
    DialogRunner::open(box);
}
