#include "ServersModel.h"

#include <QDebug>
#include <QIcon>
#include <QPixmap>
#include <sstream>

#include "ApplicationServices.h"
#include "ConcurrentTask.h"
#include "FileSystem.h"
#include "MinecraftTarget.h"
#include "nbt/io/stream_reader.h"
#include "nbt/io/stream_writer.h"
#include "nbt/nbt_tags.h"
#include "server/ServerPingTask.h"
#include "settings/SettingsObject.h"

namespace {

constexpr int ColumnCount = 3;

std::optional<QString> readString(const nbt::tag_compound& compound, const char* key)
{
    if (!compound.has_key(key, nbt::tag_type::String))
        return std::nullopt;
    const std::string& text = compound.at(key).as<nbt::tag_string>().get();
    // A text ends at its first zero byte.
    const std::size_t end = text.find('\0');
    return QString::fromStdString(end == std::string::npos ? text : text.substr(0, end));
}

// A server of the file; none for a compound that lacks the name or address text.
std::optional<Server> serverFrom(const nbt::tag_compound& compound)
{
    const std::optional<QString> name = readString(compound, "name");
    const std::optional<QString> address = readString(compound, "ip");
    if (!name || !address)
        return std::nullopt;
    Server server;
    server.name = *name;
    server.address = *address;
    if (const std::optional<QString> icon = readString(compound, "icon"))
        server.icon = QByteArray::fromBase64(icon->toLatin1());
    if (compound.has_key("acceptTextures", nbt::tag_type::Byte))
        server.resourcePolicy =
            compound.at("acceptTextures").as<nbt::tag_byte>().get() != 0 ? ServerResourcePolicy::Always : ServerResourcePolicy::Never;
    server.stored = std::make_shared<nbt::tag_compound>(compound);
    return server;
}

}  // namespace

ServersModel::ServersModel(const QString& gameFolder, QObject* parent)
    : QAbstractListModel(parent), m_gameFolder(gameFolder), m_path(FS::PathCombine(gameFolder, QStringLiteral("servers.dat")))
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &ServersModel::fileChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &ServersModel::dirChanged);
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(5000);
    connect(&m_saveTimer, &QTimer::timeout, this, &ServersModel::save_internal);
}

ServersModel::~ServersModel()
{
    if (m_currentQueryTask)
        m_currentQueryTask->abort();
}

int ServersModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_servers.size());
}

int ServersModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ServersModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= ColumnCount || index.row() >= m_servers.size())
        return {};
    const Server& server = m_servers[index.row()];
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case 0:
                    return server.name;
                case 1:
                    return server.address;
                default:
                    return server.onlinePlayers ? QVariant(*server.onlinePlayers) : QVariant(QStringLiteral("..."));
            }
        case Qt::DecorationRole:
            if (index.column() != 0)
                return {};
            if (!server.icon.isEmpty()) {
                QPixmap pixmap;
                if (pixmap.loadFromData(server.icon))
                    return QIcon(pixmap);
            }
            return QIcon::fromTheme(QStringLiteral("unknown_server"));
        case Qt::UserRole:
            if (index.column() != 0)
                return {};
            return QVariant::fromValue(static_cast<void*>(const_cast<Server*>(&server)));
        default:
            return {};
    }
}

QVariant ServersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole && section >= 0) {
        switch (section) {
            case 0:
                return tr("Name");
            case 1:
                return tr("Address");
            default:
                return tr("Online");
        }
    }
    return QAbstractListModel::headerData(section, orientation, role);
}

const Server* ServersModel::at(int row) const
{
    if (row < 0 || row >= m_servers.size())
        return nullptr;
    return &m_servers[row];
}

