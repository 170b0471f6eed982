#pragma once

#include <QMessageBox>

class QCheckBox;

// Builds the plain message boxes of the whole program: selectable text, working links.
namespace CustomMessageBox {

// A new box owned by the parent; the caller shows it (DialogRunner::exec for a question whose
// answer it reads, show() for a notice). The text is shown as plain text, since it so often
// carries outside text (names from packs and worlds, servers' errors); a caller whose text is its
// own markup sets Qt::RichText on the box and escapes whatever outside text it put in.
QMessageBox* selectable(QWidget* parent,
                        const QString& title,
                        const QString& text,
                        QMessageBox::Icon icon = QMessageBox::NoIcon,
                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                        QCheckBox* checkBox = nullptr);

}  // namespace CustomMessageBox
