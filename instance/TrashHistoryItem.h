#pragma once

#include <QList>
#include <QString>

#include "BaseInstance.h"

// A desktop shortcut moved to the trash together with its instance.
struct TrashShortcutItem {
    ShortcutData shortcut;
    QString trashPath;
};

// One trashed instance, kept in memory so that the newest trash can be undone.
struct TrashHistoryItem {
    QString instanceId;
    QString originalPath;
    QString trashPath;
    QString groupName;
    QList<TrashShortcutItem> shortcuts;
};
