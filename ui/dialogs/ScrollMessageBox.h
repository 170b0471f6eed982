#pragma once

#include <QDialog>

namespace Ui {
class ScrollMessageBox;
}

// A message with a long rich-text body in a scrollable browser and an optional check box.
class ScrollMessageBox : public QDialog {
    Q_OBJECT
public:
    ScrollMessageBox(QWidget* parent, const QString& title, const QString& text, const QString& body, const QString& option = QString());
    ~ScrollMessageBox() override;

    bool isOptionChecked() const;

private:
    Ui::ScrollMessageBox* ui;
};
