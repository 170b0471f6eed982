#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

#include "ATLPackManifest.h"
#include "NetJob.h"

// The optional mods of one ATLauncher pack version as a three-column checklist (check box, name,
// description) that keeps the choice within the pack's rules: mods of one group exclude each
// other, a chosen mod brings its dependencies, and hidden or library dependencies leave with the
// last mod that needed them. A share code from the ATLauncher API can replace the whole choice.
// Owned by the optional-mod dialog; lives for one question.
class AtlOptionalModListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Columns { EnabledColumn, NameColumn, DescriptionColumn };

    AtlOptionalModListModel(QObject* parent, const ATLauncher::PackVersion& version, QVector<ATLauncher::VersionMod> mods);
    ~AtlOptionalModListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Toggles the mod of the row (the value is ignored); a mod with a warning asks first.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Sets one mod's selection and applies the group and dependency rules.
    void setMod(const ATLauncher::VersionMod& mod, int row, bool enable, bool emitChange = true);
    // Asks the ATLauncher API for the choice behind the code; a new code replaces a running request.
    void useShareCode(const QString& code);
    // The names of the chosen mods, in row order.
    QVector<QString> selectedModNames() const;

public Q_SLOTS:
    void shareCodeSuccess(QByteArray* responsePtr);
    void shareCodeFailure(const QString& reason);
    void selectRecommended();
    void clearAll();

private:
    void dropShareCodeJob();
    void applyRules(const ATLauncher::VersionMod& mod, int row, bool enable, bool emitChange);
    // Turns on what the chosen mods depend on, at any depth, and records who needs whom.
    void addDependencies();
    void columnChanged();

    NetJob::Ptr shareCodeJob;
    std::shared_ptr<QByteArray> m_shareCodeResponse;
    ATLauncher::PackVersion packVersion;
    QVector<ATLauncher::VersionMod> optionalMods;
    QMap<QString, bool> selectionByName;
    QMap<QString, int> rowByName;
    QMap<QString, QStringList> dependentsOf;
    // The mods whose change is being applied right now: a pack whose rules loop back to one of
    // them (a mod in the group of its own dependency) cannot flip it again and recurse forever.
    QSet<QString> m_changing;
};
