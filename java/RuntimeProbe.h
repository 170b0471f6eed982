#pragma once

#include <QString>
#include <functional>

#include "Task.h"

class QObject;

namespace Java {

// Whether a freshly installed folder is a Java runtime: its java must exist and answer the probe.
// Calls done (in the context's thread, unless the context is gone) with an empty reason when it
// does; else the folder is removed, so nothing of it is taken for a runtime later, and done gets
// the user-readable reason. Returns the running probe, or null when it failed at once.
Task::Ptr probeRuntime(const QString& folder, QObject* context, std::function<void(const QString& failure)> done);

}  // namespace Java
