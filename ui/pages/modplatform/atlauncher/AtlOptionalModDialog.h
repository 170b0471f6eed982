#pragma once

#include <QDialog>
#include <QVector>

#include "atlauncher/ATLPackManifest.h"

class AtlOptionalModListModel;

namespace Ui {
class AtlOptionalModDialog;
}

// Asks which optional mods of an ATLauncher pack version to install, as a checklist that keeps
// the pack's group and dependency rules, with the pack's recommendation and share codes as
// shortcuts. Lives for one question.
class AtlOptionalModDialog : public QDialog {
    Q_OBJECT

public:
    AtlOptionalModDialog(QWidget* parent, const ATLauncher::PackVersion& version, QVector<ATLauncher::VersionMod> mods);
    ~AtlOptionalModDialog() override;

    // Asks for a share code and hands it to the model.
    void useShareCode();
    QVector<QString> selectedModNames() const;

private:
    Ui::AtlOptionalModDialog* ui;
    AtlOptionalModListModel* listModel;
};
