/*
 * Manages a folder of skins and applies one of them to an account. Picking an entry of m_list
 * stores its name in m_selectedSkin, and the handlers that act on it look the entry up again by
 * that name instead of keeping a pointer. The cape box and model buttons write into the selected
 * entry and redraw the preview, which is an OpenGL window or a flat label. accept sends the skin
 * to the account services for an MSA account and stores it in the local profile for the others.
 * Web imports are downloaded to a temporary folder, checked there and then installed.
 */
#include "SkinManageDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "ApplicationServices.h"
#include "AuthEndpoints.h"
#include "DesktopServices.h"
#include "Download.h"
#include "FileDialogs.h"
#include "FileSystem.h"
#include "NetJob.h"
#include "NetUtils.h"
#include "Parsers.h"
#include "SizeLimitValidator.h"
#include "SkinOpenGLWindow.h"
#include "WaitTask.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/ProgressDialog.h"
#include "instanceview/ListViewDelegate.h"
#include "settings/SettingsObject.h"
#include "skins/SkinRequests.h"
#include "widgets/TarvelUI.h"

namespace {

QString skinsDir()
{
    auto* services = Tarvel::services();
    return services && services->settings() ? services->settings()->get(QStringLiteral("SkinsDir")).toString() : QStringLiteral("skins");
}

QNetworkAccessManager* network()
{
    auto* services = Tarvel::services();
    return services ? services->network() : nullptr;
}

// The address may still be empty here: on_userBtn_clicked makes its texture download first and
// sets the address once the profile is known. The validator applies the size limit for skins, and
// setupCapes uses the same limit for capes.
Net::Download::Ptr boundedFileDownload(const QUrl& url, const QString& path)
{
    auto download = Net::Download::makeFile(url, path, Net::Resend::Safe);
    download->addValidator(Net::SizeLimitValidator::of(Net::SizeLimitValidator::Kind::Skin));
    return download;
}

// A custom server names every player's cape alike, so its cape files carry the account they
// belong to. Cape ids of the game services name one cape for all its owners and are kept as they are.
QString capeFileBase(const MinecraftAccount& account, const QString& capeId)
{
    if (account.accountType() == AccountType::MSA)
        return capeId;
    // The NUL separator keeps neighbouring fields apart: without it the pairs ab, c and a, bc
    // would give the same text and so the same hash.
    const QByteArray owner =
        QStringList{account.typeString(), account.authServerUrl(), account.skinServerUrl(), account.profileId(), account.profileName()}
            .join(QChar(0))
            .toUtf8();
    return capeId + QLatin1Char('-') + QString::fromLatin1(QCryptographicHash::hash(owner, QCryptographicHash::Sha1).toHex().left(16));
}

// A skin image by its header alone: 64 wide and 64 or 32 high, before anything decodes it whole.
bool looksLikeSkin(const QString& path)
{
    QImageReader reader(path);
    // An unreadable file gives an invalid size of -1 by -1 and fails the test; the SkinModel check
    // runs only when the dimensions fit.
    const QSize size = reader.size();
    return size.width() == 64 && (size.height() == 64 || size.height() == 32) && SkinModel(path).isValid();
}

}  // namespace

