#pragma once

#include <QMap>
#include <QString>
#include <memory>

// One downloadable file as the vendor's version JSON describes it.
struct MojangDownloadInfo {
    using Ptr = std::shared_ptr<MojangDownloadInfo>;

    virtual ~MojangDownloadInfo() = default;

    QString path;  // may be null
    QString url;
    QString sha1;
    int size = 0;
};

// The files of one vendor library: its main artifact and its native files by classifier. Shared
// by a library and its limited copies.
struct MojangLibraryDownloadInfo {
    using Ptr = std::shared_ptr<MojangLibraryDownloadInfo>;

    MojangDownloadInfo::Ptr artifact;
    QMap<QString, MojangDownloadInfo::Ptr> classifiers;

    // The artifact for an empty classifier, else the classifier's entry; null when there is none.
    MojangDownloadInfo::Ptr getDownloadInfo(const QString& classifier) const;
};

// The asset index of a game version. Known when it came from an "assetIndex" object; made up
// from the "assets" id otherwise, and then never written back.
struct MojangAssetIndexInfo : public MojangDownloadInfo {
    using Ptr = std::shared_ptr<MojangAssetIndexInfo>;

    MojangAssetIndexInfo() = default;
    explicit MojangAssetIndexInfo(const QString& id);

    int totalSize = 0;
    QString id;
    bool known = true;

    static const QString legacyIndexLocation;
    static const QString indexBaseLocation;
};
