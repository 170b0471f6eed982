#pragma once

#include <QJsonObject>
#include <QString>

#include "SingleRequestStep.h"

// Signs in to a custom authentication server with the user name and password, or renews the
// stored session there: the token is validated first and refreshed only when the server no longer
// takes it (a refresh ends the old token, which a running game may still use). Runs after
// AuthlibRootStep, which found the API root.
class YggdrasilStep : public SingleRequestStep {
    Q_OBJECT
public:
    enum class Mode { Authenticate, Refresh };

    YggdrasilStep(AccountData* data, Mode mode, const QString& username = QString(), const QString& password = QString());
    ~YggdrasilStep() override = default;

    QString describe() const override;
    void abort() override;

public Q_SLOTS:
    void perform() override;

protected:
    void onReply() override;

private:
    void validate();
    void onValidateReply();
    void refresh(const QJsonObject& selectedProfile);
    QUrl endpoint(const QString& path) const;

    Mode m_mode;
    QString m_username;
    QString m_password;
    bool m_binding = false;     // the refresh that binds the first available profile
    bool m_validating = false;  // the request under way is the validation
};
