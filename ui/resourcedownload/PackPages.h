/*
 * Defines the pages for resource, texture, shader and data packs, which sit between the general
 * search page and the platform pages. Each kind gives its wording and reports no filter support;
 * texture packs derive from resource packs and change the wording alone. Platform pages derive
 * from these and set the model.
 */
#pragma once

#include "ResourcePage.h"

namespace ResourceDownload {

// The search pages of the pack kinds: their words, search trigger and link patterns.
class ResourcePackResourcePage : public ResourcePage {
    Q_OBJECT
public:
    using ResourcePage::ResourcePage;

    QString resourcesString() const override { return tr("resource packs"); }
    QString resourceString() const override { return tr("resource pack"); }
    // With no filter panel to ask, triggerSearch passes false as the changed flag on each search.
    bool supportsFiltering() const override { return false; }
    QMap<QString, QString> urlHandlers() const override;

public Q_SLOTS:
    void triggerSearch() override;
};

// Link patterns and the search trigger come from the resource pack page, so texture pack links are
// matched by the same patterns as resource pack links.
class TexturePackResourcePage : public ResourcePackResourcePage {
    Q_OBJECT
public:
    using ResourcePackResourcePage::ResourcePackResourcePage;

    QString resourcesString() const override { return tr("texture packs"); }
    QString resourceString() const override { return tr("texture pack"); }
};

class ShaderPackResourcePage : public ResourcePage {
    Q_OBJECT
public:
    using ResourcePage::ResourcePage;

    QString resourcesString() const override { return tr("shader packs"); }
    QString resourceString() const override { return tr("shader pack"); }
    bool supportsFiltering() const override { return false; }
    QMap<QString, QString> urlHandlers() const override;

public Q_SLOTS:
    void triggerSearch() override;
};

class DataPackResourcePage : public ResourcePage {
    Q_OBJECT
public:
    using ResourcePage::ResourcePage;

    QString resourcesString() const override { return tr("data packs"); }
    QString resourceString() const override { return tr("data pack"); }
    bool supportsFiltering() const override { return false; }
    QMap<QString, QString> urlHandlers() const override;

public Q_SLOTS:
    // Keeps the list's current item.
    void triggerSearch() override;
};

}  // namespace ResourceDownload
