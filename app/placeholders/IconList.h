#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

// Placeholder for the instance icon store: it remembers its folders and resolves a key to an
// icon by looking at the files each time, which is all that a launch needs. The real store with
// its model, watcher and theme lookup replaces this file.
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

    // The icon of a key: a user file of that name wins over a built-in icon; "default" and keys
    // that resolve to nothing give "grass"; null only when "grass" is missing too.
    QIcon getIcon(const QString& key) const
    {
        const QString wanted = key == QLatin1String("default") ? QStringLiteral("grass") : key;
        QIcon icon = findIcon(wanted);
        if (icon.isNull() && wanted != QLatin1String("grass"))
            icon = findIcon(QStringLiteral("grass"));
        return icon;
    }

private:
    QIcon findIcon(const QString& key) const
    {
        if (!m_userFolder.isEmpty() && QFileInfo(m_userFolder).isDir()) {
            QDirIterator files(m_userFolder, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QFileInfo file(files.next());
                if (file.completeBaseName() != key)
                    continue;
                // Files that are no readable image are passed over, as if they were not there.
                const QImage image = QImageReader(file.filePath()).read();
                if (!image.isNull())
                    return QIcon(QPixmap::fromImage(image));
            }
        }
        QIcon icon;
        for (const QString& folder : m_builtinFolders) {
            for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
                if (file.completeBaseName() == key)
                    icon.addFile(file.filePath());
        }
        return icon;
    }

    QStringList m_builtinFolders;
    QString m_userFolder;
};
