/*
 * Wraps a single log page in a window of its own and, with no page container around it, tells the
 * page itself when it opens and closes.
 */
#include "ViewLogWindow.h"

#include <QCloseEvent>
#include <QIcon>

#include "pages/instance/OtherLogsPage.h"
#include "widgets/OpeningSize.h"

ViewLogWindow::ViewLogWindow(QWidget* parent) : QMainWindow(parent)
{
    auto* page = new OtherLogsPage(QStringLiteral("launcher-logs"), tr("Launcher Logs"), QStringLiteral("Launcher-Logs"));
    m_page = page;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon::fromTheme(QStringLiteral("log")));
    setWindowTitle(tr("View Launcher Logs"));
    setCentralWidget(page);
    setMinimumSize(page->size());
    setContentsMargins(6, 6, 0, 6);
    Tarvel::UI::openRoomy(this);
    m_page->opened();
    show();
}

void ViewLogWindow::closeEvent(QCloseEvent* event)
{
    // Pairs with opened() in the constructor and runs while the page still exists.
    m_page->closed();
    Q_EMIT isClosing();
    event->accept();
}
