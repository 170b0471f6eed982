#pragma once

#include "ModFolderPage.h"

// The legacy core-mods folder of old Forge instances.
class CoreModFolderPage : public ModFolderPage {
    Q_OBJECT
public:
    CoreModFolderPage(BaseInstance* instance, ModFolderModel* model, QWidget* parent = nullptr);

    QString displayName() const override { return tr("Core Mods"); }
    QIcon icon() const override;
    QString id() const override { return QStringLiteral("coremods"); }
    QString helpPage() const override { return QStringLiteral("Core-mods"); }
    bool shouldDisplay() const override;
};
