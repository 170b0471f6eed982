#include "NewComponentDialog.h"

#include <QPushButton>
#include <QRegularExpression>

#include "ui_NewComponentDialog.h"

NewComponentDialog::NewComponentDialog(const QString& name, const QString& uid, QWidget* parent)
    : QDialog(parent), ui(new Ui::NewComponentDialog)
{
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/icons/toolbar/copy")));
    setWindowModality(Qt::ApplicationModal);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    ui->nameTextBox->setText(name);
    ui->uidTextBox->setText(uid);
    connect(ui->nameTextBox, &QLineEdit::textChanged, this, &NewComponentDialog::updateDialogState);
    connect(ui->uidTextBox, &QLineEdit::textChanged, this, &NewComponentDialog::updateDialogState);
    ui->nameTextBox->setFocus();

    m_defaultPlaceholder = ui->uidTextBox->placeholderText();
    updateDialogState();
}

NewComponentDialog::~NewComponentDialog()
{
    delete ui;
}

void NewComponentDialog::setBlockedUids(const QStringList& uids)
{
    m_blockedUids = uids;
    updateDialogState();
}

QString NewComponentDialog::name() const
{
    return ui->nameTextBox->text().trimmed();
}

QString NewComponentDialog::uid() const
{
    const QString typed = ui->uidTextBox->text().trimmed();
    if (!ui->uidTextBox->text().isEmpty())
        return typed;
    const QString proposal = ui->uidTextBox->placeholderText();
    if (proposal.isEmpty() || proposal == m_defaultPlaceholder)
        return QString();
    return proposal.trimmed();
}

void NewComponentDialog::updateDialogState()
{
    static const QRegularExpression notLetters(QStringLiteral("[^a-z]"));
    const QString protoUid = ui->nameTextBox->text().toLower().remove(notLetters);
    if (!protoUid.isEmpty())
        ui->uidTextBox->setPlaceholderText(QStringLiteral("org.quorvik.custom.") + protoUid);
    else
        ui->uidTextBox->setPlaceholderText(m_defaultPlaceholder);
    const QString chosen = uid();
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!name().isEmpty() && !chosen.isEmpty() && !m_blockedUids.contains(chosen));
}
