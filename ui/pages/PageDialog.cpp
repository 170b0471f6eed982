/*
 * Wraps a page container in a dialog and ties its closing to the pages' consent. OK and the
 * window's close both go through handleClose(), while Cancel goes straight to reject(). The window
 * geometry is read from the settings on construction and written back once all pages have applied.
 */
#include "PageDialog.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ApplicationServices.h"
#include "pages/BasePageProvider.h"
#include "pages/PageContainer.h"
#include "settings/SettingsObject.h"
#include "widgets/WindowTitleBar.h"

PageDialog::PageDialog(BasePageProvider* pageProvider, const QString& defaultId, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(pageProvider->dialogTitle());
    m_container = new PageContainer(pageProvider, defaultId, this);

    auto* mainLayout = new QVBoxLayout(this);
    // A hidden default button, so that Enter inside a page never accepts the dialog.
    auto* focusStealer = new QPushButton(this);
    focusStealer->setObjectName(QStringLiteral("defaultButtonStandIn"));
    mainLayout->addWidget(focusStealer);
    focusStealer->setDefault(true);
    focusStealer->hide();
    mainLayout->addWidget(m_container);
    mainLayout->setSpacing(0);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    setLayout(mainLayout);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Help | QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->button(QDialogButtonBox::Ok)->setText(tr("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("&Cancel"));
    buttons->button(QDialogButtonBox::Help)->setText(tr("Help"));
    buttons->setContentsMargins(0, 0, 6, 6);
    m_container->addButtonRow(buttons);

    connect(buttons->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &PageDialog::accept);
    connect(buttons->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &PageDialog::reject);
    connect(buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, m_container, &PageContainer::help);

    // The geometry is stored as base64 text. Without a stored value restoreGeometry() gets no
    // usable data and leaves the size alone.
    if (auto* services = Tarvel::services(); services && services->settings())
        restoreGeometry(QByteArray::fromBase64(services->settings()->get(QStringLiteral("PagedGeometry")).toByteArray()));

    WindowTitleBar::applyTo(this, true);
}

// Nothing is saved or announced until the pages agree, so applied() tells listeners that the new
// values are in place.
bool PageDialog::handleClose()
{
    qDebug() << "Paged dialog close requested";
    if (!m_container->applyAllForClose())
        return false;
    qDebug() << "Paged dialog close approved";
    if (auto* services = Tarvel::services(); services && services->settings())
        services->settings()->set(QStringLiteral("PagedGeometry"), QString::fromLatin1(saveGeometry().toBase64()));
    qDebug() << "Paged dialog geometry saved";
    Q_EMIT applied();
    return true;
}

void PageDialog::accept()
{
    if (handleClose())
        QDialog::accept();
}

void PageDialog::closeEvent(QCloseEvent* event)
{
    // The base class ends the dialog through reject(), so the result is Rejected although the
    // pages were applied; applied() is the signal to rely on. Ignoring the event keeps the window
    // open.
    if (handleClose())
        QDialog::closeEvent(event);
    else
        event->ignore();
}
