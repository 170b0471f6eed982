#pragma once

#include "Setting.h"

// A setting that stands for another registry's setting of the same id: while its gate
// is on it yields its own stored value, otherwise the other setting's. Its own value is
// kept while the gate is off, so switching the gate back on restores it.
class OverrideSetting : public Setting {
    Q_OBJECT
public:
    OverrideSetting(std::shared_ptr<Setting> other, std::shared_ptr<Setting> gate);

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
