/*
 * Lists the instances in a grid and leaves the chosen one's id in selectedInstanceKey. The
 * constructor builds the widgets by hand, puts a sorting proxy over the shell's instance list and
 * connects the view. Selecting an item stores its id; a double click stores it and accepts at
 * once. OK is enabled without a selection too, and the key is then still empty.
 */
#include "ImportResourceDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include "InstanceList.h"
#include "ShellServices.h"
#include "instanceview/InstanceProxyModel.h"
#include "instanceview/ListViewDelegate.h"
#include "widgets/OpeningSize.h"

ImportResourceDialog::ImportResourceDialog(const QString& filePath, ModPlatform::ResourceType type, QWidget* parent)
    : QDialog(parent), m_type(type), m_path(filePath)
{
    setObjectName(QStringLiteral("ImportResourceDialog"));
    setWindowTitle(tr("Choose instance to import to"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_label = new QLabel(tr("Choose the instance you would like to import this resource pack to."), this);
    m_label->setObjectName(QStringLiteral("label"));
    layout->addWidget(m_label);
    m_filePath = new QLabel(this);
    m_filePath->setObjectName(QStringLiteral("label_file_path"));
    m_filePath->setTextFormat(Qt::PlainText);  // the handed file's name is anybody's
    layout->addWidget(m_filePath);
    m_instanceView = new QListView(this);
    m_instanceView->setObjectName(QStringLiteral("instanceView"));
    layout->addWidget(m_instanceView);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    Tarvel::UI::openRoomy(this);
    setWindowModality(Qt::WindowModal);

    m_instanceView->setViewMode(QListView::ListMode);
    m_instanceView->setFlow(QListView::LeftToRight);
    m_instanceView->setIconSize(QSize(48, 48));
    m_instanceView->setMovement(QListView::Static);
    m_instanceView->setResizeMode(QListView::Adjust);
    m_instanceView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_instanceView->setSpacing(5);
    m_instanceView->setWordWrap(true);
    m_instanceView->setWrapping(true);
    // Wrapped names can take a different number of lines, so one item's height cannot stand for
    // the others.
    m_instanceView->setUniformItemSizes(false);
    m_instanceView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_instanceView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_instanceView->setItemDelegate(new ListViewDelegate(m_instanceView));

    m_proxy = new InstanceProxyModel(this);
    auto* shell = Tarvel::shellServices();
    // Without shell services the proxy has no source, so the list stays empty and nothing can be
    // chosen.
    m_proxy->setSourceModel(shell ? shell->instanceList() : nullptr);
    m_proxy->sort(0, Qt::AscendingOrder);
    m_instanceView->setModel(m_proxy);

    connect(m_instanceView, &QListView::doubleClicked, this, &ImportResourceDialog::activated);
    // The view gets its selection model for this proxy in setModel, so the connection has to
    // follow that call.
    connect(m_instanceView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ImportResourceDialog::selectionChanged);

    m_label->setText(tr("Choose the instance you would like to import this %1 to.").arg(ModPlatform::ResourceTypeUtils::getName(m_type)));
    m_filePath->setText(tr("File: %1").arg(m_path));
    m_buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
}

void ImportResourceDialog::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    Q_UNUSED(deselected)
    if (selected.isEmpty() || selected.first().indexes().isEmpty())
        return;
    // The view selects one item at a time, so the first index is enough.
    const QString key = selected.first().indexes().first().data(InstanceList::InstanceIdRole).toString();
    // An item without an id leaves the earlier choice in place, just as a cleared selection does.
    if (!key.isEmpty())
        selectedInstanceKey = key;
}

// The key is set before accept, because accept emits its signals at once and a listener may read
// the key there.
void ImportResourceDialog::activated(const QModelIndex& index)
{
    selectedInstanceKey = index.data(InstanceList::InstanceIdRole).toString();
    accept();
}
