#include "ProfileSelectDialog.h"

#include <QPushButton>

#include "AccountList.h"
#include "ApplicationServices.h"
#include "ui_ProfileSelectDialog.h"

QVariant HideCheckboxProxyModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::CheckStateRole)
        return QVariant();
    return QIdentityProxyModel::data(index, role);
}

ProfileSelectDialog::ProfileSelectDialog(const QString& message, int flags, QWidget* parent, AccountList* accounts)
    : QDialog(parent), ui(new Ui::ProfileSelectDialog)
{
    ui->setupUi(this);
    m_accounts = accounts ? accounts : (Tarvel::services() ? Tarvel::services()->accounts() : nullptr);
    auto* proxy = new HideCheckboxProxyModel(ui->view);
    proxy->setSourceModel(m_accounts);
    ui->view->setModel(proxy);

    // The message names the instance, whose name may come from a pack.
    ui->msgLabel->setTextFormat(Qt::PlainText);
    ui->msgLabel->setVisible(!message.isEmpty());
    ui->msgLabel->setText(message);
    ui->globalDefaultCheck->setHidden(flags != GlobalDefaultCheckbox);
    ui->view->setCurrentIndex(ui->view->model()->index(0, 0));
    connect(ui->view, &QAbstractItemView::doubleClicked, this, &ProfileSelectDialog::on_buttonBox_accepted);
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
}

ProfileSelectDialog::~ProfileSelectDialog()
{
    delete ui;
}

bool ProfileSelectDialog::useAsGlobalDefault() const
{
    return ui->globalDefaultCheck->isChecked();
}

void ProfileSelectDialog::on_buttonBox_accepted()
{
    const QModelIndexList selection = ui->view->selectionModel()->selectedIndexes();
    if (!selection.isEmpty())
        m_selected = selection.first().data(AccountList::PointerRole).value<MinecraftAccountPtr>();
    // The result tells the caller what happened: accepted on a choice.
    if (m_selected)
        accept();
    else
        close();
}

void ProfileSelectDialog::on_buttonBox_rejected()
{
    reject();
}
