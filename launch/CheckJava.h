#pragma once

#include "JavaChecker.h"
#include "LaunchStep.h"

// Finds the instance's Java ("JavaPath") and, when the executable changed since it was last
// probed (its signature: a SHA-1 of its modification time and path), probes it again and stores
// what it reported, so the launch profile fits the runtime that will run the game.
class CheckJava : public LaunchStep {
    Q_OBJECT
public:
    explicit CheckJava(LaunchTask* parent) : LaunchStep(parent) {}
    ~CheckJava() override = default;

    bool canAbort() const override { return false; }

    static QString signatureOf(const QString& javaPath);

protected:
    void executeTask() override;

private:
    void onCheckFinished(const JavaChecker::Result& result);
    void printJavaInfo(const QString& version, const QString& architecture, const QString& realArchitecture, const QString& vendor);

    QString m_javaPath;
    QString m_signature;
    JavaChecker::Ptr m_checker;
};
