#pragma once

#include <QWidget>

class InstanceSidebarDelegate;
class InstanceSidebarModel;
class QAction;
class QLineEdit;
class QListView;
class QShortcut;
class QTimer;

// The home page's right-hand panel and the launcher's main list of instances: a caption with
// the add button, a search field and the list of instance cards. It starts nothing itself; the
// main window follows its list view for activation, the current row, the context menu and renames.
class InstanceSidebar : public QWidget {
    Q_OBJECT
public:
    explicit InstanceSidebar(QAction* addInstanceAction, QWidget* parent = nullptr);

    QListView* listView() const { return m_list; }
    InstanceSidebarModel* model() const { return m_model; }
    InstanceSidebarDelegate* delegate() const { return m_delegate; }
    QLineEdit* searchField() const { return m_search; }
    QTimer* searchTimer() const { return m_searchTimer; }
    // Shows every instance again at once, without the typing pause.
    void clearSearch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applySearch();
    void enterResults();

    QListView* m_list = nullptr;
    InstanceSidebarModel* m_model = nullptr;
    InstanceSidebarDelegate* m_delegate = nullptr;
    QLineEdit* m_search = nullptr;
    QTimer* m_searchTimer = nullptr;
    QShortcut* m_findShortcut = nullptr;
    QShortcut* m_escapeShortcut = nullptr;
    QShortcut* m_downShortcut = nullptr;
};
