#include "SettingsObject.h"

#include <QDebug>

#include <algorithm>

#include "OverrideSetting.h"
#include "PassthroughSetting.h"

SettingsObject::SettingsObject(QObject* parent) : QObject(parent)
{
}

SettingsObject::~SettingsObject()
{
    m_settings.clear();
}

std::shared_ptr<Setting> SettingsObject::adopt(std::shared_ptr<Setting> setting)
{
    // The setting tells its registry of changes itself (Setting::set and reset).
    setting->m_storage = this;
    m_settings.insert(setting->id(), setting);
    return setting;
}

std::shared_ptr<Setting> SettingsObject::registerSetting(QStringList keys, QVariant defaultValue)
{
    if (keys.isEmpty())
        return nullptr;
    if (m_settings.contains(keys.first())) {
        qCritical("Failed to register setting %s. ID already exists.", qUtf8Printable(keys.first()));
        return nullptr;
    }
    return adopt(std::make_shared<Setting>(std::move(keys), std::move(defaultValue)));
}

std::shared_ptr<Setting> SettingsObject::registerSetting(const QString& id, QVariant defaultValue)
{
    return registerSetting(QStringList{id}, std::move(defaultValue));
}

std::shared_ptr<Setting> SettingsObject::getOrRegisterSetting(const QString& id, QVariant defaultValue)
{
    if (auto existing = getSetting(id))
        return existing;
    return registerSetting(id, std::move(defaultValue));
}

std::shared_ptr<Setting> SettingsObject::registerOverride(std::shared_ptr<Setting> other, std::shared_ptr<Setting> gate)
{
    if (!other || !gate) {
        qCritical() << "Failed to register an override setting without the setting it overrides or its gate.";
        return nullptr;
    }
    if (m_settings.contains(other->id())) {
        qCritical("Failed to register setting %s. ID already exists.", qUtf8Printable(other->id()));
        return nullptr;
    }
    return adopt(std::make_shared<OverrideSetting>(std::move(other), std::move(gate)));
}

std::shared_ptr<Setting> SettingsObject::registerPassthrough(std::shared_ptr<Setting> other, std::shared_ptr<Setting> gate)
{
    if (!other) {
        qCritical() << "Failed to register a pass-through setting without the setting it passes through to.";
        return nullptr;
    }
    if (m_settings.contains(other->id())) {
        qCritical("Failed to register setting %s. ID already exists.", qUtf8Printable(other->id()));
        return nullptr;
    }
    return adopt(std::make_shared<PassthroughSetting>(std::move(other), std::move(gate)));
}

std::shared_ptr<Setting> SettingsObject::getSetting(const QString& id) const
{
    return m_settings.value(id);
}

QVariant SettingsObject::get(const QString& id) const
{
    auto setting = getSetting(id);
    return setting ? setting->get() : QVariant();
}

bool SettingsObject::set(const QString& id, QVariant value)
{
    auto setting = getSetting(id);
    if (!setting) {
        qCritical("Error changing setting %s. Setting doesn't exist.", qUtf8Printable(id));
        return false;
    }
    setting->set(std::move(value));
    return true;
}

void SettingsObject::reset(const QString& id) const
{
    if (auto setting = getSetting(id))
        setting->reset();
}

bool SettingsObject::reload()
{
    // A snapshot in id order: a listener may register settings while we announce.
    QList<std::shared_ptr<Setting>> settings = m_settings.values();
    std::sort(settings.begin(), settings.end(), [](const auto& a, const auto& b) { return a->id() < b->id(); });
    for (const auto& setting : settings)
        setting->set(setting->get());
    return true;
}
