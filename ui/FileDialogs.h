#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The file choosers every page and dialog uses. Each runs a QFileDialog through DialogRunner,
// so a test answers it (selectFile, then accept) instead of a person. An empty result means
// the user cancelled.
namespace FileDialogs {

QString openFile(QWidget* parent, const QString& caption, const QString& folder = {}, const QString& filter = {});
QStringList openFiles(QWidget* parent, const QString& caption, const QString& folder = {}, const QString& filter = {});
// The chosen path; "defaultSuffix" (without the dot) is added when the name has none.
QString saveFile(QWidget* parent,
                 const QString& caption,
                 const QString& path = {},
                 const QString& filter = {},
                 const QString& defaultSuffix = {});
QString existingFolder(QWidget* parent, const QString& caption, const QString& folder = {});

}  // namespace FileDialogs
