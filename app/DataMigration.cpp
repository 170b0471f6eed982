/*
 * Decides whether an older launcher's folder is worth offering, asks the user and has an accepted
 * copy run. handleDataMigration judges by files on disk: a settings file in the old folder, the
 * program's own settings file and the marker in the current one. Its result steers
 * offerFromOlderLaunchers: false lets the next launcher be tried, true ends the search for this
 * start.
 */
#include "DataMigration.h"

#include <QDebug>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QStandardPaths>

#include "BuildConfig.h"
#include "DataMigrationTask.h"
#include "FileSystem.h"
#include "Filters.h"

namespace {

QString markerPath(const QString& currentData, const QString& name)
{
    // For the folder /data and the name "Trelwick" this gives /data/Trelwick_nomigrate.txt. The
    // file stays empty; its existence is what counts.
    return FS::PathCombine(currentData, name + QStringLiteral("_nomigrate.txt"));
}

void setDoNotMigrate(const QString& currentData, const QString& name)
{
    QFile marker(markerPath(currentData, name));
    // A marker that cannot be written stops nothing: the same question comes back at the next
    // start.
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qWarning() << "setDoNotMigrate failed; Failed to open file" << marker.fileName() << "for writing:" << marker.errorString();
}

// Only what belongs to the user travels: settings, logs, accounts, game data and themes.
Filters::Filter migratedPaths(const QString& configFile)
{
    // The trailing slash limits a prefix to the folder's contents: "logs/" accepts logs/a.log but
    // not logs-old/a.log. The settings file may carry either name, so both are let through.
    return Filters::any({
        Filters::equals(configFile),
        Filters::equals(BuildConfig.configFileName),
        Filters::startsWith(QStringLiteral("logs/")),
        Filters::equals(QStringLiteral("accounts.json")),
        Filters::startsWith(QStringLiteral("accounts/")),
        Filters::startsWith(QStringLiteral("assets/")),
        Filters::startsWith(QStringLiteral("icons/")),
        Filters::startsWith(QStringLiteral("instances/")),
        Filters::startsWith(QStringLiteral("libraries/")),
        Filters::startsWith(QStringLiteral("mods/")),
        Filters::startsWith(QStringLiteral("themes/")),
    });
}

// The copy keeps the old files' permissions; files that hold sign-in tokens must be readable
// by their owner only, whatever the older launcher did. So must the settings files, which hold
// the proxy password and the service tokens and keys.
void restrictPrivateFiles(const QString& currentData, const QString& configFile)
{
    QStringList files{FS::PathCombine(currentData, QStringLiteral("accounts.json")), FS::PathCombine(currentData, configFile),
                      FS::PathCombine(currentData, BuildConfig.configFileName)};
    // Without QDir::Hidden, dot files would be passed over. A missing accounts folder yields no
    // entries.
    QDirIterator it(FS::PathCombine(currentData, QStringLiteral("accounts")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    for (const QString& file : files) {
        const QFileInfo info(file);
        // setPermissions acts on a link's target, which may lie outside the data folder, so links
        // are left alone. isFile also drops names that were not copied. The whole mode is
        // replaced: 0644 becomes 0600.
        if (info.isFile() && !info.isSymLink() && !QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            qWarning() << "Could not make" << file << "readable by its owner only";
    }
}

}  // namespace

DataMigration::DataMigration(Prompts prompts) : m_prompts(std::move(prompts))
{
}

DataMigration::Prompts DataMigration::messageBoxes()
{
    Prompts prompts;
    prompts.ask = [](const QString& title, const QString& question) {
        return QMessageBox::question(nullptr, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
    };
    prompts.showError = [](const QString& title, const QString& text) { QMessageBox::critical(nullptr, title, text); };
    return prompts;
}

bool DataMigration::handleDataMigration(const QString& currentData, const QString& oldData, const QString& name, const QString& configFile)
{
    const bool oldExists =
        QFile::exists(FS::PathCombine(oldData, configFile)) || QFile::exists(FS::PathCombine(oldData, BuildConfig.configFileName));
    if (!oldExists || QFile::exists(markerPath(currentData, name))) {
        qDebug() << "<> No migration needed from" << name;
        return false;
    }

    const bool currentExists = QFile::exists(FS::PathCombine(currentData, BuildConfig.configFileName));
    QString question;
    if (currentExists) {
        question = tr("Old data from %1 was found, but you already have existing data for %2. Sadly you will need to migrate yourself. Do "
                      "you want to be reminded of the pending data migration next time you start %2?")
                       .arg(name, BuildConfig.displayName);
    } else {
        // The last change of this log stands for the day of last use. It is looked for in the old
        // folder itself, for example as Trelwick-0.log; without it the question names no date.
        const QFileInfo lastLog(FS::PathCombine(oldData, name + QStringLiteral("-0.log")));
        if (lastLog.exists()) {
            const QString lastUsed = lastLog.lastModified().toString(QLocale::system().dateFormat(QLocale::LongFormat));
            question = tr("It looks like you used %1 on %2 before. Do you want to migrate your data to the new location of %3?")
                           .arg(name, lastUsed, BuildConfig.displayName);
        } else {
            question = tr("It looks like you used %1 before. Do you want to migrate your data to the new location of %2?")
                           .arg(name, BuildConfig.displayName);
        }
    }

    // A No settles either question, the reminder as well as the offer to copy, so both write the
    // marker.
    if (!m_prompts.ask(BuildConfig.displayName, question)) {
        qDebug() << "<> Migration declined for" << name;
        setDoNotMigrate(currentData, name);
        // Without data of its own the program may still take another older launcher's.
        return currentExists;
    }
    // Yes to the reminder question copies nothing and writes no marker, so it is asked again next
    // time. Returning true keeps a second launcher from asking in the same start.
    if (currentExists) {
        qWarning() << "<> Migration was skipped, due to existing data";
        return true;
    }

    // The task lives in this stack frame while pool threads use it, so runTask must not return
    // before the task has ended.
    DataMigrationTask task(oldData, currentData, migratedPaths(configFile));
    const bool succeeded = m_prompts.runTask(&task);
    // Done after a failure too, since some private files may have arrived before the copy stopped.
    restrictPrivateFiles(currentData, configFile);
    if (succeeded) {
        qDebug() << "<> Migration succeeded";
        setDoNotMigrate(currentData, name);
    } else {
        // No marker is written here, so the offer returns at the next start.
        m_prompts.showError(BuildConfig.displayName, tr("Migration failed! Reason: %1").arg(task.failReason()));
    }
    return true;
}

void DataMigration::offerFromOlderLaunchers(const QString& currentData)
{
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Two steps up leave the organisation and application folders: from
    // /home/u/.local/share/Org/App the path leads to /home/u/.local/share/Trelwick.
    if (!handleDataMigration(currentData, FS::PathCombine(appData, QStringLiteral("../../Trelwick")), QStringLiteral("Trelwick"),
                             QStringLiteral("trelwick.cfg")))
        handleDataMigration(currentData, FS::PathCombine(appData, QStringLiteral("../../quorvik")), QStringLiteral("Quorvik"),
                            QStringLiteral("quorvik.cfg"));
}
