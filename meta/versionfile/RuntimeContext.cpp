/*
 * Maps Java's architecture names to the spelling of native classifiers and tests classifiers
 * against the result. Everything is worked out from the current fields on each call, so a change
 * to them takes effect at once.
 */
#include "RuntimeContext.h"

QString RuntimeContext::normalizedRealArchitecture() const
{
    if (javaRealArchitecture == QLatin1String("amd64"))
        return QStringLiteral("x86_64");
    if (javaRealArchitecture == QLatin1String("i386") || javaRealArchitecture == QLatin1String("i686"))
        return QStringLiteral("x86");
    if (javaRealArchitecture == QLatin1String("aarch64"))
        return QStringLiteral("arm64");
    if (javaRealArchitecture == QLatin1String("arm") || javaRealArchitecture == QLatin1String("armhf"))
        return QStringLiteral("arm32");
    return javaRealArchitecture;
}

QString RuntimeContext::platformClassifier() const
{
    return osName + QLatin1Char('-') + normalizedRealArchitecture();
}

bool RuntimeContext::isX86() const
{
    const QString arch = normalizedRealArchitecture();
    return arch == QLatin1String("x86_64") || arch == QLatin1String("x86");
}

bool RuntimeContext::matchesPlatform(const QString& classifier) const
{
    if (classifier == platformClassifier())
        return true;
    // With amd64 on linux, both linux-x86_64 and plain linux match; with aarch64 only linux-arm64
    // does.
    return isX86() && classifier == osName;
}
