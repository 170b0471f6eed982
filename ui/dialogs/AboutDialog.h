#pragma once

#include <QDialog>

namespace Ui {
class AboutDialog;
}

// The about screen: version, build information, credits and licence. Shown embedded in the
// main window, where going back emits embeddedFinished instead of closing.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr, bool embedded = false);
    ~AboutDialog() override;

Q_SIGNALS:
    void embeddedFinished(int result);

public Q_SLOTS:
    void reject() override;

private:
    Ui::AboutDialog* ui;
    bool m_embedded;
};