// Builds the form, then adds what depends on the run: the kind of preview, the embedded look and a
// note for accounts that are not MSA. Filling the capes and choosing the first skin is put off to
// the event loop.
SkinManageDialog::SkinManageDialog(QWidget* parent, MinecraftAccountPtr account, bool embedded)
    : QDialog(parent), m_account(std::move(account)), m_embedded(embedded), m_list(this, skinsDir(), m_account)
{
    buildForm();
    // Only one of m_glWindow and m_preview is created, and the drawing methods choose their path
    // by testing which pointer is set.
    if (SkinOpenGLWindow::hasOpenGL()) {
        m_glWindow = new SkinOpenGLWindow(this, palette().color(QPalette::Active, QPalette::Base));
    } else {
        m_preview = new QLabel(this);
        m_preview->setObjectName(QStringLiteral("flatPreview"));
        m_preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_preview->setAlignment(Qt::AlignCenter);
    }
    if (!m_embedded)
        setWindowModality(Qt::WindowModal);

    m_listView->setViewMode(QListView::IconMode);
    m_listView->setFlow(QListView::LeftToRight);
    m_listView->setIconSize(QSize(48, 48));
    m_listView->setMovement(QListView::Static);
    m_listView->setResizeMode(QListView::Adjust);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listView->setSpacing(5);
    m_listView->setWordWrap(false);
    m_listView->setWrapping(true);
    m_listView->setUniformItemSizes(true);
    m_listView->setTextElideMode(Qt::ElideRight);
    m_listView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listView->setAcceptDrops(true);
    m_listView->viewport()->setAcceptDrops(true);
    m_listView->setDropIndicatorShown(true);
    m_listView->setDragDropMode(QAbstractItemView::DropOnly);
    m_listView->setDefaultDropAction(Qt::CopyAction);
    auto* delegate = new ListViewDelegate(this);
    m_listView->setItemDelegate(delegate);
    // Said once the editor has closed, not from within its commit.
    connect(delegate, &ListViewDelegate::renameRefused, this, [this](const QModelIndex&, const QString& name) {
        QString reason;
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
            reason = tr("The name \"%1\" cannot be used: a skin's name cannot hold \"/\" or \"\\\".").arg(name);
        else if (m_list.getSkinIndex(name) >= 0 || QFileInfo::exists(m_list.dir().absoluteFilePath(name + QStringLiteral(".png"))))
            reason = tr("Another skin is already called \"%1\".").arg(name);
        else
            reason = tr("The skin could not be renamed to \"%1\".").arg(name);
        QTimer::singleShot(0, this, [this, reason] { warn(tr("Rename failed"), reason); });
    });
    m_listView->installEventFilter(this);
    // setModel gives the view a new selection model, so the connection to selectionChanged must
    // come after it.
    m_listView->setModel(&m_list);

    connect(m_listView, &QListView::doubleClicked, this, &SkinManageDialog::activated);
    connect(m_listView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &SkinManageDialog::selectionChanged);
    connect(m_listView, &QListView::customContextMenuRequested, this, &SkinManageDialog::show_context_menu);
    connect(m_elytraCB, &QCheckBox::stateChanged, this, [this] {
        if (m_glWindow)
            m_glWindow->setElytraVisible(m_elytraCB->isChecked());
        // The index has not changed, so the slot is called directly to redraw the cape in its new
        // form and pass it to the preview.
        on_capeCombo_currentIndexChanged(m_capeCombo->currentIndex());
    });

    // Runs after the constructor has returned, because setupCapes may open a progress dialog. The
    // capes come first: selectionChanged looks up the skin's cape in m_capeRows, which is empty
    // until setupCapes has filled it.
    QTimer::singleShot(0, this, [this] {
        setupCapes();
        selectAccountSkin();
    });

    QPushButton* ok = m_buttonBox->button(QDialogButtonBox::Ok);
    QPushButton* cancel = m_buttonBox->button(QDialogButtonBox::Cancel);
    cancel->setText(m_embedded ? tr("&Back") : tr("Cancel"));
    ok->setText(m_embedded ? tr("&Apply Skin") : tr("OK"));
    if (m_embedded) {
        Tarvel::UI::attachHoverAnimation(ok);
        Tarvel::UI::attachHoverAnimation(cancel);
    }
    if (m_glWindow) {
        QWidget* container = QWidget::createWindowContainer(m_glWindow, this);
        container->setObjectName(QStringLiteral("skinPreview3D"));
        m_skinLayout->insertWidget(0, container);
    } else {
        m_skinLayout->insertWidget(0, m_preview);
    }

    if (m_account && m_account->accountType() != AccountType::MSA) {
        auto* note =
            new QLabel(tr("This skin is shown in the launcher only. To see it in-game (single-player or servers), install a client "
                          "mod like CustomSkinLoader or use a server plugin like SkinsRestorer."),
                       this);
        note->setObjectName(QStringLiteral("offlineSkinNote"));
        note->setWordWrap(true);
        QFont italic = note->font();
        italic.setItalic(true);
        note->setFont(italic);
        m_topLayout->insertWidget(0, note);
    }
}

SkinManageDialog::~SkinManageDialog()
{
    // The preview goes first, with its context, before its container among the children.
    delete m_glWindow;
    m_glWindow = nullptr;
}