void ServersModel::load()
{
    m_savePending = false;
    m_saveTimer.stop();
    beginResetModel();
    QList<Server> servers;
    std::shared_ptr<const nbt::tag_compound> root;
    // A missing file is an empty list; a file that is there but cannot be used is kept safe
    // from being replaced until a later load succeeds.
    bool usable = !QFileInfo::exists(m_path);
    QString error;
    if (!usable) {
        try {
            const QByteArray bytes = FS::read(m_path);
            auto [name, parsed] = nbt::io::read_compound(bytes.constData(), std::size_t(bytes.size()));
            if (!name.empty())
                throw nbt::io::input_error("The root tag has a name");
            if (parsed->has_key("servers")) {
                if (!parsed->has_key("servers", nbt::tag_type::List))
                    throw nbt::io::input_error("\"servers\" is not a list");
                const auto& list = parsed->at("servers").as<nbt::tag_list>();
                if (list.size() > 0 && list.el_type() != nbt::tag_type::Compound)
                    throw nbt::io::input_error("\"servers\" is not a list of compounds");
                for (const nbt::value& element : list) {
                    std::optional<Server> server = serverFrom(element.as<nbt::tag_compound>());
                    if (!server)
                        throw nbt::io::input_error("A server has no name or address");
                    server->queryKey = m_nextKey++;
                    servers.append(std::move(*server));
                }
            }
            root = std::move(parsed);
            usable = true;
        } catch (const FS::FileSystemException& e) {
            qWarning() << "Could not read server list" << m_path << e.cause();
            error = e.cause();
        } catch (const std::exception& e) {
            qWarning() << "Could not parse server list" << m_path << e.what();
            error = QString::fromStdString(e.what());
        }
        if (!usable)
            servers.clear();
    }
    m_servers = std::move(servers);
    m_storedRoot = std::move(root);
    m_saveAllowed = usable;
    m_loadError = usable ? QString() : tr("The server list %1 could not be read (%2).").arg(m_path, error);
    m_loaded = true;
    endResetModel();
}

void ServersModel::scheduleSave()
{
    if (!m_loaded || !m_saveAllowed) {
        qDebug() << "Server list should never save if it didn't successfully load, path:" << m_path;
        return;
    }
    if (!m_savePending) {
        m_savePending = true;
        qDebug() << "Server list save is scheduled for" << m_path;
    }
    m_saveTimer.start();
}

