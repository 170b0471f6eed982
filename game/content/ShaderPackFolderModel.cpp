/*
 * Lists shader packs through ResourceFolderModel and supplies a task that empties the old metadata
 * folder before an update. The task and the model agree on the target: files go to m_dir, which is
 * also what indexDir() returns. Columns are left to the base class, as the constructor sets none.
 */
#include "content/ShaderPackFolderModel.h"

#include <QCoreApplication>
#include <QDebug>

#include "FileSystem.h"
#include "FileSystemCopy.h"
#include "content/LocalShaderPackParseTask.h"
#include "content/ShaderPack.h"

namespace {

// Moves the metadata files of an older layout from "<folder>/.index" into the folder, then
// removes the old folder.
class ShaderPackIndexMigrateTask : public Task {
public:
    ShaderPackIndexMigrateTask(QDir resourceDir, QDir indexDir) : m_resourceDir(std::move(resourceDir)), m_indexDir(std::move(indexDir)) {}

protected:
    void executeTask() override
    {
        // The usual case once the migration has been done; a missing folder is success, not
        // failure.
        if (!m_indexDir.exists()) {
            qDebug() << m_indexDir.absolutePath() << "does not exist; nothing to migrate";
            emitSucceeded();
            return;
        }
        const QStringList files = m_indexDir.entryList({QStringLiteral("*.pw.toml")}, QDir::Files, QDir::Unsorted);
        // One failed move doesn't stop the rest: with three files and the second failing, the
        // first and third are still moved, then the task fails.
        bool ok = true;
        for (const QString& file : files) {
            const QString source = m_indexDir.absoluteFilePath(file);
            const QString target = m_resourceDir.absoluteFilePath(file);
            if (FS::move(source, target))
                qDebug() << "Moved" << source << "to" << target;
            else
                ok = false;
        }
        if (!ok) {
            emitFailed(QCoreApplication::translate("ShaderPackFolderModel", "Failed to migrate shaderpack metadata from .index"));
            return;
        }
        // Reached only when every listed file was moved, since deleting the folder earlier would
        // lose metadata still inside it.
        if (!FS::deletePath(m_indexDir.absolutePath())) {
            emitFailed(QCoreApplication::translate("ShaderPackFolderModel", "Failed to remove old .index dir"));
            return;
        }
        emitSucceeded();
    }

private:
    QDir m_resourceDir;
    QDir m_indexDir;
};

}  // namespace

ShaderPackFolderModel::ShaderPackFolderModel(const QDir& dir, BaseInstance* instance, bool is_indexed, bool create_dir, QObject* parent)
    : ResourceFolderModel(dir, instance, is_indexed, create_dir, parent)
{
}

ShaderPackFolderModel::~ShaderPackFolderModel()
{
    // Runs while this class's overrides can still be called.
    shutDown();
}

Task* ShaderPackFolderModel::createPreUpdateTask()
{
    return new ShaderPackIndexMigrateTask(m_dir, QDir(QStringLiteral("%1/.index").arg(m_dir.absolutePath())));
}

Resource* ShaderPackFolderModel::createResource(const QFileInfo& file)
{
    return new ShaderPack(file);
}

Task* ShaderPackFolderModel::createParseTask(Resource& resource)
{
    return new LocalShaderPackParseTask(m_next_resolution_ticket, static_cast<ShaderPack&>(resource));
}
