#include "PasswordPromptDialog.h"

#include <QPushButton>

#include "ui_PasswordPromptDialog.h"

PasswordPromptDialog::PasswordPromptDialog(const QString& message, bool confirm, QWidget* parent)
    : QDialog(parent), ui(new Ui::PasswordPromptDialog), m_confirm(confirm)
{
    ui->setupUi(this);
    ui->messageLabel->setText(message);
    ui->passwordEdit->setEchoMode(QLineEdit::Password);
    ui->confirmEdit->setEchoMode(QLineEdit::Password);
    if (m_confirm) {
        ui->hintLabel->setText(tr("Minimum %1 characters. This backup format uses a fixed, standards-based key derivation, so a strong, "
                                  "unique password is your main protection.")
                                   .arg(MinimumLength));
    } else {
        ui->confirmEdit->hide();
        ui->hintLabel->hide();
    }
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    connect(ui->passwordEdit, &QLineEdit::textChanged, this, &PasswordPromptDialog::updateAcceptAllowed);
    connect(ui->confirmEdit, &QLineEdit::textChanged, this, &PasswordPromptDialog::updateAcceptAllowed);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

PasswordPromptDialog::~PasswordPromptDialog()
{
    delete ui;
}

QString PasswordPromptDialog::password() const
{
    return ui->passwordEdit->text();
}

void PasswordPromptDialog::updateAcceptAllowed()
{
    const QString password = ui->passwordEdit->text();
    const bool allowed = m_confirm ? password.size() >= MinimumLength && ui->confirmEdit->text() == password : !password.isEmpty();
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(allowed);
}
