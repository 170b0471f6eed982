#pragma once

#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include "AuthSession.h"
#include "LaunchStep.h"
#include "MinecraftTarget.h"

// The launch step that writes what a bug report needs into the launch log: the launcher's
// version, the system, processor, memory and graphics cards, then the instance's own description
// for this session and join target. The graphics cards come from "lspci -k", which may be
// missing (then they are left out) and may not take longer than a time-out.
class PrintInstanceInfo : public LaunchStep {
    Q_OBJECT
public:
    PrintInstanceInfo(LaunchTask* parent, AuthSessionPtr session, MinecraftTargetPtr targetToJoin);
    ~PrintInstanceInfo() override;

    // How long "lspci -k" may take before it is stopped and the cards are left out.
    void setGraphicsQueryTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // The graphics devices of an "lspci -k" listing, each followed by the driver in use.
    static QStringList graphicsCards(const QString& lspciOutput);

    bool canAbort() const override { return true; }

public Q_SLOTS:
    bool abort() override;

protected:
    void executeTask() override;

private:
    void onGraphicsQueryDone(bool timedOut);
    void finish(const QStringList& cards);

    AuthSessionPtr m_session;
    MinecraftTargetPtr m_target;
    QPointer<QProcess> m_lspci;
    QTimer m_timeout;
    int m_timeoutMs = 5000;
};
