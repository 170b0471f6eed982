#include "UpdaterHandover.h"

#include <QDebug>
#include <QFileInfo>
#include <QMessageBox>

#include "BuildConfig.h"
#include "FileSystem.h"

namespace {

// Only files are the updater's markers; a folder of that name is left alone, so that no
// Ignore ever deletes a tree of someone's data.
bool markerPresent(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    if (info.isDir()) {
        qWarning() << "Ignoring" << path << "because it is a folder, not an updater marker file";
        return false;
    }
    return true;
}

void removeMarker(const QString& path)
{
    // A marker that cannot be removed is simply seen again at the next start.
    FS::deletePath(path);
}

}  // namespace

UpdaterHandover::UpdaterHandover(const QString& dataPath, Prompts prompts) : m_dataPath(dataPath), m_prompts(std::move(prompts))
{
}

UpdaterHandover::Prompts UpdaterHandover::messageBoxes()
{
    Prompts prompts;
    prompts.warn = [](const QString& title, const QString& text, const QString& details) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ignore | QMessageBox::Abort);
        box.setDefaultButton(QMessageBox::Abort);
        box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        box.setDetailedText(details);
        box.setMinimumWidth(460);
        box.adjustSize();
        return box.exec() == QMessageBox::Ignore ? Choice::Ignore : Choice::Abort;
    };
    prompts.inform = [](const QString& title, const QString& text, const QString& details) {
        auto* box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok);
        box->setDefaultButton(QMessageBox::Ok);
        box->setDetailedText(details);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setMinimumWidth(460);
        box->adjustSize();
        box->open();
    };
    return prompts;
}

UpdaterHandover::LockRecord UpdaterHandover::read_lock_File(const QString& path)
{
    QByteArray content;
    try {
        content = FS::read(path);
    } catch (const Exception&) {
        // The exception has logged why.
        qWarning() << "The update lock file" << path << "could not be read; its details are shown empty";
        return {};
    }

    QDateTime timestamp;
    QString from, to, target, dataPath;
    for (const QString& line : QString::fromUtf8(content).split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).toLower();
        const QString value = line.mid(equals + 1);
        if (key == u"timestamp")
            timestamp = QDateTime::fromString(value, Qt::ISODate);
        else if (key == u"from")
            from = value;
        else if (key == u"to")
            to = value;
        else if (key == u"target")
            target = value;
        else if (key == u"data_path")
            dataPath = value;
    }
    return {timestamp, from, to, target, dataPath};
}

QString UpdaterHandover::markerPath(const QString& name) const
{
    return FS::PathCombine(m_dataPath, name);
}

QString UpdaterHandover::updaterLogPath() const
{
    return FS::PathCombine(m_dataPath, QStringLiteral("logs"), QStringLiteral("tarvel_launcher_update.log"));
}

const QString& UpdaterHandover::updaterLog()
{
    if (m_updaterLogRead)
        return m_updaterLog;
    m_updaterLogRead = true;
    const QString path = updaterLogPath();
    if (!QFileInfo::exists(path)) {
        qWarning() << "The updater log" << path << "does not exist";
        m_updaterLog = tr("The updater log was not found at %1.").arg(path);
        return m_updaterLog;
    }
    try {
        m_updaterLog = QString::fromUtf8(FS::read(path));
    } catch (const Exception& e) {
        m_updaterLog = tr("The updater log could not be read: %1").arg(e.cause());
    }
    return m_updaterLog;
}

bool UpdaterHandover::run()
{
    const QString logPath = updaterLogPath();

    const QString lockPath = markerPath(lockMarkerName);
    if (markerPresent(lockPath)) {
        const auto [timestamp, from, to, target, dataPath] = read_lock_File(lockPath);
        const QString text =
            tr("This installation has a update lock file present at: %1\n\nTimestamp: %2\nUpdating from version %3 to %4\nTarget install "
               "path: %5\nData Path: %6\nThis likely means that a update attempt failed. Please ensure your installation is in working "
               "order before proceeding.\nCheck the Tarvel Launcher updater log at: \n%7\nfor details on the last update attempt.\n\nTo "
               "delete this lock and proceed select \"Ignore\" below.")
                .arg(QFileInfo(lockPath).absoluteFilePath(), timestamp.toString(Qt::ISODate), from, to, target, dataPath, logPath);
        if (m_prompts.warn(tr("Update In Progress"), text, updaterLog()) != Choice::Ignore) {
            qDebug() << "Exiting because update lockfile is present";
            return false;
        }
        removeMarker(lockPath);
    }

    const QString failPath = markerPath(failMarkerName);
    if (markerPresent(failPath)) {
        const QString text = tr("An update attempt failed\n\nPlease ensure your installation is in working order before proceeding.\nCheck "
                                "the Tarvel Launcher updater log at: \n%1\nfor details on the last update attempt.")
                                 .arg(logPath);
        if (m_prompts.warn(tr("Update Failed"), text, updaterLog()) != Choice::Ignore) {
            qDebug() << "Exiting because update lockfile is present";
            return false;
        }
        removeMarker(failPath);
    }

    const QString successPath = markerPath(successMarkerName);
    if (markerPresent(successPath)) {
        const QString text =
            tr("Update succeeded\n\nYou are now running %1 .\nCheck the Tarvel Launcher updater log at: \n%2\nfor details.")
                .arg(BuildConfig.printableVersionString(), logPath);
        m_prompts.inform(tr("Update Succeeded"), text, updaterLog());
        removeMarker(successPath);
    }
    return true;
}
