#pragma once

#include <QImage>
#include <QMutex>
#include <QPixmap>
#include <QPixmapCache>
#include <QSize>

#include "content/ModDetails.h"
#include "content/Resource.h"

// A mod in an instance's mods, core-mods or nil-mods folder: the resource with what the mod
// declares about itself, its icon in the shared icon cache, and the dependency counts the
// mods folder model keeps. Owned by its folder model.
class Mod : public Resource {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<Mod>;

    explicit Mod(QObject* parent = nullptr) : Resource(parent) {}
    explicit Mod(const QFileInfo& file);

    QString name() const override;
    bool valid() const override;
    QString homepage() const override;
    int compare(const Resource& other, SortType type) const override;

    // The declared id, else the name taken from the file name.
    QString mod_id() const;
    QStringList authors() const { return m_local_details.authors; }
    const ModDetails& details() const { return m_local_details; }
    // Replaces the declared details as a whole; the icon state stays.
    void setDetails(const ModDetails& details)
    {
        m_local_details = details;
        forgetSearchTexts();
    }

    // From the platform metadata record.
    QStringList mcVersions() const;
    QString releaseType() const;
    QString side() const;
    QString loaders() const;

    // The icon scaled to size (unchanged at 0 by 0), or a null pixmap when the mod has none.
    // A failed load is not tried again until new details name an icon file.
    QPixmap icon(QSize size, Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio) const;
    // Makes the image the mod's cached icon, scaled to 64 pixels, and gives back the pixmap.
    QPixmap setIcon(const QImage& image) const;

    // A parse result: the mod is resolved with these details.
    void applyParsedDetails(ModDetails&& details);

    int requiredByCount() const { return m_required_by_count; }
    int requiresCount() const { return m_requires_count; }
    void setRequiredByCount(int count) { m_required_by_count = count; }
    void setRequiresCount(int count) { m_requires_count = count; }

protected:
    QStringList searchTexts() const override;

private:
    ModDetails m_local_details;

    mutable QMutex m_icon_lock;
    mutable QPixmapCache::Key m_icon_cache_key;
    mutable bool m_icon_ever_cached = false;
    mutable bool m_icon_load_attempted = false;

    int m_required_by_count = 0;
    int m_requires_count = 0;
};
