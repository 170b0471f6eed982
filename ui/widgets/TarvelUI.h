#pragma once

#include <QFont>
#include <QString>
#include <QVariant>

#include <functional>

class QAbstractButton;
class QStackedWidget;
class QWidget;

// The small visual effects of the launcher's look. Each is attached by one call and then runs by
// itself; every object an effect creates is a child of the widget it serves.
namespace Tarvel::UI {

// A global setting, or the fallback when no settings are reachable or the key is unregistered.
QVariant globalSetting(const QString& key, const QVariant& fallback);

// "AnimatedUIEnabled": false turns every animation off.
bool animationsEnabled();

// True when TARVEL_PERF is set (even empty); read once per process.
bool perfLogEnabled();

// A highlight glow that fades in while the pointer is over the button. A null button is ignored.
void attachHoverAnimation(QAbstractButton* button);

// A ring drawn inside the button, over whatever its theme draws, while it has the keyboard focus:
// the themes' sheets give tool buttons no look of their own for it. Two tones, the focus colour
// and the highlight's text colour inside it, so that it shows on a button filled with the accent
// too. A null button is ignored.
void markKeyboardFocus(QAbstractButton* button);

// Runs apply now and again whenever the widget's style or palette changes (a theme switch). The
// style sheets apply sets do not call it again.
void followTheme(QWidget* widget, std::function<void()> apply);

// Runs activate (which switches the current page) under a short cross-fade from the old page.
void crossFadeStackedWidget(QStackedWidget* stack, const std::function<void()>& activate);

// The heading font: the bundled pixel font when present, else the application font, bold.
QFont pixelFont(int pointSize, bool bold = true);

// Masks a frameless top-level window to a rounded rectangle that follows its size and state.
void attachRoundedCorners(QWidget* window, int radius);
void updateMask(QWidget* window, int radius);

}  // namespace Tarvel::UI
