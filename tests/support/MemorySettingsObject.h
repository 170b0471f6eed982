#pragma once

#include <QMap>

#include "settings/SettingsObject.h"

// A settings registry kept in memory, for tests of code that only needs a SettingsObject.
// It counts the writes that a file-backed registry would make, with the same suspend rules.
class MemorySettingsObject : public SettingsObject {
    Q_OBJECT
public:
    using SettingsObject::SettingsObject;

    void suspendSave() override { m_suspended = true; }
    void resumeSave() override;

    // The stored values by key, aliases included.
    QMap<QString, QVariant>& values() { return m_values; }
    int saveCount() const { return m_saveCount; }

protected Q_SLOTS:
    void changeSetting(const Setting& setting, QVariant value) override;
    void resetSetting(const Setting& setting) override;

protected:
    QVariant retrieveValue(const Setting& setting) override;

private:
    void save();

    QMap<QString, QVariant> m_values;
    bool m_suspended = false;
    bool m_heldBack = false;
    int m_saveCount = 0;
};
