#include "ScanModFolders.h"

#include "LaunchTask.h"
#include "MinecraftInstance.h"
#include "content/ModFolderModel.h"

ScanModFolders::ScanModFolders(LaunchTask* parent) : LaunchStep(parent), m_instance(dynamic_cast<MinecraftInstance*>(instance()))
{
}

ScanModFolders::~ScanModFolders()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
}

void ScanModFolders::executeTask()
{
    if (!m_instance) {
        emitSucceeded();
        return;
    }
    const QList<shared_qobject_ptr<ModFolderModel>> models{m_instance->loaderModList(), m_instance->coreModList(),
                                                           m_instance->nilModList()};
    // All three are waited for before any scan starts: a scan never ends inside update(), but
    // the list must be complete before the first one can report.
    for (const shared_qobject_ptr<ModFolderModel>& model : models) {
        if (!model)
            continue;
        m_pending.append(model);
        ModFolderModel* raw = model.get();
        m_connections.append(connect(raw, &ModFolderModel::updateFinished, this, [this, raw] { onModelFinished(raw); }));
    }
    if (m_pending.isEmpty()) {
        emitSucceeded();
        return;
    }
    for (const shared_qobject_ptr<ModFolderModel>& model : models) {
        // False means a scan is running: the model scans once more after it and then reports.
        if (model)
            model->update();
    }
}

void ScanModFolders::onModelFinished(ModFolderModel* model)
{
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        if (m_pending.at(i).get() == model) {
            disconnect(m_connections.takeAt(i));
            m_pending.removeAt(i);
            break;
        }
    }
    if (m_pending.isEmpty() && isRunning())
        emitSucceeded();
}
