#include "AccountsLogging.h"

Q_LOGGING_CATEGORY(authCredentialsLogC, "launcher.auth.credentials")
