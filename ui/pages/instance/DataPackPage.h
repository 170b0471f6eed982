#pragma once

#include "ExternalResourcesPage.h"

class BaseInstance;
class DataPackFolderModel;

// The page of a data packs folder (an instance's global one or a world's). Packs are added, removed and switched as on every
// folder page; their update metadata can be reset.
class DataPackPage : public ExternalResourcesPage {
    Q_OBJECT
public:
    DataPackPage(BaseInstance* instance, DataPackFolderModel* model, QWidget* parent = nullptr);

    QString displayName() const override { return QObject::tr("Data Packs"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("datapacks")); }
    QString id() const override { return QStringLiteral("datapacks"); }
    QString helpPage() const override { return QStringLiteral("Data-packs"); }
    bool shouldDisplay() const override;

public Q_SLOTS:
    void updateFrame(const QModelIndex& current, const QModelIndex& previous) override;
    void downloadDataPacks();
    void updateDataPacks();
    void deleteDataPackMetadata();
    void changeDataPackVersion();

private:
    DataPackFolderModel* m_model;
};
