#pragma once

#include <QProcessEnvironment>
#include <QString>

// Which folder holds the launcher's data, and the id that names the one copy allowed to
// run on it.
namespace DataFolder {

struct Choice {
    QString path;   // absolute
    QString label;  // which rule chose it, for the start-up log
    bool portable = false;
};

// The inputs of the choice, gathered by the caller so that the rules stay testable.
struct Inputs {
    QString dirOption;  // value of the `dir` option, may be empty
    QProcessEnvironment environment;
    QString rootFolder;            // parent of the executable's folder
    QString standardDataLocation;  // the toolkit's writable per-user application data location
};

// The name of the environment variable that may name the data folder.
QString environmentVariable();

// First rule that applies: command line, environment, then the persistent location, which
// alone may be overridden by a portable installation beside the executable.
Choice choose(const Inputs& inputs);

// The root folder of an executable living in `executableFolder`.
QString rootFolderOf(const QString& executableFolder);

// Names the single-instance lock and socket. It depends on the data folder only: two
// versions of the launcher must never run on one data folder at the same time.
QString applicationId(const QString& dataFolder);

}  // namespace DataFolder
