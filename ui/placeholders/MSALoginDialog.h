#pragma once

#include <QWidget>

#include "MinecraftAccount.h"

// Stands in for the Microsoft sign-in dialog until the account dialogs land: it signs in no
// one, as a cancelled dialog does.
namespace MSALoginDialog {
inline MinecraftAccountPtr newAccount(QWidget* parent)
{
    Q_UNUSED(parent)
    return {};
}
}  // namespace MSALoginDialog
