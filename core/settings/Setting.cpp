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

// The registry is told directly rather than through four connections per setting: instances
// register dozens of settings each, and the connections were most of their cost. The order is
// the one the connections had: storage first, then the registry's listeners, then the setting's.
void Setting::set(QVariant value)
{
    if (SettingsObject* storage = m_storage.data()) {
        storage->changeSetting(*this, value);
        Q_EMIT storage->SettingChanged(*this, value);
    }
    Q_EMIT SettingChanged(*this, value);
}

void Setting::reset()
{
    if (SettingsObject* storage = m_storage.data()) {
        storage->resetSetting(*this);
        Q_EMIT storage->settingReset(*this);
    }
    Q_EMIT settingReset(*this);
}
