/*
 * Lays an opaque notice with a retry button over an item view's viewport. It starts hidden;
 * showFailure fills and shows it, and the button hides it and emits retryRequested, leaving the
 * loading to the receiver. An event filter on the viewport keeps the two the same size.
 */
#include "ListFailureNotice.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ListFailureNotice::ListFailureNotice(QAbstractItemView* view) : QWidget(view->viewport())
{
    setObjectName(QStringLiteral("listFailureNotice"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("listFailureLabel"));
    // The reason comes from a server.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_label);
    m_retryButton = new QPushButton(tr("Try again"), this);
    m_retryButton->setObjectName(QStringLiteral("listRetryButton"));
    layout->addWidget(m_retryButton, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(m_retryButton, &QPushButton::clicked, this, [this] {
        // Hidden before the signal: a receiver that fails at once and calls showFailure would
        // otherwise have its notice hidden again.
        hide();
        Q_EMIT retryRequested();
    });
    view->viewport()->installEventFilter(this);
    setGeometry(view->viewport()->rect());
    hide();
}

void ListFailureNotice::showFailure(const QString& reason)
{
    m_label->setText(reason.isEmpty() ? tr("The list could not be loaded.") : tr("The list could not be loaded:\n%1").arg(reason));
    setGeometry(parentWidget()->rect());
    show();
    // Puts the notice above other children of the viewport.
    raise();
}

QString ListFailureNotice::text() const
{
    return m_label->text();
}

bool ListFailureNotice::eventFilter(QObject* watched, QEvent* event)
{
    // No layout manages the viewport's children, so the notice must follow each resize itself.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
