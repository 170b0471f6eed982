#include "OverrideSetting.h"

OverrideSetting::OverrideSetting(std::shared_ptr<Setting> other, std::shared_ptr<Setting> gate)
    : Setting(other->configKeys(), QVariant()), m_other(std::move(other)), m_gate(std::move(gate))
{
}

bool OverrideSetting::isOverriding() const
{
    return m_gate->get().toBool();
}

QVariant OverrideSetting::get() const
{
    if (isOverriding())
        return Setting::get();
    return m_other->get();
}

// Without a value of its own the override shows what the other setting holds now, so
// switching the gate on changes nothing until something is written.
QVariant OverrideSetting::defValue() const
{
    return m_other->get();
}

void OverrideSetting::set(QVariant value)
{
    Setting::set(std::move(value));
}

void OverrideSetting::reset()
{
    Setting::reset();
}
