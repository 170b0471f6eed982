/*
 * Holds one list of legacy FTB packs and fetches their logos on demand. When a view asks for a
 * decoration that is not there yet, data() returns a placeholder and calls requestLogo, which
 * starts a cached download. logoLoaded then stores the icon and announces the rows that use it, so
 * the view asks again and gets it. Loading and failed names are remembered, which keeps repeated
 * painting from starting the same download again.
 */
#include "ListModel.h"

#include <QColor>
#include <QDebug>
#include <QSize>
#include <QUrl>

#include "ApiDownload.h"
#include "ApplicationServices.h"
#include "HttpMetaCache.h"
#include "NetJob.h"
#include "SizeLimitValidator.h"
#include "StringUtils.h"
#include "modplatform/PackText.h"

namespace LegacyFTB {

namespace {

// A logo name from the pack list is one file name; anything else is never fetched.
bool isPlainName(const QString& name)
{
    // The name becomes part of a cache path, so separators and dot names, which could lead to
    // another folder, are refused along with the empty name and NUL.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// Null for a name that is not plain and also when there is no metadata cache; callers must check.
MetaEntry::Ptr logoEntry(const QString& logo)
{
    if (!isPlainName(logo))
        return nullptr;
    auto* services = Tarvel::services();
    const auto cache = services ? services->metacache() : nullptr;
    return cache ? cache->resolveEntry(QStringLiteral("FTBPacks"), QStringLiteral("logos/%1").arg(logo)) : nullptr;
}

}  // namespace

ListModel::ListModel(QObject* parent) : QAbstractListModel(parent)
{
}

ListModel::~ListModel()
{
    // Each job is disconnected before the abort, so that its handlers do not run on a model being
    // destroyed. The copied list keeps the jobs alive during the loop.
    const QList<NetJob::Ptr> jobs = m_logoJobs;
    for (const NetJob::Ptr& job : jobs) {
        job->disconnect(this);
        job->abort();
    }
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_modpacks.size());
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= m_modpacks.size())
        return QStringLiteral("INVALID INDEX %1").arg(row);

    const Modpack& pack = m_modpacks.at(row);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::UserRole + 1:
            return pack.name;
        case Qt::DecorationRole: {
            const auto icon = m_logoIcons.constFind(pack.logo);
            if (icon != m_logoIcons.constEnd())
                return *icon;
            // data() must be const, yet the request has to note the logo as loading. The rows
            // themselves are not touched by it.
            const_cast<ListModel*>(this)->requestLogo(pack.logo);
            return QIcon::fromTheme(QStringLiteral("screenshot-placeholder"));
        }
        case Qt::ToolTipRole:
            return StringUtils::plainToolTip(ModPlatform::shortenedDescription(pack.description));  // the service's own words
        case Qt::ForegroundRole:
            // Broken is tested first, so a pack with both flags gets the red colour and not the
            // yellow one.
            if (pack.broken)
                return QColor(255, 0, 50);
            if (pack.hadEmptyVersions)
                return QColor(244, 229, 66);
            return {};
        case Qt::SizeHintRole:
            return QSize(0, 58);
        case Qt::UserRole:
            return QVariant::fromValue(pack);
        case Qt::UserRole + 2:
            return pack.description;
        case Qt::UserRole + 3:
            return false;
        default:
            return {};
    }
}

// Replaces the rows only; icons already loaded stay and serve the new list too.
void ListModel::fill(const ModpackList& list)
{
    beginResetModel();
    m_modpacks = list;
    endResetModel();
}

void ListModel::addPack(const Modpack& pack)
{
    beginResetModel();
    m_modpacks.append(pack);
    endResetModel();
}

void ListModel::remove(int row)
{
    // Checked before beginRemoveRows, which must not announce a row that does not exist.
    if (row < 0 || row >= m_modpacks.size()) {
        qWarning() << "Attempt to remove FTB modpacks with invalid row" << row;
        return;
    }
    beginRemoveRows({}, row, row);
    m_modpacks.removeAt(row);
    endRemoveRows();
}

void ListModel::requestLogo(const QString& logo)
{
    // A failed logo is not tried again during the life of this model.
    if (m_loadingLogos.contains(logo) || m_failedLogos.contains(logo))
        return;
    const MetaEntry::Ptr entry = logoEntry(logo);
    auto* services = Tarvel::services();
    if (!entry || !services) {
        // Not a name the service can have; the row keeps its placeholder.
        m_failedLogos.append(logo);
        return;
    }

    auto job = makeShared<NetJob>(QStringLiteral("FTB Icon Download for %1").arg(logo), services->network());
    job->setAskRetry(false);
    // The name becomes a single path segment: "my logo.png" turns into "my%20logo.png". The
    // encoded bytes are plain ASCII, so reading them as Latin-1 loses nothing.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(logo));
    auto download =
        Net::ApiDownload::makeCached(QUrl(services->legacyFtbCdnBaseUrl() + QStringLiteral("static/") + segment), entry, Net::Resend::Safe);
    download->addValidator(Net::SizeLimitValidator::of(Net::SizeLimitValidator::Kind::Logo));
    job->addNetAction(download);
    // Taken now, so the success handler needs the path alone and not the entry.
    const QString fullPath = entry->getFullPath();

    // Only a downloaded logo replaces the placeholder.
    NetJob* raw = job.get();
    connect(raw, &NetJob::succeeded, this, [this, logo, fullPath] { logoLoaded(logo, QIcon(fullPath)); });
    connect(raw, &NetJob::failed, this, [this, logo] { logoFailed(logo); });
    // The handlers capture the raw pointer, because a shared one stored in the job's own
    // connection would keep the job alive. m_logoJobs holds the reference until the job has
    // finished.
    connect(raw, &NetJob::finished, this,
            [this, raw] { m_logoJobs.removeIf([raw](const NetJob::Ptr& held) { return held.get() == raw; }); });
    m_logoJobs.append(job);
    // Noted before the start, so that even an immediate end finds the name in the list and removes
    // it.
    m_loadingLogos.append(logo);
    raw->start();
}

// With the icon loaded, the callback gets the cached file's path before this returns. Otherwise
// the call only makes sure that a download is under way, unless the logo has failed before.
void ListModel::getLogo(const QString& logo, const LogoCallback& callback)
{
    if (m_logoIcons.contains(logo)) {
        const MetaEntry::Ptr entry = logoEntry(logo);
        if (entry && callback)
            callback(entry->getFullPath());
        return;
    }
    requestLogo(logo);
}

void ListModel::logoLoaded(QString logo, QIcon out)
{
    m_loadingLogos.removeAll(logo);
    m_logoIcons.insert(logo, out);
    // Several packs may share a logo, so the search does not stop at the first match. The empty
    // role list tells views that any role may have changed.
    for (int row = 0; row < m_modpacks.size(); ++row) {
        if (m_modpacks.at(row).logo == logo)
            Q_EMIT dataChanged(index(row, 0), index(row, 0), {});
    }
}

// No row is announced, since the placeholder it already shows remains right.
void ListModel::logoFailed(QString logo)
{
    m_failedLogos.append(logo);
    m_loadingLogos.removeAll(logo);
}

}  // namespace LegacyFTB
