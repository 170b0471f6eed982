/*
 * Keeps a fixed table of presets and turns a preset id into JVM flags. flags() first finds the id
 * in the table and holds the Java major against the entry's minimum, then compares the id again to
 * pick the flag list. A preset therefore lives in two places: a table entry without a branch
 * yields no flags, and a branch without a table entry is never reached.
 */
#include "JavaPresets.h"

#include <algorithm>

namespace JavaPresets {

const QList<Preset>& all()
{
    // Built on the first call and shared by later ones, so the returned reference and the
    // iterators taken from it stay valid.
    static const QList<Preset> presets = {
        {QStringLiteral("none"), 0},       {QStringLiteral("balanced"), 8}, {QStringLiteral("lowmem"), 8},
        {QStringLiteral("throughput"), 8}, {QStringLiteral("latency"), 17}, {QStringLiteral("debug"), 8},
    };
    return presets;
}

QStringList flags(const QString& id, int javaMajor)
{
    if (id.isEmpty() || id == QLatin1String("none"))
        return {};
    const QList<Preset>& presets = all();
    const auto preset = std::find_if(presets.begin(), presets.end(), [&id](const Preset& p) { return p.id == id; });
    if (preset == presets.end())
        return {};
    // A preset the runtime cannot use is dropped, not weakened.
    if (javaMajor > 0 && javaMajor < preset->minimumJavaMajor)
        return {};

    if (id == QLatin1String("balanced")) {
        // The order matters: HotSpot refuses an experimental flag such as G1NewSizePercent unless
        // UnlockExperimentalVMOptions comes before it.
        return {
            QStringLiteral("-XX:+UseG1GC"),
            QStringLiteral("-XX:+ParallelRefProcEnabled"),
            QStringLiteral("-XX:MaxGCPauseMillis=200"),
            QStringLiteral("-XX:+UnlockExperimentalVMOptions"),
            QStringLiteral("-XX:+DisableExplicitGC"),
            QStringLiteral("-XX:+AlwaysPreTouch"),
            QStringLiteral("-XX:G1NewSizePercent=30"),
            QStringLiteral("-XX:G1MaxNewSizePercent=40"),
            QStringLiteral("-XX:G1HeapRegionSize=8M"),
            QStringLiteral("-XX:G1ReservePercent=20"),
            QStringLiteral("-XX:G1HeapWastePercent=5"),
            QStringLiteral("-XX:G1MixedGCCountTarget=4"),
            QStringLiteral("-XX:InitiatingHeapOccupancyPercent=15"),
            QStringLiteral("-XX:G1MixedGCLiveThresholdPercent=90"),
            QStringLiteral("-XX:G1RSetUpdatingPauseTimePercent=5"),
            QStringLiteral("-XX:SurvivorRatio=32"),
            QStringLiteral("-XX:+PerfDisableSharedMem"),
            QStringLiteral("-XX:MaxTenuringThreshold=1"),
        };
    }
    if (id == QLatin1String("lowmem"))
        return {QStringLiteral("-XX:+UseSerialGC")};
    if (id == QLatin1String("throughput"))
        return {QStringLiteral("-XX:+UseParallelGC")};
    // Java 11 never gets here, since 11 is below the minimum of 17 and the check above has
    // returned nothing. An unknown major (0) skips that check and does get these flags.
    if (id == QLatin1String("latency"))
        return {QStringLiteral("-XX:+UseZGC")};
    if (id == QLatin1String("debug")) {
        // Unified logging replaced the old flags in Java 9.
        if (javaMajor <= 8)
            return {QStringLiteral("-verbose:gc"), QStringLiteral("-XX:+PrintGCDetails"), QStringLiteral("-XX:+PrintGCDateStamps")};
        return {QStringLiteral("-Xlog:gc*")};
    }
    return {};
}

}  // namespace JavaPresets
