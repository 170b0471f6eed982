#pragma once

#include <QFileSystemModel>

// The screenshots folder as a file-system model; a drop of files that already lie in the
// folder (or below it) is refused.
class ScreenshotsFSModel : public QFileSystemModel {
    Q_OBJECT
public:
    using QFileSystemModel::QFileSystemModel;

    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) const override;
};
