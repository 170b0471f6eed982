/*
 * Specialises PackBrowsePage for CurseForge through small overrides that answer the base class,
 * and adds a separate request for a pack's description, whose job it keeps as a member.
 */
#pragma once

#include "pages/modplatform/PackBrowsePage.h"

namespace Ui {
class FlamePage;
}
namespace Flame {
class ListModel;
}

// The new-instance dialog's page of CurseForge modpacks: search, description and versions; the
// chosen version's archive is suggested to the dialog as an import.
class FlamePage : public PackBrowsePage {
    Q_OBJECT
public:
    explicit FlamePage(NewInstanceDialog* dialog, QWidget* parent = nullptr);
    ~FlamePage() override;

    QString id() const override { return QStringLiteral("flame"); }
    QString displayName() const override { return QStringLiteral("CurseForge"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("flame")); }
    bool shouldDisplay() const override { return true; }
    QString helpPage() const override { return QStringLiteral("Flame-platform"); }
    void retranslate() override;

protected:
    const ResourceAPI& api() const override;
    bool extendedFilter() const override { return false; }
    ResourceAPI::JobAndBuffer categoriesRequest() const override;
    QList<ModPlatform::Category> readCategories(const QByteArray& answer) const override;
    // The row is not used; the pack is enough to fetch its description.
    void loadDetails(const ModPlatform::IndexedPack::Ptr& pack, const QModelIndex& row) override;
    QString storedLabel(const ModPlatform::IndexedVersion& version) const override { return version.name; }
    QString extraDescription(const ModPlatform::IndexedPack& pack) const override;
    // The body is passed on as it stands, just as loadDetails stored it.
    QString bodyHtml(const ModPlatform::IndexedPack& pack) const override { return pack.body; }
    void suggest(const ModPlatform::IndexedPack& pack, const ModPlatform::IndexedVersion& version, InstanceTask* task) override;
    QString iconPrefix() const override { return QStringLiteral("curseforge_"); }
    QString logName() const override { return QStringLiteral("flame"); }

private:
    // Owned by the page and deleted in the destructor, since a plain pointer frees nothing itself.
    Ui::FlamePage* m_ui;
    // Holds the latest description request; the next pack's request replaces it, and it is null
    // until one is made.
    Task::Ptr m_descriptionJob;
};
