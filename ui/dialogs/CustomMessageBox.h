#pragma once

#include <QMessageBox>

class QCheckBox;

// Builds the plain message boxes of the whole program: selectable text, working links.
namespace CustomMessageBox {

// A new box owned by the parent; the caller shows it (DialogRunner::exec for a question whose
// answer it reads, show() for a notice).
QMessageBox* selectable(QWidget* parent,
                        const QString& title,
                        const QString& text,
                        QMessageBox::Icon icon = QMessageBox::NoIcon,
                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                        QCheckBox* checkBox = nullptr);

}  // namespace CustomMessageBox
