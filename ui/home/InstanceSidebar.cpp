/*
 * Builds a search field over a list view and links the two by a timer and shortcuts. Typed text
 * restarts the timer, whose timeout calls applySearch() to hand the text to the model's filter;
 * enterResults() and clearSearch() stop the timer and apply the text at once. Changes of the
 * current row go back to the model through keepShown(), so filter and selection work on the same
 * row.
 */
#include "InstanceSidebar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QResizeEvent>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "InstanceSidebarDelegate.h"
#include "InstanceSidebarModel.h"
#include "widgets/TarvelUI.h"

InstanceSidebar::InstanceSidebar(QAction* addInstanceAction, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("instanceSidebar"));
    setFixedWidth(300);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(4, 0, 0, 0);
    auto* caption = new QLabel(tr("INSTANCES"), this);
    caption->setObjectName(QStringLiteral("sidebarCaption"));
    caption->setFont(Tarvel::UI::pixelFont(10, true));
    header->addWidget(caption);
    header->addStretch(1);
    auto* add = new QToolButton(this);
    add->setObjectName(QStringLiteral("sidebarAddButton"));
    if (addInstanceAction)
        add->setDefaultAction(addInstanceAction);
    add->setToolButtonStyle(Qt::ToolButtonIconOnly);
    add->setCursor(Qt::PointingHandCursor);
    Tarvel::UI::markKeyboardFocus(add);
    header->addWidget(add);
    layout->addLayout(header);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("instanceSearch"));
    m_search->setPlaceholderText(tr("Search instances…"));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);

    m_model = new InstanceSidebarModel(this);
    m_delegate = new InstanceSidebarDelegate(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("instanceSidebarList"));
    // Setting the model gives the view its selection model, so this must come before the
    // currentChanged connection at the end of the constructor. Setting another model later would
    // replace the selection model and leave that connection on the old one.
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    // Lets the view take one row's size for all of them. This holds because the delegate's
    // sizeHint() ignores the index; rows of differing height would need it off.
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows span the viewport: laid out again when a scroll bar takes or gives back its room.
    m_list->viewport()->installEventFilter(this);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_list->setEditTriggers(QAbstractItemView::EditKeyPressed);
    layout->addWidget(m_list, 1);

    // Typing is debounced so a quick word refilters once.
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(150);
    // start() on a running timer begins the interval anew: keys at 0, 100 and 200 ms lead to one
    // refilter at 350 ms. The qOverload picks the start() without arguments, so the text is not
    // passed along.
    connect(m_search, &QLineEdit::textChanged, m_searchTimer, qOverload<>(&QTimer::start));
    connect(m_searchTimer, &QTimer::timeout, this, &InstanceSidebar::applySearch);

    m_findShortcut = new QShortcut(QKeySequence::Find, this);
    // Works wherever the focus is within the window, while the shortcuts below act only when the
    // search field itself has it.
    m_findShortcut->setContext(Qt::WindowShortcut);
    connect(m_findShortcut, &QShortcut::activated, this, [this] {
        m_search->setFocus(Qt::OtherFocusReason);
        m_search->selectAll();
    });
    m_escapeShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), m_search);
    m_escapeShortcut->setContext(Qt::WidgetShortcut);
    connect(m_escapeShortcut, &QShortcut::activated, this, [this] {
        // Clearing goes through textChanged, so the full list returns after the typing pause,
        // unlike in clearSearch().
        m_search->clear();
        m_list->setFocus();
    });
    // Down and Return lead from the search into its results, as a search field over a list does.
    m_downShortcut = new QShortcut(QKeySequence(Qt::Key_Down), m_search);
    m_downShortcut->setContext(Qt::WidgetShortcut);
    connect(m_downShortcut, &QShortcut::activated, this, &InstanceSidebar::enterResults);
    connect(m_search, &QLineEdit::returnPressed, this, &InstanceSidebar::enterResults);

    // A rename or a new group keeps the current row in view even where the search no longer
    // matches it, so the current instance never changes under the user's hands.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, m_model,
            [this](const QModelIndex& current) { m_model->keepShown(current); });
}

// Moves the keyboard focus to the first row that matches the search.
void InstanceSidebar::enterResults()
{
    // The typed text counts even before the pause that would apply it.
    if (m_searchTimer->isActive()) {
        // Stopped first, or the timeout would apply the same text a second time.
        m_searchTimer->stop();
        applySearch();
    }
    const QModelIndex first = m_model->index(0, 0);
    // With no match the focus stays in the search field, so the user can go on typing.
    if (!first.isValid())
        return;
    // Selects the row as well as making it current, and drops the former selection.
    m_list->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
    m_list->scrollTo(first);
    m_list->setFocus(Qt::OtherFocusReason);
}

void InstanceSidebar::clearSearch()
{
    m_search->clear();
    // The order matters: clear() may have just started the timer through textChanged, so it is
    // stopped afterwards. Stopped before, it would run again and filter once more.
    m_searchTimer->stop();
    applySearch();
}

bool InstanceSidebar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        // A change of height alone needs no new layout. The filter runs before the viewport has
        // handled the resize, so the layout is queued until that is done.
        if (resize->size().width() != resize->oldSize().width())
            QMetaObject::invokeMethod(m_list, &QListView::doItemsLayout, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void InstanceSidebar::applySearch()
{
    m_model->setFilterText(m_search->text());
}
