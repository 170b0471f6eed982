#include "OpeningSize.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace Tarvel::UI {

QSize roomyOpeningSize(const QWidget* window)
{
    // Before its first show a window is on no screen of its own yet: it opens on its owner's.
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : window;
    QScreen* screen = owner->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->availableGeometry().size() : QSize(1280, 800);
    QSize needed = window->minimumSizeHint().expandedTo(window->minimumSize());
    if (const QLayout* layout = window->layout())
        needed = needed.expandedTo(layout->totalMinimumSize());
    return QSize(area.width() * 3 / 4, area.height() * 3 / 4).expandedTo(needed);
}

void openRoomy(QWidget* window)
{
    window->resize(roomyOpeningSize(window));
}

}  // namespace Tarvel::UI
