#include "BaseEntity.h"

#include "ApplicationServices.h"
#include "BaseEntityLoadTask.h"
#include "BuildConfig.h"
#include "settings/SettingsObject.h"

namespace Meta {

BaseEntity::~BaseEntity()
{
    // The task may be held elsewhere (a sequence of loads): it must not reach this entity later.
    if (m_task)
        m_task->entityDestroyed();
}

QUrl BaseEntity::url() const
{
    QString baseText;
    if (auto* services = Tarvel::services(); services && services->settings())
        baseText = services->settings()->get(QStringLiteral("MetaURLOverride")).toString();
    const QUrl base(baseText.isEmpty() ? BuildConfig.metaUrl : baseText);
    // A path-only reference, so that an id can never read as a scheme, a query or a fragment.
    QUrl relative;
    relative.setPath(localFilename());
    return base.resolved(relative);
}

shared_qobject_ptr<BaseEntityLoadTask> BaseEntity::loadTask(Net::Mode mode, bool force)
{
    if (m_task && m_task->isRunning())
        return m_task;
    m_task = makeShared<BaseEntityLoadTask>(this, mode, force);
    return m_task;
}

bool BaseEntity::isLoadedFor(Net::Mode mode) const
{
    if (mode == Net::Mode::Offline && m_acceptedOffline && m_loadStatus != LoadStatus::NotLoaded)
        return true;
    return isLoaded();
}

bool BaseEntity::isLoaded() const
{
    if (m_sha256.isEmpty())
        return m_loadStatus == LoadStatus::Remote;
    return m_loadStatus != LoadStatus::NotLoaded && m_fileSha256 == m_sha256;
}

bool BaseEntity::isSafeId(const QString& id)
{
    return !id.isEmpty() && !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\')) && !id.contains(QStringLiteral(".."));
}

}  // namespace Meta
