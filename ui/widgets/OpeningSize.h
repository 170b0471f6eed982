#pragma once

#include <QSize>

class QWidget;

namespace Tarvel::UI {

// Windows of a few lines, a form or a short table keep no size of their own: Qt opens them at
// what their layout asks for. Those below hold lists or pages that grow with the user's data
// (versions, files, icons, instances, log lines) and open roomier.

// Three quarters of the free area of the screen the window opens on (its owner's), never less
// than its layout needs: a window smaller than that would cut its content, even on a screen too
// small for it.
QSize roomyOpeningSize(const QWidget* window);

// Resizes the window to that size; a geometry the user saved, restored afterwards, still wins.
void openRoomy(QWidget* window);

}  // namespace Tarvel::UI
