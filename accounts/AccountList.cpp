#include "AccountList.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "AccountsLogging.h"
#include "FileSystem.h"
#include "StringUtils.h"

namespace {
constexpr int kFormatVersion = 3;
}  // namespace

AccountList::AccountList(QObject* parent) : QAbstractTableModel(parent)
{
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_refreshTimer, &QTimer::timeout, this, &AccountList::fillQueue);
}

AccountList::~AccountList()
{
    m_refreshTimer.stop();
    if (m_refreshTask)
        m_refreshTask->disconnect(this);
    for (const auto& account : std::as_const(m_accounts))
        account->disconnect(this);
}

int AccountList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_accounts.size());
}

int AccountList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : NumColumns;
}

QVariant AccountList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_accounts.size())
        return QVariant();
    const MinecraftAccountPtr& account = m_accounts.at(index.row());

    if (role == PointerRole)
        return QVariant::fromValue(account);

    switch (index.column()) {
        case NameColumn:
            switch (role) {
                case Qt::DisplayRole:
                    return account->alias().isEmpty() ? account->profileName() : account->alias();
                case Qt::DecorationRole: {
                    const QImage face = account->getFace(24, 24);
                    if (face.isNull())
                        return QIcon::fromTheme(QStringLiteral("noaccount"));
                    return face;
                }
                case Qt::CheckStateRole:
                    return account == m_defaultAccount ? Qt::Checked : Qt::Unchecked;
                default:
                    return QVariant();
            }
        case TypeColumn:
            return role == Qt::DisplayRole ? QVariant(account->typeString()) : QVariant();
        case StatusColumn:
            if (role == Qt::DisplayRole)
                return account->stateText();
            // The reason may be an authentication server's own words.
            if (role == Qt::ToolTipRole && !account->lastError().isEmpty())
                return StringUtils::plainToolTip(account->lastError());
            return QVariant();
        default:
            return QVariant();
    }
}

QVariant AccountList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
        case NameColumn:
            return tr("Username");
        case TypeColumn:
            return tr("Type");
        case StatusColumn:
            return tr("Status");
        default:
            return QVariant();
    }
}

Qt::ItemFlags AccountList::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_accounts.size())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == NameColumn)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

bool AccountList::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_accounts.size() || index.column() != NameColumn ||
        role != Qt::CheckStateRole)
        return false;
    if (value.toInt() != Qt::Checked)
        return false;
    setDefaultAccount(m_accounts.at(index.row()));
    return true;
}

MinecraftAccountPtr AccountList::at(int row) const
{
    if (row < 0 || row >= m_accounts.size())
        return nullptr;
    return m_accounts.at(row);
}

int AccountList::findAccountByProfileId(const QString& profileId) const
{
    if (profileId.isEmpty())
        return -1;
    for (int row = 0; row < m_accounts.size(); ++row) {
        if (m_accounts.at(row)->profileId() == profileId)
            return row;
    }
    return -1;
}

MinecraftAccountPtr AccountList::getAccountByProfileName(const QString& profileName) const
{
    for (const auto& account : m_accounts) {
        if (account->profileName() == profileName)
            return account;
    }
    return nullptr;
}

int AccountList::rowOf(const MinecraftAccount* account) const
{
    for (int row = 0; row < m_accounts.size(); ++row) {
        if (m_accounts.at(row).get() == account)
            return row;
    }
    return -1;
}

MinecraftAccountPtr AccountList::accountByInternalId(const QString& internalId) const
{
    for (const auto& account : m_accounts) {
        if (account->internalId() == internalId)
            return account;
    }
    return nullptr;
}

void AccountList::connectAccount(const MinecraftAccountPtr& account)
{
    connect(account.get(), &MinecraftAccount::changed, this, &AccountList::accountChanged);
    connect(account.get(), &MinecraftAccount::activityChanged, this, &AccountList::accountActivityChanged);
    connect(account.get(), &MinecraftAccount::useCountChanged, this, &AccountList::listActivityChanged);
}

void AccountList::addAccount(const MinecraftAccountPtr& account)
{
    if (!account)
        return;
    if (m_accounts.contains(account)) {
        qCWarning(authCredentialsLogC) << "Tried to add account that's already on the accounts list!";
        return;
    }

    const int existing = findAccountByProfileId(account->profileId());
    if (existing != -1) {
        qCInfo(authCredentialsLogC) << "Replacing old account with a new one with the same profile ID!";
        const MinecraftAccountPtr old = m_accounts.at(existing);
        old->disconnect(this);
        m_accounts[existing] = account;
        connectAccount(account);
        const bool wasDefault = m_defaultAccount == old;
        if (wasDefault)
            m_defaultAccount = account;
        Q_EMIT dataChanged(index(existing, 0), index(existing, NumColumns - 1));
        onListChanged();
        if (wasDefault)
            Q_EMIT defaultAccountChanged();
        return;
    }

    const int row = int(m_accounts.size());
    beginInsertRows(QModelIndex(), row, row);
    m_accounts.append(account);
    connectAccount(account);
    endInsertRows();
    onListChanged();
}

