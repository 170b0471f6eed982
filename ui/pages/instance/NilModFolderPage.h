/*
 * Declares a mods page with its own name, id and help page, so it can stand beside the ordinary
 * one while sharing its actions and profile handling.
 */
#pragma once

#include "ModFolderPage.h"

// The nil-mods folder; listed once the folder exists.
class NilModFolderPage : public ModFolderPage {
    Q_OBJECT
public:
    NilModFolderPage(BaseInstance* instance, ModFolderModel* model, QWidget* parent = nullptr);

    QString displayName() const override { return tr("Nilmods"); }
    QIcon icon() const override;
    QString id() const override { return QStringLiteral("nilmods"); }
    QString helpPage() const override { return QStringLiteral("Nilmods"); }
    bool shouldDisplay() const override;
};
