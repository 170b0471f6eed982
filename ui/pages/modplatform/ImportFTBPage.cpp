/*
 * Lists the packs found in a folder of FTB App instances and offers the current one to the dialog.
 * Rows pass from the list model through the filter model, which sorts and searches, to the tree
 * view. The current row's pack is copied into m_currentPack, from which suggestCurrent() builds
 * the install task and finds an icon. The folder is read on the first opening and again after the
 * user picks one. Icons written out as temporary files are noted and deleted with the page.
 */
#include "ImportFTBPage.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTemporaryFile>
#include <QTreeView>
#include <QVBoxLayout>

#include "ApplicationServices.h"
#include "FileDialogs.h"
#include "FileSystem.h"
#include "dialogs/NewInstanceDialog.h"
#include "ftb_app_import/ListModel.h"
#include "ftb_app_import/PackInstallTask.h"
#include "settings/SettingsObject.h"
#include "widgets/ProjectItemDelegate.h"

namespace FTBImportAPP {

namespace {

// Null when there are no application services; chooseFolder() then starts from the default folder
// and stores nothing.
std::shared_ptr<SettingsObject> globalSettings()
{
    const auto* services = Tarvel::services();
    return services ? services->settings() : nullptr;
}

}  // namespace

ImportFTBPage::ImportFTBPage(NewInstanceDialog* dialog, QWidget* parent) : QWidget(parent), m_dialog(dialog)
{
    setObjectName(QStringLiteral("FTBImportAPP__ImportFTBPage"));
    resize(1461, 1011);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    QFont italic = m_label->font();
    italic.setItalic(true);
    m_label->setFont(italic);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    verticalLayout->addWidget(m_label);

    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    m_searchEdit->setClearButtonEnabled(true);
    horizontalLayout->addWidget(m_searchEdit);
    m_browseButton = new QPushButton(this);
    m_browseButton->setObjectName(QStringLiteral("browseButton"));
    m_browseButton->setFlat(true);
    m_browseButton->setIcon(QIcon::fromTheme(QStringLiteral("viewfolder")));
    horizontalLayout->addWidget(m_browseButton);
    verticalLayout->addLayout(horizontalLayout);

    m_modpackList = new QTreeView(this);
    m_modpackList->setObjectName(QStringLiteral("modpackList"));
    m_modpackList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalLayout->addWidget(m_modpackList);

    auto* horizontalLayout2 = new QHBoxLayout();
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_sortByBox = new QComboBox(this);
    m_sortByBox->setObjectName(QStringLiteral("sortByBox"));
    m_sortByBox->setMinimumWidth(265);
    horizontalLayout2->addWidget(m_sortByBox);
    horizontalLayout2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout2);
    // Has to follow the making of the label, the search field and the browse button, as it writes
    // to all three.
    retranslate();

    m_filterModel = new FilterModel(this);
    m_listModel = new ListModel(this);
    m_filterModel->setSourceModel(m_listModel);
    m_modpackList->setModel(m_filterModel);
    m_modpackList->setSortingEnabled(true);
    m_modpackList->header()->hide();
    m_modpackList->setIndentation(0);
    m_modpackList->setIconSize(QSize(42, 42));

    const auto sortings = m_filterModel->getAvailableSortings();
    // The shown name is also the key by which onSortingSelectionChanged() finds the sorting again,
    // so the text must stay the same as in the map.
    for (auto it = sortings.constBegin(); it != sortings.constEnd(); ++it)
        m_sortByBox->addItem(it.key());
    m_sortByBox->setCurrentText(m_filterModel->translateCurrentSorting());

    // The view has a selection model for these rows only once its model is set. The sort box is
    // connected after it was filled, since adding entries changes its current text and would set
    // the sorting again.
    connect(m_modpackList->selectionModel(), &QItemSelectionModel::currentChanged, this, &ImportFTBPage::onPublicPackSelectionChanged);
    connect(m_sortByBox, &QComboBox::currentTextChanged, this, &ImportFTBPage::onSortingSelectionChanged);
    connect(m_searchEdit, &QLineEdit::textChanged, this, &ImportFTBPage::triggerSearch);
    connect(m_browseButton, &QPushButton::clicked, this, &ImportFTBPage::chooseFolder);

    m_modpackList->setItemDelegate(new ProjectItemDelegate(this));
    // Starts the page without a current row, and sends no signal in doing so.
    m_modpackList->selectionModel()->reset();
}

ImportFTBPage::~ImportFTBPage()
{
    // Kept until now because the dialog was given only the path and may read the picture later.
    for (const QString& path : std::as_const(m_temporaryIcons))
        QFile::remove(path);
}

QIcon ImportFTBPage::icon() const
{
    return QIcon::fromTheme(QStringLiteral("ftb_logo"));
}

