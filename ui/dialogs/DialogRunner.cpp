/*
 * Runs dialogs either through Qt or through one installed answerer, which exec() and open() look
 * up at each call.
 */
#include "DialogRunner.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace {
// A function-local static is built on first use, so it is ready whenever setAnswerer() is first
// called.
DialogRunner::Answerer& installedAnswerer()
{
    static DialogRunner::Answerer answerer;
    return answerer;
}
}  // namespace

int DialogRunner::exec(QDialog* dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    if (const Answerer& answerer = installedAnswerer())
        return answerer(dialog);
    return dialog->exec();
}

void DialogRunner::open(QDialog* dialog)
{
    if (!dialog)
        return;
    if (!installedAnswerer()) {
        dialog->open();
        return;
    }
    QPointer<QDialog> guard(dialog);
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QDialog::finished, dialog, [answered] { *answered = true; });
    // The zero timer lets open() return before the answer comes, as a real dialog would. By then
    // the dialog may be gone or the answerer removed, so both are checked again.
    QTimer::singleShot(0, dialog, [guard, answered] {
        const Answerer& answerer = installedAnswerer();
        if (!guard || !answerer)
            return;
        const int result = answerer(guard);
        // An answer that clicked a button has already finished the dialog.
        if (guard && !*answered)
            guard->done(result);
    });
}

DialogRunner::Answerer DialogRunner::setAnswerer(Answerer answerer)
{
    Answerer previous = std::move(installedAnswerer());
    installedAnswerer() = std::move(answerer);
    return previous;
}
