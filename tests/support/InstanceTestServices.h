/*
 * Stands in for the icon storage that instance tasks use, with a plain folder as its only state.
 * Lookups read the folder afresh each time, so files that a test adds or removes by hand are seen
 * at once, while the two public lists record installs and deletions for the test to check.
 */
#pragma once

// Header only: usable by the tests that link the instance layer.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "HttpMetaCache.h"
#include "InstanceIconStore.h"
#include "TestServices.h"

// An icon store over one folder of user icons, for the import of packs with icons.
class TestIconStore : public InstanceIconStore {
public:
    explicit TestIconStore(const QString& folder) : m_folder(folder) { QDir().mkpath(folder); }

    QString findBestIconIn(const QString& folder, const QString& name) const override
    {
        static const QStringList accepted{"png", "svg", "jpg", "jpeg", "gif", "ico"};
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
        for (const QFileInfo& file : files) {
            // The name may come with or without its suffix: "pack" and "pack.png" both find
            // pack.png. The suffix is compared in lower case, so pack.PNG counts too.
            if ((file.completeBaseName() == name || file.fileName() == name) && accepted.contains(file.suffix().toLower()))
                return file.absoluteFilePath();
        }
        return QString();
    }
    // Only tells present (0) from absent (-1); the number is no position in a list.
    int getIconIndex(const QString& key) const override { return iconFile(key).isEmpty() ? -1 : 0; }
    QString userIconFile(const QString& key) const override { return iconFile(key); }
    void deleteIcon(const QString& key) override
    {
        const QString file = iconFile(key);
        if (!file.isEmpty()) {
            QFile::remove(file);
            deleted.append(key);
        }
    }
    bool installIcon(const QString& file, const QString& name) override
    {
        // Recorded before the copy, so failed attempts are listed too. QFile::copy() does not
        // overwrite: a name already taken gives false.
        installed.append(name);
        return QFile::copy(file, QDir(m_folder).filePath(name));
    }

    QString folder() const { return m_folder; }
    QStringList installed;
    QStringList deleted;

private:
    QString iconFile(const QString& key) const
    {
        const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files);
        for (const QFileInfo& file : files) {
            // The key is the file name without its last suffix: "a.b.png" has the key "a.b".
            if (file.completeBaseName() == key)
                return file.absoluteFilePath();
        }
        return QString();
    }

    QString m_folder;
};

// The services of the instance tasks: an icon store over the data folder's "icons", and no
// metadata index.
class InstanceTestServices : public TestServices {
public:
    explicit InstanceTestServices(const QString& dataFolder)
        : TestServices(dataFolder), m_icons(QDir(dataFolder).filePath(QStringLiteral("icons")))
    {
        metadataIndexEnabled = false;
        iconStore = &m_icons;
    }
    // m_icons is destroyed before the base class, so the base's pointer is cleared first and never
    // dangles during its destructor.
    ~InstanceTestServices() override { iconStore = nullptr; }

    TestIconStore& icons() { return m_icons; }

private:
    TestIconStore m_icons;
};
