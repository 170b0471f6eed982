/*
 * Leaves the behaviour to ModFolderPage, replacing the icon and testing for the model's folder
 * whenever shouldDisplay is called.
 */
#include "NilModFolderPage.h"

#include "content/ModFolderModel.h"

NilModFolderPage::NilModFolderPage(BaseInstance* instance, ModFolderModel* model, QWidget* parent) : ModFolderPage(instance, model, parent)
{
}

QIcon NilModFolderPage::icon() const
{
    return QIcon::fromTheme(QStringLiteral("coremods"));
}

bool NilModFolderPage::shouldDisplay() const
{
    return m_model->dir().exists();
}
