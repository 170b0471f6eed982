#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QMap>
#include <QStringList>
#include <functional>

#include "NetJob.h"
#include "legacy_ftb/PackHelpers.h"

namespace LegacyFTB {

// The packs of one legacy FTB list as rows, with their logos downloaded once into the HTTP
// cache. Answers the project row painter's roles besides the usual ones.
class ListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using LogoCallback = std::function<void(QString)>;

    explicit ListModel(QObject* parent = nullptr);
    ~ListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void fill(const ModpackList& list);
    void addPack(const Modpack& pack);
    const Modpack& at(int row) const { return m_modpacks.at(row); }
    void remove(int row);

    void requestLogo(const QString& logo);
    // Calls back with the logo file's path only once the logo has been loaded; otherwise asks
    // for it and drops the callback.
    void getLogo(const QString& logo, const LogoCallback& callback);

private Q_SLOTS:
    void logoFailed(QString logo);
    void logoLoaded(QString logo, QIcon out);

private:
    ModpackList m_modpacks;
    QStringList m_failedLogos;
    QStringList m_loadingLogos;
    QMap<QString, QIcon> m_logoIcons;
    QList<NetJob::Ptr> m_logoJobs;
};

}  // namespace LegacyFTB
