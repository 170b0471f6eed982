/*
 * Places the appearance widget at the top of a wizard page and passes language changes on to it.
 */
#include "ThemeWizardPage.h"

#include <QSpacerItem>
#include <QVBoxLayout>

#include "pages/global/AppearanceWidget.h"

ThemeWizardPage::ThemeWizardPage(QWidget* parent) : BaseWizardPage(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_widget = new AppearanceWidget(true, this);
    layout->addWidget(m_widget);
    layout->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // Sets the first texts and uses m_widget, so it comes after the widget is created.
    retranslate();
}

void ThemeWizardPage::retranslate()
{
    setTitle(tr("Appearance"));
    setSubTitle(tr("Select theme and icons to use"));
    m_widget->retranslateUi();
}
