/*
 * Defines the two logging categories that the matching header declares.
 */
#include "ProfileLogging.h"

Q_LOGGING_CATEGORY(instanceProfileC, "launcher.instance.profile")
Q_LOGGING_CATEGORY(instanceProfileResolveC, "launcher.instance.profile.resolve")
