/*
 * Wraps a VersionSelectWidget in a window-modal dialog with OK, Cancel and refresh buttons. The
 * filter, text and current-version setters go straight to the widget, while the resize column is
 * kept until prepare(). exec() calls prepare(), which shows the dialog and hands the list to the
 * widget, and then waits; the choice is read afterwards through selectedVersion().
 */
#include "VersionSelectDialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "VersionListView.h"
#include "VersionSelectWidget.h"
#include "ui_VersionSelectDialog.h"
#include "widgets/OpeningSize.h"

VersionSelectDialog::VersionSelectDialog(BaseVersionList* list, const QString& title, QWidget* parent, bool cancelable)
    : QDialog(parent), ui(new Ui::VersionSelectDialog), m_list(list)
{
    ui->setupUi(this);
    Tarvel::UI::openRoomy(this);
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(cancelable);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click on a version counts as choosing it and pressing OK.
    connect(ui->versionWidget->view(), &QAbstractItemView::doubleClicked, this, &QDialog::accept);
}

VersionSelectDialog::~VersionSelectDialog()
{
    // Only the struct of pointers is freed here; the widgets are children of the dialog and go
    // with it.
    delete ui;
}

void VersionSelectDialog::prepare()
{
    setWindowModality(Qt::WindowModal);
    // The window is shown before the widget receives the list, so it is already up when initialize
    // runs.
    show();
    ui->versionWidget->initialize(m_list, true);
    ui->versionWidget->searchField()->setFocus();
    if (m_resizeOn)
        ui->versionWidget->setResizeOn(*m_resizeOn);
}

int VersionSelectDialog::exec()
{
    prepare();
    return QDialog::exec();
}

BaseVersion::Ptr VersionSelectDialog::selectedVersion() const
{
    return ui->versionWidget->selectedVersion();
}

VersionSelectWidget* VersionSelectDialog::widget() const
{
    return ui->versionWidget;
}

void VersionSelectDialog::setCurrentVersion(const QString& version)
{
    ui->versionWidget->setCurrentVersion(version);
}

void VersionSelectDialog::setExactFilter(BaseVersionList::ModelRoles role, const QString& value)
{
    ui->versionWidget->setExactFilter(role, value);
}

void VersionSelectDialog::setExactIfPresentFilter(BaseVersionList::ModelRoles role, const QString& value)
{
    ui->versionWidget->setExactIfPresentFilter(role, value);
}

void VersionSelectDialog::setEmptyString(const QString& text)
{
    ui->versionWidget->setEmptyString(text);
}

void VersionSelectDialog::setEmptyErrorString(const QString& text)
{
    ui->versionWidget->setEmptyErrorString(text);
}

// Takes effect at the next prepare(), after the widget has been given its list; without a call the
// widget's own choice stands.
void VersionSelectDialog::setResizeOn(int column)
{
    m_resizeOn = column;
}

// Connected by its name through setupUi, so the slot and the button must be renamed together.
void VersionSelectDialog::on_refreshButton_clicked()
{
    ui->versionWidget->loadList(true);
}
