#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "Setting.h"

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

    // By id only: an alias finds nothing.
    std::shared_ptr<Setting> getSetting(const QString& id) const;
    QVariant get(const QString& id) const;
    bool set(const QString& id, QVariant value);
    void reset(const QString& id) const;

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

    std::shared_ptr<Setting> adopt(std::shared_ptr<Setting> setting);

    // Looked up by id on every read and registration: instances register dozens each.
    QHash<QString, std::shared_ptr<Setting>> m_settings;
};

using SettingsObjectPtr = std::shared_ptr<SettingsObject>;
