#pragma once

#include <QDialog>
#include <QModelIndex>

#include "widgets/FastFileIconProvider.h"

class BaseInstance;
class FileIgnoreProxy;

namespace Ui {
class ExportInstanceDialog;
}

// Exports an instance as a zip of its folder. The folder is shown as a checkable tree; what the
// user leaves out is kept in the instance's ".packignore" list for the next export.
class ExportInstanceDialog : public QDialog {
    Q_OBJECT
public:
    ExportInstanceDialog(BaseInstance* instance, QWidget* parent = nullptr, bool embedded = false);
    ~ExportInstanceDialog() override;

    void done(int result) override;

    FileIgnoreProxy* proxyModel() const { return m_proxyModel; }

Q_SIGNALS:
    void embeddedFinished(int result);

private Q_SLOTS:
    void rowsInserted(const QModelIndex& parent, int top, int bottom);

private:
    void doExport();
    void finish(int result);
    // Puts the instance's own icon into its folder, so the archive carries it; when that fails,
    // the sentence naming it among what the export left out.
    QString copyIconIntoInstance();
    QString ignoreFileName() const;

    bool m_embedded = false;
    Ui::ExportInstanceDialog* ui;
    BaseInstance* m_instance;
    FileIgnoreProxy* m_proxyModel;
    FastFileIconProvider m_iconProvider;
};
