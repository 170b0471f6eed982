#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <memory>

#include "BaseEntity.h"
#include "MetaVersion.h"
#include "MetaVersionList.h"
#include "Task.h"

namespace Meta {

// The root of the version metadata: every component uid the server knows, with its name, the
// SHA-256 of its version list file and the version list itself. The application keeps one for the
// whole run; reloads merge into it, so version lists handed out stay valid.
class Index : public QAbstractListModel, public BaseEntity {
    Q_OBJECT
public:
    enum { UidRole = Qt::UserRole, NameRole, ListPtrRole };

    explicit Index(QObject* parent = nullptr);
    explicit Index(const QList<VersionList::Ptr>& lists, QObject* parent = nullptr);
    ~Index() override;

    QVariant data(const QModelIndex& index, int role) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    QString localFilename() const override { return QStringLiteral("index.json"); }
    void parse(const QJsonObject& obj) override;

    // The uid's version list; a new, empty one (added as the last row) for a uid not known yet.
    VersionList::Ptr get(const QString& uid);
    Version::Ptr get(const QString& uid, const QString& version);
    // Whether the index holds a list for the uid, without creating one.
    bool hasUid(const QString& uid) const { return m_uids.contains(uid); }
    QList<VersionList::Ptr> lists() const { return m_lists; }

    // A task (not started) that loads the version; online, and while "MetaRefreshOnLaunch" is on,
    // the index and the version list are refreshed first so that the version is checked against
    // what its list announces. force asks the server again for the list and the version.
    Task::Ptr loadVersion(const QString& uid, const QString& version, Net::Mode mode = Net::Mode::Online, bool force = false);
    // Loads the version online in a nested event loop and returns it, loaded or not.
    Version::Ptr getLoadedVersion(const QString& uid, const QString& version);

    void merge(const std::shared_ptr<Index>& other);
    // Makes a change of the list's name show as a change of that row.
    void connectVersionList(int row, const VersionList::Ptr& list);

private:
    QList<VersionList::Ptr> m_lists;
    QHash<QString, VersionList::Ptr> m_uids;
};

// Reads the top index file into a new index; throws Json::JsonException.
std::shared_ptr<Index> parseIndexInternal(const QJsonObject& obj);

}  // namespace Meta
