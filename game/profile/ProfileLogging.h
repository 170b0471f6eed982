#pragma once

#include <QLoggingCategory>

// "launcher.instance.profile": the component list, its file, jar mods and the launch profile.
Q_DECLARE_LOGGING_CATEGORY(instanceProfileC)
// "launcher.instance.profile.resolve": resolving a component list.
Q_DECLARE_LOGGING_CATEGORY(instanceProfileResolveC)