// Creates the widgets and connects them. The constructor relies on the members set here, so it
// must run before anything there touches the list, the cape box or the buttons.
void SkinManageDialog::buildForm()
{
    setObjectName(QStringLiteral("SkinManageDialog"));
    // What it asks for on a large screen; on a smaller one the window fit on show makes it smaller.
    resize(968, 757);
    setWindowTitle(tr("Skin Upload"));

    m_deleteAction = new QAction(tr("&Delete Skin"), this);
    m_deleteAction->setObjectName(QStringLiteral("action_Delete_Skin"));
    m_deleteAction->setToolTip(tr("Deletes selected skin"));
    m_deleteAction->setShortcut(QKeySequence(QStringLiteral("Del")));
    m_renameAction = new QAction(tr("&Rename Skin"), this);
    m_renameAction->setObjectName(QStringLiteral("action_Rename_Skin"));
    m_renameAction->setToolTip(tr("Rename selected skin"));
    m_renameAction->setShortcut(QKeySequence(QStringLiteral("F2")));

    m_topLayout = new QVBoxLayout(this);
    m_topLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto* main = new QHBoxLayout;
    main->setObjectName(QStringLiteral("mainHlLayout"));
    auto* selected = new QVBoxLayout;
    selected->setObjectName(QStringLiteral("selectedVLayout"));
    m_skinLayout = new QVBoxLayout;
    m_skinLayout->setObjectName(QStringLiteral("skinLayout"));
    selected->addLayout(m_skinLayout, 2);

    auto* modelBox = new QGroupBox(tr("Model"), this);
    modelBox->setObjectName(QStringLiteral("modelBox"));
    modelBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* modelRow = new QHBoxLayout(modelBox);
    m_steveBtn = new QRadioButton(tr("Classic"), modelBox);
    m_steveBtn->setObjectName(QStringLiteral("steveBtn"));
    // Checked before toggled is connected further down, so this first state is not written into a
    // skin.
    m_steveBtn->setChecked(true);
    m_alexBtn = new QRadioButton(tr("Slim"), modelBox);
    m_alexBtn->setObjectName(QStringLiteral("alexBtn"));
    modelRow->addWidget(m_steveBtn);
    modelRow->addWidget(m_alexBtn);
    selected->addWidget(modelBox, 1);

    auto* capeBox = new QGroupBox(tr("Cape"), this);
    capeBox->setObjectName(QStringLiteral("capeBox"));
    auto* capeLayout = new QVBoxLayout(capeBox);
    m_elytraCB = new QCheckBox(tr("Preview Elytra"), capeBox);
    m_elytraCB->setObjectName(QStringLiteral("elytraCB"));
    m_capeCombo = new QComboBox(capeBox);
    m_capeCombo->setObjectName(QStringLiteral("capeCombo"));
    m_capeImage = new QLabel(capeBox);
    m_capeImage->setObjectName(QStringLiteral("capeImage"));
    m_capeImage->setAlignment(Qt::AlignCenter);
    capeLayout->addWidget(m_elytraCB);
    capeLayout->addWidget(m_capeCombo);
    capeLayout->addWidget(m_capeImage);
    selected->addWidget(capeBox, 3);
    main->addLayout(selected, 3);

    m_listView = new QListView(this);
    m_listView->setObjectName(QStringLiteral("listView"));
    // Makes a right click emit customContextMenuRequested, which the constructor connects to
    // show_context_menu.
    m_listView->setContextMenuPolicy(Qt::CustomContextMenu);
    main->addWidget(m_listView, 8);
    m_topLayout->addLayout(main);

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("buttonsHLayout"));
    m_openDirBtn = new QPushButton(tr("Open Folder"), this);
    m_openDirBtn->setObjectName(QStringLiteral("openDirBtn"));
    m_resetBtn = new QPushButton(tr("Reset Skin"), this);
    m_resetBtn->setObjectName(QStringLiteral("resetBtn"));
    m_urlLine = new QLineEdit(this);
    m_urlLine->setObjectName(QStringLiteral("urlLine"));
    auto* urlBtn = new QPushButton(tr("Import URL"), this);
    urlBtn->setObjectName(QStringLiteral("urlBtn"));
    auto* userBtn = new QPushButton(tr("Import user"), this);
    userBtn->setObjectName(QStringLiteral("userBtn"));
    auto* fileBtn = new QPushButton(tr("Import File"), this);
    fileBtn->setObjectName(QStringLiteral("fileBtn"));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_buttonBox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    buttons->addWidget(m_openDirBtn);
    buttons->addWidget(m_resetBtn);
    buttons->addWidget(m_urlLine, 3);
    buttons->addWidget(urlBtn);
    buttons->addWidget(userBtn);
    buttons->addWidget(fileBtn);
    buttons->addWidget(m_buttonBox, 1);
    m_topLayout->addLayout(buttons);

    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &SkinManageDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_openDirBtn, &QPushButton::clicked, this, &SkinManageDialog::on_openDirBtn_clicked);
    connect(m_resetBtn, &QPushButton::clicked, this, &SkinManageDialog::on_resetBtn_clicked);
    connect(urlBtn, &QPushButton::clicked, this, &SkinManageDialog::on_urlBtn_clicked);
    connect(userBtn, &QPushButton::clicked, this, &SkinManageDialog::on_userBtn_clicked);
    connect(fileBtn, &QPushButton::clicked, this, &SkinManageDialog::on_fileBtn_clicked);
    connect(m_capeCombo, &QComboBox::currentIndexChanged, this, &SkinManageDialog::on_capeCombo_currentIndexChanged);
    // The two radio buttons exclude each other within modelBox, so choosing Slim turns Classic off
    // and this one connection reports both choices.
    connect(m_steveBtn, &QRadioButton::toggled, this, &SkinManageDialog::on_steveBtn_toggled);
    connect(m_deleteAction, &QAction::triggered, this, &SkinManageDialog::on_action_Delete_Skin_triggered);
    connect(m_renameAction, &QAction::triggered, this, &SkinManageDialog::on_action_Rename_Skin_triggered);
}

