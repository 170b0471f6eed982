#pragma once

#include <QLoggingCategory>

// Sign-in flows and the account list. Nothing logged here carries a token, a code or a password.
Q_DECLARE_LOGGING_CATEGORY(authCredentialsLogC)
Q_DECLARE_LOGGING_CATEGORY(taskMCSkinsLogC)
