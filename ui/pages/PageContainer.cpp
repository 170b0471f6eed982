/*
 * Builds the page list, header and page stack, and keeps them in step with one current page. The
 * list's selection drives everything: selectPage() and refreshContainer() only move the current
 * index, the selection model reports it to currentChanged(), and showPage() closes the old page
 * and opens the new one. The list works on filtered rows while the pages are kept in provider
 * order, so rows are mapped between the two models on the way.
 */
#include "PageContainer.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSpacerItem>
#include <QStackedLayout>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "BuildConfig.h"
#include "DesktopServices.h"
#include "pages/BasePage.h"
#include "pages/BasePageProvider.h"
#include "pages/PageEntryFilterModel.h"
#include "pages/PageModel.h"
#include "pages/PageSelectorDelegate.h"
#include "pages/PageView.h"
#include "widgets/NameLabel.h"
#include "widgets/TarvelUI.h"

// A null provider gives an empty container. The models and the selection connection must be ready
// before selectPage() at the end, as the first page is shown through that connection.
PageContainer::PageContainer(BasePageProvider* provider, const QString& defaultId, QWidget* parent) : QWidget(parent)
{
    createUi();

    const QList<BasePage*> pages = provider ? provider->getPages() : QList<BasePage*>();
    int counter = 0;
    for (BasePage* page : pages) {
        auto* widget = dynamic_cast<QWidget*>(page);
        if (widget) {
            widget->setParent(this);
            // The blank widget from createUi() holds index 0, so the first widget page gets stack
            // position 1.
            page->stackPosition = m_pageStack->addWidget(widget);
        }
        // Equals the page's row in m_pageModel, which selectPage() relies on to find the index.
        page->listPosition = counter++;
        page->setParentContainer(this);
        // A page may report at any time; the text is dropped unless that page is the current one.
        page->headerInfoCallback = [this](const QString& pageId, const QString& info) {
            if (m_currentPage && m_currentPage->id() == pageId)
                updateHeaderText(info);
        };
    }
    m_pageModel->setPages(pages);
    m_filterModel->setSourceModel(m_pageModel);
    m_filterModel->setFilterCaseSensitivity(Qt::CaseInsensitive);

    m_pageList->setIconSize(QSize(24, 24));
    m_pageList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pageList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pageList->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_pageList->setModel(m_filterModel);
    // Must follow setModel(), which gives the view a new selection model.
    connect(m_pageList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { currentChanged(current); });
    m_pageStack->setStackingMode(QStackedLayout::StackOne);
    m_pageList->setFocus();

    selectPage(defaultId);
}

void PageContainer::createUi()
{
    m_filterModel = new PageEntryFilterModel(this);
    m_pageModel = new PageModel(this);

    m_pageStack = new QStackedLayout;
    m_pageList = new PageView(this);
    m_pageList->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    m_pageList->setItemDelegate(new PageSelectorDelegate(m_pageList));
    m_pageList->setMouseTracking(true);
    m_pageList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pageList->setObjectName(QStringLiteral("pageSelector"));
    m_pageList->installEventFilter(this);

    // It shows instance names as they are written, shortened to the room the screen has.
    m_headerLabel = new NameLabel(this);
    m_headerLabel->setObjectName(QStringLiteral("pageHeaderTitle"));
    m_headerLabel->setFont(Tarvel::UI::pixelFont(10, true));

    auto* headerHLayout = new QHBoxLayout;
    const int leftMargin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    headerHLayout->addSpacerItem(new QSpacerItem(leftMargin, 0, QSizePolicy::Fixed, QSizePolicy::Ignored));
    headerHLayout->addWidget(m_headerLabel);
    headerHLayout->setContentsMargins(0, 6, 0, 0);

    m_pageStack->setContentsMargins(0, 0, 0, 0);
    // The blank page at index 0, shown while no page is current.
    m_pageStack->addWidget(new QWidget(this));

    m_captionLabel = new QLabel(this);
    m_captionLabel->setObjectName(QStringLiteral("sidebarCaption"));
    m_captionLabel->setFont(Tarvel::UI::pixelFont(9, true));
    m_captionLabel->hide();

    auto* leftColumn = new QVBoxLayout;
    leftColumn->setContentsMargins(4, 6, 0, 0);
    leftColumn->setSpacing(6);
    leftColumn->addWidget(m_captionLabel);
    leftColumn->addWidget(m_pageList);

    m_layout = new QGridLayout;
    m_layout->addLayout(headerHLayout, 0, 1, 1, 1);
    m_layout->addLayout(leftColumn, 0, 0, 3, 1);
    m_layout->addLayout(m_pageStack, 1, 1, 1, 1);
    m_layout->setColumnStretch(1, 4);
    m_layout->setContentsMargins(10, 8, 12, 8);
    m_layout->setHorizontalSpacing(10);
    setLayout(m_layout);

    m_pageList->setProperty("_kde_side_panel_view", true);
}

void PageContainer::addButtonRow(QWidget* buttons)
{
    m_layout->addWidget(buttons, 2, 1, 1, 2);
}

void PageContainer::addButtonRow(QLayout* buttons)
{
    m_layout->addLayout(buttons, 2, 1, 1, 2);
}