// Fills the cape box in two passes over one sorted list. The first puts pictures from the profile
// into m_capes and downloads files that are missing in a single job; the second loads what is on
// disk and adds one row per cape. m_capeRows then leads from a cape id to its row.
void SkinManageDialog::setupCapes()
{
    // Row 0 carries an empty value, which reads back as an empty cape id.
    m_capeCombo->addItem(tr("No Cape"), QVariant());
    if (!m_account)
        return;
    const MinecraftProfile& profile = m_account->profile();
    if (profile.currentCape.isEmpty())
        m_capeCombo->setCurrentIndex(0);

    const QString capeFolder = FS::PathCombine(m_list.dir().absolutePath(), QStringLiteral("capes"));
    FS::ensureFolderPathExists(capeFolder);
    auto job = makeShared<NetJob>(QStringLiteral("Download capes"), network());
    QList<MinecraftCape> capes = profile.capes.values();
    // Sorted by id so that the rows do not depend on the order in which the container returns the
    // capes.
    std::sort(capes.begin(), capes.end(), [](const MinecraftCape& a, const MinecraftCape& b) { return a.id < b.id; });
    // The id comes from the services: only a plain file name of it is used as a path.
    const auto capeFile = [&](const QString& id) {
        return FS::PathCombine(capeFolder, FS::RemoveInvalidFilenameChars(capeFileBase(*m_account, id)) + QStringLiteral(".png"));
    };
    bool queued = false;
    for (const MinecraftCape& cape : capes) {
        const QString file = capeFile(cape.id);
        // Picture data already in the profile wins over the file and the network. Data that cannot
        // be decoded or saved falls through to the download.
        if (!cape.data.isEmpty()) {
            QImage image;
            if (image.loadFromData(cape.data, "PNG") && image.save(file, "PNG")) {
                m_capes.insert(cape.id, image);
                continue;
            }
        }
        // Only web addresses are fetched, and no more than a skin may weigh: the address comes
        // from the services, a custom server's among them.
        const QUrl url(cape.url);
        // An existing file is used as it is and not fetched again.
        if (!QFileInfo::exists(file) && Net::isWebAddress(url)) {
            job->addNetAction(boundedFileDownload(url, file));
            queued = true;
        }
    }
    // The progress dialog appears only when something has to be fetched. Its result is not tested;
    // a cape whose file did not arrive is listed below without a picture.
    if (queued) {
        ProgressDialog progress(this);
        progress.execWithTask(job.get());
    }
    // Counting starts at 1 after No Cape: capes with the ids a, b and c get rows 1, 2 and 3.
    int row = 1;
    for (const MinecraftCape& cape : capes) {
        QImage image = m_capes.value(cape.id);
        if (image.isNull()) {
            const QString file = capeFile(cape.id);
            if (QFileInfo::exists(file) && image.load(file))
                m_capes.insert(cape.id, image);
        }
        if (image.isNull())
            m_capeCombo->addItem(cape.alias, cape.id);
        else
            m_capeCombo->addItem(QIcon(SkinModel::previewCape(image, m_elytraCB->isChecked())), cape.alias, cape.id);
        m_capeRows.insert(cape.id, row++);
    }
    if (!profile.currentCape.isEmpty())
        m_capeCombo->setCurrentIndex(m_capeRows.value(profile.currentCape, 0));
}

// Making an index current also selects it, so selectionChanged runs and sets m_selectedSkin, the
// preview, the cape and the model. Without a matching row the current index is cleared.
void SkinManageDialog::selectAccountSkin()
{
    const int row = m_list.getSelectedAccountSkin();
    m_listView->setCurrentIndex(row >= 0 ? m_list.index(row) : QModelIndex());
}

// The name is looked up at each call because the list may have been read again since. The result
// is null for an unknown name and for an entry that is not valid, so callers need one test for
// both.
SkinModel* SkinManageDialog::getSelectedSkin()
{
    SkinModel* entry = m_list.skin(m_selectedSkin);
    return entry && entry->isValid() ? entry : nullptr;
}

void SkinManageDialog::refreshPreview()
{
    // Without a skin (an offline account that has none yet) the figure wears the default one.
    SkinModel* entry = getSelectedSkin();
    if (m_glWindow) {
        m_glWindow->updateScene(entry);
        return;
    }
    if (!m_preview)
        return;
    const QImage figure = entry ? entry->preview() : SkinModel::generatePreviews(SkinModel::defaultTexture(), false);
    // Scaled to the label's present size, which is why resizeEvent calls this again when there is
    // no OpenGL window. Fast scaling keeps the pixels sharp.
    m_preview->setPixmap(QPixmap::fromImage(figure).scaled(m_preview->size(), Qt::KeepAspectRatio, Qt::FastTransformation));
}