void ImportFTBPage::openedImpl()
{
    // The scan waits until the page is first shown; later openings reuse the list and only renew
    // the suggestion.
    if (!m_initialised) {
        m_listModel->update();
        m_initialised = true;
    }
    suggestCurrent();
}

void ImportFTBPage::retranslate()
{
    m_label->setText(
        tr("Note: Many recent FTB modpacks are also available from CurseForge! Also, if your FTB instances are not in the "
           "default location, select it using the button next to search."));
    m_searchEdit->setPlaceholderText(tr("Search and filter..."));
    m_browseButton->setToolTip(tr("Select FTBApp instances directory"));
    m_browseButton->setText(QString());
}

void ImportFTBPage::setSearchTerm(QString term)
{
    // Setting the text fires textChanged when it differs, so the filter follows through
    // triggerSearch().
    m_searchEdit->setText(term);
}

QString ImportFTBPage::getSerachTerm() const
{
    return m_searchEdit->text();
}

void ImportFTBPage::onSortingSelectionChanged(QString data)
{
    // A name that is not in the map falls back to sorting by name.
    m_filterModel->setSorting(m_filterModel->getAvailableSortings().value(data, FilterModel::SortByName));
}

void ImportFTBPage::onPublicPackSelectionChanged(QModelIndex first, QModelIndex)
{
    // There is no current row, for instance, once the list has been emptied. The suggestion is
    // withdrawn only while this page is open, as it may otherwise belong to another one.
    if (!first.isValid()) {
        if (isOpen)
            m_dialog->setSuggestedPack();
        return;
    }
    // The index belongs to the filter model, so the pack is read through it; the list model's rows
    // may be in another order.
    m_currentPack = m_filterModel->data(first, Qt::UserRole).value<Modpack>();
    suggestCurrent();
}

void ImportFTBPage::triggerSearch()
{
    m_filterModel->setSearchTerm(m_searchEdit->text().trimmed());
}

void ImportFTBPage::suggestCurrent()
{
    if (!isOpen)
        return;
    // An empty path means that no pack has been chosen yet.
    if (m_currentPack.path.isEmpty()) {
        m_dialog->setSuggestedPack();
        return;
    }
    m_dialog->setSuggestedPack(m_currentPack.name, new PackInstallTask(m_currentPack));

    // The name becomes a file name in the icon folder, so it is one plain name.
    const QString iconName = FS::RemoveInvalidFilenameChars(QStringLiteral("ftb_%1_%2.jpg").arg(m_currentPack.name).arg(m_currentPack.id));
    // The pack's own picture file comes first; failing that, the icon held in memory is written
    // out, because the dialog takes a path.
    QString picture = FS::PathCombine(m_currentPack.path, QStringLiteral("folder.jpg"));
    if (!QFile::exists(picture)) {
        picture.clear();
        const QIcon& icon = m_currentPack.icon;
        const QList<QSize> sizes = icon.availableSizes();
        // An icon without any listed size yields a null pixmap, and then no file is made.
        const QPixmap pixmap = icon.isNull() || sizes.isEmpty() ? QPixmap() : icon.pixmap(sizes.last());
        if (!pixmap.isNull()) {
            // Serves to reserve a unique name: it is closed before the pixmap is saved under that
            // name, and must not remove the file when it goes out of scope.
            QTemporaryFile file(QDir::tempPath() + QStringLiteral("/iconXXXXXX.png"));
            file.setAutoRemove(false);
            if (file.open()) {
                const QString name = file.fileName();
                file.close();
                if (pixmap.save(name, "PNG")) {
                    picture = name;
                    m_temporaryIcons.append(name);
                } else {
                    // A failed save would leave an empty or partial file that the destructor does
                    // not know about.
                    QFile::remove(name);
                }
            }
        }
    }
    // Without a picture the pack stays suggested, only with no icon of its own.
    if (!picture.isEmpty() && QFile::exists(picture))
        m_dialog->suggestIconFile(picture, iconName);
}

void ImportFTBPage::chooseFolder()
{
    const auto settings = globalSettings();
    // The folder chosen last is where the dialog starts, or the model's default when none is
    // stored.
    QString start = settings ? settings->get(QStringLiteral("FTBAppInstancesPath")).toString() : QString();
    if (start.isEmpty())
        start = m_listModel->defaultInstancesPath();
    const QString folder = FileDialogs::existingFolder(this, tr("Select FTBApp instances directory"), start);
    // A cancelled dialog changes neither the setting nor the list.
    if (folder.isEmpty())
        return;
    // Stored before the update, which takes no folder as an argument: the setting is the only way
    // this method passes the choice on.
    if (settings)
        settings->set(QStringLiteral("FTBAppInstancesPath"), folder);
    m_listModel->update();
}

}  // namespace FTBImportAPP
