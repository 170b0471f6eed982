/*
 * Wraps a data pack page whose model can change or vanish while this page stays in place.
 * updateContent() tears the inner page down and builds it anew from the instance's settings, on
 * each change of those settings and when the container is set. Title, icon, help, apply, open and
 * close are passed to the inner page, with neutral answers when there is none.
 */
#include "GlobalDataPackPage.h"

#include <QVBoxLayout>

#include "DataPackPage.h"
#include "MinecraftInstance.h"
#include "content/DataPackFolderModel.h"
#include "pages/BasePageContainer.h"
#include "settings/Setting.h"
#include "settings/SettingsObject.h"

GlobalDataPackPage::GlobalDataPackPage(MinecraftInstance* instance, QWidget* parent) : QWidget(parent), m_instance(instance)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setLayout(layout);

    auto settings = m_instance->settings();
    if (auto enabled = settings->getSetting(QStringLiteral("GlobalDataPacksEnabled"))) {
        // Switching the feature changes shouldDisplay(), so the container has to refresh as well;
        // a new path merely replaces the content.
        connect(enabled.get(), &Setting::SettingChanged, this, [this] {
            updateContent();
            if (container)
                container->refreshContainer();
        });
    }
    if (auto path = settings->getSetting(QStringLiteral("GlobalDataPacksPath")))
        connect(path.get(), &Setting::SettingChanged, this, [this] { updateContent(); });
}

// Left to QWidget, the child would be deleted only after the members, m_model among them, had been
// released.
GlobalDataPackPage::~GlobalDataPackPage()
{
    // The inner page goes before the model it shows.
    delete m_underlyingPage;
    m_underlyingPage = nullptr;
}

QString GlobalDataPackPage::displayName() const
{
    return m_underlyingPage ? m_underlyingPage->displayName() : QString();
}

QIcon GlobalDataPackPage::icon() const
{
    return m_underlyingPage ? m_underlyingPage->icon() : QIcon();
}

bool GlobalDataPackPage::apply()
{
    // Without an inner page there is nothing to save, which counts as success.
    return m_underlyingPage ? m_underlyingPage->apply() : true;
}

bool GlobalDataPackPage::shouldDisplay() const
{
    return m_instance->settings()->get(QStringLiteral("GlobalDataPacksEnabled")).toBool();
}

QString GlobalDataPackPage::helpPage() const
{
    return m_underlyingPage ? m_underlyingPage->helpPage() : QString();
}

void GlobalDataPackPage::openedImpl()
{
    if (m_underlyingPage)
        m_underlyingPage->openedImpl();
}

void GlobalDataPackPage::closedImpl()
{
    if (m_underlyingPage)
        m_underlyingPage->closedImpl();
}

void GlobalDataPackPage::setParentContainer(BasePageContainer* newContainer)
{
    // The base call comes first because updateContent() uses the container, both for isSelected()
    // and for the inner page.
    BasePage::setParentContainer(newContainer);
    updateContent();
}

bool GlobalDataPackPage::isSelected() const
{
    return container && container->selectedPage() == this;
}

void GlobalDataPackPage::updateContent()
{
    if (m_underlyingPage) {
        // Only a selected page has had its inner page opened, so only then is a close owed; it
        // stops the folder watching.
        if (isSelected())
            m_underlyingPage->closedImpl();
        m_underlyingPage->apply();
        layout()->removeWidget(m_underlyingPage);
        delete m_underlyingPage;
        m_underlyingPage = nullptr;
    }
    // Released after the inner page, which holds only a raw pointer to it.
    m_model.reset();
    if (!shouldDisplay())
        return;

    m_model = m_instance->dataPackList();
    if (!m_model)
        return;
    m_underlyingPage = new DataPackPage(m_instance, m_model.get());
    // Looks up the outer callback at each call, so one set later still takes effect.
    m_underlyingPage->headerInfoCallback = [this](const QString& pageId, const QString& info) {
        if (headerInfoCallback)
            headerInfoCallback(pageId, info);
    };
    m_underlyingPage->container = container;
    // This page is already open at this point, so the new inner page is opened here to start its
    // watching.
    if (isSelected())
        m_underlyingPage->openedImpl();
    layout()->addWidget(m_underlyingPage);
}
