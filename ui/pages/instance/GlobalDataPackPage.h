#pragma once

#include <QWidget>

#include "QObjectPtr.h"
#include "pages/BasePage.h"

class DataPackFolderModel;
class DataPackPage;
class MinecraftInstance;

// The instance's "Data Packs" page: a data pack page over the instance's global data packs
// folder while that folder is switched on, rebuilt whenever the folder setting changes.
class GlobalDataPackPage : public QWidget, public BasePage {
    Q_OBJECT
public:
    explicit GlobalDataPackPage(MinecraftInstance* instance, QWidget* parent = nullptr);
    ~GlobalDataPackPage() override;

    QString id() const override { return QStringLiteral("datapacks"); }
    QString displayName() const override;
    QIcon icon() const override;
    bool apply() override;
    bool shouldDisplay() const override;
    QString helpPage() const override;
    void openedImpl() override;
    void closedImpl() override;
    void setParentContainer(BasePageContainer* newContainer) override;

    // The page shown inside, or null while global data packs are off.
    DataPackPage* innerPage() const { return m_underlyingPage; }

private:
    void updateContent();
    bool isSelected() const;

    MinecraftInstance* m_instance;
    DataPackPage* m_underlyingPage = nullptr;
    // Keeps the folder the inner page shows alive until that page is gone: the instance drops
    // its own reference as soon as the folder setting changes.
    shared_qobject_ptr<DataPackFolderModel> m_model;
};
