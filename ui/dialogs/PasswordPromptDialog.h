#pragma once

#include <QDialog>

namespace Ui {
class PasswordPromptDialog;
}

// Asks for the password of a settings backup: twice and at least 12 characters when creating
// one (confirm mode), once when restoring.
class PasswordPromptDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int MinimumLength = 12;

    PasswordPromptDialog(const QString& message, bool confirm, QWidget* parent = nullptr);
    ~PasswordPromptDialog() override;

    QString password() const;

private Q_SLOTS:
    void updateAcceptAllowed();

private:
    Ui::PasswordPromptDialog* ui;
    bool m_confirm;
};
