#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "Setting.h"

// A fixed list of settings that registries take on in one step (see SettingsObject::declare).
// Built once and shared by every registry that declares it.
class SettingsTable {
public:
    struct Entry {
        // The id first, then legacy names.
        QStringList keys;
        // Of a plain setting, or of a follower whose other setting does not exist.
        QVariant defaultValue;
        bool follower = false;
        // The table's entry of a follower's gate; -1 for none.
        int gate = -1;
    };

    // A plain setting, as registerSetting(keys, defaultValue). Returns its index.
    int add(QStringList keys, QVariant defaultValue = QVariant());
    // A follower of the other registry's setting of the same id: an override gated by the entry
    // at gate, or a passthrough without a gate (gate -1, or a gate whose id was taken). When the
    // other registry has no such setting it is a plain setting of fallbackDefault.
    int addFollower(const QString& id, int gate, QVariant fallbackDefault);

    const QList<Entry>& entries() const { return m_entries; }
    // The entry of that id, or -1.
    int indexOf(const QString& id) const { return m_index.value(id, -1); }

private:
    QList<Entry> m_entries;
    QHash<QString, int> m_index;
};

// The registry through which configuration is read and written: the global settings and
// each instance's settings are one each. Code registers every setting once, then reads
// and writes it by id. The registry owns the settings and routes their changes; a
// subclass decides where the values live.
class SettingsObject : public QObject {
    Q_OBJECT
public:
    explicit SettingsObject(QObject* parent = nullptr);
    ~SettingsObject() override;

    // keys: the id first, then legacy aliases. Null for an empty list or a taken id.
    std::shared_ptr<Setting> registerSetting(QStringList keys, QVariant defaultValue = QVariant());
    std::shared_ptr<Setting> registerSetting(const QString& id, QVariant defaultValue = QVariant());
    // The registered setting of that id (its own default kept), or a new one.
    std::shared_ptr<Setting> getOrRegisterSetting(const QString& id, QVariant defaultValue = QVariant());
    // Filed under the other setting's id; the value follows `other` unless `gate` is on.
    std::shared_ptr<Setting> registerOverride(std::shared_ptr<Setting> other, std::shared_ptr<Setting> gate);
    // Reads and writes go to `other`; `gate` may be null.
    std::shared_ptr<Setting> registerPassthrough(std::shared_ptr<Setting> other, std::shared_ptr<Setting> gate);
    // Registers the table's settings as registering them one by one in table order would, with
    // followers following others' settings; a taken id is refused in the same way. Each setting
    // is built only when first asked for (by id, or by reload()): a list of instances declares
    // dozens per instance and reads a handful. Which of others' settings a follower follows is
    // settled now.
    void declare(std::shared_ptr<const SettingsTable> table, const SettingsObject* others);

    // By id only: an alias finds nothing.
    std::shared_ptr<Setting> getSetting(const QString& id) const;
    QVariant get(const QString& id) const;
    bool set(const QString& id, QVariant value);
    void reset(const QString& id) const;

    // The ids of every setting registered or declared, in id order.
    QStringList ids();

    // Re-announces the current value of every setting, in id order.
    virtual bool reload();
    // Hold writes back until resumeSave(), which writes what was held.
    virtual void suspendSave() = 0;
    virtual void resumeSave() = 0;

Q_SIGNALS:
    void SettingChanged(const Setting& setting, QVariant value);
    void settingReset(const Setting& setting);

protected Q_SLOTS:
    virtual void changeSetting(const Setting& setting, QVariant value) = 0;
    virtual void resetSetting(const Setting& setting) = 0;

protected:
    // The stored value, or an invalid QVariant when none is stored.
    virtual QVariant retrieveValue(const Setting& setting) = 0;

private:
    friend class Setting;

    // A declared table and what is left of it to build.
    struct Declared {
        struct Slot {
            // For a follower: the setting it follows, found when declared.
            std::shared_ptr<Setting> other;
            bool waiting = false;
            // A follower whose gate could not be registered passes through.
            bool gateless = false;
        };
        std::shared_ptr<const SettingsTable> table;
        std::vector<Slot> entries;
    };

    std::shared_ptr<Setting> adopt(std::shared_ptr<Setting> setting) const;
    bool isTaken(const QString& id) const;
    // Builds the declared setting of that id if it waits; null otherwise.
    std::shared_ptr<Setting> buildDeclared(const QString& id) const;
    std::shared_ptr<Setting> build(Declared& declared, int index) const;
    void buildAllDeclared();

    using Entry = std::pair<QString, std::shared_ptr<Setting>>;
    // The entry of that id, or where it would go.
    std::vector<Entry>::iterator slotFor(const QString& id) const;
    std::shared_ptr<Setting> find(const QString& id) const;

    // In id order, looked up by id on every read and registration. Declared settings join it
    // when first asked for, from const readers too. An instance's registry holds a few, where a
    // hash took 2 KB for its first block alone.
    mutable std::vector<Entry> m_settings;
    mutable std::vector<Declared> m_declared;
};

using SettingsObjectPtr = std::shared_ptr<SettingsObject>;
