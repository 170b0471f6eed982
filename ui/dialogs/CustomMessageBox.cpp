/*
 * Puts together a QMessageBox from its arguments and returns it without showing it.
 */
#include "CustomMessageBox.h"

#include <QCheckBox>

QMessageBox* CustomMessageBox::selectable(QWidget* parent,
                                          const QString& title,
                                          const QString& text,
                                          QMessageBox::Icon icon,
                                          QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton,
                                          QCheckBox* checkBox)
{
    // With a null parent nothing owns the box, so the caller has to delete it.
    auto* messageBox = new QMessageBox(parent);
    messageBox->setWindowTitle(title);
    messageBox->setTextFormat(Qt::PlainText);
    messageBox->setText(text);
    messageBox->setStandardButtons(buttons);
    messageBox->setDefaultButton(defaultButton);
    messageBox->setIcon(icon);
    // The link flags have no effect on plain text; they matter once a caller switches the box to
    // rich text.
    messageBox->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    if (checkBox)
        messageBox->setCheckBox(checkBox);
    return messageBox;
}