void SkinManageDialog::refreshCapePicture()
{
    const QString id = m_capeCombo->currentData().toString();
    const QImage image = m_capes.value(id);
    if (image.isNull()) {
        m_capeImage->clear();
        return;
    }
    // A third of the dialog each way: at 968 by 757 the limit is 323 by 252, and the aspect ratio
    // decides which side reaches it.
    const QSize size(qRound(width() / 3.0), qRound(height() / 3.0));
    m_capeImage->setPixmap(
        SkinModel::previewCape(image, m_elytraCB->isChecked()).scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation));
}

void SkinManageDialog::selectionChanged(const QItemSelection& selected, const QItemSelection&)
{
    if (selected.isEmpty() || selected.first().indexes().isEmpty())
        return;
    const QString name = selected.first().indexes().first().data(Qt::UserRole).toString();
    if (name.isEmpty())
        return;
    m_selectedSkin = name;
    SkinModel* entry = getSelectedSkin();
    if (!entry)
        return;
    refreshPreview();
    // Both values are taken before the controls change, because the slots of the cape box and the
    // model buttons write into this same entry.
    const QString capeId = entry->capeId();
    const SkinModel::Model model = entry->model();
    m_capeCombo->setCurrentIndex(m_capeRows.value(capeId, 0));
    if (model == SkinModel::CLASSIC)
        m_steveBtn->setChecked(true);
    else
        m_alexBtn->setChecked(true);
}

void SkinManageDialog::activated(const QModelIndex& index)
{
    m_selectedSkin = index.data(Qt::UserRole).toString();
    accept();
}

void SkinManageDialog::on_openDirBtn_clicked()
{
    DesktopServices::openPath(m_list.dir().absolutePath(), true);
}

// Runs on a change of row and also straight from the elytra box. Besides redrawing, it stores the
// cape id in the selected skin, so accept can compare it with the account's current cape.
void SkinManageDialog::on_capeCombo_currentIndexChanged(int)
{
    refreshCapePicture();
    if (m_glWindow)
        m_glWindow->updateCape(m_capes.value(m_capeCombo->currentData().toString()));
    if (SkinModel* entry = getSelectedSkin()) {
        entry->setCapeId(m_capeCombo->currentData().toString());
        refreshPreview();
    }
}

void SkinManageDialog::on_steveBtn_toggled(bool checked)
{
    if (SkinModel* entry = getSelectedSkin()) {
        entry->setModel(checked ? SkinModel::CLASSIC : SkinModel::SLIM);
        refreshPreview();
    }
}

// Waits for the answer, unlike critical, so accept can show the message before it ends the dialog.
void SkinManageDialog::warn(const QString& title, const QString& text)
{
    DialogRunner::exec(CustomMessageBox::selectable(this, title, text, QMessageBox::Warning, QMessageBox::Ok));
}

// Applies the selected skin to the account. An account that is not MSA gets the file's bytes, the
// variant and an empty address in its profile, without any network. For MSA a job uploads the
// skin, changes the cape when needed and refreshes the account. A missing file or a failed job is
// shown and ends in reject(), so the user has to open the dialog again to retry.
void SkinManageDialog::accept()
{
    SkinModel* entry = m_list.skin(m_selectedSkin);
    if (!entry || !m_account) {
        reject();
        return;
    }
    const QString variant = SkinModel::modelText(entry->model());
    if (m_account->accountType() != AccountType::MSA) {
        QFile file(entry->path());
        if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
            warn(tr("Skin Upload"), tr("Skin file does not exist!"));
            reject();
            return;
        }
        MinecraftProfile& profile = m_account->profile();
        profile.skin.data = file.readAll();
        file.close();
        profile.skin.variant = variant;
        profile.skin.url.clear();
        // profile is a reference into the account, so the edits above took effect without a setter
        // and the signal has to be sent by hand.
        Q_EMIT m_account->changed();
        entry->setUrl(QString());
        QDialog::accept();
        return;
    }
    if (!QFileInfo::exists(entry->path())) {
        warn(tr("Skin Upload"), tr("Skin file does not exist!"));
        reject();
        return;
    }
    const QString token = m_account->accessToken();
    auto job = makeShared<NetJob>(QStringLiteral("Change skin"), network(), 1);
    job->addNetAction(SkinUpload::make(token, entry->path(), variant));
    // The cape request is left out when the skin already names the account's current cape; an
    // empty id stands for no cape.
    if (entry->capeId() != m_account->profile().currentCape)
        job->addNetAction(CapeChange::make(token, entry->capeId()));
    // Added last so that the profile is read back after the changes; the address stored below
    // comes from it.
    job->addTask(m_account->refresh());
    ProgressDialog progress(this);
    progress.execWithTask(job.get());
    if (!job->wasSuccessful()) {
        warn(tr("Skin Upload"), tr("Failed to upload skin!"));
        reject();
        return;
    }
    // Found again by name: the folder watch may have re-read the list meanwhile.
    if (SkinModel* applied = m_list.skin(m_selectedSkin))
        applied->setUrl(m_account->profile().skin.url);
    QDialog::accept();
}

