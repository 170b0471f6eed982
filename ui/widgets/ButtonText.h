#pragma once

#include <QString>

class QAbstractButton;
class QEvent;
class QPushButton;
class QWidget;

// Long texts on push buttons: a button made to fit may be narrower than its text, which it then
// shows shortened with "…", the whole text in its tip. A text set later is followed, so a caller
// sets the whole text as usual and text() stays it.
namespace ButtonText {

// Lets layouts narrow the button below its text (to about twenty characters) when the room is
// short. A null button is ignored, and so is one made to fit already.
void fitToWidth(QPushButton* button);
// The same for every push button inside the widget.
void fitToWidthBelow(QWidget* widget);

// Whether the button shows its text shortened at its present width.
bool isShortened(const QAbstractButton* button);
// What the button shows of its text at its present width (mnemonics as in its text).
QString shownText(const QAbstractButton* button);
// Its tip: its own, with the whole text before it while the text is shortened.
QString toolTip(const QAbstractButton* button);

// Paints the button for that paint event as it shows at its width: for those who draw over a
// button after it has drawn itself, within the same event.
void paint(QAbstractButton* button, QEvent* event);

}  // namespace ButtonText
