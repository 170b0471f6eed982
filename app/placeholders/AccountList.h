#pragma once

#include <QObject>
#include <QString>

#include "placeholders/MinecraftAccount.h"

// Placeholder for the account list: it remembers its file and holds no account. The real
// list, which reads and writes that file, replaces this file.
class AccountList : public QObject {
    Q_OBJECT
public:
    explicit AccountList(QObject* parent) : QObject(parent) {}

    void setListFilePath(const QString& path, bool autosave)
    {
        m_listFilePath = path;
        m_autosave = autosave;
    }
    QString listFilePath() const { return m_listFilePath; }
    bool loadList() { return true; }
    MinecraftAccountPtr getAccountByProfileName(const QString& profileName) const
    {
        Q_UNUSED(profileName)
        return {};
    }
    void fillQueue() {}
    int rowCount() const { return 0; }

private:
    QString m_listFilePath;
    bool m_autosave = false;
};
