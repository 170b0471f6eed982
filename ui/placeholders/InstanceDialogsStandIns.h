#pragma once

#include <QFileDialog>
#include <QStringList>
#include <functional>

// Stand-in for the shared file-dialog seam until it lands: the picker asks here, and a test
// answers instead of a person by installing a chooser.
namespace InstanceDialogsStandIns {

using OpenFilesChooser = std::function<QStringList(QWidget* parent, const QString& title, const QString& filter)>;

inline OpenFilesChooser& openFilesChooser()
{
    static OpenFilesChooser chooser;
    return chooser;
}

inline QStringList getOpenFileNames(QWidget* parent, const QString& title, const QString& filter)
{
    if (openFilesChooser())
        return openFilesChooser()(parent, title, filter);
    return QFileDialog::getOpenFileNames(parent, title, QString(), filter);
}

}  // namespace InstanceDialogsStandIns
