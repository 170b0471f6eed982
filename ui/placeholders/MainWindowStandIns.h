#pragma once

// Stand-in for the mod update dialog the main window opens, until it lands: the same class name,
// constructor and results; it finds nothing to update.

#include <QDialog>
#include <QList>

#include "BaseInstance.h"
#include "ModPlatformTypes.h"
#include "QObjectPtr.h"

class ResourceDownloadTask;
class Resource;
class ResourceFolderModel;

class ResourceUpdateDialog : public QDialog {
    Q_OBJECT
public:
    ResourceUpdateDialog(QWidget* parent,
                         BaseInstance* instance,
                         ResourceFolderModel* resourceModel,
                         QList<Resource*>& candidates,
                         bool includeDeps,
                         QList<ModPlatform::ModLoaderType> loaders)
        : QDialog(parent)
    {
        Q_UNUSED(instance)
        Q_UNUSED(resourceModel)
        Q_UNUSED(candidates)
        Q_UNUSED(includeDeps)
        Q_UNUSED(loaders)
    }

    // The real dialog asks the platforms; this one finds nothing to update.
    void checkCandidates() { m_noUpdates = true; }
    bool wasAborted() const { return m_aborted; }
    bool hasNoUpdates() const { return m_noUpdates; }
    QList<shared_qobject_ptr<ResourceDownloadTask>> getTasks() { return {}; }

private:
    bool m_aborted = false;
    bool m_noUpdates = false;
};
