#pragma once

#include <QByteArray>

#include "SingleRequestStep.h"

// Trades the Xbox Live user token for an XSTS token of the game services.
class XboxAuthorizationStep : public SingleRequestStep {
    Q_OBJECT
public:
    explicit XboxAuthorizationStep(AccountData* data);
    ~XboxAuthorizationStep() override = default;

    QString describe() const override;

    // The readable reason of an Xbox error answer ("XErr"); empty when the answer carries none.
    static QString describeError(const QByteArray& body);

public Q_SLOTS:
    void perform() override;

protected:
    void onReply() override;
};
