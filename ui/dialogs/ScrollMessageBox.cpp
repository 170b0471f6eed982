/*
 * Fills a generated form with a title, a short text and a long body, and wires its buttons to
 * accept and reject. The check box state can be read for as long as the dialog object lives, also
 * after it closes.
 */
#include "ScrollMessageBox.h"

#include <QPushButton>

#include "ui_ScrollMessageBox.h"

ScrollMessageBox::ScrollMessageBox(QWidget* parent, const QString& title, const QString& text, const QString& body, const QString& option)
    : QDialog(parent), ui(new Ui::ScrollMessageBox)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setWindowTitle(title);
    ui->label->setText(text);
    ui->textBrowser->setText(body);
    // Without an option text the check box stays as the form set it up.
    if (!option.isEmpty()) {
        ui->optionCheckBox->setText(option);
        ui->optionCheckBox->setVisible(true);
    }
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
}

ScrollMessageBox::~ScrollMessageBox()
{
    delete ui;
}

bool ScrollMessageBox::isOptionChecked() const
{
    return ui->optionCheckBox->isChecked();
}
