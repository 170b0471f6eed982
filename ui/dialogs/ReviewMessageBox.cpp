/*
 * Builds a tree with one checkable top-level row per resource and its details as child rows, then
 * reports which rows are unchecked. Rows come in through appendResource, which also notes those
 * with a requiredBy list in dependencyRows, and the toggle button sets exactly those rows. The
 * check state lives in the rows themselves, so uncheckedResources reads it back from the tree on
 * each call.
 */
#include "ReviewMessageBox.h"
#include "ui_ReviewMessageBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QShortcut>

ReviewMessageBox::ReviewMessageBox(QWidget* parent, const QString& title, const QString&) : QDialog(parent), ui(new Ui::ReviewMessageBox)
{
    ui->setupUi(this);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    // Shown until a caller names the kind of resources; the update dialog never does.
    setWindowTitle(title);

    // Hidden until appendResource adds a row with a requiredBy list, since before that the button
    // has no rows to flip.
    ui->toggleDepsButton->hide();
    auto* header = ui->modTreeWidget->header();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setStretchLastSection(false);

    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &ReviewMessageBox::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &ReviewMessageBox::reject);

    auto* copy = new QShortcut(QKeySequence::Copy, ui->modTreeWidget);
    // Window scope lets the copy key work while another widget of the dialog has the focus.
    copy->setContext(Qt::WindowShortcut);
    connect(copy, &QShortcut::activated, this, [this] {
        auto* item = ui->modTreeWidget->currentItem();
        if (!item)
            return;
        const int column = qMax(0, ui->modTreeWidget->currentColumn());
        // Detail rows keep their bare value under UserRole, so a row reading "Filename: a.jar"
        // copies just "a.jar"; rows without such data copy their visible text.
        const QVariant value = item->data(column, Qt::UserRole);
        QGuiApplication::clipboard()->setText(value.isValid() ? value.toString() : item->text(column));
    });
}

ReviewMessageBox::~ReviewMessageBox()
{
    delete ui;
}

void ReviewMessageBox::appendResource(ResourceEntry&& info)
{
    // Made without a parent; the tree takes ownership of the row and its children at
    // addTopLevelItem.
    auto* row = new QTreeWidgetItem;
    row->setCheckState(0, info.enabled ? Qt::Checked : Qt::Unchecked);
    row->setText(0, info.name);
    if (!info.enabled)
        row->setToolTip(0, tr("Mod was disabled as it may be already installed."));

    auto addDetail = [row](const QString& text, const QString& value) {
        auto* child = new QTreeWidgetItem(row);
        child->setText(0, text);
        child->setData(0, Qt::UserRole, value);
        return child;
    };

    addDetail(tr("Filename: %1").arg(info.fileName), info.fileName);
    addDetail(tr("Provider: %1").arg(info.provider), info.provider);

    if (!info.requiredBy.isEmpty()) {
        // A single requirer fits on one detail line, while two or more become grandchildren under
        // a "Required by:" row.
        if (info.requiredBy.size() == 1) {
            addDetail(tr("Required by: %1").arg(info.requiredBy.last()), info.requiredBy.last());
        } else {
            auto* requiredBy = new QTreeWidgetItem(row);
            requiredBy->setText(0, tr("Required by:"));
            for (const QString& name : std::as_const(info.requiredBy)) {
                auto* grandchild = new QTreeWidgetItem(requiredBy);
                grandchild->setText(0, name);
            }
        }
        ui->toggleDepsButton->show();
        // A borrowed pointer: the tree owns the row, so removing a row from the tree would have to
        // remove it here too.
        dependencyRows.append(row);
    }

    addDetail(tr("Version Type: %1").arg(info.versionType), info.versionType);

    ui->modTreeWidget->addTopLevelItem(row);
}

QStringList ReviewMessageBox::uncheckedResources() const
{
    QStringList unchecked;
    // topLevelItem returns null past the last row, which ends the loop. Rows are reported by name,
    // so two rows of one name can't be told apart in the result.
    for (int i = 0;; ++i) {
        auto* row = ui->modTreeWidget->topLevelItem(i);
        if (!row)
            break;
        if (row->data(0, Qt::CheckStateRole).toInt() == Qt::Unchecked)
            unchecked.append(row->text(0));
    }
    return unchecked;
}

void ReviewMessageBox::setResourcesText(const QString& resources)
{
    setWindowTitle(tr("Confirm %1 selection").arg(resources));
    ui->explainLabel->setText(tr("You're about to download the following %1:").arg(resources));
    ui->onlyCheckedLabel->setText(tr("Only %1 with a check will be downloaded!").arg(resources));
}

void ReviewMessageBox::on_toggleDepsButton_clicked()
{
    // The flag starts true, so the first click unchecks the dependency rows and the second checks
    // them again, overriding what the user set on single rows.
    dependenciesChecked = !dependenciesChecked;
    for (auto* row : std::as_const(dependencyRows))
        row->setCheckState(0, dependenciesChecked ? Qt::Checked : Qt::Unchecked);
}
