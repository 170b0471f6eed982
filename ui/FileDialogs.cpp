#include "FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>

#include "dialogs/DialogRunner.h"

namespace {

QStringList run(QWidget* parent,
                const QString& caption,
                const QString& start,
                const QString& filter,
                QFileDialog::FileMode mode,
                QFileDialog::AcceptMode accept,
                const QString& defaultSuffix = {})
{
    // Deleted once the event loop runs again, after its answer: a chooser going away writes its
    // settings (with a flush to disk), which the caller need not wait for to act on the answer.
    // Asked for only here, as a deletion asked for outside every event loop would come in the
    // chooser's own.
    QPointer<QFileDialog> chooser = new QFileDialog(parent, caption);
    const auto deleteLater = qScopeGuard([&chooser] {
        if (chooser)
            chooser->deleteLater();
    });
    QFileDialog& dialog = *chooser;
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!filter.isEmpty())
        dialog.setNameFilter(filter);
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    if (!start.isEmpty()) {
        const QFileInfo info(start);
        // Only a name to save under, or a file that is there to open, is typed in as the name.
        // Any other start is the folder to open in (a central folder not made yet, say): the
        // chooser opens in its nearest folder that is there, with no name typed.
        const bool named = info.isFile() || (accept == QFileDialog::AcceptSave && !info.isDir());
        QString folder = QDir::cleanPath(named ? info.absolutePath() : info.absoluteFilePath());
        while (!QFileInfo(folder).isDir() && !QDir(folder).isRoot())
            folder = QFileInfo(folder).absolutePath();
        dialog.setDirectory(folder);
        if (named && mode != QFileDialog::Directory)
            dialog.selectFile(info.fileName());
    }
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return {};
    QStringList chosen;
    for (const QString& file : dialog.selectedFiles())
        chosen.append(QFileInfo(file).absoluteFilePath());
    return chosen;
}

}  // namespace

QString FileDialogs::openFile(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return run(parent, caption, folder, filter, QFileDialog::ExistingFile, QFileDialog::AcceptOpen).value(0);
}

QStringList FileDialogs::openFiles(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)
{
    return run(parent, caption, folder, filter, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen);
}

QString FileDialogs::saveFile(QWidget* parent,
                              const QString& caption,
                              const QString& path,
                              const QString& filter,
                              const QString& defaultSuffix)
{
    return run(parent, caption, path, filter, QFileDialog::AnyFile, QFileDialog::AcceptSave, defaultSuffix).value(0);
}

QString FileDialogs::existingFolder(QWidget* parent, const QString& caption, const QString& folder)
{
    return run(parent, caption, folder, {}, QFileDialog::Directory, QFileDialog::AcceptOpen).value(0);
}
