#pragma once

#include <QDialog>

class BasePageProvider;
class PageContainer;

// A modal dialog around a page container with OK, Cancel and Help; the global settings show in
// it. OK and the title bar's close apply every page and keep the geometry; Cancel and Escape do
// neither.
class PageDialog : public QDialog {
    Q_OBJECT
public:
    PageDialog(BasePageProvider* pageProvider, const QString& defaultId = QString(), QWidget* parent = nullptr);
    ~PageDialog() override = default;

    PageContainer* container() const { return m_container; }
    // True when the dialog may close: every page applied.
    bool handleClose();

Q_SIGNALS:
    void applied();

public Q_SLOTS:
    void accept() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    PageContainer* m_container;
};
