#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "modplatform/ResourceAPI.h"

// The Modrinth member of the platform API family: its addresses, its sort orders, and readers that
// forward to the Modrinth JSON readers; beside them the hash lookup and the category tags.
// Stateless; any two objects are interchangeable.
class ModrinthAPI : public ResourceAPI {
public:
    ~ModrinthAPI() override = default;

    QList<SortingMethod> getSortingMethods() const override;
    JobAndBuffer getProjects(const QStringList& addonIds) const override;

    // Versions by the hashes of their files; the answer is an object keyed by the hashes Modrinth
    // knows. A failure never asks the user to retry.
    JobAndBuffer currentVersions(const QStringList& hashes, const QString& hashFormat) const;

    static JobAndBuffer getModCategories();
    // The categories of one project type ("mod", "modpack") in a tag answer. Never throws: an answer
    // that is not JSON gives none, a malformed one the categories read before the fault.
    static QList<ModPlatform::Category> loadCategories(const QByteArray& response, const QString& projectType);
    // A game version as the launcher names it ("1.14.4-pre1" is "1.14.4 Pre-Release 1").
    static QString mapMCVersionFromModrinth(QString version);

    std::optional<QString> getSearchURL(const SearchArgs& args) const override;
    std::optional<QString> getInfoURL(const QString& addonId) const override;
    std::optional<QString> getVersionsURL(const VersionSearchArgs& args) const override;
    std::optional<QString> getDependencyURL(const DependencySearchArgs& args) const override;

    void loadIndexedPack(ModPlatform::IndexedPack& pack, const QJsonObject& object) const override;
    ModPlatform::IndexedVersion loadIndexedPackVersion(const QJsonObject& object, ModPlatform::ResourceType type) const override;
    QJsonArray documentToArray(const QJsonDocument& document) const override;
    void loadExtraPackInfo(ModPlatform::IndexedPack& pack, const QJsonObject& object) const override;

    // The API base without a trailing "/".
    static QString baseUrl();

private:
    // The loader ids of the set in Modrinth's order, as a compact JSON array; a set with no loader
    // Modrinth knows gives [""], which matches no version.
    static QString loaderArray(ModPlatform::ModLoaderTypes loaders);
};
