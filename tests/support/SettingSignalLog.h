#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>

#include "settings/Setting.h"

// Records the change and reset signals of a setting or a registry. (QSignalSpy cannot
// keep their `const Setting&` arguments.)
class SettingSignalLog : public QObject {
public:
    template <typename Source>
    explicit SettingSignalLog(Source* source)
    {
        connect(source, &Source::SettingChanged, this, [this](const Setting& setting, const QVariant& value) {
            changedIds << setting.id();
            changedValues << value;
        });
        connect(source, &Source::settingReset, this, [this](const Setting& setting) { resetIds << setting.id(); });
    }

    QStringList changedIds;
    QVariantList changedValues;
    QStringList resetIds;
};
