#include "AccountsLogging.h"

Q_LOGGING_CATEGORY(authCredentialsLogC, "launcher.auth.credentials")
Q_LOGGING_CATEGORY(taskMCSkinsLogC, "launcher.task.minecraft.skins")
