/*
 * Fills one constant object with the FML libraries of the game versions 1.3.2 to 1.5.2 and the
 * date that ends the legacy era. The constructor does all the work during static initialisation.
 * Lookups go by the exact version text, so a version that is not inserted here has no entry.
 */
#include "VersionFilterData.h"

// The order of static initialisation across source files is not fixed, so another global's
// constructor must not read this object.
const VersionFilterData g_VersionFilterData;

QDateTime timeFromS3Time(const QString& str)
{
    // Text that is not ISO 8601 gives an invalid QDateTime, not an error.
    return QDateTime::fromString(str, Qt::ISODate);
}

VersionFilterData::VersionFilterData()
{
    const FMLlib argo{QStringLiteral("argo-2.25.jar"), QStringLiteral("bb672829fde76cb163004752b86b0484bd0a7f4b")};
    const FMLlib guava{QStringLiteral("guava-12.0.1.jar"), QStringLiteral("b8e78b9af7bf45900e14c6f958486b6ca682195f")};
    const FMLlib asm2{QStringLiteral("asm-all-4.0.jar"), QStringLiteral("98308890597acb64047f7e896638e0d98753ae82")};
    fmlLibsMapping.insert(QStringLiteral("1.3.2"), {argo, guava, asm2});

    const QList<FMLlib> fml14 = {
        argo, guava, asm2, {QStringLiteral("bcprov-jdk15on-147.jar"), QStringLiteral("b6f5d9926b0afbde9f4dbe3db88c5247be7794bb")}};
    // These eight versions need the same four files: the three of 1.3.2 and one more.
    for (const char* version : {"1.4", "1.4.1", "1.4.2", "1.4.3", "1.4.4", "1.4.5", "1.4.6", "1.4.7"})
        fmlLibsMapping.insert(QString::fromLatin1(version), fml14);

    const FMLlib argoSmall{QStringLiteral("argo-small-3.2.jar"), QStringLiteral("58912ea2858d168c50781f956fa5b59f0f7c6b51")};
    const FMLlib guava14{QStringLiteral("guava-14.0-rc3.jar"), QStringLiteral("931ae21fa8014c3ce686aaa621eae565fefb1a6a")};
    const FMLlib asm41{QStringLiteral("asm-all-4.1.jar"), QStringLiteral("054986e962b88d8660ae4566475658469595ef58")};
    const FMLlib bcprov148{QStringLiteral("bcprov-jdk15on-148.jar"), QStringLiteral("960dea7c9181ba0b17e8bab0c06a43f0a5f04e65")};
    const FMLlib scala{QStringLiteral("scala-library.jar"), QStringLiteral("458d046151ad179c85429ed7420ffb1eaf6ddf85")};
    // The three 1.5 lists differ only in the zip, whose name carries the game version; a checksum
    // must change together with its file name.
    fmlLibsMapping.insert(QStringLiteral("1.5"),
                          {argoSmall,
                           guava14,
                           asm41,
                           bcprov148,
                           {QStringLiteral("deobfuscation_data_1.5.zip"), QStringLiteral("5f7c142d53776f16304c0bbe10542014abad6af8")},
                           scala});
    fmlLibsMapping.insert(QStringLiteral("1.5.1"),
                          {argoSmall,
                           guava14,
                           asm41,
                           bcprov148,
                           {QStringLiteral("deobfuscation_data_1.5.1.zip"), QStringLiteral("22e221a0d89516c1f721d6cab056a7e37471d0a6")},
                           scala});
    fmlLibsMapping.insert(QStringLiteral("1.5.2"),
                          {argoSmall,
                           guava14,
                           asm41,
                           bcprov148,
                           {QStringLiteral("deobfuscation_data_1.5.2.zip"), QStringLiteral("446e55cd986582c70fcf12cb27bc00114c5adfd9")},
                           scala});

    // The offset counts: this is 13:08:56 UTC, whatever the time zone of the computer.
    legacyCutoffDate = timeFromS3Time(QStringLiteral("2013-06-25T15:08:56+02:00"));
}
