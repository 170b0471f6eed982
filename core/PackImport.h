#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

// Decides what an extracted theme or cat pack archive holds before it is imported: which kind,
// where its manifest sits and whether it may be imported at all.
namespace Tarvel::PackImport {

inline const QString kThemeManifest = QStringLiteral("theme.json");
inline const QString kCatPackManifest = QStringLiteral("catpack.json");

// Limits of one package, over all files at any depth.
constexpr int kMaxFiles = 2000;
constexpr qint64 kMaxBytes = 52428800;

struct StagedPackInfo {
    bool ok = false;
    int kind = 0;  // 0 a widget theme, 1 a cat pack
    QString packDir;
    QString subdirName;  // empty when the manifest lies at the top level
    QString error;       // translated, shown under "Import failed"
};

// Names of the folders directly inside root holding a regular file of that name, by name.
QStringList subdirCandidates(const QDir& root, const QString& manifestName);

StagedPackInfo inspectStagedPack(const QString& stagingFolder);

}  // namespace Tarvel::PackImport
