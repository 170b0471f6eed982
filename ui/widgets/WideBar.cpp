/*
 * Keeps a tool bar of buttons and a parallel list of entries that ties each button's bar action to
 * the command it stands for. A button shows only when the user's choice, stored as a property on
 * the bar action, and the command's own visibility both allow it; applyVisibility combines the
 * two. The visibility menu and setVisibilityState change that choice, and getVisibilityState saves
 * it together with a hash of the command texts. The entry list must stay in the order of the bar,
 * because the saved digits are matched to commands by position.
 */
#include "WideBar.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QCryptographicHash>

#include <algorithm>

ActionButton::ActionButton(QAction* action, QWidget* parent, bool useDefaultAction)
    : QToolButton(parent), m_action(action), m_useDefaultAction(useDefaultAction)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setProperty("_kde_toolButton_alignment", 1);
    // With a default action QToolButton triggers and mirrors the action itself; otherwise the
    // click is connected here and actionChanged copies the text, icon and state.
    if (m_useDefaultAction)
        setDefaultAction(action);
    else
        connect(this, &QAbstractButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, this, &ActionButton::actionChanged);
    // The first copy is made by hand, as the signal comes only with later changes.
    actionChanged();
}

void ActionButton::actionChanged()
{
    setEnabled(m_action->isEnabled());
    if (m_action->menu())
        setPopupMode(QToolButton::MenuButtonPopup);
    if (!m_useDefaultAction) {
        setChecked(m_action->isChecked());
        setCheckable(m_action->isCheckable());
        setText(m_action->text());
        setIcon(m_action->icon());
        setToolTip(m_action->toolTip());
        setHidden(!m_action->isVisible());
    }
    setFocusPolicy(Qt::NoFocus);
}

WideBar::WideBar(QWidget* parent) : QToolBar(parent)
{
    setup();
}

WideBar::WideBar(const QString& title, QWidget* parent) : QToolBar(title, parent)
{
    setup();
}

void WideBar::setup()
{
    setFloatable(false);
    setMovable(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QToolBar::customContextMenuRequested, this, &WideBar::showVisibilityMenu);
}

ActionButton* WideBar::makeButton(QAction* action)
{
    // The setting is read as the button is made, so changing the property later affects only
    // buttons added afterwards.
    return new ActionButton(action, this, m_useDefaultAction);
}

QList<WideBar::BarEntry>::iterator WideBar::getMatching(QAction* action)
{
    // Separators and spacers have a null menuAction, so a null argument would match the first of
    // them. Callers therefore test their argument as well as the end iterator.
    return std::find_if(m_entries.begin(), m_entries.end(), [action](const BarEntry& entry) { return entry.menuAction == action; });
}

namespace {
// The user's choice in the visibility menu; the button shows only where its action is visible too.
const char* const UserVisible = "wideBarUserVisible";

void applyVisibility(QAction* barAction, const QAction* action)
{
    barAction->setVisible(barAction->property(UserVisible).toBool() && action->isVisible());
}
}  // namespace

QAction* WideBar::addButtonFor(QAction* action, QAction* before)
{
    QAction* barAction = before ? insertWidget(before, makeButton(action)) : addWidget(makeButton(action));
    // Set before applyVisibility runs, since a missing property reads as false and would hide the
    // button.
    barAction->setProperty(UserVisible, true);
    // The tool bar shows every button whose bar action is visible, whatever the button says.
    connect(action, &QAction::changed, barAction, [barAction, action] { applyVisibility(barAction, action); });
    applyVisibility(barAction, action);
    return barAction;
}

void WideBar::addAction(QAction* action)
{
    BarEntry entry;
    entry.barAction = addButtonFor(action);
    entry.menuAction = action;
    entry.type = BarEntry::Type::Action;
    m_entries.append(entry);
    m_menuNeedsRebuild = true;
}

void WideBar::addSeparator()
{
    BarEntry entry;
    entry.barAction = QToolBar::addSeparator();
    entry.type = BarEntry::Type::Separator;
    // No rebuild is asked for, as the visibility menu lists only commands.
    m_entries.append(entry);
}

void WideBar::insertSpacer(QAction* action)
{
    auto iter = getMatching(action);
    if (!action || iter == m_entries.end())
        return;
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    BarEntry entry;
    entry.barAction = insertWidget(iter->barAction, spacer);
    entry.type = BarEntry::Type::Spacer;
    // Inserting invalidates the iterator, so it is used for the tool bar first and for the list
    // last.
    m_entries.insert(iter, entry);
}

void WideBar::insertActionBefore(QAction* before, QAction* action)
{
    auto iter = getMatching(before);
    if (!before || iter == m_entries.end())
        return;
    BarEntry entry;
    entry.barAction = addButtonFor(action, iter->barAction);
    entry.menuAction = action;
    entry.type = BarEntry::Type::Action;
    m_entries.insert(iter, entry);
    m_menuNeedsRebuild = true;
}

