#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "MinecraftAccount.h"

// The ordered list of all accounts, as an item model, with the default account and the background
// refresh. Owned by the application; loads "accounts.json" once and, with autosave on, writes it
// after every change.
class AccountList : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn = 0, TypeColumn, StatusColumn, NumColumns };
    enum Role { PointerRole = 0x34B1CB48 };

    explicit AccountList(QObject* parent);
    ~AccountList() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    MinecraftAccountPtr at(int row) const;
    int findAccountByProfileId(const QString& profileId) const;
    // The first account whose profile name is the name; an account without a profile answers to
    // "No Minecraft profile".
    MinecraftAccountPtr getAccountByProfileName(const QString& profileName) const;

    void addAccount(const MinecraftAccountPtr& account);
    void removeAccount(int row);
    // offset -1 or +1.
    void moveAccount(int row, int offset);

    MinecraftAccountPtr defaultAccount() const { return m_defaultAccount; }
    void setDefaultAccount(const MinecraftAccountPtr& account);

    void setListFilePath(const QString& path, bool autosave = false);
    QString listFilePath() const { return m_listFilePath; }
    bool loadList();
    bool saveList();

    // Whether a sign-in or refresh flow runs on any account.
    bool isActive() const;
    // Puts the account first in the refresh queue, and runs the queue when nothing is active.
    void requestRefresh(const QString& internalId);
    QStringList refreshQueue() const { return m_refreshQueue; }

    // The background refresh: the accounts due, the default first.
    static constexpr int kRefreshIntervalMs = 60 * 60 * 1000;

public Q_SLOTS:
    void fillQueue();
    void tryNext();
    // Saves when autosave is on; connected to each account's changed().
    void accountChanged();

Q_SIGNALS:
    void listChanged();
    void listActivityChanged();
    void defaultAccountChanged();

private Q_SLOTS:
    void accountActivityChanged(bool active);
    void refreshFinished();

private:
    void connectAccount(const MinecraftAccountPtr& account);
    void onListChanged();
    void onDefaultAccountChanged();
    int rowOf(const MinecraftAccount* account) const;
    MinecraftAccountPtr accountByInternalId(const QString& internalId) const;
    bool loadFromDocument(const QByteArray& data, QString& problem);
    void keepUnreadableFile(const QString& problem, bool moveAside);

    QList<MinecraftAccountPtr> m_accounts;
    MinecraftAccountPtr m_defaultAccount;
    QString m_listFilePath;
    bool m_autosave = false;
    // Set when the file could not be read and could not be moved aside either: it is never overwritten.
    bool m_saveRefused = false;

    QStringList m_refreshQueue;
    MinecraftAccountPtr m_refreshing;
    AuthFlow::Ptr m_refreshTask;
    QTimer m_refreshTimer;
};
