#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <memory>

class SettingsObject;

// One named entry of a settings registry. It knows its keys and its default; its value
// is kept by the registry that registered it, which listens to the change signals.
// Always held by std::shared_ptr: by its registry and by the settings that link to it.
class Setting : public QObject {
    Q_OBJECT
public:
    // The first key is the id; the others are legacy names of the same value.
    explicit Setting(QStringList configKeys, QVariant defaultValue = QVariant());
    ~Setting() override = default;

    virtual QString id() const;
    virtual QStringList configKeys() const;
    // The stored value, or the default when nothing valid is stored.
    virtual QVariant get() const;
    virtual QVariant defValue() const;

Q_SIGNALS:
    void SettingChanged(const Setting& setting, const QVariant& value);
    void settingReset(const Setting& setting);

public Q_SLOTS:
    // Only announce; the owning registry stores or removes the value.
    virtual void set(QVariant value);
    virtual void reset();

private:
    friend class SettingsObject;

    QStringList m_configKeys;
    QVariant m_defaultValue;
    // Guarded: a setting kept alive by another registry must not reach a destroyed owner.
    QPointer<SettingsObject> m_storage;
};
