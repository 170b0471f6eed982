#pragma once

#include "Setting.h"

// A setting that reads and writes another registry's setting of the same id. With a gate
// that is on it also keeps a local copy, which it then returns; without a gate (or with
// the gate off) it is a plain window onto the other setting.
class PassthroughSetting : public Setting {
    Q_OBJECT
public:
    // The gate may be null.
    PassthroughSetting(std::shared_ptr<Setting> other, std::shared_ptr<Setting> gate);

    QVariant get() const override;
    QVariant defValue() const override;

public Q_SLOTS:
    void set(QVariant value) override;
    void reset() override;

private:
    bool isOverriding() const;

    std::shared_ptr<Setting> m_other;
    std::shared_ptr<Setting> m_gate;
};
