#pragma once

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QRegularExpressionValidator;

// Asks for the player name of an offline game or a new offline account. The rule for valid
// names can be waived; a stable UUID (derived from the name) is offered as the default.
class ChooseOfflineNameDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChooseOfflineNameDialog(const QString& message, QWidget* parent = nullptr);

    QString getUsername() const;
    void setUsername(const QString& username);
    bool useStableUuid() const;

private Q_SLOTS:
    void on_usernameTextBox_textEdited(const QString& newText);
    void onAllowInvalidUsernamesToggled(bool checked);

private:
    void updateAcceptAllowed(const QString& username);

    QLabel* m_label = nullptr;
    QLineEdit* m_usernameTextBox = nullptr;
    QCheckBox* m_allowInvalidUsernames = nullptr;
    QCheckBox* m_stableUuidCheckBox = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    QRegularExpressionValidator* m_usernameValidator = nullptr;
};
