/*
 * Keeps rows that mirror a folder: scan() rebuilds them from the file names, while toggling
 * renames files and updates the rows in place. A rescan reads the folder at once, but its update
 * signal waits for the event loop. Parse tasks are just a counter that the test winds down.
 */
#include "TestModList.h"

#include <QDir>
#include <QFile>
#include <QTimer>

namespace {
const QString disabledSuffix = QStringLiteral(".disabled");

QString baseName(const QString& fileName)
{
    return fileName.endsWith(disabledSuffix) ? fileName.chopped(disabledSuffix.size()) : fileName;
}
}  // namespace

TestModList::TestModList(QString folder, QObject* parent) : QObject(parent), m_folder(std::move(folder))
{
    scan();
}

void TestModList::scan()
{
    m_mods.clear();
    const QStringList files = QDir(m_folder).entryList(QDir::Files, QDir::Name);
    for (const QString& file : files) {
        ProfileMod mod;
        mod.fileName = file;
        mod.enabled = !file.endsWith(disabledSuffix);
        // Ids are keyed by base name, so a mod keeps its id while disabled; an id set later shows
        // after the next scan.
        mod.modId = m_modIds.value(baseName(file));
        m_mods.append(mod);
    }
}

void TestModList::finishParseTask()
{
    if (m_runningParseTasks > 0)
        --m_runningParseTasks;
    Q_EMIT parseFinished();
}

QStringList TestModList::enabledOnDisk() const
{
    QStringList enabled;
    const QStringList files = QDir(m_folder).entryList(QDir::Files, QDir::Name);
    for (const QString& file : files) {
        if (!file.endsWith(disabledSuffix))
            enabled << file;
    }
    return enabled;
}

bool TestModList::toggleModsEnabled(const QList<int>& rows)
{
    ++m_toggleCalls;
    if (rows.isEmpty())
        return false;
    bool allSwitched = true;
    for (int row : rows) {
        ProfileMod& mod = m_mods[row];
        const QString base = baseName(mod.fileName);
        const QString target = mod.enabled ? base + disabledSuffix : base;
        // A rename that is set to fail, or fails on disk, leaves its row unchanged, and the
        // remaining rows are still tried.
        if (m_failing.contains(base) || !QFile::rename(QDir(m_folder).filePath(mod.fileName), QDir(m_folder).filePath(target))) {
            allSwitched = false;
            continue;
        }
        mod.fileName = target;
        mod.enabled = !mod.enabled;
    }
    return allSwitched;
}

void TestModList::rescan()
{
    ++m_rescanCount;
    scan();
    // Set before updateFinished is delivered, so its handlers already see the parse tasks running.
    m_runningParseTasks = m_parseTasksPerRescan;
    QTimer::singleShot(0, this, &TestModList::updateFinished);
}

QMetaObject::Connection TestModList::connectUpdateFinished(std::function<void()> handler)
{
    return connect(this, &TestModList::updateFinished, this, std::move(handler));
}

QMetaObject::Connection TestModList::connectParseFinished(std::function<void()> handler)
{
    return connect(this, &TestModList::parseFinished, this, std::move(handler));
}
