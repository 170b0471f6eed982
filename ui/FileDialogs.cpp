#include "FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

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
    QFileDialog dialog(parent, caption);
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
        if (info.isDir())
            dialog.setDirectory(info.absoluteFilePath());
        else {
            dialog.setDirectory(info.absolutePath());
            dialog.selectFile(info.fileName());
        }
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
