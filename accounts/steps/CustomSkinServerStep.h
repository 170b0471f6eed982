#pragma once

#include <QString>

#include "SingleRequestStep.h"

// Fetches the account's skin from its custom skin server (the CustomSkinAPI that Blessing Skin and
// others serve: "<root>/<name>.json", then "<root>/textures/<hash>"). Without the force flag an
// account that already has a skin keeps it and nothing is asked. Optional in a flow.
class CustomSkinServerStep : public SingleRequestStep {
    Q_OBJECT
public:
    CustomSkinServerStep(AccountData* data, bool force);
    ~CustomSkinServerStep() override = default;

    QString describe() const override;
    bool isOptional() const override { return true; }

    // Whether the last run replaced the skin.
    bool skinReplaced() const { return m_replaced; }

public Q_SLOTS:
    void perform() override;

protected:
    void onReply() override;

private:
    void fail(const QString& message);

    bool m_force;
    bool m_replaced = false;
    bool m_fetchingTexture = false;
    bool m_slim = false;
    QUrl m_root;
    QUrl m_textureUrl;
};
