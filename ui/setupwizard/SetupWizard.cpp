/*
 * Runs the frame of the setup wizard: button texts, button row and the hand-over of Refresh to the
 * page being shown. Each page change goes to pageChanged, which asks the page whether it wants
 * Refresh and rebuilds the row to match. Pages are reached through casts to BaseWizardPage, so a
 * page of another type is simply left alone.
 */
#include "SetupWizard.h"

#include <QAbstractButton>

#include "BuildConfig.h"
#include "setupwizard/BaseWizardPage.h"

SetupWizard::SetupWizard(QWidget* parent) : QWizard(parent)
{
    setObjectName(QStringLiteral("SetupWizard"));
    resize(620, 660);
    setMinimumSize(300, 400);
    setWizardStyle(QWizard::ClassicStyle);
    setOptions(QWizard::NoCancelButton | QWizard::IndependentPages | QWizard::HaveCustomButton1);
    retranslate();
    connect(this, &QWizard::currentIdChanged, this, &SetupWizard::pageChanged);
    // Connected once for the wizard's life; revisiting a page adds nothing.
    connect(this, &QWizard::customButtonClicked, this, [this](int which) {
        // The signal carries the button's id and is shared by all custom buttons of a QWizard.
        if (which != QWizard::CustomButton1)
            return;
        if (BaseWizardPage* page = getCurrentBasePage())
            page->refresh();
    });
}

void SetupWizard::retranslate()
{
    setButtonText(QWizard::NextButton, tr("&Next >"));
    setButtonText(QWizard::BackButton, tr("< &Back"));
    setButtonText(QWizard::FinishButton, tr("&Finish"));
    setButtonText(QWizard::CustomButton1, tr("&Refresh"));
    setWindowTitle(tr("%1 Quick Setup").arg(BuildConfig.displayName));
}

BaseWizardPage* SetupWizard::getBasePage(int id)
{
    // QWizard reports -1 when no page is current.
    if (id == -1)
        return nullptr;
    return qobject_cast<BaseWizardPage*>(page(id));
}

BaseWizardPage* SetupWizard::getCurrentBasePage()
{
    return qobject_cast<BaseWizardPage*>(currentPage());
}

void SetupWizard::pageChanged(int id)
{
    BaseWizardPage* basePagePtr = getBasePage(id);
    if (!basePagePtr)
        return;
    if (basePagePtr->wantsRefreshButton())
        setButtonLayout({QWizard::CustomButton1, QWizard::Stretch, QWizard::BackButton, QWizard::NextButton, QWizard::FinishButton});
    else
        setButtonLayout({QWizard::Stretch, QWizard::BackButton, QWizard::NextButton, QWizard::FinishButton});
}

void SetupWizard::changeEvent(QEvent* event)
{
    // Qt sends this after a translator is installed or removed, so the texts follow a language
    // chosen while the wizard is open.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWizard::changeEvent(event);
}
