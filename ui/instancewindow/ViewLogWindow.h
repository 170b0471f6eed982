#pragma once

#include <QMainWindow>

class BasePage;

// The launcher's own log files through one log-file page; the main window keeps it unique.
class ViewLogWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ViewLogWindow(QWidget* parent = nullptr);

    BasePage* page() const { return m_page; }

Q_SIGNALS:
    void isClosing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    BasePage* m_page;
};
