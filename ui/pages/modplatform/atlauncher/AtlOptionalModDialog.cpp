/*
 * Connects the buttons of the form to the list model, which holds the choice of mods. The
 * recommendation and clear buttons act on the model directly, while a share code is first asked
 * for in useShareCode. Closing the dialog changes nothing in the model, so the caller can read
 * selectedModNames as long as the dialog lives.
 */
#include "AtlOptionalModDialog.h"

#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "atlauncher/AtlOptionalModListModel.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "ui_AtlOptionalModDialog.h"

AtlOptionalModDialog::AtlOptionalModDialog(QWidget* parent, const ATLauncher::PackVersion& version, QVector<ATLauncher::VersionMod> mods)
    : QDialog(parent), ui(new Ui::AtlOptionalModDialog)
{
    ui->setupUi(this);

    listModel = new AtlOptionalModListModel(this, version, std::move(mods));
    ui->treeView->setModel(listModel);
    // Resize modes for single columns need the columns to exist, so the model has to be set
    // before.
    ui->treeView->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    ui->treeView->header()->setSectionResizeMode(2, QHeaderView::Stretch);

    connect(ui->shareCodeButton, &QPushButton::clicked, this, &AtlOptionalModDialog::useShareCode);
    connect(ui->selectRecommendedButton, &QPushButton::clicked, listModel, &AtlOptionalModListModel::selectRecommended);
    connect(ui->clearAllButton, &QPushButton::clicked, listModel, &AtlOptionalModListModel::clearAll);
    connect(ui->installButton, &QPushButton::clicked, this, &QDialog::accept);
}

AtlOptionalModDialog::~AtlOptionalModDialog()
{
    // The form object is no QObject child of the dialog, so it has to be deleted by hand.
    delete ui;
}

void AtlOptionalModDialog::useShareCode()
{
    QInputDialog input(this);
    input.setWindowTitle(tr("Select a share code"));
    input.setLabelText(tr("Share code:"));
    input.setInputMode(QInputDialog::TextInput);
    input.setTextEchoMode(QLineEdit::Normal);
    input.setTextValue(QString());
    if (DialogRunner::exec(&input) != QDialog::Accepted)
        return;
    const QString shareCode = input.textValue();
    // Accepting an empty field gets a message, while cancelling above ends silently.
    if (shareCode.isEmpty()) {
        // The box has no parent, so the pointer here is what deletes it.
        const std::unique_ptr<QMessageBox> box(
            CustomMessageBox::selectable(nullptr, QString(), tr("No share code specified!"), QMessageBox::Warning));
        DialogRunner::exec(box.get());
        return;
    }
    listModel->useShareCode(shareCode);
}

QVector<QString> AtlOptionalModDialog::selectedModNames() const
{
    return listModel->selectedModNames();
}
