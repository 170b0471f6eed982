#pragma once

#include <QDialog>
#include <QString>

#include "BaseInstance.h"

namespace Ui {
class CreateShortcutDialog;
}

Q_DECLARE_METATYPE(ShortcutTarget)

// Builds a desktop shortcut that starts one instance: where it goes, its name and icon, an
// account other than the default, and a world or server to join on start. The host calls
// createShortcut() after acceptance.
class CreateShortcutDialog : public QDialog {
    Q_OBJECT
public:
    CreateShortcutDialog(BaseInstance* instance, QWidget* parent = nullptr, bool embedded = false);
    ~CreateShortcutDialog() override;

    void createShortcut();

Q_SIGNALS:
    void embeddedFinished(int result);

public Q_SLOTS:
    void accept() override;
    void reject() override;

private Q_SLOTS:
    void on_iconButton_clicked();
    void on_overrideAccountCheckbox_stateChanged(int state);
    void on_targetCheckbox_stateChanged(int state);
    void on_worldTarget_toggled(bool checked);
    void on_serverTarget_toggled(bool checked);
    void on_worldSelectionBox_currentIndexChanged(int index);
    void on_serverAddressBox_textChanged(const QString& text);

private:
    void stateChanged();
    void showMessage(bool critical, const QString& text);

    Ui::CreateShortcutDialog* ui;
    QString m_iconKey;
    BaseInstance* m_instance;
    bool m_quickJoinSupported = false;
    bool m_embedded = false;
};
