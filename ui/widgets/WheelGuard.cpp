/*
 * Filters events of a form's root and of the combo and spin boxes below it. A Show of the root
 * runs guardBoxes, which takes on boxes added since the last pass; a wheel over a box without the
 * focus is sent to the nearest enclosing scroll area instead.
 */
#include "WheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QWheelEvent>

namespace {
const char* const kGuarded = "tarvelWheelGuarded";

bool isBox(const QObject* object)
{
    return qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object);
}
}  // namespace

WheelGuard::WheelGuard(QWidget* root) : QObject(root), m_root(root)
{
    root->installEventFilter(this);
    guardBoxes();
}

void WheelGuard::install(QWidget* root)
{
    // Only direct children count, so a second call for the same root does nothing, while a guard
    // on a nested form does not prevent one here.
    if (root && !root->findChild<WheelGuard*>(QString(), Qt::FindDirectChildrenOnly))
        new WheelGuard(root);
}

void WheelGuard::guardBoxes()
{
    const QList<QWidget*> widgets = m_root->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        // The mark sits on the box itself, so two guards with nested roots do not both take it.
        if (!isBox(widget) || widget->property(kGuarded).toBool())
            continue;
        widget->setProperty(kGuarded, true);
        // Qt gives these boxes the focus on a wheel, after which the wheel changes them.
        if (widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        widget->installEventFilter(this);
    }
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_root) {
        if (event->type() == QEvent::Show)
            guardBoxes();
        return false;
    }
    if (event->type() != QEvent::Wheel || !isBox(watched))
        return false;
    auto* box = static_cast<QWidget*>(watched);
    if (box->hasFocus())
        return false;
    QWidget* area = box->parentWidget();
    while (area && !qobject_cast<QAbstractScrollArea*>(area))
        area = area->parentWidget();
    // Without a scroll area around the box the wheel is still swallowed.
    if (area) {
        QWidget* viewport = static_cast<QAbstractScrollArea*>(area)->viewport();
        auto* wheel = static_cast<QWheelEvent*>(event);
        // The copy needs its position in the viewport's coordinates, as the original's is relative
        // to the box.
        QWheelEvent forwarded(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), wheel->pixelDelta(),
                              wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                              wheel->source(), wheel->pointingDevice());
        QCoreApplication::sendEvent(viewport, &forwarded);
    }
    // Handled here: the box does not change, and the page is not scrolled a second time.
    event->accept();
    return true;
}
