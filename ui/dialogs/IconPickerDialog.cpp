/*
 * Shows the icon store through a filter proxy as a grid and leaves the chosen icon's key in
 * selectedIconKey. The search line and the category box act on the proxy; preselect, a selection
 * and a double click write the key, which Remove Icon and Open Folder then use on the store.
 * Cancel does not put the old key back, so a caller must look at the dialog's result before using
 * it.
 */
#include "IconPickerDialog.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include "ApplicationServices.h"
#include "DesktopServices.h"
#include "FileDialogs.h"
#include "FileSystem.h"
#include "icons/IconList.h"
#include "icons/IconProxyModel.h"
#include "instanceview/ListViewDelegate.h"
#include "ui_IconPickerDialog.h"
#include "widgets/OpeningSize.h"

namespace {
// Null when there are no services or their icon store is not an IconList. The dialog still opens
// then, with an empty grid, and adding, removing and opening the folder do nothing.
IconList* iconStore()
{
    auto* services = Tarvel::services();
    return services ? dynamic_cast<IconList*>(services->instanceIcons()) : nullptr;
}

// Translated once per run, when the first picker is built.
const QStringList& categoryTexts()
{
    static const QStringList texts{IconPickerDialog::tr("All"), IconPickerDialog::tr("Modern"), IconPickerDialog::tr("Legacy"),
                                   IconPickerDialog::tr("Modpacks"), IconPickerDialog::tr("Custom")};
    return texts;
}
}  // namespace

IconPickerDialog::IconPickerDialog(QWidget* parent)
    : QDialog(parent), ui(new Ui::IconPickerDialog), m_icons(iconStore()), m_filter(new IconProxyModel(this))
{
    ui->setupUi(this);
    setWindowModality(Qt::WindowModal);
    Tarvel::UI::openRoomy(this);

    const QStringList& texts = categoryTexts();
    ui->contextCombo->addItem(texts.at(Any), int(Any));
    ui->contextCombo->insertSeparator(1);
    // The separator takes a row, so rows and categories differ: Modern is category 1 on row 2,
    // Legacy category 2 on row 3. The connection below therefore passes on the row's stored value,
    // not the row.
    for (int category = Modern; category <= Custom; category++)
        ui->contextCombo->addItem(texts.at(category), category);

    m_filter->setSourceModel(m_icons);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);

    QListView* view = ui->iconView;
    view->setModel(m_filter);
    view->setViewMode(QListView::IconMode);
    view->setFlow(QListView::LeftToRight);
    view->setWrapping(true);
    view->setIconSize(QSize(48, 48));
    view->setUniformItemSizes(true);
    view->setSpacing(5);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    view->setMovement(QListView::Static);
    view->setResizeMode(QListView::Adjust);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setItemDelegate(new ListViewDelegate(view));
    // Setting the movement to Static switches drops off on the viewport, so they have to be
    // switched on after it.
    view->viewport()->setAcceptDrops(true);
    view->setDropIndicatorShown(true);
    view->setDragDropMode(QAbstractItemView::DropOnly);
    view->setDefaultDropAction(Qt::CopyAction);
    view->installEventFilter(this);

    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    // Buttons with ResetRole set off neither accepted nor rejected, so these three leave the
    // dialog open.
    auto* addButton = ui->buttonBox->addButton(tr("Add Icon"), QDialogButtonBox::ResetRole);
    addButton->setObjectName(QStringLiteral("addIconButton"));
    m_removeButton = ui->buttonBox->addButton(tr("Remove Icon"), QDialogButtonBox::ResetRole);
    m_removeButton->setObjectName(QStringLiteral("removeIconButton"));
    auto* folderButton = ui->buttonBox->addButton(tr("Open Folder"), QDialogButtonBox::ResetRole);
    folderButton->setObjectName(QStringLiteral("openFolderButton"));

    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(addButton, &QPushButton::clicked, this, &IconPickerDialog::addNewIcon);
    connect(m_removeButton, &QPushButton::clicked, this, &IconPickerDialog::removeSelectedIcon);
    connect(folderButton, &QPushButton::clicked, this, &IconPickerDialog::openFolder);
    connect(view, &QAbstractItemView::doubleClicked, this, &IconPickerDialog::activated);
    // setModel gives the view a new selection model, so this has to come after it. The slot also
    // needs m_removeButton, which is set above.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &IconPickerDialog::selectionChanged);
    connect(ui->searchLine, &QLineEdit::textChanged, this, &IconPickerDialog::filterIcons);
    connect(ui->contextCombo, &QComboBox::currentIndexChanged, this,
            [this](int row) { filterIconsByCategory(ui->contextCombo->itemData(row).toInt()); });
    if (m_icons) {
        connect(m_icons, &IconList::iconUpdated, this, [this] { m_filter->invalidate(); });
    }
}

