#pragma once

#include <QDir>
#include <QString>

// Makes a folder the working folder for as long as it lives, then goes back. The game's shared
// library and asset folders are found relative to the working folder, as in the program, which
// runs in its data folder.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const QString& folder) : m_previous(QDir::currentPath()), m_entered(QDir::setCurrent(folder)) {}
    ~ScopedCurrentFolder() { QDir::setCurrent(m_previous); }
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

    bool entered() const { return m_entered; }

private:
    QString m_previous;
    bool m_entered;
};