void AccountList::removeAccount(int row)
{
    if (row < 0 || row >= m_accounts.size())
        return;
    const MinecraftAccountPtr account = m_accounts.at(row);
    const bool wasDefault = account == m_defaultAccount;
    if (wasDefault)
        m_defaultAccount.reset();
    beginRemoveRows(QModelIndex(), row, row);
    account->disconnect(this);
    m_accounts.removeAt(row);
    endRemoveRows();
    m_refreshQueue.removeAll(account->internalId());
    onListChanged();
    if (wasDefault)
        Q_EMIT defaultAccountChanged();
}

void AccountList::moveAccount(int row, int offset)
{
    const int target = row + offset;
    if ((offset != 1 && offset != -1) || row < 0 || row >= m_accounts.size() || target < 0 || target >= m_accounts.size()) {
        qCWarning(authCredentialsLogC) << "Refused to move the account at row" << row << "by" << offset << "- it would leave the list";
        return;
    }
    beginMoveRows(QModelIndex(), row, row, QModelIndex(), offset > 0 ? row + 2 : row - 1);
    m_accounts.move(row, target);
    endMoveRows();
    onListChanged();
}

void AccountList::setDefaultAccount(const MinecraftAccountPtr& account)
{
    if (account == m_defaultAccount)
        return;
    if (account && !m_accounts.contains(account)) {
        qCWarning(authCredentialsLogC) << "Tried to make an account the default that is not on the accounts list";
        return;
    }
    const int oldRow = m_defaultAccount ? rowOf(m_defaultAccount.get()) : -1;
    m_defaultAccount = account;
    const int newRow = account ? rowOf(account.get()) : -1;
    for (int row : {oldRow, newRow}) {
        if (row != -1)
            Q_EMIT dataChanged(index(row, NameColumn), index(row, NameColumn), {Qt::CheckStateRole});
    }
    onDefaultAccountChanged();
}

void AccountList::onListChanged()
{
    if (m_autosave)
        saveList();
    Q_EMIT listChanged();
}

void AccountList::onDefaultAccountChanged()
{
    if (m_autosave)
        saveList();
    Q_EMIT defaultAccountChanged();
}

void AccountList::accountChanged()
{
    const int row = rowOf(qobject_cast<MinecraftAccount*>(sender()));
    if (row != -1)
        Q_EMIT dataChanged(index(row, 0), index(row, NumColumns - 1));
    onListChanged();
}

void AccountList::accountActivityChanged(bool active)
{
    Q_UNUSED(active)
    const int row = rowOf(qobject_cast<MinecraftAccount*>(sender()));
    if (row != -1)
        Q_EMIT dataChanged(index(row, 0), index(row, NumColumns - 1));
    Q_EMIT listActivityChanged();
}

void AccountList::setListFilePath(const QString& path, bool autosave)
{
    m_listFilePath = path;
    m_autosave = autosave;
}

bool AccountList::loadList()
{
    if (m_listFilePath.isEmpty()) {
        qCCritical(authCredentialsLogC) << "Can't load the accounts list: no file path given";
        return false;
    }
    beginResetModel();
    for (const auto& account : std::as_const(m_accounts))
        account->disconnect(this);
    m_accounts.clear();
    m_defaultAccount.reset();
    m_refreshQueue.clear();
    m_saveRefused = false;
    endResetModel();

    // A fresh data folder has no list yet; it is written at the first change.
    if (!QFileInfo::exists(m_listFilePath))
        return true;

    QByteArray data;
    try {
        data = FS::read(m_listFilePath);
    } catch (const FS::FileSystemException& error) {
        keepUnreadableFile(error.cause(), true);
        return false;
    }

    QString problem;
    if (!loadFromDocument(data, problem)) {
        keepUnreadableFile(problem, true);
        return false;
    }
    if (!problem.isEmpty())
        keepUnreadableFile(problem, false);
    return true;
}

bool AccountList::loadFromDocument(const QByteArray& data, QString& problem)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        problem = tr("it is not valid JSON (%1 at offset %2)").arg(parseError.errorString()).arg(parseError.offset);
        return false;
    }
    if (!document.isObject()) {
        problem = tr("its top level is not an object");
        return false;
    }
    const QJsonObject root = document.object();
    const QJsonValue version = root.value(QStringLiteral("formatVersion"));
    if (!version.isDouble() || version.toInt() != kFormatVersion) {
        problem = tr("its format version %1 is not %2").arg(version.toVariant().toString()).arg(kFormatVersion);
        return false;
    }

    QList<MinecraftAccountPtr> accounts;
    MinecraftAccountPtr defaultAccount;
    int unreadable = 0;
    const QJsonArray entries = root.value(QStringLiteral("accounts")).toArray();
    for (const QJsonValue& entry : entries) {
        const QJsonObject object = entry.toObject();
        const MinecraftAccountPtr account = MinecraftAccount::loadFromJsonV3(object);
        if (!account) {
            ++unreadable;
            qCWarning(authCredentialsLogC) << "Skipping an account of the accounts list that could not be read";
            continue;
        }
        if (object.value(QStringLiteral("active")).toBool() && !defaultAccount)
            defaultAccount = account;
        accounts.append(account);
    }
    if (unreadable > 0)
        problem = tr("%n account(s) in it could not be read", "", unreadable);

    beginResetModel();
    m_accounts = accounts;
    for (const auto& account : std::as_const(m_accounts))
        connectAccount(account);
    m_defaultAccount = defaultAccount;
    endResetModel();
    return true;
}

