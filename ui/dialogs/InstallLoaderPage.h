#pragma once

#include <QIcon>
#include <QString>
#include <optional>

#include "Version.h"
#include "pages/BasePage.h"
#include "versionselect/VersionSelectWidget.h"

class PackProfile;

// One mod loader's page of the loader installation dialog: a version chooser over that
// loader's metadata list, narrowed to the instance's game version. Made by the dialog as a page
// provider; the page container owns it.
class InstallLoaderPage : public VersionSelectWidget, public BasePage {
    Q_OBJECT
public:
    InstallLoaderPage(const QString& id,
                      const QString& iconName,
                      const QString& name,
                      const std::optional<Version>& oldestVersion,
                      PackProfile* profile);

    QString id() const override { return m_id; }
    QString displayName() const override { return m_name; }
    QIcon icon() const override { return QIcon::fromTheme(m_iconName); }

    void openedImpl() override;
    void setParentContainer(BasePageContainer* container) override;

private:
    QString m_id;
    QString m_iconName;
    QString m_name;
    bool m_loaded = false;
};
