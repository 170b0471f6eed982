#pragma once

#include <QAbstractListModel>
#include <QCollator>
#include <QDir>
#include <QHash>
#include <QIcon>
#include <QLocale>
#include <QStringList>
#include <memory>

#include "InstanceIconStore.h"
#include "icons/ZVTIcon.h"

class QFileSystemWatcher;
class Setting;

// The one store of instance icons for the whole run, owned by the application: the built-in
// icons (resolved through the icon theme) merged with the image files of the user icons folder,
// which a watcher keeps current. Views keep icon keys, never rows: rows change at every rescan.
class IconList : public QAbstractListModel, public InstanceIconStore {
    Q_OBJECT
public:
    // The file suffixes an icon file may have, compared case-sensitively.
    static const QStringList validIconExtensions;

    IconList(const QStringList& builtinPaths, const QString& path, QObject* parent = nullptr);
    ~IconList() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QStringList mimeTypes() const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int getIconIndex(const QString& key) const override;
    QIcon getIcon(const QString& key) const;
    const ZVTIcon* findIcon(const QString& key) const;
    bool hasUserFile(const QString& key) const;
    QString userIconFile(const QString& key) const override;
    // True when the file was copied; the entry itself comes with the watcher's rescan.
    bool installIcon(const QString& file, const QString& name) override;
    void deleteIcon(const QString& key) override;
    bool trashIconFile(const QString& key);
    QString iconFolder(const QString& key) const;
    QString findBestIconIn(const QString& folder, const QString& name) const override;

    void reindex();
    void sortIconList();
    bool addPathRecursively(const QString& path);

Q_SIGNALS:
    void iconUpdated(const QString& key);

public Q_SLOTS:
    void directoryChanged(const QString& path);
    void fileChanged(const QString& path);
    void SettingChanged(const Setting& setting, const QVariant& value);

private:
    void rescan();
    static QIcon loadIconFile(const QString& path);
    QString keyOfFile(const QString& absolutePath) const;
    QString nameOfFile(const QString& absolutePath) const;

    std::shared_ptr<QFileSystemWatcher> m_watcher;
    bool m_isWatching = false;
    QHash<QString, int> m_keyIndex;
    QList<ZVTIcon> m_icons;
    QDir m_dir;
    QHash<QString, QCollatorSortKey> m_sortKeys;
    QLocale m_sortLocale;
};
