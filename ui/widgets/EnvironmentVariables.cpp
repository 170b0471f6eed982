/*
 * Lets the user edit a table of name and value pairs, with a check that turns the table on or off.
 * The owner fills the form through loadVariables and later reads it back through overrideOn and
 * variableMap. In between, the tree's rows are the only copy of the data, so an edit exists
 * nowhere else until it is read. Buttons and the Delete key change these rows directly.
 */
#include "EnvironmentVariables.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

void Ui_EnvironmentVariables::setupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("EnvironmentVariables"));
    form->resize(565, 410);
    verticalLayout = new QVBoxLayout(form);
    overrideCheckBox = new QCheckBox(form);
    overrideCheckBox->setObjectName(QStringLiteral("overrideCheckBox"));
    // The constructor connects the toggled signal only after setupUi, so this start value reaches
    // no slot; it matches the table, which starts enabled.
    overrideCheckBox->setChecked(true);
    verticalLayout->addWidget(overrideCheckBox);

    settingsWidget = new QWidget(form);
    settingsWidget->setObjectName(QStringLiteral("settingsWidget"));
    verticalLayout_2 = new QVBoxLayout(settingsWidget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("buttons"));
    add = new QPushButton(settingsWidget);
    add->setObjectName(QStringLiteral("add"));
    remove = new QPushButton(settingsWidget);
    remove->setObjectName(QStringLiteral("remove"));
    clear = new QPushButton(settingsWidget);
    clear->setObjectName(QStringLiteral("clear"));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(clear);
    // The row of buttons was made without a parent; adding it here gives it to the outer layout,
    // which then owns it.
    verticalLayout_2->addLayout(buttons);

    list = new QTreeWidget(settingsWidget);
    list->setObjectName(QStringLiteral("list"));
    list->setColumnCount(2);
    list->setAlternatingRowColors(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setExpandsOnDoubleClick(false);
    list->setAnimated(true);
    verticalLayout_2->addWidget(list);
    verticalLayout->addWidget(settingsWidget);

    // Comes last because it writes into the controls made above.
    retranslateUi(form);
}

void Ui_EnvironmentVariables::retranslateUi(QWidget* form)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("EnvironmentVariables", text); };
    form->setWindowTitle(tr("Form"));
    overrideCheckBox->setText(tr("Override &Global Settings"));
    add->setText(tr("&Add"));
    remove->setText(tr("&Remove"));
    clear->setText(tr("&Clear"));
    list->setHeaderLabels({tr("Name"), tr("Value")});
}

EnvironmentVariables::EnvironmentVariables(QWidget* parent) : QWidget(parent), m_ui(new Ui_EnvironmentVariables)
{
    m_ui->setupUi(this);
    m_ui->list->installEventFilter(this);
    // Sets the sort column and order first: enabling sorting sorts at once by whatever the
    // header's indicator holds.
    m_ui->list->sortItems(0, Qt::AscendingOrder);
    m_ui->list->setSortingEnabled(true);
    m_ui->list->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_ui->list->header()->resizeSection(0, 200);

    connect(m_ui->add, &QPushButton::clicked, this, &EnvironmentVariables::addVariable);
    connect(m_ui->remove, &QPushButton::clicked, this, &EnvironmentVariables::removeSelected);
    connect(m_ui->clear, &QPushButton::clicked, m_ui->list, &QTreeWidget::clear);
    connect(m_ui->overrideCheckBox, &QCheckBox::toggled, m_ui->settingsWidget, &QWidget::setEnabled);
}

EnvironmentVariables::~EnvironmentVariables()
{
    // Frees only the struct of pointers. The controls are children of this widget and go with it.
    delete m_ui;
}

// Adds a placeholder row and opens its name for editing. With sorting on, the row may land
// anywhere in the table, so it is found again through its item and not by a row number.
void EnvironmentVariables::addVariable()
{
    auto* item = new QTreeWidgetItem(QStringList{QStringLiteral("ENV_VAR"), QStringLiteral("value")});
    // Tree items are not editable by default, and editItem needs the flag.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_ui->list->addTopLevelItem(item);
    m_ui->list->selectionModel()->select(m_ui->list->indexFromItem(item), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_ui->list->editItem(item, 0);
}

void EnvironmentVariables::removeSelected()
{
    // Deleting an item takes it out of its tree. selectedItems returns a list of its own, so the
    // deletions do not disturb the loop over it.
    qDeleteAll(m_ui->list->selectedItems());
}

bool EnvironmentVariables::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->list && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            removeSelected();
            // Ends the key press here, so the tree does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EnvironmentVariables::loadVariables(bool instanceMode, bool overrideOn, const QMap<QString, QVariant>& variables)
{
    m_ui->overrideCheckBox->setVisible(instanceMode);
    m_ui->overrideCheckBox->setChecked(overrideOn);
    m_ui->settingsWidget->setEnabled(overrideOn);
    // Drops the rows of an earlier load, which would otherwise mix with the new ones and be read
    // back with them.
    m_ui->list->clear();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        auto* item = new QTreeWidgetItem(QStringList{it.key(), it.value().toString()});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        m_ui->list->addTopLevelItem(item);
    }
}

bool EnvironmentVariables::overrideOn() const
{
    return m_ui->overrideCheckBox->isChecked();
}

// Reads the rows from top to bottom as they are sorted now, and insert overwrites: FOO=1 above
// FOO=2 gives the single entry FOO=2. Values come back as strings, whatever type was loaded.
QMap<QString, QVariant> EnvironmentVariables::variableMap() const
{
    QMap<QString, QVariant> variables;
    for (int row = 0; row < m_ui->list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = m_ui->list->topLevelItem(row);
        const QString name = item->text(0).trimmed();
        // A variable without a name cannot be put into the game's environment.
        if (!name.isEmpty())
            variables.insert(name, item->text(1).trimmed());
    }
    return variables;
}
