#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

// Saves a picture of a page or dialog into the folder named by TARVEL_UI_SHOTS, so the
// interface can be reviewed without starting it; does nothing when the variable is unset.
// Header-only so that only tests that link the user interface pull in Qt Widgets.
namespace UiShots {

inline bool save(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("TARVEL_UI_SHOTS");
    if (folder.isEmpty() || !widget)
        return false;
    if (!QDir().mkpath(folder))
        return false;
    if (!widget->isVisible())
        widget->ensurePolished();
    return widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// A picture made by other means, such as an OpenGL window's framebuffer, which a widget grab misses.
inline bool saveImage(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("TARVEL_UI_SHOTS");
    if (folder.isEmpty() || image.isNull())
        return false;
    if (!QDir().mkpath(folder))
        return false;
    return image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

}  // namespace UiShots
