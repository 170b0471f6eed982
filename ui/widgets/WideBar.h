#pragma once

#include <QAction>
#include <QList>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

class QAbstractItemView;

// A button showing one action with icon and text across the whole width of the bar.
class ActionButton : public QToolButton {
    Q_OBJECT
public:
    ActionButton(QAction* action, QWidget* parent = nullptr, bool useDefaultAction = false);

public Q_SLOTS:
    void actionChanged();

private:
    QAction* m_action;
    bool m_useDefaultAction;
};

// The vertical command bar of the list pages. The user can hide single buttons through its
// context menu; the visibility state saves and restores that, and is void once the set of
// commands changes.
class WideBar : public QToolBar {
    Q_OBJECT
    Q_PROPERTY(bool useDefaultAction MEMBER m_useDefaultAction)
public:
    explicit WideBar(QWidget* parent = nullptr);
    explicit WideBar(const QString& title, QWidget* parent = nullptr);
    ~WideBar() override = default;

    void addAction(QAction* action);
    void addSeparator();
    void insertSpacer(QAction* action);
    void insertActionBefore(QAction* before, QAction* action);
    void insertActionAfter(QAction* after, QAction* action);
    void removeAction(QAction* action);

    // The bar's actions as a menu. A menu on a view's items acts when an entry is chosen, on what
    // is selected then: with the view given, the menu closes and takes no choice once the view's
    // current item, selection or rows change under it.
    QMenu* createContextMenu(QWidget* parent = nullptr, const QString& title = QString(), QAbstractItemView* view = nullptr);
    void showVisibilityMenu(const QPoint& position);

    QByteArray getVisibilityState() const;
    void setVisibilityState(QByteArray&& state);
    QByteArray getHash() const;

    // For tests: the visibility menu as last built, or null.
    QMenu* visibilityMenu() const { return m_barMenu; }
    // Rebuilds the visibility menu if needed, without showing it.
    void prepareVisibilityMenu();

private:
    struct BarEntry {
        enum class Type { None, Action, Separator, Spacer } type = Type::None;
        QAction* barAction = nullptr;
        QAction* menuAction = nullptr;
    };

    void setup();
    QList<BarEntry>::iterator getMatching(QAction* action);
    ActionButton* makeButton(QAction* action);
    // Adds the button for the action at the end, or before that bar action.
    QAction* addButtonFor(QAction* action, QAction* before = nullptr);

    QList<BarEntry> m_entries;
    QMenu* m_barMenu = nullptr;
    bool m_menuNeedsRebuild = true;
    bool m_useDefaultAction = false;
};