// The match must also be listed: a page that is filtered out has no valid proxy index, and the
// search then falls back to the first listed page. Choosing the page that is already current
// changes no row, so it is not closed and opened again.
bool PageContainer::selectPage(const QString& pageId)
{
    const QList<BasePage*>& pages = m_pageModel->pages();
    for (BasePage* page : pages) {
        if (page->id() != pageId)
            continue;
        const QModelIndex index = m_filterModel->mapFromSource(m_pageModel->index(page->listPosition));
        if (index.isValid()) {
            m_pageList->setCurrentIndex(index);
            return true;
        }
        break;
    }
    const QModelIndex first = m_filterModel->index(0, 0);
    if (first.isValid()) {
        m_pageList->setCurrentIndex(first);
        return true;
    }
    return false;
}

BasePage* PageContainer::getPage(const QString& pageId)
{
    for (BasePage* page : m_pageModel->pages())
        if (page->id() == pageId)
            return page;
    return nullptr;
}

// Filters again first, since the answers of shouldDisplay() may have changed. A current page that
// is still wanted stays; otherwise the first listed row takes over.
void PageContainer::refreshContainer()
{
    m_filterModel->invalidate();
    if (m_currentPage && m_currentPage->shouldDisplay())
        return;
    // With no current page (nothing was ever listed) this lists what became visible meanwhile.
    const QModelIndex first = m_filterModel->index(0, 0);
    if (first.isValid())
        m_pageList->setCurrentIndex(first);
}

bool PageContainer::requestClose()
{
    return m_parentContainer ? m_parentContainer->requestClose() : false;
}

void PageContainer::currentChanged(const QModelIndex& current)
{
    // With the first page hidden, row 0 of the list is row 1 of the page model.
    const int row = current.isValid() ? m_filterModel->mapToSource(current).row() : -1;
    BasePage* selected = row >= 0 ? m_pageModel->pages().value(row) : nullptr;
    // Emitted before showPage(), so selectedPage() still returns the previous page in directly
    // connected slots.
    Q_EMIT selectedPageChanged(m_currentPage, selected);
    showPage(row);
}

// The order matters: the old page stops its work before the new one starts, and the plain header
// is set before opened(), so header info that a page reports while opening passes the current page
// check and is not overwritten.
void PageContainer::showPage(int row)
{
    if (m_currentPage)
        m_currentPage->closed();
    m_currentPage = row >= 0 ? m_pageModel->pages().value(row) : nullptr;
    if (m_currentPage) {
        m_pageStack->setCurrentIndex(m_currentPage->stackPosition);
        updateHeaderText();
        m_currentPage->opened();
    } else {
        m_pageStack->setCurrentIndex(0);
        m_headerLabel->setText(QString());
    }
}

// With the prefix "Home", the title "Mods" and the info " (3)" the header reads "Home > Mods (3)";
// a prefix equal to the title is left out. The info is not stored, so a call without it removes
// it.
void PageContainer::updateHeaderText(const QString& info)
{
    if (!m_currentPage) {
        m_headerLabel->setText(QString());
        return;
    }
    const QString title = m_currentPage->displayName();
    if (!headerPrefix.isEmpty() && headerPrefix != title)
        m_headerLabel->setText(headerPrefix + QStringLiteral(" > ") + title + info);
    else
        m_headerLabel->setText(title + info);
}

void PageContainer::setCaptionText(const QString& text)
{
    m_captionLabel->setText(text);
    updateCaptionVisibility();
}

void PageContainer::updateCaptionVisibility()
{
    // isHidden() asks whether the list itself was hidden, so the result is right even before the
    // window is on screen.
    m_captionLabel->setVisible(!m_captionLabel->text().isEmpty() && !m_pageList->isHidden());
}

bool PageContainer::eventFilter(QObject* watched, QEvent* event)
{
    // The two ToParent events also report a list that is shown or hidden while its window is not
    // visible, when plain Show and Hide do not come.
    if (watched == m_pageList && (event->type() == QEvent::Show || event->type() == QEvent::Hide || event->type() == QEvent::ShowToParent ||
                                  event->type() == QEvent::HideToParent))
        updateCaptionVisibility();
    return QWidget::eventFilter(watched, event);
}

void PageContainer::help()
{
    if (!m_currentPage)
        return;
    const QString pageName = m_currentPage->helpPage();
    if (pageName.isEmpty())
        return;
    DesktopServices::openUrl(QUrl(QString(BuildConfig.helpUrlTemplate).replace(QStringLiteral("%1"), pageName)));
}

void PageContainer::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        if (m_currentPage)
            updateHeaderText();
        // Pages that are not current have their widgets too, so they are told as well.
        for (BasePage* page : m_pageModel->pages())
            page->retranslate();
    }
    QWidget::changeEvent(event);
}

// Pages before the refusing one have already applied and are not rolled back; those after it are
// not asked.
bool PageContainer::applyAll()
{
    for (BasePage* page : m_pageModel->pages())
        if (!page->apply())
            return false;
    return true;
}

void PageContainer::reloadAll()
{
    for (BasePage* page : m_pageModel->pages())
        page->reloadSettings();
}

// A refusal returns before closed() is called, so the current page goes on working in the window
// that stays open.
bool PageContainer::applyAllForClose()
{
    if (!applyAll())
        return false;
    if (m_currentPage)
        m_currentPage->closed();
    return true;
}
