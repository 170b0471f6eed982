#pragma once

#include <QWidget>

#include "BaseVersion.h"
#include "MetaVersionList.h"
#include "Task.h"
#include "pages/BasePage.h"

class NewInstanceDialog;

namespace Ui {
class CustomPage;
}

// The first source of a new instance: a game version, a mod loader and a version of it, picked
// from the metadata index, plus a one-click recommended Forge instance. Suggests to its dialog a
// task that creates exactly these components.
class CustomPage : public QWidget, public BasePage {
    Q_OBJECT
public:
    explicit CustomPage(NewInstanceDialog* dialog, QWidget* parent = nullptr);
    ~CustomPage() override;

    QString id() const override { return QStringLiteral("vanilla"); }
    QString displayName() const override { return tr("Custom"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("minecraft")); }
    QString helpPage() const override { return QStringLiteral("Vanilla-platform"); }
    bool shouldDisplay() const override { return true; }
    void openedImpl() override;
    void retranslate() override;

    void refresh();
    void loaderRefresh();
    void suggestCurrent();

public Q_SLOTS:
    void setSelectedVersion(BaseVersion::Ptr version);
    void setSelectedLoaderVersion(BaseVersion::Ptr version);
    void filterChanged();
    void loaderFilterChanged();
    void updateRecommendedState();
    void createRecommended();

private:
    // Creates the recommended instance once the Forge list is there; the reason of a failed load, if any.
    void finishRecommended(const QString& loadFailure);
    // Tells the user why the recommended instance was not made.
    void showRecommendedFailure(const QString& text);

    bool initialized = false;
    NewInstanceDialog* dialog = nullptr;
    Ui::CustomPage* ui = nullptr;
    BaseVersion::Ptr m_selectedVersion;
    BaseVersion::Ptr m_selectedLoaderVersion;
    QString m_selectedLoader;
    Meta::VersionList::Ptr m_gameList;
    Meta::VersionList::Ptr m_loaderList;
    QMetaObject::Connection m_loaderListReset;
    // The Forge list's load that the recommended instance waits for.
    Task::Ptr m_forgeLoad;
    QString m_gameListFailure;  // why the game versions last failed to load, empty while none did
};
