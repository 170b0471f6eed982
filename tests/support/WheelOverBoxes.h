#pragma once

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QStringList>
#include <QWheelEvent>

// Turns the mouse wheel one notch down over the middle of a widget, delivered to it as to the
// widget under the pointer.
inline void wheelDown(QWidget* widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

// The combo and spin boxes under root (enabled ones, which a wheel could change), each set where a
// wheel down would move it.
inline QList<QWidget*> wheelableBoxes(QWidget* root)
{
    QList<QWidget*> boxes;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isEnabled())
            continue;
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            if (combo->count() < 2)
                continue;
            combo->setCurrentIndex(0);
        } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            spin->setValue(spin->maximum());
        } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(widget)) {
            spin->setValue(spin->maximum());
        } else if (!qobject_cast<QAbstractSpinBox*>(widget)) {
            continue;
        }
        boxes.append(widget);
    }
    return boxes;
}

// What a box shows.
inline QString boxValue(QWidget* box)
{
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return QString::number(combo->currentIndex()) + QLatin1Char(' ') + combo->currentText();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(box))
        return spin->text();
    return QString();
}

// The names of the boxes under root that do not have the focus and still change on a wheel.
inline QStringList boxesTheWheelChanges(QWidget* root)
{
    QStringList changed;
    for (QWidget* box : wheelableBoxes(root)) {
        if (box->hasFocus())
            continue;
        const QString before = boxValue(box);
        wheelDown(box);
        if (boxValue(box) != before)
            changed.append(box->objectName().isEmpty() ? QString::fromLatin1(box->metaObject()->className()) : box->objectName());
    }
    return changed;
}
