#pragma once

#include <QString>

#include "AuthRequest.h"
#include "AuthStep.h"

// Fetches the account's skin from its custom skin server (the CustomSkinAPI that Blessing Skin and
// others serve: "<root>/<name>.json", then "<root>/textures/<hash>"). Without the force flag an
// account that already has a skin keeps it and nothing is asked. Optional in a flow.
class CustomSkinServerStep : public AuthStep {
    Q_OBJECT
public:
    CustomSkinServerStep(AccountData* data, bool force);
    ~CustomSkinServerStep() override = default;

    QString describe() const override;
    bool isOptional() const override { return true; }
    void abort() override { m_request.abort(); }

    // Whether the last run replaced the skin.
    bool skinReplaced() const { return m_replaced; }

public Q_SLOTS:
    void perform() override;

private Q_SLOTS:
    void onReply();

private:
    void fail(const QString& message);

    bool m_force;
    bool m_replaced = false;
    bool m_fetchingTexture = false;
    bool m_slim = false;
    QUrl m_root;
    QUrl m_textureUrl;
    AuthRequest m_request;
};
