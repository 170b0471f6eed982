#pragma once

#include "LaunchStep.h"

// Stops a launch whose Java the game cannot run on: the Java found by the Java check must have
// one of the major versions the launch profile accepts, unless the instance skips that check.
// Also warns when a 32-bit Java is given more memory than it can address.
class VerifyJavaInstall : public LaunchStep {
    Q_OBJECT
public:
    explicit VerifyJavaInstall(LaunchTask* parent) : LaunchStep(parent) {}
    ~VerifyJavaInstall() override = default;

    bool canAbort() const override { return false; }

    // A 32-bit Java cannot reserve a heap above this many MiB.
    static constexpr qint64 kMax32BitHeapMiB = 2048;

protected:
    void executeTask() override;
};
