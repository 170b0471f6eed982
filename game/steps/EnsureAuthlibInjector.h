#pragma once

#include <QString>

#include "AuthSession.h"
#include "LaunchStep.h"
#include "NetJob.h"

class MinecraftInstance;

// The launch step that gives accounts of custom authentication servers their authentication
// agent: the agent's jar is kept in the "authlib_injector" cache folder, checked against the
// build's SHA-256 before every use and downloaded again when missing or different. The instance
// learns the jar and the server for its Java arguments; any other session clears both.
class EnsureAuthlibInjector : public LaunchStep {
    Q_OBJECT
public:
    EnsureAuthlibInjector(LaunchTask* parent, AuthSessionPtr session);
    ~EnsureAuthlibInjector() override = default;

    bool canAbort() const override;

    // The agent's file name inside the cache folder.
    static constexpr const char* kJarName = "authlib-injector.jar";

public Q_SLOTS:
    bool abort() override;

protected:
    void executeTask() override;

private:
    void onDownloadFinished();
    // Whether the file exists and has the expected digest.
    bool isVerified(const QString& path) const;
    void useAgent();

    MinecraftInstance* m_instance;
    AuthSessionPtr m_session;
    NetJob::Ptr m_job;
    QString m_expectedSha256;
    QString m_jarPath;
    QString m_downloadPath;
    bool m_abortRequested = false;
};
