#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Placeholder for the updater front-end: it checks nothing. The real front-end replaces
// this file.
class TarvelExternalUpdater : public QObject {
    Q_OBJECT
public:
    TarvelExternalUpdater(QWidget* parent, const QString& rootFolder, const QString& dataFolder)
        : m_parent(parent), m_rootFolder(rootFolder), m_dataFolder(dataFolder)
    {
    }

    void checkForUpdates(bool triggeredByUser) { Q_UNUSED(triggeredByUser) }
    void setBetaAllowed(bool allowed) { m_betaAllowed = allowed; }
    void resetAutoCheckTimer() {}

private:
    QWidget* m_parent;
    QString m_rootFolder;
    QString m_dataFolder;
    bool m_betaAllowed = false;
};
