#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Placeholder for the instance icon store: it only remembers its folders. The real store
// with its icons replaces this file.
class IconList : public QObject {
    Q_OBJECT
public:
    IconList(const QStringList& builtinFolders, const QString& userFolder, QObject* parent = nullptr)
        : QObject(parent), m_builtinFolders(builtinFolders), m_userFolder(userFolder)
    {
    }

    void directoryChanged(const QString& folder) { m_userFolder = folder; }
    QString userFolder() const { return m_userFolder; }
    QStringList builtinFolders() const { return m_builtinFolders; }

private:
    QStringList m_builtinFolders;
    QString m_userFolder;
};
