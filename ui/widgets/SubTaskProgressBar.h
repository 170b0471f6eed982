/*
 * Declares a widget that shows a status, its details and a progress bar, all reached through a
 * generated form.
 */
#pragma once

#include <QWidget>

namespace Ui {
class SubTaskProgressBar;
}

// One step row of the progress dialog.
class SubTaskProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit SubTaskProgressBar(QWidget* parent = nullptr);
    ~SubTaskProgressBar() override;

    void setRange(int min, int max);
    void setValue(int value);
    void setStatus(const QString& status);
    void setDetails(const QString& details);

    int value() const;
    int maximum() const;
    QString status() const;
    QString details() const;

private:
    // Owned: created in the constructor, deleted in the destructor.
    Ui::SubTaskProgressBar* ui;
};
