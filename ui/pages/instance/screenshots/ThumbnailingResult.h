#pragma once

#include <QImage>
#include <QObject>
#include <QString>

// Carries a thumbnail job's outcome from its pool thread to the GUI thread (queued signals).
class ThumbnailingResult : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void emitResultsReady(const QString& path, const QImage& image) { Q_EMIT resultsReady(path, image); }
    void emitResultsFailed(const QString& path) { Q_EMIT resultsFailed(path); }
    void emitResultsSkipped(const QString& path) { Q_EMIT resultsSkipped(path); }

Q_SIGNALS:
    // The picture is an image: icons and pixmaps are made on the GUI thread only.
    void resultsReady(const QString& path, const QImage& image);
    void resultsFailed(const QString& path);
    // The job ended without a result: no picture file, or the icon was fresh already.
    void resultsSkipped(const QString& path);
};