// Removes the account's skin, by a request for MSA and by clearing the profile fields otherwise;
// no entry of the skin list is deleted here.
void SkinManageDialog::on_resetBtn_clicked()
{
    if (!m_account) {
        reject();
        return;
    }
    if (m_account->accountType() != AccountType::MSA) {
        MinecraftProfile& profile = m_account->profile();
        profile.skin.data.clear();
        profile.skin.variant.clear();
        profile.skin.url.clear();
        Q_EMIT m_account->changed();
        QDialog::accept();
        return;
    }
    auto job = makeShared<NetJob>(QStringLiteral("Reset skin"), network(), 1);
    job->addNetAction(SkinDelete::make(m_account->accessToken()));
    job->addTask(m_account->refresh());
    ProgressDialog progress(this);
    progress.execWithTask(job.get());
    if (!job->wasSuccessful()) {
        warn(tr("Skin Delete"), tr("Failed to delete current skin!"));
        reject();
        return;
    }
    QDialog::accept();
}

// accept and reject both end here. An embedded dialog stays open and only reports its result,
// leaving it to the receiver of embeddedFinished to move on; a window of its own closes as usual.
void SkinManageDialog::done(int result)
{
    if (m_embedded) {
        setResult(result);
        Q_EMIT embeddedFinished(result);
        return;
    }
    QDialog::done(result);
}

void SkinManageDialog::show_context_menu(const QPoint& pos)
{
    QMenu menu(tr("Context menu"), this);
    menu.addAction(m_renameAction);
    menu.addAction(m_deleteAction);
    menu.exec(m_listView->mapToGlobal(pos));
}

bool SkinManageDialog::eventFilter(QObject* obj, QEvent* ev)
{
    // Returning true keeps both keys from the list view, where F2 can be an edit trigger of its
    // own.
    if (obj == m_listView && ev->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(ev);
        if (key->key() == Qt::Key_Delete) {
            on_action_Delete_Skin_triggered(false);
            return true;
        }
        if (key->key() == Qt::Key_F2) {
            on_action_Rename_Skin_triggered(false);
            return true;
        }
    }
    return QDialog::eventFilter(obj, ev);
}

void SkinManageDialog::on_action_Rename_Skin_triggered(bool)
{
    // Only opens the editor. The new name goes through the delegate and the model, and a refusal
    // comes back by renameRefused.
    if (!m_selectedSkin.isEmpty())
        m_listView->edit(m_listView->currentIndex());
}

void SkinManageDialog::on_action_Delete_Skin_triggered(bool)
{
    if (m_selectedSkin.isEmpty())
        return;
    if (m_list.getSkinIndex(m_selectedSkin) == m_list.getSelectedAccountSkin()) {
        warn(tr("Delete error"), tr("Can not delete skin that is in use."));
        return;
    }
    SkinModel* entry = m_list.skin(m_selectedSkin);
    if (!entry)
        return;
    // The entry is read for the text only and not used after the box, since the list may be read
    // again while it is open.
    QMessageBox* box =
        CustomMessageBox::selectable(this, tr("Confirm Deletion"), tr("You are about to delete \"%1\".\nAre you sure?").arg(entry->name()),
                                     QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (DialogRunner::exec(box) != QMessageBox::Yes)
        return;
    // A copy, because removing the row can move the selection, and selectionChanged would then put
    // another name into m_selectedSkin before the second attempt.
    const QString name = m_selectedSkin;
    if (!m_list.deleteSkin(name, true))
        m_list.deleteSkin(name, false);
}

void SkinManageDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The dialog is kept between openings: its preview follows a theme applied meanwhile.
    if (event->type() == QEvent::PaletteChange && m_glWindow)
        m_glWindow->setBackgroundColor(palette().color(QPalette::Active, QPalette::Base));
}

// The cape picture is sized from the dialog and the flat figure from its label, so both are
// redrawn; the OpenGL window is resized through its container.
void SkinManageDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    refreshCapePicture();
    if (!m_glWindow)
        refreshPreview();
}

