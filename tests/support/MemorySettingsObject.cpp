/*
 * Keeps setting values in a map and counts saves instead of writing a file. Every change or reset
 * ends in save(), which while suspended only notes that one is due, so resumeSave() makes a single
 * save for any number of changes.
 */
#include "MemorySettingsObject.h"

void MemorySettingsObject::resumeSave()
{
    m_suspended = false;
    if (m_heldBack)
        save();
}

void MemorySettingsObject::changeSetting(const Setting& setting, QVariant value)
{
    // Clears every key of the setting, since retrieveValue() returns the first one found and an
    // old alias could otherwise outlive the change. An invalid value therefore acts as a reset.
    for (const QString& key : setting.configKeys())
        m_values.remove(key);
    if (value.isValid())
        m_values.insert(setting.id(), value);
    save();
}

void MemorySettingsObject::resetSetting(const Setting& setting)
{
    for (const QString& key : setting.configKeys())
        m_values.remove(key);
    save();
}

QVariant MemorySettingsObject::retrieveValue(const Setting& setting)
{
    for (const QString& key : setting.configKeys()) {
        auto it = m_values.constFind(key);
        if (it != m_values.cend())
            return it.value();
    }
    // An invalid QVariant means that nothing is stored.
    return QVariant();
}

void MemorySettingsObject::save()
{
    if (m_suspended) {
        m_heldBack = true;
        return;
    }
    m_heldBack = false;
    ++m_saveCount;
}
