#pragma once

#include <QString>
#include <QUrl>

#include "StartupOptions.h"

class QCommandLineParser;

// The launcher's start-up arguments: its options, how their values become start-up options,
// and which combinations make sense.
namespace StartupArguments {

// Declares every option and the positional URL argument, then help and version.
void declareOptions(QCommandLineParser& parser);

// Reads the values of a parser that has processed the arguments. Import arguments are
// normalised against the current working directory, so call this before changing it.
StartupOptions readOptions(const QCommandLineParser& parser);

// Join targets, accounts and offline play only make sense for a launch.
bool combinationAllowed(const StartupOptions& options);

// An existing file or folder becomes a file URL of its absolute path; anything else is
// read the way a user would type it into an address bar.
QUrl normalizeImportUrl(const QString& argument);

// The name of the file the `alive` option writes into the data folder.
QString liveCheckFileName();

}  // namespace StartupArguments
