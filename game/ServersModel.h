#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QFileSystemWatcher>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "QObjectPtr.h"

class ConcurrentTask;
class ServerPingTask;
namespace nbt {
class tag_compound;
}

// What the game does with a server's resource pack; the order of the servers page's choices.
enum class ServerResourcePolicy : qint32 { Ask = 0, Always = 1, Never = 2 };

// One saved server of "servers.dat".
struct Server {
    QString name;
    QString address;
    ServerResourcePolicy resourcePolicy = ServerResourcePolicy::Ask;
    QByteArray icon;
    std::optional<int> onlinePlayers;

    // The compound the server was read from: its other keys (the game's own) are written back.
    std::shared_ptr<const nbt::tag_compound> stored;
    // Tells a status answer which server it was asked for, whatever row that server has moved to.
    quint64 queryKey = 0;
};

// The saved multiplayer servers of one game folder ("servers.dat", uncompressed big-endian
// NBT) as a three-column list: name, address, players online. Edits change memory and are
// written in one go a while after the last of them; edits are refused while the game runs,
// which is also when the folder is watched for the game's own writes, and while the file is
// there but cannot be read, since it would then be replaced.
class ServersModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ServersModel(const QString& gameFolder, QObject* parent = nullptr);
    ~ServersModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const Server* at(int row) const;
    QString path() const { return m_path; }
    bool isLoaded() const { return m_loaded; }
    // False after a load that found a file it could not use: saving would replace it, so
    // every edit is refused until a later load succeeds (and before the first load).
    bool canSave() const { return m_saveAllowed; }
    // Why the file could not be used at the last load, for the user; empty when it could.
    QString loadError() const { return m_loadError; }
    bool isSavePending() const { return m_savePending; }
    bool isGameRunning() const { return m_gameRunning; }
    bool isWatching() const { return !m_watcher.directories().isEmpty(); }
    void setSaveInterval(int milliseconds) { m_saveTimer.setInterval(milliseconds); }

    void load();
    void scheduleSave();
    void updateFSObserver();
    void queryServersStatus();

    void beginObserving();
    void endObserving();
    void setGameRunning(bool running);

    int insertNewServer(int position);
    bool removeServer(int row);
    bool moveServerUp(int row);
    bool moveServerDown(int row);
    bool setServerName(int row, const QString& name);
    bool setServerAddress(int row, const QString& address);
    bool setServerResourcePolicy(int row, ServerResourcePolicy policy);

    // The file's bytes for these servers over the stored root; throws when a text cannot be
    // encoded (over 65,535 bytes).
    static QByteArray encode(const QList<Server>& servers, const nbt::tag_compound* storedRoot = nullptr);

    // Applies to status queries made afterwards (tests point them at a local name server).
    std::function<void(ServerPingTask&)> pingSetup;

public Q_SLOTS:
    bool save_internal();
    void dirChanged(const QString& path);
    void fileChanged(const QString& path);

Q_SIGNALS:
    // A save failed; it is not tried again until the next edit or load.
    void saveFailed(const QString& reason);

private:
    bool editable(int row) const;
    void rowChanged(int row);
    void onPingEnded(quint64 key, int players);

    QString m_gameFolder;
    QString m_path;
    QList<Server> m_servers;
    std::shared_ptr<const nbt::tag_compound> m_storedRoot;
    QString m_loadError;
    bool m_loaded = false;
    bool m_saveAllowed = false;
    bool m_gameRunning = false;
    bool m_observed = false;
    bool m_savePending = false;
    quint64 m_nextKey = 1;
    QFileSystemWatcher m_watcher;
    QTimer m_saveTimer;
    shared_qobject_ptr<ConcurrentTask> m_currentQueryTask;
};
