#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

#include "content/ExportToModList.h"
#include "content/Mod.h"

namespace Ui {
class ExportToModListDialog;
}

// Shows an instance's mods as text in a chosen format with a live preview; Copy puts the text on
// the clipboard and Save writes it to a file. Runs modally for one export; it shares the mods, so
// a rescan of their folder meanwhile frees none of them.
class ExportToModListDialog : public QDialog {
    Q_OBJECT
public:
    ExportToModListDialog(QString name, QList<Mod::Ptr> mods, QWidget* parent = nullptr);
    ~ExportToModListDialog() override;

    void done(int result) override;

    // The example entry of each format but Custom, shown in the template editor.
    static const QHash<ExportToModList::Formats, QString> exampleLines;

public Q_SLOTS:
    void formatChanged(int index);
    void triggerImp();
    void trigger(int);
    void addExtra(ExportToModList::OptionalData option);

private:
    void enableCustom(bool custom);
    void templateEdited();
    QString exampleLine() const;

    QList<Mod::Ptr> m_mods;
    bool m_templateSelected = false;
    QString m_name;
    ExportToModList::Formats m_format = ExportToModList::HTML;
    Ui::ExportToModListDialog* ui;
};