void WideBar::insertActionAfter(QAction* after, QAction* action)
{
    auto iter = getMatching(after);
    if (!after || iter == m_entries.end())
        return;
    // Behind the last entry there is no bar action to insert before, so the button is appended.
    if (iter + 1 == m_entries.end()) {
        addAction(action);
        return;
    }
    BarEntry entry;
    // The next entry may be a separator or spacer; its bar action serves as the mark just as well.
    entry.barAction = addButtonFor(action, (iter + 1)->barAction);
    entry.menuAction = action;
    entry.type = BarEntry::Type::Action;
    m_entries.insert(iter + 1, entry);
    m_menuNeedsRebuild = true;
}

void WideBar::removeAction(QAction* action)
{
    auto iter = getMatching(action);
    if (!action || iter == m_entries.end())
        return;
    iter->barAction->setVisible(false);
    QToolBar::removeAction(iter->barAction);
    // Only the entry goes; the command itself is left to its owner.
    m_entries.erase(iter);
    m_menuNeedsRebuild = true;
}

QMenu* WideBar::createContextMenu(QWidget* parent, const QString& title, QAbstractItemView* view)
{
    auto* menu = new QMenu(title, parent);
    // The menu holds the commands themselves, including those whose buttons the user has hidden.
    // Spacers appear as separators.
    for (const BarEntry& entry : std::as_const(m_entries)) {
        if (entry.type == BarEntry::Type::Action)
            menu->addAction(entry.menuAction);
        else
            menu->addSeparator();
    }
    if (view && view->selectionModel() && view->model()) {
        // The menu is disabled before it closes, so it takes no choice in between. As the context
        // of the connections below, it also ends them when it is deleted.
        const auto drop = [menu] {
            menu->setEnabled(false);
            menu->close();
        };
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, menu, drop);
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, menu, drop);
        // A reset clears the selection without a word from the selection model.
        connect(view->model(), &QAbstractItemModel::modelReset, menu, drop);
    }
    return menu;
}

void WideBar::prepareVisibilityMenu()
{
    if (!m_barMenu) {
        m_barMenu = new QMenu(this);
        m_barMenu->setTearOffEnabled(true);
    }
    // A toggle keeps its own tick up to date, so only changes to the entries or a restored state
    // call for a rebuild.
    if (!m_menuNeedsRebuild)
        return;
    m_barMenu->clear();
    m_barMenu->addSection(tr("Customize toolbar actions"));
    for (const BarEntry& entry : std::as_const(m_entries)) {
        if (entry.type != BarEntry::Type::Action)
            continue;
        QAction* toggle = m_barMenu->addAction(entry.menuAction->text());
        toggle->setIcon(entry.menuAction->icon());
        toggle->setToolTip(entry.menuAction->toolTip());
        toggle->setCheckable(true);
        // The tick shows the user's choice, not whether the button is visible now. It is set
        // before the connection is made, so that building the menu does not run the handler.
        toggle->setChecked(entry.barAction->property(UserVisible).toBool());
        // Tied to the bar action itself, so later insertions do not shift it to another button.
        QAction* barAction = entry.barAction;
        const QAction* action = entry.menuAction;
        connect(toggle, &QAction::toggled, this, [this, barAction, action](bool visible) {
            barAction->setProperty(UserVisible, visible);
            applyVisibility(barAction, action);
            if (auto* button = qobject_cast<ActionButton*>(widgetForAction(barAction)))
                button->actionChanged();
        });
    }
    m_menuNeedsRebuild = false;
}

void WideBar::showVisibilityMenu(const QPoint& position)
{
    prepareVisibilityMenu();
    m_barMenu->popup(mapToGlobal(position));
}

QByteArray WideBar::getHash() const
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Taken over the texts in bar order, so renaming a command changes the hash, while separators
    // and spacers do not count.
    for (const BarEntry& entry : m_entries) {
        if (entry.type != BarEntry::Type::Action)
            continue;
        hash.addData(entry.menuAction->text().toLatin1());
    }
    return hash.result().toBase64();
}

QByteArray WideBar::getVisibilityState() const
{
    // One digit per command, then a comma and the hash: three commands with the second hidden by
    // the user give 101 before the comma. A command that hides itself still counts as 1 if the
    // user left it on.
    QByteArray state;
    for (const BarEntry& entry : m_entries) {
        if (entry.type != BarEntry::Type::Action)
            continue;
        state.append(entry.barAction->property(UserVisible).toBool() ? '1' : '0');
    }
    state.append(',');
    state.append(getHash());
    return state;
}

void WideBar::setVisibilityState(QByteArray&& state)
{
    // Base64 has no comma, so a state from getVisibilityState splits into exactly two pieces. One
    // whose hash differs is ignored and the present choices stay.
    const QList<QByteArray> pieces = state.split(',');
    if (pieces.size() < 2 || pieces.last() != getHash())
        return;
    const QByteArray& bits = pieces.first();
    int index = 0;
    for (BarEntry& entry : m_entries) {
        if (entry.type != BarEntry::Type::Action)
            continue;
        // With fewer digits than commands, the remaining buttons keep their setting.
        if (index >= bits.size())
            break;
        entry.barAction->setProperty(UserVisible, bits.at(index) == '1');
        applyVisibility(entry.barAction, entry.menuAction);
        if (auto* button = qobject_cast<ActionButton*>(widgetForAction(entry.barAction)))
            button->actionChanged();
        ++index;
    }
    // The ticks in a menu built earlier no longer match.
    m_menuNeedsRebuild = true;
}
