/*
 * Binds the shared pack browsing page to Modrinth: fixed answers such as the id and icon stand
 * inline, while requests and text building are in the source file.
 */
#pragma once

#include "pages/modplatform/PackBrowsePage.h"

namespace Ui {
// The widget struct of the form, a different class from the page of the same name below; a
// declaration is enough for the pointer m_ui.
class ModrinthPage;
}

// The new-instance dialog's page of Modrinth modpacks: search, description and versions; the
// chosen version's archive is suggested to the dialog as an import.
class ModrinthPage : public PackBrowsePage {
    Q_OBJECT
public:
    explicit ModrinthPage(NewInstanceDialog* dialog, QWidget* parent = nullptr);
    ~ModrinthPage() override;

    QString id() const override { return QStringLiteral("modrinth"); }
    QString displayName() const override { return tr("Modrinth"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("modrinth")); }
    QString helpPage() const override { return QStringLiteral("Modrinth-platform"); }
    void retranslate() override;

protected:
    const ResourceAPI& api() const override;
    bool extendedFilter() const override { return true; }
    ResourceAPI::JobAndBuffer categoriesRequest() const override;
    // Counterpart of categoriesRequest: it parses the bytes which that request brings, so the two
    // must agree on the format.
    QList<ModPlatform::Category> readCategories(const QByteArray& answer) const override;
    void loadDetails(const ModPlatform::IndexedPack::Ptr& pack, const QModelIndex& row) override;
    QString storedLabel(const ModPlatform::IndexedVersion& version) const override;
    QString extraDescription(const ModPlatform::IndexedPack& pack) const override;
    QString bodyHtml(const ModPlatform::IndexedPack& pack) const override;
    void suggest(const ModPlatform::IndexedPack& pack, const ModPlatform::IndexedVersion& version, InstanceTask* task) override;
    QString iconPrefix() const override { return QStringLiteral("modrinth_"); }
    QString logName() const override { return QStringLiteral("modrinth"); }

private:
    // Owned by the page and deleted in its destructor, which is defined in the source file because
    // the complete type is known there.
    Ui::ModrinthPage* m_ui;
};
