#pragma once

#include <QDialog>
#include <QString>

#include "FilesystemInfo.h"
#include "InstanceCopyPrefs.h"

class BaseInstance;

namespace Ui {
class CopyInstanceDialog;
}

// Asks how to copy an instance: name, icon, group, what goes along, and whether files are
// linked or cloned instead of copied. It copies nothing; the caller reads the results after
// acceptance and runs the copy task.
class CopyInstanceDialog : public QDialog {
    Q_OBJECT
public:
    CopyInstanceDialog(BaseInstance* original, QWidget* parent = nullptr, bool embedded = false);
    ~CopyInstanceDialog() override;

    QString instanceName() const;
    QString iconKey() const;
    QString instanceGroup() const;
    const InstanceCopyPrefs& selectedOptions() const { return m_selectedOptions; }

    // Which copy methods the volume of the source allows; called once by the constructor.
    void applyFilesystemType(FS::FilesystemType type);

Q_SIGNALS:
    void embeddedFinished(int result);

public Q_SLOTS:
    void help();
    void accept() override;
    void reject() override;

private Q_SLOTS:
    void on_iconButton_clicked();
    void on_instNameTextBox_textChanged(const QString& text);
    void on_selectAllCheckbox_stateChanged(int state);
    void on_copySavesCheckbox_stateChanged(int state);
    void on_keepPlaytimeCheckbox_stateChanged(int state);
    void on_copyGameOptionsCheckbox_stateChanged(int state);
    void on_copyResPacksCheckbox_stateChanged(int state);
    void on_copyShaderPacksCheckbox_stateChanged(int state);
    void on_copyServersCheckbox_stateChanged(int state);
    void on_copyModsCheckbox_stateChanged(int state);
    void on_copyScreenshotsCheckbox_stateChanged(int state);
    void on_symbolicLinksCheckbox_stateChanged(int state);
    void on_hardLinksCheckbox_stateChanged(int state);
    void on_recursiveLinkCheckbox_stateChanged(int state);
    void on_dontLinkSavesCheckbox_stateChanged(int state);
    void on_useCloneCheckbox_stateChanged(int state);

private:
    void scrollOptions();
    void updateSelectAllCheckbox();
    void updateUseCloneCheckbox();
    void updateLinkOptions();

    Ui::CopyInstanceDialog* ui;
    QString m_selectedIconKey;
    BaseInstance* m_original;
    InstanceCopyPrefs m_selectedOptions;
    bool m_cloneSupported = false;
    bool m_linkSupported = false;
    bool m_embedded = false;
};
