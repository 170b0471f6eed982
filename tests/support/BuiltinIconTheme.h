#pragma once

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QStringList>
#include <QTemporaryDir>

// Makes the built-in instance icons resolve by name, as the application's icon theme does:
// a theme index "quorvik" for the instance folders of the resource bundle, in a temporary
// folder searched before ":/icons". Restores the previous theme when it goes.
class BuiltinIconTheme {
public:
    BuiltinIconTheme() : m_oldPaths(QIcon::themeSearchPaths()), m_oldName(QIcon::themeName())
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("quorvik"));
        QFile index(m_dir.filePath(QStringLiteral("quorvik/index.theme")));
        if (index.open(QIODevice::WriteOnly)) {
            index.write(
                "[Icon Theme]\nName=quorvik\n"
                "Directories=32x32/instances,50x50/instances,128x128/instances,scalable/instances\n\n"
                "[32x32/instances]\nSize=32\nType=Fixed\n\n"
                "[50x50/instances]\nSize=50\nType=Fixed\n\n"
                "[128x128/instances]\nSize=128\nType=Fixed\n\n"
                "[scalable/instances]\nSize=48\nType=Scalable\nMinSize=16\nMaxSize=512\n");
        }
        QIcon::setThemeSearchPaths({m_dir.path(), QStringLiteral(":/icons")});
        QIcon::setThemeName(QStringLiteral("quorvik"));
    }
    ~BuiltinIconTheme()
    {
        QIcon::setThemeSearchPaths(m_oldPaths);
        QIcon::setThemeName(m_oldName);
    }

    BuiltinIconTheme(const BuiltinIconTheme&) = delete;
    BuiltinIconTheme& operator=(const BuiltinIconTheme&) = delete;

private:
    QTemporaryDir m_dir;
    QStringList m_oldPaths;
    QString m_oldName;
};
