#pragma once

#include <QPointer>
#include <functional>

class QDialog;

// The one road by which a box that waits for the user's answer runs. In the program it is
// plain exec(); a test installs an answerer that answers the dialog instead (ticking boxes,
// clicking a button), so no nested event loop waits for a person.
namespace DialogRunner {

// Answers the dialog and returns its result code; the dialog is not shown.
using Answerer = std::function<int(QDialog* dialog)>;

// The dialog's exec() result, or the installed answerer's.
int exec(QDialog* dialog);
// Opens the dialog without blocking (its finished signal carries the answer); with an answerer
// installed, the answer comes from the event loop instead.
void open(QDialog* dialog);
// Installs an answerer (an empty one removes it); returns the previous one.
Answerer setAnswerer(Answerer answerer);

}  // namespace DialogRunner
