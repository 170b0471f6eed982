#pragma once

#include <QDialog>
#include <QIdentityProxyModel>

#include "MinecraftAccount.h"

class AccountList;

namespace Ui {
class ProfileSelectDialog;
}

// Hides the account list's default-account check mark.
class HideCheckboxProxyModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override;
};

// Asks which account a launch should use, and whether to make it the default.
class ProfileSelectDialog : public QDialog {
    Q_OBJECT
public:
    enum Flags { NoFlags = 0, GlobalDefaultCheckbox = 1 };

    ProfileSelectDialog(const QString& message, int flags = NoFlags, QWidget* parent = nullptr, AccountList* accounts = nullptr);
    ~ProfileSelectDialog() override;

    // The chosen account, or null; read after the dialog ran.
    MinecraftAccountPtr selectedAccount() const { return m_selected; }
    bool useAsGlobalDefault() const;

private Q_SLOTS:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    Ui::ProfileSelectDialog* ui;
    AccountList* m_accounts;
    MinecraftAccountPtr m_selected;
};
