#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QVariantMap>

// The environment that puts a game on the discrete graphics card, as the GPU switching
// service (switcheroo-control on the D-Bus system bus) describes it.
namespace GpuSwitching {

// Asks the service for its cards and applies the first discrete card's environment. False when
// there is no system bus, no service, an error reply, no reply within the time-out (half a second:
// this runs on the GUI thread) or no discrete card.
bool applyDiscreteGpuEnvironment(QProcessEnvironment& environment, int timeoutMs = 500);

// The card choice on the service's answer, one map per card in the service's order: a card is
// discrete by its "Discrete" flag, or without one when it is not the "Default"; the first discrete
// card's "Environment" list is read as name and value pairs. False when no card is discrete.
bool applyDiscreteGpuEnvironment(const QList<QVariantMap>& gpus, QProcessEnvironment& environment);

}  // namespace GpuSwitching
