#include "ChooseOfflineNameDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

ChooseOfflineNameDialog::ChooseOfflineNameDialog(const QString& message, QWidget* parent) : QDialog(parent)
{
    resize(400, 190);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_label = new QLabel(tr("Message label placeholder."), this);
    m_label->setObjectName(QStringLiteral("label"));
    layout->addWidget(m_label);
    m_usernameTextBox = new QLineEdit(this);
    m_usernameTextBox->setObjectName(QStringLiteral("usernameTextBox"));
    m_usernameTextBox->setPlaceholderText(tr("Username"));
    layout->addWidget(m_usernameTextBox);
    m_allowInvalidUsernames = new QCheckBox(tr("Allow invalid usernames"), this);
    m_allowInvalidUsernames->setObjectName(QStringLiteral("allowInvalidUsernames"));
    m_allowInvalidUsernames->setToolTip(
        tr("A username is valid only if it is from 3 to 16 characters in length, uses English letters, numbers, and underscores. An "
           "invalid username may prevent joining servers and singleplayer worlds."));
    layout->addWidget(m_allowInvalidUsernames);
    m_stableUuidCheckBox = new QCheckBox(tr("Use a stable UUID (recommended)"), this);
    m_stableUuidCheckBox->setObjectName(QStringLiteral("stableUuidCheckBox"));
    m_stableUuidCheckBox->setChecked(true);
    m_stableUuidCheckBox->setToolTip(
        tr("Generates the same UUID every time from your username, exactly like a vanilla offline server. This keeps your progress "
           "(inventory, ranks, claims) on offline servers across reinstalls and different computers. Uncheck to use a random UUID "
           "instead."));
    layout->addWidget(m_stableUuidCheckBox);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_buttonBox);
    setWindowTitle(tr("Choose Offline Name"));

    m_label->setText(message);
    m_buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);

    m_usernameValidator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[A-Za-z0-9_]{3,16}$")), this);
    m_usernameTextBox->setValidator(m_usernameValidator);

    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_usernameTextBox, &QLineEdit::textEdited, this, &ChooseOfflineNameDialog::on_usernameTextBox_textEdited);
    connect(m_allowInvalidUsernames, &QCheckBox::toggled, this, &ChooseOfflineNameDialog::onAllowInvalidUsernamesToggled);
}

QString ChooseOfflineNameDialog::getUsername() const
{
    return m_usernameTextBox->text();
}

void ChooseOfflineNameDialog::setUsername(const QString& username)
{
    m_usernameTextBox->setText(username);
    updateAcceptAllowed(username);
}

bool ChooseOfflineNameDialog::useStableUuid() const
{
    return m_stableUuidCheckBox->isChecked();
}

void ChooseOfflineNameDialog::updateAcceptAllowed(const QString& username)
{
    bool allowed;
    if (m_allowInvalidUsernames->isChecked()) {
        allowed = !username.isEmpty();
    } else {
        QString text = username;
        int position = 0;
        allowed = m_usernameValidator->validate(text, position) == QValidator::Acceptable;
    }
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(allowed);
}

void ChooseOfflineNameDialog::on_usernameTextBox_textEdited(const QString& newText)
{
    updateAcceptAllowed(newText);
}

void ChooseOfflineNameDialog::onAllowInvalidUsernamesToggled(bool checked)
{
    m_usernameTextBox->setValidator(checked ? nullptr : m_usernameValidator);
    updateAcceptAllowed(m_usernameTextBox->text());
}