void AccountList::keepUnreadableFile(const QString& problem, bool moveAside)
{
    // The file holds the user's sign-ins: what cannot be read now is kept, never written over.
    const QString aside =
        m_listFilePath + QStringLiteral(".unreadable-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const bool kept = moveAside ? QFile::rename(m_listFilePath, aside) : QFile::copy(m_listFilePath, aside);
    if (kept) {
        QFile::setPermissions(aside, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (moveAside)
            qCCritical(authCredentialsLogC).noquote()
                << QStringLiteral(
                       "The accounts list %1 could not be read: %2. It was moved to %3 and the launcher starts with no accounts.")
                       .arg(m_listFilePath, problem, aside);
        else
            qCCritical(authCredentialsLogC).noquote()
                << QStringLiteral("The accounts list %1 was read only in part: %2. A copy of it was kept as %3.")
                       .arg(m_listFilePath, problem, aside);
        return;
    }
    m_saveRefused = true;
    qCCritical(authCredentialsLogC).noquote()
        << QStringLiteral(
               "The accounts list %1 could not be read (%2) and could not be kept aside; it will not be written over in this run.")
               .arg(m_listFilePath, problem);
}

bool AccountList::saveList()
{
    if (m_listFilePath.isEmpty()) {
        qCCritical(authCredentialsLogC) << "Can't save the accounts list: no file path given";
        return false;
    }
    if (m_saveRefused) {
        qCCritical(authCredentialsLogC) << "Not saving the accounts list: the file that could not be read is kept as it is";
        return false;
    }
    QJsonArray accounts;
    for (const auto& account : std::as_const(m_accounts)) {
        QJsonObject object = account->accountData()->saveState();
        if (account == m_defaultAccount)
            object.insert(QStringLiteral("active"), true);
        accounts.append(object);
    }
    QJsonObject root;
    root.insert(QStringLiteral("formatVersion"), kFormatVersion);
    root.insert(QStringLiteral("accounts"), accounts);
    try {
        FS::write(m_listFilePath, QJsonDocument(root).toJson(QJsonDocument::Indented), FS::FileAccess::OwnerOnly);
    } catch (const FS::FileSystemException& error) {
        qCCritical(authCredentialsLogC) << "Failed to save the accounts list:" << error.cause();
        return false;
    }
    qCDebug(authCredentialsLogC) << "Saved the accounts list";
    return true;
}

bool AccountList::isActive() const
{
    for (const auto& account : m_accounts) {
        if (account->isActive())
            return true;
    }
    return false;
}

void AccountList::requestRefresh(const QString& internalId)
{
    m_refreshQueue.removeAll(internalId);
    m_refreshQueue.prepend(internalId);
    qDebug().noquote() << "AccountList: Pushed account with internal ID" << internalId << "to the front of the queue";
    if (!isActive())
        tryNext();
}

void AccountList::fillQueue()
{
    if (m_defaultAccount && m_defaultAccount->shouldRefresh()) {
        m_refreshQueue.removeAll(m_defaultAccount->internalId());
        m_refreshQueue.prepend(m_defaultAccount->internalId());
    }
    for (const auto& account : std::as_const(m_accounts)) {
        if (account->shouldRefresh() && !m_refreshQueue.contains(account->internalId()))
            m_refreshQueue.append(account->internalId());
    }
    tryNext();
}

void AccountList::tryNext()
{
    // One refresh at a time; the end of the running one moves on.
    if (m_refreshTask)
        return;
    while (!m_refreshQueue.isEmpty()) {
        const QString id = m_refreshQueue.takeFirst();
        const MinecraftAccountPtr account = accountByInternalId(id);
        if (!account || account->accountType() == AccountType::Offline || account->isActive())
            continue;
        qCDebug(authCredentialsLogC) << "Refreshing account with internal ID" << id;
        m_refreshing = account;
        m_refreshTask = account->refresh();
        connect(m_refreshTask.get(), &Task::finished, this, &AccountList::refreshFinished);
        m_refreshTask->start();
        return;
    }
    m_refreshTimer.start(kRefreshIntervalMs);
}

void AccountList::refreshFinished()
{
    if (m_refreshTask)
        m_refreshTask->disconnect(this);
    m_refreshTask.reset();
    m_refreshing.reset();
    QTimer::singleShot(0, this, &AccountList::tryNext);
}