QByteArray ServersModel::encode(const QList<Server>& servers, const nbt::tag_compound* storedRoot)
{
    nbt::tag_compound root = storedRoot ? *storedRoot : nbt::tag_compound();
    nbt::tag_list list = servers.isEmpty() ? nbt::tag_list() : nbt::tag_list(nbt::tag_type::Compound);
    for (const Server& server : servers) {
        // The game's own keys survive; only the four this list knows are set or removed.
        nbt::tag_compound compound = server.stored ? *server.stored : nbt::tag_compound();
        compound.put("name", nbt::tag_string(server.name.trimmed().toStdString()));
        compound.put("ip", nbt::tag_string(server.address.trimmed().toStdString()));
        if (server.icon.isEmpty())
            compound.erase("icon");
        else
            compound.put("icon", nbt::tag_string(server.icon.toBase64().toStdString()));
        if (server.resourcePolicy == ServerResourcePolicy::Ask)
            compound.erase("acceptTextures");
        else
            compound.put("acceptTextures", nbt::tag_byte(server.resourcePolicy == ServerResourcePolicy::Always ? 1 : 0));
        list.push_back(std::move(compound));
    }
    root.put("servers", std::move(list));
    std::ostringstream out;
    nbt::io::write_tag("", root, out);
    if (!out)
        throw std::runtime_error("The server list could not be encoded");
    const std::string bytes = out.str();
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

bool ServersModel::save_internal()
{
    m_savePending = false;
    m_saveTimer.stop();
    if (!m_loaded || !m_saveAllowed)
        return false;
    qDebug() << "Server list about to be saved to" << m_path;
    QString reason;
    try {
        FS::write(m_path, encode(m_servers, m_storedRoot.get()));
        return true;
    } catch (const FS::FileSystemException& e) {
        reason = e.cause();
    } catch (const std::exception& e) {
        reason = QString::fromStdString(e.what());
    }
    // Told once: trying the same save again every few seconds would fail the same way.
    qWarning() << "Failed to save server list:" << m_path << reason;
    Q_EMIT saveFailed(reason);
    return false;
}

void ServersModel::dirChanged(const QString& path)
{
    qDebug() << "Changed:" << path;
    load();
}

void ServersModel::fileChanged(const QString& path)
{
    qDebug() << "Changed:" << path;
}

void ServersModel::updateFSObserver()
{
    const bool should = m_observed && m_gameRunning;
    if (should && !isWatching()) {
        qWarning() << "Will watch" << m_gameFolder;
        if (!m_watcher.addPath(m_gameFolder))
            qWarning() << "Failed to start watching" << m_gameFolder;
    } else if (!should && isWatching()) {
        qWarning() << "Will stop watching" << m_gameFolder;
        if (!m_watcher.removePath(m_gameFolder))
            qWarning() << "Failed to stop watching" << m_gameFolder;
    }
}

void ServersModel::beginObserving()
{
    if (m_observed)
        return;
    m_observed = true;
    if (!m_loaded)
        load();
    updateFSObserver();
}

void ServersModel::endObserving()
{
    if (!m_observed)
        return;
    m_observed = false;
    updateFSObserver();
}

void ServersModel::setGameRunning(bool running)
{
    if (running && !m_gameRunning) {
        if (m_savePending)
            save_internal();
        m_gameRunning = true;
        updateFSObserver();
    } else if (!running && m_gameRunning) {
        m_gameRunning = false;
        updateFSObserver();
    }
}

bool ServersModel::editable(int row) const
{
    return !m_gameRunning && m_saveAllowed && row >= 0 && row < m_servers.size();
}

void ServersModel::rowChanged(int row)
{
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int ServersModel::insertNewServer(int position)
{
    // A server that could never be saved would be shown and then lost.
    if (m_gameRunning || !m_saveAllowed)
        return -1;
    if (position < 0 || position >= m_servers.size())
        position = int(m_servers.size());
    Server server;
    server.name = tr("Minecraft Server");
    server.queryKey = m_nextKey++;
    beginInsertRows(QModelIndex(), position, position);
    m_servers.insert(position, server);
    endInsertRows();
    scheduleSave();
    return position;
}

bool ServersModel::removeServer(int row)
{
    if (!editable(row))
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    m_servers.removeAt(row);
    endRemoveRows();
    scheduleSave();
    return true;
}

bool ServersModel::moveServerUp(int row)
{
    if (!editable(row) || row < 1)
        return false;
    beginMoveRows(QModelIndex(), row, row, QModelIndex(), row - 1);
    m_servers.swapItemsAt(row - 1, row);
    endMoveRows();
    scheduleSave();
    return true;
}

bool ServersModel::moveServerDown(int row)
{
    if (!editable(row) || row + 1 >= m_servers.size())
        return false;
    beginMoveRows(QModelIndex(), row, row, QModelIndex(), row + 2);
    m_servers.swapItemsAt(row, row + 1);
    endMoveRows();
    scheduleSave();
    return true;
}

bool ServersModel::setServerName(int row, const QString& name)
{
    if (!editable(row) || m_servers[row].name == name)
        return false;
    m_servers[row].name = name;
    rowChanged(row);
    scheduleSave();
    return true;
}

bool ServersModel::setServerAddress(int row, const QString& address)
{
    if (!editable(row) || m_servers[row].address == address)
        return false;
    m_servers[row].address = address;
    rowChanged(row);
    scheduleSave();
    return true;
}

bool ServersModel::setServerResourcePolicy(int row, ServerResourcePolicy policy)
{
    if (!editable(row) || m_servers[row].resourcePolicy == policy)
        return false;
    m_servers[row].resourcePolicy = policy;
    rowChanged(row);
    scheduleSave();
    return true;
}

void ServersModel::queryServersStatus()
{
    if (m_currentQueryTask) {
        m_currentQueryTask->abort();
        qDebug() << "Aborted previous server query task";
    }
    int limit = 10;
    if (auto* services = Tarvel::services(); services && services->settings()) {
        bool ok = false;
        const int stored = services->settings()->get(QStringLiteral("NumberOfConcurrentTasks")).toInt(&ok);
        if (ok && stored > 0)
            limit = stored;
    }
    m_currentQueryTask.reset(new ConcurrentTask(tr("Query servers status"), limit));
    for (int row = 0; row < m_servers.size(); ++row) {
        Server& server = m_servers[row];
        server.onlinePlayers.reset();
        rowChanged(row);
        const MinecraftTarget target = MinecraftTarget::parse(server.address, false);
        auto* ping = new ServerPingTask(target.address, target.port);
        if (pingSetup)
            pingSetup(*ping);
        const Task::Ptr task(ping);
        const quint64 key = server.queryKey;
        connect(ping, &Task::finished, this, [this, key, ping] { onPingEnded(key, ping->onlinePlayers()); });
        m_currentQueryTask->addTask(task);
    }
    m_currentQueryTask->start();
}

void ServersModel::onPingEnded(quint64 key, int players)
{
    // The answer lands on the server it was asked for, wherever that is now; a removed one drops it.
    for (int row = 0; row < m_servers.size(); ++row) {
        if (m_servers[row].queryKey == key) {
            m_servers[row].onlinePlayers = players;
            rowChanged(row);
            return;
        }
    }
}
