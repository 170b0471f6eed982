#pragma once

#include <QString>

// The facts about the Java runtime and the system that decide which library files a launch
// needs. Every instance holds one, filled from its Java settings; libraries only read it.
struct RuntimeContext {
    QString javaArchitecture;      // "32" or "64" as the Java check stored it; empty before any check
    QString javaRealArchitecture;  // the Java's "os.arch", such as "amd64" or "aarch64"
    QString osName = QStringLiteral("linux");

    // javaRealArchitecture as native classifiers spell it: amd64 -> x86_64, i386/i686 -> x86,
    // aarch64 -> arm64, arm/armhf -> arm32; anything else unchanged.
    QString normalizedRealArchitecture() const;
    // osName + "-" + the normalized architecture, such as linux-x86_64.
    QString platformClassifier() const;
    // Whether a rule or native key names this platform: the platform classifier, or on x86 also
    // the bare system name.
    bool matchesPlatform(const QString& classifier) const;
    bool isX86() const;
};
