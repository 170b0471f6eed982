#include "PassthroughSetting.h"

PassthroughSetting::PassthroughSetting(std::shared_ptr<Setting> other, std::shared_ptr<Setting> gate)
    : Setting(other->configKeys(), QVariant()), m_other(std::move(other)), m_gate(std::move(gate))
{
}

bool PassthroughSetting::isOverriding() const
{
    return m_gate && m_gate->get().toBool();
}

QVariant PassthroughSetting::get() const
{
    if (isOverriding())
        return Setting::get();
    return m_other->get();
}

QVariant PassthroughSetting::defValue() const
{
    if (isOverriding())
        return m_other->get();
    return m_other->defValue();
}

void PassthroughSetting::set(QVariant value)
{
    if (isOverriding())
        Setting::set(value);
    m_other->set(std::move(value));
}

void PassthroughSetting::reset()
{
    if (isOverriding())
        Setting::reset();
    m_other->reset();
}
