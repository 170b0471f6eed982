#include "SettingsObject.h"

#include <QDebug>

#include <algorithm>

#include "OverrideSetting.h"
#include "PassthroughSetting.h"

int SettingsTable::add(QStringList keys, QVariant defaultValue)
{
    Q_ASSERT(!keys.isEmpty() && !m_index.contains(keys.first()));
    const int index = int(m_entries.size());
    m_index.insert(keys.first(), index);
    m_entries.append(Entry{std::move(keys), std::move(defaultValue), false, -1});
    return index;
}

int SettingsTable::addFollower(const QString& id, int gate, QVariant fallbackDefault)
{
    Q_ASSERT(!m_index.contains(id) && gate < int(m_entries.size()));
    const int index = int(m_entries.size());
    m_index.insert(id, index);
    m_entries.append(Entry{QStringList{id}, std::move(fallbackDefault), true, gate});
    return index;
}

SettingsObject::SettingsObject(QObject* parent) : QObject(parent)
{
}

SettingsObject::~SettingsObject()
{
    m_settings.clear();
}

std::shared_ptr<Setting> SettingsObject::adopt(std::shared_ptr<Setting> setting) const
{
    // The setting tells its registry of changes itself (Setting::set and reset). Declared settings
    // are adopted by const readers, so the registry is reached through a const this.
    setting->m_storage = const_cast<SettingsObject*>(this);
    const QString id = setting->id();
    const auto slot = slotFor(id);
    if (slot != m_settings.end() && slot->first == id)
        slot->second = setting;
    else
        m_settings.emplace(slot, id, setting);
    return setting;
}

std::vector<SettingsObject::Entry>::iterator SettingsObject::slotFor(const QString& id) const
{
    return std::lower_bound(m_settings.begin(), m_settings.end(), id,
                            [](const Entry& entry, const QString& key) { return entry.first < key; });
}

std::shared_ptr<Setting> SettingsObject::find(const QString& id) const
{
    const auto slot = slotFor(id);
    return slot != m_settings.end() && slot->first == id ? slot->second : nullptr;
}

bool SettingsObject::isTaken(const QString& id) const
{
    if (find(id))
        return true;
    for (const Declared& declared : m_declared) {
        const int index = declared.table->indexOf(id);
        if (index >= 0 && declared.entries[size_t(index)].waiting)
            return true;
    }
    return false;
}

void SettingsObject::declare(std::shared_ptr<const SettingsTable> table, const SettingsObject* others)
{
    if (!table)
        return;
    const QList<SettingsTable::Entry>& entries = table->entries();
    Declared declared;
    declared.entries.resize(size_t(entries.size()));
    for (Declared::Slot& slot : declared.entries)
        slot.waiting = true;
    // The ids taken already are few (an instance's registry holds one or two settings by now), so
    // they are looked up in the table rather than each entry in the registry.
    const auto take = [&](const QString& id) {
        const int index = table->indexOf(id);
        if (index >= 0)
            declared.entries[size_t(index)].waiting = false;
    };
    for (const Entry& entry : m_settings)
        take(entry.first);
    for (const Declared& earlier : m_declared) {
        for (size_t i = 0; i < earlier.entries.size(); ++i) {
            if (earlier.entries[i].waiting)
                take(earlier.table->entries().at(qsizetype(i)).keys.first());
        }
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const SettingsTable::Entry& entry = entries.at(i);
        Declared::Slot& slot = declared.entries[size_t(i)];
        if (!slot.waiting) {
            qCritical("Failed to register setting %s. ID already exists.", qUtf8Printable(entry.keys.first()));
            continue;
        }
        if (!entry.follower)
            continue;
        slot.other = others ? others->getSetting(entry.keys.first()) : nullptr;
        // A gate refused above is no gate: the follower passes through.
        slot.gateless = entry.gate < 0 || !declared.entries[size_t(entry.gate)].waiting;
    }
    m_declared.push_back(std::move(declared));
    m_declared.back().table = std::move(table);
}

std::shared_ptr<Setting> SettingsObject::buildDeclared(const QString& id) const
{
    for (Declared& declared : m_declared) {
        const int index = declared.table->indexOf(id);
        if (index >= 0 && declared.entries[size_t(index)].waiting)
            return build(declared, index);
    }
    return nullptr;
}

std::shared_ptr<Setting> SettingsObject::build(Declared& declared, int index) const
{
    const SettingsTable::Entry& entry = declared.table->entries().at(index);
    Declared::Slot& slot = declared.entries[size_t(index)];
    slot.waiting = false;
    if (!entry.follower || !slot.other)
        return adopt(std::make_shared<Setting>(entry.keys, entry.defaultValue));
    std::shared_ptr<Setting> other = std::move(slot.other);
    if (slot.gateless)
        return adopt(std::make_shared<PassthroughSetting>(std::move(other), nullptr));
    // The gate is the table's own setting of that id, built now if it still waits.
    std::shared_ptr<Setting> gate = getSetting(declared.table->entries().at(entry.gate).keys.first());
    return adopt(std::make_shared<OverrideSetting>(std::move(other), std::move(gate)));
}

void SettingsObject::buildAllDeclared()
{
    // A build may add nothing to m_declared, so indices stay valid.
    for (Declared& declared : m_declared) {
        for (size_t i = 0; i < declared.entries.size(); ++i) {
            if (declared.entries[i].waiting)
                build(declared, int(i));
        }
    }
    m_declared.clear();
}

std::shared_ptr<Setting> SettingsObject::registerSetting(QStringList keys, QVariant defaultValue)
{
    if (keys.isEmpty())
        return nullptr;
    if (isTaken(keys.first())) {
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
    if (isTaken(other->id())) {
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
    if (isTaken(other->id())) {
        qCritical("Failed to register setting %s. ID already exists.", qUtf8Printable(other->id()));
        return nullptr;
    }
    return adopt(std::make_shared<PassthroughSetting>(std::move(other), std::move(gate)));
}

std::shared_ptr<Setting> SettingsObject::getSetting(const QString& id) const
{
    if (std::shared_ptr<Setting> found = find(id))
        return found;
    return m_declared.empty() ? nullptr : buildDeclared(id);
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

QStringList SettingsObject::ids()
{
    buildAllDeclared();
    QStringList ids;
    ids.reserve(qsizetype(m_settings.size()));
    for (const Entry& entry : m_settings)
        ids.append(entry.first);
    return ids;
}

bool SettingsObject::reload()
{
    buildAllDeclared();
    // A snapshot in id order: a listener may register settings while we announce.
    QList<std::shared_ptr<Setting>> settings;
    settings.reserve(qsizetype(m_settings.size()));
    for (const Entry& entry : m_settings)
        settings.append(entry.second);
    for (const auto& setting : settings)
        setting->set(setting->get());
    return true;
}
