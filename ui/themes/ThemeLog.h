#pragma once

#include <QDebug>

// Every theme message starts with "[Theme]", so theme trouble is easy to find in a user's log.
// Macros rather than functions, so that each line keeps its own place in the log's context.
#define themeDebugLog() qDebug() << "[Theme]"
#define themeWarningLog() qWarning() << "[Theme]"
