#pragma once

#include <QAbstractListModel>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <memory>

#include "MinecraftAccount.h"
#include "SkinModel.h"

// The skins folder of one account as a list model: one row per valid PNG, with the cape, address
// and arm model of each kept in the folder's "index.json". Follows the folder while it lives, and
// brings the account's current skin into it.
class SkinList : public QAbstractListModel {
    Q_OBJECT
public:
    SkinList(QObject* parent, QString path, MinecraftAccountPtr account);
    ~SkinList() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override;

    // Writes the index, but only when the rows changed since it was read: another list on the
    // same folder may have written it meanwhile.
    void save();
    // Copies an image file into the folder under a free name; an error text, or empty. The path
    // it was copied to goes to installedPath when one is given.
    QString installSkin(const QString& file, const QString& name = QString(), QString* installedPath = nullptr);
    bool deleteSkin(const QString& name, bool trash);
    SkinModel* skin(const QString& name);
    int getSkinIndex(const QString& name) const;
    int getSelectedAccountSkin() const;
    void updateSkin(const SkinModel& entry);
    QDir dir() const { return m_dir; }

public Q_SLOTS:
    void directoryChanged(const QString& path);
    void fileChanged(const QString& path);
    bool update();

private:
    QJsonObject indexObject() const;
    // Brings the account's current skin into entries: the listed file that holds it, or a new
    // file written for it when it is a valid skin. Whether entries changed.
    bool addAccountSkin(QList<SkinModel>& entries, const QList<QFileInfo>& files);

    std::shared_ptr<QFileSystemWatcher> m_watcher;
    bool m_isWatching = false;
    QList<SkinModel> m_skinList;
    QDir m_dir;
    MinecraftAccountPtr m_account;
    QByteArray m_savedIndex;  // the index as last read or written
};
