#pragma once

#include <QFileInfo>
#include <QSortFilterProxyModel>
#include <QStringList>

#include "SeparatorPrefixTree.h"

// An instance folder as a checkable file tree over a QFileSystemModel. Unchecked paths are kept
// as blocked (saved as the ".packignore" list); fixed rules hide names, endings and paths.
class FileIgnoreProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    FileIgnoreProxy(const QString& root, QObject* parent);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    QString relativePath(const QModelIndex& index) const;
    bool setFilterState(QModelIndex index, Qt::CheckState state);
    bool ignoreFile(const QFileInfo& file) const;
    // True when the file stays out of an export.
    bool filterFile(const QFileInfo& file) const;
    bool shouldExpand(QModelIndex index) const;
    void saveBlockedPathsToFile(const QString& fileName);
    void loadBlockedPathsFromFile(const QString& fileName);

    QStringList& ignoredNames() { return m_ignoredNames; }
    QStringList& ignoredSuffixes() { return m_ignoredSuffixes; }
    SeparatorPrefixTree<'/'>& ignoredPaths() { return m_ignoredPaths; }
    SeparatorPrefixTree<'/'>& blockedPaths() { return m_blocked; }

protected:
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex& sourceParent) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QString relativeOf(const QString& absolutePath) const;
    bool ignoreFile(const QFileInfo& file, const QString& relative) const;
    void announceCheckState(const QModelIndex& index);

    QString m_root;
    // The root's clean absolute path and a slash: what starts the paths below it.
    QString m_rootPrefix;
    SeparatorPrefixTree<'/'> m_blocked;
    QStringList m_ignoredNames;
    QStringList m_ignoredSuffixes;
    SeparatorPrefixTree<'/'> m_ignoredPaths;
};
