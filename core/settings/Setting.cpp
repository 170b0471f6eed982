#include "Setting.h"

#include "SettingsObject.h"

Setting::Setting(QStringList configKeys, QVariant defaultValue)
    : m_configKeys(std::move(configKeys)), m_defaultValue(std::move(defaultValue))
{
}

QString Setting::id() const
{
    return m_configKeys.isEmpty() ? QString() : m_configKeys.first();
}

QStringList Setting::configKeys() const
{
    return m_configKeys;
}

QVariant Setting::get() const
{
    if (!m_storage)
        return defValue();
    QVariant value = m_storage->retrieveValue(*this);
    return value.isValid() ? value : defValue();
}

QVariant Setting::defValue() const
{
    return m_defaultValue;
}

void Setting::set(QVariant value)
{
    Q_EMIT SettingChanged(*this, value);
}

void Setting::reset()
{
    Q_EMIT settingReset(*this);
}
