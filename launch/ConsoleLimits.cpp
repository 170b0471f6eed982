#include "ConsoleLimits.h"

#include <QDebug>

#include "settings/SettingsObject.h"

namespace {
// The global default, for settings objects that never registered the key.
constexpr int kDefaultConsoleMaxLines = 100000;
}  // namespace

int getConsoleMaxLines(const SettingsObject& settings)
{
    const QString key = QStringLiteral("ConsoleMaxLines");
    bool isNumber = false;
    const int lines = settings.get(key).toInt(&isNumber);
    // Only a hand-edited file holds less than one line; a log without room would show nothing.
    if (isNumber && lines >= 1)
        return lines;

    int fallback = kDefaultConsoleMaxLines;
    if (const auto setting = settings.getSetting(key)) {
        bool defaultIsNumber = false;
        const int value = setting->defValue().toInt(&defaultIsNumber);
        if (defaultIsNumber && value >= 1)
            fallback = value;
    }
    qWarning() << "ConsoleMaxLines has nonsensical value, defaulting to" << fallback;
    return fallback;
}

bool shouldStopOnConsoleOverflow(const SettingsObject& settings)
{
    return settings.get(QStringLiteral("ConsoleOverflowStop")).toBool();
}
