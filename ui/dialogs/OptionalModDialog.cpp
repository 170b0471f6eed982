#include "OptionalModDialog.h"

#include <QPushButton>

#include "dialogs/DialogRunner.h"
#include "ui_OptionalModDialog.h"

OptionalModDialog::OptionalModDialog(QWidget* parent, const QStringList& texts) : QDialog(parent), ui(new Ui::OptionalModDialog)
{
    ui->setupUi(this);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));

    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->selectAllButton, &QPushButton::clicked, this, [this] { setAllChecked(true); });
    connect(ui->clearAllButton, &QPushButton::clicked, this, [this] { setAllChecked(false); });
    // Not on activation: Return activates the current row and then accepts, which would tick a
    // row the user left as it was. Space ticks through the delegate.
    connect(ui->list, &QListWidget::itemDoubleClicked, this,
            [](QListWidgetItem* item) { item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); });

    for (const QString& text : texts) {
        auto* item = new QListWidgetItem(text, ui->list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, text);
    }
}

OptionalModDialog::~OptionalModDialog()
{
    delete ui;
}

void OptionalModDialog::setAllChecked(bool checked)
{
    for (int row = 0; row < ui->list->count(); ++row)
        ui->list->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QStringList OptionalModDialog::getResult() const
{
    QStringList result;
    for (int row = 0; row < ui->list->count(); ++row) {
        const QListWidgetItem* item = ui->list->item(row);
        if (item->checkState() == Qt::Checked)
            result.append(item->data(Qt::UserRole).toString());
    }
    return result;
}

std::optional<QStringList> OptionalModDialog::ask(QWidget* parent, const QStringList& texts)
{
    OptionalModDialog dialog(parent, texts);
    if (DialogRunner::exec(&dialog) == QDialog::Rejected)
        return std::nullopt;
    return dialog.getResult();
}
