#pragma once

#include <QDialog>

#include "ModPlatformProvider.h"
#include "Task.h"
#include "widgets/FastFileIconProvider.h"

class BaseInstance;
class FileIgnoreProxy;
class MinecraftInstance;

namespace Ui {
class ExportPackDialog;
}

// Exports a game instance as a Modrinth or CurseForge modpack: the pack's description, the
// recommended memory of a CurseForge pack and the files to include, all remembered in the
// instance for the next export.
class ExportPackDialog : public QDialog {
    Q_OBJECT
public:
    ExportPackDialog(BaseInstance* instance,
                     QWidget* parent = nullptr,
                     ModPlatform::ResourceProvider provider = ModPlatform::ResourceProvider::Modrinth,
                     bool embedded = false);
    ~ExportPackDialog() override;

    void done(int result) override;
    void validate();

    FileIgnoreProxy* proxyModel() const { return m_proxy; }

Q_SIGNALS:
    void embeddedFinished(int result);

protected:
    // What the export task gets; the task itself belongs to the platform code.
    struct ExportRequest {
        QString name;
        QString version;
        QString author;
        QString summary;
        bool optionalFiles = true;
        QString output;
        int recommendedRam = 0;  // MiB; 0 means none
    };
    // The platform's export task for the request (tests put their own in its place).
    virtual Task::Ptr makeExportTask(const ExportRequest& request);

private:
    void finish(int result);
    QString ignoreFileName() const;

    MinecraftInstance* m_instance;
    Ui::ExportPackDialog* ui;
    FileIgnoreProxy* m_proxy;
    FastFileIconProvider m_iconProvider;
    ModPlatform::ResourceProvider m_provider;
    bool m_embedded = false;
};
