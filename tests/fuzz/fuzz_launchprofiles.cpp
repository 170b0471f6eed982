// The launch profiles and mod profiles stored in an instance's settings.
#include "FuzzSupport.h"
#include "MemorySettingsObject.h"
#include "profiles/LaunchProfiles.h"
#include "profiles/ModProfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    MemorySettingsObject settings;
    // Invalid UTF-8 sequences become replacement characters here, so the loaders get decoded text
    // rather than the raw bytes.
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));
    settings.registerSetting(QStringLiteral("LaunchProfiles"), QString());
    settings.registerSetting(QStringLiteral("ActiveLaunchProfile"), QString());
    settings.registerSetting(QStringLiteral("ModProfiles"), QString());
    // Both settings hold the same text, so one input exercises both loaders. The active profile is
    // registered but not filled from the input.
    settings.set(QStringLiteral("LaunchProfiles"), text);
    settings.set(QStringLiteral("ModProfiles"), text);
    const auto profiles = Tarvel::LaunchProfiles::loadProfiles(settings);
    QString error;
    // The candidate name is fixed; the input varies only the profiles it is checked against.
    Tarvel::LaunchProfiles::isValidProfileName(profiles, QStringLiteral("new"), &error);
    Tarvel::ModProfiles::loadProfiles(settings);
    return 0;
}
