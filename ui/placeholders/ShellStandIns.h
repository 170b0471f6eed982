#pragma once

#include <QApplication>
#include <QColor>
#include <QDebug>
#include <QDesktopServices>
#include <QFont>
#include <QPalette>
#include <QUrl>

#include "ApplicationServices.h"
#include "settings/SettingsObject.h"

class QAbstractButton;
class QWidget;

// Stand-ins for the desktop services and interface effects that the shell uses, until the
// real ones land beside it; each answers as the real one does where a test can see it.
namespace ShellStandIns {

// The heading font: the application font in bold at the size asked for.
inline QFont pixelFont(int pointSize, bool bold = true)
{
    QFont font = QApplication::font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

inline bool openUrl(const QUrl& url)
{
    qDebug() << "Opening URL" << url.toString();
    return QDesktopServices::openUrl(url);
}

inline void attachHoverAnimation(QAbstractButton* button)
{
    Q_UNUSED(button)
}

inline void attachRoundedCorners(QWidget* window, int radius)
{
    Q_UNUSED(window)
    Q_UNUSED(radius)
}

// The accent colour setting whatever theme is active; the palette's highlight without one.
inline QColor accentColor()
{
    if (auto* services = Tarvel::services(); services && services->settings()) {
        const QColor color(services->settings()->get(QStringLiteral("AccentColor")).toString());
        if (color.isValid())
            return color;
    }
    return QApplication::palette().color(QPalette::Highlight);
}

}  // namespace ShellStandIns