void SkinManageDialog::critical(const QString& title, const QString& text)
{
    // Shown without waiting: the dialog stays usable.
    QMessageBox* box = CustomMessageBox::selectable(this, title, text, QMessageBox::Critical, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    DialogRunner::open(box);
}

// Makes a usable file name, or returns an empty string when there is none. steve becomes
// steve.png, steve.png stays as it is, and a name with another suffix keeps that suffix.
QString SkinManageDialog::importName(const QString& name)
{
    const QString plain = FS::RemoveInvalidFilenameChars(name, QLatin1Char('-'));
    if (plain.isEmpty() || plain == QLatin1String(".") || plain == QLatin1String(".."))
        return {};
    return QFileInfo(plain).suffix().isEmpty() ? plain + QStringLiteral(".png") : plain;
}

void SkinManageDialog::on_fileBtn_clicked()
{
    const QString filter = QMimeDatabase().mimeTypeForName(QStringLiteral("image/png")).filterString();
    const QString path = FileDialogs::openFile(this, tr("Select Skin Texture"), QString(), filter);
    if (path.isEmpty())
        return;
    // installSkin answers with the reason for a refusal; an empty string means that the skin was
    // accepted.
    const QString reason = m_list.installSkin(path);
    if (!reason.isEmpty())
        critical(tr("Selected file is not a valid skin"), reason);
}

// Imports the skin at the typed address. The address must name a file on the web; the image is
// fetched into a temporary folder, checked by looksLikeSkin and only then handed to installSkin.
// The typed text stays in the line after a failure and is cleared on success.
void SkinManageDialog::on_urlBtn_clicked()
{
    const QString typed = m_urlLine->text();
    const QUrl url(typed, QUrl::TolerantMode);
    // Only web addresses are fetched: a typed file: or other scheme is refused like a bad address.
    if (!Net::isWebAddress(url)) {
        critical(tr("Invalid url"), tr("Invalid url"));
        return;
    }
    // Only the last part of the path counts, without any query and with escapes resolved:
    // my%20skin.png gives my skin.png.
    const QString name = importName(url.fileName(QUrl::FullyDecoded));
    const QString notASkin = tr("Skin images must be 64x64 or 64x32 pixel PNG files.");
    if (name.isEmpty()) {
        // An address ending in "/" names no file to keep.
        critical(tr("URL is not a valid skin"), notASkin);
        return;
    }

    // The download lands in a private folder and only a valid skin reaches the skins folder,
    // under a free name, so a failed import never touches an existing skin.
    QTemporaryDir staging(QDir::temp().filePath(QStringLiteral("tarvel-XXXXXX")));
    // The folder and its contents are removed when staging goes out of scope, on each of the
    // returns below.
    if (!staging.isValid()) {
        critical(tr("URL is not a valid skin"), tr("Unable to download the skin: '%1'.").arg(typed));
        return;
    }
    const QString downloaded = staging.filePath(QStringLiteral("download.png"));
    auto job = makeShared<NetJob>(QStringLiteral("Download skin"), network());
    job->setAskRetry(false);
    job->addNetAction(boundedFileDownload(url, downloaded));
    ProgressDialog progress(this);
    progress.execWithTask(job.get());

    QString reason;
    if (!QFileInfo::exists(downloaded))
        reason = tr("Unable to download the skin: '%1'.").arg(typed);
    else if (!looksLikeSkin(downloaded))
        reason = notASkin;
    else
        reason = m_list.installSkin(downloaded, name);
    if (!reason.isEmpty()) {
        critical(tr("URL is not a valid skin"), reason);
        return;
    }
    m_urlLine->clear();
}

// Fetches a player's skin by name in three linked requests: name to id, id to profile, profile to
// texture. Each succeeded handler sets the address of the next request, and a wait task between
// two requests holds the job until that has happened. The file is then checked and installed, and
// the model, address and cape from the profile are stored with it.
void SkinManageDialog::on_userBtn_clicked()
{
    const QString user = m_urlLine->text();
    if (user.isEmpty())
        return;
    const auto notFound = [this, &user](const QString& reason) {
        critical(tr("Username not found"), tr("Unable to find the skin for '%1'\n because: %2.").arg(user, reason));
    };
    // The name becomes part of an address and a file name: only what a player name can hold.
    static const QRegularExpression playerName(QStringLiteral("^[A-Za-z0-9_]{1,16}$"));
    if (!playerName.match(user).hasMatch()) {
        notFound(tr("the name is not a valid player name"));
        return;
    }

    QTemporaryDir staging(QDir::temp().filePath(QStringLiteral("tarvel-XXXXXX")));
    if (!staging.isValid()) {
        notFound(tr("failed to download skin"));
        return;
    }
    const QString downloaded = staging.filePath(QStringLiteral("download.png"));
    MinecraftProfile profile;
    // The first failure is the cause; the later ones follow from it, and the job's automatic
    // retry rounds repeat them in no fixed order.
    QString failReason;
    // If the lookup fails, the later requests fail for want of an address, and the message still
    // names the lookup.
    const auto fail = [&failReason](const QString& reason) {
        if (failReason.isEmpty())
            failReason = reason;
    };

    auto job = makeShared<NetJob>(QStringLiteral("Download user skin"), network(), 1);
    job->setAskRetry(false);
    // Queued between the requests, because a request can count as finished before its handler has
    // set the next address. quit() releases the wait and is called on success, failure and abort
    // alike; an outcome without that call could leave the job waiting.
    auto lookupWait = makeShared<WaitTask>();
    auto profileWait = makeShared<WaitTask>();
    const QUrl lookupUrl = AuthEndpoints::join(AuthEndpoints::minecraftServices(),
                                               QStringLiteral("minecraft/profile/lookup/name/") + AuthEndpoints::segment(user));
    auto [lookup, lookupData] = Net::Download::makeByteArray(lookupUrl, Net::Resend::Safe);
    auto [profileRequest, profileData] = Net::Download::makeByteArray(QUrl(), Net::Resend::Safe);
    auto texture = boundedFileDownload(QUrl(), downloaded);

    connect(lookup.get(), &Task::aborted, lookupWait.get(), &WaitTask::quit);
    connect(lookup.get(), &Task::failed, this, [fail, lookupWait](const QString& reason) {
        qCritical() << "Couldn't get user UUID:" << reason;
        fail(tr("failed to get user UUID"));
        lookupWait->quit();
    });
    connect(profileRequest.get(), &Task::aborted, profileWait.get(), &WaitTask::quit);
    connect(profileRequest.get(), &Task::failed, this, [fail, profileWait](const QString& reason) {
        qCritical() << "Couldn't get user profile:" << reason;
        fail(tr("failed to get user profile"));
        profileWait->quit();
    });
    connect(texture.get(), &Task::failed, this, [fail](const QString& reason) {
        qCritical() << "Couldn't download skin:" << reason;
        fail(tr("failed to download skin"));
    });
    connect(lookup.get(), &Task::succeeded, this, [&, lookupData = lookupData, profileRequest = profileRequest] {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(*lookupData, &error);
        if (error.error != QJsonParseError::NoError) {
            qWarning() << "Error while parsing JSON response from Minecraft skin service at" << error.offset
                       << "reason:" << error.errorString();
            fail(tr("failed to parse get user UUID response"));
        } else {
            // A reply that is not an object, or has no id, gives an empty string here and ends in
            // the branch that aborts.
            const QString id = document.object().value(QStringLiteral("id")).toString();
            if (!id.isEmpty()) {
                profileRequest->setUrl(AuthEndpoints::join(AuthEndpoints::sessionServer(),
                                                           QStringLiteral("session/minecraft/profile/") + AuthEndpoints::segment(id)));
            } else {
                fail(tr("user id is empty"));
                job->abort();
            }
        }
        lookupWait->quit();
    });
    connect(profileRequest.get(), &Task::succeeded, this, [&, profileData = profileData, texture = texture] {
        // The parser fills profile, whose variant, address and cape are read again at the end. The
        // texture address comes from the reply, so it is used only if it is a web address.
        if (Parsers::parseMinecraftProfileMojang(*profileData, profile) && Net::isWebAddress(QUrl(profile.skin.url))) {
            texture->setUrl(QUrl(profile.skin.url));
        } else {
            fail(tr("failed to parse get user profile response"));
            job->abort();
        }
        profileWait->quit();
    });

    job->addNetAction(lookup);
    job->addTask(lookupWait);
    job->addNetAction(profileRequest);
    job->addTask(profileWait);
    job->addNetAction(texture);
    ProgressDialog progress(this);
    progress.execWithTask(job.get());
    // The handlers hold references into this call.
    for (Task* request : {static_cast<Task*>(lookup.get()), static_cast<Task*>(profileRequest.get()), static_cast<Task*>(texture.get())})
        disconnect(request, nullptr, this, nullptr);

    // Judged by the file, not by the job: failReason is still empty when the download worked but
    // the image is no skin.
    if (!QFileInfo::exists(downloaded) || !looksLikeSkin(downloaded)) {
        notFound(failReason.isEmpty() ? tr("the skin is invalid") : failReason);
        return;
    }
    // The same skin imported again is the entry it already is; another file of that name is kept
    // and the new skin gets a free name beside it.
    const QString fileName = user + QStringLiteral(".png");
    // The wanted path at first; the third argument of installSkin lets it hold the path of the
    // installed file instead.
    QString installed = FS::PathCombine(m_list.dir().absolutePath(), fileName);
    const auto sameBytes = [](const QString& a, const QString& b) {
        QFile first(a);
        QFile second(b);
        // Sizes are compared first, so the contents are read only when they match. A file that
        // cannot be opened counts as different.
        return first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly) && first.size() == second.size() &&
               first.readAll() == second.readAll();
    };
    if (!QFileInfo::exists(installed) || !sameBytes(installed, downloaded)) {
        const QString reason = m_list.installSkin(downloaded, fileName, &installed);
        if (!reason.isEmpty()) {
            notFound(reason);
            return;
        }
    }
    m_urlLine->clear();
    SkinModel entry(installed);
    // The comparison ignores case, and anything but slim, an empty variant included, becomes the
    // classic model.
    entry.setModel(profile.skin.variant.toUpper() == QLatin1String("SLIM") ? SkinModel::SLIM : SkinModel::CLASSIC);
    entry.setUrl(profile.skin.url);
    // The player's cape is kept only if its picture is among those loaded for this account.
    if (m_capes.contains(profile.currentCape))
        entry.setCapeId(profile.currentCape);
    m_list.updateSkin(entry);
}
