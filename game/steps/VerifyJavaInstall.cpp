/*
 * Judges the Java recorded in the instance's settings without running it. executeTask() first
 * compares the heap size with the 32-bit limit, which can only warn, and then compares the major
 * version with the profile's list, which can fail the launch. The helpers work out the heap and
 * format the list for the messages.
 */
#include "VerifyJavaInstall.h"

#include "HardwareInfo.h"
#include "LaunchTask.h"
#include "MinecraftInstance.h"
#include "SysInfo.h"
#include "java/JavaVersion.h"
#include "profile/LaunchProfile.h"
#include "profile/PackProfile.h"

namespace {

// The -Xmx the game will get, worked out as the Java arguments work it out.
qint64 maximumHeapMiB(SettingsObject& settings)
{
    // With the memory size unknown the automatic size is 0, and heapSizes() is left to deal with
    // that.
    const uint64_t automaticSize = HardwareInfo::totalRamMiB() > 0 ? SysInfo::automaticMaxJvmMem() : 0;
    return MinecraftInstance::heapSizes(settings.get(QStringLiteral("AutomaticMemory")).toBool(), automaticSize,
                                        settings.get(QStringLiteral("MinMemAlloc")).toLongLong(),
                                        settings.get(QStringLiteral("MaxMemAlloc")).toLongLong())
        .second;
}

QString majorsText(const QList<int>& majors)
{
    // Majors 17 and 21 become "17, 21".
    QStringList texts;
    for (int major : majors)
        texts.append(QString::number(major));
    return texts.join(QStringLiteral(", "));
}

}  // namespace

void VerifyJavaInstall::executeTask()
{
    auto* inst = dynamic_cast<MinecraftInstance*>(instance());
    if (!inst) {
        emitFailed(tr("The instance of this launch is gone."));
        return;
    }
    const SettingsObjectPtr settings = inst->settings();

    const qint64 maxHeap = maximumHeapMiB(*settings);
    // The limit itself is still allowed: 2048 MiB passes quietly, 4096 MiB warns. The step goes on
    // to the version check either way.
    if (settings->get(QStringLiteral("JavaArchitecture")).toString() == QLatin1String("32") && maxHeap > kMax32BitHeapMiB) {
        Q_EMIT logLine(tr("This Java is 32-bit and cannot use more than %1 MiB of memory, but the game is given up to %2 MiB. "
                          "The game may not start: use a 64-bit Java or lower the maximum memory.")
                           .arg(kMax32BitHeapMiB)
                           .arg(maxHeap),
                       MessageLevel::Warning);
    }

    const std::shared_ptr<LaunchProfile> profile = inst->packProfile()->getProfile();
    const QList<int> majors = profile ? profile->getCompatibleJavaMajors() : QList<int>();
    const JavaVersion java(settings->get(QStringLiteral("JavaVersion")).toString());
    // An empty list, which a missing profile also gives, means no restriction. With 17 and 21
    // accepted, major 21 passes and major 8 goes on below; so does a version that cannot be
    // parsed, since it cannot be shown to fit.
    if (majors.isEmpty() || (java.isParseable() && majors.contains(java.major()))) {
        emitSucceeded();
        return;
    }

    const QString version = java.isParseable() ? QString::number(java.major()) : tr("unknown (%1)").arg(java.toString());
    // Asked only after a mismatch, so an instance that skips the check but has a fitting Java gets
    // no warning.
    if (settings->get(QStringLiteral("IgnoreJavaCompatibility")).toBool()) {
        Q_EMIT logLine(tr("This instance wants Java %1, but its Java is version %2. The Java compatibility check is skipped for it, "
                          "so the game starts anyway and may not work.")
                           .arg(majorsText(majors), version),
                       MessageLevel::Warning);
        emitSucceeded();
        return;
    }

    const QString reason = tr("This instance needs Java %1, but its Java is version %2.\n"
                              "Choose a fitting Java in the instance's Java settings, or tick \"Skip Java compatibility checks\" "
                              "there if you know the game runs on this one.")
                               .arg(majorsText(majors), version);
    // The same text goes to the log and to the failure, so the reason can be read in both places.
    Q_EMIT logLine(reason, MessageLevel::Error);
    emitFailed(reason);
}
