#pragma once

#include <QString>
#include <QStringList>

#include "LaunchStep.h"

class MinecraftInstance;

// The launch step that unpacks the native libraries of the launch profile into the launch's own
// natives folder, where the game loads them from: every file lands in the folder itself, whatever
// folder it had in its jar. The signature folder and each library's extract exclusions are left
// out, and no entry is written outside the folder. finalize() removes the folder again.
class ExtractNatives : public LaunchStep {
    Q_OBJECT
public:
    explicit ExtractNatives(LaunchTask* parent);
    ~ExtractNatives() override = default;

public Q_SLOTS:
    void finalize() override;

protected:
    void executeTask() override;

private:
    // An empty text on success, else the reason the launch fails with.
    QString extractJar(const QString& jarPath, const QStringList& excludes, const QString& folder);

    MinecraftInstance* m_instance;
};