IconPickerDialog::~IconPickerDialog()
{
    // Frees just the struct of pointers; the widgets are the dialog's children and go with it.
    delete ui;
}

bool IconPickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->iconView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Plus) {
            addNewIcon();
            return true;
        }
        if (key == Qt::Key_Delete) {
            removeSelectedIcon();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void IconPickerDialog::selectionChanged(const QItemSelection& selected, const QItemSelection&)
{
    // A cleared selection keeps the last key, and OK then still returns it.
    if (selected.empty())
        return;
    const QString key = selected.indexes().first().data(Qt::UserRole).toString();
    if (!key.isEmpty())
        selectedIconKey = key;
    m_removeButton->setEnabled(m_icons && m_icons->hasUserFile(selectedIconKey));
}

void IconPickerDialog::activated(const QModelIndex& index)
{
    selectedIconKey = index.data(Qt::UserRole).toString();
    accept();
}

void IconPickerDialog::delayed_scroll(const QModelIndex& index)
{
    ui->iconView->scrollTo(index);
}

void IconPickerDialog::preselect(const QString& selection)
{
    // Stored first, so the key holds even when the store is missing or the filter hides its icon.
    selectedIconKey = selection;
    if (!m_icons)
        return;
    const QModelIndex index = m_filter->mapFromSource(m_icons->index(m_icons->getIconIndex(selection), 0));
    if (!index.isValid())
        return;
    // This runs selectionChanged, which also sets the Remove button. Making the index current
    // afterwards must not touch the selection again, hence NoUpdate.
    ui->iconView->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
    ui->iconView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    // The scroll waits for the event loop, so that the view can be laid out first. Rows may move
    // in the meantime; a persistent index follows them, while a plain one would go stale.
    const QPersistentModelIndex target(index);
    QTimer::singleShot(0, this, [this, target] { delayed_scroll(target); });
}

int IconPickerDialog::execWithSelection(const QString& selection)
{
    preselect(selection);
    return exec();
}

void IconPickerDialog::addNewIcon()
{
    if (!m_icons)
        return;
    // For the extensions png and ico this gives "(*.png *.ico)".
    const QString extensions = QStringLiteral("(*.") + IconList::validIconExtensions.join(QStringLiteral(" *.")) + QStringLiteral(")");
    const QString filter = tr("Icons %1").arg(extensions);
    const QStringList files = FileDialogs::openFiles(this, tr("Select Icons"), QString(), filter);
    for (const QString& file : files)
        m_icons->installIcon(file, QString());
}

void IconPickerDialog::removeSelectedIcon()
{
    if (!m_icons)
        return;
    // The Delete key gets here even while the button is disabled, so the user's file is checked
    // for again. deleteIcon takes over when there is none, under Flatpak, or when trashing fails.
    if (m_icons->hasUserFile(selectedIconKey) && !FS::isFlatpak() && m_icons->trashIconFile(selectedIconKey))
        return;
    m_icons->deleteIcon(selectedIconKey);
}

void IconPickerDialog::openFolder()
{
    if (!m_icons)
        return;
    DesktopServices::openPath(m_icons->iconFolder(selectedIconKey), true);
}

void IconPickerDialog::filterIcons(const QString& text)
{
    // A fixed string is matched literally: "*" or "(" typed into the search has no special
    // meaning.
    m_filter->setFilterFixedString(text);
}

void IconPickerDialog::filterIconsByCategory(int category)
{
    m_filter->setIconCategory(IconCategory(category));
}
